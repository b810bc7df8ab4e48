#!/usr/bin/env bash
# Every test: the portable logic natively (plain, then under AddressSanitizer
# and UndefinedBehaviorSanitizer), each fuzz target briefly, then the Windows
# build under 32-bit Wine.
set -eu
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
start=$(date +%s)
# The tests run with a temporary folder of this run's own, so that what
# they leave is told apart from what other programs write meanwhile; none may
# leave anything there. (Xvfb keeps its sockets in /tmp/.X11-unix whatever
# TMPDIR says: that folder is the system's.)
temp=$(mktemp -d "${TMPDIR:-/tmp}/dexo-test.XXXXXX")
trap 'chmod -R u+w "$temp" 2>/dev/null; rm -rf "$temp"' EXIT
export TMPDIR=$temp

configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

echo "== native"
configure_and_build build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build/native --output-on-failure -j "$jobs"

echo "== native, ASan + UBSan"
configure_and_build build/native-sanitize -DCMAKE_BUILD_TYPE=Debug -DDEXO_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/native-sanitize --output-on-failure -j "$jobs"

echo "== fuzzing, each target briefly"
bash scripts/fuzz.sh all 15

# GCC's UBSan does not check pointer arithmetic that wraps; clang's does, so
# the whirl frame tests run once more in the fuzz build, which is clang's.
echo "== whirl frame tests, clang ASan + UBSan"
cmake --build build/fuzz -j "$jobs" --target whirl_frame_test >/dev/null
build/fuzz/plugins/whirl/tests/whirl_frame_test

echo "== Windows build under Wine"
configure_and_build build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-mingw.cmake -DCMAKE_BUILD_TYPE=Release
# Every Wine test has its own prefix and display, so they can run side by side.
ctest --test-dir build/windows --output-on-failure -j 6

left=$(ls -A "$temp")
if [ -n "$left" ]; then
  echo "== left in the run's temporary folder by the tests:" $left
  exit 1
fi
echo "== all tests passed in $(( $(date +%s) - start )) s"
