#!/usr/bin/env bash
# Builds the factor search in the builds a user is likely to make, side by
# side under build/builds/: the release preset (g++ -O2 -g), g++ with plain
# -DCMAKE_BUILD_TYPE=Release (-O3), and clang++ with each of the two flag
# sets; and the portable kernels (BIGINTS_PORTABLE, the C++ that every
# processor without the x86-64 kernels gets) in the release preset under
# each compiler. Runs bench/search_bench in each, pinned to one CPU, and
# prints a markdown table of the medians and of bigints' time over GMP's.
# --write-docs also writes the table into the section "## The search in
# each build" of docs/benchmarks.md, replacing that section and leaving the
# rest of the page.
#
# The builds run one after another, repeat by repeat, so that a change in
# the host's load falls on all of them alike; each figure is the median over the
# repeats of search_bench's own medians, and the ratio the median of the
# repeats' ratios, each of them taken side by side in one process.
#
# Usage: bench/builds.sh [--write-docs] [--quick] [--rounds N] [--repeats N]
#                        [--cpu N] [--jobs N]
#   --quick      fewer rounds and one repeat, for a smoke run
#   --rounds N   rounds of each side of the search per run (default 31)
#   --repeats N  runs of search_bench per build (default 3)
#   --cpu N      the CPU to pin the runs to (default: the last one allowed)
#   --jobs N     parallel compile jobs (default 4)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# shellcheck source=bench/lib.sh
source bench/lib.sh

write_docs=false
rounds=31
repeats=3
cpu=$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' | tail -n 1 | sed 's/.*-//')
jobs=4
while (($#)); do
  case $1 in
    --write-docs) write_docs=true ;;
    --quick)
      rounds=5
      repeats=1
      ;;
    --rounds) rounds=$2; shift ;;
    --repeats) repeats=$2; shift ;;
    --cpu) cpu=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    *)
      echo "usage: $0 [--write-docs] [--quick] [--rounds N] [--repeats N] [--cpu N] [--jobs N]" >&2
      exit 2
      ;;
  esac
  shift
done

# name | directory under build/builds | C++ compiler | configure arguments
builds=(
  "release preset|gcc-preset|g++|--preset release"
  "g++ Release|gcc-release|g++|-G Ninja -DCMAKE_BUILD_TYPE=Release"
  "clang++ -O2|clang-preset|clang++|--preset release"
  "clang++ Release|clang-release|clang++|-G Ninja -DCMAKE_BUILD_TYPE=Release"
  "portable, g++ -O2|gcc-portable|g++|--preset release -DBIGINTS_PORTABLE=ON"
  "portable, clang++ -O2|clang-portable|clang++|--preset release -DBIGINTS_PORTABLE=ON"
)
# Only the library and the benchmark are built.
common=(-DBIGINTS_BUILD_BENCH=ON -DBIGINTS_BUILD_TESTS=OFF -DBIGINTS_BUILD_PROGRAMS=OFF
  -DBIGINTS_BUILD_EXAMPLES=OFF)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for build in "${builds[@]}"; do
  IFS='|' read -r name dir cxx args <<<"$build"
  build_dir=$root/build/builds/$dir
  log "configure and build $name (${build_dir#"$root"/})"
  # shellcheck disable=SC2086 # args holds several words on purpose
  cmake $args -B "$build_dir" -DCMAKE_CXX_COMPILER="$cxx" "${common[@]}" >&2
  cmake --build "$build_dir" -j "$jobs" --target search_bench >&2
done

# One line per run: build index, bigints median ms, GMP median ms, ratio.
for ((repeat = 1; repeat <= repeats; repeat++)); do
  for i in "${!builds[@]}"; do
    IFS='|' read -r name dir _ _ <<<"${builds[$i]}"
    log "repeat $repeat of $repeats: $name, $rounds rounds of each side on CPU $cpu"
    taskset -c "$cpu" "$root/build/builds/$dir/bench/search_bench" "$rounds" >"$work/run.txt"
    awk -v build="$i" -F '|' '
      $2 ~ /bigints/ {b = $4 + 0}
      $2 ~ /GMP/ {g = $4 + 0}
      END {printf "%d %.3f %.3f %.4f\n", build, b, g, b / g}' "$work/run.txt" >>"$work/runs.txt"
  done
done

