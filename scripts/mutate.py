#!/usr/bin/env python3
"""Puts small slips into the lines a change touched and says which ones no test
notices. A tool, not a gate: it sets no threshold.

  python3 scripts/mutate.py [--base REF] [--seed N] [--max N] [--time SECONDS] [--only PATH...]
                            [--part K/N] [--tests REGEX] [--build CMD] [--test CMD] [--wrapper CMD] [--list]

Takes the lines that differ from BASE (default main; uncommitted changes and
new files count) in widget/, installtools/, rt/, host/, tools/, cmake/ and
scripts/, regular files of the checkout alone, and makes mutants of them: a
condition negated, a comparison or && / || swapped, a number moved by one, a
statement or a guard dropped, a guard's return taken always, an option word
dropped from a command (with its value too), a signal dropped from a trap,
two neighbouring statements swapped, a sibling function or script called in
place of the one named. Then, one mutant at a time, in a seeded order, at
most --max of them (0: all) and no more than --time seconds (0: no bound):
writes it into the file, rebuilds the x64 lane incrementally (nothing for a
script), runs the tests that cover the file (those whose CTest labels name
the file, else its folder), and puts the file back. A mutant is killed when
a test fails or times out, survives when they all pass, and is left out when
it does not build. A C++ mutant whose build makes the same programs and
libraries as the unchanged sources, byte for byte but for a PE file's link
time and checksum, runs no test: it is reported unchanged. Survivors, and
mutants of a file no test covers, are printed with their file, line and both
texts.

The file is put back whatever happens: after each mutant, on an error, on
Ctrl-C, TERM or HUP. A run holds a lock on build/mutate/changed.note from
its start to its end, and a second run in the same checkout refuses to
start; while a file is changed, the note names it and its copy waits beside
it, and a run that takes the lock and finds a copy (its predecessor was
killed outright) puts it back first.

--build and --test replace the x64 lane's commands (run by the shell in the
checkout; {tests} in --test stands for the covering tests' pattern), so the
tool also runs on a small project of its own. --wrapper is put before the
test command when a covering test needs the lane started (a CTest fixture),
e.g. a command that waits for a free Wine slot. --part K/N runs every N-th
mutant from the K-th, to split a pass between checkouts; --resume LOG...
leaves out the mutants earlier runs gave a verdict, to go on with a pass.
"""
import argparse
import fcntl
import hashlib
import io
import json
import os
import random
import re
import shlex
import signal
import stat
import subprocess
import sys
import time
import tokenize

DIRS = ("widget/", "installtools/", "rt/", "host/", "tools/", "cmake/", "scripts/")
SOURCES = (".cpp", ".h", ".c", ".sh", ".py", ".cmake")

TREE = "build/x64"
VERDICTS = ("killed", "survived", "not built", "unchanged", "no test")
BUILD = "cmake --build build/x64"
TEST = "ctest --test-dir build/x64 --timeout 300 -R '{tests}'"


class Interrupted(Exception):
    pass


def on_signal(number, frame):
    raise Interrupted(signal.Signals(number).name)


def run(command, cwd, timeout=None, wrapper=""):
    """Runs a shell command in its own process group, under WRAPPER if one is
    given; its output goes to a log. Answers its exit code, or None when it ran
    out of time. The time counts from when the wrapper starts the command: a
    wait for a free Wine slot is no test running long."""
    log = open(os.path.join(cwd, "build", "mutate", "last-%d.log" % os.getpid()), "w")
    started = os.path.join(cwd, "build", "mutate", "started-%d" % os.getpid())
    if wrapper:
        if os.path.exists(started):
            os.remove(started)
        command = "%s sh -c %s" % (wrapper, shlex.quote(": > %s; %s" % (shlex.quote(started), command)))
    process = subprocess.Popen(command, shell=True, cwd=cwd, stdout=log, stderr=subprocess.STDOUT,
                               stdin=subprocess.DEVNULL, start_new_session=True)
    began = None if wrapper else time.monotonic()
    try:
        while True:
            try:
                return process.wait(timeout=1)
            except subprocess.TimeoutExpired:
                pass
            if began is None and os.path.exists(started):
                began = time.monotonic()
            if timeout is not None and began is not None and time.monotonic() - began > timeout:
                stop_group(process)
                return None
    except BaseException:
        stop_group(process)
        raise
    finally:
        log.close()


def stop_group(process):
    """Stops the command and all its group: ctest, the tests it started and
    what they started in turn. What a TERM leaves running gets a KILL. The
    leader is reaped last: until then its group's number cannot be reused."""
    with held_signals():
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        for _ in range(100):
            if os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT):
                break
            time.sleep(0.1)
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


