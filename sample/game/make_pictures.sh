#!/usr/bin/env bash
# Draws the sample game's pictures (640 x 480, 24-bit Windows bitmaps) with
# ImageMagick into a folder.
#   make_pictures.sh OUTPUT_FOLDER
set -euo pipefail
out=$1
mkdir -p "$out"
bmp() { convert -size 640x480 "$@" -type TrueColor -depth 8 "BMP3:$out/$name"; }

# Dawn over the sea: an asagi-blue sky, the sun on the horizon.
name=asagi1.bmp bmp gradient:'#1b2a4a-#00a3af' \
  -fill '#ffd27f' -draw 'circle 320,330 320,280' \
  -fill '#0b3d5c' -draw 'rectangle 0,330 639,479' \
  -fill '#ffe9b0' -draw 'rectangle 250,350 390,354' -draw 'rectangle 280,372 360,375' -draw 'rectangle 300,395 340,397'

# The shore at noon: sky, sea and sand in bands, a house under a red roof.
name=asagi2.bmp bmp gradient:'#8fd3f4-#e0f7ff' \
  -fill '#1e88a8' -draw 'rectangle 0,240 639,330' \
  -fill '#f2deb0' -draw 'rectangle 0,330 639,479' \
  -fill '#fafafa' -draw 'rectangle 420,250 560,340' \
  -fill '#b3362e' -draw 'polygon 400,250 490,190 580,250' \
  -fill '#5a3b22' -draw 'rectangle 475,290 505,340'

# A pine wood in the evening.
name=asagi3.bmp bmp gradient:'#f7a35c-#6a3d7a' \
  -fill '#2f4a2a' -draw 'rectangle 0,400 639,479' \
  -fill '#1f3b22' -draw 'polygon 60,400 120,200 180,400' -draw 'polygon 200,400 270,150 340,400' \
  -draw 'polygon 380,400 440,230 500,400' -draw 'polygon 500,400 570,170 640,400'

# Night: the moon and a fixed sky of stars.
stars=()
for i in $(seq 0 59); do
  x=$(( (i * 97 + 31) % 640 )); y=$(( (i * 53 + 17) % 300 ))
  stars+=(-draw "point $x,$y" -draw "point $((x + 1)),$y" -draw "point $x,$((y + 1))")
done
name=asagi4.bmp bmp gradient:'#050a1e-#1b2a4a' \
  -fill '#fff6d0' -draw 'circle 480,110 480,70' \
  -fill '#050a1e' -draw 'circle 500,100 500,66' \
  -fill '#ffffff' "${stars[@]}" \
  -fill '#0a1230' -draw 'rectangle 0,420 639,479'
