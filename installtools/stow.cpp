#include "installtools/stow.h"

#include "installtools/filelist.h"
#include "rt/rt.h"
#include "installtools/stowrules.h"

namespace installtools {

int Stow(const StowCalls& calls) {
    // Drive root table: entry 0 names no drive, so nothing is found below it.
    char driveRoots[27][10];
    rt::CopyText(driveRoots[0], sizeof driveRoots[0], "***");
    for (int n = 1; n <= 26; ++n) {
        driveRoots[n][0] = static_cast<char>('A' + n - 1);
        driveRoots[n][1] = ':';
        driveRoots[n][2] = '\\';
        driveRoots[n][3] = '\0';
    }

    char windowsDirectory[kPathSize] = {};
    UINT windowsLength = calls.getWindowsDirectory(windowsDirectory, kPathSize);
    // Without the Windows directory every target path would be relative to
    // the current drive's root, that is, on the disc itself.
    if (windowsLength == 0 || windowsLength >= kPathSize) return 0;

    char currentDirectory[kPathSize] = {};
    DWORD currentLength = calls.getCurrentDirectory(kPathSize, currentDirectory);
    int drive = DriveNumber(currentLength, currentDirectory);

    char sourceRoot[kPathSize];
    rt::Format(sourceRoot, sizeof sourceRoot, "%s", driveRoots[drive]);

    char infoPath[kPathSize];
    char value[kPathSize];
    if (rt::Format(infoPath, sizeof infoPath, "%stollek\\ORLinfo.ini", sourceRoot)) {
        calls.getProfileString("install", "SHOCKWAVE", "<none>", value, kPathSize, infoPath);
    } else {
        rt::CopyText(value, sizeof value, "<none>");
    }

    // A path that does not fit is skipped rather than cut: a cut path may
    // name some other, existing file.
    char startupEntry[kPathSize];
    if (rt::Format(startupEntry, sizeof startupEntry, kStartupEntryFormat, windowsDirectory, value) &&
        NamesStartupEntry(value)) {
        calls.setFileAttributes(startupEntry, FILE_ATTRIBUTE_NORMAL);
        calls.deleteFile(startupEntry);
    }

    char folder[kPathSize];
    if (rt::Format(folder, sizeof folder, kTitleFolderFormat, windowsDirectory)) {
        calls.createDirectory(folder, nullptr);
    }
    if (rt::Format(folder, sizeof folder, kExtensionFolderFormat, windowsDirectory)) {
        calls.createDirectory(folder, nullptr);
    }

    char relativePath[kPathSize];
    char sourcePath[kPathSize];
    char destinationPath[kPathSize];
    for (int position = 1; position <= kCopiedFileCount; ++position) {
        rt::CopyText(relativePath, sizeof relativePath, CopiedFile(position));
        if (rt::Format(sourcePath, sizeof sourcePath, "%s%s", sourceRoot, relativePath) &&
            rt::Format(destinationPath, sizeof destinationPath, "%s\\%s", windowsDirectory, relativePath)) {
            calls.copyNewFile(sourcePath, destinationPath);  // an existing copy stays
        }
    }
    return 0;
}

}  // namespace installtools
