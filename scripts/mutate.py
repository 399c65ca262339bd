#!/usr/bin/env python3
"""Puts small slips into the lines a change touched and says which ones no test
notices. A tool, not a gate: it sets no threshold.

  python3 scripts/mutate.py [--base REF] [--seed N] [--max N] [--time SECONDS] [--only PATH...]
                            [--tests REGEX] [--build CMD] [--test CMD] [--wrapper CMD] [--list]

Takes the lines that differ from BASE (default main; uncommitted changes and
new files count) in widget/, installtools/, rt/, host/, tools/, cmake/ and scripts/, and
makes mutants of them: a condition negated, a comparison or && / || swapped,
a number moved by one, a statement or a guard dropped, a guard's return taken
always. Then, one mutant at a time, in a seeded order, at most --max of them
and no more than --time seconds: writes it into the file, rebuilds the x64
lane (incrementally), runs the tests that cover the file, and puts the file
back. A mutant is killed when a test fails or times out, survives when they
all pass, and is left out when it does not build. Survivors are printed with
their file, line and both texts.

The file is put back whatever happens: after each mutant, on an error, on
Ctrl-C or SIGTERM; a copy of it waits in build/mutate/ while it is changed,
and a run that finds one there (its predecessor was killed outright) puts it
back first.

--build and --test replace the x64 lane's commands (run by the shell in the
checkout; {tests} in --test stands for the covering tests' pattern), so the
tool also runs on a small project of its own. --wrapper is put before the
test command alone, e.g. a command that waits for a free Wine slot.
"""
import argparse
import os
import random
import re
import shlex
import signal
import subprocess
import sys
import time

DIRS = ("widget/", "installtools/", "rt/", "host/", "tools/", "cmake/", "scripts/")
SOURCES = (".cpp", ".h", ".c", ".sh", ".py", ".cmake")

# The x64 tests that cover a folder's code; the whole lane for the rest.
COVERING = [
    ("rt/", r"^x64\.(rt|cp1252\..*|installtools\..*|methods|mediaversion|module|end-to-end)$"),
    ("installtools/", r"^x64\.(installtools\..*|cp1252\.stowrules_tests|faults)$"),
    ("widget/", r"^x64\.(module|objects-hooks|methods|end-to-end|stage|mediaversion|fuzz|cp1252\.method_tests)$"),
    ("host/", r"^x64\.(findings|end-to-end|methods|module|xtrarun|fuzz)$"),
    ("tools/", r"^x64\.xtrarun$"),
    ("cmake/", r"^x64\."),
    ("scripts/mutate.py", r"^x64\.lane\.mutate$"),
    ("scripts/", r"^x64\.lane\."),
]
BUILD = "cmake --build build/x64"
TEST = "ctest --test-dir build/x64 --timeout 300 -R '{tests}'"


class Interrupted(Exception):
    pass


def on_signal(number, frame):
    raise Interrupted(signal.Signals(number).name)


def run(command, cwd, timeout=None):
    """Runs a shell command in its own process group; its output goes to a
    log. Answers its exit code, or None when it ran out of time."""
    log = open(os.path.join(cwd, "build", "mutate", "last-%d.log" % os.getpid()), "w")
    process = subprocess.Popen(command, shell=True, cwd=cwd, stdout=log, stderr=subprocess.STDOUT,
                               stdin=subprocess.DEVNULL, start_new_session=True)
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait()
        return None
    except BaseException:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait()
        raise
    finally:
        log.close()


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


