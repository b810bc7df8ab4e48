#!/usr/bin/env bash
# run-disc.sh --test: tests a set of discs under Wine as a player would use
# them, option by option, each in a fresh prefix: installs the option into
# the default destination (Yes to the new folder, each disc when asked, No
# to DirectX), compares the installation with disccheck's plan of it (every
# folder, shortcut and file, byte for byte with its source on its disc, and
# nothing else in the game folder), runs the game for a moment, uninstalls
# through the programs-list entry with no disc in the drive, and reports
# what is left (files and folders, the Start menu's among them, registry
# keys). Exit code 0 only when every option installed as planned and left
# nothing; 1 otherwise; 2 bad usage.
#   test-disc.sh DIR [--option N|all] [--before-uninstall COMMAND]
#   --before-uninstall COMMAND  run (by bash) before each uninstall, with
#       DEXO_GAME_FOLDER (the game folder, a Unix path) and DEXO_PREFIX set:
#       to leave what a player would (a saved game) and see it reported
# Uses the native disccheck and the Windows build's driver (drive_installer),
# and builds them when they are missing.
set -u
usage() { echo "usage: run-disc.sh DIR --test [--option N|all] [--before-uninstall COMMAND]" >&2; exit 2; }
dir= option=all before=
while [ $# -gt 0 ]; do
  case $1 in
    --option) [ $# -ge 2 ] || usage; option=$2; shift ;;
    --before-uninstall) [ $# -ge 2 ] || usage; before=$2; shift ;;
    -*) usage ;;
    *) [ -z "$dir" ] || usage; dir=$1 ;;
  esac
  shift
