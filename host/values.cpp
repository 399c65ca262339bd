/*
 * Plays the host's side of value handling: calls arrive through a function table, and each value
 * operation is logged before it works on a slot found from the value's two words. Values made
 * directly and results set by the module land in the same slot list, which only grows here, so an
 * index keeps naming the same slot. Results and reference counts are read back from those slots
 * without adding to the log.
 */
#include "host/values.h"

#include "host/table.h"

namespace host {

// Without filling, "abc" into 3 bytes gives "ab", which leaves a byte for the terminator. With
// filling, 3 bytes give "abc" and 6 give "abcccc"; an empty text has no last character to repeat,
// so 'F' is used.
std::string StringAsWritten(const std::string& text, uint32_t size, bool fillsBuffer) {
    if (size == 0) return "";
    if (!fillsBuffer) return text.substr(0, size - 1);
    std::string written = text.substr(0, size);
    written.append(size - written.size(), text.empty() ? 'F' : text.back());
    return written;
}

namespace {

using namespace table;

constexpr uint32_t kValueTag = 0x00056A1Eu;

Values::Slot* SlotOf(Values* values, const Value* value) {
    return const_cast<Values::Slot*>(values->Find(*value));
}

uint32_t SlotIndex(const Value* value) {
    // Without the tag the second word is not taken as an index; the 0 given instead makes Find
    // return null.
    return value->words[0] == kValueTag ? value->words[1] : 0;
}

void Note(Values* v, ValueOp op, const Value* value) {
    // A result is logged before it is written, so its words may hold anything and are not read for
    // a slot.
    v->events.push_back({op, op == ValueOp::SetInteger || op == ValueOp::SetString ? 0 : SlotIndex(value), value});
}

Status HOST_CALL ValuesAcquire(void* self, Value* value) {
    Values* v = Self<Values>(self);
    Note(v, ValueOp::Acquire, value);
    if (Values::Slot* slot = SlotOf(v, value)) {
        slot->refs++;
        slot->acquires++;
        return 0;
    }
    return kBadType;
}

Status HOST_CALL ValuesRelease(void* self, Value* value) {
    Values* v = Self<Values>(self);
    Note(v, ValueOp::Release, value);
    if (Values::Slot* slot = SlotOf(v, value)) {
        slot->refs--;
        slot->releases++;
        return 0;
    }
    return kBadType;
}

Status HOST_CALL ValuesGetInteger(void* self, Value* value, int32_t* integer) {
    Values* v = Self<Values>(self);
    Note(v, ValueOp::GetInteger, value);
    Values::Slot* slot = SlotOf(v, value);
    if (slot == nullptr || slot->isText) {
        *integer = 0;  // a failed conversion still leaves a defined value
        return kBadType;
    }
    *integer = slot->integer;
    return 0;
}

Status HOST_CALL ValuesGetString(void* self, Value* value, char* buffer, uint32_t size) {
    Values* v = Self<Values>(self);
    Note(v, ValueOp::GetString, value);
    // Recorded before any check, so refused calls show their size too.
    v->getStringSizes.push_back(size);
    if (size == 0) return kBadType;
    Values::Slot* slot = SlotOf(v, value);
    if (slot == nullptr || !slot->isText) {
        buffer[0] = '\0';
        return kBadType;
    }
    const std::string written = StringAsWritten(slot->text, size, v->getStringFillsBuffer);
    const size_t n = written.copy(buffer, size);
    // A filling host gives n equal to size, so no terminator goes in; otherwise n is at most size
    // - 1 and the index lies inside the buffer.
    if (n < size) buffer[n] = '\0';
    return 0;
}

Status HOST_CALL ValuesSetInteger(void* self, int32_t integer, Value* result) {
    Values* v = Self<Values>(self);
    Note(v, ValueOp::SetInteger, result);
    *result = v->Integer(integer);
    return 0;
}

Status HOST_CALL ValuesSetString(void* self, const char* text, Value* result) {
    Values* v = Self<Values>(self);
    Note(v, ValueOp::SetString, result);
    *result = v->Text(text);
    return 0;
}

// The position of an entry is what the caller selects by, so adding or dropping one shifts all
// those after it. The count check below catches a changed length, but not two entries swapped.
const void* const kValuesTable[] = {
    Entry(RefuseQuery<Values>), Entry(CountAddRef<Values>), Entry(CountRelease<Values>),
    Entry(Unexpected), Entry(Unexpected), Entry(Unexpected), Entry(Unexpected), Entry(Unexpected),
    Entry(Unexpected), Entry(Unexpected), Entry(Unexpected),
    Entry(ValuesAcquire),     // 11
    Entry(ValuesRelease),     // 12
    Entry(ValuesGetInteger),  // 13
    Entry(Unexpected), Entry(Unexpected), Entry(Unexpected),
    Entry(ValuesGetString),   // 17
    Entry(Unexpected), Entry(Unexpected), Entry(Unexpected), Entry(Unexpected),
    Entry(ValuesSetInteger),  // 22
    Entry(Unexpected), Entry(Unexpected),
    Entry(ValuesSetString),   // 25
    Entry(Unexpected),
};
static_assert(sizeof(kValuesTable) / sizeof(kValuesTable[0]) == 27, "value table entries");


}  // namespace

Values::Values() : base{kValuesTable}, slots(1) {}

// The new slot starts with one reference. Adding it may move the others in memory, so a pointer
// from Find must not be kept across this call.
Value Values::Integer(int32_t integer) {
    Slot slot;
    slot.integer = integer;
    slots.push_back(slot);
    return Value{{kValueTag, static_cast<uint32_t>(slots.size() - 1)}};
}

Value Values::Text(const std::string& text) {
    Slot slot;
    slot.isText = true;
    slot.text = text;
    slots.push_back(slot);
    return Value{{kValueTag, static_cast<uint32_t>(slots.size() - 1)}};
}

const Values::Slot* Values::Find(const Value& value) const {
    uint32_t index = SlotIndex(&value);
    if (index == 0 || index >= slots.size()) return nullptr;
    return &slots[index];
}

bool Values::ResultInteger(const Value& value, int32_t* integer) const {
    const Slot* slot = Find(value);
    if (slot == nullptr || slot->isText) return false;
    *integer = slot->integer;
    return true;
}

bool Values::ResultText(const Value& value, std::string* text) const {
    const Slot* slot = Find(value);
    if (slot == nullptr || !slot->isText) return false;
    *text = slot->text;
    return true;
}

// Passing an earlier slots.size() as `first` checks just the values made since then.
bool Values::Balanced(size_t first) const {
    for (size_t k = first < 1 ? 1 : first; k < slots.size(); ++k) {
        if (slots[k].refs != 1 || slots[k].acquires != slots[k].releases) return false;
    }
    return true;
}

const char* OpName(ValueOp op) {
    switch (op) {
        case ValueOp::Acquire: return "AcquireValue";
        case ValueOp::Release: return "ReleaseValue";
        case ValueOp::GetInteger: return "GetInteger";
        case ValueOp::GetString: return "GetString";
        case ValueOp::SetInteger: return "SetInteger";
        case ValueOp::SetString: return "SetString";
    }
    return "?";
}

}  // namespace host
