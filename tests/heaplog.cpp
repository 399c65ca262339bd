#include "tests/heaplog.h"

namespace patches {

HeapLog g_heap;

namespace {

LPVOID WINAPI LogHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size) {
    ++g_heap.calls;
    g_heap.sizes.push_back(size);
    g_heap.flags.push_back(flags);
    g_heap.heaps.push_back(heap);
    // Calls count from 1, so 0 refuses none. With refuseFrom 3, calls 1 and 2 pass and 3 onwards
    // fail; with refuseOnly 3, call 4 passes again.
    if ((g_heap.refuseFrom != 0 && g_heap.calls >= g_heap.refuseFrom) || g_heap.calls == g_heap.refuseOnly) {
        return nullptr;
    }
    void* block = HeapAlloc(heap, flags, size);
    g_heap.live.insert(block);
    if (g_heap.live.size() > g_heap.mostLive) g_heap.mostLive = g_heap.live.size();
    return block;
}

BOOL WINAPI LogHeapFree(HANDLE heap, DWORD flags, LPVOID block) {
    ++g_heap.frees;
    if (g_heap.live.erase(block) == 0) ++g_heap.badFrees;
    return HeapFree(heap, flags, block);
}

HMODULE Reset(HMODULE module) {
    g_heap = HeapLog();
    return module;
}

}  // namespace

HeapPatches::HeapPatches(HMODULE module)
    : alloc(Reset(module), "kernel32.dll", "HeapAlloc", reinterpret_cast<void*>(LogHeapAlloc)),
      free(module, "kernel32.dll", "HeapFree", reinterpret_cast<void*>(LogHeapFree)) {}

}  // namespace patches
