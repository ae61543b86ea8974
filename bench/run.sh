#!/usr/bin/env bash
# Builds the release preset with the benchmarks and runs all of them: the
# factor search side by side with GMP, the heap allocations of the search and
# of a whole factorbench run, the micro-benchmarks, and a callgrind profile of
# the bigints search, the calibration of the method thresholds, the
# operators and numeric functions, the number theory beside GMP's, every
# operation on long operands from 10 limbs up (bench/scale.sh), and the
# memory of long operations and of many small values in containers.
# Prints the results as markdown; --write-docs also writes them, with the
# machine's description, to docs/benchmarks.md, and the log-log charts of
# the long operands to docs/scale_*.png (which needs python3-matplotlib).
#
# Usage: bench/run.sh [--write-docs] [--quick] [--rounds N] [--max-limbs N] [--build-dir DIR]
#   --quick          fewer rounds and shorter micro-benchmarks, for a smoke run
#   --rounds N       rounds of each side of the search (default 21)
#   --max-limbs N    largest long operand, up to 1000000 (default 100000)
#   --build-dir DIR  build there instead of build/release (same preset)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# shellcheck source=bench/lib.sh
source bench/lib.sh

write_docs=false
rounds=21
factorbench_runs=11
calibrate_rounds=15
max_limbs=100000
scale_flags=()
thread_flags=()
operation_flags=(--rounds 3 --sizes "1000000 10000000" --runs 1 --warm-up 0)
micro_flags=(--benchmark_repetitions=5 --benchmark_min_time=0.1 --benchmark_min_warmup_time=0.05)
build_dir=$root/build/release
while (($#)); do
  case $1 in
    --write-docs) write_docs=true ;;
    --quick)
      rounds=5
      factorbench_runs=2
      calibrate_rounds=3
      scale_flags=(--quick)
      thread_flags=(--rounds 1 --sizes "100000 1000000")
      operation_flags=(--rounds 1 --sizes 1000000)
      micro_flags=(--benchmark_min_time=0.01)
      ;;
    --rounds) rounds=$2; shift ;;
    --max-limbs) max_limbs=$2; shift ;;
    --build-dir) build_dir=$(realpath -m "$2"); shift ;;
    *)
      echo "usage: $0 [--write-docs] [--quick] [--rounds N] [--max-limbs N] [--build-dir DIR]" >&2
      exit 2
      ;;
  esac
  shift
done

$write_docs && need_matplotlib
log "configure and build (release preset, in ${build_dir#"$root"/})"
configure_benchmarks "$build_dir"
cmake --build "$build_dir" -j --target search_bench ops_bench calibrate >&2
# factorbench belongs to the programs; its figures are left out while it
# does not build.
if cmake --build "$build_dir" -j --target factorbench >/dev/null 2>&1; then
  factorbench=$(find "$build_dir/src" -type f -name factorbench -perm -u+x | head -n 1)
else
  factorbench=
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
report=$work/report.md

# ----- the machine ------------------------------------------------------------
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
flags=$(sed -n 's/^CMAKE_CXX_FLAGS_RELWITHDEBINFO:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)
cpu_family=$(lscpu | sed -n 's/^CPU family: *//p' | head -n 1)
cpu_model=$(lscpu | sed -n 's/^Model: *//p' | head -n 1)
hypervisor=$(lscpu | sed -n 's/^Hypervisor vendor: *//p' | head -n 1)
gmp_version=$(sed -n 's/^#define __GNU_MP_VERSION\(_MINOR\|_PATCHLEVEL\)\? *\([0-9]*\).*/\2/p' \
  "$(sed -n 's/^GMP_INCLUDE_DIR:[A-Z]*=//p' "$build_dir/CMakeCache.txt")/gmp.h" | paste -sd.)
benchmark_version=$(sed -n 's/^benchmark_VERSION:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
[[ -n $benchmark_version ]] || benchmark_version=$(pkg-config --modversion benchmark 2>/dev/null || echo unknown)

# ----- the factor search --------------------------------------------------------
log "factor search, $rounds rounds of each side"
search_table=$("$build_dir/bench/search_bench" "$rounds")

factorbench_section="factorbench was not built, so it was not measured."
if [[ -n $factorbench ]]; then
  log "factorbench, $factorbench_runs runs, and one under valgrind"
  times=()
  for ((i = 0; i < factorbench_runs; i++)); do
    times+=("$("$factorbench" | sed -n 's/^Time taken: //p')")
  done
  median_time=$(printf '%s\n' "${times[@]}" | median)
  heap=$(valgrind "$factorbench" 2>&1 >/dev/null | sed -n 's/.*total heap usage: //p')
  factorbench_section=$(
    cat <<EOF
| factorbench | figure |
|---|---|
| "Time taken", median of $factorbench_runs runs | $(awk -v t="$median_time" 'BEGIN {printf "%.3f ms", t * 1e3}') |
| heap use of a whole run (valgrind) | $heap |
EOF
  )
fi

# ----- where the search's time goes --------------------------------------------
log "callgrind profiles of one search on each side"
valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
  "$build_dir/bench/search_bench" 1 --only=bigints >/dev/null 2>"$work/callgrind.log"
total_ir=$(callgrind_annotate "$work/callgrind.out" 2>/dev/null |
  sed -n 's/^ *\([0-9,]*\) .*PROGRAM TOTALS.*/\1/p' | tr -d ,)
# callgrind_annotate splits a function by the files its inlined code comes
# from; the sums by function name show the hot functions whole.
profile=$(callgrind_annotate --inclusive=no --auto=no "$work/callgrind.out" 2>/dev/null |
  awk '/^ *[0-9,]+ \(/ && !/PROGRAM TOTALS/ {
         ir = $1; gsub(",", "", ir)
         line = $0; sub(/^ *[0-9,]+ \( *[0-9.]+%\) +/, "", line); sub(/ \[[^]]*\]$/, "", line)
         sum[substr(line, index(line, ":") + 1)] += ir
       }
       END {for (f in sum) printf "%d\t%s\n", sum[f], f}' |
  sort -rn | awk -v total="$total_ir" -F '\t' 'NR <= 15 {printf "%12d %5.1f%%  %s\n", $1, 100 * $1 / total, $2}')
