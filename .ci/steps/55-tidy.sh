#!/usr/bin/env bash
# The library passes the checks of .clang-tidy; any finding fails the step.
# clang-tidy counts, per file, the warnings it generated and then suppressed
# in system headers ("283176 warnings generated."); those counts are
# dropped, so what remains on the screen is the findings, and the step's
# status is clang-tidy's.
#
# clang-tidy checks a source once for every entry of it in the compile
# commands, and the release tree compiles each source of the library three
# times (the library, the programs' copy, the copy with the lowered
# thresholds). So the compile commands come from a tree of their own,
# configured with the release preset's flags for the library alone: one
# entry per source. Configuring writes them; nothing is built.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/tidy
cmake --preset release -B "$build" -DBIGINTS_BUILD_TESTS=OFF -DBIGINTS_BUILD_BENCH=OFF \
  -DBIGINTS_BUILD_PROGRAMS=OFF -DBIGINTS_BUILD_EXAMPLES=OFF -DBIGINTS_FAILURE_REPORT=OFF >/dev/null
# Every source of the library, in any of its folders (a source of another
# configuration, such as another task engine's, takes the commands of its
# neighbours); one file per clang-tidy process, as many processes as cores;
# xargs fails when any of them does. The README gives this script as the
# way to run the checks.
mapfile -t sources < <(find bigints -name '*.cpp' | sort)
printf '%s\n' "${sources[@]}" |
  xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet --warnings-as-errors='*' 2>&1 |
  { grep -v -E '^[0-9]+ warnings? generated\.$' || true; }
echo "clang-tidy: no findings in the ${#sources[@]} sources of bigints/"
