#!/usr/bin/env bash
# discmake's discs installed under Wine through run-disc.sh --auto-change, as
# a user would: option OPTION of the tests' own game, laid out on small
# media so that it takes three discs and its movie folder is split over two
# (the files stay small: Wine copies every byte), into the default
# destination; the installation must be the option's part of the game tree,
# file for file (beside the install log and the uninstaller's folder), and
# the uninstall in a second run must leave nothing.
#   install_under_wine.sh OPTION discmake installer.exe drive_installer.exe
set -u
option=$1
discmake=$2
installer=$3
driver=$4
here=$(cd "$(dirname "$0")" && pwd)
scripts=$here/../../../scripts
scratch=$(mktemp -d "${TMPDIR:-/tmp}/discmake-wine.XXXXXX")
disc=
# A program in the run's prefix beside run-disc.sh meets the same Wine server
# only with the run's own temporary folder (see wine-run.sh).
in_run() { WINEPREFIX=$scratch/run/prefix TMPDIR=$scratch/run/tmp "$@"; }
# Whatever happens, the run's Wine processes end before its folder goes.
finish() {
  if [ -d "$scratch/run/prefix" ]; then in_run wineserver -k 2>/dev/null; fi
  [ -n "$disc" ] && wait "$disc" 2>/dev/null
  rm -rf "$scratch"
}
trap finish EXIT
trap 'exit 130' INT TERM
fail() {
  echo "install_under_wine: $*" >&2
  exit 1
}

[ -x "$discmake" ] || fail "no $discmake: build the native build first (scripts/test.sh does)"
bash "$here/make_game.sh" "$scratch" 800000
"$discmake" "$scratch/game" -o "$scratch/out" --description "$scratch/game.toml" --media 2000000 \
  --installer "$installer" --quiet >"$scratch/discmake.txt" || { cat "$scratch/discmake.txt"; fail "discmake failed"; }
[ -d "$scratch/out/disc3" ] || fail "the game did not take three discs"
[ "$(iconv -f cp932 -t utf-8 "$scratch/out/disc1/filelist0.txt" | grep -c -- '-> "movie"')" -ge 2 ] ||
  fail "the movie folder was not split"

# One run of the installer with the driver playing the user beside it.
run_with() {
  unset DISPLAY
  bash "$scripts/run-disc.sh" --auto-change --keep "$scratch/run" "$scratch/out" >"$scratch/run-disc.txt" 2>&1 &
  disc=$!
  local waited=0
  # It says which display it uses, the one its Wine run wrote down.
  until [ -s "$scratch/run/display" ] && grep -q "display $(cut -d' ' -f1 "$scratch/run/display")" \
      "$scratch/run-disc.txt"; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -lt 600 ] && kill -0 "$disc" 2>/dev/null ||
      { cat "$scratch/run-disc.txt"; fail "run-disc did not say which display it uses"; }
  done
  local display
  read -r display _ <"$scratch/run/display"
  DISPLAY=$display WINEARCH=win32 WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 \
    in_run timeout 200 wine "$driver" "$@"
  local rc=$?
  [ "$rc" = 0 ] || in_run wineserver -k
  wait "$disc"
  disc=
  [ "$rc" = 0 ] || { cat "$scratch/run-disc.txt"; fail "the driver failed: $*"; }
}

run_with install "$option" 浅葱の記憶
game_folder="$scratch/run/prefix/drive_c/Program Files/Hoshiyomi/AsagiNoKioku"
[ -f "$game_folder/instlog.txt" ] || fail "no installation in $game_folder"
# Beside the game: the install log, and the uninstaller with its control
# files copied from the first disc.
for f in installer.exe install.txt; do
  cmp -s "$scratch/out/disc1/$f" "$game_folder/uninst/$f" || fail "uninst/$f is not the first disc's"
done
(cd "$game_folder" && find . -mindepth 1 ! -path ./instlog.txt ! -path ./uninst ! -path './uninst/*' \
  \( -type d -printf '%P/\n' -o -printf '%P\n' \) | LC_ALL=C sort) >"$scratch/installed.txt"
diff "$scratch/expected$option.txt" "$scratch/installed.txt" || fail "option $option installed another tree"
while read -r path; do
  case $path in */) continue ;; esac
  cmp -s "$scratch/game/$path" "$game_folder/$path" || fail "$path differs from the game's"
done <"$scratch/installed.txt"

run_with uninstall 浅葱の記憶
left=$(cd "$scratch/run/prefix/drive_c/Program Files" && find Hoshiyomi 2>/dev/null)
[ -z "$(cd "$scratch/run/prefix/drive_c/Program Files" && find Hoshiyomi -type f 2>/dev/null)" ] ||
  fail "the uninstall left files: $left"
[ ! -e "$game_folder" ] || fail "the uninstall left the installation folder: $left"
# The brand folder above it, which the Start step made, goes too.
[ -z "$left" ] || fail "the uninstall left $left"
menu=$(echo "$scratch"/run/prefix/drive_c/users/*/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs)
[ ! -e "$menu/星詠みソフト" ] || fail "the uninstall left the Start-menu folder"
echo "option $option: installed $(wc -l <"$scratch/installed.txt") entries from $(ls -d "$scratch"/out/disc* | wc -l) discs, uninstalled to nothing"
