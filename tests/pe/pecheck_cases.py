"""The shipped-file check against copies of good files (the module and a
program), each with one fault written into its structure: every fault must
be named, and the unchanged files must pass.
  pecheck_cases.py OBJDUMP MODULE MODULE_ALLOWLIST PROGRAM PROGRAM_ALLOWLIST VERSION EXPORT..."""
import os
import subprocess
import sys
import tempfile

import pefile

here = os.path.dirname(os.path.abspath(__file__))
objdump, module, module_allowlist, program, program_allowlist, version = sys.argv[1:7]
exports = sys.argv[7:]
# What the check is given for each file.
files = {
    "module": (module, [module_allowlist] + exports),
    "program": (program, [program_allowlist, "--version", version]),
}


def header(field, value):
    def change(pe):
        for part in (pe.FILE_HEADER, pe.OPTIONAL_HEADER):
            if hasattr(part, field):
                setattr(part, field, value)
    return change


def tls_directory(pe):
    entry = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_TLS"]]
    entry.VirtualAddress, entry.Size = pe.sections[-1].VirtualAddress, 24


def section_name(name):
    def change(pe):
        pe.sections[0].Name = name
    return change


def newer_version(pe):
    pe.VS_FIXEDFILEINFO[0].FileVersionLS += 1


def pentium_code(pe):
    """cpuid (0f a2) at the start of the code, where the disassembly begins."""
    code = next(s for s in pe.sections if s.Name.rstrip(b"\0") == b".text")
    pe.set_bytes_at_rva(code.VirtualAddress, b"\x0f\xa2")


class rename:
    """A name in the import or export tables, replaced in the file's bytes."""
    def __init__(self, old, new):
        self.old, self.new = old + b"\0", new + b"\0"

    def bytes(self, data):
        assert data.count(self.old) == 1, self.old
        return data.replace(self.old, self.new)


first_export = sorted(exports)[0].encode()
# name, file, change to the parsed file (or a rename in its bytes), what the check must say
cases = [
    ("x86-64 machine", "module", header("Machine", 0x8664), "machine is 0x8664, not i386"),
    ("console subsystem", "program", header("Subsystem", 3), "subsystem is 3, not Windows GUI"),
    ("subsystem 5.0", "module", header("MajorSubsystemVersion", 5), "subsystem version is 5.0, not 4.0"),
    ("asks for Windows 2000", "program", header("MajorOperatingSystemVersion", 5), "asks for Windows 5"),
    ("TLS directory", "module", tls_directory, "has a TLS directory"),
    (".tls section", "module", section_name(b".tls\0\0\0\0"), "has a .tls section"),
    (".ctors section", "program", section_name(b".ctors\0\0"), "has a .ctors section"),
    ("Unicode import", "module", rename(b"CopyFileA", b"CopyFileW"), "import not allowed: kernel32.dll!CopyFileW"),
    ("export renamed", "module", rename(first_export, first_export[:-1] + b"X"), "exports are"),
    ("other version", "program", newer_version, "version resource says 1.0.0.2, expected"),
    ("a Pentium instruction", "module", pentium_code, "cpuid"),
]

fail = 0
with tempfile.TemporaryDirectory() as work:
    def run(path, kind):
        return subprocess.run([sys.executable, os.path.join(here, "pecheck.py"), objdump, path] + files[kind][1],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    for kind, (original, _) in files.items():
        good = run(original, kind)
        if good.returncode != 0:
            print("FAIL: the unchanged %s does not pass:\n%s" % (kind, good.stdout))
            fail = 1
    for name, kind, change, expected in cases:
        original = files[kind][0]
        path = os.path.join(work, os.path.basename(original))
        if isinstance(change, rename):
            data = change.bytes(open(original, "rb").read())
        else:
            pe = pefile.PE(original)
            change(pe)
            data = pe.write()
        with open(path, "wb") as out:
            out.write(data)
        result = run(path, kind)
        said_ok = any(line.startswith("ok:") for line in result.stdout.splitlines())
        if result.returncode == 0 or said_ok or expected not in result.stdout:
            print("FAIL: %s: the check said (exit %d):\n%s" % (name, result.returncode, result.stdout))
            fail = 1
if not fail:
    print("ok: every fault named")
sys.exit(fail)