table=$work/table.md
{
  echo "| build | compiler | flags | bigints median ms | GMP median ms | bigints / GMP |"
  echo "|---|---|---|---:|---:|---:|"
  for i in "${!builds[@]}"; do
    IFS='|' read -r name dir _ _ <<<"${builds[$i]}"
    cache=$root/build/builds/$dir/CMakeCache.txt
    compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
    version=$("$compiler" -dumpfullversion 2>/dev/null || "$compiler" -dumpversion)
    build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache" | tr '[:lower:]' '[:upper:]')
    flags=$(sed -n "s/^CMAKE_CXX_FLAGS_${build_type}:[A-Z]*=//p" "$cache")
    column() { awk -v build="$i" -v k="$1" '$1 == build {print $k}' "$work/runs.txt" | median; }
    portable=$(sed -n 's/^BIGINTS_PORTABLE:[A-Z]*=//p' "$cache")
    [[ $portable == ON ]] && flags="$flags\` \`-DBIGINTS_PORTABLE=ON"
    printf '| %s | %s %s | `%s` | %.3f | %.3f | %.3f |\n' "$name" "$(basename "$compiler")" \
      "$version" "$flags" "$(column 2)" "$(column 3)" "$(column 4)"
  done
} >"$table"

cat "$table"
if ! $write_docs; then exit 0; fi

section=$work/section.md
cat >"$section" <<EOF
## The search in each build

\`bench/builds.sh\` builds the library and \`search_bench\` six ways side by
side under build/builds/ and runs the search in each, pinned to one CPU:
the release preset, a plain \`-DCMAKE_BUILD_TYPE=Release\` build (the usual
CMake way), and clang++ with each of the two flag sets; and the portable
kernels (\`-DBIGINTS_PORTABLE=ON\`: no x86-64 assembly or intrinsics, the
C++ that every other processor gets) in the release preset under each
compiler. Each figure is the
median, over $repeats runs of \`search_bench $rounds\` per build taken in
turn, of the run's own medians; the ratio is the median of the runs'
ratios, each measured side by side in one process. Measured on
$(date -u +%Y-%m-%d), on CPU $cpu, by

    bench/builds.sh --write-docs --rounds $rounds --repeats $repeats

$(cat "$table")

The four builds used to differ by half. Before the changes this section
describes, the same script measured 0.67, 1.05, 0.69 and 0.67: g++ -O3 ran
the search at about GMP's speed, on 12% fewer instructions than -O2
(callgrind: 102M against 116M). The cause was the word loop of the gcd, the
hottest code of the search: -O3's path splitting (\`-fsplit-paths\`)
duplicated the end of the word pass and turned its select of the smaller
value back into a branch, taken or not at random, so that about one pass in
two mispredicted (valgrind's branch simulation of one search: 1.0M
conditional mispredicts with gcd.cpp built at -O3, 0.12M at -O2). clang++
kept the select but negated the difference on the loop's chain of
dependent instructions, a cycle more in each of some 45 passes a gcd. That
loop is now one assembly statement, whose shape no optimiser changes. g++
-O2 also called \`+\`, \`*\` and the small product kernel from their caller,
where -O3 inlines them; they are now always inlined.

The portable kernels ran the search at 1.23 of GMP's time while
\`BIGINTS_PORTABLE\` also took away the compiler's \`unsigned __int128\`: the
double word was then the library's class of two words, whose division of
two words by one is a long division in halves (callgrind: 160M instructions
against the x86-64 kernels' 100M). With the compiler's type (the two-word
class is now \`BIGINTS_NO_INT128\`) it ran at 0.84, and with a binary gcd
written for conditional moves at about 0.64: the word pass picks the
smaller value and the difference on one comparison of the two values, so
that it is three dependent steps (subtract, select, shift), and the
double-word pass takes two minima, which both compilers render without a
branch. g++ -O3's path splitting would turn the word pass's selects back
into branches, so the word pass is compiled without it.

The x86-64 builds came from about 0.60 to the figures above through the
short operations around the gcd: the remainder of a six-limb value by a
three-limb one written out for each word count in registers and returned
in the caller's storage, the gcd's last steps inlined into its short path,
and \`d == 1\` answered inline for two single limbs.
EOF

docs=docs/benchmarks.md
mkdir -p docs
[[ -f $docs ]] || printf '# Benchmarks\n' >"$docs"
python3 bench/doc_section.py "$docs" "$section"
log "wrote the builds into $docs"
