#!/usr/bin/env bash
# Both programs of the release build under valgrind's memcheck: any memory
# error, and any block still allocated at exit (leaked or still reachable),
# fails the step, as does an exit status other than 0.
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset release >/dev/null
cmake --build --preset release -j --target factorbench tessary

for name in factorbench tessary; do
  program=$(find build/release -type f -name "$name" -perm -u+x -print -quit)
  if [[ -z $program ]]; then
    echo "no $name in build/release" >&2
    exit 1
  fi
  echo "-- valgrind $program"
  valgrind --tool=memcheck --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all \
    --error-exitcode=1 --quiet "$program"
done
