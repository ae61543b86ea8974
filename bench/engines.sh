#!/usr/bin/env bash
# The comparison of the parallel mode's task engines: the library built on
# oneTBB (the release preset's build) and on OpenMP (BIGINTS_TASK_ENGINE=
# OpenMP, build/openmp), side by side through bench/engine_bench: one
# product at 10^5 and 10^6 limbs with 1 thread and with the CPUs of the run,
# and 8 caller threads each making a product of 10^6 limbs at once, with
# the library's default cap and with 1 thread, and the most threads the
# process had meanwhile. The two builds alternate round by round; each
# figure is the median of its rounds. Prints a markdown table.
#
# Usage: bench/engines.sh [--rounds N]   (run it under taskset to choose the CPUs)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
source bench/lib.sh

rounds=5
[[ ${1:-} == --rounds ]] && rounds=$2

log "build engine_bench on oneTBB (build/release) and on OpenMP (build/openmp)"
cmake --preset release -DBIGINTS_BUILD_BENCH=ON -DBIGINTS_REQUIRE_PARALLEL=ON >/dev/null
cmake --build build/release -j --target engine_bench >&2
cmake --preset release -B build/openmp -DBIGINTS_TASK_ENGINE=OpenMP -DBIGINTS_REQUIRE_PARALLEL=ON \
  -DBIGINTS_BUILD_TESTS=OFF -DBIGINTS_BUILD_PROGRAMS=OFF -DBIGINTS_BUILD_EXAMPLES=OFF >/dev/null
cmake --build build/openmp -j --target engine_bench >&2

cpus=$(nproc)
# name | limbs threads callers runs
cases=("one product, 1 thread|100000 1 1 12" "one product, $cpus threads|100000 $cpus 1 12"
       "one product, 1 thread|1000000 1 1 5" "one product, $cpus threads|1000000 $cpus 1 5"
       "8 callers at once, 1 thread each|1000000 1 8 3"
       "8 callers at once, the default cap|1000000 0 8 3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((round = 0; round < rounds; round++)); do
  log "round $((round + 1)) of $rounds"
  for i in "${!cases[@]}"; do
    read -r limbs threads callers runs <<<"${cases[$i]#*|}"
    for engine in release openmp; do
      # The median of the runs after the first, with the most threads seen.
      "build/$engine/bench/engine_bench" "$limbs" "$threads" "$callers" $((runs + 1)) 2>/dev/null |
        tail -n +2 >"$work/runs"
      awk '{print $1}' "$work/runs" | median >>"$work/$engine.$i"
      awk 'BEGIN {m = 0} $2 > m {m = $2} END {print m}' "$work/runs" >"$work/$engine.$i.threads"
    done
  done
done

echo "| case | limbs | oneTBB | OpenMP | OpenMP / oneTBB | threads, oneTBB | threads, OpenMP |"
echo "|---|---|---|---|---|---|---|"
for i in "${!cases[@]}"; do
  read -r limbs _ <<<"${cases[$i]#*|}"
  tbb=$(median <"$work/release.$i")
  omp=$(median <"$work/openmp.$i")
  awk -v name="${cases[$i]%%|*}" -v n="$limbs" -v a="$tbb" -v b="$omp" \
    -v ta="$(cat "$work/release.$i.threads")" -v tb="$(cat "$work/openmp.$i.threads")" 'BEGIN {
    ca = ta > 0 ? ta : ""
    cb = tb > 0 ? tb : ""
    printf "| %s | %d | %.4f s | %.4f s | %.2f | %s | %s |\n", name, n, a, b, b / a, ca, cb
  }'
done
