#!/usr/bin/env bash
# A mid-transition frame of whirlpreview (native) equals, byte for byte, the
# frame whirl.dll draws under Wine when its clock shows the same times; and
# every frame of whirlpreview's WebP of the same transition, decoded by
# libwebp, equals the PNG frame of the folder, the DLL's frame among them.
#   matches_whirl_dll.sh WINE_RUN FRAME_HOST.exe WHIRL.DLL WHIRL_FPU.DLL WHIRL_MMX.DLL WHIRLPREVIEW
# whirl.dll against whirlpreview's default family (both the fastest that
# runs here), the DLLs built for one family against that family.
# Exit code 77 (skipped) when the native whirlpreview has not been built.
set -eu
wine_run=$1 host=$2 whirl=$3 whirl_fpu=$4 whirl_mmx=$5 preview=$6
frame_at=$(dirname "$preview")/tests/webp_frame_at
if [ ! -x "$preview" ] || [ ! -x "$frame_at" ]; then
  echo "skipped: no native whirlpreview at $preview (build the native tree first)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# case: size family (or "default") dll options frame
check() {
  local size=$1 family=$2 dll=$3 options=$4 frame=$5 fps=30 duration=1000
  local choice=(--family "$family")
  [ "$family" = default ] && choice=()
  local dir=$work/$size-$family
  mkdir -p "$dir"
  convert -seed 1 -size "$size" xc: +noise Random "$dir/old.png"
  convert -seed 2 -size "$size" xc: +noise Random "$dir/new.png"
  local k start
  for out in frames/ anim.webp; do
    "$preview" "$dir/old.png" "$dir/new.png" "${choice[@]}" --options "$options" \
      --duration $duration --fps $fps -o "$dir/$out"
  done
  # Frame k shows from k * 1000 / fps ms, rounded to the nearest.
  for ((k = 0; k <= duration * fps / 1000 + 1; ++k)); do
    start=$(((2 * k * 1000 + fps) / (2 * fps)))
    "$frame_at" "$dir/anim.webp" $start "$dir/webp.rgb"
    convert "$dir/frames/$(printf %04d $k).png" rgb:"$dir/png.rgb"
    if ! cmp -s "$dir/webp.rgb" "$dir/png.rgb"; then
      echo "$size $family frame $k: the WebP's DIFFERS from the PNG frame"
      return 1
    fi
  done
  echo "$size $family: all $k frames of the WebP byte-equal to the PNG frames"
  "$frame_at" "$dir/anim.webp" $(((2 * frame * 1000 + fps) / (2 * fps))) "$dir/webp.rgb"
  convert "$dir/old.png" -type TrueColor BMP3:"$dir/old.bmp"
  convert "$dir/new.png" -type TrueColor BMP3:"$dir/new.bmp"
  local times=()
  for ((k = 0; k <= frame; ++k)); do times+=($((k * 1000 / fps))); done
  "$wine_run" "$host" "Z:$dll" "Z:$dir/old.bmp" "Z:$dir/new.bmp" "$options" $duration "Z:$dir/dll.bmp" "${times[@]}"
  convert "$dir/dll.bmp" rgb:"$dir/dll.rgb"
  convert "$dir/frames/$(printf %04d "$frame").png" rgb:"$dir/preview.rgb"
  if cmp -s "$dir/dll.rgb" "$dir/preview.rgb" && cmp -s "$dir/dll.rgb" "$dir/webp.rgb"; then
    echo "$size $family frame $frame (${times[-1]} ms): PNG and WebP frames byte-equal to whirl.dll's"
  else
    cmp -s "$dir/dll.rgb" "$dir/webp.rgb" || echo "$size $family frame $frame: the WebP's DIFFERS from whirl.dll's"
    echo "$size $family frame $frame (${times[-1]} ms): DIFFERS from whirl.dll's:"
    cmp -l "$dir/dll.rgb" "$dir/preview.rgb" | head -5
    cmp -l "$dir/dll.rgb" "$dir/preview.rgb" | wc -l
    return 1
  fi
}

status=0
check 640x480 default "$whirl" "" 15 || status=1
check 641x481 x87 "$whirl_fpu" "l" 11 || status=1
check 800x600 mmx "$whirl_mmx" "" 22 || status=1
exit $status