def changed_lines(root, base):
    """{path: [line numbers]} of the lines the change added or altered."""
    # Against where the change left the base, so that what the base gained since is not counted.
    fork = subprocess.run(["git", "merge-base", base, "HEAD"], cwd=root, stdout=subprocess.PIPE, text=True,
                          check=True).stdout.strip()
    diff = subprocess.run(["git", "diff", "-U0", "--no-color", fork, "--"] + list(DIRS), cwd=root,
                          stdout=subprocess.PIPE, text=True, check=True).stdout
    lines = {}
    path = None
    for line in diff.splitlines():
        if line.startswith("+++ "):
            name = line[4:]
            path = name[2:] if name.startswith("b/") and name.endswith(SOURCES) else None
        elif line.startswith("@@") and path:
            match = re.match(r"@@ -\S+ \+(\d+)(?:,(\d+))? @@", line)
            start, count = int(match.group(1)), int(match.group(2) or 1)
            lines.setdefault(path, []).extend(range(start, start + count))
    # New files not yet added are the change's too.
    others = subprocess.run(["git", "ls-files", "--others", "--exclude-standard", "--"] + list(DIRS), cwd=root,
                            stdout=subprocess.PIPE, text=True, check=True).stdout.split()
    for path in others:
        if path.endswith(SOURCES):
            with open(os.path.join(root, path), "rb") as source:
                lines[path] = list(range(1, source.read().count(b"\n") + 2))
    return lines


def matching_paren(text, open_at):
    depth = 0
    for k in range(open_at, len(text)):
        if text[k] == "(":
            depth += 1
        elif text[k] == ")":
            depth -= 1
            if depth == 0:
                return k
    return -1


def masked(line):
    """The line with what its quotes hold blanked out, as long as it was: a
    slip goes into the code, not into a text."""
    out = []
    quote = None
    escaped = False
    for c in line:
        if quote:
            if escaped:
                escaped = False
                out.append("_")
            elif c == "\\":
                escaped = True
                out.append("_")
            elif c == quote:
                quote = None
                out.append(c)
            else:
                out.append("_")
        else:
            if c in "\"'":
                quote = c
            out.append(c)
    return "".join(out)


def code_length(line, shell):
    """Where the line's trailing comment starts, as far as a simple look tells."""
    at = masked(line).find(" #" if shell else "//")
    return len(line) if at < 0 else at


SWAPS = [(" == ", " != "), (" != ", " == "), (" < ", " <= "), (" <= ", " < "), (" > ", " >= "), (" >= ", " > "),
         (" && ", " || "), (" || ", " && ")]
SHELL_SWAPS = [(" -eq ", " -ne "), (" -ne ", " -eq "), (" -lt ", " -le "), (" -le ", " -lt "), (" -gt ", " -ge "),
               (" -ge ", " -gt "), (" = ", " != "), (" != ", " = "), (" && ", " || "), (" || ", " && ")]
PYTHON_SWAPS = [(" == ", " != "), (" != ", " == "), (" < ", " <= "), (" <= ", " < "), (" > ", " >= "),
                (" >= ", " > "), (" and ", " or "), (" or ", " and ")]


def is_statement(line, kind, header=False):
    """Whether the line is a whole statement of its own, one that can be
    dropped or moved (a C++ declaration dropped does not build, and is left out)."""
    stripped = line.strip()
    if not stripped or stripped.startswith(("//", "/*", "*", "#")):
        return False
    blank = masked(line[:code_length(line, kind != "c")])
    if kind == "c":
        return not header and stripped.endswith(";") and \
            not stripped.startswith(("return", "}", "case ", "default", "if ", "if(", "while ", "for ", "else")) and \
            blank.count("(") == blank.count(")")
    if kind == "shell":
        return not re.match(r"\s*(if|elif|while|until|for|case)\b", blank) and \
            not stripped.startswith(("then", "else", "fi", "do", "done", "esac", ";;", "}", "{")) and \
            not stripped.endswith(("then", "do", "{", "(", "\\", "|", "&&", "||")) and ")" not in stripped[:1] and \
            not re.match(r"\s*[\w-]+\s*\(\)", blank)
    return not stripped.endswith((":", ",", "(", "[", "{", "\\")) and \
        not stripped.startswith(("return", "def ", "class ", "else", "elif", "import", "from", ")", "]", "}", "\"", "'",
                                 "@", "if ", "while ", "for ", "try", "except", "finally", "with ")) and \
        stripped != "pass"


