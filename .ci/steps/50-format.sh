#!/usr/bin/env bash
# Formatting: every C++ source of the project must be as clang-format (with
# the repository's .clang-format) would write it. Lists each file that is not
# and fails; run clang-format -i on them to fix.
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

failed=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || failed+=("$f")
done
if ((${#failed[@]})); then
  echo "not formatted with clang-format:" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "${#files[@]} C++ sources formatted"
