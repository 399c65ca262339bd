#include "host/callback.h"

#include <cstring>

#include "host/table.h"

namespace host {
namespace {

using namespace table;

const HeldTable kHeldTable = [] {
    HeldTable table{};  // entries left out are offered to no one
    table.common = Counted<HeldInterface>();
    return table;
}();

Status HOST_CALL CallbackQuery(void* self, const GUID* iid, void** out) {
    return Self<Callback>(self)->Query(iid, out);
}
const CallbackTable kCallbackTable = [] {
    CallbackTable table{};  // entries left out are offered to no one
    table.common = {CallbackQuery, CountAddRef<Callback>, CountRelease<Callback>};
    return table;
}();

int HostInterfaceIndex(const GUID& iid) {
    for (int k = 0; k < kHostInterfaceCount; ++k) {
        if (std::memcmp(&iid, &kHostInterfaceIds[k], sizeof(GUID)) == 0) return k;
    }
    return -1;
}

// The place among the held interfaces of the host interface at position k.
int HeldPlace(int k) {
    return k < kValuesInterface ? k : k - 1;
}

}  // namespace

HeldInterface::HeldInterface() : base{&kHeldTable} {}

Callback::Callback() : base{&kCallbackTable} {
    for (int k = 0; k < kHostInterfaceCount; ++k) {
        offered[k] = k == kValuesInterface ? static_cast<void*>(&values) : &held[HeldPlace(k)];
        CountsOf(k).releaseLog = &released;
    }
    callValues.counts.releaseLog = &released;
}

Counts& Callback::CountsOf(int k) {
    return k == kValuesInterface ? values.counts : held[HeldPlace(k)].counts;
}

void Callback::Refuse(const GUID& iid) {
    int k = HostInterfaceIndex(iid);
    if (k >= 0) refused[k] = true;
}

void Callback::Grant(const GUID& iid) {
    int k = HostInterfaceIndex(iid);
    if (k >= 0) refused[k] = false;
}

int Callback::HeldReleases() const {
    int releases = 0;
    for (const HeldInterface& h : held) releases += h.counts.releases;
    return releases;
}

Status Callback::Query(const GUID* iid, void** out) {
    counts.queries++;
    int k = HostInterfaceIndex(*iid);
    const bool granted = k >= 0 && !refused[k];
    asked.push_back({*iid, out, granted});
    if (!granted) {
        *out = kJunkPointer;
        return kRefused;
    }
    void* answer = k == kValuesInterface && !creating ? static_cast<void*>(&callValues) : offered[k];
    TableOf<CommonEntries>(answer)->AddRef(answer);  // the caller owns a reference
    *out = answer;
    return 0;
}

}  // namespace host
