#!/usr/bin/env bash
# The layering of the library (README, Design): each layer includes only its
# own headers and those of the layers below it, and the magnitude layer (with
# the word kernels, which are headers and compile into it) calls nothing of
# the layers above. Two checks:
#   - the #include lines of each layer's folder name only its own and lower
#     layers' headers (the magnitude layer also bigints.h, for the storage
#     type LimbVector and the defects, and the value layer no header of the
#     C++ face);
#   - nm on the release build's objects of the magnitude layer: every symbol
#     of namespace bigints that they use and do not define is defined by
#     another magnitude object, or is a member of LimbVector (the limb
#     storage) or a raise...Defect function (how every layer reports a
#     broken precondition). A call from a magnitude method into a signed
#     function (gcd, toString, multiplication, ...) fails the step.
# Needs the release build of the README's test command.
set -euo pipefail
cd "$(dirname "$0")/../.."

objects=build/release/bigints/CMakeFiles/bigints.dir
status=0

# includes <folder> <allowed pattern>: every project include in the folder's
# sources matches the pattern.
includes() {
  local bad
  bad=$(grep -n '^#include "bigints/' bigints/"$1"/*.{h,cpp} 2>/dev/null |
        grep -v -E "#include \"bigints/($2)" || true)
  if [[ -n $bad ]]; then
    echo "bigints/$1 includes a header of a higher layer:" >&2
    echo "$bad" >&2
    status=1
  fi
}
includes kernels 'kernels/|detail/word\.h'
includes magnitude 'magnitude/|kernels/|detail/|bigints\.h'
includes value 'value/|magnitude/|kernels/|detail/|bigints\.h'

# The magnitude sources this build compiles (a source of another
# configuration, such as another task engine's, has no object here).
sources=()
for s in bigints/magnitude/*.cpp; do
  [[ -f $objects/${s#bigints/}.o ]] && sources+=("$s")
done
((${#sources[@]} > 0)) || { echo "no magnitude objects in $objects: build the release preset first" >&2; exit 1; }
defined=$(for s in "${sources[@]}"; do
  nm -C --defined-only "$objects/${s#bigints/}.o" | sed 's/^[0-9a-f]* . //'
done | sort -u)
for s in "${sources[@]}"; do
  object=$objects/${s#bigints/}.o
  upward=$(nm -C --undefined-only "$object" | sed 's/^ *U //' | grep '^bigints::' |
           grep -v -E '^bigints::(LimbVector::|raise[A-Za-z]*Defect\()' |
           grep -v -x -F "$defined" || true)
  if [[ -n $upward ]]; then
    echo "$s calls above the magnitude layer:" >&2
    echo "$upward" | sed 's/^/  /' >&2
    status=1
  fi
done
((status == 0)) && echo "layering: ${#sources[@]} magnitude objects call only their own layer and below"
exit "$status"
