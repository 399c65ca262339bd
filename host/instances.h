// Instances of the module's classes as the host owns them: allocated, their
// header filled, a snapshot of them taken before the create hook and another
// after the destroy hook, so that what a hook wrote shows word by word.
#pragma once

#include <vector>

#include "host/allocator.h"
#include "host/module.h"
#include "host/objects.h"

namespace host {

struct ClassForm {
    uint32_t size = 0;
    CreateHookFn create = nullptr;
    DestroyHookFn destroy = nullptr;
};

// An instance of one of the module's classes, as the host owns it.
struct Instance {
    Counts counts;
    Status queryStatus = kRefused;  // what the instance's own QueryInterface answers
    void* queryAnswer = nullptr;
    const GUID* lastQuery = nullptr;
    void** lastQueryOut = nullptr;
    uint8_t* memory = nullptr;      // the instance the module sees
    uint32_t size = 0;
    Allocator* allocator = nullptr;
    ClassForm form;
    // At each Release of the instance, how many blocks its allocator had freed.
    std::vector<size_t> freedAtRelease;
    std::vector<uint8_t> asFilled;      // as the host filled it, before the create hook
    std::vector<uint8_t> afterDestroy;  // as the destroy hook left it, before the host freed it

    void* Header() const { return memory; }
    void* Word(size_t k) const { return reinterpret_cast<void**>(memory)[k]; }
    void SetWord(size_t k, void* value) { reinterpret_cast<void**>(memory)[k] = value; }
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(memory, memory + size); }
};

// The words (by index) in which two snapshots of an instance differ.
std::vector<size_t> ChangedWords(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after);

// Patterns in the words the module must leave alone.
constexpr uintptr_t kHostWord4 = 0x44444444u;
constexpr uintptr_t kHostWord5 = 0x55555555u;
constexpr uint8_t kFreshFill = 0xA5;  // class data before the create hook runs

// The operation table of every instance the host makes: QueryInterface,
// AddRef and Release, counted in the instance.
const void* const* InstanceTable();

// An interface object's words, as the host sees them.
inline void* ObjectOwner(void* object) {
    return reinterpret_cast<void**>(object)[1];
}
inline uint32_t ObjectCount(void* object) {
    return *reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(object) + 2 * kWord);
}

}  // namespace host
