#include "host/findings.h"

namespace host {

std::string AddressFault(const std::vector<ValueEvent>& events, const Value* arguments, size_t count,
                         const Value* result) {
    const Value* opened = nullptr;  // the copy of the argument being read
    uint32_t openedSlot = 0;
    for (const ValueEvent& e : events) {
        const std::string op = OpName(e.op);
        if (e.op == ValueOp::SetInteger || e.op == ValueOp::SetString) {
            if (e.address != result) return op + " given another value than the call's result";
            continue;
        }
        if (e.address >= arguments && e.address < arguments + count) {
            return op + " given argument " + std::to_string(e.address - arguments) +
                   "'s element in the host's array, not a copy";
        }
        if (e.op == ValueOp::Acquire) {
            opened = e.address;
            openedSlot = e.slot;
            continue;
        }
        if (opened != nullptr && e.slot == openedSlot && e.address != opened) {
            return op + " given another address than the AcquireValue before it";
        }
        if (e.op == ValueOp::Release && e.slot == openedSlot) opened = nullptr;
    }
    return "";
}

bool CallFindings::Clean() const {
    return Text().empty();
}

std::string CallFindings::Text() const {
    std::string text;
    for (const std::string* finding : {&unreleased, &order, &result, &address, &callValues, &hostWords}) {
        if (!finding->empty()) text += (text.empty() ? "" : "; ") + *finding;
    }
    return text;
}

namespace {

std::string Operation(const ValueEvent& e) {
    return std::string(OpName(e.op)) + (e.slot != 0 ? " on value " + std::to_string(e.slot) : "");
}

// Against the value operations a call is due to make: when a method runs,
// each declared argument in order taken, read as its declared kind and given
// back, then one result; else none. Empty when they match, else the first
// difference.
std::string OrderFault(const std::vector<ValueEvent>& events, const Value* arguments, size_t count,
                       const MethodDecl* running) {
    if (running == nullptr) {
        if (events.empty()) return "";
        return std::to_string(events.size()) + " value operations in a call that runs no method, the first " +
               Operation(events[0]);
    }
    std::vector<ValueEvent> due;
    for (size_t k = 0; k < running->types.size(); ++k) {
        const uint32_t slot = k + 1 < count ? Values::SlotOf(arguments[k + 1]) : 0;
        due.push_back({ValueOp::Acquire, slot});
        due.push_back({running->types[k] == "string" ? ValueOp::GetString : ValueOp::GetInteger, slot});
        due.push_back({ValueOp::Release, slot});
    }
    for (size_t k = 0; k < events.size() && k < due.size(); ++k) {
        if (events[k].op != due[k].op || events[k].slot != due[k].slot) {
            return "value operation " + std::to_string(k + 1) + " was " + Operation(events[k]) + " where " +
                   Operation(due[k]) + " was due";
        }
    }
    const size_t results = events.size() > due.size() ? events.size() - due.size() : 0;
    const bool set = results > 0 && (events[due.size()].op == ValueOp::SetInteger ||
                                     events[due.size()].op == ValueOp::SetString);
    if (results == 1 && set) return "";
    if (results == 0) {
        return std::to_string(events.size()) + " value operations where the " + std::to_string(due.size()) +
               " reads of the declared arguments and a result were due";
    }
    if (!set) return "value operation " + std::to_string(due.size() + 1) + " was " + Operation(events[due.size()]) +
                     " where the result was due";
    return std::to_string(results) + " value operations after the declared reads, where one result was due";
}

bool SameValue(const Value& a, const Value& b) {
    return a.words[0] == b.words[0] && a.words[1] == b.words[1];
}

std::vector<uint8_t> HeaderBytes(const Instance* instance) {
    if (instance == nullptr || instance->memory == nullptr) return {};
    return std::vector<uint8_t>(instance->memory, instance->memory + kHeaderWords * kWord);
}

}  // namespace

CallWatch::CallWatch(const Callback& callback, const Instance* instance, size_t firstSlot, const CallRecord& call)
    : callback_(callback),
      instance_(instance),
      firstSlot_(firstSlot),
      events_(callback.values.events.size()),
      callEvents_(callback.callValues.events.size()),
      queries_(callback.counts.queries),
      values_(callback.values.counts),
      callValues_(callback.callValues.counts),
      header_(HeaderBytes(instance)),
      result_(call.result) {}

bool CallWatch::ResultWritten(const CallRecord& call) const {
    return !SameValue(call.result, result_);
}

std::vector<ValueEvent> CallWatch::Events() const {
    const std::vector<ValueEvent>& all = callback_.values.events;
    return std::vector<ValueEvent>(all.begin() + static_cast<std::ptrdiff_t>(events_), all.end());
}

CallFindings CallWatch::Finish(const Value* arguments, size_t count, const CallRecord& call, bool granted,
                               const MethodDecl* method) const {
    CallFindings findings;
    const Values& values = callback_.values;
    for (size_t k = firstSlot_; k < values.slots.size(); ++k) {
        const Values::Slot& slot = values.slots[k];
        if (slot.refs != 1 || slot.acquires != slot.releases) {
            findings.unreleased = "value " + std::to_string(k - firstSlot_) + " of the call left at " +
                                  std::to_string(slot.refs) + " references (" + std::to_string(slot.acquires) +
                                  " acquired, " + std::to_string(slot.releases) + " released)";
            break;
        }
    }
    const std::vector<ValueEvent> events = Events();
    // A method runs when the selector declares one other than "new", and the
    // call has HostValues now and the instance had it when it was made.
    const bool valuesWord =
        instance_ == nullptr || instance_->memory == nullptr || instance_->Word(kHeaderWords + kValuesInterface) != nullptr;
    const MethodDecl* running = granted && valuesWord && method != nullptr && method->selector != 0 ? method : nullptr;
    findings.order = OrderFault(events, arguments, count, running);
    if (running != nullptr && !ResultWritten(call)) {
        findings.result = "the result left as the host gave it by a call that runs " + running->name;
    } else if (running == nullptr && ResultWritten(call)) {
        findings.result = "the result written by a call that runs no method";
    }
    findings.address = AddressFault(events, arguments, count, &call.result);

    const Values& held = callback_.callValues;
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
        findings.callValues = "the instance's HostValues: " + std::to_string(values.counts.addRefs - values_.addRefs) +
                              " AddRef, " + std::to_string(values.counts.releases - values_.releases) +
                              " Release during the call";
    }
    const std::vector<uint8_t> header = HeaderBytes(instance_);
    if (header != header_) {
        const std::vector<size_t> changed = ChangedWords(header_, header);
        findings.hostWords = "header word";
        for (size_t word : changed) findings.hostWords += " " + std::to_string(word);
        findings.hostWords += " changed";
    }
    return findings;
}

}  // namespace host