def mutants_of(line, kind, header=False):
    """(operator, new line) for each slip this line can take."""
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
                    indent = line[:len(line) - len(line.lstrip())]
                    found.append(("drop the guard", indent + "// " + stripped))
                    found.append(("take the guard always", indent + code[close + 1:].lstrip() + tail))
        # A whole statement on its line (a guard is dropped above); a declaration
        # dropped does not build, and is left out.
        guarded = any(operator == "drop the guard" for operator, _ in found)
        if not header and not guarded and stripped.endswith(";") and not stripped.startswith(("return", "}", "case ", "default")) \
                and blank.count("(") == blank.count(")"):
            found.append(("drop the statement", line[:len(line) - len(line.lstrip())] + "// " + stripped))
    elif kind == "shell":
        match = re.match(r"(\s*)(if|elif|while) (!\s)?", blank)
        if match:
            negated = match.group(3) is not None
            head = match.group(1) + match.group(2) + " "
            rest = code[match.end():]
            found.append(("negate the condition", head + (rest if negated else "! " + rest) + tail))
        elif stripped and not stripped.startswith(("then", "else", "fi", "do", "done", "esac", ";;", "}", "{")) and \
                not stripped.endswith(("then", "do", "{", "(", "\\", "|")) and ")" not in stripped[:1]:
            found.append(("drop the statement", line[:len(line) - len(line.lstrip())] + ": # " + stripped))
        guard = re.match(r"(\s*)(.*\S)\s*(\|\||&&)\s*(return|exit|continue|break)\b(.*)$", blank)
        if guard:
            found.append(("drop the guard", guard.group(1) + ": # " + stripped))
    elif kind == "python":
        match = re.match(r"(\s*)(if|elif|while) (.*):\s*$", code) if re.match(r"\s*(if|elif|while) .*:\s*$", blank) else None
        if match:
            found.append(("negate the condition", "%s%s not (%s):%s" % (match.group(1), match.group(2), match.group(3), tail)))
        elif stripped and not stripped.endswith((":", ",", "(", "[", "{", "\\")) and \
                not stripped.startswith(("return", "def ", "class ", "else", "elif", "import", "from", ")", "]", "}",
                                         "\"", "'")):
            found.append(("drop the statement", line[:len(line) - len(line.lstrip())] + "pass  # " + stripped))
    return found


def texts_of(lines, kind):
    """Numbers of the lines that lie in a text of several lines: a Python
    triple-quoted string, a shell here-document."""
    inside = set()
    end = None
    for number, line in enumerate(lines, 1):
        if end is not None:
            inside.add(number)
            if (kind == "python" and end in line) or (kind == "shell" and line.strip() == end):
                end = None
            continue
        if kind == "python":
            for quote in ('"""', "'''"):
                if line.count(quote) == 1:
                    end = quote
                    inside.add(number)
        elif kind == "shell":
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


def covering_tests(path, override):
    if override:
        return override
    for prefix, pattern in COVERING:
        if path.startswith(prefix):
            return pattern
    return r"^x64\."


