/*
 * Gives the registry and its entry the function tables a module calls them through. Adding an
 * entry records the identifiers and hands out the registry's single entry; putting a value there
 * records it with a copy of its text. Both record before they answer, so a call that gets a
 * failing status shows as well.
 */
#include "host/registry.h"

#include "host/table.h"

namespace host {
namespace {

using namespace table;

Status HOST_CALL EntryPutValue(void* self, uint32_t kind, const void* data, uint32_t flags, const char* key) {
    RegistryEntry* e = Self<RegistryEntry>(self);
    // The text is copied because the data pointer may not outlive the call; a null key or null
    // data is recorded as empty text.
    e->puts.push_back({kind, data, flags, key ? key : "", data ? static_cast<const char*>(data) : ""});
    return e->putStatus;
}
const void* const kEntryTable[] = {Entry(RefuseQuery<RegistryEntry>), Entry(CountAddRef<RegistryEntry>),
                                   Entry(CountRelease<RegistryEntry>), Entry(Unexpected), Entry(Unexpected),
                                   Entry(Unexpected), Entry(EntryPutValue), Entry(Unexpected)};

Status HOST_CALL RegistryAddEntry(void* self, uint32_t context, const GUID* classId, const GUID* interfaceId,
                                  void** out) {
    Registry* r = Self<Registry>(self);
    r->adds.push_back({context, *classId, *interfaceId});
    // A refusal leaves out unwritten.
    if (r->addStatus != 0) return r->addStatus;
    *out = &r->entry;
    return 0;
}
const void* const kRegistryTable[] = {Entry(RefuseQuery<Registry>), Entry(CountAddRef<Registry>),
                                      Entry(CountRelease<Registry>), Entry(Unexpected), Entry(Unexpected),
                                      Entry(Unexpected), Entry(Unexpected), Entry(RegistryAddEntry),
                                      Entry(Unexpected)};

}  // namespace

RegistryEntry::RegistryEntry() : base{kEntryTable} {}
Registry::Registry() : base{kRegistryTable} {}

}  // namespace host
