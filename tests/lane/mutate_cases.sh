#!/usr/bin/env bash
# scripts/mutate.py on a small project of its own (a shell file and its test,
# a base commit and a change; C++ slips are listed only): a mutant a test
# kills is reported killed, one in a function no test calls survives and is
# listed with its line; the count is bounded and the order seeded; the file
# is back as it was after a run, after Ctrl-C, and, on the next run, after a
# run killed outright. No Wine. Collects every failure.
#   mutate_cases.sh MUTATE_PY
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
[ $# -eq 1 ] || { echo "usage: mutate_cases.sh MUTATE_PY" >&2; exit 2; }
mutate=$1
work=$(mktemp -d) || exit 1
at_exit rm -rf "$work"
repo=$work/repo
mkdir -p "$repo/scripts" "$repo/tests"
cd "$repo" || exit 1
git init -q -b main . && git config user.email case@example.invalid && git config user.name case
echo base > README
printf 'first() { echo 1; }\nsecond() { echo 2; }\nthird() { echo 3; }\n' > scripts/base.sh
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
git add . && git commit -qm change
original=$(cat scripts/calc.sh)
# Shell needs no build; a syntax check stands for it.
m() { python3 "$mutate" --build 'bash -n scripts/calc.sh' "$@"; }
test='bash tests/calc_test.sh'

# Every mutant, in the seeded order.
m --test "$test" --max 100 > "$work/all.txt" 2>&1
status=$?
[ $status -eq 0 ] || fail "the run ended with exit $status: $(cat "$work/all.txt")"
# Negated, the guard answers 10 for 3: the test fails.
grep -qE '^killed +scripts/calc.sh:2  negate the condition: if ! \[' "$work/all.txt" ||
  fail "the negated guard is not reported killed: $(cat "$work/all.txt")"
grep -qF 'survived  scripts/calc.sh:6  move 1 to 2: echo $(($1 + 2))' "$work/all.txt" ||
  fail "the number moved in the function no test calls is not reported a survivor: $(cat "$work/all.txt")"
grep -qE '^  scripts/calc.sh:6  move 1 to 2' "$work/all.txt" || fail "the survivor is not in the closing list"
grep -qF 'scripts/calc.sh:6  move 1 to 0: echo $(($1 + 0))' "$work/all.txt" || fail "no number was moved down to 0"
grep -qE '^(killed|survived|not built) +tests/' "$work/all.txt" && fail "a file outside the mutated folders was mutated"
grep -qE 'move 1 to 2: .*\$2' "$work/all.txt" && fail "a positional parameter was taken for a number"
[ "$(cat scripts/calc.sh)" = "$original" ] || fail "scripts/calc.sh is not back as it was after the run"
[ -z "$(git status --porcelain --untracked-files=no)" ] || fail "the checkout is not clean after the run"

# A test that outlives --timeout is stopped, and its mutant counts as killed.
began=$SECONDS
m --test 'exec sleep 60' --timeout 2 --max 1 > "$work/timeout.txt" 2>&1
[ $((SECONDS - began)) -lt 30 ] || fail "a test past its timeout was waited for: $((SECONDS - began)) s"
grep -qE '^killed ' "$work/timeout.txt" || fail "a test past its timeout did not kill its mutant: $(cat "$work/timeout.txt")"

# At most --max mutants, in an order that the seed fixes.
m --test "$test" --max 2 > "$work/two.txt" 2>&1
[ "$(grep -cE '^(killed|survived|not built) ' "$work/two.txt")" -eq 2 ] || fail "--max 2 ran: $(cat "$work/two.txt")"
m --list --seed 7 > "$work/seed7a.txt" 2>&1
m --list --seed 7 > "$work/seed7b.txt" 2>&1
m --list --seed 8 > "$work/seed8.txt" 2>&1
cmp -s "$work/seed7a.txt" "$work/seed7b.txt" || fail "the same seed gave two orders"
cmp -s "$work/seed7a.txt" "$work/seed8.txt" && fail "two seeds gave the same order"

# Ctrl-C while a mutant's test runs: the file is put back and the test stopped.
# Started as itself, so that the signals reach it and not a subshell.
(exec python3 "$mutate" --build true --test 'echo $$ > build/test.pid; exec sleep 60' --max 1) > "$work/int.txt" 2>&1 &
runner=$!
for _ in $(seq 100); do [ -s build/test.pid ] && break; sleep 0.1; done
[ -s build/test.pid ] || fail "the interrupted case's test never started"
kill -INT "$runner"
wait "$runner"
status=$?
[ $status -eq 130 ] || fail "an interrupted run ended with exit $status: $(cat "$work/int.txt")"
[ "$(cat scripts/calc.sh)" = "$original" ] || fail "scripts/calc.sh is not back as it was after Ctrl-C"
test_pid=$(cat build/test.pid 2> /dev/null)
if [ -n "$test_pid" ] && kill -0 "$test_pid" 2> /dev/null; then
  fail "the interrupted mutant's test is still running"
  kill "$test_pid"
fi
rm -f build/test.pid

# A run killed outright leaves the mutant in place; the next run puts the file back first.
(exec python3 "$mutate" --build true --test 'echo $$ > build/test.pid; exec sleep 60' --max 1) > "$work/kill.txt" 2>&1 &
runner=$!
for _ in $(seq 100); do [ -s build/test.pid ] && break; sleep 0.1; done
kill -KILL "$runner"
wait "$runner" 2> /dev/null
test_pid=$(cat build/test.pid 2> /dev/null)
[ -z "$test_pid" ] || kill "$test_pid" 2> /dev/null
[ "$(cat scripts/calc.sh)" != "$original" ] || fail "the killed run left no mutant: the recovery case shows nothing"
# A run going on beside it keeps its file: only one whose run has ended is put back.
sleep 60 &
beside=$!
saved=$(ls build/mutate/saved-*.path)
cp "$saved" "$work/note"
printf '%d %s' "$beside" "$(cut -d' ' -f2- "$work/note")" > "$saved"
m --list > "$work/beside.txt" 2>&1
grep -q 'put back' "$work/beside.txt" && fail "a file of a run going on beside it was put back"
kill "$beside"
wait "$beside" 2> /dev/null
cp "$work/note" "$saved"
m --list > "$work/recover.txt" 2>&1
grep -q 'put back scripts/calc.sh' "$work/recover.txt" || fail "the next run did not say it put the file back: $(cat "$work/recover.txt")"
[ "$(cat scripts/calc.sh)" = "$original" ] || fail "scripts/calc.sh is not back as it was after the next run"

# C++ lines get their own slips (listed only: the case builds nothing).
mkdir -p rt
cat > rt/calc.cpp <<'CPP'
int Clamp(int v) {
    if (v > 10 && v != 99) return 10;  // "v > 10" stays as it is in a text
    if (Name(v) == "a\"b" && v < 3) return 3;
    return v;
}
CPP
m --list --max 100 > "$work/cpp.txt" 2>&1
comment='  // "v > 10" stays as it is in a text'
while IFS= read -r want; do
  grep -qxF "    + $want" "$work/cpp.txt" || fail "no C++ mutant: $want"
done <<CASES
if (!(v > 10 && v != 99)) return 10;$comment
return 10;$comment
// if (v > 10 && v != 99) return 10;$comment
if (v > 10 || v != 99) return 10;$comment
if (v >= 10 && v != 99) return 10;$comment
if (v > 11 && v != 99) return 10;$comment
if (v > 10 && v == 99) return 10;$comment
if (Name(v) == "a\\"b" || v < 3) return 3;
CASES
grep -qF '"v >= 10"' "$work/cpp.txt" && fail "a text in a comment was changed"
grep -qE 'rt/calc.cpp:(1|2)  drop the statement' "$work/cpp.txt" &&
  fail "a guard or a function's head got a dropped statement too"
# Python: no slip into a text of several lines; the code after it gets them.
cat > scripts/calc.py <<'PY'
"""A text of several lines:
x = 1 if y == 2 else 3
"""
x = 1


def f(y):
    if y == 1:
        return 2
PY
m --list --max 100 > "$work/py.txt" 2>&1
grep -q 'scripts/calc.py:[23] ' "$work/py.txt" && fail "a slip went into a Python text: $(cat "$work/py.txt")"
for want in 'x = 2' 'x = 0' 'pass  # x = 1' 'if not (y == 1):' 'if y != 1:'; do
  grep -qxF "    + $want" "$work/py.txt" || fail "no Python mutant: $want"
done
# Each mutant is still Python: a test that only parses the file lets every one survive.
m --build true --test 'python3 -c "import ast; ast.parse(open(\"scripts/calc.py\").read())"' --only scripts/calc.py \
  --max 100 > "$work/pyrun.txt" 2>&1
grep -qE '^killed' "$work/pyrun.txt" && fail "a Python mutant is no longer Python: $(grep '^killed' "$work/pyrun.txt")"
rm scripts/calc.py
# Shell: no slip into a here-document; the code after it gets them.
cat > scripts/here.sh <<'SH'
[ "$b" -eq 2 ] || exit 1
cat <<TEXT
[ 1 -eq 1 ]
[ 2 -eq 2 ]
TEXT
[ "$a" -eq 1 ] && echo one
SH
m --list --max 100 > "$work/here.txt" 2>&1
grep -qE 'scripts/here.sh:(3|4) ' "$work/here.txt" && fail "a slip went into a here-document"
grep -q 'scripts/here.sh:6  swap' "$work/here.txt" || fail "the line after a here-document got no mutant"
grep -q 'scripts/here.sh:1  swap' "$work/here.txt" || fail "a new file's first line got no mutant"
rm scripts/here.sh
# A one-line change to a file the base has: that line alone.
sed -i 's/echo 2/echo 22/' scripts/base.sh
m --list --max 100 > "$work/one.txt" 2>&1
grep -q 'scripts/base.sh:2  move 22 to 23' "$work/one.txt" || fail "the one changed line got no mutant: $(cat "$work/one.txt")"
grep -qE 'scripts/base.sh:(1|3) ' "$work/one.txt" && fail "lines the change did not touch got mutants"
git checkout -q scripts/base.sh
rm -rf rt

finish "mutate.py: killed and surviving mutants told apart, the file put back every time"
