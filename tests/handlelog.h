// Records the device contexts and file searches a loaded module opens and
// closes, for as long as a HandlePatches lives, so that one left open shows.
#pragma once

#include <windows.h>

#include <vector>

#include "tests/iat.h"

namespace patches {

struct HandleLog {
    struct Dc {
        HWND window;
        HDC dc;
    };
    std::vector<Dc> dcs;              // obtained and not yet given back
    std::vector<HANDLE> searches;     // FindFirstFileA handles not yet closed
    int getDCs = 0;
    int releaseDCs = 0;
    int findFirsts = 0;
    int findCloses = 0;
    int badReleases = 0;  // given back what was not open, or a DC with another window
    size_t Open() const { return dcs.size() + searches.size(); }
};

// One log per test program: the patched functions are plain Win32 functions.
extern HandleLog g_handles;

// Routes the module's GetDC, ReleaseDC, FindFirstFileA and FindClose through
// g_handles, which starts afresh. A module that never gives a handle back may
// not import the function that would: only the two that open must be there.
struct HandlePatches {
    explicit HandlePatches(HMODULE module);
    bool Applied() const { return getDC.Applied() && findFirst.Applied(); }
    ImportPatch getDC;
    ImportPatch releaseDC;
    ImportPatch findFirst;
    ImportPatch findClose;
};

}  // namespace patches
