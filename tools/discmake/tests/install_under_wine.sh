#!/usr/bin/env bash
# discmake's discs installed under Wine through run-disc.sh --auto-change, as
# a user would: option OPTION of the tests' own game, laid out on small
# media so that it takes three discs and its movie folder is split over two
# (the files stay small: Wine copies every byte), into the default
# destination; the installation must be the option's part of the game tree,
# file for file (beside the install log and the uninstaller's folder), and
# the uninstall in a second run must leave nothing. The game is a studio's
# own (its caption, maker and version): the installer on the discs names
# none of the sample's names and carries the studio's, and so does the
# programs-list entry (DisplayVersion).
#   install_under_wine.sh OPTION discmake installer.exe drive_installer.exe check_program_resources.sh
set -u
option=$1
discmake=$2
installer=$3
driver=$4
check_resources=$5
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
sed -i 's/^caption = .*/caption = "海辺の約束"/; s/^maker = .*/maker = "波音ソフト"/; s/^title = .*/title = "UmibeNoYakusoku"/;
  s/^bland = .*/bland = "Namioto"/; /^picture/a version = "2.5.1"' "$scratch/game.toml"
"$discmake" "$scratch/game" -o "$scratch/out" --description "$scratch/game.toml" --media 2000000 \
  --installer "$installer" --quiet >"$scratch/discmake.txt" || { cat "$scratch/discmake.txt"; fail "discmake failed"; }
[ -d "$scratch/out/disc3" ] || fail "the game did not take three discs"
bash "$check_resources" --no-game-names "$scratch/out/disc1/installer.exe" >"$scratch/resources.txt" ||
  { cat "$scratch/resources.txt"; fail "the installer on the discs"; }
wrestool -x --raw --type=16 --name=1 --language=1041 "$scratch/out/disc1/installer.exe" |
  iconv -c -f UTF-16LE -t UTF-8 | tr '\0' '\n' >"$scratch/version.txt"
for value in 波音ソフト "海辺の約束 インストーラー" 海辺の約束 2.5.1; do
  grep -qxF "$value" "$scratch/version.txt" || fail "the installer's version information lacks $value"
done
"$discmake" "$scratch/game" -o "$scratch/again" --description "$scratch/game.toml" --media 2000000 \
  --installer "$installer" --quiet >/dev/null && cmp -s "$scratch/out/disc1/installer.exe" "$scratch/again/disc1/installer.exe" ||
  fail "the installer made again differs"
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

run_with install "$option" 海辺の約束
game_folder="$scratch/run/prefix/drive_c/Program Files/Namioto/UmibeNoYakusoku"
[ -f "$game_folder/instlog.txt" ] || fail "no installation in $game_folder"
# Beside the game: the install log, and the uninstaller with its control
# files copied from the first disc.
for f in installer.exe install.txt; do
  cmp -s "$scratch/out/disc1/$f" "$game_folder/uninst/$f" || fail "uninst/$f is not the first disc's"
done
(cd "$game_folder" && find . -mindepth 1 ! -path ./instlog.txt ! -path ./uninst ! -path './uninst/*' \
  \( -type d -printf '%P/\n' -o -printf '%P\n' \) | LC_ALL=C sort) >"$scratch/installed.txt"
diff "$scratch/expected$option.txt" "$scratch/installed.txt" || fail "option $option installed another tree"
# The entry's version is the installer's (user.reg is the prefix's current user's hive).
entry=$(sed -n '/^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Namioto_UmibeNoYakusoku\]/,/^$/p' \
  "$scratch/run/prefix/user.reg")
echo "$entry" | grep -qx '"DisplayVersion"="2.5.1"' || fail "the entry's DisplayVersion is not 2.5.1: $entry"
while read -r path; do
  case $path in */) continue ;; esac
  cmp -s "$scratch/game/$path" "$game_folder/$path" || fail "$path differs from the game's"
done <"$scratch/installed.txt"

run_with uninstall 海辺の約束
left=$(cd "$scratch/run/prefix/drive_c/Program Files" && find Namioto 2>/dev/null)
[ -z "$(cd "$scratch/run/prefix/drive_c/Program Files" && find Namioto -type f 2>/dev/null)" ] ||
  fail "the uninstall left files: $left"
[ ! -e "$game_folder" ] || fail "the uninstall left the installation folder: $left"
# The brand folder above it, which the Start step made, goes too.
[ -z "$left" ] || fail "the uninstall left $left"
menu=$(echo "$scratch"/run/prefix/drive_c/users/*/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs)
[ ! -e "$menu/波音ソフト" ] || fail "the uninstall left the Start-menu folder"
echo "option $option: installed $(wc -l <"$scratch/installed.txt") entries from $(ls -d "$scratch"/out/disc* | wc -l) discs, uninstalled to nothing"
