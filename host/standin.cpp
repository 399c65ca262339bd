/*
 * Plays the host's side for a module and records what the module does to it. Host::Create builds
 * an instance whose first words lead to the function tables, callback and allocator defined here;
 * the module reaches the host through these, and each entry counts or logs its use before it
 * answers. Values are handles into a list of slots, so their reference counts can be checked after
 * a call. ScriptSession ties the parts together: it creates an instance, asks for its script
 * object, and sends calls whose effects it returns as an answer.
 */
#include "standin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

// The position of an identifier is its index in the callback's offered and refused lists, so the
// order must not change; index 3 is the values interface.
const GUID kHostInterfaceIds[7] = {
    {0xAB9D9921, 0x7F02, 0x2F99, {0x48, 0x7F, 0x08, 0x00, 0x07, 0x16, 0x0D, 0xC3}},
    {0x3A698C20, 0x39C3, 0x101C, {0x9A, 0x9F, 0x00, 0x00, 0xC0, 0xDD, 0xAA, 0x4B}},
    {0xACC7E2B8, 0x000A, 0xB4D0, {0x00, 0x00, 0x08, 0x00, 0x07, 0x16, 0x0D, 0xC3}},
    {0xAC96CF89, 0x0045, 0x5879, {0x00, 0x00, 0x00, 0x40, 0x10, 0x50, 0x23, 0xFB}},
    {0xAC96CF98, 0x0045, 0x5C0B, {0x00, 0x00, 0x00, 0x40, 0x10, 0x50, 0x23, 0xFB}},
    {0xAC401B78, 0x0000, 0xFA7D, {0x00, 0x00, 0x08, 0x00, 0x07, 0x2C, 0x63, 0x26}},
    {0xAC96CFC0, 0x0045, 0x6597, {0x00, 0x00, 0x00, 0x40, 0x10, 0x50, 0x23, 0xFB}},
};
const GUID& kHostValuesId = kHostInterfaceIds[3];
const GUID kRegistrarClassId = {0x8CF7F981, 0x4D23, 0x11D0, {0x97, 0x61, 0x00, 0x20, 0xAF, 0xEE, 0xCF, 0x54}};
const GUID kScriptClassId = {0x8CF7F982, 0x4D23, 0x11D0, {0x97, 0x61, 0x00, 0x20, 0xAF, 0xEE, 0xCF, 0x54}};
const GUID kRegisterInterfaceId = {0xAC3E7803, 0x0002, 0x8FE5, {0x00, 0x00, 0x08, 0x00, 0x07, 0x16, 0x0D, 0xC3}};
const GUID kScriptInterfaceId = {0xAC401FB6, 0x0001, 0xF9B0, {0x00, 0x00, 0x08, 0x00, 0x07, 0x2C, 0x63, 0x26}};
const GUID kClassFactoryId = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID kNullId = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

template <typename T>
T* Self(void* object) {
    return reinterpret_cast<T*>(object);  // every host object begins with its Object
}

// The cast drops the signature, so the compiler cannot notice a function placed at the wrong index
// or called with other arguments.
template <typename F>
const void* Entry(F function) {
    return reinterpret_cast<const void*>(function);
}

// Any table entry the module has no business calling.
void HOST_CALL Unexpected(void*) {
    // This must not return: in a 32-bit build a __stdcall function pops its own arguments, and
    // this one knows of a single one, so a caller that passed more would go on with a shifted
    // stack.
    std::fprintf(stderr, "module called an operation the host does not offer\n");
    std::fflush(stderr);
    std::abort();
}

// QueryInterface, AddRef and Release for objects whose Counts follow their Object.
template <typename T>
Status HOST_CALL RefuseQuery(void* self, const GUID*, void** out) {
    Self<T>(self)->counts.queries++;
    if (out != nullptr) *out = kJunkPointer;
    return kRefused;
}
template <typename T>
uint32_t HOST_CALL CountAddRef(void* self) {
    Counts& c = Self<T>(self)->counts;
    c.addRefs++;
    return static_cast<uint32_t>(++c.refs);
}
template <typename T>
uint32_t HOST_CALL CountRelease(void* self) {
    // Nothing is freed at zero, since these objects are not owned through their counts. One
    // release too many shows as a negative count, returned as 0xFFFFFFFF for -1.
    Counts& c = Self<T>(self)->counts;
    c.releases++;
    return static_cast<uint32_t>(--c.refs);
}

