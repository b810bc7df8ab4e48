#!/usr/bin/env bash
# Runs a Wine test with drive E: on held_log_fs.py, a FUSE file system over a
# folder of its own that kills the installer at a chosen step of an install
# log's rewrite; the test arms it through the folder in
# DEXO_HELD_LOG_CONTROL (a Windows path). Where FUSE cannot be mounted the
# test runs without E: and skips itself, saying why. The mount and the
# folders go at the end, also when the run is interrupted.
#   with_held_log_drive.sh <wine-run.sh> <test.exe> [test arguments]
set -u
# In a mount namespace of its own where allowed, so that even a run killed
# outright (a test timeout) takes its mount along.
if [ -z "${DEXO_HELD_LOG_NAMESPACE:-}" ] && unshare --mount --propagation private true 2>/dev/null; then
  exec env DEXO_HELD_LOG_NAMESPACE=1 unshare --mount --propagation private bash "$0" "$@"
fi
runner=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
mkdir "$work/backing" "$work/drive" "$work/control"
fs=
cleanup() {
  if mountpoint -q "$work/drive"; then
    fusermount -u "$work/drive" 2>/dev/null || umount "$work/drive" 2>/dev/null || umount -l "$work/drive" 2>/dev/null
  fi
  [ -n "$fs" ] && kill "$fs" 2>/dev/null && wait "$fs" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

mounted=
if [ -c /dev/fuse ] && /usr/bin/python3 -c 'import fusepy' 2>/dev/null; then
  /usr/bin/python3 "$here/held_log_fs.py" "$work/backing" "$work/drive" "$work/control" 2>"$work/fs.err" &
  fs=$!
  for _ in $(seq 100); do
    mountpoint -q "$work/drive" && { mounted=1; break; }
    kill -0 "$fs" 2>/dev/null || break
    sleep 0.05
  done
fi
if [ -n "$mounted" ]; then
  DEXO_WINE_DRIVE_E=$work/drive DEXO_HELD_LOG_CONTROL="Z:${work//\//\\}\\control" "$runner" "$@"
else
  echo "with_held_log_drive: cannot mount a FUSE file system here (no /dev/fuse, no python3-fusepy, or not allowed): no drive E:" >&2
  [ -s "$work/fs.err" ] && cat "$work/fs.err" >&2
  "$runner" "$@"
fi
