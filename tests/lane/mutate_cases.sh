#!/usr/bin/env bash
# scripts/mutate.py on a small project of its own (shell files, their tests
# in a CTest tree whose labels say what each covers, a base commit and a
# change; C++ slips listed, and built by a stand-in): a mutant a test kills
# is reported killed, one in a function no test calls survives and is listed
# with its line; each file's mutants run the tests labelled with the file,
# else with its folder, those --first names before the others, and a script
# rebuilds nothing; a C++ mutant that builds the same programs runs no test;
# --again runs an earlier run's survivors alone, wherever their lines moved,
# and --resume those no earlier run gave a verdict; the count is bounded
# and the order seeded; a test past its timeout is stopped with all it
# started; the file is back as it was after a run, after Ctrl-C, TERM and
# HUP, and, on the next run, after a run killed outright, whoever has its pid
# since; a second run beside the first leaves the first's file alone; a link
# to a file outside the checkout is never written. No Wine. Collects every failure.
#   mutate_cases.sh MUTATE_PY PYTHON
source "$(dirname "$0")/case.sh"
[ $# -eq 2 ] || { echo "usage: mutate_cases.sh MUTATE_PY PYTHON" >&2; exit 2; }
mutate=$1 python=$2
repo=$work/repo
mkdir -p "$repo/scripts" "$repo/tests"
cd "$repo" || exit 1
git init -q -b main . && git config user.email case@example.invalid && git config user.name case
echo base > README
printf 'first() { echo 1; }\nsecond() { echo 2; }\nthird() { echo 3; }\na=1\nb=2\nc=3\n' > scripts/base.sh
git add README scripts/base.sh && git commit -qm base
git checkout -q -b change
cat > scripts/calc.sh <<'SH'
clamp() {
  if [ "$1" -gt 10 ]; then echo 10; return; fi
  echo "$1"
}
unused() {
  echo $(($1 + 1))
}
SH
cat > tests/calc_test.sh <<'SH'
source scripts/calc.sh
[ "$(clamp 3)" = 3 ] && [ "$(clamp 11)" = 10 ]
SH
# The lane's test list as mutate.py reads it: calc.sh's own test, one for the
# folder (it notes that it ran), and one that needs a fixture, as the lane's
# Wine tests do.
cat > CMakeLists.txt <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(cases LANGUAGES NONE)
enable_testing()
add_test(NAME case.calc COMMAND bash tests/calc_test.sh WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(case.calc PROPERTIES LABELS "scripts;scripts/calc.sh")
# A second test of calc.sh, which notes each run and fails while asked to.
add_test(NAME case.calc-late COMMAND sh -c "echo ran >> late-ran; [ ! -e late-fails ]"
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(case.calc-late PROPERTIES LABELS "scripts;scripts/calc.sh")
add_test(NAME case.folder COMMAND touch ${CMAKE_BINARY_DIR}/folder-ran)
set_tests_properties(case.folder PROPERTIES LABELS scripts)
add_test(NAME case.lane.start COMMAND true)
set_tests_properties(case.lane.start PROPERTIES FIXTURES_SETUP lane)
add_test(NAME case.lane COMMAND true)
set_tests_properties(case.lane PROPERTIES LABELS "scripts;scripts/lane.sh" FIXTURES_REQUIRED lane)
CMAKE
printf 'echo lane\necho started\n' > scripts/lane.sh
echo 'echo other' > scripts/other.sh
git add . && git commit -qm change
# Ninja, which the lane installs; make may be missing.
cmake -G Ninja -S . -B build/x64 > "$work/cmake.txt" 2>&1 || fail "the case's test tree did not configure: $(cat "$work/cmake.txt")"
original=$(cat scripts/calc.sh)
# A script is never built: a build that leaves a mark shows one.
m() { "$python" "$mutate" --build 'touch build/built' "$@"; }
test='bash tests/calc_test.sh'

# Every mutant of calc.sh, in the seeded order, with its labelled tests.
m --only scripts/calc.sh --max 0 > "$work/all.txt" 2>&1
status=$?
[ $status -eq 0 ] || fail "the run ended with exit $status: $(cat "$work/all.txt")"
# Negated, the guard answers 10 for 3: the test fails.
grep -qE '^killed +scripts/calc.sh:2  negate the condition: if ! \[' "$work/all.txt" ||
  fail "the negated guard is not reported killed: $(cat "$work/all.txt")"
grep -qF 'survived  scripts/calc.sh:6  move 1 to 2: echo $(($1 + 2))' "$work/all.txt" ||
  fail "the number moved in the function no test calls is not reported a survivor: $(cat "$work/all.txt")"
grep -qE '^  scripts/calc.sh:6  move 1 to 2' "$work/all.txt" || fail "the survivor is not in the closing list"
grep -qF 'scripts/calc.sh:6  move 1 to 0: echo $(($1 + 0))' "$work/all.txt" || fail "no number was moved down to 0"
grep -qE 'move 1 to 2: .*\$2' "$work/all.txt" && fail "a positional parameter was taken for a number"
[ ! -e build/built ] || fail "a shell file's mutant was built"
[ ! -e build/x64/folder-ran ] || fail "calc.sh's mutants ran the folder's test beside the file's own"
[ "$(cat scripts/calc.sh)" = "$original" ] || fail "scripts/calc.sh is not back as it was after the run"
[ -z "$(git status --porcelain --untracked-files=no)" ] || fail "the checkout is not clean after the run"

# --first: the tests it names run first, and the others only for a mutant
# they did not kill, which a failure there kills; no verdict changes.
rm -f build/x64/late-ran
m --only scripts/calc.sh --max 0 --first '^case\.calc$' > "$work/first.txt" 2>&1
[ "$(grep -E '^(killed|survived) ' "$work/first.txt")" = "$(grep -E '^(killed|survived) ' "$work/all.txt")" ] ||
  fail "--first changed a verdict: $(cat "$work/first.txt")"
survivors=$(grep -c '^survived ' "$work/all.txt")
[ "$(cat build/x64/late-ran 2> /dev/null | wc -l)" -eq "$survivors" ] ||
  fail "the later test ran $(cat build/x64/late-ran 2> /dev/null | wc -l) times, not once for each of the $survivors mutants the first did not kill"
: > build/x64/late-fails
m --only scripts/calc.sh --max 0 --first '^case\.calc$' > "$work/late.txt" 2>&1
rm -f build/x64/late-fails build/x64/late-ran
[ "$(grep -c '^killed ' "$work/late.txt")" -eq "$(grep -cE '^(killed|survived) ' "$work/all.txt")" ] ||
  fail "a mutant that only the later test kills survived: $(cat "$work/late.txt")"
m --list --first x --tests y > "$work/both.txt" 2>&1 && fail "--first beside --tests was taken"
m --list --only scripts/calc.sh --first 'late' > "$work/order.txt" 2>&1
grep -qxF '  scripts/calc.sh: tests ^(case\.calc-late)$, then ^(case\.calc)$' "$work/order.txt" ||
  fail "--first's tests are not listed before the others: $(cat "$work/order.txt")"

# --again: only the mutants an earlier run's output says survived, found
# again after a line above them moved them down.
sed -i '1i # calc' scripts/calc.sh
m --only scripts/calc.sh --max 0 --again "$work/all.txt" > "$work/again.txt" 2>&1
git checkout -q scripts/calc.sh
[ "$(grep -E '^(killed|survived) ' "$work/again.txt" | sed 's/:[0-9]* / /' | sort)" = \
  "$(grep -E '^survived ' "$work/all.txt" | sed 's/:[0-9]* / /' | sort)" ] ||
  fail "--again ran other mutants than the survivors: $(cat "$work/again.txt")"
grep -qF 'survived  scripts/calc.sh:7  move 1 to 2' "$work/again.txt" || fail "--again did not follow a survivor's line down"
# --resume: a pass goes on with the mutants no earlier run gave a verdict,
# whichever verdict it was, wherever their lines moved since.
mutants() { sed -nE 's/^(killed|survived|not built|unchanged|no test) +//; T; s/:[0-9]+  /  /; p' "$@" | sort -u; }
printf '%s\n' killed survived 'not built' unchanged 'no test' > "$work/words.txt"
grep -E '^(killed|survived) ' "$work/all.txt" | head -n 5 | sed -E 's/^[a-z]+ +//' | paste "$work/words.txt" - |
  awk -F '\t' '{ printf "%-9s %s\n", $1, $2 }' > "$work/early.txt"
head -n 2 "$work/early.txt" > "$work/early1.txt" && tail -n 3 "$work/early.txt" > "$work/early2.txt"
sed -i '1i # calc' scripts/calc.sh
m --only scripts/calc.sh --max 0 --resume "$work/early1.txt" "$work/early2.txt" > "$work/resumed.txt" 2>&1
git checkout -q scripts/calc.sh
[ "$(mutants "$work/resumed.txt")" = "$(comm -23 <(mutants "$work/all.txt") <(mutants "$work/early.txt"))" ] &&
  [ "$(mutants "$work/early.txt" | wc -l)" -eq 5 ] ||
  fail "--resume did not run each mutant without a verdict: $(cat "$work/early.txt" "$work/resumed.txt")"

# The wrapper only where a test needs the lane started.
printf 'touch build/wrapped; exec "$@"\n' > "$work/wrap.sh"
rm -f build/wrapped
m --only scripts/calc.sh --max 1 --wrapper "bash $work/wrap.sh" > "$work/nowrap.txt" 2>&1
[ ! -e build/wrapped ] || fail "the wrapper ran for tests that start no lane"
m --only scripts/lane.sh --max 1 --wrapper "bash $work/wrap.sh" > "$work/wrap.txt" 2>&1
[ -e build/wrapped ] || fail "the wrapper did not run for a test that starts the lane: $(cat "$work/wrap.txt")"
# A wrapper's wait (for a free Wine slot) is no time the test takes.
printf 'sleep 4; exec "$@"\n' > "$work/slow.sh"
m --only scripts/lane.sh --max 2 --timeout 2 --wrapper "bash $work/slow.sh" > "$work/slow.txt" 2>&1
[ "$(grep -cE '^survived ' "$work/slow.txt")" -eq 2 ] || fail "a wrapper's wait was taken for the test's time: $(cat "$work/slow.txt")"
# But a test under the wrapper that runs past its timeout is stopped all the same.
m --only scripts/lane.sh --max 1 --timeout 2 --wrapper "bash $work/wrap.sh" --test 'sleep 6' > "$work/wrapslow.txt" 2>&1
grep -qE '^killed ' "$work/wrapslow.txt" || fail "a test past its timeout under the wrapper was not stopped: $(cat "$work/wrapslow.txt")"
# A file no test covers: its mutants are listed as such, never run as passed.
mkdir -p tools && echo 'echo $((2 + 2))' > tools/alone.sh
m --only tools/ --max 0 > "$work/alone.txt" 2>&1
grep -qE '^no test +tools/alone.sh:1 ' "$work/alone.txt" || fail "an uncovered file's mutant is not told apart: $(cat "$work/alone.txt")"
grep -qE '^survived +tools/' "$work/alone.txt" && fail "an uncovered file's mutant counts as a survivor of its tests"
rm -rf tools
# A C++ mutant whose build makes the same programs as the unchanged sources
# runs no test: here a static_assert's, whose line the stand-in build leaves
# out. It stamps the link's time where a PE file has its time and checksum.
# The test writes a program into a Wine prefix of the tree, as the lane's tests
# do: no build output, so no reason to run the tests of the mutants after it.
mkdir -p widget && printf 'static_assert(2 > 1);\nint half(int n) { return n / 2; }\n' > widget/sum.h
cat > "$work/link.py" <<'PY'
import struct, time
code = b"".join(line for line in open("widget/sum.h", "rb") if not line.startswith(b"static_assert"))
head = bytearray(0x40 + 92)
head[:2], head[0x3C:0x40], head[0x40:0x44] = b"MZ", struct.pack("<I", 0x40), b"PE\0\0"
stamp = struct.pack("<I", time.time_ns() & 0xFFFFFFFF)
head[0x48:0x4C] = head[0x40 + 88:0x40 + 92] = stamp
open("build/x64/sum.exe", "wb").write(bytes(head) + code)
PY
mkdir -p build/x64/pfx/drive_c
m --build "$python $work/link.py" --tests case.sum \
  --test 'echo ran >> build/x64/sum-ran; date +%N > build/x64/pfx/drive_c/x.exe; grep -q "n / 2;" widget/sum.h' \
  --only widget/ --max 0 > "$work/same.txt" 2>&1
grep -qE '^unchanged +widget/sum.h:1 ' "$work/same.txt" &&
  ! grep -E '^(unchanged +widget/sum.h:2|(killed|survived|not built|no test) +widget/sum.h:1) ' "$work/same.txt" ||
  fail "only the static_assert's mutants should build unchanged: $(cat "$work/same.txt")"
[ "$(wc -l < build/x64/sum-ran)" -eq "$(grep -cE '^[a-z ]+ +widget/sum.h:2 ' "$work/same.txt")" ] ||
  fail "tests ran for a mutant that built unchanged: $(wc -l < build/x64/sum-ran) runs; $(cat "$work/same.txt")"
grep -qE "^mutate: [0-9]+ mutants, .*, $(grep -c '^unchanged ' "$work/same.txt") built unchanged," "$work/same.txt" ||
  fail "the summary does not count the mutants that built unchanged: $(tail -n 3 "$work/same.txt")"
# The unchanged sources must build, or no mutant can be held against them.
status=0
m --build false --tests case.sum --test true --only widget/ --max 1 > "$work/nobase.txt" 2>&1 || status=$?
[ $status -eq 1 ] || fail "a run whose unchanged sources do not build ended with exit $status, not 1: $(cat "$work/nobase.txt")"
grep -q 'the unchanged sources do not build' "$work/nobase.txt" || fail "no word of the build that failed: $(cat "$work/nobase.txt")"
rm -rf widget build/x64/sum.exe build/x64/sum-ran build/x64/pfx

# The case's sleep still running: not a zombie that init has yet to reap,
# nor another process that has the pid since.
alive() { ps -o stat=,args= -p "$1" 2> /dev/null | grep -qE '^[^Z]\S*\s+sleep 60$'; }

# A test that outlives --timeout is stopped with all it started, at once: a
# TERM first, to let it clean up, then a KILL for what ignores the TERM. Its
# mutant counts as killed.
began=$SECONDS
m --test 'trap "sleep 0.5; touch build/termed; exit 1" TERM; (trap "" TERM; exec sleep 60) & echo $! > build/child.pid; wait' \
  --timeout 1 --max 1 > "$work/timeout.txt" 2>&1
[ $((SECONDS - began)) -lt 9 ] || fail "a test past its timeout was waited for: $((SECONDS - began)) s"
grep -qE '^killed ' "$work/timeout.txt" || fail "a test past its timeout did not kill its mutant: $(cat "$work/timeout.txt")"
[ -e build/termed ] || fail "a test past its timeout got no TERM to clean up"
child=$(cat build/child.pid 2> /dev/null)
if [ -z "$child" ]; then
  fail "the timed-out test never started its child"
elif alive "$child"; then
  fail "a child of the test past its timeout is still running"
  kill -KILL "$child"
fi
rm -f build/child.pid build/termed

# At most --max mutants, in an order that the seed fixes.
m --test "$test" --max 2 > "$work/two.txt" 2>&1
[ "$(grep -cE '^(killed|survived|not built) ' "$work/two.txt")" -eq 2 ] || fail "--max 2 ran: $(cat "$work/two.txt")"
m --list --seed 7 > "$work/seed7a.txt" 2>&1
m --list --seed 7 > "$work/seed7b.txt" 2>&1
m --list --seed 8 > "$work/seed8.txt" 2>&1
cmp -s "$work/seed7a.txt" "$work/seed7b.txt" || fail "the same seed gave two orders"
cmp -s "$work/seed7a.txt" "$work/seed8.txt" && fail "two seeds gave the same order"

# A run whose mutant's test is running: started as itself, so that the
# signals reach it and not a subshell. Waits for the test to start.
start_run() {
  rm -f build/test.pid
  (exec "$python" "$mutate" --only scripts/calc.sh --test 'echo $$ > build/test.pid; exec sleep 60' --max 1) \
    > "$1" 2>&1 &
  runner=$!
  for _ in $(seq 100); do [ -s build/test.pid ] && break; sleep 0.1; done
  [ -s build/test.pid ] || fail "the test of the run in $1 never started"
}
stop_test() {
  local test_pid
  test_pid=$(cat build/test.pid 2> /dev/null)
  if [ -n "$test_pid" ] && alive "$test_pid"; then
    fail "$1"
    kill "$test_pid"
  fi
  rm -f build/test.pid
}

# Ctrl-C, TERM or HUP while a mutant's test runs: the file is put back and the test stopped.
for signal in INT TERM HUP; do
  start_run "$work/$signal.txt"
  kill -"$signal" "$runner"
  wait "$runner"
  status=$?
  [ $status -eq 130 ] || fail "a run stopped by $signal ended with exit $status: $(cat "$work/$signal.txt")"
  [ "$(cat scripts/calc.sh)" = "$original" ] || fail "scripts/calc.sh is not back as it was after $signal"
  stop_test "the mutant's test is still running after $signal"
done

# Two runs at once: the second refuses, naming the first, while the first
# holds its mutant in the file, and takes nothing of it for the original.
start_run "$work/first.txt"
m --test "$test" --max 100 > "$work/second.txt" 2>&1
status=$?
[ $status -eq 1 ] && grep -qF "another run (pid $runner) is changing" "$work/second.txt" ||
  fail "a second run beside the first ended with exit $status: $(cat "$work/second.txt")"
[ "$(cat scripts/calc.sh)" != "$original" ] || fail "the second run put back the first run's file while it ran"
kill -INT "$runner"
wait "$runner"
[ "$(cat scripts/calc.sh)" = "$original" ] || fail "scripts/calc.sh is not back after two runs at once"
[ -z "$(find build/mutate -mindepth 1 -maxdepth 1 -name '*copy*')" ] || fail "a saved copy is left after two runs at once: $(ls build/mutate/)"
stop_test "the first run's test is still running"

# A run killed outright leaves the mutant in place; the next run puts the
# file back first, whatever process has the dead run's pid since, another
# user's included.
sleep 60 &
ours=$!
others=
if [ "$(id -u)" -eq 0 ] && setpriv --reuid=65534 --regid=65534 --clear-groups true 2> /dev/null; then
  setpriv --reuid=65534 --regid=65534 --clear-groups sleep 60 &
  others=$!
else
  echo "skipped: a note naming another user's process (not root, or no setpriv)"
fi
for holder in $ours $others; do
  start_run "$work/kill.txt"
  kill -KILL "$runner"
  wait "$runner" 2> /dev/null
  # Nothing stops the test of a run killed outright.
  kill "$(cat build/test.pid)" 2> /dev/null
  [ "$(cat scripts/calc.sh)" != "$original" ] || fail "the killed run left no mutant: the recovery case shows nothing"
  # The pid taken since by another process.
  { echo "$holder"; tail -n +2 build/mutate/changed.note; } > "$work/note"
  cat "$work/note" > build/mutate/changed.note
  m --list > "$work/recover.txt" 2>&1
  grep -q 'put back scripts/calc.sh' "$work/recover.txt" ||
    fail "the next run did not put the file back, the dead run's pid being $holder's: $(cat "$work/recover.txt")"
  [ "$(cat scripts/calc.sh)" = "$original" ] || fail "scripts/calc.sh is not back as it was after the next run"
done
kill $ours $others 2> /dev/null
wait $ours $others 2> /dev/null
# The slips each kind of line gets, listed in one run (the case builds
# nothing). C++: a text in a comment or in quotes stays as it is; a sibling
# function that takes as many arguments is called in place of the one named.
mkdir -p rt
cat > rt/calc.cpp <<'CPP'
int Clamp(int v) {
    if (v > 10 && v != 99) return 10;  // "v > 10" stays as it is in a text
    if (Name(v) == "a\"b" && v < 3) return 3;
    return v;
}
int StopServer(int a) { return a; }
int StopLater(int a);  // defined elsewhere
int StopNothing() { return 0; }
int StopBoth(int a, int b) { return a + b; }
int StopWindow(int a) { return a + 1; }
int Stop() {
    StopServer(1);
    StopBoth(1,
             2);
    StopBoth(Clamp(1), 2);
    return 0;
}
CPP
# Python: no slip into a text of several lines; the code after it gets them, and the
# code after three quotes within a string too.
cat > scripts/calc.py <<'PY'
"""A text of several lines:
x = 1 if y == 2 else 3
"""
x = 1


def f(y):
    if y == 1:
        return 2
for number in (signal.SIGINT, signal.SIGTERM):
    run(["git", "diff", "--no-color", base])
signal.signal(signal.SIGHUP, on_signal)
stop = number == signal.SIGTERM or number == signal.SIGINT
run(["--quiet", "x", "--last"])
table = {
    "a": 1}
quotes = ('"""', "'''")
last = 5 if quotes else 6
note = """first
    y == 2 and 3 > 1"""
z = 7
PY
# Shell: no slip into a here-document; the code after it gets them.
cat > scripts/here.sh <<'SH'
[ "$b" -eq 2 ] || exit 1
cat <<TEXT
[ 1 -eq 1 ]
[ 2 -eq 2 ]
TEXT
[ "$a" -eq 1 ] && echo one
SH
# Shell: an option word dropped, with its value too; a signal dropped from a
# trap of several; two neighbouring statements swapped; a sibling function or
# script called in place of the one named (the copy-paste slip).
cat > scripts/slips.sh <<'SH'
start_xorg() { Xorg :1 -nolisten unix -noreset; }
start_wayland() { bwrap --new-session --die-with-parent true; }
stop_all() {
  trap 'stop; exit 130' INT HUP
  trap run_steps EXIT
  if [ -f "$dir" ]; then start_xorg "$dir"; fi
  bash cmake/xdisplay.sh stop "$dir"
  bash cmake/wayland-display.sh stop "$dir"
  # stop the rest
  stop_all  # as start_xorg does, unlike notes.sh
  ls "$dir" |
    sort -r
  ls -l > "$dir/list"
  ls "$dir" | grep -v old
  python3 tools/notes.py
  up_one
  (
    cd "$dir"
  ) > "$dir/log"
  bwrap --unshare-all \
    --die-with-parent true
  test -n "$dir" || return
  [ -d "$dir" ] && rm -r "$dir"
  sort -k 2
  log_begin
  bash cmake/one.sh
  bash cmake/two.sh
  mutter --wayland \
    --headless |
    cat
}
start_weston() { weston; }
up_one() { :; }
up_two() { :; }
log_begin() { :; }
log_end() { :; }
start_mutter() { mutter; }
SH
printf 'a=1\nb=2' > scripts/pair.sh
# A one-line change to a file the base has: that line alone, and a swap with
# the statement before it and after it.
sed -i 's/echo 2/echo 22/; s/^b=2$/b=22/' scripts/base.sh
# A link in scripts/ to a file elsewhere is no file of the checkout: never changed.
printf '[ "$1" -eq 1 ] && echo one\n' > "$work/outside.sh"
ln -s "$work/outside.sh" scripts/linked.sh
m --list --max 0 > "$work/list.txt" 2>&1
grep -q 'scripts/linked.sh:' "$work/list.txt" && fail "a link to a file outside the checkout got mutants"
grep -qE '^(killed|survived|not built|no test) +tests/|  tests/' "$work/list.txt" &&
  fail "a file outside the mutated folders was mutated"
# Which tests each file gets: its own label, else its folder's.
while IFS='|' read -r file tests; do
  grep -qxF "  $file: tests $tests" "$work/list.txt" || fail "$file is not tested by $tests: $(grep "$file:" "$work/list.txt")"
done <<'ROWS'
scripts/calc.sh|^(case\.calc|case\.calc-late)$
scripts/lane.sh|^(case\.lane)$
scripts/other.sh|^(case\.calc|case\.calc-late|case\.folder|case\.lane)$
ROWS
comment='  // "v > 10" stays as it is in a text'
while IFS= read -r want; do
  grep -qxF "    + $want" "$work/list.txt" || fail "no mutant: $want"
done <<CASES
if (!(v > 10 && v != 99)) return 10;$comment
return 10;$comment
// if (v > 10 && v != 99) return 10;$comment
if (v > 10 || v != 99) return 10;$comment
if (v >= 10 && v != 99) return 10;$comment
if (v > 11 && v != 99) return 10;$comment
if (v > 10 && v == 99) return 10;$comment
if (Name(v) == "a\\"b" || v < 3) return 3;
StopWindow(1);
// StopServer(1);
x = 2
x = 0
pass  # x = 1
if not (y == 1):
if y != 1:
for number in (signal.SIGTERM):
for number in (signal.SIGINT):
run(["git", "diff", base])
run(["x", "--last"])
run(["--quiet", "x"])
start_xorg() { Xorg :1 -noreset; }
start_xorg() { Xorg :1 unix -noreset; }
start_wayland() { bwrap --die-with-parent true; }
trap 'stop; exit 130' HUP
trap 'stop; exit 130' INT
if [ -f "\$dir" ]; then start_wayland "\$dir"; fi
if [ -f "\$dir" ]; then start_weston "\$dir"; fi
bash cmake/wayland-display.sh stop "\$dir"
bash cmake/xdisplay.sh stop "\$dir"
bash cmake/wayland-display.sh stop "\$dir" / bash cmake/xdisplay.sh stop "\$dir"
sort
ls "\$dir" | grep old
true
[ -d "\$dir" ] && rm "\$dir"
CASES
grep -qF '"v >= 10"' "$work/list.txt" && fail "a text in a comment was changed"
grep -qE 'rt/calc.cpp:(1|2)  drop the statement' "$work/list.txt" &&
  fail "a guard or a function's head got a dropped statement too"
grep -qE '\+ Stop(Both|Nothing)\(1\);' "$work/list.txt" && fail "a sibling that takes other arguments was called"
grep -qxF '    - bash cmake/xdisplay.sh stop "$dir" / bash cmake/wayland-display.sh stop "$dir"' "$work/list.txt" ||
  fail "a swap does not show the two lines it swaps"
grep -qE '\+ +Stop(Server|Window)\(Clamp' "$work/list.txt" && fail "a call's arguments were miscounted"
grep -qF '+ StopLater(1);' "$work/list.txt" && fail "a function the file only declares was called as a sibling"
grep -qxF '    + : # ls "$dir" |' "$work/list.txt" && fail "the first line of a pipe over two lines was dropped alone"
grep -qF 'pass  # table = {' "$work/list.txt" && fail "the first line of a Python statement over two lines was dropped alone"
grep -qE '^    \+ .*(/ # stop the rest|# stop the rest /)' "$work/list.txt" && fail "a comment was swapped as a statement"
grep -q 'drop the option :1' "$work/list.txt" && fail "a word that is no option was dropped as one"
grep -qE 'drop the option -n( and its value)?$' "$work/list.txt" && fail "an operator of test was dropped as an option"
grep -q 'drop the option -l and its value' "$work/list.txt" && fail "a redirection was taken for an option's value"
grep -qE 'call (xdisplay.sh for xdisplay.sh|notes.py for)' "$work/list.txt" && fail "a script was called for itself or for one of another kind"
grep -q 'call one.sh for xdisplay.sh' "$work/list.txt" && ! grep -q 'call two.sh for xdisplay.sh' "$work/list.txt" ||
  fail "a script's call was not turned into the two nearest others, no more"
grep -q 'call up_two for up_one' "$work/list.txt" && fail "names that share no part of three letters were taken for siblings"
grep -q 'call log_end for log_begin' "$work/list.txt" || fail "names that share a part of three letters were not taken for siblings"
grep -q 'drop the option -k and its value' "$work/list.txt" || fail "an option and its value at the end of a line were not dropped together"
grep -q 'drop the option --headless' "$work/list.txt" ||
  fail "an option that opens a line, the line ending in a pipe, was not dropped"
grep -q 'call start_weston for start_xorg' "$work/list.txt" && ! grep -q 'call start_mutter for start_xorg' "$work/list.txt" ||
  fail "a function's call was not turned into the two nearest siblings, no more"
[ "$(grep -c 'scripts/pair.sh:1  swap with the next statement' "$work/list.txt")" -eq 1 ] ||
  fail "a file's first two lines were not swapped, or swapped twice"
grep -q 'scripts/pair.sh:0 ' "$work/list.txt" && fail "a file's last line was swapped with its first"
grep -qxF '    + : # ) > "$dir/log"' "$work/list.txt" && fail "the end of a subshell was dropped as a statement"
grep -qE '^    \+ int Stop[A-Za-z]+\(int a\) \{ return a; \}' "$work/list.txt" &&
  fail "a function's own definition was renamed as a call of it"
grep -qF '// 2);' "$work/list.txt" && fail "the end of a statement of several lines was dropped alone"
grep -q 'signal.signal(on_signal)' "$work/list.txt" && fail "the one signal a call names was dropped"
grep -q 'drop signal.SIG[A-Z]*$' "$work/list.txt" || fail "no signal was dropped from a tuple: $(tail -3 "$work/list.txt")"
grep -qE '^    \+ stop = .*== *(or|$)' "$work/list.txt" && fail "a signal that is no item of a tuple was dropped"
grep -qE '^    \+ .*(# as start_wayland|unlike (xdisplay|wayland-display)\.sh|cmake/notes\.sh)' "$work/list.txt" &&
  fail "a name in a comment was taken for a call, or a script it names for a sibling"
grep -q 'scripts/here.sh:2  swap with the next' "$work/list.txt" && fail "a line was swapped with a here-document's text"
grep -q 'scripts/calc.py:[23] ' "$work/list.txt" && fail "a slip went into a Python text"
grep -q 'scripts/calc.py:18 ' "$work/list.txt" ||
  fail "the code after three quotes within a string got no mutant: they were taken for a text's start"
grep -q 'scripts/calc.py:20 ' "$work/list.txt" && fail "a slip went into a Python text's last line"
grep -q 'scripts/calc.py:21 ' "$work/list.txt" || fail "the line after a Python text got no mutant"
grep -qE 'scripts/here.sh:(3|4) ' "$work/list.txt" && fail "a slip went into a here-document"
[ "$(grep -cxF '    + : # [ "$b" -eq 2 ] || exit 1' "$work/list.txt")" -eq 1 ] ||
  fail "a guard dropped and the same line dropped as a statement are not one mutant"
grep -q 'scripts/here.sh:6  swap' "$work/list.txt" || fail "the line after a here-document got no mutant"
grep -q 'scripts/here.sh:1  swap with the next' "$work/list.txt" || fail "a new file's first line was not swapped with the next"
grep -qE 'scripts/slips.sh:5  drop EXIT' "$work/list.txt" && fail "the only signal of a trap was dropped"
grep -qE 'scripts/slips.sh:6  drop the option -f' "$work/list.txt" && fail "a test's operator was taken for an option"
grep -q 'scripts/base.sh:2  move 22 to 23' "$work/list.txt" || fail "the one changed line got no mutant"
grep -qE 'scripts/base.sh:(1|3|4|6)  [^s]' "$work/list.txt" && fail "lines the change did not touch got mutants"
for number in 4 5; do
  grep -q "scripts/base.sh:$number  swap with the next statement" "$work/list.txt" ||
    fail "the changed line 5 was not swapped with line $number's neighbour"
done
# Each Python mutant is still Python: a test that only parses the file lets every one survive.
m --build true --test "$python"' -c "import ast; ast.parse(open(\"scripts/calc.py\").read())"' --only scripts/calc.py \
  --max 0 > "$work/pyrun.txt" 2>&1
grep -qE '^(killed|not built)' "$work/pyrun.txt" &&
  fail "a Python mutant is no longer Python: $(grep -E '^(killed|not built)' "$work/pyrun.txt")"
git checkout -q scripts/base.sh
rm -rf rt scripts/calc.py scripts/here.sh scripts/slips.sh scripts/linked.sh scripts/pair.sh

finish "mutate.py: killed and surviving mutants told apart, each file's own tests, the file put back every time"
