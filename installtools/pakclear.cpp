// The remover: deletes the title's files below the Windows directory, then
// its two folders, each only if nothing else is left in it. Every step runs
// whatever became of the ones before; the exit code is always 0.
#include <windows.h>

#include "installtools/filelist.h"
#include "rt/rt.h"

using namespace installtools;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char windowsDirectory[kPathSize] = {};
    UINT windowsLength = GetWindowsDirectoryA(windowsDirectory, kPathSize);
    // Without the Windows directory every path would be relative to the
    // current drive's root, where other files of these names may live.
    if (windowsLength == 0 || windowsLength >= kPathSize) return 0;

    // A path that does not fit is skipped rather than cut: a cut path may
    // name some other, existing file.
    char relativePath[kPathSize];
    char filePath[kPathSize];
    for (int position = 1; position <= kInstalledFileCount; ++position) {
        rt::CopyText(relativePath, sizeof relativePath, DeletedFile(position));
        if (rt::Format(filePath, sizeof filePath, "%s\\%s", windowsDirectory, relativePath)) {
            SetFileAttributesA(filePath, FILE_ATTRIBUTE_NORMAL);  // read-only files go too
            DeleteFileA(filePath);
        }
    }

    char folder[kPathSize];
    if (rt::Format(folder, sizeof folder, kExtensionFolderFormat, windowsDirectory)) {
        RemoveDirectoryA(folder);
    }
    if (rt::Format(folder, sizeof folder, kTitleFolderFormat, windowsDirectory)) {
        RemoveDirectoryA(folder);
    }
    return 0;
}
