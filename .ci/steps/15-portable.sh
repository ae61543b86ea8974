#!/usr/bin/env bash
# The portable configuration: the release preset's build with
# BIGINTS_PORTABLE=ON, in its own tree, so that the C++ every other target
# gets (no x86-64 assembly or intrinsics, no __int128) is compiled and the
# library's whole test suite runs over it, the kernel test included. The
# programs and examples add no library code, so they are left out here.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/portable
cmake --preset release -B "$build" -DBIGINTS_PORTABLE=ON -DBIGINTS_BUILD_BENCH=OFF \
  -DBIGINTS_BUILD_PROGRAMS=OFF -DBIGINTS_BUILD_EXAMPLES=OFF
cmake --build "$build" -j
ctest --test-dir "$build" --output-on-failure -j 8
