#!/usr/bin/env bash
# Builds the release preset with the benchmarks, runs bench/scale_bench (every
# operation from 10 limbs up, beside GMP) and prints the tables of times and
# ratios as markdown. With --charts it also draws the log-log charts into
# docs/ (needs python3-matplotlib).
#
# Usage: bench/scale.sh [--charts] [--max-limbs N] [--filter REGEX] [--quick]
#                       [--build-dir DIR] [--json FILE] [--cpu N] [--fastest]
#   --charts         also write docs/scale_<operation>.png
#   --max-limbs N    largest size, up to 1000000 (default 100000)
#   --filter REGEX   only the benchmarks whose names match
#   --quick          one short run per benchmark instead of five repetitions
#   --build-dir DIR  build there instead of build/release (same preset)
#   --json FILE      keep the raw Google Benchmark output there
#   --cpu N          pin the run to CPU N (taskset)
#   --fastest        tables of the fastest repetition of each side, not the
#                    median; the repetitions of all benchmarks are
#                    interleaved in random order, so that a slow spell of a
#                    shared machine falls on both libraries alike
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# shellcheck source=bench/lib.sh
source bench/lib.sh

charts=false
max_limbs=100000
filter=.
flags=(--benchmark_repetitions=5 --benchmark_min_time=0.05)
build_dir=$root/build/release
json=
pin=()
table_flags=()
while (($#)); do
  case $1 in
    --charts) charts=true ;;
    --max-limbs) max_limbs=$2; shift ;;
    --filter) filter=$2; shift ;;
    --quick) flags=(--benchmark_min_time=0.01) ;;
    --build-dir) build_dir=$(realpath -m "$2"); shift ;;
    --json) json=$(realpath -m "$2"); shift ;;
    --cpu) pin=(taskset -c "$2"); shift ;;
    --fastest) table_flags=(--fastest) ;;
    *)
      echo "usage: $0 [--charts] [--max-limbs N] [--filter REGEX] [--quick] [--build-dir DIR] [--json FILE] [--cpu N] [--fastest]" >&2
      exit 2
      ;;
  esac
  shift
done

$charts && need_matplotlib
log "configure and build (release preset, in ${build_dir#"$root"/})"
configure_benchmarks "$build_dir"
cmake --build "$build_dir" -j4 --target scale_bench >&2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=${json:-$work/scale.json}
log "scale_bench up to $max_limbs limbs"
((${#table_flags[@]})) && flags+=(--benchmark_enable_random_interleaving=true)
# Its console output becomes progress lines; what it writes to standard
# error (the machine's description) is shown only when it fails.
if ! BIGINTS_SCALE_MAX_LIMBS=$max_limbs "${pin[@]}" "$build_dir/bench/scale_bench" \
  --benchmark_filter="$filter" "${flags[@]}" --benchmark_out="$out" --benchmark_out_format=json \
  2>"$work/scale_bench.log" | progress scale_bench; then
  cat "$work/scale_bench.log" >&2
  exit 1
fi

python3 bench/scale_table.py "${table_flags[@]}" "$out"
if $charts; then
  # Debian's matplotlib lives with the system's Python.
  python=python3
  if ! "$python" -c "import matplotlib" 2>/dev/null && [[ -x /usr/bin/python3 ]]; then
    python=/usr/bin/python3
  fi
  "$python" bench/scale_charts.py "$out" docs >&2
fi