def dropped_words(code, blank):
    """(operator, new code) for each option word a shell command line can lose,
    alone and with the value after it: --new-session, -nolisten unix. Not in a
    test's brackets, where -eq and -f are operators."""
    found = []
    words = list(re.finditer(r"\S+", blank))
    test = False
    for k, word in enumerate(words):
        text = word.group()
        if text in ("[", "[["):
            test = True
        elif text in ("]", "]]"):
            test = False
        # An option may open a line that goes on a command of the line before.
        if test or k > 0 and words[k - 1].group() in ("case", "in", "|", "||", "&&", ";", "test") or \
                not re.fullmatch(r"--?[A-Za-z][\w-]*(=\S*)?", text):
            continue
        found.append(("drop the option %s" % code[word.start():word.end()],
                      code[:word.start()].rstrip(" ") + code[word.end():]))
        if k + 1 < len(words) and re.fullmatch(r"[\w./$\"'{}:@%+=_-]+", words[k + 1].group()) and \
                not words[k + 1].group().startswith("-"):
            value = words[k + 1]
            found.append(("drop the option %s and its value" % code[word.start():word.end()],
                          code[:word.start()].rstrip(" ") + code[value.end():]))
    return found


def dropped_signals(code, blank, kind):
    """(operator, new code) for each signal a trap, or a tuple of signals in
    Python, can lose; a trap of one signal keeps it."""
    found = []
    if kind == "shell":
        trap = re.search(r"\btrap\s+\S+((?:\s+(?:SIG)?[A-Z]+[0-9]*)+)\s*(;|$)", blank)
        if trap:
            signals = list(re.finditer(r"(?:SIG)?[A-Z]+[0-9]*", blank[trap.start(1):trap.end(1)]))
            if len(signals) > 1:
                for one in signals:
                    at, end = trap.start(1) + one.start(), trap.start(1) + one.end()
                    found.append(("drop %s from the trap" % one.group(), code[:at].rstrip(" ") + code[end:]))
    elif kind == "python":
        signals = list(re.finditer(r"signal\.SIG[A-Z]+", blank))
        if len(signals) > 1:
            for one in signals:
                after = re.match(r",\s*", blank[one.end():])
                before = re.search(r",\s*$", blank[:one.start()])
                if after:
                    new = code[:one.start()] + code[one.end() + after.end():]
                elif before:
                    new = code[:before.start()] + code[one.end():]
                else:
                    continue
                found.append(("drop %s" % one.group(), new))
    return found


def mutants_of(line, kind, header=False):
    """(operator, new line) for each slip this line can take on its own."""
    stripped = line.strip()
    if not stripped or stripped.startswith(("//", "/*", "*", "#")):
        return []  # blank, a comment, or the preprocessor's
    length = code_length(line, kind != "c")
    code, tail = line[:length], line[length:]
    blank = masked(code)  # where to look; changes go into `code`, at the same places
    found = []
    swaps = {"c": SWAPS, "shell": SHELL_SWAPS, "python": PYTHON_SWAPS}[kind]
    for old, new in swaps:
        start = 0
        while (at := blank.find(old, start)) >= 0:
            found.append(("swap '%s' for '%s'" % (old.strip(), new.strip()), code[:at] + new + code[at + len(old):] + tail))
            start = at + 1
    # Numbers moved by one, outside of names and texts.
    for match in re.finditer(r"(?<![\w.$])(0x[0-9A-Fa-f]+|\d+)(?![\w.])", blank):
        text = match.group(1)
        value = int(text, 0) if not (len(text) > 1 and text[0] == "0" and text[1].isdigit()) else int(text, 8)
        for moved in (value + 1, value - 1):
            if moved < 0:
                continue
            new = ("0x%X" % moved) if text.lower().startswith("0x") else str(moved)
            found.append(("move %s to %s" % (text, new), code[:match.start()] + new + code[match.end():] + tail))
    indent = line[:len(line) - len(line.lstrip())]
    if kind == "c":
        for keyword in ("if", "while"):
            for match in re.finditer(r"\b%s \(" % keyword, blank):
                close = matching_paren(blank, match.end() - 1)
                if close < 0:
                    continue
                condition = code[match.end():close]
                found.append(("negate the condition", code[:match.end()] + "!(" + condition + ")" + code[close:] + tail))
                rest = code[close + 1:].strip()
                if keyword == "if" and re.match(r"(return\b[^;]*|continue|break);$", rest):
                    found.append(("drop the guard", indent + "// " + stripped))
                    found.append(("take the guard always", indent + code[close + 1:].lstrip() + tail))
        guarded = any(operator == "drop the guard" for operator, _ in found)
        if not guarded and is_statement(line, kind, header):
            found.append(("drop the statement", indent + "// " + stripped))
    elif kind == "shell":
        match = re.match(r"(\s*)(if|elif|while) (!\s)?", blank)
        if match:
            negated = match.group(3) is not None
            head = match.group(1) + match.group(2) + " "
            rest = code[match.end():]
            found.append(("negate the condition", head + (rest if negated else "! " + rest) + tail))
        elif is_statement(line, kind):
            found.append(("drop the statement", indent + ": # " + stripped))
        guard = re.match(r"(\s*)(.*\S)\s*(\|\||&&)\s*(return|exit|continue|break)\b(.*)$", blank)
        if guard:
            found.append(("drop the guard", guard.group(1) + ": # " + stripped))
        found += [(operator, new + tail) for operator, new in dropped_words(code, blank) + dropped_signals(code, blank, kind)]
    elif kind == "python":
        match = re.match(r"(\s*)(if|elif|while) (.*):\s*$", code) if re.match(r"\s*(if|elif|while) .*:\s*$", blank) else None
        if match:
            found.append(("negate the condition", "%s%s not (%s):%s" % (match.group(1), match.group(2), match.group(3), tail)))
        elif is_statement(line, kind):
            found.append(("drop the statement", indent + "pass  # " + stripped))
        found += [(operator, new + tail) for operator, new in dropped_signals(code, blank, kind)]
        # An option dropped from a command's argument list.
        for option in re.finditer(r"([\"'])-[^\"']*\1", code):
            if blank[option.start():option.end()].strip("_\"'") != "":
                continue
            after = re.match(r",\s*", code[option.end():])
            before = re.search(r",\s*$", code[:option.start()])
            if after:
                found.append(("drop the option %s" % option.group(), code[:option.start()] + code[option.end() + after.end():] + tail))
            elif before:
                found.append(("drop the option %s" % option.group(), code[:before.start()] + code[option.end():] + tail))
    return found


