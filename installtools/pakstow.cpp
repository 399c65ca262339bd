// The installer: takes the root of the current directory's drive as the
// title's disc, removes the Startup entry its information file names, and
// copies the title's files below the Windows directory. Every step runs
// whatever became of the ones before; the exit code is always 0.
#include <windows.h>

#include "rt/rt.h"
#include "installtools/stow.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Filled here, not as a constant: the addresses of imported functions are
    // known only once the program is loaded, and the program has no static
    // constructors to fill a table before WinMain.
    installtools::StowCalls calls;
    calls.getWindowsDirectory = GetWindowsDirectoryA;
    calls.getCurrentDirectory = GetCurrentDirectoryA;
    calls.getProfileString = GetPrivateProfileStringA;
    calls.setFileAttributes = SetFileAttributesA;
    calls.deleteFile = DeleteFileA;
    calls.createDirectory = CreateDirectoryA;
    calls.copyNewFile = rt::CopyNewFile;
    return installtools::Stow(calls);
}
