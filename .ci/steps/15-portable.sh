#!/usr/bin/env bash
# The portable configuration: the release preset's build with
# BIGINTS_PORTABLE=ON and BIGINTS_NO_INT128=ON, in its own tree, so that the
# C++ every other target gets (no x86-64 assembly or intrinsics, and the
# two-word double word of targets without __int128) is compiled and the
# library's whole test suite runs over it, the kernel test included. The
# portable kernels over the compiler's __int128 are the aarch64 step's. The
# programs and examples add no library code, so they are left out here.
#
# It is also the build without the task engine (BIGINTS_PARALLEL=OFF): the
# single-threaded library that links only the standard library, whose
# suite must pass as well, the parallel mode's own tests included.
#
# The library has the lowered thresholds here, as in the sanitizer build:
# the portable code is the word kernels and the double word, which every
# method calls alike at any length, and with the lowered thresholds every
# method runs on the tests' operands. So one copy of the library and of the
# suite covers it, without the twins (which run the default thresholds
# beside the lowered ones in the release build). The library is optimised as
# the release preset has it; the tests' own sources are not
# (BIGINTS_TEST_COMPILE_OPTIONS), since the code under test here is the
# library's, and unoptimised they compile in a fraction of the time. Nothing
# carries debug information, which only a debugger would read.
#
# The consumer that builds the library with add_subdirectory is left to the
# release build: it builds the library of the default configuration again,
# not the portable one.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/portable
cmake --preset release -B "$build" -DBIGINTS_PORTABLE=ON -DBIGINTS_NO_INT128=ON \
  -DBIGINTS_SMALL_THRESHOLDS=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  -DBIGINTS_PARALLEL=OFF \
  -DBIGINTS_TEST_COMPILE_OPTIONS=-O0 \
  -DBIGINTS_BUILD_BENCH=OFF -DBIGINTS_BUILD_PROGRAMS=OFF -DBIGINTS_BUILD_EXAMPLES=OFF
cmake --build "$build" -j
ctest --test-dir "$build" --output-on-failure -j 8 -E '^package_add_subdirectory$'
