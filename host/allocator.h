// The host's allocator: the blocks it hands the module, in which order they
// were asked for and given back, and frees of blocks it never handed out.
#pragma once

#include <map>
#include <vector>

#include "host/objects.h"

namespace host {

struct Allocator {
    Object base;
    Counts counts;
    bool failAllocations = false;
    std::map<void*, uint32_t> live;
    std::vector<uint32_t> allocationSizes;
    std::vector<void*> freed;
    int badFrees = 0;  // frees of blocks this allocator did not hand out

    Allocator();
    ~Allocator();
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;
    void* Allocate(uint32_t size);
    void Free(void* block);
    size_t LiveBlocks() const { return live.size(); }
};

}  // namespace host
