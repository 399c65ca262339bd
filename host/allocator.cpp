/*
 * Serves allocations and frees that arrive through a function table, and records them. Allocate
 * enters each block with its size in live; Free looks it up there to overwrite the whole block
 * before releasing it. Blocks still live when the allocator goes are freed with it.
 */
#include "host/allocator.h"

#include <cstdlib>
#include <cstring>

#include "host/table.h"

namespace host {
namespace {

using namespace table;

void* HOST_CALL AllocatorAllocate(void* self, uint32_t size) {
    return Self<Allocator>(self)->Allocate(size);
}
void HOST_CALL AllocatorFree(void* self, void* block) {
    Self<Allocator>(self)->Free(block);
}
const void* const kAllocatorTable[] = {Entry(RefuseQuery<Allocator>), Entry(CountAddRef<Allocator>),
                                       Entry(CountRelease<Allocator>), Entry(AllocatorAllocate),
                                       Entry(AllocatorFree), Entry(Unexpected)};

}  // namespace

Allocator::Allocator() : base{kAllocatorTable} {}

Allocator::~Allocator() {
    for (auto& block : live) std::free(block.first);
}

void* Allocator::Allocate(uint32_t size) {
    // Logged before the failure check, so refused requests show too.
    allocationSizes.push_back(size);
    if (failAllocations) return nullptr;
    // A zero-size request still asks for one byte, as malloc(0) may return null.
    void* block = std::malloc(size == 0 ? 1 : size);
    std::memset(block, 0xCD, size);
    live[block] = size;
    return block;
}

void Allocator::Free(void* block) {
    freed.push_back(block);
    auto it = live.find(block);
    // A block given back earlier is no longer in live, so a second free is counted here and goes
    // no further.
    if (it == live.end()) {
        badFrees++;
        return;
    }
    std::memset(block, 0xDD, it->second);  // a read after free shows as junk
    std::free(block);
    live.erase(it);
}

}  // namespace host
