// The installer's steps, with the platform reached through a table so that a
// unit test can see every call, in order, with what it was given.
#pragma once

#include <windows.h>

namespace installtools {

struct StowCalls {
    UINT(WINAPI* getWindowsDirectory)(LPSTR buffer, UINT size);
    DWORD(WINAPI* getCurrentDirectory)(DWORD size, LPSTR buffer);
    DWORD(WINAPI* getProfileString)(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer, DWORD size,
                                    LPCSTR file);
    BOOL(WINAPI* setFileAttributes)(LPCSTR path, DWORD attributes);
    BOOL(WINAPI* deleteFile)(LPCSTR path);
    BOOL(WINAPI* createDirectory)(LPCSTR path, LPSECURITY_ATTRIBUTES security);
    // Copies without replacing and without leaving a partial copy of its own.
    int (*copyNewFile)(const char* source, const char* destination);
};

// Every step of the installation, each whatever became of the ones before;
// the exit code, always 0.
int Stow(const StowCalls& calls);

}  // namespace installtools
