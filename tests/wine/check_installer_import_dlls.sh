#!/usr/bin/env bash
# installer.exe runs from a folder every user may write: it may import only
# DLLs that Windows always loads from its own folder, and the calls that it
# must look up at run time (they are missing on the oldest systems, or their
# DLL is not one of those) must not be in its import table.
#   check_installer_import_dlls.sh installer.exe
set -u
allowed="kernel32 user32 gdi32 advapi32 shell32 ole32 msvcrt comdlg32 shlwapi oleaut32"
looked_up="SetDllDirectoryA SetDefaultDllDirectories InitCommonControls InitCommonControlsEx"
imports=$(i686-w64-mingw32-objdump -p "$1") || { echo "cannot read $1" >&2; exit 1; }
status=0
dlls=$(echo "$imports" | sed -n 's/^\s*DLL Name: //p')
[ -n "$dlls" ] || { echo "no import table found in $1" >&2; exit 1; }
echo "$(basename "$1") imports: $(echo $dlls)"
for dll in $dlls; do
  name=$(echo "${dll%.[dD][lL][lL]}" | tr 'A-Z' 'a-z')
  case " $allowed " in
    *" $name "*) ;;
    *) echo "  imports $dll, which Windows may load from the program's folder" >&2; status=1 ;;
  esac
done
# The hint/name lines of the import table: "<hint> <name>".
names=$(echo "$imports" | awk '/^[ \t]+[0-9a-f]+[ \t]+[0-9]+[ \t]+[A-Za-z_]/ { print $NF }')
for f in $looked_up; do
  if echo "$names" | grep -qx "$f"; then
    echo "  imports $f statically; it must be looked up with GetProcAddress" >&2
    status=1
  fi
done
exit $status
