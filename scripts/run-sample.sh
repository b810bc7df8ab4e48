#!/usr/bin/env bash
# The main job: builds everything and runs the installer on the bundled
# sample discs through run-disc.sh (disc 1 in drive D:, Enter in this
# terminal puts disc 2 in when the installer asks), in a window on this
# display when there is one, under a private Xvfb otherwise. Install, then
# Run game: the sample game plays its scenes with whirl and tapwatch.
#   run-sample.sh [--auto-change] [--keep FOLDER]   build and run (the
#                                 options are run-disc.sh's)
#   run-sample.sh --assemble DIR  build and lay the two discs out in DIR/disc1
#                                 and DIR/disc2, as they would be pressed;
#                                 starts nothing
set -eu
usage() { echo "usage: $0 [--auto-change] [--keep FOLDER] | --assemble DIR" >&2; exit 2; }
assemble=
case "${1:-}" in
  --assemble) [ $# -eq 2 ] && [ -n "$2" ] || usage; assemble=$2 ;;
  ""|--auto-change|--keep) ;;
  *) usage ;;
esac
if [ -n "$assemble" ] && [ -e "$assemble" ] && [ -n "$(ls -A "$assemble" 2>/dev/null)" ]; then
  echo "run-sample: $assemble exists and is not empty" >&2
  exit 1
fi
[ -z "$assemble" ] || assemble=$(realpath -m "$assemble")
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-mingw.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/windows -j "$(nproc)" --target sample_discs
discs=build/windows/sample/discs

if [ -n "$assemble" ]; then
  # Copied beside DIR first, so that DIR holds whole discs or nothing.
  mkdir -p "$(dirname "$assemble")"
  work=$(mktemp -d "$(dirname "$assemble")/.assemble.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  cp -a "$discs/disc1" "$discs/disc2" "$work/"
  rmdir "$assemble" 2>/dev/null || true
  mv "$work" "$assemble"
  trap - EXIT
  echo "run-sample: the discs are in $assemble/disc1 and $assemble/disc2"
  exit 0
fi

exec bash scripts/run-disc.sh "$@" "$discs"
