#!/usr/bin/env bash
# whirlpreview from start to file, before and after, side by side in one run:
# a 10 s, 30 fps, 640 x 480 WebP preview against libwebp's own img2webp
# encoding the same frames from the PNG folder losslessly, and the frames per
# second of the WebP and the GIF.
#   run_benchmarks.sh WHIRLPREVIEW [BEFORE_WHIRLPREVIEW]
# BEFORE_WHIRLPREVIEW, an earlier build to compare with, may be left out.
set -eu
after=$1 before=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Whatever a build leaves in the temporary folder goes with the work folder.
export TMPDIR=$work MAGICK_TEMPORARY_PATH=$work
convert -seed 1 -size 640x480 plasma:fractal -blur 0x1 "$work/old.png"
convert -seed 2 -size 640x480 plasma:fractal -blur 0x1 "$work/new.png"
frames=302  # 301 transition frames and the final picture

quotient() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# seconds COMMAND...: wall-clock seconds of the command, its output dropped.
seconds() {
  /usr/bin/time -f %e -o "$work/time" "$@" >/dev/null 2>&1
  cat "$work/time"
}

"$after" "$work/old.png" "$work/new.png" --duration 10000 --fps 30 -o "$work/frames/" 2>/dev/null
img2webp=$(seconds img2webp -lossless -loop 0 -d 33 "$work"/frames/*.png -o "$work/img2webp.webp")
printf '%-44s %8s %10s %12s\n' "" seconds frames/s "÷ img2webp"
printf '%-44s %8.2f %10.1f %12s\n' "img2webp -lossless, from the PNG folder" "$img2webp" \
  "$(quotient $frames "$img2webp")" 1.00
for build in before after; do
  exe=${!build}
  [ -n "$exe" ] || continue
  for kind in webp gif; do
    t=$(seconds "$exe" "$work/old.png" "$work/new.png" --duration 10000 --fps 30 -o "$work/a.$kind")
    ratio=-
    [ $kind = webp ] && ratio=$(quotient "$t" "$img2webp")
    printf '%-44s %8.2f %10.1f %12s\n' "whirlpreview $build, $kind" "$t" "$(quotient $frames "$t")" "$ratio"
    rm -f "$work/a.$kind"
  done
done
