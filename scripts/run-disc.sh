#!/usr/bin/env bash
# Runs the installer on a set of discs under Wine as a user would: DIR/disc1
# in drive D: and the installer started from its root, in its own prefix, in
# a window on this display when there is one, under a private Xvfb
# otherwise. When the installer asks for a disc, press Enter here to put the
# next one in the drive (again for the one after), then OK in its box.
#   run-disc.sh [--auto-change] [--keep FOLDER] DIR
#   --auto-change  put the next disc in each time the installer asks for one
#   --keep FOLDER  keep the Wine prefix in FOLDER, and use the one there when
#                  FOLDER has one: run again with the same FOLDER to run the
#                  game or uninstall it
#   run-disc.sh DIR --test [--option N|all] [--before-uninstall COMMAND]
#                  tests the discs instead: each option installed, compared
#                  with its plan, run and uninstalled (see test-disc.sh)
# Builds nothing: DIR/disc1 must hold installer.exe (see discmake, or
# run-sample.sh for the sample discs).
set -eu
for a in "$@"; do
  [ "$a" = --test ] || continue
  args=()
  for b in "$@"; do [ "$b" = --test ] || args+=("$b"); done
  exec bash "$(dirname "$0")/test-disc.sh" "${args[@]}"
done
usage() { echo "usage: $0 [--auto-change] [--keep FOLDER] DIR | DIR --test [--option N|all]" >&2; exit 2; }
auto= keep= dir=
while [ $# -gt 0 ]; do
  case $1 in
    --auto-change) auto=1 ;;
    --keep) [ $# -ge 2 ] && [ -n "$2" ] || usage; keep=$2; shift ;;
    -*) usage ;;
    *) [ -z "$dir" ] || usage; dir=$1 ;;
  esac
  shift
done
[ -n "$dir" ] || usage
dir=$(realpath "$dir")
[ -f "$dir/disc1/installer.exe" ] || { echo "run-disc: no $dir/disc1/installer.exe" >&2; exit 2; }
discs=1
while [ -d "$dir/disc$((discs + 1))" ]; do discs=$((discs + 1)); done
here=$(cd "$(dirname "$0")" && pwd)

# Drive D: is a link to the disc in the drive; a disc change re-points it
# in one rename, so the installer never sees an empty drive.
drive=$(mktemp -d "${TMPDIR:-/tmp}/run-disc.XXXXXX")
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  run=$(realpath "$keep")
else
  run=$drive/run
fi
changer=
cleanup() {
  [ -n "$changer" ] && kill "$changer" 2>/dev/null
  rm -rf "$drive"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
put_in() {
  ln -s "$dir/disc$1" "$drive/next"
  mv -T "$drive/next" "$drive/d"
  echo "run-disc: disc $1 is in drive D:"
}
put_in 1 >/dev/null

# The X window of the installer's disc prompt on the display, by its title;
# a prompt shown again (OK with the wrong disc in) is a new window.
prompt_window() {
  DISPLAY=$display xwininfo -root -tree 2>/dev/null | awk '/"ドライブ入替確認"/ { print $1; exit }'
}
# Discs go in one after the other, and after the last comes the first again.
change_discs() {
  local in=1 shown= window
  while :; do
    if [ -n "$auto" ]; then
      window=$(prompt_window)
      if [ -z "$window" ] || [ "$window" = "$shown" ]; then sleep 0.2; continue; fi
      shown=$window
    else
      echo "run-disc: when the installer asks for a disc, press Enter here to put disc $((in % discs + 1)) in drive D:"
      read -r _ </dev/tty || return 0
    fi
    in=$((in % discs + 1))
    put_in "$in"
  done
}

[ -n "${DISPLAY:-}" ] && export DEXO_WINE_DISPLAY=host
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
# Started from the disc's root folder, as a user would; the installer
# relaunches itself from the temp folder, so wait for all of Wine's processes.
DEXO_WINE_RUN_DIR=$run DEXO_DISC_LINK=$drive/d DEXO_WINE_WAIT=1 \
  "$here/wine-run.sh" start /wait /d 'D:\' 'D:\installer.exe' &
wine=$!
until [ -s "$run/display" ] || ! kill -0 "$wine" 2>/dev/null; do sleep 0.1; done
if [ -s "$run/display" ]; then
  read -r display private <"$run/display"
  if [ -n "$private" ]; then
    echo "run-disc: the installer runs on display $display, a private Xvfb (DISPLAY=$display to look; Ctrl-C ends it)"
  else
    echo "run-disc: the installer runs on this display, $display"
  fi
  [ "$discs" -gt 1 ] && { change_discs & changer=$!; }
fi
rc=0
wait "$wine" || rc=$?
[ -n "$keep" ] && echo "run-disc: the prefix is kept in $run; run again with --keep $keep to go on"
exit $rc
