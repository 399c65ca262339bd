#include "host/registry.h"

#include "host/table.h"

namespace host {
namespace {

using namespace table;

Status HOST_CALL EntryPutValue(void* self, uint32_t kind, const void* data, uint32_t flags, const char* key) {
    RegistryEntry* e = Self<RegistryEntry>(self);
    e->puts.push_back({kind, data, flags, key ? key : "", data ? static_cast<const char*>(data) : ""});
    return e->putStatus;
}
const RegistryEntryTable kEntryTable = [] {
    RegistryEntryTable table{};  // entries left out are offered to no one
    table.common = Counted<RegistryEntry>();
    table.PutValue = EntryPutValue;
    return table;
}();

Status HOST_CALL RegistryAddEntry(void* self, uint32_t context, const GUID* classId, const GUID* interfaceId,
                                  void** out) {
    Registry* r = Self<Registry>(self);
    r->adds.push_back({context, *classId, *interfaceId});
    if (r->addStatus != 0) return r->addStatus;
    *out = &r->entry;
    return 0;
}
const RegistryTable kRegistryTable = [] {
    RegistryTable table{};  // entries left out are offered to no one
    table.common = Counted<Registry>();
    table.AddEntry = RegistryAddEntry;
    return table;
}();

}  // namespace

RegistryEntry::RegistryEntry() : base{&kEntryTable} {}
Registry::Registry() : base{&kRegistryTable} {}

}  // namespace host
