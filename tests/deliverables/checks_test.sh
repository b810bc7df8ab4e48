#!/usr/bin/env bash
# The checks on small fixtures: one function of a few instructions per case
# for the instruction scan, one small DLL per case for the import check and
# the constructor check.
#   checks_test.sh OBJDUMP CC
set -u
objdump=$1 cc=$2
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
failures=0

expect() {  # expect pass|fail CASE-NAME COMMAND...
  local want=$1 name=$2
  shift 2
  "$@" > "$tmp/out" 2>&1
  local rc=$?
  if { [ "$want" = pass ] && [ $rc != 0 ]; } || { [ "$want" = fail ] && [ $rc != 1 ]; }; then
    echo "FAILED: $name: wanted $want, exit code $rc:"; sed 's/^/    /' "$tmp/out"; failures=$((failures + 1))
  fi
}

# symbol | instructions (;-separated) | expected
while IFS='|' read -r symbol code want; do
  symbol=$(echo $symbol) want=$(echo $want)
  [ -z "$symbol" ] && continue
  printf '.text\n.globl %s\n%s:\n%s\nret\n' "$symbol" "$symbol" "$(printf '%s\n' "$code" | tr ';' '\n')" > "$tmp/f.s"
  "$cc" -c "$tmp/f.s" -o "$tmp/f.o" || { echo "FAILED: cannot assemble: $code"; failures=$((failures + 1)); continue; }
  expect "$want" "$symbol: $code" bash "$here/check_instructions.sh" "$objdump" "$tmp/f.o" "$tmp/f.o"
done <<'EOF_CASES'
_Plain       | bswap %eax; xadd %eax,(%ebx); lock cmpxchg %ecx,(%edx); fucompp; fnstsw %ax; sahf        | pass
_Plain       | rep stos %eax,%es:(%edi); movzbl (%esi),%eax; fildll (%eax); fistpll (%eax); fldt (%eax)  | pass
_Plain       | lea 0x0(%esi),%esi; pause; ud2; shld $3,%eax,%edx; setne %al; jecxz 0f; 0:         | pass
_Plain       | cmovne %eax,%ebx                   | fail
_Plain       | fcmove %st(1),%st                  | fail
_Plain       | fucomip %st(1),%st                 | fail
_Plain       | fcomi %st(1),%st                   | fail
_Plain       | rdtsc                              | fail
_Plain       | cmpxchg8b (%eax)                   | fail
_Plain       | nopw 0x0(%eax,%eax,1)              | fail
_Plain       | endbr32                            | fail
_Plain       | fisttpl (%eax)                     | fail
_Plain       | cpuid                              | fail
_Plain       | movq %mm0,%mm1                     | fail
_Plain       | emms                               | fail
_Plain       | addps %xmm0,%xmm1                  | fail
_Plain       | .byte 0x0f,0xff                    | fail
__Z14BlendSquareMmxPK10WhirlFrame | movq (%eax),%mm0; pmaddwd %mm1,%mm0; psrad $14,%mm0; packssdw %mm0,%mm0; emms | pass
_BlendSidesMmx | pshufw $0,%mm0,%mm1              | fail
_BlendSidesMmx | pavgb %mm0,%mm1                  | fail
_BlendSidesMmx | paddw %xmm1,%xmm0                | fail
_BlendSidesMmx | movd %eax,%xmm0                  | fail
_BlendSidesMmx | cmovne %eax,%ebx                 | fail
_BlendSidesMmx | cpuid                            | fail
_BlendSquareSse2 | movdqa (%eax),%xmm0; paddq %xmm1,%xmm0; pshufw $0,%mm0,%mm1; paddw %mm1,%mm0; cvtsi2sdl %eax,%xmm2 | pass
_BlendSquareSse2 | pshufb %xmm1,%xmm0              | fail
_BlendSquareSse2 | cmovne %eax,%ebx                | fail
__Z9DetectMmxv   | pushf; pop %eax; cpuid         | pass
__Z9DetectMmxv   | movq %mm0,%mm1                 | fail
__Z10DetectSse2v | cpuid                          | pass
__Z10DetectSse2v | movdqa %xmm0,%xmm1             | fail
___CTOR_LIST__   | .long -1; .long 0x0fff0f0f; .long 0 | pass
EOF_CASES

# The scanned copy must hold the shipped code.
printf '.text\n.globl _A\n_A:\nnop\nret\n' > "$tmp/a.s"; "$cc" -c "$tmp/a.s" -o "$tmp/a.o"
printf '.text\n.globl _A\n_A:\ninc %%eax\nret\n' > "$tmp/b.s"; "$cc" -c "$tmp/b.s" -o "$tmp/b.o"
expect fail "unstripped copy with other code" bash "$here/check_instructions.sh" "$objdump" "$tmp/a.o" "$tmp/b.o"

# imported function | its arguments | extra link options | expected
while IFS='|' read -r function arguments options want; do
  function=$(echo $function) arguments=$(echo $arguments) want=$(echo $want)
  [ -z "$function" ] && continue
  parameters=void values=
  if [ "$arguments" -gt 0 ]; then
    parameters=$(printf 'int,%.0s' $(seq "$arguments")) values=$(printf '0,%.0s' $(seq "$arguments"))
    parameters=${parameters%,} values=${values%,}
  fi
  printf '__declspec(dllimport) int __stdcall %s(%s);\nint Use(void) { return %s(%s); }\n' \
    "$function" "$parameters" "$function" "$values" > "$tmp/d.c"
  "$cc" -shared -nostdlib -Wl,--entry,_Use $options "$tmp/d.c" -o "$tmp/d.dll" -lkernel32 ||
    { echo "FAILED: cannot link a DLL that imports $function"; failures=$((failures + 1)); continue; }
  expect "$want" "import $function $options" bash "$here/check_imports.sh" "$objdump" "$here/windows_imports.txt" "$tmp/d.dll"
done <<'EOF_CASES'
CreateFileA             | 7 |                                               | pass
GetTickCount64          | 0 |                                               | fail
TryEnterCriticalSection | 1 |                                               | fail
Beep                    | 2 |                                               | fail
CreateFileA             | 7 | -Wl,--major-os-version,5,--minor-os-version,1 | fail
CreateFileA             | 7 | -Wl,--major-subsystem-version,5               | fail
EOF_CASES

# A DLL's static constructors would never run.
for want in pass fail; do
  initialiser=1
  [ $want = fail ] && initialiser='Value()'
  printf 'int Value() { return 1; }\nint Global = %s;\nextern "C" int Use() { return Global; }\n' "$initialiser" > "$tmp/c.cpp"
  "$cc" -x c++ -O2 -shared -nostdlib -Wl,--entry,_Use "$tmp/c.cpp" -o "$tmp/c.dll" ||
    { echo "FAILED: cannot link a DLL with an initialiser $initialiser"; failures=$((failures + 1)); continue; }
  expect $want "DLL with a global initialised by $initialiser" bash "$here/check_no_constructors.sh" "${objdump%objdump}nm" "$tmp/c.dll"
done

[ $failures = 0 ] && echo "instruction scan, import check and constructor check: every fixture as expected"
exit $(( failures > 0 ))
