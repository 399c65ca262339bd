#include "installtools/clear.h"

#include "installtools/filelist.h"
#include "rt/rt.h"

namespace installtools {

int Clear(const ClearCalls& calls) {
    char windowsDirectory[kPathSize] = {};
    UINT windowsLength = calls.getWindowsDirectory(windowsDirectory, kPathSize);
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
            calls.setFileAttributes(filePath, FILE_ATTRIBUTE_NORMAL);  // read-only files go too
            calls.deleteFile(filePath);
        }
    }

    char folder[kPathSize];
    if (rt::Format(folder, sizeof folder, kExtensionFolderFormat, windowsDirectory)) {
        calls.removeDirectory(folder);
    }
    if (rt::Format(folder, sizeof folder, kTitleFolderFormat, windowsDirectory)) {
        calls.removeDirectory(folder);
    }
    return 0;
}

}  // namespace installtools