def name_parts(name):
    return {part.lower() for part in re.findall(r"[A-Z]?[a-z]+|[A-Z]+(?![a-z])|\d+", name) if len(part) >= 3}


def siblings_of(name, names, order, fits=lambda other: True):
    """The names a copy-paste slip would put in NAME's place: those that share
    a part of their name with it and fit, nearest in the file first, two at most."""
    at = order.get(name, 0)
    near = [other for other in names if other != name and name_parts(other) & name_parts(name) and fits(other)]
    return sorted(near, key=lambda other: abs(order.get(other, 0) - at))[:2]


def arity(blank, open_at):
    close = matching_paren(blank, open_at)
    if close < 0:
        return -1
    inside = blank[open_at + 1:close]
    if not inside.strip() or inside.strip() == "void":
        return 0
    depth, count = 0, 1
    for c in inside:
        depth += c in "([{<"
        depth -= c in ")]}>"
        count += c == "," and depth == 0
    return count


def defined_functions(text, kind):
    """{name: (order, arity)} of the functions the file defines."""
    found = {}
    for number, line in enumerate(text):
        blank = masked(line[:code_length(line, kind != "c")])
        if kind == "shell":
            match = re.match(r"\s*(?:function\s+)?([A-Za-z_][\w-]*)\s*\(\)", blank)
        elif kind == "python":
            match = re.match(r"\s*def\s+(\w+)\s*\(", blank)
        else:
            match = re.match(r"[A-Za-z_][\w:<>,*& ]*?\b(?:\w+::)?(\w+)\s*\(", blank)
            if match and (blank.rstrip().endswith(";") or match.group(1) in ("if", "while", "for", "switch", "return")):
                match = None
        if match and match.group(1) not in found:
            found[match.group(1)] = (number, arity(blank, blank.find("(", match.end(1))) if kind == "c" else 0)
    return found


