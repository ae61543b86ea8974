#!/usr/bin/env bash
# A newcomer's path, on a machine that has only a compiler, CMake and Ninja.
#
# In a private mount namespace every file of the Debian packages of
# GoogleTest, GMP and Google Benchmark is hidden (an overlay on /usr with a
# whiteout for each file), and nothing outside the step sees a change. There,
# in a scratch copy of the tracked tree:
#   1. the README's first command configures with one message that turns the
#      tests and benchmarks off, builds factorbench and runs it, while the
#      same configure step with BIGINTS_REQUIRE_TESTS, as CI runs it, fails;
#   2. cmake --install of that build tree to /usr/local, as the README's
#      Installation says (the overlay keeps what it writes inside the step),
#      installs the library and factorbench;
#   3. the README's Usage program builds with the README's pkg-config line,
#      exactly as printed, and runs.
# Needs root (unshare, mount) and dpkg.
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/../.."

hidden_packages=(libgtest-dev libgmock-dev libgmp-dev libbenchmark-dev)

if [[ ${1-} != --inside ]]; then
  exec unshare --mount --propagation private bash "$self" --inside
fi

fail() {
  echo "newcomer: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
trap 'cd /; umount -l /usr 2>/dev/null || true; umount -l "$scratch" 2>/dev/null || true; rm -rf "$scratch"' EXIT
mount -t tmpfs newcomer "$scratch"
mkdir "$scratch/upper" "$scratch/work" "$scratch/src" "$scratch/app"

# Hide the packages: a character device 0/0 in the overlay's upper layer is a
# whiteout, which removes the lower layer's file of the same name. Only the
# installed instances of the machine's own architecture (or of none) are the
# newcomer's: a package installed for a second architecture too (a cross
# build's libgmp-dev:arm64) makes its bare name ambiguous to dpkg -L, and
# its files are no native build's.
mapfile -t native_packages < <(
  dpkg-query -W -f='${binary:Package} ${Architecture}\n' "${hidden_packages[@]}" |
    awk -v arch="$(dpkg --print-architecture)" '$2 == arch || $2 == "all" { print $1 }')
hidden=0
while IFS= read -r path; do
  [[ $path == /usr/* && ! -d $path ]] && [[ -e $path || -L $path ]] || continue
  relative=${path#/usr}
  mkdir -p "$scratch/upper$(dirname "$relative")"
  mknod "$scratch/upper$relative" c 0 0
  hidden=$((hidden + 1))
done < <(dpkg -L "${native_packages[@]}")
mount -t overlay newcomer-usr -o "lowerdir=/usr,upperdir=$scratch/upper,workdir=$scratch/work" /usr
echo "-- hidden: ${hidden} files of ${hidden_packages[*]}"
for path in /usr/include/gtest/gtest.h /usr/include/x86_64-linux-gnu/gmp.h \
  /usr/include/benchmark/benchmark.h /usr/lib/x86_64-linux-gnu/cmake/GTest/GTestConfig.cmake; do
  [[ ! -e $path ]] || fail "$path is still visible"
done

git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$scratch/src"
cd "$scratch/src"

# 1. The first command of the README's "Build and test".
first=$(sed -n 's/^    \(cmake --preset release && .*--target factorbench .*\)$/\1/p' README.md | head -n 1)
[[ -n $first ]] || fail "no first command (cmake --preset release && ... factorbench) in README.md"
echo "-- $first"
bash -c "$first" >"$scratch/first.log" 2>&1 || { cat "$scratch/first.log"; fail "the first command failed"; }
messages=$(grep -c '^bigints: ' "$scratch/first.log" || true)
[[ $messages == 1 ]] || { cat "$scratch/first.log"; fail "expected one configure message, saw $messages"; }
# The message is one line; folded here to keep CI's log narrow.
grep '^bigints: ' "$scratch/first.log" | fold -s -w 120
grep -q 'libgtest-dev' "$scratch/first.log" || fail "the message does not name libgtest-dev"
[[ $(tail -n 1 "$scratch/first.log") == "Result: 976043389537" ]] ||
  { cat "$scratch/first.log"; fail "factorbench did not print its result"; }
tail -n 2 "$scratch/first.log"
if cmake --preset release -B "$scratch/required" -DBIGINTS_REQUIRE_TESTS=ON >"$scratch/required.log" 2>&1; then
  fail "configuring with BIGINTS_REQUIRE_TESTS=ON succeeded without the tests' dependencies"
fi
grep -q 'libgtest-dev' "$scratch/required.log" ||
  { cat "$scratch/required.log"; fail "the failed configure step does not say what to install"; }
echo "-- with -DBIGINTS_REQUIRE_TESTS=ON the configure step fails, as it should"

# 2. Installing right after it.
install=$(sed -n 's/^    \(cmake --install build\/release --prefix \/usr\/local\)$/\1/p' README.md | head -n 1)
[[ -n $install ]] || fail "no install command (cmake --install build/release --prefix /usr/local) in README.md"
echo "-- $install"
bash -c "$install" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; fail "installing failed"; }
for file in bin/factorbench lib/libbigints.a include/bigints/bigints.h lib/pkgconfig/bigints.pc; do
  [[ -e /usr/local/$file ]] || fail "/usr/local/$file was not installed"
done

# 3. The Usage program with the pkg-config line as printed.
sed -n '/^## Usage/,/^## /p' README.md | sed -n '/^```cpp$/,/^```$/p' | sed '1d;$d' >"$scratch/app/app.cpp"
[[ -s $scratch/app/app.cpp ]] || fail "no program in the README's Usage"
compile=$(sed -n '/^## Usage/,/^## /p' README.md | sed -n 's/^    \(c++ .*pkg-config.*\)$/\1/p' | head -n 1)
[[ -n $compile ]] || fail "no pkg-config line in the README's Usage"
echo "-- $compile"
(cd "$scratch/app" && env -u PKG_CONFIG_PATH bash -c "$compile" && ./app) ||
  fail "the Usage program did not build or run"
