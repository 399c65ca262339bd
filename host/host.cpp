/*
 * Makes and destroys module instances, and calls module objects by position in their function
 * table. Create fills the six header words, takes a snapshot and only then runs the create hook;
 * Destroy takes a second snapshot after the destroy hook and frees the memory. The Instance record
 * stays in instances_ until the Host goes, so its snapshots and counts can still be read.
 */
#include "host/host.h"

#include <cstring>

#include "host/table.h"

namespace host {

using namespace table;

Host::~Host() {
    // Destroy leaves null here, which delete[] ignores; instances it never saw are freed without
    // their destroy hook.
    for (auto& instance : instances_) delete[] instance->memory;
}

Instance* Host::Create(const GUID& classId, Status* createStatus) {
    auto instance = std::make_unique<Instance>();
    ClassForm& form = instance->form;
    if (module_.getClassForm(&classId, &form.size, &form.create, &form.destroy) != 0) return nullptr;
    instance->size = form.size;
    instance->memory = new uint8_t[form.size];
    std::memset(instance->memory, kFreshFill, form.size);
    instance->allocator = &allocator;
    instance->SetWord(0, const_cast<void**>(InstanceTable()));
    // The instance table's functions find their record through this word. Moving the unique_ptr
    // later does not move the Instance, so the address stays good.
    instance->SetWord(1, instance.get());
    instance->SetWord(2, &callback);
    instance->SetWord(3, &allocator);
    instance->SetWord(4, reinterpret_cast<void*>(kHostWord4));
    instance->SetWord(5, reinterpret_cast<void*>(kHostWord5));
    instance->asFilled = instance->Bytes();
    // While this is set, Callback::Query answers for HostValues with the object the instance
    // keeps.
    callback.creating = true;
    Status status = form.create(instance->memory);
    callback.creating = false;
    if (createStatus != nullptr) *createStatus = status;
    // Kept even when the hook failed, so a caller learns of that from createStatus, not from a
    // null return.
    instances_.push_back(std::move(instance));
    return instances_.back().get();
}

void Host::Destroy(Instance* instance, bool runDestroyHook) {
    if (runDestroyHook) instance->form.destroy(instance->memory);
    instance->afterDestroy = instance->Bytes();
    delete[] instance->memory;
    instance->memory = nullptr;
}

Status Host::GetInterface(Instance* instance, const GUID* classId, const GUID* interfaceId, void** out) {
    return module_.getInterface(instance->memory, classId, interfaceId, out);
}

Status Host::QueryInterface(void* object, const GUID* iid, void** out) {
    return Invoke<Status>(object, 0, iid, out);
}
uint32_t Host::AddRef(void* object) {
    return Invoke<uint32_t>(object, 1);
}
uint32_t Host::Release(void* object) {
    return Invoke<uint32_t>(object, 2);
}
Status Host::Call(void* object, CallRecord* call) {
    return Invoke<Status>(object, 3, call);
}
Status Host::Register(void* object, Registry* registry, uint32_t context) {
    // Position 3 is also what Call invokes, so the object must be a register interface.
    return Invoke<Status>(object, 3, static_cast<void*>(registry), context);
}

CallRecord Host::NewCall(uint32_t selector, Value* arguments) {
    CallRecord call;
    call.head[0] = 0x11111111u;
    call.head[1] = 0x22222222u;
    call.selector = selector;
    call.result = Value{{0xDEADBEEFu, 0xFEEDFACEu}};
    call.pad = 0x33333333u;
    call.arguments = arguments;
    return call;
}

bool Host::ResultUntouched(const CallRecord& call) {
    return call.result.words[0] == 0xDEADBEEFu && call.result.words[1] == 0xFEEDFACEu;
}

}  // namespace host
