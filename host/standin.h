// A stand-in for the scripting host: the objects it hands to a plug-in module
// (callback, allocator, value services, registry), instances it makes of the
// module's classes, and a loader that reaches the module through its exports.
// Every host object counts what is done to it, so tests can check the module's
// bookkeeping from the outside. The layouts here are the host's own view,
// written independently of the module's headers.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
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

// Identifiers the host and the module agree on.
extern const GUID kHostInterfaceIds[7];  // what a script instance asks for, in order
extern const GUID& kHostValuesId;
extern const GUID kRegistrarClassId;
extern const GUID kScriptClassId;
extern const GUID kRegisterInterfaceId;
extern const GUID kScriptInterfaceId;
extern const GUID kClassFactoryId;
extern const GUID kNullId;

// ------------------------------------------------------------------ records

struct Value {
    uint32_t words[2];
};
static_assert(sizeof(Value) == 8, "host value");

struct CallRecord {
    uint32_t head[2];
    uint32_t selector;    // 8
    Value result;         // 12
    uint32_t pad;
    Value* arguments;     // 24
};
static_assert(offsetof(CallRecord, selector) == 8 && offsetof(CallRecord, result) == 12 &&
                  offsetof(CallRecord, arguments) == 24,
              "call record");

// ------------------------------------------------------------------ objects

// A COM-style object: first word points at a table of functions.
struct Object {
    const void* const* table;
};

// Calls entry k of an object's table.
template <typename R, typename... A>
R Invoke(void* object, int k, A... args) {
    auto fn = reinterpret_cast<R(HOST_CALL*)(void*, A...)>(
        const_cast<void*>(static_cast<Object*>(object)->table[k]));
    return fn(object, args...);
}

// Reference counts common to every host object.
struct Counts {
    int queries = 0;
    int addRefs = 0;
    int releases = 0;
    int refs = 1;  // the host's own
};

// An interface the module only obtains and releases.
struct HeldInterface {
    Object base;
    Counts counts;
    HeldInterface();
};

// ------------------------------------------------------------------ allocator

struct Allocator {
    Object base;
    Counts counts;
    bool failAllocations = false;
    std::map<void*, uint32_t> live;
    std::vector<uint32_t> allocationSizes;
    std::vector<void*> freed;
    int badFrees = 0;  // frees of blocks this allocator did not hand out

    Allocator();
    ~Allocator();
    void* Allocate(uint32_t size);
    void Free(void* block);
    size_t LiveBlocks() const { return live.size(); }
};

// ------------------------------------------------------------------ values

enum class ValueOp { Acquire, Release, GetInteger, GetString, SetInteger, SetString };

struct ValueEvent {
    ValueOp op;
    uint32_t slot;  // the value's slot; 0 for results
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
    Value Integer(int32_t integer);
    Value Text(const std::string& text);
    const Slot* Find(const Value& value) const;
    // Integer or text a result value holds; false when it holds neither.
    bool ResultInteger(const Value& value, int32_t* integer) const;
    bool ResultText(const Value& value, std::string* text) const;
    // True when every value made so far is back at its starting reference count.
    bool Balanced() const;
};

// ------------------------------------------------------------------ callback

// Hands out the host's interfaces by IID; can refuse any chosen ones.
struct Callback {
    Object base;
    Counts counts;
    Values values;
    HeldInterface held[6];
    void* offered[7];      // by position in kHostInterfaceIds
    bool refused[7] = {};

    Callback();
    void Refuse(const GUID& iid);
    void Grant(const GUID& iid);
    Status Query(const GUID* iid, void** out);
    // Releases made on the six interfaces that are only held.
    int HeldReleases() const;
};

// ------------------------------------------------------------------ registry

struct RegistryEntry {
    Object base;
    Counts counts;
    Status putStatus = 0;
    struct Put {
        uint32_t kind;
        const void* data;
        uint32_t flags;
        std::string key;
        std::string text;  // the data read as zero-terminated text
    };
    std::vector<Put> puts;
    RegistryEntry();
};

struct Registry {
    Object base;
    Counts counts;
    Status addStatus = 0;
    RegistryEntry entry;
    struct Add {
        uint32_t context;
        GUID classId;
        GUID interfaceId;
    };
    std::vector<Add> adds;
    Registry();
};

// ------------------------------------------------------------------ instances

typedef Status(HOST_CALL* CreateHookFn)(void* instance);
typedef void(HOST_CALL* DestroyHookFn)(void* instance);

struct ClassForm {
    uint32_t size = 0;
    CreateHookFn create = nullptr;
    DestroyHookFn destroy = nullptr;
};

// An instance of one of the module's classes, as the host owns it.
struct Instance {
    Counts counts;
    Status queryStatus = kRefused;  // what the instance's own QueryInterface answers
    void* queryAnswer = nullptr;
    const GUID* lastQuery = nullptr;
    void** lastQueryOut = nullptr;
    uint8_t* memory = nullptr;      // the instance the module sees
    uint32_t size = 0;
    Allocator* allocator = nullptr;
    ClassForm form;
    // At each Release of the instance, how many blocks its allocator had freed.
    std::vector<size_t> freedAtRelease;