def sibling_calls(line, number, kind, functions, scripts):
    """(operator, new line) for each call that a copy-paste slip could turn
    into a call of a sibling: another function of the file, another script
    the file names."""
    stripped = line.strip()
    if not stripped or stripped.startswith(("//", "/*", "*", "#")):
        return []
    length = code_length(line, kind != "c")
    code, tail = line[:length], line[length:]
    blank = masked(code)
    found = []
    order = {name: at for name, (at, _) in functions.items()}
    for name, (defined, _) in functions.items():
        if defined == number - 1:
            continue  # its own definition
        if kind == "shell":
            calls = re.finditer(r"(?:^|(?<=[\s;(|&`]))%s(?=\s|$|;|\))" % re.escape(name), blank)
        else:
            calls = re.finditer(r"(?<![\w.:])%s(?=\s*\()" % re.escape(name), blank)
        for call in calls:
            # A C++ call keeps to siblings that take as many arguments.
            count = arity(blank, blank.find("(", call.end())) if kind == "c" else 0
            for other in siblings_of(name, functions, order, lambda other: count >= 0 and functions[other][1] == count):
                found.append(("call %s for %s" % (other, name), code[:call.start()] + other + code[call.end():] + tail))
    # Another script the file names, in a text too: a path in quotes is still the one run.
    for named in re.finditer(r"[\w.-]+\.(sh|py)\b", code):
        name = named.group()
        others = [other for other in scripts if other != name and other.endswith("." + named.group(1))]
        at = scripts.index(name) if name in scripts else 0
        for other in sorted(others, key=lambda other: abs(scripts.index(other) - at))[:2]:
            found.append(("call %s for %s" % (other, name), code[:named.start()] + other + code[named.end():] + tail))
    return found


def swapped_neighbours(text, number, kind, header, prose):
    """Line NUMBER swapped with the statement after it, both whole statements
    at the same depth: (operator, the two lines in their new order)."""
    if number >= len(text) or number in prose or number + 1 in prose:
        return []
    first, second = text[number - 1], text[number]
    indent = lambda line: len(line) - len(line.lstrip())
    if first.strip() == second.strip() or indent(first) != indent(second) or \
            not is_statement(first, kind, header) or not is_statement(second, kind, header):
        return []
    return [("swap with the next statement", second + "\n" + first)]


def file_mutants(text, numbers, kind, header):
    """(line number, operator, old text, new text) of every slip the changed
    lines of a file can take; old and new hold two lines for a swap."""
    prose = texts_of(text, kind)
    functions = defined_functions(text, kind)
    scripts = []
    for line in text:
        for named in re.findall(r"[\w.-]+\.(?:sh|py)\b", line[:code_length(line, kind != "c")]):
            if named not in scripts and not line.lstrip().startswith(("#", "//")):
                scripts.append(named)
    found = []
    pairs = set()
    seen = set()
    for number in sorted(set(numbers)):
        if number - 1 >= len(text) or number in prose:
            continue
        line = text[number - 1]
        for operator, new in mutants_of(line, kind, header) + sibling_calls(line, number, kind, functions, scripts):
            if (number, new) not in seen:  # two slips that write the same line are one mutant
                seen.add((number, new))
                found.append((number, operator, line, new))
        # A swap touches two lines; either one changed makes it the change's.
        for first in (number - 1, number):
            if first >= 1 and first not in pairs:
                for operator, new in swapped_neighbours(text, first, kind, header, prose):
                    pairs.add(first)
                    found.append((first, operator, text[first - 1] + "\n" + text[first], new))
    return found


def texts_of(lines, kind):
    """Numbers of the lines that lie in a text of several lines: a Python
    string that spans lines (as Python's own tokenizer reads them: a quote
    within another string opens none), a shell here-document."""
    inside = set()
    if kind == "python":
        try:
            for token in tokenize.generate_tokens(io.StringIO("\n".join(lines)).readline):
                if token.type == tokenize.STRING and token.end[0] > token.start[0]:
                    inside.update(range(token.start[0], token.end[0] + 1))
        except (tokenize.TokenError, SyntaxError):
            pass
        return inside
    end = None
    for number, line in enumerate(lines, 1):
        if end is not None:
            inside.add(number)
            if line.strip() == end:
                end = None
            continue
        if kind == "shell":
            match = re.search(r"<<-?\s*['\"]?(\w+)['\"]?", masked(line) if "<<" not in masked(line) else line)
            if match and "<<<" not in line:
                end = match.group(1)
    return inside


def kind_of(path):
    if path.endswith(".sh"):
        return "shell"
    if path.endswith(".py"):
        return "python"
    if path.endswith(".cmake"):
        return None
    return "c"


