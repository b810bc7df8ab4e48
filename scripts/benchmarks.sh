#!/usr/bin/env bash
# The benchmarks, on demand (not part of the tests): the native Google
# Benchmarks and the 32-bit timing programs under Wine, with their ratios.
set -eu
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DDEXO_BENCHMARKS=ON >/dev/null
cmake --build build/bench -j "$(nproc)"
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-mingw.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/windows -j "$(nproc)"

echo "== folder copy (native, in-memory files)"
build/bench/installer/install/copy_benchmark
echo "== folder copy under Wine (real files, against CopyFileA)"
scripts/wine-run.sh "$(find build/windows -name copy_throughput_wine.exe | head -n 1)"
# The whirl figures beside those of an earlier commit (WHIRL_BASE, by default
# the one before the window-procedure stub and the SSE2 mirrors changed),
# built from that commit's tree in build/bench-whirl-before.
whirl_base=${WHIRL_BASE:-31f547b}
rm -rf build/bench-whirl-before
mkdir -p build/bench-whirl-before/src
git archive "$whirl_base" | tar -x -C build/bench-whirl-before/src
cmake -S build/bench-whirl-before/src -B build/bench-whirl-before/windows -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/build/bench-whirl-before/src/cmake/toolchain-i686-mingw.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench-whirl-before/windows -j "$(nproc)" --target whirl_timing >/dev/null
echo "== whirl kernels: $whirl_base (earlier) and now, side by side"
bash plugins/whirl/tests/run_benchmarks.sh build/bench build/windows build/bench-whirl-before/windows
echo "== disccheck: 10,000 files in 100 folders (native; peak memory of the whole process)"
build/bench/tools/disccheck/disccheck_benchmark
echo "== the sample game's transitions under Wine"
bash sample/game/tests/run_frame_rate.sh build/windows
echo "== whirlpreview, 640 x 480 (items_per_second: frames per second)"
build/bench/tools/whirlpreview/tests/whirlpreview_benchmark
# The whole program against img2webp, and against an earlier version of it
# (WHIRLPREVIEW_BASE, a commit; by default the one before frames were
# streamed), built from that commit's tree in build/bench-before.
base=${WHIRLPREVIEW_BASE:-8826e67}
rm -rf build/bench-before
mkdir -p build/bench-before/src
git archive "$base" | tar -x -C build/bench-before/src
cmake -S build/bench-before/src -B build/bench-before/build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench-before/build -j "$(nproc)" --target whirlpreview >/dev/null
before=build/bench-before/build/tools/whirlpreview/whirlpreview
echo "== whirlpreview from start to file, 10 s at 30 fps, 640 x 480: $base (before) and now"
bash tools/whirlpreview/tests/run_benchmarks.sh build/bench/tools/whirlpreview/whirlpreview "$before"
echo "== whirlpreview, 60 s at 60 fps, 800 x 600, in 512 MiB of address space (minutes)"
bash tools/whirlpreview/tests/long_preview.sh build/bench/tools/whirlpreview/whirlpreview
echo "== the same before, which takes at most 500 frames: 8 s at 60 fps (given 5 minutes)"
bash tools/whirlpreview/tests/long_preview.sh "$before" 8 60 300
# discmake now and as it was (DISCMAKE_BASE, by default the commit before
# its discs were checked before writing), built from that commit's tree.
discmake_base=${DISCMAKE_BASE:-31f547b}
rm -rf build/bench-discmake-before
mkdir -p build/bench-discmake-before/src
git archive "$discmake_base" | tar -x -C build/bench-discmake-before/src
cmake -S build/bench-discmake-before/src -B build/bench-discmake-before/build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench-discmake-before/build -j "$(nproc)" --target discmake >/dev/null
echo "== discmake: 10,000 files, 2 GB of real data (against cp -al and cp -r, and $discmake_base as before)"
bash tools/discmake/tests/discmake_benchmark.sh build/bench/tools/discmake/discmake \
  build/bench-discmake-before/build/tools/discmake/discmake
