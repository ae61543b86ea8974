#!/usr/bin/env bash
# The whole suite again under the address and undefined-behaviour sanitizers.
set -euo pipefail
cmake --preset sanitize -DBIGINTS_REQUIRE_TESTS=ON -DBIGINTS_BUILD_BENCH=OFF
cmake --build --preset sanitize -j
ctest --preset sanitize
