// Instances of the module's classes as the host owns them: allocated, their
// header filled, a snapshot of them taken before the create hook and another
// after the destroy hook, so that what a hook wrote shows word by word.
#pragma once

#include <memory>
#include <vector>

#include "allocator.h"
#include "callback.h"
#include "module.h"
#include "objects.h"
#include "registry.h"
#include "values.h"

namespace host {

struct CallRecord {
    uint32_t head[2];
    uint32_t selector;    // 8
    Value result;         // 12
    uint32_t pad;
    Value* arguments;     // 24
};
static_assert(offsetof(CallRecord, selector) == 8 && offsetof(CallRecord, result) == 12 &&
                  offsetof(CallRecord, arguments) == 24,
              "call record");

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

// One host session: the shared host objects and the instances made from a module.
class Host {
public:
    explicit Host(Module& module) : module_(module) {}
    ~Host();

    Allocator allocator;    // instances and module blocks
    Callback callback;
    Registry registry;

    // Allocates an instance of the class's size, fills its header and runs the
    // create hook; returns null if the module does not know the class.
    Instance* Create(const GUID& classId, Status* createStatus = nullptr);
    // Runs the destroy hook and frees the instance.
    void Destroy(Instance* instance, bool runDestroyHook = true);
    // DllGetInterface on an instance.
    Status GetInterface(Instance* instance, const GUID* classId, const GUID* interfaceId, void** out);

    // Operations on one of the module's interface objects.
    static Status QueryInterface(void* object, const GUID* iid, void** out);
    static uint32_t AddRef(void* object);
    static uint32_t Release(void* object);
    static Status Call(void* object, CallRecord* call);
    static Status Register(void* object, Registry* registry, uint32_t context);

    // A call record whose result holds a pattern, so an untouched result shows.
    static CallRecord NewCall(uint32_t selector, Value* arguments);
    static bool ResultUntouched(const CallRecord& call);

private:
    Module& module_;
    std::vector<std::unique_ptr<Instance>> instances_;
};

// Entry k of an interface object's table, and its words, as the host sees them.
inline void* TableEntry(void* object, int k) {
    return const_cast<void*>(static_cast<Object*>(object)->table[k]);
}
inline void* ObjectOwner(void* object) {
    return reinterpret_cast<void**>(object)[1];
}
inline uint32_t ObjectCount(void* object) {
    return *reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(object) + 2 * kWord);
}

}  // namespace host
