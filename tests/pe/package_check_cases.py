"""The unpacked package's check against copies of a good unpacked package,
each with one fault: every fault must be named, and the unchanged folder, or
one with a line of exactly 75 bytes added, must pass.
  package_check_cases.py FOLDER VERSION"""
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
good, version = sys.argv[1:3]


def replace(old, new, count=1):
    def change(data):
        assert data.count(old) >= count, old
        return data.replace(old, new)
    return change


def after_first_paragraph(line):
    """A line of its own after README.TXT's first blank line, away from any heading."""
    return replace(b"\r\n\r\n", b"\r\n\r\n" + line + b"\r\n")


def flip_last_byte(data):
    return data[:-1] + bytes([data[-1] ^ 0xFF])


# The first "-" rule, under a heading of 18 bytes, wherever the read-me has it.
with open(os.path.join(good, "README.TXT"), "rb") as f:
    rule_line = f.read().split(b"\r\n").index(b"-" * 18) + 1
# Thirty-eight double-byte characters are 76 bytes: the width counts bytes, not characters.
wide = "あ".encode("cp932") * 38
widest = "あ".encode("cp932") * 37 + b"x"
# name, file, change to its bytes, what the check must say (None: it must pass)
cases = [
    ("a line of 75 bytes", "README.TXT", after_first_paragraph(widest), None),
    ("a line of 76 bytes", "README.TXT", after_first_paragraph(wide), "is 76 bytes, more than 75"),
    ("a heading's underline one short", "README.TXT", replace(b"\r\n==", b"\r\n="), "line 2 underlines"),
    ("a '-' underline one short", "README.TXT", replace(b"\r\n" + b"-" * 18 + b"\r\n", b"\r\n" + b"-" * 17 + b"\r\n"),
     "line %d underlines 18 columns with 17" % rule_line),
    ("a '-' underline one long", "README.TXT", replace(b"\r\n" + b"-" * 18 + b"\r\n", b"\r\n" + b"-" * 19 + b"\r\n"),
     "line %d underlines 18 columns with 19" % rule_line),
    ("README.TXT's last line without its CR LF", "README.TXT", lambda data: data[:-2],
     "README.TXT has lines that do not end in CR LF"),
    ("a bare LF", "README.TXT", replace(b"\r\n", b"\n"), "README.TXT has lines that do not end in CR LF"),
    ("written in UTF-8", "README.TXT", lambda data: data.decode("cp932").encode("utf-8"),
     "README.TXT is not code page 932"),
    ("another version", "README.TXT", replace(version.encode(), version.encode()[:-1] + b"X"), "does not give its version"),
    ("the programs' file version written with periods", "README.TXT",
     replace("ファイルのバージョンは ".encode("cp932") + version.replace(".", ", ").encode(),
             "ファイルのバージョンは ".encode("cp932") + version.encode()),
     "does not give pakstow.exe's file version"),
    ("a method left out", "README.TXT", replace(b"\r\n  WaitTimer\r\n", b"\r\n"),
     "does not list the method WaitTimer"),
    ("a disc file left out", "README.TXT", replace(b"tollek\\Yantor.dll", b"tollek\\Yantor.dl_"),
     "does not name the disc's tollek\\Yantor.dll"),
    ("a file changed after the read-me", "pakstow.exe", flip_last_byte,
     "does not give pakstow.exe's size and CRC-32"),
    ("a module without the method table", "WIDGET.x32", replace(b"xtra Widget\n", b"xtra Wodget\n"),
     "found 0 methods"),
    ("SHA256SUMS in LF lines", "SHA256SUMS", replace(b"\r\n", b"\n"), "SHA256SUMS has lines that do not end"),
    ("SHA256SUMS's last line without its CR LF", "SHA256SUMS", lambda data: data[:-2],
     "SHA256SUMS has lines that do not end"),
]


def run(folder):
    return subprocess.run([sys.executable, os.path.join(here, "package_check.py"), folder, version],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


fail = 0
result = run(good)
if result.returncode != 0:
    print("FAIL: the unchanged package does not pass:\n" + result.stdout)
    fail = 1
with tempfile.TemporaryDirectory() as work:
    for name, file, change, expected in cases:
        folder = os.path.join(work, "case")
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(good, folder)
        path = os.path.join(folder, file)
        data = open(path, "rb").read()
        with open(path, "wb") as out:
            out.write(change(data))
        result = run(folder)
        if expected is None:
            if result.returncode != 0:
                print("FAIL: %s: the check refused it:\n%s" % (name, result.stdout))
                fail = 1
        elif result.returncode == 0 or expected not in result.stdout:
            print("FAIL: %s: the check said (exit %d):\n%s" % (name, result.returncode, result.stdout))
            fail = 1
if not fail:
    print("ok: every fault named")
sys.exit(fail)
