#!/usr/bin/env bash
# Another processor: the library and its test suite cross-compiled for
# 64-bit ARM (aarch64-linux-gnu-g++, cmake/aarch64-linux-gnu.cmake) and run
# under qemu-user. There the inline paths have the compiler's 128-bit
# integer but no x86-64 assembly, and the word kernels are the portable
# ones. GoogleTest is built for the target from Debian's sources
# (/usr/src/googletest); GMP is the arm64 multiarch package.
#
# The library has the lowered thresholds, as in the portable build, so every
# method for long operands runs on the tests' operands with one copy of the
# library. The whole suite runs but for the tests that build a consumer
# program and run it on the build machine (package_*, usage_*), which
# cannot run a target program without the emulator; the x86-64 builds run
# those. The step checks results, not speed: the library is optimised
# lightly (-O1), which compiles in less time, the tests' own sources not at
# all, and without debug information.
set -euo pipefail
cd "$(dirname "$0")/../.."

toolchain=$PWD/cmake/aarch64-linux-gnu.cmake
gtest=build/aarch64-gtest
cmake -S /usr/src/googletest -B "$gtest" -G Ninja --toolchain "$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$PWD/$gtest/prefix" >/dev/null
cmake --build "$gtest" -j
cmake --install "$gtest" >/dev/null

build=build/aarch64
cmake -S . -B "$build" -G Ninja --toolchain "$toolchain" -DCMAKE_PREFIX_PATH="$PWD/$gtest/prefix" \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" \
  -DBIGINTS_REQUIRE_TESTS=ON -DBIGINTS_SMALL_THRESHOLDS=ON -DBIGINTS_TEST_COMPILE_OPTIONS=-O0 \
  -DBIGINTS_BUILD_BENCH=OFF -DBIGINTS_BUILD_PROGRAMS=OFF -DBIGINTS_BUILD_EXAMPLES=OFF
cmake --build "$build" -j
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600 -E '^(package|usage)_'
