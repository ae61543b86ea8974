#!/usr/bin/env bash
# The library passes the checks of .clang-tidy, with the release build's
# compile commands; any finding fails the step.
set -euo pipefail
clang-tidy -p build/release --quiet --warnings-as-errors='*' bigints/*.cpp
