#!/usr/bin/env bash
# Lays the sample discs out as they would be pressed: OUT/disc1 with the
# installer at the root, the game's program, plug-ins, scene script and
# pictures in game\, the DirectX set-up in DirectX\; OUT/disc2 with the
# movie. OUT is replaced whole, and only once everything is in place. The
# installer gets the sample game's version information (installer_identity.rc)
# as discmake gives a studio's its own: compiled by windres, put in by
# set_resources.exe under Wine (without those two, as for the checks'
# stand-in programs, it stays as given).
#   assemble_disc.sh OUT installer.exe asagi.exe whirl.dll tapwatch.dll dxsetup.exe [set_resources.exe windres]
set -euo pipefail
[ $# -eq 6 ] || [ $# -eq 8 ] ||
  { echo "usage: $0 OUT installer.exe asagi.exe whirl.dll tapwatch.dll dxsetup.exe [set_resources.exe windres]" >&2; exit 2; }
out=$1
here=$(cd "$(dirname "$0")" && pwd)
for f in "${@:2:6}"; do [ -f "$f" ] || { echo "assemble_disc: no $f" >&2; exit 1; }; done
work=$(mktemp -d "$(dirname "$out")/.disc.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -a "$here/disc1" "$work/disc1"
cp -a "$here/disc2" "$work/disc2"
cp "$2" "$work/disc1/installer.exe"
if [ $# -eq 8 ]; then
  # The shipped manifest with the sample's identity, as discmake names a studio's.
  wrestool -x --raw --type=24 --name=1 "$2" |
    sed 's/<assemblyIdentity type="win32" name="[^"]*"/<assemblyIdentity type="win32" name="Hoshiyomi_AsagiNoKioku.Installer"/' \
    >"$work/manifest.xml"
  grep -q 'name="Hoshiyomi_AsagiNoKioku.Installer"' "$work/manifest.xml"
  iconv -f UTF-8 -t CP932 "$here/installer_identity.rc" -o "$work/identity.rc"
  printf 'LANGUAGE 9, 1\n1 24 "%s"\n' "$work/manifest.xml" >>"$work/identity.rc"
  "$8" -c 932 -O res -i "$work/identity.rc" -o "$work/identity.res"
  DEXO_WINE_DISPLAY=none bash "$here/../scripts/wine-run.sh" "$7" "Z:${work//\//\\}\\disc1\\installer.exe" \
    "Z:${work//\//\\}\\identity.res"
  rm "$work/identity.rc" "$work/identity.res" "$work/manifest.xml"
fi
cp "$3" "$work/disc1/game/asagi.exe"
cp "$4" "$5" "$work/disc1/game/"
bash "$here/game/make_pictures.sh" "$work/disc1/game"
mkdir -p "$work/disc1/DirectX"
cp "$6" "$work/disc1/DirectX/dxsetup.exe"
rm -rf "$out"
mv "$work" "$out"
trap - EXIT