class Saved:
    """The file being changed, its copy kept in build/mutate/ until it is back.
    Copies are kept by path, so that runs on different files do not meet."""

    def __init__(self, root):
        self.folder = os.path.join(root, "build", "mutate")
        os.makedirs(self.folder, exist_ok=True)
        self.root = root
        self.path = None

    def _files(self, path):
        stem = os.path.join(self.folder, "saved-" + path.replace("/", "%"))
        return stem + ".path", stem + ".copy"

    def recover(self):
        """Puts back the files an earlier run that has ended left changed (a
        run going on beside this one keeps its own); answers their paths."""
        back = []
        for name in sorted(os.listdir(self.folder)):
            if not (name.startswith("saved-") and name.endswith(".path")):
                continue
            owner, path = open(os.path.join(self.folder, name)).read().split(" ", 1)
            try:
                os.kill(int(owner), 0)
                continue
            except ProcessLookupError:
                pass
            self.path = path
            self.restore()
            back.append(path)
        return back

    def keep(self, path, data):
        note, copy = self._files(path)
        with open(copy, "wb") as out:
            out.write(data)
        with open(note, "w") as out:
            out.write("%d %s" % (os.getpid(), path))
        self.path = path

    def restore(self):
        note, copy = self._files(self.path)
        data = open(copy, "rb").read()
        with open(os.path.join(self.root, self.path), "wb") as out:
            out.write(data)
        os.remove(note)
        os.remove(copy)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--base", default="main")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--max", type=int, default=30, help="mutants at most (default 30)")
    parser.add_argument("--time", type=float, default=3600, help="seconds at most for the run (default 3600)")
    parser.add_argument("--tests", help="the tests to run for every file (a CTest pattern)")
    parser.add_argument("--build", default=BUILD)
    parser.add_argument("--test", default=TEST)
    parser.add_argument("--wrapper", default="", help="a command the test command runs under")
    parser.add_argument("--timeout", type=float, default=900, help="seconds for one build or test run")
    parser.add_argument("--list", action="store_true", help="only list the mutants that would run")
    parser.add_argument("--only", nargs="+", default=[], metavar="PATH",
                        help="only files whose path starts with one of these")
    args = parser.parse_args()

    root = subprocess.run(["git", "rev-parse", "--show-toplevel"], stdout=subprocess.PIPE, text=True,
                          check=True).stdout.strip()
    saved = Saved(root)
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, on_signal)
    for path in saved.recover():
        print("mutate: put back %s, left changed by an earlier run" % path)

    candidates = []
    for path, numbers in sorted(changed_lines(root, args.base).items()):
        kind = kind_of(path)
        if kind is None or not os.path.exists(os.path.join(root, path)) or \
                (args.only and not path.startswith(tuple(args.only))):
            continue
        text = open(os.path.join(root, path), encoding="utf-8", errors="surrogateescape").read().split("\n")
        prose = texts_of(text, kind)
        for number in sorted(set(numbers)):
            if number - 1 < len(text) and number not in prose:
                for operator, new in mutants_of(text[number - 1], kind, path.endswith(".h")):
                    candidates.append((path, number, operator, text[number - 1], new))
    random.Random(args.seed).shuffle(candidates)
    chosen = candidates[:args.max]
    print("mutate: %d mutants of the lines changed since %s, running %d (seed %d)" %
          (len(candidates), args.base, len(chosen), args.seed), flush=True)
    if args.list:
        for path, number, operator, old, new in chosen:
            print("  %s:%d  %s\n    - %s\n    + %s" % (path, number, operator, old.strip(), new.strip()))
        return 0

    start = time.monotonic()
    counts = {"killed": 0, "survived": 0, "not built": 0}
    survivors = []
    spent = {"build": 0.0, "test": 0.0}
    ran = 0
    try:
        for path, number, operator, old, new in chosen:
            if time.monotonic() - start > args.time:
                print("mutate: out of time after %d mutants" % ran)
                break
            target = os.path.join(root, path)
            original = open(target, "rb").read()
            lines = original.split(b"\n")
            lines[number - 1] = new.encode("utf-8", errors="surrogateescape")
            saved.keep(path, original)
            try:
                with open(target, "wb") as out:
                    out.write(b"\n".join(lines))
                began = time.monotonic()
                built = run(args.build, root, args.timeout)
                spent["build"] += time.monotonic() - began
                if built != 0:
                    verdict = "not built"
                else:
                    began = time.monotonic()
                    test = args.test.replace("{tests}", covering_tests(path, args.tests))
                    code = run((args.wrapper + " " if args.wrapper else "") + test, root, args.timeout)
                    spent["test"] += time.monotonic() - began
                    verdict = "survived" if code == 0 else "killed"
            finally:
                saved.restore()
            ran += 1
            counts[verdict] += 1
            print("%-9s %s:%d  %s: %s" % (verdict, path, number, operator, new.strip()), flush=True)
            if verdict == "survived":
                survivors.append((path, number, operator, old, new))
    except Interrupted as e:
        print("mutate: stopped by %s; the file is back as it was" % e)
        return 130
    # The files put back are newer than what was built from the mutants: the
    # next build rebuilds them.
    print("\nmutate: %d killed, %d survived, %d did not build, in %.0f s (build %.0f s, tests %.0f s; %.0f s a mutant)"
          % (counts["killed"], counts["survived"], counts["not built"], time.monotonic() - start, spent["build"],
             spent["test"], (spent["build"] + spent["test"]) / ran if ran else 0))
    if survivors:
        print("survivors (no test failed with these):")
        for path, number, operator, old, new in survivors:
            print("  %s:%d  %s\n    - %s\n    + %s" % (path, number, operator, old.strip(), new.strip()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