per_iteration=$(awk -v total="$total_ir" 'BEGIN {printf "%.0f", total / 40686}')
# The same count for GMP's search puts the two side by side in instructions,
# which, unlike times, repeat exactly from run to run.
valgrind --tool=callgrind --callgrind-out-file="$work/callgrind-gmp.out" \
  "$build_dir/bench/search_bench" 1 --only=gmp >/dev/null 2>>"$work/callgrind.log"
gmp_total_ir=$(callgrind_annotate "$work/callgrind-gmp.out" 2>/dev/null |
  sed -n 's/^ *\([0-9,]*\) .*PROGRAM TOTALS.*/\1/p' | tr -d ,)
gmp_per_iteration=$(awk -v total="$gmp_total_ir" 'BEGIN {printf "%.0f", total / 40686}')

# ----- single operations ---------------------------------------------------------
log "micro-benchmarks (${micro_flags[*]})"
"$build_dir/bench/ops_bench" "${micro_flags[@]}" --benchmark_out="$work/ops.json" \
  --benchmark_out_format=json 2>"$work/ops.log" | progress micro-benchmarks
ops_table=$(python3 bench/bench_table.py "$work/ops.json")

# ----- the thresholds ------------------------------------------------------------
log "calibration of the method thresholds"
calibration=$("$build_dir/bench/calibrate" "$calibrate_rounds")

# ----- the report ------------------------------------------------------------------
cat >"$report" <<EOF
# Benchmarks

