#!/usr/bin/env bash
# The library passes the checks of .clang-tidy, with the release build's
# compile commands; any finding fails the step. clang-tidy counts, per file,
# the warnings it generated and then suppressed in system headers ("283176
# warnings generated."); those counts are dropped, so what remains on the
# screen is the findings, and the step's status is clang-tidy's.
set -euo pipefail
cd "$(dirname "$0")/../.."

clang-tidy -p build/release --quiet --warnings-as-errors='*' bigints/*.cpp 2>&1 |
  { grep -v -E '^[0-9]+ warnings? generated\.$' || true; }
echo "clang-tidy: no findings in bigints/*.cpp"
