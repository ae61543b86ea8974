#!/usr/bin/env bash
# The Debian package as a user meets it. cpack makes the .deb and the .tar.gz
# from the release build; then, in a private mount namespace where /usr and
# /var are overlays on scratch space (so dpkg's database and the installed
# files live only there, and nothing outside the step sees a change):
#   1. dpkg installs the .deb, with the files it lists and nothing else;
#   2. the consumer project (tests/package/consumer) builds with
#      find_package(bigints) and, by hand, with pkg-config, each with no path
#      given, and both run and print what they should;
#   3. dpkg removes the package, and every file it installed is gone: the
#      overlays' upper layers hold no file of it.
# Needs root (unshare, mount) and dpkg.
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/../.."

fail() {
  echo "package: $*" >&2
  exit 1
}

if [[ ${1-} != --inside ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j --target bigints
  rm -rf build/release/packages
  cpack --config build/release/CPackConfig.cmake -B build/release/packages >/dev/null ||
    fail "cpack failed"
  ls build/release/packages/*.deb build/release/packages/*.tar.gz >/dev/null || fail "no packages made"
  for archive in build/release/packages/*.deb build/release/packages/*.tar.gz; do
    echo "-- made ${archive#build/release/packages/}"
  done
  exec unshare --mount --propagation private bash "$self" --inside
fi

deb=$(ls build/release/packages/*.deb)
name=$(dpkg-deb --field "$deb" Package)
scratch=$(mktemp -d)
trap 'cd /; umount -l /usr /var 2>/dev/null || true; umount -l "$scratch" 2>/dev/null || true; rm -rf "$scratch"' EXIT
mount -t tmpfs package "$scratch"
for tree in usr var; do
  mkdir "$scratch/$tree" "$scratch/$tree-work"
  mount -t overlay "package-$tree" \
    -o "lowerdir=/$tree,upperdir=$scratch/$tree,workdir=$scratch/$tree-work" "/$tree"
done
dpkg-query -W "$name" >/dev/null 2>&1 && fail "$name is installed already"

# 1. Install.
dpkg --install "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg --install failed"; }
mapfile -t listed < <(dpkg -L "$name" | while read -r path; do [[ -d $path ]] || echo "$path"; done)
echo "-- dpkg installed $name: ${#listed[@]} files"
for file in /usr/include/bigints/bigints.h /usr/lib/libbigints.a /usr/lib/cmake/bigints/bigintsConfig.cmake \
  /usr/lib/pkgconfig/bigints.pc /usr/share/doc/bigints/LICENSE; do
  [[ -f $file ]] || fail "$file was not installed"
done

# 2. The consumer, both ways, with no paths given.
source=$PWD/tests/package/consumer
expected=$(cat "$source/expected_output.txt")
cmake -S "$source" -B "$scratch/find_package" -G Ninja >"$scratch/consumer.log" 2>&1 &&
  cmake --build "$scratch/find_package" >>"$scratch/consumer.log" 2>&1 ||
  { cat "$scratch/consumer.log"; fail "the consumer did not build with find_package"; }
[[ $("$scratch/find_package/consumer") == "$expected" ]] || fail "the find_package consumer printed the wrong text"
echo "-- the consumer built with find_package(bigints) runs"
flags=$(env -u PKG_CONFIG_PATH pkg-config --cflags --libs bigints) || fail "pkg-config does not find bigints"
# shellcheck disable=SC2086 # the flags are words
c++ -std=c++20 "$source/main.cpp" $flags -o "$scratch/pkg_config_consumer" ||
  fail "the consumer did not build with pkg-config"
[[ $("$scratch/pkg_config_consumer") == "$expected" ]] || fail "the pkg-config consumer printed the wrong text"
echo "-- the consumer built with pkg-config ($flags) runs"

# 3. Remove.
dpkg --remove "$name" >>"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg --remove failed"; }
dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' && fail "$name is still installed"
for file in "${listed[@]}"; do
  [[ ! -e $file ]] || fail "$file is still there after the removal"
done
# What the package left in /usr: any file (not a directory the overlay
# copied up) in the upper layer.
left=$(find "$scratch/usr" ! -type d)
[[ -z $left ]] || fail "left behind in /usr: $left"
echo "-- dpkg removed $name and left nothing behind"
