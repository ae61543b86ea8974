#!/usr/bin/env bash
# The library passes the checks of .clang-tidy, with the release build's
# compile commands; any finding fails the step. clang-tidy counts, per file,
# the warnings it generated and then suppressed in system headers ("283176
# warnings generated."); those counts are dropped, so what remains on the
# screen is the findings, and the step's status is clang-tidy's.
set -euo pipefail
cd "$(dirname "$0")/../.."

# One file per clang-tidy process, as many processes as cores; xargs fails
# when any of them does.
printf '%s\n' bigints/*/*.cpp |
  xargs -P "$(nproc)" -n 1 clang-tidy -p build/release --quiet --warnings-as-errors='*' 2>&1 |
  { grep -v -E '^[0-9]+ warnings? generated\.$' || true; }
echo "clang-tidy: no findings in bigints/*/*.cpp"
