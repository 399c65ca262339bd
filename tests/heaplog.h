// Records, and can refuse, the process-heap blocks a loaded module takes and
// gives back, for as long as a HeapPatches lives.
#pragma once

#include <windows.h>

#include <set>
#include <vector>

#include "tests/iat.h"

namespace patches {

struct HeapLog {
    int calls = 0;
    int refuseFrom = 0;  // refuse this call (1-based) and every later one; 0 refuses none
    int refuseOnly = 0;  // refuse only this call
    std::vector<SIZE_T> sizes;
    std::vector<DWORD> flags;
    std::vector<HANDLE> heaps;
    std::set<void*> live;
    size_t mostLive = 0;
    int frees = 0;
    int badFrees = 0;  // blocks given back that were not taken through the log
};

// One log per test program: the patched functions are plain Win32 functions.
extern HeapLog g_heap;

// Routes the module's HeapAlloc and HeapFree through g_heap, which starts afresh.
struct HeapPatches {
    explicit HeapPatches(HMODULE module);
    bool Applied() const { return alloc.Applied() && free.Applied(); }
    ImportPatch alloc;
    ImportPatch free;
};

}  // namespace patches
