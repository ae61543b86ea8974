#!/usr/bin/env bash
# The long run of the differential test against GMP, once, in the release
# build. The option only registers the test, so switching it on (and off
# again afterwards, so later plain ctest runs stay quick) rebuilds nothing.
set -euo pipefail
trap 'cmake --preset release -DBIGINTS_LONG_RUN=OFF > /dev/null' EXIT
cmake --preset release -DBIGINTS_LONG_RUN=ON > /dev/null
cmake --build --preset release -j
ctest --preset release -L longrun
