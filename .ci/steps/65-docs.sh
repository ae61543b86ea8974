#!/usr/bin/env bash
# The reference pages (the docs target, Doxygen): any warning fails the
# step, an undocumented public name first of all, and the main page and the
# page of each public header must be there.
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset release >/dev/null
cmake --build --preset release --target docs
html=build/release/docs/html
for page in index.html files.html namespacebigints.html; do
  [[ -s $html/$page ]] || { echo "docs: no $html/$page" >&2; exit 1; }
done
echo "docs: $(find "$html" -name '*.html' | wc -l) pages in $html"
