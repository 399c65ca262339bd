#!/usr/bin/env bash
# The instruction check against one-instruction objects: each newer
# instruction must be caught, and the 80386 instructions a compiler emits
# must pass. Collects every failure.
#   i386check_cases.sh OBJDUMP CC
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
objdump=$1 cc=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# expect (newer|386) instruction
while IFS='|' read -r expect insn; do
  [ -n "$expect" ] || continue
  printf '\t.text\n\t%s\n\tret\n' "$insn" > "$work/case.s"
  if ! "$cc" -c -o "$work/case.o" "$work/case.s" 2> "$work/as.log"; then
    fail "cannot assemble '$insn': $(cat "$work/as.log")"; continue
  fi
  bash "$here/i386check.sh" "$objdump" "$work/case.o" > "$work/check.log"
  status=$?
  case "$expect:$status" in
    newer:0) fail "'$insn' was not caught" ;;
    386:0|newer:*) ;;
    386:*) fail "'$insn' was refused: $(cat "$work/check.log")" ;;
  esac
done <<'CASES'
newer|cmovs %edx,%eax
newer|cmovne (%ecx),%eax
newer|fcmovb %st(1),%st
newer|fcomip %st(1),%st
newer|fucomi %st(1),%st
newer|bswap %eax
newer|cmpxchg %ecx,(%edx)
newer|lock cmpxchg8b (%esi)
newer|xadd %eax,(%ecx)
newer|cpuid
newer|rdtsc
newer|rdmsr
newer|rdpmc
newer|sysenter
newer|sysexit
newer|nopl 0x0(%eax)
newer|nopw %cs:0x0(%eax,%eax,1)
newer|endbr32
newer|ud2
newer|emms
newer|movd %eax,%mm0
newer|paddb %mm1,%mm0
newer|movaps %xmm1,%xmm0
newer|pxor %xmm0,%xmm0
newer|cvtsi2sd %eax,%xmm0
newer|ldmxcsr (%eax)
newer|prefetchnta (%eax)
newer|sfence
newer|fisttpl (%eax)
newer|invlpg (%eax)
newer|wbinvd
386|movzbl (%ecx),%eax
386|movsbl %al,%edx
386|setne %al
386|imul $12,%ecx,%eax
386|shld $3,%edx,%eax
386|bt %ecx,%eax
386|bsf %ecx,%eax
386|rep movsb %ds:(%esi),%es:(%edi)
386|lock incl (%eax)
386|enter $8,$0
386|leave
386|xchg %ax,%ax
386|fucompp
386|fnstsw %ax
386|sahf
386|cltd
386|idivl (%ecx)
CASES

finish "every newer instruction caught, every 80386 one passed"
