// The records and operation tables that the host and the module share. Every
// byte layout the host relies on is stated here once and asserted below for
// both builds: the shipped 32-bit module, and the 64-bit test build, in which
// each pointer-sized word of an instance becomes one 8-byte slot.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <windows.h>

namespace widget {

#define WIDGET_CALL __stdcall

typedef int32_t Status;

constexpr Status kStatusOk = 0;
constexpr Status kNoMemory = static_cast<Status>(0x80040002u);
constexpr Status kObjectsAlive = static_cast<Status>(0x80040003u);
constexpr Status kNoInterface = static_cast<Status>(0x80040004u);
constexpr Status kNoClass = static_cast<Status>(0x80040005u);
constexpr Status kNoMethod = static_cast<Status>(0x80040BC9u);

// ---------------------------------------------------------------- values

// The host's 8-byte value: copied whole, never looked into.
struct HostValue {
    uint32_t words[2];
};

// The host's record of one Lingo call; only these fields are read.
struct CallInfo {
    uint8_t hostOwned0[8];
    uint32_t methodSelector;    // 8
    HostValue result;           // 12-19
    uint32_t hostOwned20;
    HostValue* arguments;       // 24: element 0 is "me", element k argument k
};

struct HostValues;
struct HostValuesOps {
    Status(WIDGET_CALL* QueryInterface)(HostValues*, const GUID*, void**);
    uint32_t(WIDGET_CALL* AddRef)(HostValues*);
    uint32_t(WIDGET_CALL* Release)(HostValues*);
    void* unused3to10[8];
    Status(WIDGET_CALL* AcquireValue)(HostValues*, HostValue* value);                        // 11
    Status(WIDGET_CALL* ReleaseValue)(HostValues*, HostValue* value);                        // 12
    Status(WIDGET_CALL* GetInteger)(HostValues*, HostValue* value, int32_t* integer);       // 13
    void* unused14to16[3];
    Status(WIDGET_CALL* GetString)(HostValues*, HostValue* value, char* buffer, uint32_t size);  // 17
    void* unused18to21[4];
    Status(WIDGET_CALL* SetInteger)(HostValues*, int32_t integer, HostValue* result);       // 22
    void* unused23to24[2];
    Status(WIDGET_CALL* SetString)(HostValues*, const char* text, HostValue* result);       // 25
};
struct HostValues {
    const HostValuesOps* ops;
};

// ---------------------------------------------------------------- host objects

// Any COM-style interface: QueryInterface, AddRef and Release come first.
struct UnknownOps {
    Status(WIDGET_CALL* QueryInterface)(void* self, const GUID* iid, void** out);
    uint32_t(WIDGET_CALL* AddRef)(void* self);
    uint32_t(WIDGET_CALL* Release)(void* self);
};
struct Unknown {
    const UnknownOps* ops;
};

struct HostCallback {
    const UnknownOps* ops;  // only QueryInterface is used
};

struct HostAllocator;
struct HostAllocatorOps {
    Status(WIDGET_CALL* QueryInterface)(HostAllocator*, const GUID*, void**);
    uint32_t(WIDGET_CALL* AddRef)(HostAllocator*);
    uint32_t(WIDGET_CALL* Release)(HostAllocator*);
    void*(WIDGET_CALL* Allocate)(HostAllocator*, uint32_t size);  // 3
    void(WIDGET_CALL* Free)(HostAllocator*, void* block);         // 4
};
struct HostAllocator {
    const HostAllocatorOps* ops;
};

// ---------------------------------------------------------------- instances

// The header the host fills before it calls a create hook.
struct InstanceHeader {
    const UnknownOps* ops;      // the host's own operations on the instance
    void* hostOwned1;
    HostCallback* callback;     // word 2
    HostAllocator* allocator;   // word 3
    void* hostOwned4[2];
};

constexpr int kScriptClassInterfaces = 7;

struct ScriptClassInstance {
    InstanceHeader header;
    void* interfaces[kScriptClassInterfaces];  // HostValues is the fourth
    void* spare;
};
constexpr int kHostValuesSlot = 3;

// A script instance from the header the host passes: the header comes first,
// so both share one address.
inline ScriptClassInstance* ScriptInstanceOf(InstanceHeader* instance) {
    static_assert(offsetof(ScriptClassInstance, header) == 0, "the header comes first");
    return reinterpret_cast<ScriptClassInstance*>(instance);
}

struct RegistrarClassInstance {
    InstanceHeader header;
    void* spare;
};

// ---------------------------------------------------------------- interface objects

struct InterfaceObject;

// The host's registry, handed to Register, and the entry it yields.
struct RegistryEntry;
struct RegistryEntryOps {
    Status(WIDGET_CALL* QueryInterface)(RegistryEntry*, const GUID*, void**);
    uint32_t(WIDGET_CALL* AddRef)(RegistryEntry*);
    uint32_t(WIDGET_CALL* Release)(RegistryEntry*);
    void* unused3to5[3];
    Status(WIDGET_CALL* PutValue)(RegistryEntry*, uint32_t kind, const void* data, uint32_t flags,
                                  const char* key);  // 6
};
struct RegistryEntry {
    const RegistryEntryOps* ops;
};

struct HostRegistry;
struct HostRegistryOps {
    Status(WIDGET_CALL* QueryInterface)(HostRegistry*, const GUID*, void**);
    uint32_t(WIDGET_CALL* AddRef)(HostRegistry*);
    uint32_t(WIDGET_CALL* Release)(HostRegistry*);
    void* unused3to6[4];
    Status(WIDGET_CALL* AddEntry)(HostRegistry*, uint32_t context, const GUID* classId,
                                  const GUID* interfaceId, RegistryEntry** entry);  // 7
};
struct HostRegistry {
    const HostRegistryOps* ops;
};

typedef Status(WIDGET_CALL* CallOperation)(InterfaceObject* self, CallInfo* call);
typedef Status(WIDGET_CALL* RegisterOperation)(InterfaceObject* self, HostRegistry* registry,
                                               uint32_t context);

// Entry 3 differs by kind; typed constructors keep the tables constant data.
union FourthOperation {
    constexpr FourthOperation(CallOperation operation) : call(operation) {}
    constexpr FourthOperation(RegisterOperation operation) : registerMethods(operation) {}
    CallOperation call;
    RegisterOperation registerMethods;
};

// Entries 0-2 of both of the module's tables; entry 3 is the kind's own.
struct InterfaceOps {
    Status(WIDGET_CALL* QueryInterface)(InterfaceObject*, const GUID*, void**);
    uint32_t(WIDGET_CALL* AddRef)(InterfaceObject*);
    uint32_t(WIDGET_CALL* Release)(InterfaceObject*);
    FourthOperation entry3;
};

struct InterfaceObject {
    const InterfaceOps* ops;
    InstanceHeader* owner;
    uint32_t referenceCount;
};

// The script instance that owns a ScriptInterface object, and the HostValues
// word its create hook filled (null when the host refused it then).
inline ScriptClassInstance* ScriptInstanceOf(InterfaceObject* object) {
    return ScriptInstanceOf(object->owner);
}
inline HostValues* HostValuesOf(InterfaceObject* object) {
    return static_cast<HostValues*>(ScriptInstanceOf(object)->interfaces[kHostValuesSlot]);
}

// ---------------------------------------------------------------- catalogue

struct ClassInfoRecord {
    GUID classId;
    uint32_t classVersion;
    GUID interfaceId;
    uint32_t interfaceVersion;
};

// Hooks and creation functions the host calls.
typedef Status(WIDGET_CALL* CreateHook)(InstanceHeader* instance);
typedef void(WIDGET_CALL* DestroyHook)(InstanceHeader* instance);
typedef Status(WIDGET_CALL* CreationFunction)(InstanceHeader* instance, InterfaceObject** out);

// ---------------------------------------------------------------- layout checks

constexpr size_t kWord = sizeof(void*);  // 4 in the shipped build, 8 in the test build

static_assert(sizeof(HostValue) == 8, "HostValue is two 32-bit words");
static_assert(offsetof(CallInfo, methodSelector) == 8, "CallInfo selector");
static_assert(offsetof(CallInfo, result) == 12, "CallInfo result");
static_assert(offsetof(CallInfo, arguments) == 24, "CallInfo argument array");
static_assert(sizeof(ClassInfoRecord) == 40, "ClassInfoRecord has no gaps");
static_assert(offsetof(ClassInfoRecord, classVersion) == 16, "ClassInfoRecord class version");
static_assert(offsetof(ClassInfoRecord, interfaceId) == 20, "ClassInfoRecord interface ID");
static_assert(offsetof(ClassInfoRecord, interfaceVersion) == 36, "ClassInfoRecord interface version");
static_assert(sizeof(GUID) == 16, "GUID record");

static_assert(offsetof(InstanceHeader, ops) == 0 * kWord, "instance operation table");
static_assert(offsetof(InstanceHeader, callback) == 2 * kWord, "HostCallback word");
static_assert(offsetof(InstanceHeader, allocator) == 3 * kWord, "HostAllocator word");
static_assert(sizeof(InstanceHeader) == 6 * kWord, "header ends before the class data");
static_assert(offsetof(ScriptClassInstance, interfaces) == 6 * kWord, "ScriptClass data");
static_assert(offsetof(ScriptClassInstance, interfaces[kHostValuesSlot]) == 9 * kWord, "HostValues word");
static_assert(offsetof(ScriptClassInstance, spare) == 13 * kWord, "ScriptClass spare word");
static_assert(sizeof(ScriptClassInstance) == 14 * kWord, "ScriptClass instance size");
static_assert(sizeof(RegistrarClassInstance) == 7 * kWord, "RegistrarClass instance size");
static_assert(offsetof(InterfaceObject, owner) == kWord, "InterfaceObject owner");
static_assert(offsetof(InterfaceObject, referenceCount) == 2 * kWord, "InterfaceObject count");
static_assert(sizeof(InterfaceObject) == 3 * kWord, "InterfaceObject size");

static_assert(offsetof(HostValuesOps, AcquireValue) == 11 * kWord, "AcquireValue entry");
static_assert(offsetof(HostValuesOps, ReleaseValue) == 12 * kWord, "ReleaseValue entry");
static_assert(offsetof(HostValuesOps, GetInteger) == 13 * kWord, "GetInteger entry");
static_assert(offsetof(HostValuesOps, GetString) == 17 * kWord, "GetString entry");
static_assert(offsetof(HostValuesOps, SetInteger) == 22 * kWord, "SetInteger entry");
static_assert(offsetof(HostValuesOps, SetString) == 25 * kWord, "SetString entry");
static_assert(offsetof(HostAllocatorOps, Allocate) == 3 * kWord, "Allocate entry");
static_assert(offsetof(HostAllocatorOps, Free) == 4 * kWord, "Free entry");
static_assert(offsetof(InterfaceOps, entry3) == 3 * kWord, "fourth operation");
static_assert(sizeof(InterfaceOps) == 4 * kWord, "four-entry tables");
static_assert(offsetof(HostRegistryOps, AddEntry) == 7 * kWord, "AddEntry entry");
static_assert(offsetof(RegistryEntryOps, PutValue) == 6 * kWord, "PutValue entry");

#if defined(_WIN64)
static_assert(kWord == 8, "test build slots");
static_assert(sizeof(ScriptClassInstance) == 112 && sizeof(RegistrarClassInstance) == 56, "slot sizes");
static_assert(sizeof(InterfaceObject) == 24, "InterfaceObject in the test build");
#else
static_assert(kWord == 4, "shipped build words");
static_assert(sizeof(ScriptClassInstance) == 56 && sizeof(RegistrarClassInstance) == 28, "instance sizes");
static_assert(offsetof(ScriptClassInstance, interfaces) == 24 && offsetof(ScriptClassInstance, spare) == 52,
              "ScriptClass words at 24..55");
static_assert(sizeof(InterfaceObject) == 12, "InterfaceObject size");
static_assert(sizeof(CallInfo) == 28, "CallInfo up to the argument array");
#endif

}  // namespace widget
