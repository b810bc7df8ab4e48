#!/usr/bin/env bash
# A deliverable DLL starts in its own entry point, which runs no static
# constructors: fails when the DLL has any (its constructor list holds more
# than the -1 and 0 around it).
#   check_no_constructors.sh NM UNSTRIPPED-DLL
set -u
nm=$1 file=$2
symbols=$("$nm" "$file") || exit 1
start=$(printf '%s\n' "$symbols" | awk '$3 == "__CTOR_LIST__" {print $1}')
end=$(printf '%s\n' "$symbols" | awk '$3 == "__DTOR_LIST__" {print $1}')
if [ -z "$start" ] || [ -z "$end" ]; then
  echo "$(basename "$file"): no constructor list found"; exit 1
fi
entries=$(( (0x$end - 0x$start) / 4 - 2 ))
echo "$(basename "$file"): $entries static constructors"
[ "$entries" = 0 ]