// ---------------------------------------------------------------- held interfaces

const void* const kHeldTable[] = {Entry(RefuseQuery<HeldInterface>), Entry(CountAddRef<HeldInterface>),
                                  Entry(CountRelease<HeldInterface>), Entry(Unexpected)};

// ---------------------------------------------------------------- allocator

void* HOST_CALL AllocatorAllocate(void* self, uint32_t size) {
    return Self<Allocator>(self)->Allocate(size);
}
void HOST_CALL AllocatorFree(void* self, void* block) {
    Self<Allocator>(self)->Free(block);
}
const void* const kAllocatorTable[] = {Entry(RefuseQuery<Allocator>), Entry(CountAddRef<Allocator>),
                                       Entry(CountRelease<Allocator>), Entry(AllocatorAllocate),
                                       Entry(AllocatorFree), Entry(Unexpected)};

// ---------------------------------------------------------------- values

constexpr uint32_t kValueTag = 0x00056A1Eu;

// The cast is sound because the caller's Values is not const. The pointer holds only until another
// value is made, as the slot list may then move.
Values::Slot* SlotOf(Values* values, const Value* value) {
    return const_cast<Values::Slot*>(values->Find(*value));
}

// A value without the tag gives 0, the slot number that stands for no value.
uint32_t SlotIndex(const Value* value) {
    return value->words[0] == kValueTag ? value->words[1] : 0;
}

Status HOST_CALL ValuesAcquire(void* self, Value* value) {
    Values* v = Self<Values>(self);
    // Logged before the lookup, so an operation on a foreign value is on record too, with slot 0.
    v->events.push_back({ValueOp::Acquire, SlotIndex(value)});
    if (Values::Slot* slot = SlotOf(v, value)) {
        slot->refs++;
        slot->acquires++;
        return 0;
    }
    return kBadType;
}

Status HOST_CALL ValuesRelease(void* self, Value* value) {
    Values* v = Self<Values>(self);
    v->events.push_back({ValueOp::Release, SlotIndex(value)});
    if (Values::Slot* slot = SlotOf(v, value)) {
        // The slot stays in the list even at zero references, so its counts can still be read
        // after the call.
        slot->refs--;
        slot->releases++;
        return 0;
    }
    return kBadType;
}

Status HOST_CALL ValuesGetInteger(void* self, Value* value, int32_t* integer) {
    Values* v = Self<Values>(self);
    v->events.push_back({ValueOp::GetInteger, SlotIndex(value)});
    Values::Slot* slot = SlotOf(v, value);
    // Text is not converted, not even text made of digits: it answers kBadType.
    if (slot == nullptr || slot->isText) {
        *integer = 0;  // a failed conversion still leaves a defined value
        return kBadType;
    }
    *integer = slot->integer;
    return 0;
}

Status HOST_CALL ValuesGetString(void* self, Value* value, char* buffer, uint32_t size) {
    Values* v = Self<Values>(self);
    v->events.push_back({ValueOp::GetString, SlotIndex(value)});
    v->getStringSizes.push_back(size);
    // A buffer of size 0 has no room even for the terminator, so it is left alone; the checks
    // below may rely on at least one byte.
    if (size == 0) return kBadType;
    Values::Slot* slot = SlotOf(v, value);
    if (slot == nullptr || !slot->isText) {
        buffer[0] = '\0';
        return kBadType;
    }
    // This mode writes no terminator: "ab" into 5 bytes gives "abbbb". It shows whether the module
    // ends the text itself.
    if (v->getStringFillsBuffer) {
        // The text, then its last character repeated up to the buffer's end.
        const char fill = slot->text.empty() ? 'F' : slot->text.back();
        for (uint32_t k = 0; k < size; ++k) buffer[k] = k < slot->text.size() ? slot->text[k] : fill;
        return 0;
    }
    // Keeps one byte for the terminator: 10 characters into 8 bytes copy 7 and put the zero at
    // index 7. Cutting the text short still counts as success.
    size_t n = slot->text.size() < size - 1 ? slot->text.size() : size - 1;
    std::memcpy(buffer, slot->text.data(), n);
    buffer[n] = '\0';
    return 0;
}

