// The interfaces the host and a module reach each other through, as the host
// sees them: which host interfaces a script instance asks for, and every
// table's entries by name at the position both sides count them. Every call
// across the boundary goes through a named entry here; an entry the host does
// not offer names its table and position, and stops the program, if a module
// calls it. Written from the host's side alone: the module keeps its own view,
// so that each checks the other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host/objects.h"

namespace host {

struct Value;
struct CallRecord;

// ------------------------------------------------------------------ host interfaces a script instance holds

// By position: the order in which a script instance asks its callback for
// them, and in which their words follow in the instance.
enum HostInterface : int {
    kHeldFirst,        // asked for in a first group of three
    kHeldSecond,
    kHeldThird,
    kValuesInterface,  // HostValues, the value services every method calls; a second group of two
    kHeldFourth,
    kHeldFifth,        // a third group of two
    kHeldSixth,
    kHostInterfaceCount
};
constexpr int kHeldInterfaceCount = kHostInterfaceCount - 1;  // all but HostValues, only held

// Their identifiers, by position.
extern const GUID kHostInterfaceIds[kHostInterfaceCount];
extern const GUID& kHostValuesId;

// The bit of a host interface in a mask of positions, and every mask.
constexpr uint32_t Bit(HostInterface position) {
    return 1u << position;
}
constexpr uint32_t kAllHostInterfaces = (1u << kHostInterfaceCount) - 1;
constexpr size_t kHostInterfaceMasks = size_t{1} << kHostInterfaceCount;

// ------------------------------------------------------------------ entries no one is offered

typedef void(HOST_CALL* Unoffered)(void* self);

// What a call of an entry the host does not offer runs.
template <const char* Table, size_t Entry>
void HOST_CALL UnofferedEntry(void*) {
    std::fprintf(stderr, "module called entry %u of %s, which the host does not offer\n", static_cast<unsigned>(Entry),
                 Table);
    std::fflush(stderr);
    std::abort();
}

template <const char* Table, size_t First, size_t... K>
constexpr std::array<Unoffered, sizeof...(K)> UnofferedEntries(std::index_sequence<K...>) {
    return {{&UnofferedEntry<Table, First + K>...}};
}

// Entries First to Last of a table, none of them offered.
template <const char* Table, size_t First, size_t Last>
struct Gap {
    std::array<Unoffered, Last - First + 1> entries =
        UnofferedEntries<Table, First>(std::make_index_sequence<Last - First + 1>());
};

// ------------------------------------------------------------------ tables

// Entries 0 to 2 of every table, the host's and the module's.
struct CommonEntries {
    Status(HOST_CALL* QueryInterface)(void* self, const GUID* iid, void** out);
    uint32_t(HOST_CALL* AddRef)(void* self);
    uint32_t(HOST_CALL* Release)(void* self);
};

inline constexpr char kValuesTableName[] = "HostValues";
struct ValuesTable {
    CommonEntries common;
    Gap<kValuesTableName, 3, 10> unoffered3;
    Status(HOST_CALL* AcquireValue)(void* self, Value* value);
    Status(HOST_CALL* ReleaseValue)(void* self, Value* value);
    Status(HOST_CALL* GetInteger)(void* self, Value* value, int32_t* integer);
    Gap<kValuesTableName, 14, 16> unoffered14;
    Status(HOST_CALL* GetString)(void* self, Value* value, char* buffer, uint32_t size);
    Gap<kValuesTableName, 18, 21> unoffered18;
    Status(HOST_CALL* SetInteger)(void* self, int32_t integer, Value* result);
    Gap<kValuesTableName, 23, 24> unoffered23;
    Status(HOST_CALL* SetString)(void* self, const char* text, Value* result);
    Gap<kValuesTableName, 26, 26> unoffered26;
};
static_assert(offsetof(ValuesTable, AcquireValue) == 11 * kWord && offsetof(ValuesTable, ReleaseValue) == 12 * kWord &&
                  offsetof(ValuesTable, GetInteger) == 13 * kWord && offsetof(ValuesTable, GetString) == 17 * kWord &&
                  offsetof(ValuesTable, SetInteger) == 22 * kWord && offsetof(ValuesTable, SetString) == 25 * kWord &&
                  sizeof(ValuesTable) == 27 * kWord,
              "HostValues entries");

// The callback's QueryInterface is the one entry a module calls on it.
inline constexpr char kCallbackTableName[] = "HostCallback";
struct CallbackTable {
    CommonEntries common;
    Gap<kCallbackTableName, 3, 3> unoffered3;
};

// The six host interfaces a script instance only holds.
inline constexpr char kHeldTableName[] = "a held host interface";
struct HeldTable {
    CommonEntries common;
    Gap<kHeldTableName, 3, 3> unoffered3;
};

inline constexpr char kAllocatorTableName[] = "HostAllocator";
struct AllocatorTable {
    CommonEntries common;
    void*(HOST_CALL* Allocate)(void* self, uint32_t size);
    void(HOST_CALL* Free)(void* self, void* block);
    Gap<kAllocatorTableName, 5, 5> unoffered5;
};
static_assert(offsetof(AllocatorTable, Allocate) == 3 * kWord && offsetof(AllocatorTable, Free) == 4 * kWord,
              "HostAllocator entries");

inline constexpr char kRegistryTableName[] = "HostRegistry";
struct RegistryTable {
    CommonEntries common;
    Gap<kRegistryTableName, 3, 6> unoffered3;
    Status(HOST_CALL* AddEntry)(void* self, uint32_t context, const GUID* classId, const GUID* interfaceId,
                                void** entry);
    Gap<kRegistryTableName, 8, 8> unoffered8;
};
static_assert(offsetof(RegistryTable, AddEntry) == 7 * kWord, "HostRegistry entries");

inline constexpr char kRegistryEntryTableName[] = "RegistryEntry";
struct RegistryEntryTable {
    CommonEntries common;
    Gap<kRegistryEntryTableName, 3, 5> unoffered3;
    Status(HOST_CALL* PutValue)(void* self, uint32_t kind, const void* data, uint32_t flags, const char* key);
    Gap<kRegistryEntryTableName, 7, 7> unoffered7;
};
static_assert(offsetof(RegistryEntryTable, PutValue) == 6 * kWord, "RegistryEntry entries");

// An instance's own table, which the host implements for every instance it makes.
inline constexpr char kInstanceTableName[] = "an instance";
struct InstanceTable {
    CommonEntries common;
    Gap<kInstanceTableName, 3, 3> unoffered3;
};

// The module's interface objects, as the host calls them.
struct ScriptInterfaceTable {
    CommonEntries common;
    Status(HOST_CALL* Call)(void* self, CallRecord* call);
};
struct RegisterInterfaceTable {
    CommonEntries common;
    Status(HOST_CALL* Register)(void* self, void* registry, uint32_t context);
};
static_assert(offsetof(ScriptInterfaceTable, Call) == 3 * kWord &&
                  offsetof(RegisterInterfaceTable, Register) == 3 * kWord,
              "the module's interface entries");

// The table of any object, the host's or the module's: its first word.
template <typename Table>
const Table* TableOf(void* object) {
    return *static_cast<const Table* const*>(object);
}

}  // namespace host
