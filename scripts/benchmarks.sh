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
echo "== whirl kernels"
bash plugins/whirl/tests/run_benchmarks.sh build/bench build/windows
echo "== disccheck: 10,000 files in 100 folders (native; peak memory of the whole process)"
build/bench/tools/disccheck/disccheck_benchmark
echo "== the sample game's transitions under Wine"
bash sample/game/tests/run_frame_rate.sh build/windows
echo "== whirlpreview, 640 x 480 (items_per_second: frames per second)"
build/bench/tools/whirlpreview/tests/whirlpreview_benchmark
echo "== discmake: 10,000 files, 2 GB of real data (against cp -al and cp -r)"
bash tools/discmake/tests/discmake_benchmark.sh build/bench/tools/discmake/discmake
