// A copy that never replaces a file and never leaves a cut-short copy of its
// own behind.
#include <windows.h>

#include "rt.h"

namespace rt {

int CopyNewFile(const char* source, const char* destination) {
    // The copy's own file is one that was not there before it. The attributes
    // are asked first because a failed CopyFileA may keep what it wrote (a
    // full disk, a read error on a scratched disc), and the error code alone
    // cannot tell that file from one that was there already. Only "not found"
    // counts: a file that exists but cannot be seen is not ours to remove.
    const bool absent =
        GetFileAttributesA(destination) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
    const BOOL copied = CopyFileA(source, destination, TRUE);
    if (!copied && absent) {
        // Made by someone else between the two calls: theirs, not ours.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            // The copy may carry a read-only source's attributes, and such a
            // file cannot be deleted.
            SetFileAttributesA(destination, FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(destination);
        }
    }
    return copied ? 1 : 0;
}

}  // namespace rt
