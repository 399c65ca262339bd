// The host's value services: values the host makes (integers and texts, each
// in a slot with its own reference count), every operation the module makes
// on them in order, and the address each operation was given.
#pragma once

#include <string>
#include <vector>

#include "host/objects.h"

namespace host {

struct Value {
    uint32_t words[2];
};
static_assert(sizeof(Value) == 8, "host value");

enum class ValueOp { Acquire, Release, GetInteger, GetString, SetInteger, SetString };

struct ValueEvent {
    ValueOp op;
    uint32_t slot;                  // the value's slot; 0 for results and for no value
    const Value* address = nullptr; // where the value the operation was given lies
};

struct Values {
    Object base;
    Counts counts;

    struct Slot {
        bool isText = false;
        int32_t integer = 0;
        std::string text;
        int refs = 1;
        int acquires = 0;
        int releases = 0;
    };
    std::vector<Slot> slots;  // slot 0 is unused, so that a zero value names nothing
    std::vector<ValueEvent> events;
    std::vector<uint32_t> getStringSizes;  // the buffer size of every GetString, in order
    // A host that fills the whole buffer and leaves no terminator in it.
    bool getStringFillsBuffer = false;

    Values();
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;
    Value Integer(int32_t integer);
    Value Text(const std::string& text);
    const Slot* Find(const Value& value) const;
    // Integer or text a result value holds; false when it holds neither.
    bool ResultInteger(const Value& value, int32_t* integer) const;
    bool ResultText(const Value& value, std::string* text) const;
    // True when every value made from slot `first` on is back at its starting reference count.
    bool Balanced(size_t first = 1) const;
};

// The bytes GetString writes for `text` into a buffer of `size` bytes: the
// text cut to size - 1 bytes, then a terminator (not included here); or, from
// a host that fills the whole buffer, the text and then its last character
// repeated to the buffer's end, with no terminator.
std::string StringAsWritten(const std::string& text, uint32_t size, bool fillsBuffer);

// The name of a value operation, as the host's interface calls it.
const char* OpName(ValueOp op);

}  // namespace host
