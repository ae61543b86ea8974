#!/usr/bin/env bash
# Builds the release preset with the benchmarks and runs all of them: the
# factor search side by side with GMP, the heap allocations of the search and
# of a whole factorbench run, the micro-benchmarks, and a callgrind profile of
# the bigints search, the calibration of the method thresholds, the
# operators and numeric functions, the number theory beside GMP's, and
# every operation on long operands from 10 limbs up (bench/scale.sh).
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

log "configure and build (release preset, in ${build_dir#"$root"/})"
cmake --preset release -B "$build_dir" -DBIGINTS_BUILD_BENCH=ON >&2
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
  --benchmark_out_format=json >/dev/null 2>"$work/ops.log"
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
  two-word divisors in registers (\`detail::divideByTwoWords\`), inline.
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

bigints is timed through its value forms (\`a + b\`, \`mod(a, b)\`,
\`toString(a)\`, ...), which return a new value: that is the library's
interface, so making and releasing the result is part of each bigints
figure. Values of up to 16 limbs are held inline; a larger result takes a
heap block, from the thread's cache of freed blocks once the loop runs
(so the count below is 0 for most). GMP writes in place into a result variable allocated
once, outside the timed loop, and \`mpz_get_str\` into a buffer sized once.
The last column counts the heap allocations of one bigints operation, its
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

# ----- operators.h and numeric.h ---------------------------------------------------
log "operators and numeric functions (operators_bench)"
cmake --build "$build_dir" -j --target operators_bench >&2
"$build_dir/bench/operators_bench" "${micro_flags[@]}" --benchmark_enable_random_interleaving=true \
  --benchmark_out="$work/operators.json" --benchmark_out_format=json >/dev/null 2>"$work/operators.log"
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
combinatorial numbers (binomial takes k = n/2). bigints returns a new value
each time; GMP writes into a variable made once.

$numtheory_table
EOF

# ----- long operands ------------------------------------------------------------
log "long operands (bench/scale.sh, up to $max_limbs limbs)"
chart_flag=()
$write_docs && chart_flag=(--charts)
scale_tables=$(bench/scale.sh --max-limbs "$max_limbs" --build-dir "$build_dir" --fastest \
  "${scale_flags[@]}" "${chart_flag[@]}")
cat >>"$report" <<EOF

## Long operands

\`bench/scale.sh --max-limbs $max_limbs --fastest ${scale_flags[*]}\`: every operation
beside GMP's, on random operands of the given number of 32-bit limbs, the
fastest of five repetitions of each, the repetitions of all benchmarks
interleaved in random order so that a slow spell of the shared machine falls
on both libraries alike (\`--max-limbs 1000000\` adds the largest sizes):
multiplication and squaring of balanced operands, a product of n by n/10
limbs, the remainder of 2n by n and of n by n/2 limbs, the gcd of two n-limb
values, and conversion to and from text in bases 10, 16 and 36. The charts
draw the same times on log-log axes, both libraries on each, where the slope
shows a method's growth and the bends show where the next one takes over.

![multiplication](scale_mul.png) ![squaring](scale_square.png)
![n by n/10](scale_mul_unbalanced.png) ![mod 2n by n](scale_mod_2n_n.png)
![mod n by n/2](scale_mod_n_halfn.png) ![gcd](scale_gcd.png)
![to text, base 10](scale_tostring10.png) ![from text, base 10](scale_parse10.png)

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

# ----- the parallel mode ----------------------------------------------------------
log "the parallel mode: the long product against its thread count"
chart_flags=()
$write_docs && mkdir -p docs && chart_flags=(--chart docs/thread_scaling.svg)
thread_table=$(bench/thread_scaling.sh --build-dir "$build_dir" "${thread_flags[@]}" "${chart_flags[@]}")
cat >>"$report" <<EOF

## The parallel mode

\`bench/thread_scaling.sh ${thread_flags[*]}\`: the product of two n-limb
values with the library's threads capped at 1, 2, 4, ... up to the
$(nproc) CPUs of the run (\`bigints::setMaxThreads\`), the caps alternating
round by round, one process a measurement, the median of the rounds; GMP's
product, single-threaded as it always is, beside it. Wall time. On a shared
machine the figures for the most threads are the most disturbed by the
others' work.

![speed-up against thread count](thread_scaling.svg)

$thread_table
EOF

cat "$report"
if $write_docs; then
  mkdir -p docs
  # The table of the four builds is bench/builds.sh's; the page keeps it.
  if [[ -f docs/benchmarks.md ]]; then
    awk '/^## The search in four builds$/ {keep = 1; print; next}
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
