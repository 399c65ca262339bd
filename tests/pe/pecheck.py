"""Static checks of a shipped PE file, read from its structure: 32-bit x86,
Windows GUI subsystem 4.0 (so that Windows 95 and NT 4.0 load it), no TLS
or static constructors, imports only what the allow-list names (one
"dll!function" per line: functions known to exist on both systems), for a
module exactly the given export names, none decorated, a version resource
carrying the given version, and code of the 80386 instruction set only
(i386check.sh, on objdump's disassembly).
  pecheck.py OBJDUMP FILE ALLOWLIST [--version A.B.C.D] [EXPORT...]
Prints one FAIL line per fault, or "ok: FILE"; exit code 1 on any fault."""
import os
import subprocess
import sys

import pefile

IMAGE_FILE_MACHINE_I386 = 0x14C
PE32_MAGIC = 0x10B
SUBSYSTEM_WINDOWS_GUI = 2
# Sections that only a C runtime's start-up code would walk.
RUNTIME_SECTIONS = (".ctors", ".dtors", ".CRT", ".tls")


def directory(pe, name):
    entry = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY[name]]
    return entry.VirtualAddress, entry.Size


def file_version(pe):
    for info in getattr(pe, "VS_FIXEDFILEINFO", None) or []:
        ms, ls = info.FileVersionMS, info.FileVersionLS
        return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    return None


def check(path, allowlist, exports, version):
    faults = []
    try:
        pe = pefile.PE(path)
    except (OSError, pefile.PEFormatError) as error:
        return ["cannot read %s as a PE file: %s" % (path, error)]
    header, optional = pe.FILE_HEADER, pe.OPTIONAL_HEADER
    if header.Machine != IMAGE_FILE_MACHINE_I386:
        faults.append("machine is 0x%x, not i386" % header.Machine)
    if optional.Magic != PE32_MAGIC:
        faults.append("optional header is not PE32")
    if optional.Subsystem != SUBSYSTEM_WINDOWS_GUI:
        faults.append("subsystem is %d, not Windows GUI" % optional.Subsystem)
    if (optional.MajorSubsystemVersion, optional.MinorSubsystemVersion) != (4, 0):
        faults.append("subsystem version is %d.%d, not 4.0"
                      % (optional.MajorSubsystemVersion, optional.MinorSubsystemVersion))
    if optional.MajorOperatingSystemVersion > 4:
        faults.append("asks for Windows %d" % optional.MajorOperatingSystemVersion)
    if directory(pe, "IMAGE_DIRECTORY_ENTRY_TLS") != (0, 0):
        faults.append("has a TLS directory")

    for section in pe.sections:
        name = section.Name.rstrip(b"\0").decode("latin-1")
        if name.startswith(RUNTIME_SECTIONS):
            faults.append("has a %s section (static construction or TLS)" % name)

    allowed = {line.strip().lower() for line in open(allowlist) if line.strip()}
    for dll in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []):
        for imp in dll.imports:
            name = imp.name.decode("latin-1") if imp.name else "#%d" % imp.ordinal
            entry = "%s!%s" % (dll.dll.decode("latin-1").lower(), name)
            if entry.lower() not in allowed:
                faults.append("import not allowed: %s" % entry)

    if exports is not None:
        table = getattr(pe, "DIRECTORY_ENTRY_EXPORT", None)
        got = sorted(s.name.decode("latin-1") if s.name else "#%d" % s.ordinal
                     for s in (table.symbols if table else []))
        if got != sorted(exports):
            faults.append("exports are %s, expected %s" % (got, sorted(exports)))

    if version is not None and file_version(pe) != version:
        faults.append("version resource says %s, expected %s" % (file_version(pe), version))
    return faults


def main(argv):
    objdump, path, allowlist = argv[1:4]
    rest = argv[4:]
    version = None
    if rest[:1] == ["--version"]:
        version, rest = rest[1], rest[2:]
    exports = rest or None
    faults = check(path, allowlist, exports, version)
    for fault in faults:
        print("FAIL: %s: %s" % (path, fault))
    scan = subprocess.run(["bash", os.path.join(os.path.dirname(__file__), "i386check.sh"), objdump, path],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if scan.returncode != 0:
        print(scan.stdout, end="")
        faults.append("code")
    if not faults:
        print("ok: %s" % path)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
