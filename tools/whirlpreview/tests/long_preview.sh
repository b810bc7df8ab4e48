#!/usr/bin/env bash
# A long preview, 60 s at 60 fps and 800 x 600 (3602 frames), as WebP and as
# GIF in 512 MiB of address space: whether it succeeds, its time and its peak
# resident memory. Slow (minutes), so not among the tests.
#   long_preview.sh WHIRLPREVIEW [SECONDS FPS [TIME_LIMIT_SECONDS]]
# Whatever a build leaves in the temporary folder goes with the work folder.
set -eu
exe=$1 duration=${2:-60}000 fps=${3:-60} limit=${4:-1800}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work MAGICK_TEMPORARY_PATH=$work
convert -seed 1 -size 800x600 plasma:fractal -blur 0x1 "$work/old.png"
convert -seed 2 -size 800x600 plasma:fractal -blur 0x1 "$work/new.png"
for kind in webp gif; do
  status=0
  (ulimit -v $((512 * 1024)) && /usr/bin/time -f '%e %M' -o "$work/time" timeout -s KILL "$limit" \
    "$exe" "$work/old.png" "$work/new.png" --duration "$duration" --fps "$fps" -o "$work/long.$kind" \
    2>"$work/err") || status=$?
  read -r seconds peak < <(tail -n 1 "$work/time")
  if [ $status = 0 ]; then
    echo "$kind: done in $seconds s, peak resident memory $((peak / 1024)) MiB, file $(($(stat -c %s "$work/long.$kind") >> 20)) MiB"
  else
    echo "$kind: FAILED (exit $status) after $seconds s, peak resident memory $((peak / 1024)) MiB: $(tail -n 1 "$work/err")"
  fi
  rm -f "$work/long.$kind"
done
