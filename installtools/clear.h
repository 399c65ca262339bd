// The remover's steps, with the platform reached through a table so that a
// unit test can see every call, in order, with what it was given.
#pragma once

#include <windows.h>

namespace installtools {

struct ClearCalls {
    UINT(WINAPI* getWindowsDirectory)(LPSTR buffer, UINT size);
    BOOL(WINAPI* setFileAttributes)(LPCSTR path, DWORD attributes);
    BOOL(WINAPI* deleteFile)(LPCSTR path);
    BOOL(WINAPI* removeDirectory)(LPCSTR path);
};

// Deletes the title's files below the Windows directory, then its two
// folders, each only if nothing else is left in it. Every step runs whatever
// became of the ones before; the exit code, always 0.
int Clear(const ClearCalls& calls);

}  // namespace installtools
