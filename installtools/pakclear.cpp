// The remover: deletes the title's files below the Windows directory, then
// its two folders, each only if nothing else is left in it. Every step runs
// whatever became of the ones before; the exit code is always 0.
#include <windows.h>

#include "installtools/clear.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Filled here, as pakstow's: imported addresses are known only once loaded.
    installtools::ClearCalls calls;
    calls.getWindowsDirectory = GetWindowsDirectoryA;
    calls.setFileAttributes = SetFileAttributesA;
    calls.deleteFile = DeleteFileA;
    calls.removeDirectory = RemoveDirectoryA;
    return installtools::Clear(calls);
}
