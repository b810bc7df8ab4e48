#!/usr/bin/env bash
# The sample discs as they are pressed (laid out by sample/assemble_disc.sh,
# here with stand-in files for the built programs) check clean: no error,
# no warning, exit code 0.
#   check_sample_discs.sh <disccheck> <sample folder>
set -u
disccheck=$1
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in installer.exe asagi.exe whirl.dll tapwatch.dll dxsetup.exe; do printf 'MZ' > "$work/$f"; done
bash "$sample/assemble_disc.sh" "$work/discs" "$work/installer.exe" "$work/asagi.exe" "$work/whirl.dll" \
  "$work/tapwatch.dll" "$work/dxsetup.exe" || exit 1
out=$("$disccheck" "$work/discs/disc1" "$work/discs/disc2")
rc=$?
echo "$out"
[ "$rc" = 0 ] || { echo "check_sample_discs: exit code $rc" >&2; exit 1; }
echo "$out" | grep -qx 'disccheck: 0 errors, 0 warnings' || { echo "check_sample_discs: not clean" >&2; exit 1; }
