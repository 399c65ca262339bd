/*
 * Checks one call by comparing the host's records before and after it. CallWatch's constructor
 * notes the lengths of the event logs, the reference counts and the header bytes; Finish takes the
 * differences and fills a string for each broken rule. AddressFault judges the value operations in
 * the order they were made. The logs may only grow between the two steps, as the noted lengths
 * serve as starting points.
 */
#include "host/findings.h"

namespace host {

std::string AddressFault(const std::vector<ValueEvent>& events, const Value* arguments, size_t count,
                         const Value* result) {
    const Value* opened = nullptr;  // the copy of the argument being read
    uint32_t openedSlot = 0;
    for (const ValueEvent& e : events) {
        const std::string op = OpName(e.op);
        // Writes are judged by the result's address alone and skip the argument checks below.
        if (e.op == ValueOp::SetInteger || e.op == ValueOp::SetString) {
            if (e.address != result) return op + " given another value than the call's result";
            continue;
        }
        if (e.address >= arguments && e.address < arguments + count) {
            return op + " given argument " + std::to_string(e.address - arguments) +
                   "'s element in the host's array, not a copy";
        }
        if (e.op == ValueOp::Acquire) {
            // A later Acquire replaces the one being followed, whether or not that was released.
            opened = e.address;
            openedSlot = e.slot;
            continue;
        }
        // Only the slot last acquired is compared: after an Acquire of slot 2 at one address, an
        // operation on slot 2 at another is a fault, while one on slot 1 passes. Release is
        // checked here too, before it ends the following.
        if (opened != nullptr && e.slot == openedSlot && e.address != opened) {
            return op + " given another address than the AcquireValue before it";
        }
        if (e.op == ValueOp::Release && e.slot == openedSlot) opened = nullptr;
    }
    return "";
}

std::string CallFindings::Text() const {
    std::string text;
    for (const std::string* finding : {&unreleased, &address, &callValues, &hostWords}) {
        if (!finding->empty()) text += (text.empty() ? "" : "; ") + *finding;
    }
    return text;
}

namespace {

// The instance's header: its table, the host's own pointer, HostCallback,
// HostAllocator and two words of the host's.
constexpr size_t kHeaderWords = 6;

std::vector<uint8_t> Header(const Instance* instance) {
    // A destroyed instance has null memory and gives no bytes, so one destroyed during the watch
    // has header words 0 to 5 reported as changed.
    if (instance == nullptr || instance->memory == nullptr) return {};
    return std::vector<uint8_t>(instance->memory, instance->memory + kHeaderWords * kWord);
}

}  // namespace

CallWatch::CallWatch(const Callback& callback, const Instance* instance, size_t firstSlot)
    : callback_(callback),
      instance_(instance),
      firstSlot_(firstSlot),
      events_(callback.values.events.size()),
      callEvents_(callback.callValues.events.size()),
      queries_(callback.counts.queries),
      values_(callback.values.counts),
      callValues_(callback.callValues.counts),
      header_(Header(instance)) {}

std::vector<ValueEvent> CallWatch::Events() const {
    const std::vector<ValueEvent>& all = callback_.values.events;
    return std::vector<ValueEvent>(all.begin() + static_cast<std::ptrdiff_t>(events_), all.end());
}

CallFindings CallWatch::Finish(const Value* arguments, size_t count, const CallRecord& call, bool granted) const {
    CallFindings findings;
    const Values& values = callback_.values;
    // Runs to the present end of slots, so values added during the call are checked as well; the
    // first bad one ends the search.
    for (size_t k = firstSlot_; k < values.slots.size(); ++k) {
        const Values::Slot& slot = values.slots[k];
        if (slot.refs != 1 || slot.acquires != slot.releases) {
            findings.unreleased = "value " + std::to_string(k - firstSlot_) + " of the call left at " +
                                  std::to_string(slot.refs) + " references (" + std::to_string(slot.acquires) +
                                  " acquired, " + std::to_string(slot.releases) + " released)";
            break;
        }
    }
    // The result is compared by address, so call must be the very record the module was given, not
    // a copy of it.
    findings.address = AddressFault(Events(), arguments, count, &call.result);

    const Values& held = callback_.callValues;
    // Counts every query on the callback, refused ones and other IIDs included, so exactly one is
    // expected even when nothing is granted.
    const int asked = callback_.counts.queries - queries_;
    const int taken = held.counts.addRefs - callValues_.addRefs;
    const int given = held.counts.releases - callValues_.releases;
    const size_t ops = held.events.size() - callEvents_;
    const int expected = granted ? 1 : 0;
    if (asked != 1 || taken != expected || given != expected || ops != 0) {
        findings.callValues = "the call's own HostValues: asked for " + std::to_string(asked) + " times, " +
                              std::to_string(taken) + " AddRef, " + std::to_string(given) + " Release, " +
                              std::to_string(ops) + " value operations";
    } else if (values.counts.addRefs != values_.addRefs || values.counts.releases != values_.releases) {
        // Reached only when the call's own object passed, as both share one finding. The instance
        // keeps its references from creation on, so a call must leave these counts alone.
        findings.callValues = "the instance's HostValues: " + std::to_string(values.counts.addRefs - values_.addRefs) +
                              " AddRef, " + std::to_string(values.counts.releases - values_.releases) +
                              " Release during the call";
    }
    const std::vector<uint8_t> header = Header(instance_);
    if (header != header_) {
        const std::vector<size_t> changed = ChangedWords(header_, header);
        findings.hostWords = "header word";
        for (size_t word : changed) findings.hostWords += " " + std::to_string(word);
        findings.hostWords += " changed";
    }
    return findings;
}

}  // namespace host
