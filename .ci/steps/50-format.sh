#!/usr/bin/env bash
# Formatting: every C++ source of the project must be as clang-format (with
# the repository's .clang-format) would write it. One clang-format call
# checks them all; the step lists each file that is not formatted and fails.
# Run clang-format -i on them to fix.
set -euo pipefail
cd "$(dirname "$0")/../.."

dirs=()
for d in bigints src tests examples bench fuzz; do
  [[ -d $d ]] && dirs+=("$d")
done
# The tracked files when this is a clone, so a stray local file does not
# count; every file otherwise.
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- "${dirs[@]}" | grep -E '\.(cpp|h)$' || true)
fi
if ((${#files[@]} == 0)); then
  mapfile -t files < <(find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
fi
if ((${#files[@]} == 0)); then
  echo "no C++ sources found" >&2
  exit 1
fi

# Each violation is reported as "<file>:<line>:<column>: error: ...".
report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1) && status=0 || status=$?
mapfile -t failed < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$report" | sort -u)
if ((status != 0 && ${#failed[@]} == 0)); then
  echo "$report" >&2
  exit "$status"
fi
if ((${#failed[@]})); then
  echo "not formatted with clang-format:" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "${#files[@]} C++ sources formatted"