Status HOST_CALL ValuesSetInteger(void* self, int32_t integer, Value* result) {
    Values* v = Self<Values>(self);
    // Logged with slot 0 because the new slot does not exist yet. The handle that stood in result
    // is overwritten without a release.
    v->events.push_back({ValueOp::SetInteger, 0});
    *result = v->Integer(integer);
    return 0;
}

Status HOST_CALL ValuesSetString(void* self, const char* text, Value* result) {
    Values* v = Self<Values>(self);
    // The text is copied into a new slot, so the module may reuse its buffer afterwards; it must
    // not be null, as a std::string is built from it.
    v->events.push_back({ValueOp::SetString, 0});
    *result = v->Text(text);
    return 0;
}

// The module calls by position, so the numbered entries must keep their indexes; the gaps end in
// Unexpected.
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
// Catches an entry added or left out, but not two that changed places.
static_assert(sizeof(kValuesTable) / sizeof(kValuesTable[0]) == 27, "value table entries");

// ---------------------------------------------------------------- callback

Status HOST_CALL CallbackQuery(void* self, const GUID* iid, void** out) {
    return Self<Callback>(self)->Query(iid, out);
}
// Unlike the other host tables, this one has a first entry that can grant an interface.
const void* const kCallbackTable[] = {Entry(CallbackQuery), Entry(CountAddRef<Callback>),
                                      Entry(CountRelease<Callback>), Entry(Unexpected)};

// ---------------------------------------------------------------- registry

Status HOST_CALL EntryPutValue(void* self, uint32_t kind, const void* data, uint32_t flags, const char* key) {
    RegistryEntry* e = Self<RegistryEntry>(self);
    // The data is read as zero-terminated text whatever kind says, and copied because the pointer
    // may not stay valid.
    e->puts.push_back({kind, data, flags, key ? key : "", data ? static_cast<const char*>(data) : ""});
    return e->putStatus;
}
const void* const kEntryTable[] = {Entry(RefuseQuery<RegistryEntry>), Entry(CountAddRef<RegistryEntry>),
                                   Entry(CountRelease<RegistryEntry>), Entry(Unexpected), Entry(Unexpected),
                                   Entry(Unexpected), Entry(EntryPutValue), Entry(Unexpected)};

Status HOST_CALL RegistryAddEntry(void* self, uint32_t context, const GUID* classId, const GUID* interfaceId,
                                  void** out) {
    Registry* r = Self<Registry>(self);
    r->adds.push_back({context, *classId, *interfaceId});
    // The identifiers are already noted, so a refused attempt can still be examined. On success
    // the registry hands out its one entry each time, without adding a reference.
    if (r->addStatus != 0) return r->addStatus;
    *out = &r->entry;
    return 0;
}
const void* const kRegistryTable[] = {Entry(RefuseQuery<Registry>), Entry(CountAddRef<Registry>),
                                      Entry(CountRelease<Registry>), Entry(Unexpected), Entry(Unexpected),
                                      Entry(Unexpected), Entry(Unexpected), Entry(RegistryAddEntry),
                                      Entry(Unexpected)};

// ---------------------------------------------------------------- instances

