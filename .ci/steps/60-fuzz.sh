#!/usr/bin/env bash
# The differential fuzz target, built with clang++ in its own build tree and
# run for a minute from a scratch copy of the committed seed corpus, so the
# run never writes into the repository. The library's thresholds between
# methods are lowered, so that the fuzzer's short operands take the methods
# for long ones too. Any finding (a mismatch against the reference, a
# sanitizer report, a crash, a slow input) fails the step; the reproducer is
# kept in the build tree.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/fuzz
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBIGINTS_BUILD_FUZZ=ON -DBIGINTS_BUILD_TESTS=OFF -DBIGINTS_BUILD_PROGRAMS=OFF \
  -DBIGINTS_BUILD_EXAMPLES=OFF -DBIGINTS_SMALL_THRESHOLDS=ON
cmake --build "$build" --target differential_fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R fuzz/corpus "$work/corpus"
mkdir -p "$build/findings"
"$build/fuzz/differential_fuzz" -max_total_time="${FUZZ_SECONDS:-60}" -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/" "$work/corpus"
