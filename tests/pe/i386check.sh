#!/usr/bin/env bash
# Fails when a file's code holds an instruction the 80386 lacks: the title's
# machines run from a 386DX (Windows 95) and a 486 (NT 4.0) up, and any newer
# instruction raises an invalid-opcode fault in the host's process there.
#   i386check.sh OBJDUMP FILE
# Prints one line per offending instruction.
set -euo pipefail
objdump=$1 file=$2

listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
"$objdump" -d --no-show-raw-insn "$file" > "$listing" 2>&1 \
  || { echo "FAIL: cannot disassemble $file"; exit 1; }

# 486: bswap, cmpxchg, xadd, invd, wbinvd, invlpg. Pentium: cmpxchg8b, cpuid,
# rdtsc, rdmsr, wrmsr, rsm. P6 and later: cmov, fcmov, f(u)comi, rdpmc, ud2,
# long NOPs (0f 1f), sysenter/sysexit, endbr32, fisttp, and every MMX, SSE
# and AVX instruction, which name an mm/xmm/ymm register or are listed below.
status=0
awk -v file="$file" '
  BEGIN {
    bad = "^(bswap|cmpxchg.*|xadd.*|invd|wbinvd|invlpg|cpuid|rdtsc|rdtscp|rdmsr|wrmsr|rsm|" \
          "rdpmc|cmov.*|fcmov.*|fcomi|fcomip|fucomi|fucomip|ud0|ud1|ud2|ud2a|ud2b|nopl|nopw|" \
          "sysenter|sysexit|syscall|sysret|endbr32|endbr64|fisttp.*|emms|femms|" \
          "ldmxcsr|stmxcsr|fxsave|fxrstor|xsave.*|xrstor.*|sfence|lfence|mfence|clflush.*|" \
          "movnti|prefetch.*|monitor|mwait|popcnt.*|lzcnt.*|tzcnt.*|movbe.*|crc32.*|" \
          "rdrand|rdseed)$"
  }
  /^[ \t]*[0-9a-f]+:\t/ {
    line = $0
    sub(/^[ \t]*[0-9a-f]+:\t/, "", line)
    gsub(/<[^>]*>/, "", line)            # symbol names are not instructions
    n = split(line, word, /[ \t,]+/)
    for (i = 1; i <= n; i++) {
      w = word[i]
      if (w ~ bad || w ~ /%(mm|xmm|ymm|zmm)[0-9]/) { print "FAIL: " file ": " $0; found = 1; break }
    }
  }
  END { exit found }
' "$listing" || status=$?
[ $status -ne 0 ] || echo "ok: $file holds 80386 instructions only"
exit $status