Instance* StateOf(void* instance) {
    // The module knows an instance by its memory block, not by the Instance record; Create puts
    // the record's address in word 1, and the instance entries work only while that word is
    // intact.
    return static_cast<Instance*>(reinterpret_cast<void**>(instance)[1]);
}
Status HOST_CALL InstanceQuery(void* self, const GUID* iid, void** out) {
    Instance* st = StateOf(self);
    st->counts.queries++;
    // The pointers are kept as passed, not what they point at, so a later check can compare
    // addresses but should not count on reading through them.
    st->lastQuery = iid;
    st->lastQueryOut = out;
    *out = st->queryAnswer;
    return st->queryStatus;
}
uint32_t HOST_CALL InstanceAddRef(void* self) {
    Instance* st = StateOf(self);
    st->counts.addRefs++;
    return static_cast<uint32_t>(++st->counts.refs);
}
uint32_t HOST_CALL InstanceRelease(void* self) {
    Instance* st = StateOf(self);
    // Notes how many blocks were freed before this release, which shows the order of the two: 0
    // means the module released the instance before it freed anything.
    st->freedAtRelease.push_back(st->allocator->freed.size());
    st->counts.releases++;
    return static_cast<uint32_t>(--st->counts.refs);
}
const void* const kInstanceTable[] = {Entry(InstanceQuery), Entry(InstanceAddRef), Entry(InstanceRelease),
                                      Entry(Unexpected)};

}  // namespace

HeldInterface::HeldInterface() : base{kHeldTable} {}

Allocator::Allocator() : base{kAllocatorTable} {}

Allocator::~Allocator() {
    // Blocks the module never gave back are still in live and are returned here.
    for (auto& block : live) std::free(block.first);
}

void* Allocator::Allocate(uint32_t size) {
    // Noted before the failure switch, so refused requests are listed as well.
    allocationSizes.push_back(size);
    if (failAllocations) return nullptr;
    // malloc may answer null for size 0, which would look like a failed allocation, so one byte is
    // asked for instead.
    void* block = std::malloc(size == 0 ? 1 : size);
    // Filled with a nonzero byte, so a module that expects zeroed memory shows itself.
    std::memset(block, 0xCD, size);
    live[block] = size;
    return block;
}

void Allocator::Free(void* block) {
    freed.push_back(block);
    auto it = live.find(block);
    // A second free, a foreign pointer or null is not in live. It is counted and not passed to
    // std::free, where it would be undefined behaviour.
    if (it == live.end()) {
        badFrees++;
        return;
    }
    std::memset(block, 0xDD, it->second);  // a read after free shows as junk
    std::free(block);
    live.erase(it);
}

// Slot 0 is set aside to mean no value, so the first value made gets index 1.
Values::Values() : base{kValuesTable}, slots(1) {}

Value Values::Integer(int32_t integer) {
    Slot slot;
    slot.integer = integer;
    slots.push_back(slot);
    // The handle holds an index, not a pointer, so it stays good when the slot list grows and
    // moves.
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
    // Index 0 covers values without the tag; the upper bound rejects an index that no slot has.
    if (index == 0 || index >= slots.size()) return nullptr;
    return &slots[index];
}

