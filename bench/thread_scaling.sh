#!/usr/bin/env bash
# The parallel mode's speed-up: the product of two n-limb values, n = 10^5,
# 10^6 and 10^7, with the library capped at 1, 2, 4, ... threads up to the
# CPUs the run may use, and GMP's single-threaded product beside it. The
# caps alternate round by round, one process a measurement
# (bench/engine_bench: the median of its products after two that warm it
# up, at least three, more for shorter operands), and each figure is the
# median of its rounds. Prints
# a markdown table of times and speed-ups against 1 thread and against
# GMP; --chart FILE also draws the product's speed-ups as an SVG chart.
# --operations adds what is built on the products (engine_bench's div,
# tostring, parse, isqrt), at the sizes given, against 1 thread only.
#
# --threads "T ..." takes those caps instead (1 first); --runs N and
# --warm-up N set the measured and the dropped runs of each process (by
# default 5·10^6 / n, at least 3, and 2), which the longest operands on a
# short time need.
#
# Usage: bench/thread_scaling.sh [--rounds N] [--sizes "N ..."] [--operations "OP ..."]
#                                [--threads "T ..."] [--runs N] [--warm-up N]
#                                [--chart FILE] [--build-dir DIR]
# Run it under taskset to choose the CPUs; the thread counts follow them.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
source bench/lib.sh

rounds=5
sizes="100000 1000000 10000000"
operations=mul
chart=
build_dir=build/release
caps=
runs_given=
warm_up=2
while (($#)); do
  case $1 in
    --rounds) rounds=$2; shift ;;
    --sizes) sizes=$2; shift ;;
    --operations) operations=$2; shift ;;
    --threads) caps=$2; shift ;;
    --runs) runs_given=$2; shift ;;
    --warm-up) warm_up=$2; shift ;;
    --chart) chart=$2; shift ;;
    --build-dir) build_dir=$2; shift ;;
    *)
      echo "usage: $0 [--rounds N] [--sizes \"N ...\"] [--operations \"OP ...\"]" \
        "[--threads \"T ...\"] [--runs N] [--warm-up N] [--chart FILE] [--build-dir DIR]" >&2
      exit 2
      ;;
  esac
  shift
done

log "build engine_bench and scale_bench (release preset, in $build_dir)"
cmake --preset release -B "$build_dir" -DBIGINTS_BUILD_BENCH=ON >/dev/null
cmake --build "$build_dir" -j --target engine_bench scale_bench >&2

cpus=$(nproc)
threads=(1)
for ((t = 2; t < cpus; t *= 2)); do threads+=("$t"); done
((cpus > 1)) && threads+=("$cpus")
[[ -z $caps ]] || read -r -a threads <<<"$caps"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for op in $operations; do
  for n in $sizes; do
    log "$op at $n limbs: $rounds rounds of ${threads[*]} threads"
    for ((round = 0; round < rounds; round++)); do
      for t in "${threads[@]}"; do
        # The median of a process's runs after the first ones, which warm
        # its heap and start the engine's threads.
        runs=${runs_given:-$((5000000 / n > 3 ? 5000000 / n : 3))}
        "$build_dir/bench/engine_bench" "$n" "$t" 1 $((runs + warm_up)) "$op" |
          tail -n +$((warm_up + 1)) | awk '{print $1}' | median >>"$work/$op.$n.$t"
      done
    done
    [[ $op == mul ]] || continue
    # GMP once a size: a single thread, its time steady from run to run.
    BIGINTS_SCALE_MAX_LIMBS=$n "$build_dir/bench/scale_bench" --benchmark_filter="^scale/mul/gmp/$n\$" \
      --benchmark_repetitions=3 --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null |
      awk -F, '/_median/ {print $3 / 1e6}' >"$work/$op.$n.gmp"
  done
done

echo "| operation | limbs | threads | time | speed-up against 1 thread | against GMP |"
echo "|---|---|---|---|---|---|"
for op in $operations; do
  for n in $sizes; do
    one=$(median <"$work/$op.$n.1")
    gmp=$(cat "$work/$op.$n.gmp" 2>/dev/null || echo 0)
    for t in "${threads[@]}"; do
      time=$(median <"$work/$op.$n.$t")
      awk -v op="$op" -v n="$n" -v t="$t" -v time="$time" -v one="$one" -v gmp="$gmp" 'BEGIN {
        against = gmp > 0 ? sprintf("%.2f×", gmp / time) : ""
        printf "| %s | %d | %d | %.4f s | %.2f× | %s |\n", op, n, t, time, one / time, against
      }'
      [[ $op == mul ]] && echo "$n $t $(awk -v one="$one" -v time="$time" 'BEGIN {print one / time}')" >>"$work/speedups"
    done
    [[ $op == mul ]] && awk -v n="$n" -v gmp="$gmp" 'BEGIN {printf "| mul | %d | GMP | %.4f s | | |\n", n, gmp}'
  done
done
[[ -z $chart || ! -s $work/speedups ]] || python3 bench/thread_chart.py "$work/speedups" "$chart"
