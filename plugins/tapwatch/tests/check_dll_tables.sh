#!/usr/bin/env bash
# Checks tapwatch.dll's tables: it exports DexoPlugInMain alone, by name, and
# imports nothing but its user32 functions and the kernel32 ones that keep
# its window procedure (window_proc_stub.h), so it cannot depend on a C
# run-time. Usage: check_dll_tables.sh OBJDUMP DLL
set -u
objdump=$1 dll=$2
dump=$("$objdump" -p "$dll") || exit 1
fail=0

dlls=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
if [ "$dlls" != "kernel32.dll user32.dll " ]; then
  echo "imports from: $dlls(want kernel32.dll and user32.dll only)"; fail=1
fi

# Lines of the import table: "<hint> <name>" between "vma:" and the next blank line.
imports=$(printf '%s\n' "$dump" | awk '/vma:[[:space:]]+Hint\/Ord/ {on=1; next} on && NF==0 {on=0} on && NF>=2 {print $NF}' | sort | tr '\n' ' ')
want="CallWindowProcA FlushInstructionCache GetAsyncKeyState GetCurrentProcess GetForegroundWindow GetModuleHandleA GetProcAddress GetVersion GetWindowLongA ReadProcessMemory SendMessageA SetWindowLongA VirtualAlloc VirtualFree VirtualProtect VirtualQuery "
if [ "$imports" != "$want" ]; then
  echo "imported functions: $imports"; echo "wanted:             $want"; fail=1
fi

exports=$(printf '%s\n' "$dump" | awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && NF==0 {on=0} on {print $NF}' | tr '\n' ' ')
if [ "$exports" != "DexoPlugInMain " ]; then
  echo "exported names: $exports(want DexoPlugInMain only)"; fail=1
fi
if ! printf '%s\n' "$dump" | grep -q 'Export Address Table -- Ordinal Base'; then
  echo "no export table"; fail=1
fi
if [ "$(printf '%s\n' "$dump" | grep -c '^[[:space:]]*\[[[:space:]]*[0-9]*\] +base\[')" != 1 ]; then
  echo "the export address table must hold exactly one entry"; fail=1
fi

[ $fail = 0 ] && echo "tapwatch.dll tables: exports DexoPlugInMain; imports: $imports"
exit $fail
