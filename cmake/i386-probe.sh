#!/bin/sh
# Writes the smallest static i386 Linux program: it exits with code 0. The
# i686 lane runs it to learn how this machine runs i386 programs.
#   i386-probe.sh OUTPUT
set -eu
# ELF header: 32-bit, little-endian, executable, machine 3 (i386), entry 0x08048054.
# One loadable segment: the whole 91-byte file at 0x08048000, read and execute.
# Code: xor ebx,ebx; xor eax,eax; inc eax; int 0x80 (exit(0)).
printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000' > "$1.new"
printf '\002\000\003\000\001\000\000\000\124\200\004\010\064\000\000\000' >> "$1.new"
printf '\000\000\000\000\000\000\000\000\064\000\040\000\001\000\000\000\000\000\000\000' >> "$1.new"
printf '\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010' >> "$1.new"
printf '\133\000\000\000\133\000\000\000\005\000\000\000\000\020\000\000' >> "$1.new"
printf '\061\333\061\300\100\315\200' >> "$1.new"
chmod +x "$1.new"
mv "$1.new" "$1"
