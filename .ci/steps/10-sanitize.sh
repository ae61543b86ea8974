#!/usr/bin/env bash
# The whole suite again under the address and undefined-behaviour sanitizers.
# The sanitize preset builds the library and the programs with -O1, the tests'
# own sources without optimisation (BIGINTS_TEST_COMPILE_OPTIONS).
set -euo pipefail
# The library itself has the lowered thresholds here, so every method for
# long operands runs on the tests' operands under the sanitizers, without a
# second copy of the library to build.
cmake --preset sanitize -DBIGINTS_REQUIRE_TESTS=ON -DBIGINTS_BUILD_BENCH=OFF \
  -DBIGINTS_SMALL_THRESHOLDS=ON
cmake --build --preset sanitize -j
ctest --preset sanitize
