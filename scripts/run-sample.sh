#!/usr/bin/env bash
# The main job: builds everything and runs the installer from the bundled
# sample disc (mapped as drive D:) under Wine, in a window on this display
# when there is one, under a private Xvfb otherwise.
set -eu
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-mingw.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/windows -j "$(nproc)" --target installer whirl tapwatch stand_in_game stand_in_dxsetup

# The disc as it would be pressed: the installer at the root, the game's
# program in its folder, the DirectX set-up under DirectX\. The second
# disc's files lie on the same drive, so OK at the disc prompt goes on.
disc=$(mktemp -d)
trap 'rm -rf "$disc"' EXIT
cp -a sample/disc1/. sample/disc2/. "$disc/"
cp build/windows/installer/installer.exe "$disc/"
cp build/windows/sample/stand-ins/asagi.exe "$disc/game/"
mkdir -p "$disc/DirectX"
cp build/windows/sample/stand-ins/dxsetup.exe "$disc/DirectX/"
[ -n "${DISPLAY:-}" ] && export DEXO_WINE_DISPLAY=host
[ -z "${DISPLAY:-}" ] && echo "run-sample: no display; the installer runs under a private Xvfb (end it with Ctrl-C)"
# Started from the disc's root folder, as a user would; the installer
# relaunches itself from the temp folder, so wait for all of Wine's processes.
DEXO_DISC_SOURCE=$disc DEXO_WINE_WAIT=1 scripts/wine-run.sh start /wait /d 'D:\' 'D:\installer.exe'