bigints beside GMP: the factor search that \`factorbench\` times, and single
operations at 1 to 512 limbs. Refresh every figure on this page with

    bench/run.sh --write-docs

which builds the release preset (the build a user makes) with the
benchmarks and runs everything below; \`bench/run.sh\` alone prints the same
page without writing it.

## Machine

- Measured on $(date -u +%Y-%m-%d) by \`bench/run.sh\`
- CPU: ${cpu} (family ${cpu_family}, model ${cpu_model})${hypervisor:+, a ${hypervisor} guest}; $(nproc --all) CPUs, the run on CPUs $(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
- Compiler: $("$compiler" --version | head -n 1), release preset: \`${flags}\`
- GMP ${gmp_version}, Google Benchmark ${benchmark_version}

On a shared virtual machine the absolute times move by as much as half
between runs, as the host's load changes; both sides move together, so the
ratios, taken side by side in one process, move by a few hundredths.

## The factor search, side by side

\`search_bench $rounds\`: the search of \`factorbench\` (Pollard rho with
Floyd cycle detection, x·x + 1 modulo n = 263874509189222622136769101, seed
2, a gcd every iteration) on bigints, written with value-returning
operations only as the program's search is, and on GMP at its fastest
(in-place \`mpz_mul\`, \`mpz_add_ui\`, \`mpz_mod\`, \`mpz_sub\`, \`mpz_abs\`,
\`mpz_gcd\` on variables allocated once). The two sides alternate, round
by round, in one process, timed on the thread's CPU clock; every round
must find 976043389537 after 40686 iterations or the harness fails. Heap
allocations are counted between the two clock reads of each round by
counting replacements of \`operator new\` and \`malloc\`; the column shows
the most any round made.

$search_table

A whole \`factorbench\` run, its own report of the search time and its heap
use (\`valgrind factorbench\`, "total heap usage"):

$factorbench_section

## What the search asks of the library

Each iteration of the search evaluates x·x + 1 modulo n three times, takes
the absolute difference of two values, their gcd with n, and compares it
with 1; every value is below n, three limbs (88 bits), or below n² before
the reduction, six limbs. The library serves these shapes in machine words,
inline in the public header where a call would cost more than the work:

- \`x * x\` of up to four limbs: the small product (\`detail::smallProduct\`),
  four hardware products, inline.
- \`+ 1\`: a one-limb addend to a value of up to seven limbs
  (\`detail::wordSum\`), inline; the constant 1 is built each step by the
  inline \`initBigInt\`.
- \`mod(a, n)\` of up to eight limbs by three or four: the long division on
  two-word divisors written out for each word count, in registers
  (\`detail::divideByTwoWords\`); mod's test of the shape is inline, the
  division (\`detail::smallRemainder\`) is the compiler's to inline.
- \`d == 1\`: two equal single limbs compare inline.
- \`x - y\` and \`abs\` of up to four limbs: one double-word subtraction
  (\`detail::smallSum\`) and a copy of the inline block.
- \`gcd(d, n)\` below 2^127: the binary loop (\`kernels::binaryGcdDD\`), one
  assembly statement on x86-64; it is the largest single cost of the search
  (see the profile below).
- Every value fits the 16 limbs each \`BigInt\` holds inline, so the search
  makes no heap allocation.

## Single operations

\`ops_bench ${micro_flags[*]}\`, turned into this table by
\`bench/bench_table.py\`: CPU time per operation (the median of the
repetitions), and bigints' time over GMP's (below 1: bigints is faster).
Operands are positive, made from a fixed seed, with a non-zero top limb.
"limbs" is the size of each operand in 32-bit limbs, except for mod, whose
dividend has twice the limbs of its divisor and which is listed by the
divisor (mod at 3 limbs is the search's own shape). The shifts move by 13
bits. GMP's equivalents: \`mpz_add\`, \`mpz_sub\`, \`mpz_mul\`,
\`mpz_fdiv_r\`, \`mpz_gcd\`, \`mpz_mul_2exp\`, \`mpz_fdiv_q_2exp\`,
\`mpz_get_str\` in base 10.

The form column says how both sides were timed. "in place": each library
writes into a result variable made once, outside the loop (\`addition(r, a,
b)\`, \`subtraction\`, \`shiftLeft\`, \`shiftRight\` against \`mpz_add\`,
\`mpz_sub\`, \`mpz_mul_2exp\`, \`mpz_fdiv_q_2exp\`). "value": each makes a
fresh result every time, bigints through \`a + b\`, \`a - b\`, \`shl\`,
\`shr\`, GMP through a fresh \`mpz_t\` (\`mpz_init\`, the operation,
\`mpz_clear\`). "value / GMP in place": the operations with no result-first
form here, bigints' value form (\`mod(a, b)\`, \`toString(a)\`, ...) against
GMP writing in place into a result variable allocated once, and
\`mpz_get_str\` into a buffer sized once, so that making and releasing the
result is part of the bigints figure only. Values of up to 16 limbs are
held inline; a larger result takes a heap block, from the thread's cache of
freed blocks once the loop runs (so the count below is 0 for most). The
last column counts the heap allocations of one bigints operation, its
result and any scratch space (for toString, the growth of the string too).

$ops_table

## Where the search's time goes

\`valgrind --tool=callgrind search_bench 1 --only=bigints\`, then
\`callgrind_annotate --inclusive=no --auto=no\`: instructions executed (Ir) by
function, for one bigints search (40686 iterations) and the harness around
it, summed by function over the files its inlined code comes from. Total:
${total_ir} Ir, about ${per_iteration} Ir per iteration. GMP's search,
counted the same way (\`--only=gmp\`): ${gmp_total_ir} Ir, about
${gmp_per_iteration} Ir per iteration.

\`\`\`
$profile
\`\`\`

## Calibration

\`bench/calibrate\` times the two methods each tuned threshold of
\`bigints/magnitude/thresholds.h\` chooses between, side by side, at the sizes
around it: the fastest of its rounds for each, in ns per operation. The
thresholds in the header are set from these figures (a little above the
crossover, where the second method wins clearly); rerun it after a change to
a method and update them with their notes.

\`bench/calibrate $calibrate_rounds\`:

\`\`\`
$calibration
\`\`\`
EOF

# The log of the measurements behind thresholds.h: kept here, so that the
# report carries it whenever it is written again.
cat >>"$report" <<'THRESHOLDS'

## How the thresholds were chosen

The log of the measurements behind `bigints/magnitude/thresholds.h`, whose
lines say for each size how it is measured ("calibrate" is the section
above; "forced" times the two methods one against the other through the
method's internal entry). The figures are those of the last measurement
of each; the machine is the one described at the top unless a paragraph
says otherwise.

### Karatsuba (multiply.cpp)

`kKaratsubaWords` = 24: `bench/calibrate` (one split against the rows, n
by n words, 8 to 64 words, pinned to one core, with the mulx rows of
kernels/x86_64.h): the split takes 1.03 of the rows' time at 20 words,
0.95 at 24, 0.90 at 32 and less from there on.

`kKaratsubaSquareWords` = 40: the same for squares, whose rows form each
cross product once and so split later: the split takes 1.04 of the rows'
time at 32 words, 1.00 at 36, 0.98 at 40, 0.95 at 44 and 0.90 at 64.

`kToom3Words` = 160, `kToom3SquareWords` = 224, `kToom32Words` = 96,
`kTransformWords` = 400, `kTransformSquareWords` = 540,
`kTransformUnbalancedWords` = 300: see "Products and squares, 8 to 3000
limbs" below; `bench/calibrate` prints Toom-3 against Karatsuba's split
(Toom-3 1.07 of Karatsuba's time at 160 words, 0.91 at 192; squares 1.07
at 160, 0.94 at 256).

### Products of long operands (multiply_toom.cpp, multiply_ntt.cpp)

`kToom3Words`, `kToom3SquareWords`, `kTransformWords`,
`kTransformSquareWords`, `kTransformUnbalancedWords`, `kUnbalancedRatio`:
thresholds, in 64-bit words of the shorter operand, from which the
larger method takes over. Measured on the release preset's build, each
method called directly on random balanced operands at sizes from 48 to
8000 words, the fastest of many runs (AMD EPYC, family 26):
- (measured again since, with the four-word kernels and the whole
  products timed: see "Products and squares, 8 to 3000 limbs" for the
  thresholds in use now, which differ from the figures of this list)
- Toom-3 against Karatsuba: equal within the noise from 48 to 96 words
  (products) and 128 (squares), and ahead above;
- the transform against Toom-3, with the transform's AVX-512 passes:
  ahead from about 800 words for products and 1100 for squares, by a
  quarter at 1300 words and by half at 2800; behind by a third at 400;
- the transform against slices of Toom-3 and Karatsuba for a longer
  operand of 3 and 10 times the shorter one's words: ahead from about
  400 and 300 words of the shorter (at twice: about 550), by a quarter
  at 450 and a third at 500; the threshold for three times or more is
  set where both have won.
On a processor without AVX-512 the scalar transform takes over later:
from about 2800 words for products, 2400 for squares, and 700 and 450
words of the shorter operand at 3 and 10 times.
The test build (BIGINTS_SMALL_THRESHOLDS) lowers them so that operands
of a few hundred limbs already take every path.

The transform of the shorter operand serves every piece of the longer,
so from a ratio of `kUnbalancedRatio` on it takes over much earlier.

### Division of long operands (division_large.cpp)

`kExactReciprocalWords` = 32: the reciprocals the digit steps compute exactly, on a stack
buffer of 2·(2·32 + 1) limbs; no measurement of its own is recorded.

`kRecursiveDivisionWords`, `kRecursiveDivisorLimbs`, `kRecursiveQuotientLimbs`:
the base-case size of the recursion, in 64-bit words: a block whose
quotient has fewer words (and whose divisor fewer than twice as many)
is divided by the schoolbook digit steps. And the least divisor and
quotient, in limbs, for which the long division hands over to the
recursion. Measured by instruction counts (callgrind) and times of mod
on random operands, dividends of 1.25 to 5 times the divisor's length
and divisors of 64 to 2,048 limbs, against the long division alone: of
base sizes 16 to 128 words, 48 and 64 did best, within 1% of each other;
with 64, the recursion costs as much as the long division at 256-limb
divisors and 5% less at 384, 10% at 512 and 22% at 1,024 (2n by n).
Measured again on the Toom-3 products, by times of the recursion alone
(the best of 20 runs, 1.5n by n and 2n by n, divisors of 768 to 10^4
limbs, bases of 24, 32 and 64 words): 32 takes 0.84 to 0.93 of 64's
time up to 1,500-limb divisors and the same within the noise above; 24
is within 3% of 32 on either side. Timed again on the AVX-512
transform (the recursion forced, quotients as long as divisors of 768
to 3,000 limbs, the fastest of 15 runs): 48 takes 1.03 to 1.07 of 32's
time, 24 0.97 to 0.99. Near the switch from the long division, at 384
and 256 limbs, the recursion's products are of Karatsuba's and Toom-3's
sizes, which the transform leaves as they were.

`kReciprocalDivisionWords`: when the divisor and the quotient both have that many
words or more, or the divisor half as many and the quotient three times
the divisor's, the division goes by a reciprocal computed by Newton's
method instead of the recursion. Measured on top of the transform
multiplication with its AVX-512 passes and its products modulo B^N - 1,
by times of the division alone on random operands, each method forced
through divideRecursively's last argument (the fastest of 21 runs of
each, alternating, pinned to one core): with a quotient as long as the
divisor, the reciprocal takes 1.09 of the recursion's time at 500
words, 1.04 at 600, 0.95 at 650, 0.75 at 700 and 800 and 0.5 to 0.65
from 1,300 to 4,000; with a quotient of half the divisor's words, 1.30
at 500 quotient words, 1.02 at 600, 0.86 at 700 and 0.77 at 800; with a
quotient three times as long, 1.16 at 300-word divisors, 0.98 at 350,
1.07 at 400, 0.94 at 450 and 0.68 to 0.85 at 500. Instruction counts
(callgrind) no longer tell these apart: they weigh a 512-bit step of the
transform like a scalar one, and put the reciprocal at 1.8 of the
recursion's count at 600 words, where the times are even. (On the
scalar transform, the counts had the reciprocal break even near 3,000
words, 5,000 for half-length quotients and 1,500 for long ones.)

`kWrapProductWords`: Newton's step for a reciprocal of l words forms the product of the
divisor and the shorter reciprocal, l by l/2 words, modulo B^N - 1 for
an N just above l from kWrapProductWords words on, in full below.
Measured the same way on that product alone: modulo B^N - 1 it takes
1.12 of the full product's count at 1,000 words, 0.97 at 1,100, 0.86 at
1,200 and 0.76 at 1,300, and 0.6 to 0.83 from there to 3,000. Timed
again with the AVX-512 transform, through whole divisions whose
reciprocals reach 500 to 1,200 words (divisors of 1,000 to 2,300 words,
quotients as long, two runs of each build alternating): from 600 or 900
words instead, the divisions take the same time within the noise (-15%
to +10% from size to size, with no trend), so it stays.

A test build (BIGINTS_SMALL_THRESHOLDS) lowers them to the least the
recursion supports, so that small operands take every path of it.

### Greatest common divisor (gcd.cpp)

`kLehmerWordPairWords` = 32: from that many words in the larger value on,
a Lehmer round takes the leading 128 bits instead of 64: it goes about
twice as far for one pass over the arrays, at twice the cost on the
leading parts. `bench/calibrate` (the gcd of two values of 16 to 128
words with the word-pair rounds from t words on, t from 4 to never, three
runs pinned to one core): from 32 words the gcd takes 1.00-1.03 of the
time of word rounds only at 32 words, 0.96-0.98 at 64 and 0.82-0.83 at
128, and from 24 words 1.05-1.07, 0.98-1.00 and 0.83-0.84; from 4 to 16
it takes longer at every size. 3 is the least that keeps a round's
operands wider than the 128 bits it reads.

### Greatest common divisor of long operands (magnitude/gcd_halfgcd.cpp)

`kGcdLimbs`: gcd takes the half-gcd reductions while the shorter operand has at least
kGcdLimbs limbs; below, Lehmer's rounds are faster. The thresholds were
measured on random operands of equal length, timing gcdByHalfGcd with one
setting beside the other in the same run (the best of 3 to 20 runs each).
With the library's Karatsuba products the reductions are a quarter slower
than Lehmer's rounds at 2,000 limbs and even from 2,500 on; with Toom-Cook
products they are 10% faster at 2,500 and 3,000. Timed again on the
AVX-512 transform and the reciprocal division from 700 words (the best
of 5 to 9 runs, alternating): starting them at 2,000 or 3,500 limbs
instead moves the gcd of 2,000 to 4,000 limbs by -7% to +6% with no
trend; from 1,500 it is 8-17% slower at 1,500 to 3,000 limbs.

`kBaseLimbs`: the recursion reduces parts below that many limbs by single Lehmer steps,
each applied to the whole part and to the cofactor matrix in place.
Between 200 and 1,600 limbs the total changes by a few percent at most,
with its best near 800 at 10^4 and 3·10^4 limbs; timed again on the
faster products, 600 and 1,100 are within 1% of 800 at 10^4 limbs and
3-4% slower at 3·10^4.

`kWinogradLimbs`: products of two cofactor matrices whose entries have that many limbs take
seven products and fifteen sums (Winograd's form of Strassen's) instead of
eight products and four sums. With the gcd at 10^4 and 3·10^4 limbs 3 to
5% faster for it; the recursion's matrices have entries of a quarter of
kBaseLimbs and more, far above the point where a product saved pays for
eleven sums of that length.

### Text of long values (magnitude/text_recursive.cpp)

`kTextLeafLimbs`, `kTextSplitLimbs`, `kDecimalTextSplitLimbs`, `kParseLeafDigits`,
`kParseSplitDigits`, `kReciprocalDivisorLimbs`, `kReciprocalSingleLimbs`:
thresholds, in the limbs of the value or the digits of the text.
Measured on x86-64 (g++ -O2, pinned to one core) on random values in
bases 10 and 36: the leaf and split sizes with a timing loop over the
entries below against the chunk loops alone, 10 to 1,000 limbs (the word
leaves beat the chunk loops from about 15 limbs, except base 10's chunk
loop in text, which holds up to about 60); the reciprocal division by
timing and by callgrind's instruction counts of toString at 10^3 to
2·10^5 limbs against the long division alone.
toString takes a value of more than kTextSplitLimbs limbs, in a base
that is not a power of two, here, or of more than kDecimalTextSplitLimbs
in base 10, whose chunk loop is faster; it is split by powers of the
base, and pieces of at most kTextLeafLimbs limbs are spelled out in words
(in base 10 by that chunk loop).

initBigInt takes a text of more than kParseSplitDigits digits, in a base
that is not a power of two, here; it is split in halves, and pieces of at
most kParseLeafDigits digits are read in words, as is a shorter text
whole. Since the short texts are read in words too (decimal digits eight
at a time), the split equals the leaf: a text of one piece is read
without the table of powers. Measured by scale_bench's parse10 rows with
the split and leaf set from the environment in one build (alternating,
pinned, 3 rounds): split and leaf at 1,200 digits against the former 150
and 600 take 0.43 of the time at 30 limbs, 0.66 at 100, 0.95 at 300 and
0.97 to 0.99 from 1,000 to 10^4 limbs; 2,400 gives the same, 400 is
slower at 100 limbs.

A power of kReciprocalDivisorLimbs limbs or more, by which the value is
divided twice or more (the value has at least four times its limbs),
divides through its reciprocal (made once, then two products per
division) instead of the long division; a power used once, at the top,
from kReciprocalSingleLimbs limbs. The reciprocals are those of the long
division by a reciprocal (`kExactReciprocalWords`); they were the text's
own, with a Newton step from 100 limbs, when these were measured.
Measured again once the long division itself went by a reciprocal from
700 words (kReciprocalDivisionWords), by times of toString alone with
one setting against the other (divideAndConquerText's thresholds, the
fastest of 9 runs each, alternating, pinned to one core): a reciprocal
for powers used twice from 1,000 limbs instead of 3,000 takes 0.92 of
the time at 3·10^4 limbs in base 10 and 0.93 in base 36, 0.96 at 10^5,
and the same at 10^3 to 10^4; from 2,000 it takes 1.09 of 1,000's time
at 3·10^4, from 500 1.10 at 3,000 limbs. For the power used once, 20,000
stays: from 10,000 or 5,000 toString takes 1.13 to 1.17 of the time at
10^4 and 3·10^4 limbs, from 40,000 the same.

### Square root (face/isqrt.cpp)

`kSqrtLibraryDivisionLimbs`, `kSqrtNewtonLimbs`: below the second the
Karatsuba root runs on machine words, in a stack buffer up to 512-limb
operands and one allocated buffer beyond; its divisions by roots of
kSqrtLibraryDivisionLimbs limbs or more go to the library's division
(the recursive method from 128-limb divisors), shorter ones to its own
digit steps, and its squares from 40 words on to Karatsuba's. The
library's division from 64-limb roots timed 0.97 to 1.04 of the digit
steps at 256 limbs, within the noise, so it starts where the recursion
does. Earlier, from 1,000 limbs on, the same method ran on values; the
words now take 0.94 of their time at 1,000 limbs and 0.98 at 4,096.
From kSqrtNewtonLimbs on, Newton's iteration on the inverse root:
measured on the release preset's build with random operands, each
method alone, Newton from 4,000 limbs takes the same time as the words
at 4,096 and 10^4 limbs, and earlier timings put it behind the
Karatsuba root by a tenth from 2,000 to 20,000 limbs, equal within the
noise at 35,000 and ahead from 40,000 on; so 36,000 stays. The lowered
values let both methods run below 50 limbs.
THRESHOLDS

# ----- operators.h and numeric.h ---------------------------------------------------
log "operators and numeric functions (operators_bench)"
cmake --build "$build_dir" -j --target operators_bench >&2
"$build_dir/bench/operators_bench" "${micro_flags[@]}" --benchmark_enable_random_interleaving=true \
  --benchmark_out="$work/operators.json" --benchmark_out_format=json 2>"$work/operators.log" |
  progress operators_bench
operators_tables=$(python3 bench/operators_table.py "$work/operators.json")
cat >>"$report" <<EOF

## Operators and numeric functions

\`operators_bench ${micro_flags[*]} --benchmark_enable_random_interleaving=true\`,
turned into these tables by \`bench/operators_table.py\`: CPU time, the
fastest of the repetitions (on a shared machine other work only adds
time). The compound forms of \`bigints/operators.h\`
(\`x += y\`, written into x's storage) beside the value forms as a program
would otherwise write them (\`x = x + y\`) and GMP's in-place calls
(\`mpz_add(x, x, y)\`); every iteration first sets x to the same value (a
copy into its storage, \`mpz_set\`), so all three do the same work. The
operands have the given number of limbs each (y five bits shorter), and x's
storage has room for every result. At these sizes one operation takes a few
nanoseconds, and a loaded machine moves single figures by a third; the
sizes next to each other show the trend.

Then \`powMod\` (an odd modulus of the given size, a base below it and an
exponent as long) beside \`mpz_powm\`; \`isqrt\` of a value of the given
number of 32-bit limbs beside \`mpz_sqrt\`; and \`isProbablePrime\` beside
\`mpz_probab_prime_p(n, 1)\`, on a prime (every test runs) and on a product of
two primes of 512 bits (the base-2 test ends it).

$operators_tables
EOF

# ----- number theory ----------------------------------------------------------------
log "number theory beside GMP (numtheory_bench)"
cmake --build "$build_dir" -j --target numtheory_bench >&2
"$build_dir/bench/numtheory_bench" "${micro_flags[@]}" --benchmark_enable_random_interleaving=true \
  --benchmark_out="$work/numtheory.json" --benchmark_out_format=json >/dev/null 2>"$work/numtheory.log"
numtheory_table=$(python3 bench/numtheory_table.py "$work/numtheory.json")
cat >>"$report" <<EOF

## Number theory

\`numtheory_bench ${micro_flags[*]} --benchmark_enable_random_interleaving=true\`,
turned into this table by \`bench/numtheory_table.py\`: each function of
the number theory of \`bigints/numeric.h\` beside its GMP twin, on the same
operands, the fastest of the repetitions (CPU time), bigints' time over
GMP's and the target the function is held to. Sizes are the 32-bit limbs
of each operand (the gcd, the inverse and the symbols take two operands of
that size, an odd second one; divExact divides the product of two halves
of that size by one of them; isPerfectSquare gets a square, isPerfectPower
a random value), the bits of nextPrime's start, and the argument n of the
combinatorial numbers (binomial takes k = n/2, binomialSmallK k = 50 and
binomialShortRange k = n/1000). bigints returns a new value
each time; GMP writes into a variable made once.

$numtheory_table
EOF

# ----- long operands ------------------------------------------------------------
log "long operands (bench/scale.sh, up to $max_limbs limbs)"
chart_flag=()
$write_docs && chart_flag=(--charts)
charts_marker=$work/charts.marker
touch "$charts_marker"
scale_tables=$(bench/scale.sh --max-limbs "$max_limbs" --build-dir "$build_dir" --fastest \
  "${scale_flags[@]}" "${chart_flag[@]}")
# The charts this run drew, in the order of the tables; a run without
# --write-docs draws none, and the page then links none.
declare -A chart_titles=(
  [mul]="multiplication" [square]="squaring" [mul_unbalanced]="n by n/10"
  [mod_2n_n]="mod 2n by n" [mod_n_halfn]="mod n by n/2" [gcd]="gcd"
  [tostring10]="to text, base 10" [parse10]="from text, base 10"
  [tostring16]="to text, base 16" [parse16]="from text, base 16"
  [tostring36]="to text, base 36" [parse36]="from text, base 36")
charts=
for op in mul square mul_unbalanced mod_2n_n mod_n_halfn gcd tostring10 parse10 tostring16 parse16 \
  tostring36 parse36; do
  if $write_docs && [[ docs/scale_$op.png -nt $charts_marker ]]; then
    charts+="![${chart_titles[$op]}](scale_$op.png)"$'\n'
  fi
done
if [[ -n $charts ]]; then
  charts_text="The charts draw the same times on log-log axes, both libraries on each,
where the slope shows a method's growth and the bends show where the next
one takes over.

$charts"
else
  charts_text="\`bench/run.sh --write-docs\` also draws these times as log-log charts."
fi
cat >>"$report" <<EOF

## Long operands

\`bench/scale.sh --max-limbs $max_limbs --fastest ${scale_flags[*]}\`: every operation
beside GMP's, on random operands of the given number of 32-bit limbs, the
fastest of five repetitions of each, the repetitions of all benchmarks
interleaved in random order so that a slow spell of the shared machine falls
on both libraries alike (\`--max-limbs 1000000\` adds the largest sizes):
multiplication and squaring of balanced operands, a product of n by n/10
limbs, the remainder of 2n by n and of n by n/2 limbs, the gcd of two n-limb
values, and conversion to and from text in bases 10, 16 and 36. $charts_text

$scale_tables
EOF

# ----- memory of the long operations ------------------------------------------------
log "peak memory of the long operations at $max_limbs limbs"
cmake --build "$build_dir" -j --target peak_memory >&2
memory_rows=$(
  for operation in mul square mod_2n_n mod_n_halfn gcd tostring10 parse10; do
    read -r _ _ _ b_before b_peak < <("$build_dir/bench/peak_memory" "$operation" bigints "$max_limbs")
    read -r _ _ _ g_before g_peak < <("$build_dir/bench/peak_memory" "$operation" gmp "$max_limbs")
    awk -v op="$operation" -v bb="$b_before" -v bp="$b_peak" -v gb="$g_before" -v gp="$g_peak" \
      'BEGIN {ratio = gp > gb ? sprintf("%.2f", (bp - bb) / (gp - gb)) : "–"
             printf "| %s | %.1f MB | %.1f MB | %.1f MB | %.1f MB | %s |\n",
              op, bb / 1024, (bp - bb) / 1024, gb / 1024, (gp - gb) / 1024, ratio}'
  done
)
cat >>"$report" <<EOF

## Memory of the long operations

\`peak_memory <operation> <bigints|gmp> $max_limbs\`, one process for each
operation and library: the operands of the shapes above at $max_limbs limbs
(random decimal digits of as many limbs for parse10), the process's resident
memory once they are made, and its peak during one operation above that:
the operation's working memory and its result.

| operation | operands, bigints | peak above them | operands, GMP | peak above them | bigints / GMP |
|---|---:|---:|---:|---:|---:|
$memory_rows
EOF

# ----- memory of many small values -------------------------------------------------
log "peak memory of 200,000 small values in standard containers"
cmake --build "$build_dir" -j --target containers >&2
read -r _ _ _ cb_before cb_peak cb_bytes < <("$build_dir/bench/containers" bigints 200000)
read -r _ _ _ cg_before cg_peak cg_bytes < <("$build_dir/bench/containers" gmp 200000)
container_row=$(awk -v bb="$cb_before" -v bp="$cb_peak" -v gb="$cg_before" -v gp="$cg_peak" \
  -v bs="$cb_bytes" -v gs="$cg_bytes" \
  'BEGIN {printf "| %d | %d | %.1f MB | %.1f MB | %.2f |\n", bs, gs, (bp - bb) / 1024,
          (gp - gb) / 1024, (bp - bb) / (gp - gb)}')
cat >>"$report" <<EOF

## Memory of small values in containers

\`containers <bigints|gmp> 200000\`, one process for each library: 200,000
values of bit lengths drawn log-uniformly from 1 to 1024, with random signs,
kept in a std::vector and, keyed by a copy of each, in a std::map (GMP's as
mpz_t in a minimal owning wrapper); the process's peak resident memory above
what it held before making them.

| BigInt, bytes | mpz_t wrapper, bytes | bigints | GMP | bigints / GMP |
|---:|---:|---:|---:|---:|
$container_row
EOF

# ----- workloads of real programs ---------------------------------------------------
log "pidigits and the workloads of real programs, side by side"
cmake --build "$build_dir" -j --target pidigits workloads >&2
pidigits_row=$("$build_dir/bench/pidigits" 10000 "$((rounds < 7 ? rounds : 7))")
workload_rows=$("$build_dir/bench/workloads" "$((rounds < 5 ? rounds : 5))" --max-limbs="$max_limbs")
faults() {
  [[ -x /usr/bin/time ]] || { echo "(not measured: no /usr/bin/time)"; return; }
  (/usr/bin/time -f '%R' "$build_dir/bench/pidigits" 10000 --only="$1" >/dev/null) 2>&1
}
cat >>"$report" <<EOF

## Workloads of real programs

\`pidigits 10000\`: the digits of pi by the unbounded spigot on bigints (its
operators and compound forms) and on GMP's mpz functions, alternating, the
outputs compared byte for byte; the medians and their ratio. A whole run of
10,000 digits on its own makes $(faults bigints) minor page faults on
bigints, $(faults gmp) on GMP (\`/usr/bin/time\`).

| workload | bigints | GMP | ratio |
|---|---:|---:|---:|
$pidigits_row

\`workloads\`: other loops of real programs, alternating with GMP, the
results compared.

$workload_rows
EOF

# ----- the parallel mode ----------------------------------------------------------
log "the parallel mode: the long product against its thread count"
chart_flags=()
thread_chart="\`bench/run.sh --write-docs\` also draws these speed-ups as a chart."
if $write_docs; then
  mkdir -p docs
  chart_flags=(--chart docs/thread_scaling.svg)
  thread_chart="![speed-up against thread count](thread_scaling.svg)"
fi
thread_table=$(bench/thread_scaling.sh --build-dir "$build_dir" "${thread_flags[@]}" "${chart_flags[@]}")
log "the parallel mode: what is built on the products, on 1 thread and on every CPU"
operation_flags+=(--operations "div tostring parse isqrt" --threads "1 $(nproc)")
operation_table=$(bench/thread_scaling.sh --build-dir "$build_dir" "${operation_flags[@]}")
cat >>"$report" <<EOF

## The parallel mode

\`bench/thread_scaling.sh ${thread_flags[*]}\`: the product of two n-limb
values with the library's threads capped at 1, 2, 4, ... up to the
$(nproc) CPUs of the run (\`bigints::setMaxThreads\`), the caps alternating
round by round, one process a measurement, the median of the rounds; GMP's
product, single-threaded as it always is, beside it. Wall time. On a shared
machine the figures for the most threads are the most disturbed by the
others' work.

$thread_chart

$thread_table

The operations built on the products, on 1 thread and on all $(nproc) CPUs
(\`bench/thread_scaling.sh ${operation_flags[*]}\`): div is 2n limbs by n,
tostring and parse are base 10, isqrt is of 2n limbs.

$operation_table
EOF

cat "$report"
if $write_docs; then
  mkdir -p docs
  # The table of the builds is bench/builds.sh's; the page keeps it.
  if [[ -f docs/benchmarks.md ]]; then
    awk '/^## The search in each build$/ {keep = 1; print; next}
         keep && /^## / {exit}
         keep' docs/benchmarks.md >"$work/builds.md"
    [[ -s $work/builds.md ]] && python3 bench/doc_section.py "$report" "$work/builds.md"
    # So is the comparison of the task engines.
    awk '/^## The task engine: oneTBB against OpenMP$/ {keep = 1; print; next}
         keep && /^## / {exit}
         keep' docs/benchmarks.md >"$work/engines.md"
    [[ -s $work/engines.md ]] && python3 bench/doc_section.py "$report" "$work/engines.md"
  fi
  cp "$report" docs/benchmarks.md
  log "wrote docs/benchmarks.md"
fi
