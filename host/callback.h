// The host's callback: hands out the host's interfaces by IID and notes every
// query (what, where the answer goes) and the order in which what it handed
// out comes back. A HostValues query while an instance is made gets the
// instance's value services; at any other time (a call) it gets a second
// object, so that a module writing through the wrong one shows.
#pragma once

#include <vector>

#include "host/objects.h"
#include "host/values.h"

namespace host {

// An interface the module only obtains and releases.
struct HeldInterface {
    Object base;
    Counts counts;
    HeldInterface();
};

struct Callback {
    Object base;
    Counts counts;
    Values values;      // what an instance obtains when it is made
    Values callValues;  // what a query at any other time obtains
    HeldInterface held[6];
    void* offered[7];   // by position in kHostInterfaceIds, as an instance obtains them
    bool refused[7] = {};
    bool creating = false;  // set by the host while a create hook runs

    struct Asked {
        GUID iid;
        void** out;
        bool granted;
    };
    std::vector<Asked> asked;           // every query, in order
    std::vector<const void*> released;  // what it handed out, in the order released

    Callback();
    Callback(const Callback&) = delete;
    Callback& operator=(const Callback&) = delete;
    void Refuse(const GUID& iid);
    void Grant(const GUID& iid);
    Status Query(const GUID* iid, void** out);
    // Releases made on the six interfaces that are only held.
    int HeldReleases() const;
    // The counts of the interface at position k, as an instance holds it.
    Counts& CountsOf(int k);
};

}  // namespace host
