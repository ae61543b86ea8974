#!/usr/bin/env bash
# The differential fuzz target, built with clang++ in its own build tree and
# run for a minute from a scratch copy of the committed seed corpus, so the
# run never writes into the repository. Any finding (a mismatch against the
# reference, a sanitizer report, a crash, a slow input) fails the step; the
# reproducer is kept in the build tree. So does a step of the target that
# never ran, and a run whose values never grew past the largest cached heap
# block (4096 limbs): the target writes how often each step ran, and the
# longest value it made, when it exits. The library's thresholds between
# methods are lowered, so that the fuzzer's short operands take the methods
# for long ones too.
#
# The fuzzer's log (build/fuzz/fuzz.log) is thousands of progress lines; the
# step shows its summary, the final statistics and the step counts, and
# when the fuzzer fails, the whole log but the progress lines, so that a
# finding's report is there in full.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/fuzz
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBIGINTS_BUILD_FUZZ=ON -DBIGINTS_BUILD_TESTS=OFF -DBIGINTS_BUILD_PROGRAMS=OFF \
  -DBIGINTS_BUILD_EXAMPLES=OFF -DBIGINTS_BUILD_BENCH=OFF -DBIGINTS_SMALL_THRESHOLDS=ON
cmake --build "$build" --target differential_fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R fuzz/corpus "$work/corpus"
mkdir -p "$build/findings"
log=$build/fuzz.log
status=0
"$build/fuzz/differential_fuzz" -max_total_time="${FUZZ_SECONDS:-60}" -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/" "$work/corpus" \
  >"$log" 2>&1 || status=$?
if ((status != 0)); then
  echo "the fuzzer failed (exit status $status); its log, but the progress lines:" >&2
  grep -v -E '^#[0-9]+[[:space:]]|^[[:space:]]+NEW_FUNC' "$log" >&2 || true
  exit "$status"
fi
grep -E '^(Done [0-9]+ runs|stat::|inputs |step )' "$log" || true

mapfile -t steps < <(grep -E '^step [a-z0-9]+ [0-9]+$' "$log" || true)
if ((${#steps[@]} == 0)); then
  echo "the fuzz target wrote no step counts" >&2
  exit 1
fi
mapfile -t unreached < <(printf '%s\n' "${steps[@]}" | awk '$3 == 0 { print $2 }')
if ((${#unreached[@]})); then
  echo "steps of the fuzz target that never ran: ${unreached[*]}" >&2
  exit 1
fi
longest=$(sed -n 's/^inputs .*, longest value \([0-9]*\) limbs$/\1/p' "$log")
if ((${longest:-0} <= 4096)); then
  echo "no value of the fuzz run grew past 4096 limbs (longest: ${longest:-none})" >&2
  exit 1
fi
echo "every one of the ${#steps[@]} steps of the fuzz target ran; the longest value had $longest limbs"
