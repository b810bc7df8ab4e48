#!/usr/bin/env bash
# run-disc.sh --test on the sample discs and on discmake's discs of a game
# made from the sample game (its real program, so that it runs), in a
# studio's names, over two discs: every option installs as planned, runs
# and leaves nothing, exit 0. Then with what a player leaves before the
# uninstall (a saved game in the game folder, another game's shortcut in
# the maker's Start-menu folder), which the uninstall must keep: both
# reported, exit 1. discmake's installer is signed.
#   test_discs_under_wine.sh discmake sample_discs installer.exe
set -u
discmake=$1
sample=$2
installer=$3
here=$(cd "$(dirname "$0")" && pwd)
scripts=$here/../../../scripts
scratch=$(mktemp -d "${TMPDIR:-/tmp}/test-discs.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' INT TERM
failures=0
fail() {
  echo "test_discs_under_wine: $*" >&2
  failures=$((failures + 1))
}

bash "$scripts/run-disc.sh" "$sample" --test --option all >"$scratch/sample.txt" 2>&1 ||
  { cat "$scratch/sample.txt"; fail "the sample discs' test run failed"; }
grep -c "nothing left" "$scratch/sample.txt" | grep -qx 2 || { cat "$scratch/sample.txt"; fail "not both sample options"; }

game=$scratch/game
mkdir -p "$game/データ/音声"
cp -a "$sample/disc1/game/." "$game/"
head -c 300000 /dev/urandom >"$game/データ/音声/声1.dat"
printf '夜明けの海。\r\n' >"$game/データ/台詞.txt"
# Signed, as a studio's release may be: the signed installer installs and
# uninstalls as any.
openssl req -x509 -newkey rsa:2048 -nodes -subj "/CN=Namioto" -days 3650 -keyout "$scratch/key.pem" \
  -out "$scratch/certificate.pem" 2>/dev/null
cat >"$scratch/game.toml" <<'TOML'
certificate = "certificate.pem"
private_key = "key.pem"
caption = "海辺の約束"
maker = "波音ソフト"
title = "UmibeNoYakusoku"
bland = "Namioto"
program = "asagi.exe"
execmessage = "ゲームを起動します。"
version = "2.5.1"

[[option]]
name = "標準インストール"
include = ["."]
shortcuts = [{ name = "台詞を読む", target = "データ/台詞.txt" }]

[[option]]
name = "最小インストール"
include = ["asagi.exe", "asagi1.bmp", "asagi2.bmp", "asagi3.bmp", "asagi4.bmp", "scene.txt", "whirl.dll", "tapwatch.dll"]
TOML
"$discmake" "$game" -o "$scratch/out" --description "$scratch/game.toml" --media 3000000 --installer "$installer" \
  --quiet >"$scratch/discmake.txt" || { cat "$scratch/discmake.txt"; fail "discmake failed"; }
[ -d "$scratch/out/disc2" ] || fail "the game did not take two discs"
bash "$scripts/run-disc.sh" "$scratch/out" --test --option all >"$scratch/made.txt" 2>&1 ||
  { cat "$scratch/made.txt"; fail "the test run of discmake's discs failed"; }
grep -c "nothing left" "$scratch/made.txt" | grep -qx 2 || { cat "$scratch/made.txt"; fail "not both options"; }

plant='echo save >"$DEXO_GAME_FOLDER/save.dat"
menu="$DEXO_PREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/波音ソフト/潮騒の町"
mkdir -p "$menu" && echo link >"$menu/潮騒の町.lnk"'
bash "$scripts/run-disc.sh" "$scratch/out" --test --option 1 --before-uninstall "$plant" >"$scratch/planted.txt" 2>&1
rc=$?
[ "$rc" = 1 ] || { cat "$scratch/planted.txt"; fail "with a saved game left: exit $rc, not 1"; }
for left in 'C:\Program Files\Namioto\UmibeNoYakusoku\save.dat' '\Programs\波音ソフト\潮騒の町\潮騒の町.lnk'; do
  grep -qF -- "$left" "$scratch/planted.txt" || { cat "$scratch/planted.txt"; fail "$left is not reported"; }
done

[ "$failures" = 0 ] && echo "test_discs_under_wine: passed"
[ "$failures" = 0 ]
