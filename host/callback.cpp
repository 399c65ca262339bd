/*
 * Answers interface queries from a fixed list of seven positions. The constructor ties each
 * position to an object and points the objects' release logs at one shared list; Query looks the
 * IID up, logs the request and hands out the object with a reference taken. Refuse and Grant
 * switch a position off and on for later queries, and the creating flag picks between the two
 * value objects.
 */
#include "host/callback.h"

#include <cstring>

#include "host/table.h"

namespace host {
namespace {

using namespace table;

const void* const kHeldTable[] = {Entry(RefuseQuery<HeldInterface>), Entry(CountAddRef<HeldInterface>),
                                  Entry(CountRelease<HeldInterface>), Entry(Unexpected)};

Status HOST_CALL CallbackQuery(void* self, const GUID* iid, void** out) {
    return Self<Callback>(self)->Query(iid, out);
}
const void* const kCallbackTable[] = {Entry(CallbackQuery), Entry(CountAddRef<Callback>),
                                      Entry(CountRelease<Callback>), Entry(Unexpected)};

int HostInterfaceIndex(const GUID& iid) {
    for (int k = 0; k < 7; ++k) {
        if (std::memcmp(&iid, &kHostInterfaceIds[k], sizeof(GUID)) == 0) return k;
    }
    return -1;
}

}  // namespace

HeldInterface::HeldInterface() : base{kHeldTable} {}

Callback::Callback() : base{kCallbackTable} {
    for (int k = 0; k < 7; ++k) {
        // Position 3 is values, and the six held objects close up around it: position 2 is
        // held[2], position 4 is held[3].
        offered[k] = k == 3 ? static_cast<void*>(&values) : &held[k < 3 ? k : k - 1];
        CountsOf(k).releaseLog = &released;
    }
    callValues.counts.releaseLog = &released;
}

Counts& Callback::CountsOf(int k) {
    return k == 3 ? values.counts : held[k < 3 ? k : k - 1].counts;
}

void Callback::Refuse(const GUID& iid) {
    int k = HostInterfaceIndex(iid);
    // An IID outside the list changes nothing; Query turns it down anyway.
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
    // Logged before the outcome is acted on, so refused and unknown IIDs are in asked too.
    asked.push_back({*iid, out, granted});
    if (!granted) {
        *out = kJunkPointer;
        return kRefused;
    }
    void* answer = k == 3 && !creating ? static_cast<void*>(&callValues) : offered[k];
    Invoke<uint32_t>(answer, 1);  // the caller owns a reference
    *out = answer;
    return 0;
}

}  // namespace host