def lane_tests(root):
    """[(name, labels, whether it needs the lane started)] of the x64 lane's
    tests, from CTest; None when the lane has no test list."""
    listed = subprocess.run(["ctest", "--test-dir", os.path.join(root, TREE), "-N", "--show-only=json-v1"], cwd=root,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if listed.returncode != 0:
        return None
    tests = []
    for test in json.loads(listed.stdout).get("tests", []):
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        tests.append((test["name"], set(properties.get("LABELS", [])), "FIXTURES_REQUIRED" in properties))
    return tests


def covering_tests(path, tests):
    """The tests labelled with the file itself, else those labelled with its
    folder: [(name, whether it needs the lane started)]."""
    for label in (path, path.split("/")[0]):
        chosen = [(name, fixtures) for name, labels, fixtures in tests if label in labels]
        if chosen:
            return chosen
    return []


def name_pattern(names):
    """A CTest pattern that matches these test names and no other."""
    return "^(%s)$" % "|".join(re.sub(r"([.^$*+?()\[\]{}|\\])", r"\\\1", name) for name in names)


def regular_inside(root, path):
    """Whether PATH is a regular file of the checkout itself, not a link nor
    reached through one to somewhere else."""
    full = os.path.join(root, path)
    try:
        status = os.lstat(full)
    except OSError:
        return False
    real = os.path.realpath(full)
    return stat.S_ISREG(status.st_mode) and real == os.path.join(os.path.realpath(root), path)


class Busy(Exception):
    pass


class Saved:
    """The file being changed, its copy kept in build/mutate/ until it is back.
    The run holds a lock on the note from its start to its end, so a note that
    nobody holds belongs to a run that ended without putting its file back,
    whatever became of its pid since. One run at a time in a checkout: runs
    beside each other would also test each other's mutants in the one build."""

    def __init__(self, root):
        self.folder = os.path.join(root, "build", "mutate")
        os.makedirs(self.folder, exist_ok=True)
        self.root = root
        self.note = os.path.join(self.folder, "changed.note")
        self.copy = os.path.join(self.folder, "changed.copy")
        self.path = None
        self.fd = os.open(self.note, os.O_RDWR | os.O_CREAT | os.O_NOFOLLOW, 0o600)
        try:
            fcntl.flock(self.fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            holder = os.pread(self.fd, 4096, 0).decode(errors="replace").split("\n")[0]
            os.close(self.fd)
            raise Busy("another run (pid %s) is changing files in this checkout" % (holder or "unknown"))
        self.previous = os.pread(self.fd, 65536, 0).decode("utf-8", errors="surrogateescape").split("\n")
        self._write_note("")

    def _write_note(self, path):
        data = ("%d\n%s" % (os.getpid(), path)).encode("utf-8", errors="surrogateescape")
        os.ftruncate(self.fd, 0)
        os.pwrite(self.fd, data, 0)
        os.fsync(self.fd)

    def recover(self):
        """Puts back the file a run that ended outright left changed; answers
        its path, or None."""
        path = self.previous[1] if len(self.previous) > 1 else ""
        if os.path.exists(self.copy):
            if path:
                self.path = path
                self.restore()
                return path
            os.remove(self.copy)  # kept, but the file not yet changed
        return None

    def keep(self, path, data):
        """Saves the file's text before it is changed; never over a copy that
        is there already."""
        draft = self.copy + ".new"
        with open(draft, "wb") as out:
            out.write(data)
            out.flush()
            os.fsync(out.fileno())
        try:
            os.link(draft, self.copy)
        except FileExistsError:
            raise Busy("a saved copy %s is there already: put it back first" % self.copy)
        finally:
            os.remove(draft)
        self._write_note(path)
        self.path = path

    def write(self, data):
        fd = os.open(os.path.join(self.root, self.path), os.O_WRONLY | os.O_TRUNC | os.O_NOFOLLOW)
        with os.fdopen(fd, "wb") as out:
            out.write(data)
            out.flush()
            os.fsync(out.fileno())

    def restore(self):
        with open(self.copy, "rb") as copy:
            self.write(copy.read())
        os.remove(self.copy)
        self._write_note("")
        self.path = None


class held_signals:
    """No signal handler runs while a file is being written or put back."""
    SIGNALS = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP}

    def __enter__(self):
        signal.pthread_sigmask(signal.SIG_BLOCK, self.SIGNALS)

    def __exit__(self, *exc):
        signal.pthread_sigmask(signal.SIG_UNBLOCK, self.SIGNALS)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--base", default="main")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--max", type=int, default=30, help="mutants at most (default 30; 0: all)")
    parser.add_argument("--time", type=float, default=3600, help="seconds at most for the run (default 3600; 0: no bound)")
    parser.add_argument("--tests", help="the tests to run for every file (a CTest pattern)")
    parser.add_argument("--first", metavar="REGEX",
                        help="of each file's tests, those whose names match run first; a mutant they kill runs "
                             "no other")
    parser.add_argument("--build", default=BUILD)
    parser.add_argument("--test", default=TEST)
    parser.add_argument("--wrapper", default="", help="a command the test command runs under when it starts the lane")
    parser.add_argument("--timeout", type=float, default=900, help="seconds for one build or test run")
    parser.add_argument("--list", action="store_true", help="only list the mutants that would run")
    parser.add_argument("--only", nargs="+", default=[], metavar="PATH",
                        help="only files whose path starts with one of these")
    parser.add_argument("--again", metavar="LOG",
                        help="only the mutants an earlier run's output LOG says survived, found by file, slip and "
                             "text, wherever their lines moved since")
    parser.add_argument("--resume", nargs="+", default=[], metavar="LOG",
                        help="leave out the mutants earlier runs' outputs give a verdict, found as --again finds "
                             "them: to go on with a pass")
    parser.add_argument("--part", default="1/1", metavar="K/N",
                        help="only the K-th of N parts of the mutants, to split a pass between checkouts")
    args = parser.parse_args()
    if args.first and args.tests:
        parser.error("--first orders the tests a file's labels choose, not those --tests names")

    root = subprocess.run(["git", "rev-parse", "--show-toplevel"], stdout=subprocess.PIPE, text=True,
                          check=True).stdout.strip()
    for number in held_signals.SIGNALS:
        signal.signal(number, on_signal)
    try:
        saved = Saved(root)
    except Busy as e:
        print("mutate: %s; try again when it has ended" % e, file=sys.stderr)
        return 1
    back = saved.recover()
    if back:
        print("mutate: put back %s, left changed by an earlier run" % back)

    tests = None if args.tests else lane_tests(root)
    candidates = []
    for path, numbers in sorted(changed_lines(root, args.base).items()):
        kind = kind_of(path)
        if kind is None or (args.only and not path.startswith(tuple(args.only))):
            continue
        if not regular_inside(root, path):
            if os.path.lexists(os.path.join(root, path)):
                print("mutate: %s left out: not a regular file of the checkout" % path)
            continue
        text = open(os.path.join(root, path), encoding="utf-8", errors="surrogateescape").read().split("\n")
        for number, operator, old, new in file_mutants(text, numbers, kind, path.endswith(".h")):
            candidates.append((path, number, operator, old, new))
    if args.again:
        wanted = verdicts_in([args.again], ("survived",))
        candidates = [c for c in candidates if (c[0], c[2], shown(c[4])) in wanted]
    if args.resume:
        done = verdicts_in(args.resume, VERDICTS)
        candidates = [c for c in candidates if (c[0], c[2], shown(c[4])) not in done]
    random.Random(args.seed).shuffle(candidates)
    part, parts = (int(n) for n in args.part.split("/"))
    if not 1 <= part <= parts:
        parser.error("--part K/N wants 1 <= K <= N")
    mine = candidates[part - 1::parts]
    chosen = mine[:args.max] if args.max > 0 else mine
    print("mutate: %d mutants of the lines changed since %s%s, running %d (seed %d)" %
          (len(candidates), args.base, "" if parts == 1 else ", part %d of %d" % (part, parts), len(chosen),
           args.seed), flush=True)
    covering = {}
    for path in sorted({mutant[0] for mutant in chosen}):
        if args.tests:
            covering[path] = [(args.tests, True)]
        elif tests is None:
            if not args.list:
                print("mutate: no test list in %s: configure the lane first (cmake --preset x64)" % TREE,
                      file=sys.stderr)
                return 1
        else:
            names = covering_tests(path, tests)
            first = [test for test in names if args.first and re.search(args.first, test[0])]
            groups = [group for group in (first, [test for test in names if test not in first]) if group]
            covering[path] = [(name_pattern(name for name, _ in group), any(fixtures for _, fixtures in group))
                              for group in groups] or None
        if args.list:
            print("  %s: %s" % (path, "tests %s" % ", then ".join(pattern for pattern, _ in covering[path])
                                if covering.get(path) else
                                "no test covers it" if tests is not None or args.tests else "no test list"))
    if args.list:
        for path, number, operator, old, new in chosen:
            print("  %s:%d  %s\n    - %s\n    + %s" % (path, number, operator, shown(old), shown(new)))
        return 0

    start = time.monotonic()
    counts = dict.fromkeys(VERDICTS, 0)
    # What the unchanged sources build, for a C++ mutant's build to be held against.
    built = None
    if any(kind_of(mutant[0]) == "c" and covering[mutant[0]] is not None for mutant in chosen):
        if run(args.build, root, args.timeout) != 0:
            print("mutate: the unchanged sources do not build: %s" % args.build, file=sys.stderr)
            return 1
        built = build_outputs(root)
    survivors = []
    spent = {"build": 0.0, "test": 0.0}
    ran = 0
    try:
        for path, number, operator, old, new in chosen:
            if args.time > 0 and time.monotonic() - start > args.time:
                print("mutate: out of time after %d mutants" % ran)
                break
            if covering[path] is None:
                verdict = "no test"
            else:
                verdict = try_mutant(args, root, saved, path, number, old, new, covering[path], spent, built)
            ran += 1
            counts[verdict] += 1
            print("%-9s %s:%d  %s: %s" % (verdict, path, number, operator, shown(new)), flush=True)
            if verdict in ("survived", "no test"):
                survivors.append((path, number, operator, old, new))
    except Interrupted as e:
        print("mutate: stopped by %s; the file is back as it was" % e)
        return 130
    except Busy as e:
        print("mutate: %s" % e, file=sys.stderr)
        return 1
    # The files put back are newer than what was built from the mutants: the
    # next build rebuilds them.
    print("\nmutate: %d mutants, %d killed, %d survived, %d did not build, %d built unchanged, %d with no test, "
          "in %.0f s (build %.0f s, tests %.0f s; %.1f s a mutant)"
          % (ran, counts["killed"], counts["survived"], counts["not built"], counts["unchanged"], counts["no test"],
             time.monotonic() - start, spent["build"], spent["test"],
             (spent["build"] + spent["test"]) / ran if ran else 0))
    if survivors:
        print("survivors (no test failed with these, or none covers the file):")
        for path, number, operator, old, new in survivors:
            print("  %s:%d  %s\n    - %s\n    + %s" % (path, number, operator, shown(old), shown(new)))
    return 0


