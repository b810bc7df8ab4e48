#!/usr/bin/env bash
# The main job: builds everything and runs the installer from the bundled
# sample disc (mapped as drive D:) under Wine, in a window on this display
# when there is one, under a private Xvfb otherwise.
set -eu
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-mingw.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/windows -j "$(nproc)" --target installer whirl tapwatch

disc=$(mktemp -d)
trap 'rm -rf "$disc"' EXIT
cp -a sample/disc1/. "$disc/"
cp build/windows/installer/installer.exe "$disc/"
[ -n "${DISPLAY:-}" ] && export DEXO_WINE_DISPLAY=host
[ -z "${DISPLAY:-}" ] && echo "run-sample: no display; the installer runs under a private Xvfb (end it with Ctrl-C)"
# Started from the disc's root folder, as a user would; the installer
# relaunches itself from the temp folder, so wait for all of Wine's processes.
DEXO_DISC_SOURCE=$disc DEXO_WINE_WAIT=1 scripts/wine-run.sh start /wait /d 'D:\' 'D:\installer.exe'
