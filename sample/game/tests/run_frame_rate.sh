#!/usr/bin/env bash
# Measures in one run the frame rate of the sample game's own 640 x 480
# transitions under Wine (window, messages and keys included) and the whirl
# timing program's whole Effect frames, and prints their ratio.
#   run_frame_rate.sh WINDOWS_BUILD
set -eu
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../../scripts/wine-run.sh
timing=$(find "$1" -name whirl_timing.exe -type f | head -n 1)
rate=$(find "$1" -name game_frame_rate.exe -type f | head -n 1)
[ -f "$timing" ] || { echo "no whirl_timing.exe in $1" >&2; exit 1; }
[ -f "$rate" ] || { echo "no game_frame_rate.exe in $1" >&2; exit 1; }

figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
"$wine_run" "$timing" 640 480 >> "$figures"
"$wine_run" "$rate" >> "$figures"
awk '
  { t[$1] = $2 }
  END {
    g = t["wine_game_transition_frame/640/480"]; m = t["wine_mmx_effect_frame/640/480"]
    if (g <= 0 || m <= 0) { print "missing figures" > "/dev/stderr"; exit 1 }
    printf "  %-58s %8.1f\n", "game transition at 640x480 (frames per second)", 1e9 / g
    printf "  %-58s %8.1f\n", "whirl_timing whole MMX Effect frame (frames per second)", 1e9 / m
    printf "  %-58s %8.2f\n", "game frame rate / whirl_timing whole-frame rate", m / g
  }' "$figures"
