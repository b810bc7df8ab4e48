#!/usr/bin/env bash
# Runs a Wine test with drive E: on a small tmpfs of its own (8 MiB), so that
# a full disk is real. Where mounting is not allowed the test runs without
# E: and skips itself, saying why.
#   with_small_drive.sh <wine-run.sh> <test.exe> [test arguments]
set -u
runner=$1
shift
drive=$(mktemp -d)
trap 'umount "$drive" 2>/dev/null; rmdir "$drive"' EXIT
if mount -t tmpfs -o size=8m,mode=0777 dexo-small-drive "$drive" 2>/dev/null; then
  DEXO_WINE_DRIVE_E=$drive "$runner" "$@"
else
  echo "with_small_drive: cannot mount a tmpfs here (not root, or not allowed); no drive E:" >&2
  "$runner" "$@"
fi
