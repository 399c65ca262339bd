// The host as the tests and tools drive it: its shared objects (allocator,
// callback, registry), the instances it makes of the module's classes, and
// the calls it makes on the module's interface objects with their record.
#pragma once

#include <memory>
#include <vector>

#include "host/allocator.h"
#include "host/callback.h"
#include "host/instances.h"
#include "host/module.h"
#include "host/registry.h"
#include "host/values.h"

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

// The host: its shared objects and the instances it makes from a module.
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

}  // namespace host