def shown(text):
    return " / ".join(line.strip() for line in text.split("\n"))


def verdicts_in(logs, verdicts):
    """{(path, slip, text shown)} of the mutants runs' outputs give one of these verdicts."""
    found = set()
    for log in logs:
        with open(log, encoding="utf-8", errors="surrogateescape") as lines:
            for line in lines:
                match = re.match(r"(%s) +(\S+):\d+  (.+?): (.*)$" % "|".join(verdicts), line.rstrip("\n"))
                if match:
                    found.add(match.groups()[1:])
    return found


def parses(path, kind):
    if kind == "python":
        try:
            with open(path, "rb") as source:
                compile(source.read(), path, "exec")
            return True
        except (SyntaxError, ValueError):
            return False
    return subprocess.run(["bash", "-n", path], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def build_outputs(root):
    """{path: digest} of the programs and libraries in the lane's build tree,
    Wine prefixes left out. A PE file's link time and checksum are left out of
    its digest: two links of the same code differ in those alone."""
    digests = {}
    for folder, folders, files in os.walk(os.path.join(root, TREE)):
        folders[:] = [name for name in folders if not os.path.isdir(os.path.join(folder, name, "drive_c"))]
        for name in files:
            if name.lower().endswith((".exe", ".dll", ".x32")):
                path = os.path.join(folder, name)
                with open(path, "rb") as program:
                    data = bytearray(program.read())
                header = int.from_bytes(data[0x3C:0x40], "little") if data[:2] == b"MZ" else -1
                if 0 < header and data[header:header + 4] == b"PE\0\0" and len(data) >= header + 92:
                    data[header + 8:header + 12] = bytes(4)
                    data[header + 88:header + 92] = bytes(4)
                digests[os.path.relpath(path, root)] = hashlib.sha256(data).digest()
    return digests


def try_mutant(args, root, saved, path, number, old, new, covering, spent, built=None):
    """Writes the mutant, builds what it needs and runs its tests; the file is
    back as it was however this ends. Answers the verdict."""
    target = os.path.join(root, path)
    with open(target, "rb") as source:
        original = source.read()
    lines = original.split(b"\n")
    span = old.count("\n") + 1
    lines[number - 1:number - 1 + span] = new.encode("utf-8", errors="surrogateescape").split(b"\n")
    try:
        with held_signals():
            saved.keep(path, original)
            saved.write(b"\n".join(lines))
        # A script is run as it stands: nothing to build, but one that no
        # longer parses is left out as C++ that does not build.
        if kind_of(path) == "c":
            began = time.monotonic()
            built_code = run(args.build, root, args.timeout)
            spent["build"] += time.monotonic() - began
            if built_code != 0:
                return "not built"
            if built is not None and build_outputs(root) == built:
                return "unchanged"
        elif not parses(target, kind_of(path)):
            return "not built"
        for pattern, starts_lane in covering:
            began = time.monotonic()
            test = args.test.replace("{tests}", pattern)
            code = run(test, root, args.timeout, args.wrapper if starts_lane else "")
            spent["test"] += time.monotonic() - began
            if code != 0:
                return "killed"
        return "survived"
    finally:
        with held_signals():
            if saved.path:
                saved.restore()


if __name__ == "__main__":
    sys.exit(main())
