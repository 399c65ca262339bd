"""Checks the release package as a user unpacks it, for what Windows 95 shows
of it: SHA256SUMS and README.TXT in CR LF lines; README.TXT in code page 932,
no line wider than 75 columns (bytes, as Notepad's fixed-width font shows
code page 932) and each heading's underline as wide as the heading, its
version, the programs' file version as their version resources show it,
every method the module registers, the disc's files, and each file's size and
CRC-32. Prints a FAIL line for each fault.
  package_check.py FOLDER VERSION"""
import os
import re
import sys
import zlib

WIDTH = 75
DISC_FILES = ["tollek\\ORLinfo.ini", "tollek\\tollek.ini", "tollek\\tollek.exe", "tollek\\xtras\\Quenlo.x32",
              "tollek\\xtras\\Ferrit.x32", "tollek\\brenwick.dir", "tollek\\Yantor.dll"]


def file_version(data):
    """The FileVersion text of a program's version resource (UTF-16), or None."""
    key = "FileVersion\0".encode("utf-16-le")
    at = data.find(key)
    if at < 0:
        return None
    at += len(key)
    while data[at:at + 2] == b"\0\0":  # padding to the value's 32-bit boundary
        at += 2
    end = at
    while end < len(data) and data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def check(top, version):
    faults = []
    bad = faults.append

    def crlf_only(name, data):
        if data.count(b"\n") != data.count(b"\r\n") or not data.endswith(b"\r\n"):
            bad(name + " has lines that do not end in CR LF")

    crlf_only("SHA256SUMS", open(os.path.join(top, "SHA256SUMS"), "rb").read())
    raw = open(os.path.join(top, "README.TXT"), "rb").read()
    crlf_only("README.TXT", raw)
    try:
        text = raw.decode("cp932")
    except UnicodeDecodeError as e:
        bad("README.TXT is not code page 932: %s" % e)
        return faults

    lines = raw.split(b"\r\n")
    for number, line in enumerate(lines, 1):
        if len(line) > WIDTH:
            bad("README.TXT line %d is %d bytes, more than %d: %s" % (number, len(line), WIDTH, line.decode("cp932")))
    for number, (heading, rule) in enumerate(zip(lines, lines[1:]), 2):
        if len(rule) >= 3 and rule in (b"=" * len(rule), b"-" * len(rule)) and heading and len(rule) != len(heading):
            bad("README.TXT line %d underlines %d columns with %d" % (number, len(heading), len(rule)))

    if "バージョン " + version not in text or "版" in text:
        bad("README.TXT does not give its version as \"バージョン %s\", or still says 版" % version)
    for name in ["pakstow.exe", "pakclear.exe"]:
        shown = file_version(open(os.path.join(top, name), "rb").read())
        if shown is None or "ファイルのバージョンは " + shown not in text:
            bad("README.TXT does not give %s's file version as its version resource has it: %s" % (name, shown))
    # The method table as the module holds it.
    module = open(os.path.join(top, "WIDGET.x32"), "rb").read()
    start = module.find(b"xtra Widget\n")
    table = module[start:module.index(b"\0", start)].decode("ascii") if start >= 0 else ""
    methods = [line.split(" ")[0] for line in table.split("\n")[3:] if line]
    if len(methods) != 16:
        bad("found %d methods in the module's table, expected 16" % len(methods))
    for name in methods:
        if not re.search(r"^  %s( |$)" % name, text.replace("\r\n", "\n"), re.M):
            bad("README.TXT does not list the method " + name)
    for path in DISC_FILES:
        if path not in text:
            bad("README.TXT does not name the disc's " + path)
    for name in ["WIDGET.x32", "pakstow.exe", "pakclear.exe"]:
        data = open(os.path.join(top, name), "rb").read()
        line = "  %-13s %7s バイト   CRC-32 %08X" % (name, format(len(data), ","), zlib.crc32(data))
        if line not in text:
            bad("README.TXT does not give %s's size and CRC-32 as: %s" % (name, line.strip()))
    return faults


if __name__ == "__main__":
    faults = check(*sys.argv[1:3])
    for fault in faults:
        print("FAIL: " + fault)
    sys.exit(1 if faults else 0)