    void* Header() const { return memory; }
    void* Word(size_t k) const { return reinterpret_cast<void**>(memory)[k]; }
    void SetWord(size_t k, void* value) { reinterpret_cast<void**>(memory)[k] = value; }
};

// Patterns in the words the module must leave alone.
constexpr uintptr_t kHostWord4 = 0x44444444u;
constexpr uintptr_t kHostWord5 = 0x55555555u;
constexpr uint8_t kFreshFill = 0xA5;  // class data before the create hook runs

// ------------------------------------------------------------------ the module

// The module loaded from its file and reached through its exports.
class Module {
public:
    Module() = default;  // exports filled in by hand, for code linked in directly
    explicit Module(const std::string& path);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    bool Loaded() const { return handle_ != nullptr && getClassForm != nullptr; }
    HMODULE Handle() const { return handle_; }
    // Why LoadLibrary failed (its GetLastError), 0 when it did not.
    DWORD LoadError() const { return loadError_; }

    Status (HOST_CALL* getClassInfo)(void* allocator, void** out) = nullptr;
    Status (HOST_CALL* getClassForm)(const GUID*, uint32_t*, CreateHookFn*, DestroyHookFn*) = nullptr;
    Status (HOST_CALL* getInterface)(void* instance, const GUID*, const GUID*, void** out) = nullptr;
    Status (HOST_CALL* getClassObject)(const GUID*, const GUID*, void**) = nullptr;
    Status (HOST_CALL* canUnloadNow)() = nullptr;

private:
    HMODULE handle_ = nullptr;
    DWORD loadError_ = 0;
};

// One host session: the shared host objects and the instances made from a module.
class Host {
public:
    explicit Host(Module& module) : module_(module) {}
    ~Host();

    Allocator allocator;    // instances and module blocks
    Callback callback;
    Registry registry;

    // Allocates an instance of the class's size, fills its header and runs the
    // create hook; returns null if the module does not know the class.
    Instance* Create(const GUID& classId, Status* createStatus = nullptr);
    // Runs the destroy hook and frees the instance.
    void Destroy(Instance* instance, bool runDestroyHook = true);
    // DllGetInterface on an instance.
    Status GetInterface(Instance* instance, const GUID* classId, const GUID* interfaceId, void** out);

    // Operations on one of the module's interface objects.
    static Status QueryInterface(void* object, const GUID* iid, void** out);
    static uint32_t AddRef(void* object);
    static uint32_t Release(void* object);
    static Status Call(void* object, CallRecord* call);
    static Status Register(void* object, Registry* registry, uint32_t context);

    // A call record whose result holds a pattern, so an untouched result shows.
    static CallRecord NewCall(uint32_t selector, Value* arguments);
    static bool ResultUntouched(const CallRecord& call);

private:
    Module& module_;
    std::vector<std::unique_ptr<Instance>> instances_;
};

// A script instance with one ScriptInterface object, ready for Lingo calls.
class ScriptSession {
public:
    explicit ScriptSession(Module& module);
    ~ScriptSession();  // releases the object and destroys the instance

    struct Arg {
        bool isText;
        int32_t integer;
        std::string text;
    };
    static Arg Int(int32_t integer) { return Arg{false, integer, {}}; }
    static Arg Str(const std::string& text) { return Arg{true, 0, text}; }

    struct Answer {
        Status status = 0;
        bool written = false;  // false when the result was left as the host set it
        bool isText = false;
        int32_t integer = 0;
        std::string text;
        bool balanced = false;  // every value back at its starting reference count
        uint32_t me = 0;        // the slot of argument 0; argument k is in slot me + k
        std::vector<ValueEvent> events;  // the value operations of this call alone
    };
    // Calls the method with these declared arguments; "me" is added as argument 0.
    Answer Call(uint32_t selector, const std::vector<Arg>& arguments = {});

    Host host;
    Instance* instance = nullptr;
    void* object = nullptr;
    Values& values() { return host.callback.values; }
};

// Entry k of an interface object's table, and its words, as the host sees them.
inline void* TableEntry(void* object, int k) {
    return const_cast<void*>(static_cast<Object*>(object)->table[k]);
}
inline void* ObjectOwner(void* object) {
    return reinterpret_cast<void**>(object)[1];
}
inline uint32_t ObjectCount(void* object) {
    return *reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(object) + 2 * kWord);
}

// A top-level window of the host's main window class, owned by the calling
// thread as the host's own windows are; the class is registered on first use.
HWND CreateHostMainWindow(const char* title);

// The module file the tests load: the WIDGET_MODULE environment variable, a
// Windows path or a Unix path (reached through Wine's drive Z:).
std::string ModulePath();
std::string WindowsPath(const std::string& path);

}  // namespace host
