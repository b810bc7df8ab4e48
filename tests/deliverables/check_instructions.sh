#!/usr/bin/env bash
# Fails on any instruction of a deliverable that its function may not hold:
# beyond the 486 outside the kernel families and their detection, or beyond a
# family's own sets inside it (tables: instruction_sets.txt, code_families.txt).
# The shipped file is stripped, so the functions are named from its unstripped
# copy; the two must hold the same code, byte for byte.
#   check_instructions.sh OBJDUMP SHIPPED UNSTRIPPED
set -u
objdump=$1 shipped=$2 unstripped=$3
objcopy=${objdump%objdump}objcopy
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$shipped")

# "name size vma" of every code section.
code_sections() {
  "$objdump" -h "$1" | awk '/^ *[0-9]+ / {s = $2 " " $3 " " $4; next} /CODE/ {print s}'
}
shipped_sections=$(code_sections "$shipped") || exit 1
if [ -z "$shipped_sections" ] || [ "$shipped_sections" != "$(code_sections "$unstripped")" ]; then
  echo "$name: the code sections of $shipped and $unstripped differ" >&2; exit 1
fi
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
for section in $(printf '%s\n' "$shipped_sections" | awk '{print $1}'); do
  "$objcopy" -O binary -j "$section" "$shipped" "$tmp/a" && "$objcopy" -O binary -j "$section" "$unstripped" "$tmp/b" ||
    exit 1
  cmp -s "$tmp/a" "$tmp/b" || { echo "$name: section $section of the unstripped copy is not the shipped code" >&2; exit 1; }
done

"$objdump" -d --no-show-raw-insn "$unstripped" > "$tmp/code" || exit 1
awk -v sets="$here/instruction_sets.txt" -v families="$here/code_families.txt" -v file="$name" \
  -f "$here/instruction_scan.awk" "$tmp/code"
