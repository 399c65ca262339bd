// What every host object shares: statuses, the identifiers the host and the
// module agree on, the table-first object shape, and reference counts that
// also note the order of Releases when asked to.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

#define HOST_CALL __stdcall

typedef int32_t Status;
constexpr Status kRefused = static_cast<Status>(0x80004002u);   // no such interface
constexpr Status kBadType = static_cast<Status>(0x80040010u);   // value cannot be converted
constexpr size_t kWord = sizeof(void*);

// What the module answers when it fails.
constexpr Status kNoMemory = static_cast<Status>(0x80040002u);
constexpr Status kObjectsAlive = static_cast<Status>(0x80040003u);
constexpr Status kNoInterface = static_cast<Status>(0x80040004u);
constexpr Status kNoClass = static_cast<Status>(0x80040005u);
constexpr Status kNoMethod = static_cast<Status>(0x80040BC9u);

// What a refused QueryInterface leaves in the out pointer: the module must not trust it.
void* const kJunkPointer = reinterpret_cast<void*>(static_cast<uintptr_t>(0x0BADF00Du));

// Identifiers the host and the module agree on (the host interfaces' own are
// in host/interfaces.h).
extern const GUID kRegistrarClassId;
extern const GUID kScriptClassId;
extern const GUID kRegisterInterfaceId;
extern const GUID kScriptInterfaceId;
extern const GUID kClassFactoryId;
extern const GUID kNullId;

// A COM-style object: its first word points at its table of functions, one
// of the tables host/interfaces.h names entry by entry.
struct Object {
    const void* table;
};

// Reference counts common to every host object.
struct Counts {
    int queries = 0;
    int addRefs = 0;
    int releases = 0;
    int refs = 1;  // the host's own
    // When set, each Release appends the object released, so that the order
    // of Releases across several objects shows.
    std::vector<const void*>* releaseLog = nullptr;
};

}  // namespace host
