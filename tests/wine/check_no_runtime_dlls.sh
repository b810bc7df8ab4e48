#!/usr/bin/env bash
# The deliverables must run on a bare Windows: no mingw run-time DLL among
# their imports. Prints each one's import list.
#   check_no_runtime_dlls.sh FILE...
set -u
status=0
for f in "$@"; do
  dlls=$(i686-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
  echo "$(basename "$f"): $dlls"
  if echo "$dlls" | grep -qiE 'libgcc|libstdc|libwinpthread|mingw'; then
    echo "  needs a mingw run-time DLL" >&2
    status=1
  fi
done
exit $status