bool Values::ResultInteger(const Value& value, int32_t* integer) const {
    const Slot* slot = Find(value);
    // False leaves the caller's integer unchanged, so a default set beforehand survives.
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

bool Values::Balanced() const {
    // Starts past the reserved slot 0. Equal acquires and releases are not enough on their own:
    // the count must also be back at 1.
    for (size_t k = 1; k < slots.size(); ++k) {
        if (slots[k].refs != 1 || slots[k].acquires != slots[k].releases) return false;
    }
    return true;
}

Callback::Callback() : base{kCallbackTable} {
    // Index 3 is the values object and the other six share held, which has no gap: 0 to 2 map to
    // themselves, 4 to held[3] and 6 to held[5].
    for (int k = 0; k < 7; ++k) offered[k] = k == 3 ? static_cast<void*>(&values) : &held[k < 3 ? k : k - 1];
}

namespace {
int HostInterfaceIndex(const GUID& iid) {
    for (int k = 0; k < 7; ++k) {
        // A GUID is 16 bytes without padding, so comparing raw bytes is exact.
        if (std::memcmp(&iid, &kHostInterfaceIds[k], sizeof(GUID)) == 0) return k;
    }
    return -1;
}
}  // namespace

void Callback::Refuse(const GUID& iid) {
    int k = HostInterfaceIndex(iid);
    // An identifier that is not in the list is ignored. The switch affects later queries only;
    // references already given out stay valid.
    if (k >= 0) refused[k] = true;
}

void Callback::Grant(const GUID& iid) {
    int k = HostInterfaceIndex(iid);
    if (k >= 0) refused[k] = false;
}

int Callback::HeldReleases() const {
    int releases = 0;
    // The values interface is not among the held ones, so its releases are missing from this sum.
    for (const HeldInterface& h : held) releases += h.counts.releases;
    return releases;
}

Status Callback::Query(const GUID* iid, void** out) {
    counts.queries++;
    int k = HostInterfaceIndex(*iid);
    if (k < 0 || refused[k]) {
        *out = kJunkPointer;
        return kRefused;
    }
    // Goes through the object's own table, entry 1, so the reference shows in that object's
    // addRefs. A refused query adds none.
    Invoke<uint32_t>(offered[k], 1);  // the caller owns a reference
    *out = offered[k];
    return 0;
}

RegistryEntry::RegistryEntry() : base{kEntryTable} {}
Registry::Registry() : base{kRegistryTable} {}

// ---------------------------------------------------------------- module

Module::Module(const std::string& path) {
    handle_ = LoadLibraryA(path.c_str());
    // Every export pointer keeps its null default when loading fails.
    if (handle_ == nullptr) {
        loadError_ = GetLastError();
        return;
    }
    auto get = [this](const char* name) { return reinterpret_cast<void*>(GetProcAddress(handle_, name)); };
    getClassInfo = reinterpret_cast<decltype(getClassInfo)>(get("DllGetClassInfo"));
    getClassForm = reinterpret_cast<decltype(getClassForm)>(get("DllGetClassForm"));
    getInterface = reinterpret_cast<decltype(getInterface)>(get("DllGetInterface"));
    getClassObject = reinterpret_cast<decltype(getClassObject)>(get("DllGetClassObject"));
    canUnloadNow = reinterpret_cast<decltype(canUnloadNow)>(get("DllCanUnloadNow"));
}

Module::~Module() {
    if (handle_ != nullptr) FreeLibrary(handle_);
}

// ---------------------------------------------------------------- host

Host::~Host() {
    // Destroy sets memory to null, so this frees only instances that were never destroyed, and it
    // does not run their destroy hooks.
    for (auto& instance : instances_) delete[] instance->memory;
}

Instance* Host::Create(const GUID& classId, Status* createStatus) {
    // Held by pointer so that the record's address, which word 1 of the memory stores, stays the
    // same when the list grows.
    auto instance = std::make_unique<Instance>();
    ClassForm& form = instance->form;
    // On this path createStatus is not written; the null return is the only sign.
    if (module_.getClassForm(&classId, &form.size, &form.create, &form.destroy) != 0) return nullptr;
    instance->size = form.size;
    instance->memory = new uint8_t[form.size];
    // The fill comes before the header, so what the create hook finds beyond word 5 is the fill
    // and not zeros. The size comes from the module's class form and must cover the six words set
    // below.
    std::memset(instance->memory, kFreshFill, form.size);
    instance->allocator = &allocator;
    instance->SetWord(0, const_cast<void**>(kInstanceTable));
    instance->SetWord(1, instance.get());
    instance->SetWord(2, &callback);
    instance->SetWord(3, &allocator);
    instance->SetWord(4, reinterpret_cast<void*>(kHostWord4));
    instance->SetWord(5, reinterpret_cast<void*>(kHostWord5));
    // The hook gets nothing but the memory, so the header has to be complete by now. If it fails,
    // the instance is still returned, and only createStatus tells the caller.
    Status status = form.create(instance->memory);
    if (createStatus != nullptr) *createStatus = status;
    instances_.push_back(std::move(instance));
    return instances_.back().get();
}

void Host::Destroy(Instance* instance, bool runDestroyHook) {
    // The hook works on the memory and so must run before it is deleted. The record itself stays
    // in the list, so its counts can be read afterwards; a second call would hand the hook a null
    // pointer.
    if (runDestroyHook) instance->form.destroy(instance->memory);
    delete[] instance->memory;
    instance->memory = nullptr;
}

Status Host::GetInterface(Instance* instance, const GUID* classId, const GUID* interfaceId, void** out) {
    return module_.getInterface(instance->memory, classId, interfaceId, out);
}

Status Host::QueryInterface(void* object, const GUID* iid, void** out) {
    return Invoke<Status>(object, 0, iid, out);
}
uint32_t Host::AddRef(void* object) {
    return Invoke<uint32_t>(object, 1);
}
uint32_t Host::Release(void* object) {
    return Invoke<uint32_t>(object, 2);
}
Status Host::Call(void* object, CallRecord* call) {
    return Invoke<Status>(object, 3, call);
}
// Entry 3 is also what Call uses: the object decides its meaning, so this needs the registrar's
// object and Call the script's.
Status Host::Register(void* object, Registry* registry, uint32_t context) {
    return Invoke<Status>(object, 3, static_cast<void*>(registry), context);
}

CallRecord Host::NewCall(uint32_t selector, Value* arguments) {
    CallRecord call;
    call.head[0] = 0x11111111u;
    call.head[1] = 0x22222222u;
    call.selector = selector;
    // A fixed pair without the value tag, so Find does not take it for a value and ResultUntouched
    // can recognise it.
    call.result = Value{{0xDEADBEEFu, 0xFEEDFACEu}};
    call.pad = 0x33333333u;
    // Only the pointer is stored, so the caller's array must outlive the call.
    call.arguments = arguments;
    return call;
}

bool Host::ResultUntouched(const CallRecord& call) {
    return call.result.words[0] == 0xDEADBEEFu && call.result.words[1] == 0xFEEDFACEu;
}

ScriptSession::ScriptSession(Module& module) : host(module) {
    instance = host.Create(kScriptClassId);
    if (instance != nullptr) host.GetInterface(instance, &kScriptClassId, &kScriptInterfaceId, &object);
}

// The object goes first: if the module releases the instance in turn, that release reads the
// instance's memory.
ScriptSession::~ScriptSession() {
    if (object != nullptr) Host::Release(object);
    if (instance != nullptr) host.Destroy(instance);
}

ScriptSession::Answer ScriptSession::Call(uint32_t selector, const std::vector<Arg>& arguments) {
    Answer answer;
    std::vector<Value> values_ = {values().Integer(0)};
    // Arguments get consecutive slots: in a fresh session Int(5) and Str("a") make me 1 and put
    // them in slots 2 and 3.
    answer.me = values_[0].words[1];
    for (const Arg& a : arguments) values_.push_back(a.isText ? values().Text(a.text) : values().Integer(a.integer));
    // Taken after the last push_back, since a growing vector moves its array.
    CallRecord call = Host::NewCall(selector, values_.data());
    const size_t eventsBefore = values().events.size();
    answer.status = Host::Call(object, &call);
    answer.events.assign(values().events.begin() + static_cast<std::ptrdiff_t>(eventsBefore), values().events.end());
    // This checks every slot the session has made, so a value left unbalanced by an earlier call
    // makes later answers false too.
    answer.balanced = values().Balanced();
    answer.written = !Host::ResultUntouched(call);
    if (values().ResultText(call.result, &answer.text)) {
        answer.isText = true;
    } else {
        values().ResultInteger(call.result, &answer.integer);
    }
    return answer;
}

HWND CreateHostMainWindow(const char* title) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // Registered on the first call only, since a second registration of the same class name would
    // fail.
    static const bool registered = [instance] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = instance;
        wc.lpszClassName = "ASIMainWndClass";
        return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
    return CreateWindowA("ASIMainWndClass", title, WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, instance,
                         nullptr);
}

std::string WindowsPath(const std::string& path) {
    // Only a leading slash marks a Unix path, so a relative path such as "build/a.x32" keeps its
    // slashes.
    if (path.empty() || path[0] != '/') return path;
    std::string windows = "Z:" + path;
    for (char& c : windows) {
        if (c == '/') c = '\\';
    }
    return windows;
}

std::string ModulePath() {
    const char* path = std::getenv("WIDGET_MODULE");
    // The default name has no leading slash and so passes through unchanged.
    return WindowsPath(path != nullptr ? path : "WIDGET.x32");
}

}  // namespace host
