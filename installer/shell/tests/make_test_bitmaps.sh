#!/usr/bin/env bash
# Makes the title-picture test files with tools that share no code with the
# loader: ImageMagick writes the bitmaps, netpbm the 8-bit one whose table is
# cut to 16 colours, and ImageMagick reads each back into NAME.rgb (three
# bytes per pixel, top row first), which is what the loader must show.
#   make_test_bitmaps.sh OUTPUT_FOLDER
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"

picture() { convert logo: -resize "$1!" "${@:2}"; }

picture 256x256 -monochrome BMP3:depth1.bmp
picture 256x256 -colors 16 -type Palette -compress None BMP3:depth4.bmp
picture 256x256 -colors 256 -type Palette -compress None BMP3:depth8.bmp
picture 256x256 -type TrueColor BMP3:depth24.bmp
picture 256x256 -colors 256 -compress RLE BMP3:rle8.bmp
picture 300x300 -type TrueColor BMP3:large24.bmp
# Without the BMP3 prefix: a 124-byte info header; with alpha or a 16-bit
# subtype, bit-field masks in it.
picture 256x256 -type TrueColor BMP:header124.bmp
picture 256x256 -alpha set -channel A -evaluate set 50% +channel BMP:masks32.bmp
picture 256x256 -define bmp:subtype=RGB565 BMP:masks16.bmp

# 8 bits per pixel, 16 colours used: netpbm writes all 256 entries with the
# 16 colours first; the table is cut behind them and the headers say so.
le32() { printf '%b' "$(printf '\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
picture 256x256 -colors 16 ppm:- | ppmtobmp -windows -bpp 8 2>/dev/null > full-table8.bmp
pixels=$((256 * 256))
{
  head -c 2 full-table8.bmp
  le32 $((54 + 64 + pixels))
  head -c 10 full-table8.bmp | tail -c 4
  le32 $((54 + 64))
  head -c 46 full-table8.bmp | tail -c 32
  le32 16
  head -c 54 full-table8.bmp | tail -c 4
  head -c $((54 + 64)) full-table8.bmp | tail -c 64
  tail -c $pixels full-table8.bmp
} > used16.bmp
convert full-table8.bmp -depth 8 rgb:full-table8.rgb
convert used16.bmp -depth 8 rgb:used16.rgb
# A 17th colour would mean the cut table dropped one that is used.
cmp -s full-table8.rgb used16.rgb || { echo "used16.bmp differs from its source" >&2; exit 1; }

for f in depth1 depth4 depth8 depth24 large24 header124 masks32 masks16 used16; do
  convert $f.bmp -depth 8 rgb:$f.rgb
done
