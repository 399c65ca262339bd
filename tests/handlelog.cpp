#include "tests/handlelog.h"

#include <algorithm>

namespace patches {

HandleLog g_handles;

namespace {

HDC WINAPI LogGetDC(HWND window) {
    ++g_handles.getDCs;
    HDC dc = GetDC(window);
    if (dc != nullptr) g_handles.dcs.push_back({window, dc});
    return dc;
}

int WINAPI LogReleaseDC(HWND window, HDC dc) {
    ++g_handles.releaseDCs;
    auto& open = g_handles.dcs;
    // Window and context must both match: a DC released with another window counts as a bad
    // release and stays listed as open.
    auto it = std::find_if(open.begin(), open.end(),
                           [&](const HandleLog::Dc& d) { return d.dc == dc && d.window == window; });
    if (it == open.end()) {
        ++g_handles.badReleases;
    } else {
        open.erase(it);
    }
    return ReleaseDC(window, dc);
}

HANDLE WINAPI LogFindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found) {
    ++g_handles.findFirsts;
    HANDLE search = FindFirstFileA(pattern, found);
    if (search != INVALID_HANDLE_VALUE) g_handles.searches.push_back(search);
    return search;
}

BOOL WINAPI LogFindClose(HANDLE search) {
    ++g_handles.findCloses;
    auto& open = g_handles.searches;
    auto it = std::find(open.begin(), open.end(), search);
    if (it == open.end()) {
        ++g_handles.badReleases;
    } else {
        open.erase(it);
    }
    return FindClose(search);
}

HMODULE Reset(HMODULE module) {
    g_handles = HandleLog();
    return module;
}

}  // namespace

// getDC is the first member and so is built first; the Reset in its argument empties the log
// before a call is redirected.
HandlePatches::HandlePatches(HMODULE module)
    : getDC(Reset(module), "user32.dll", "GetDC", reinterpret_cast<void*>(LogGetDC)),
      releaseDC(module, "user32.dll", "ReleaseDC", reinterpret_cast<void*>(LogReleaseDC)),
      findFirst(module, "kernel32.dll", "FindFirstFileA", reinterpret_cast<void*>(LogFindFirstFileA)),
      findClose(module, "kernel32.dll", "FindClose", reinterpret_cast<void*>(LogFindClose)) {}

}  // namespace patches
