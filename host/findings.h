// The host's rules on one call into the module, every one checked here: each
// value made for the call released again, values read through copies and the
// result written into the call's own, HostValues at call time taken and
// given back once and not used, the instance's header words left alone.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"

namespace host {

// How one call's value operations used the call record: empty when every
// argument was read through a copy of its own (one address for its Acquire,
// Get and Release, none inside the argument array) and every result went
// into the record's result value; else the first misuse, in words.
std::string AddressFault(const std::vector<ValueEvent>& events, const Value* arguments, size_t count,
                         const Value* result);

// What the host sees of one call's keeping of its rules: each finding is
// empty when its rule was kept, else says what the call did instead.
struct CallFindings {
    std::string unreleased;  // a value made for the call not back at its reference count
    std::string address;     // a value operation given the host's own memory (see AddressFault)
    std::string callValues;  // HostValues at call time not asked for, taken and given back once, or used
    std::string hostWords;   // words of the instance's header, which the host owns, changed
    bool Clean() const { return unreleased.empty() && address.empty() && callValues.empty() && hostWords.empty(); }
    std::string Text() const;  // every finding, joined by "; "
};

// Watches one call into the module: begun just before the host makes the
// call, finished just after it returns. Values made for the call are those
// made from `firstSlot` on.
class CallWatch {
public:
    CallWatch(const Callback& callback, const Instance* instance, size_t firstSlot);
    // `granted`: whether the host gives HostValues at call time. Then the call
    // takes it once, gives it back once and makes no value operation on it;
    // else it takes nothing.
    CallFindings Finish(const Value* arguments, size_t count, const CallRecord& call, bool granted) const;
    // The value operations made on the instance's HostValues since the watch began.
    std::vector<ValueEvent> Events() const;

private:
    const Callback& callback_;
    const Instance* instance_;
    size_t firstSlot_;
    size_t events_;
    size_t callEvents_;
    int queries_;
    Counts values_;
    Counts callValues_;
    std::vector<uint8_t> header_;
};

}  // namespace host
