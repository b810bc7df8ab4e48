#!/usr/bin/env bash
# Fails when a deliverable imports a function that is not in the allowlist or
# that Windows 98 SE or Windows 2000 lacks, or when its PE header asks for a
# Windows newer than 4.0. Prints each file's imports.
#   check_imports.sh OBJDUMP ALLOWLIST FILE...
set -u
objdump=$1 allowlist=$2
shift 2
status=0
for file in "$@"; do
  dump=$("$objdump" -p "$file") || { status=1; continue; }
  printf '%s\n' "$dump" | awk -v file="$(basename "$file")" -v allowlist="$allowlist" '
    BEGIN {
      old9x["95"] = old9x["98"] = old9x["98SE"] = 1
      oldnt["3.1"] = oldnt["3.5"] = oldnt["3.51"] = oldnt["4.0"] = oldnt["2000"] = 1
      while ((getline line < allowlist) > 0) {
        if (line ~ /^[ \t]*(#|$)/) continue
        split(line, f, /[ \t]+/)
        key = tolower(f[1]) " " f[2]
        listed[key] = 1; win9x[key] = f[3]; winnt[key] = f[4]
      }
    }
    /^[ \t]*DLL Name: / { dll = tolower($3); next }
    /vma:[ \t]+Hint\/Ord/ { inside = 1; next }
    inside && NF == 0 { inside = 0; next }
    inside && NF >= 2 {
      name = $NF; key = dll " " name; count++
      if (name == "<none>") problem[++bad] = dll ": a function imported by ordinal"
      else if (!(key in listed)) problem[++bad] = dll " " name ": not in the allowlist"
      else if (!(win9x[key] in old9x) || !(winnt[key] in oldnt))
        problem[++bad] = dll " " name ": Windows 9x " win9x[key] ", NT " winnt[key]
      else allowed = allowed " " name
    }
    $1 ~ /^(MajorOSystemVersion|MinorOSystemVersion|MajorSubsystemVersion|MinorSubsystemVersion)$/ {
      if ($2 != ($1 ~ /^Major/ ? 4 : 0)) problem[++bad] = "PE header: " $1 " " $2 " (want 4.0)"
      header++
    }
    END {
      if (header != 4) problem[++bad] = "PE header: no OS and subsystem versions found"
      for (i = 1; i <= bad; i++) print file ": " problem[i]
      print file ": " count + 0 " imports" (bad ? ", " bad " refused" : ", all on Windows 98 SE and 2000:" allowed)
      exit bad ? 1 : 0
    }' || status=1
done
exit $status