done
[ -n "$dir" ] || usage
case $option in all | [0-9]) ;; *) usage ;; esac
dir=$(realpath "$dir")
[ -f "$dir/disc1/installer.exe" ] || { echo "run-disc: no $dir/disc1/installer.exe" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

disccheck=$root/build/native/tools/disccheck/disccheck
driver=$root/build/windows/tools/discmake/drive_installer.exe
if [ ! -x "$disccheck" ]; then
  echo "run-disc: building disccheck (build/native)"
  cmake -S "$root" -B "$root/build/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
    cmake --build "$root/build/native" --target disccheck >/dev/null || exit 2
fi
if [ ! -f "$driver" ]; then
  echo "run-disc: building the driver (build/windows)"
  cmake -S "$root" -B "$root/build/windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build "$root/build/windows" --target drive_installer >/dev/null ||
    exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/run-disc-test.XXXXXX")
pending=
finish() {
  [ -n "$pending" ] && kill "$pending" 2>/dev/null && wait "$pending" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
unset DISPLAY

discs=("$dir"/disc[0-9]*)
caption=$(iconv -f CP932 -t UTF-8 "$dir/disc1/install.txt" | tr -d '\r' | sed -n 's/^[ \t]*caption[ \t]*"\(.*\)"[ \t]*$/\1/p' | head -n 1)
# The Start menu Wine gives this user, where the plan measures shortcuts.
programs="C:\\users\\$(id -un)\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
if ! "$disccheck" --plan --json --programs "$programs" "${discs[@]}" >"$work/plan.json" 2>"$work/check.txt"; then
  echo "run-disc: disccheck finds errors on these discs (or cannot run):"
  "$disccheck" "${discs[@]}"
  exit 1
fi
count=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["options"]))' "$work/plan.json")
if [ "$option" = all ]; then options=$(seq 0 $((count - 1))); else options=$option; fi
[ "$option" = all ] || [ "$option" -lt "$count" ] || { echo "run-disc: the discs have no option $option" >&2; exit 2; }
record() { python3 -c 'import json,sys
o=[o for o in json.load(open(sys.argv[1]))["options"] if o["number"]==int(sys.argv[2])][0]
print(o["entry"] if sys.argv[3]=="entry" else [r["value"] for r in o["plan"]["record"] if r["name"]==sys.argv[3]][0])' \
  "$work/plan.json" "$1" "$2"; }

# The installer from disc 1 through run-disc.sh, which changes discs at each
# prompt, and the driver beside it in the same prefix.
with_installer() {
  local run=$1
  shift
  bash "$here/run-disc.sh" --auto-change --keep "$run" "$dir" >"$run.run-disc.txt" 2>&1 &
  pending=$!
  local waited=0
  until [ -s "$run/display" ] && grep -q "display $(cut -d' ' -f1 "$run/display" 2>/dev/null)" "$run.run-disc.txt"; do
    sleep 0.1
    waited=$((waited + 1))
    if [ "$waited" -ge 600 ] || ! kill -0 "$pending" 2>/dev/null; then
      cat "$run.run-disc.txt"
      return 1
    fi
  done
  local display rc=0
  read -r display _ <"$run/display"
  DISPLAY=$display WINEARCH=win32 WINEDEBUG=-all WINEPREFIX=$run/prefix TMPDIR=$run/tmp \
    timeout 300 wine "$driver" "$@" || rc=$?
  [ "$rc" = 0 ] || WINEPREFIX=$run/prefix TMPDIR=$run/tmp wineserver -k
  wait "$pending"
  pending=
  return $rc
}

mkdir "$work/nodisc"
failed=0
for n in $options; do
  run=$work/option$n
  name=$(record "$n" entry)
  say() { echo "run-disc: option $n \"$name\": $*"; }
  # A fresh prefix, as it was before the installation, with the list of
  # installed programs that every Windows has.
  DEXO_WINE_RUN_DIR=$run DEXO_WINE_DISPLAY=none bash "$here/wine-run.sh" reg add \
    'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /f >/dev/null 2>&1
  python3 "$here/disc_test_tree.py" snapshot "$run/prefix" >"$work/before$n.txt"
  if ! with_installer "$run" install "$n" "$caption" >"$work/driver$n.txt" 2>&1; then
    say "the installation did not go through:"; cat "$work/driver$n.txt"; failed=1; continue
  fi
  if python3 "$here/disc_test_tree.py" installed "$work/plan.json" "$n" "$run/prefix" "$dir" >"$work/tree$n.txt"; then
    say "installed $(tail -n 1 "$work/tree$n.txt")"
  else
    say "the installation is not as planned:"; sed 's/^/  /' "$work/tree$n.txt"; failed=1
  fi
  program=$(record "$n" exepath)
  if with_installer "$run" run "$caption" "$program" >"$work/game$n.txt" 2>&1; then
    say "the game ran"
  else
    say "the game did not run:"; cat "$work/game$n.txt"; failed=1
  fi
  if [ -n "$before" ]; then
    gamedir=$(python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import disc_test_tree as t; print(t.unix_path(sys.argv[2], sys.argv[3]))' \
      "$here" "$run/prefix" "$(record "$n" gamedir)")
    DEXO_GAME_FOLDER=$gamedir DEXO_PREFIX=$run/prefix bash -c "$before" || { say "--before-uninstall failed"; failed=1; }
  fi
  # Through the programs list, with the drive empty.
  if ! DEXO_WINE_RUN_DIR=$run DEXO_DISC_LINK=$work/nodisc DEXO_WINE_WAIT=1 \
      bash "$here/wine-run.sh" "$driver" uninstall-entry "$caption" >"$work/uninstall$n.txt" 2>&1; then
    say "the uninstall from the programs list did not go through:"; cat "$work/uninstall$n.txt"; failed=1
  fi
  python3 "$here/disc_test_tree.py" snapshot "$run/prefix" >"$work/after$n.txt"
  if python3 "$here/disc_test_tree.py" left "$work/before$n.txt" "$work/after$n.txt" >"$work/left$n.txt"; then
    say "uninstalled from the programs list without a disc: nothing left"
  else
    say "the uninstall left:"; sed 's/^/  /' "$work/left$n.txt"; failed=1
  fi
  chmod -R u+w "$run" 2>/dev/null
  rm -rf "$run"
done
[ "$failed" = 0 ] && echo "run-disc: every option tested installed as planned, ran and left nothing"
exit $failed
