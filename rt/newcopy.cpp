// A copy that never replaces a file and never leaves a cut-short copy of its
// own behind.
#include <windows.h>

#include "rt/rt.h"

namespace rt {

namespace {

// Found: the file's size in *size. FindFirstFileA tells it on Windows 95 and
// NT 4.0 alike without opening the file.
bool FileSize(const char* path, ULONGLONG* size) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    *size = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    return true;
}

}  // namespace

int CopyNewFile(const char* source, const char* destination) {
    // The copy's own file is one that was not there before it. The attributes
    // are asked first because a failed CopyFileA may keep what it wrote (a
    // full disk), and the error code alone cannot tell that file from one that
    // was there already. Only "not found" counts: a file that exists but
    // cannot be seen is not ours to remove.
    const bool absent =
        GetFileAttributesA(destination) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
    BOOL copied = CopyFileA(source, destination, TRUE);
    bool ours = absent;
    if (!copied) {
        // Made by someone else between the two calls: theirs, not ours.
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) ours = false;
    } else {
        // Some CopyFileA (Wine's) takes a read error for the end of the file
        // and reports success for a copy cut short at a scratch on the disc.
        ULONGLONG sourceSize = 0;
        ULONGLONG copySize = 0;
        if (FileSize(source, &sourceSize) && FileSize(destination, &copySize) && copySize != sourceSize) {
            copied = FALSE;
        }
    }
    if (!copied && ours) {
        // The copy may carry a read-only source's attributes, and such a file
        // cannot be deleted.
        SetFileAttributesA(destination, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(destination);
    }
    return copied ? 1 : 0;
}

}  // namespace rt
