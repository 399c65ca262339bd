#!/usr/bin/env python3
"""Makes the release zip from the given files and a read-me, the same bytes
every time: entries in the order given, README.TXT last, each dated DATE at
midnight, stored without compression, with MS-DOS attributes only.

README.TXT is the template with @VERSION@, @FILEVERSION@ (the version as the
programs' version resources write it, "1, 0, 0, 1") and @FILES@ (each shipped
file's size and CRC-32, which Windows 95 and the zip tools of its time can
show) filled in, in code page 932 with CR LF line ends, as Notepad on Japanese
Windows 95 reads it.

  package.py --version V --date YYYY-MM-DD --readme TEMPLATE --out ZIP FILE...
"""
import argparse
import os
import sys
import zipfile
import zlib


def files_table(paths):
    lines = []
    for path in paths:
        name = os.path.basename(path)
        if name == "SHA256SUMS":
            continue
        with open(path, "rb") as f:
            data = f.read()
        lines.append("  %-13s %7s バイト   CRC-32 %08X" % (name, format(len(data), ","), zlib.crc32(data)))
    return "\n".join(lines)


def readme(template, version, paths):
    with open(template, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("@VERSION@", version).replace("@FILEVERSION@", version.replace(".", ", "))
    text = text.replace("@FILES@", files_table(paths))
    if "@" in text:
        sys.exit("package.py: %s has a placeholder left: %s" % (template, text[text.index("@"):][:20]))
    try:
        return text.replace("\n", "\r\n").encode("cp932")
    except UnicodeEncodeError as e:
        sys.exit("package.py: %s has a character code page 932 cannot hold: %r" % (template, e.object[e.start:e.end]))


def main():
    parser = argparse.ArgumentParser(description="Makes the release zip.")
    parser.add_argument("--version", required=True)
    parser.add_argument("--date", required=True, help="YYYY-MM-DD")
    parser.add_argument("--readme", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    year, month, day = (int(part) for part in args.date.split("-"))

    entries = []
    for path in args.files:
        with open(path, "rb") as f:
            entries.append((os.path.basename(path), f.read()))
    entries.append(("README.TXT", readme(args.readme, args.version, args.files)))

    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    partial = args.out + ".partial"
    with zipfile.ZipFile(partial, "w") as zip:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(year, month, day, 0, 0, 0))
            info.compress_type = zipfile.ZIP_STORED
            info.create_system = 0  # MS-DOS: no Unix owner or mode to differ between machines
            info.external_attr = 0x20  # the archive attribute, as MS-DOS gives every new file
            zip.writestr(info, data)
    os.replace(partial, args.out)


if __name__ == "__main__":
    main()
