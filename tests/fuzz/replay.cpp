// Plays a step list through the stand-in host and checks, after every step,
// what the host can see of the module's bookkeeping.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/guard.h"
#include "tests/handlelog.h"
#include "tests/heaplog.h"
#include "tests/test_files.h"
#include "tests/iat.h"

using namespace host;
using namespace patches;

namespace fuzz {

namespace {

const GUID kUnknownId = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr size_t kScriptData = 6;   // first word of a script instance's own data
constexpr uint32_t kTextArgument = 256;

struct LiveInstance {
    Instance* instance;
    bool script;
    uint8_t refused;  // host interfaces refused when it was made
};

struct LiveObject {
    void* object;
    Instance* owner;
    bool script;     // a ScriptInterface, else a RegisterInterface
    uint32_t refs;   // references the host holds
};

bool Same(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// The entries of a folder with their sizes: what a file method may change.
std::map<std::string, uint64_t> Entries(const std::string& folder) {
    std::map<std::string, uint64_t> entries;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") {
            entries[name] = (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return entries;
}

// What the module reads of a text: what the host writes into its buffer, of
// which it keeps 255 bytes (it ends an unterminated buffer itself).
std::string AsRead(const std::string& text, bool unterminated) {
    return host::StringAsWritten(text, kTextArgument, unterminated).substr(0, kTextArgument - 1);
}

// False when the text ends in a first byte without its second.
bool EndsWhole(const std::string& text) {
    for (size_t k = 0; k < text.size(); ++k) {
        if (IsDBCSLeadByte(static_cast<BYTE>(text[k])) && ++k == text.size()) return false;
    }
    return true;
}

// The entry of `folder` a text names, read as whole characters of the code
// page: its first component below the folder, as stored; empty when it names
// none there.
std::string NamedEntry(const std::string& text, const std::string& folder) {
    const std::string prefix = folder + "\\";
    if (text.compare(0, prefix.size(), prefix) != 0) return "";
    std::string name;
    for (size_t k = prefix.size(); k < text.size() && text[k] != '\\' && text[k] != '/'; ++k) {
        if (IsDBCSLeadByte(static_cast<BYTE>(text[k])) && k + 1 < text.size()) name += text[k++];
        name += text[k];
    }
    return StoredName(name);
}

bool TextAnswer(const std::string& method) {
    return method == "GetDisplaySettings" || method == "GetQTW32Version" || method == "GetQTW16Version" ||
           method == "GetOSVersion" || method == "GetStageWindowHandle";
}

// The Windows folder the module sees: the run's scratch folder, where the
// players come and go as the steps say.
std::string g_windowsFolder;
UINT WINAPI ScratchWindowsDirectory(LPSTR buffer, UINT size) {
    const UINT length = static_cast<UINT>(g_windowsFolder.size());
    if (size <= length) return length + 1;
    std::memcpy(buffer, g_windowsFolder.c_str(), length + 1);
    return length;
}

const char* const kPlayers[] = {"play32.exe", "Player.exe"};

bool AtLimit(int32_t n) {
    return n == INT32_MIN || n == INT32_MAX || n == INT32_MIN + 1 || n == INT32_MAX - 1;
}

class Run {
public:
    Run(Module& module, const Plan& plan, const std::string& scratch, Coverage* coverage)
        : module_(module), plan_(plan), scratch_(scratch), cov_(*coverage), host_(module),
          heap_(module.Handle()), handles_(module.Handle()),
          windowsFolder_(module.Handle(), "kernel32.dll", "GetWindowsDirectoryA",
                         reinterpret_cast<void*>(ScratchWindowsDirectory)) {
        for (int k = 0; k < 7; ++k) held_[k] = &host_.callback.CountsOf(k);
        // Players for the version probes: copies of the module file, which
        // has no version resource, so the probe takes and frees its block.
        g_windowsFolder = scratch;
        for (const char* player : kPlayers) {
            CopyFileA(plan.modulePath.c_str(), (scratch + "\\" + player + ".off").c_str(), FALSE);
        }
        // Files the file methods can find, copy and delete.
        for (const char* name : {"bd1", "fz"}) {
            HANDLE file = CreateFileA((scratch + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            DWORD written = 0;
            if (file != INVALID_HANDLE_VALUE) WriteFile(file, name, 3, &written, nullptr);
            if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        }
        // The host's window with its stage, for the stage and timer methods.
        windows_.reset(new HostWindows("Fuzz host"));
    }

    ~Run() {
        windows_.reset();  // their timers go with them
        MSG drain;
        while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    Failure Play(const std::vector<Step>& steps) {
        for (size_t n = 0; n < steps.size() && !failure_.failed; ++n) {
            g_step = n;
            step_ = n;
            Do(steps[n]);
            if (!failure_.failed) Check();
            cov_.steps++;
        }
        if (!failure_.failed) {
            step_ = g_step = steps.size();
            TearDown();
        }
        return failure_;
    }

private:
    // Records the first broken invariant; later ones follow from it.
    bool Expect(bool ok, const char* kind, const std::string& detail = "") {
        if (!ok && !failure_.failed) {
            failure_.failed = true;
            failure_.step = step_;
            failure_.kind = kind;
            failure_.detail = detail;
        }
        return ok;
    }

    static std::string Hex(uint32_t n) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%08" PRIX32, n);
        return buffer;
    }

    int ExpectedHostRefs(int k) const {
        int refs = 1;
        for (const LiveInstance& i : instances_) refs += i.script && !(i.refused & (1u << k)) ? 1 : 0;
        return refs;
    }

    int ExpectedOwnerRefs(const Instance* instance) const {
        int refs = 1;
        for (const LiveObject& o : objects_) refs += o.owner == instance ? static_cast<int>(o.refs) + 1 : 0;
        return refs;
    }

    void Check() {
        const Status unload = module_.canUnloadNow();
        cov_.canUnloadAnswers[unload == 0 ? 0 : 1]++;
        Expect(unload == (objects_.empty() ? 0 : kObjectsAlive), "DllCanUnloadNow disagrees with the objects alive",
               "answered " + Hex(static_cast<uint32_t>(unload)) + " with " + std::to_string(objects_.size()) +
                   " objects alive");
        Expect(host_.allocator.LiveBlocks() == objects_.size(), "allocator blocks differ from the objects alive",
               std::to_string(host_.allocator.LiveBlocks()) + " blocks, " + std::to_string(objects_.size()) +
                   " objects");
        Expect(host_.allocator.badFrees == 0, "a block freed that the allocator did not hand out");
        for (const LiveInstance& i : instances_) {
            Expect(i.instance->counts.refs == ExpectedOwnerRefs(i.instance), "instance references off",
                   std::to_string(i.instance->counts.refs) + " held, " +
                       std::to_string(ExpectedOwnerRefs(i.instance)) + " expected");
        }
        for (const LiveObject& o : objects_) {
            Expect(ObjectCount(o.object) == o.refs, "object reference count off",
                   std::to_string(ObjectCount(o.object)) + ", the host holds " + std::to_string(o.refs));
            Expect(ObjectOwner(o.object) == o.owner->Header(), "object owner changed");
        }
        for (int k = 0; k < 7; ++k) {
            Expect(held_[k]->refs == ExpectedHostRefs(k), "host interface references off",
                   "interface " + std::to_string(k) + ": " + std::to_string(held_[k]->refs) + " held, " +
                       std::to_string(ExpectedHostRefs(k)) + " expected");
        }
        const Counts& callback = host_.callback.counts;
        Expect(callback.addRefs == 0 && callback.releases == 0, "the callback's own count was touched");
        Expect(heap_.Applied() && g_heap.live.empty() && g_heap.badFrees == 0,
               "process-heap blocks not given back within the step",
               std::to_string(g_heap.live.size()) + " left, " + std::to_string(g_heap.badFrees) + " bad frees");
        Expect(handles_.Applied() && g_handles.Open() == 0 && g_handles.badReleases == 0,
               "a device context or file search left open",
               std::to_string(g_handles.dcs.size()) + " DCs, " + std::to_string(g_handles.searches.size()) +
                   " searches, " + std::to_string(g_handles.badReleases) + " bad releases");
        const Counts& registry = host_.registry.counts;
        const Counts& entry = host_.registry.entry.counts;
        Expect(registry.addRefs + registry.releases + entry.addRefs + entry.releases == 0,
               "the registry or its entry was AddRef'd or released");
    }

    // ---------------------------------------------------------------- steps

    void Do(const Step& s) {
        host_.allocator.allocationSizes.clear();
        host_.allocator.freed.clear();
        switch (s.op) {
            case Op::CreateRegistrar: Create(false, 0); break;
            case Op::CreateScript: Create(true, s.mask); break;
            case Op::Destroy: Destroy(s); break;
            case Op::GetInterface: GetInterface(s); break;
            case Op::QueryInterface: QueryInterface(s); break;
            case Op::AddRef: AddRef(s); break;
            case Op::Release: Release(s); break;
            case Op::Call: Call(s); break;
            case Op::Register: Register(s); break;
            case Op::ClassInfo: ClassInfo(s); break;
            case Op::ClassForm: ClassForm(s); break;
            case Op::ClassObject: ClassObject(s); break;
            case Op::CanUnload: break;  // checked after every step
        }
    }

    void Refuse(uint8_t mask) {
        for (int k = 0; k < 7; ++k) host_.callback.refused[k] = (mask & (1u << k)) != 0;
    }

    void Create(bool script, uint8_t mask) {
        Refuse(mask);
        const size_t queries = host_.callback.asked.size();
        Status status = -1;
        Instance* instance = host_.Create(script ? kScriptClassId : kRegistrarClassId, &status);
        Refuse(0);
        if (!Expect(instance != nullptr && status == 0, "instance not made")) return;
        NoteForm(script, instance->form);
        const std::vector<size_t> changed = ChangedWords(instance->asFilled, instance->Bytes());
        if (!script) {
            Expect(changed.empty() && host_.callback.asked.size() == queries,
                   "the registrar's create hook touched the instance or the host");
        } else {
            cov_.creationMasks[mask & 0x7F] = true;
            Expect(changed == kOwnWords, "the create hook wrote outside the host interface words");
            const std::vector<Callback::Asked>& asked = host_.callback.asked;
            if (Expect(asked.size() == queries + 7, "not every host interface asked for")) {
                for (int k = 0; k < 7; ++k) {
                    const Callback::Asked& q = asked[queries + k];
                    Expect(Same(q.iid, kHostInterfaceIds[k]) &&
                               q.out == reinterpret_cast<void**>(instance->memory) + kScriptData + k,
                           "host interfaces not asked in order, each into its word", "query " + std::to_string(k));
                }
            }
            for (int k = 0; k < 7; ++k) {
                void* want = mask & (1u << k) ? nullptr : host_.callback.offered[k];
                Expect(instance->Word(kScriptData + k) == want, "host interface word wrong after creation",
                       "word " + std::to_string(k));
            }
        }
        instances_.push_back({instance, script, script ? mask : uint8_t(0)});
    }

    bool ReleaseChecked(std::vector<LiveObject>::iterator it) {
        host_.allocator.freed.clear();
        std::vector<size_t>& ownerReleases = it->owner->freedAtRelease;
        ownerReleases.clear();
        const uint32_t count = Host::Release(it->object);
        if (!Expect(count == it->refs - 1, "Release answered a wrong count")) return false;
        if (--it->refs == 0) {
            Expect(host_.allocator.freed.size() == 1 && host_.allocator.freed[0] == it->object,
                   "the last Release did not free the object once");
            // The owner keeps the allocator alive: both its references go only after the Free.
            Expect(ownerReleases == std::vector<size_t>{1, 1}, "the owner released before the object was freed");
            host_.allocator.freed.clear();
            objects_.erase(it);
        }
        return true;
    }

    void Destroy(const Step& s) {
        if (instances_.empty()) return;
        auto it = instances_.begin() + s.target % instances_.size();
        Instance* instance = it->instance;
        // What the host still holds on this instance's objects, released in a shuffled order.
        uint32_t order = s.word | 1;
        for (;;) {
            std::vector<size_t> mine;
            for (size_t k = 0; k < objects_.size(); ++k) {
                if (objects_[k].owner == instance) mine.push_back(k);
            }
            if (mine.empty() || failure_.failed) break;
            order = order * 1103515245u + 12345u;
            if (!ReleaseChecked(objects_.begin() + mine[(order >> 8) % mine.size()])) return;
        }
        Expect(instance->counts.refs == 1, "instance still referenced when its objects are gone");
        std::vector<const void*> expected;
        for (int k = 0; k < 7; ++k) {
            if (it->script && !(it->refused & (1u << k))) expected.push_back(host_.callback.offered[k]);
        }
        host_.callback.released.clear();
        host_.Destroy(instance);
        Expect(host_.callback.released == expected, "the destroy hook did not release the words in order, once each");
        const std::vector<size_t> changed = ChangedWords(instance->asFilled, instance->afterDestroy);
        Expect(changed == (it->script ? kOwnWords : std::vector<size_t>{}),
               "the destroy hook left the instance other than as the host filled it");
        if (it->script) {
            for (int k = 0; k < 7; ++k) {
                void* word = nullptr;
                std::memcpy(&word, &instance->afterDestroy[(kScriptData + k) * kWord], kWord);
                Expect(word == nullptr, "host interface word left after destroy");
            }
        }
        instances_.erase(it);
    }

    const GUID* ClassOf(uint8_t choice, bool script) const {
        switch (choice) {
            case 0: return script ? &kScriptClassId : &kRegistrarClassId;
            case 1: return script ? &kRegistrarClassId : &kScriptClassId;
            case 2: return nullptr;
            case 3: return &kClassFactoryId;
            default: return &kUnknownId;
        }
    }

    const GUID* InterfaceOf(uint8_t choice, bool script) const {
        switch (choice) {
            case 0: return script ? &kScriptInterfaceId : &kRegisterInterfaceId;
            case 1: return script ? &kRegisterInterfaceId : &kScriptInterfaceId;
            case 2: return &kClassFactoryId;
            case 3: return &kUnknownId;
            default: return &kHostValuesId;
        }
    }

    void GetInterface(const Step& s) {
        if (instances_.empty()) return;
        const LiveInstance& live = instances_[s.target % instances_.size()];
        const GUID* classId = ClassOf(s.classChoice, live.script);
        const GUID* iid = InterfaceOf(s.interfaceChoice, live.script);
        cov_.interfacePairs[s.classChoice][s.interfaceChoice] = true;
        const bool registerIid = Same(*iid, kRegisterInterfaceId);
        const bool scriptIid = Same(*iid, kScriptInterfaceId);
        const bool found = classId == nullptr ? registerIid || scriptIid
                                              : (Same(*classId, kRegistrarClassId) && registerIid) ||
                                                    (Same(*classId, kScriptClassId) && scriptIid);
        const int ownerRefs = live.instance->counts.refs;
        host_.allocator.failAllocations = s.failAllocation;
        void* out = kJunkPointer;
        const Status status = host_.GetInterface(live.instance, classId, iid, &out);
        host_.allocator.failAllocations = false;
        if (!found) {
            Expect(status == kNoInterface && out == kJunkPointer && host_.allocator.allocationSizes.empty(),
                   "an interface no class carries was answered", "status " + Hex(static_cast<uint32_t>(status)));
            return;
        }
        Expect(host_.allocator.allocationSizes == std::vector<uint32_t>{static_cast<uint32_t>(3 * kWord)},
               "not one allocation of an object's size");
        if (s.failAllocation) {
            cov_.allocationFailures++;
            Expect(status == kNoMemory && out == nullptr && live.instance->counts.refs == ownerRefs,
                   "allocator failure not answered with no memory and nothing taken");
            return;
        }
        if (!Expect(status == 0 && out != nullptr && out != kJunkPointer, "interface not made")) return;
        objects_.push_back({out, live.instance, scriptIid, 1});
    }

    void QueryInterface(const Step& s) {
        if (objects_.empty()) return;
        const LiveObject& o = objects_[s.target % objects_.size()];
        const GUID* iid = InterfaceOf(s.interfaceChoice, true);
        o.owner->queryStatus = s.first;
        o.owner->queryAnswer = reinterpret_cast<void*>(static_cast<uintptr_t>(s.word | 1));
        void* out = nullptr;
        const Status status = Host::QueryInterface(o.object, iid, &out);
        Expect(status == s.first && out == o.owner->queryAnswer && o.owner->lastQuery == iid,
               "QueryInterface is not the owner's answer");
    }

    void AddRef(const Step& s) {
        if (objects_.empty()) return;
        LiveObject& o = objects_[s.target % objects_.size()];
        Expect(Host::AddRef(o.object) == o.refs + 1, "AddRef answered a wrong count");
        o.refs++;
    }

    void Release(const Step& s) {
        if (objects_.empty()) return;
        ReleaseChecked(objects_.begin() + s.target % objects_.size());
    }

    const MethodDecl* Declared(uint32_t selector) const {
        for (const MethodDecl& m : plan_.methods) {
            if (m.selector == selector && selector != 0) return &m;
        }
        return nullptr;
    }

    void Call(const Step& s) {
        std::vector<const LiveObject*> callable;
        for (const LiveObject& o : objects_) {
            // A ScriptInterface made on a registrar instance is the host's own mix-up.
            auto owner = std::find_if(instances_.begin(), instances_.end(),
                                      [&](const LiveInstance& i) { return i.instance == o.owner; });
            if (o.script && owner != instances_.end() && owner->script) callable.push_back(&o);
        }
        if (callable.empty()) return;
        const LiveObject& o = *callable[s.target % callable.size()];
        const LiveInstance& owner = *std::find_if(instances_.begin(), instances_.end(),
                                                  [&](const LiveInstance& i) { return i.instance == o.owner; });
        Values& values = host_.callback.values;
        const MethodDecl* declared = Declared(s.selector);

        const bool valuesAtCall = !(s.mask & (1u << 3));
        const bool valuesWord = !(owner.refused & (1u << 3));
        const bool handled = valuesAtCall && valuesWord && declared != nullptr;
        cov_.calls[std::min<uint32_t>(s.selector, 17)]++;
        cov_.callMasks[s.mask & 0x7F] = true;
        if (!valuesAtCall) cov_.callRefusedValues++;
        if (valuesAtCall && !valuesWord) cov_.nullValuesWord++;
        if (handled) cov_.handled[s.selector]++;
        if (s.unterminated) cov_.unterminated++;

        // Arguments: "me", then the step's; texts a file method reads name its scratch folder.
        values.events.clear();
        values.getStringSizes.clear();
        const size_t firstSlot = values.slots.size();
        std::vector<Value> args = {values.Integer(0)};
        std::vector<std::string> texts(s.args.size());  // as passed; other kinds read as empty text
        for (size_t k = 0; k < s.args.size(); ++k) {
            const Arg& a = s.args[k];
            const bool path = declared != nullptr && k < declared->types.size() && declared->types[k] == "string";
            switch (a.kind) {
                case Arg::Integer:
                    if (AtLimit(a.integer)) cov_.limits++;
                    if (path) cov_.unconvertible++;
                    args.push_back(values.Integer(a.integer));
                    break;
                case Arg::Text:
                    if (a.text.empty()) cov_.emptyTexts++;
                    if (a.text.size() > 255) cov_.longTexts++;
                    for (unsigned char c : a.text) {
                        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
                            cov_.doubleByteTexts++;
                            break;
                        }
                    }
                    if (!path) cov_.unconvertible++;
                    texts[k] = path && !a.text.empty() ? scratch_ + "\\" + a.text : a.text;
                    args.push_back(values.Text(texts[k]));
                    break;
                case Arg::Junk:
                    cov_.unconvertible++;
                    args.push_back(Value{{0x0BADF00Du, static_cast<uint32_t>(a.integer)}});
                    break;
            }
        }
        const bool players = (s.word & 1) != 0;
        if (declared != nullptr && (declared->name == "GetQTW32Version" || declared->name == "GetQTW16Version") &&
            players != playersPresent_) {
            for (const char* player : kPlayers) {
                const std::string there = scratch_ + "\\" + player;
                const std::string away = there + ".off";
                MoveFileA((players ? away : there).c_str(), (players ? there : away).c_str());
            }
            playersPresent_ = players;
        }
        if (declared != nullptr && declared->name == "WaitTimer") {
            // WaitTimer returns once a message arrives: one is waiting before it runs.
            MSG drain;
            while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) {
            }
            PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
        }

        const std::string method = declared != nullptr ? declared->name : "";
        const bool fileMethod = method == "CopyFile" || method == "DeleteFile" || method == "CheckFile";
        std::map<std::string, uint64_t> entriesBefore;
        if (fileMethod) entriesBefore = Entries(scratch_);

        Refuse(s.mask);
        values.getStringFillsBuffer = s.unterminated;
        CallRecord call = Host::NewCall(s.selector, args.data());
        const CallWatch watch(host_.callback, o.owner, firstSlot);
        const Status status = Host::Call(o.object, &call);
        values.getStringFillsBuffer = false;
        Refuse(0);
        ClipCursor(nullptr);
        if (fileMethod) CheckFileEffects(method, handled, texts, s.unterminated, entriesBefore);

        // What the host sees of the call's keeping of the rules, as every method test sees it.
        const CallFindings found = watch.Finish(args.data(), args.size(), call, valuesAtCall);
        Expect(found.callValues.empty(), "Call's HostValues misused", found.callValues);
        Expect(found.unreleased.empty(), "an argument value not released", found.unreleased);
        Expect(found.address.empty(), "a value operation given the host's own memory", found.address);
        Expect(found.hostWords.empty(), "Call changed the instance's host words", found.hostWords);
        const Status expected = valuesAtCall && s.selector > 16 ? kNoMethod : 0;
        Expect(status == expected, "Call answered a wrong status", Hex(static_cast<uint32_t>(status)));
        if (!handled) {
            Expect(Host::ResultUntouched(call), "a call that ran no method touched the result");
            Expect(values.events.empty(), "a call that ran no method used the value services");
            return;
        }
        // Each declared argument read whole, in order, then one result, last.
        const std::vector<ValueEvent>& events = values.events;
        const size_t n = declared->types.size();
        if (!Expect(events.size() == 3 * n + 1, "not one read per argument and one result",
                    std::to_string(events.size()) + " value operations")) {
            return;
        }
        for (size_t k = 0; k < n; ++k) {
            const uint32_t slot = args[k + 1].words[0] == 0x0BADF00Du ? 0 : args[k + 1].words[1];
            const ValueOp get = declared->types[k] == "string" ? ValueOp::GetString : ValueOp::GetInteger;
            Expect(events[3 * k].op == ValueOp::Acquire && events[3 * k].slot == slot &&
                       events[3 * k + 1].op == get && events[3 * k + 1].slot == slot &&
                       events[3 * k + 2].op == ValueOp::Release && events[3 * k + 2].slot == slot,
                   "argument not read in order, each completely", "argument " + std::to_string(k + 1));
        }
        for (uint32_t size : values.getStringSizes) Expect(size == kTextArgument, "GetString buffer size");
        const ValueOp set = TextAnswer(declared->name) ? ValueOp::SetString : ValueOp::SetInteger;
        Expect(events.back().op == set, "result of the wrong kind or not last");
        Expect(!Host::ResultUntouched(call), "a handled call wrote no result");
    }

    // Nothing in the scratch folder changes but the one entry the call's text
    // names as whole characters: CopyFile may add its destination, DeleteFile
    // remove its file, CheckFile change nothing.
    void CheckFileEffects(const std::string& method, bool handled, const std::vector<std::string>& texts,
                          bool unterminated, const std::map<std::string, uint64_t>& before) {
        std::vector<std::string> read;
        for (const std::string& text : texts) read.push_back(AsRead(text, unterminated));
        bool whole = true;
        for (const std::string& text : read) whole = whole && EndsWhole(text);
        if (handled && !whole) cov_.halfCharacterTexts++;
        // A text that ends in half a character names no file: then nothing changes.
        std::string added, removed;
        if (handled && whole && method == "CopyFile" && read.size() >= 2) added = NamedEntry(read[1], scratch_);
        if (handled && whole && method == "DeleteFile" && !read.empty()) removed = NamedEntry(read[0], scratch_);
        const std::map<std::string, uint64_t> after = Entries(scratch_);
        std::string changed;
        for (const auto& entry : before) {
            auto there = after.find(entry.first);
            if (there == after.end() ? entry.first != removed : there->second != entry.second) {
                changed += " " + entry.first;
            }
        }
        for (const auto& entry : after) {
            if (before.count(entry.first) == 0 && entry.first != added) changed += " " + entry.first;
        }
        Expect(changed.empty(), "a file method changed an entry its text does not name", "entries:" + changed);
    }

    void Register(const Step& s) {
        std::vector<LiveObject*> registrars;
        for (LiveObject& o : objects_) {
            if (!o.script) registrars.push_back(&o);
        }
        if (registrars.empty()) return;
        LiveObject& o = *registrars[s.target % registrars.size()];
        Registry& registry = host_.registry;
        registry.adds.clear();
        registry.entry.puts.clear();
        registry.addStatus = s.first;
        registry.entry.putStatus = s.second;
        if (s.first != 0) cov_.addEntryFailures++;
        if (s.first == 0 && s.second != 0) cov_.putValueFailures++;
        const Status status = Host::Register(o.object, &registry, s.word);
        Expect(status == (s.first != 0 ? s.first : s.second), "Register answered a wrong status");
        Expect(registry.adds.size() == 1 && registry.adds[0].context == s.word &&
                   Same(registry.adds[0].classId, kScriptClassId) &&
                   Same(registry.adds[0].interfaceId, kScriptInterfaceId),
               "AddEntry not asked once for the script class");
        if (s.first != 0) {
            Expect(registry.entry.puts.empty(), "PutValue called after AddEntry failed");
            return;
        }
        Expect(registry.entry.puts.size() == 1 && registry.entry.puts[0].kind == 9 &&
                   registry.entry.puts[0].flags == 0 && registry.entry.puts[0].key == "msgTable" &&
                   registry.entry.puts[0].text.size() == 958,
               "PutValue not given the method table under msgTable");
    }

    void ClassInfo(const Step& s) {
        host_.allocator.failAllocations = s.failAllocation;
        void* out = kJunkPointer;
        const Status status = module_.getClassInfo(&host_.allocator, &out);
        host_.allocator.failAllocations = false;
        Expect(host_.allocator.allocationSizes == std::vector<uint32_t>{200},
               "class information not one 200-byte block");
        if (s.failAllocation) {
            cov_.allocationFailures++;
            Expect(status == kNoMemory && out == nullptr, "class information without memory not refused");
            return;
        }
        if (!Expect(status == 0 && out != nullptr && out != kJunkPointer, "class information not given")) return;
        // Each class's row with the class-factory ID, then its interface's row; a null terminator.
        struct Row {
            const GUID* classId;
            const GUID* interfaceId;
        };
        static const Row kRows[] = {{&kRegistrarClassId, &kClassFactoryId}, {&kRegistrarClassId, &kRegisterInterfaceId},
                                    {&kScriptClassId, &kClassFactoryId},    {&kScriptClassId, &kScriptInterfaceId},
                                    {&kNullId, &kNullId}};
        const uint8_t* rows = static_cast<const uint8_t*>(out);
        for (size_t k = 0; k < 5; ++k) {
            const uint8_t* row = rows + 40 * k;
            uint32_t versions[2];
            std::memcpy(&versions[0], row + 16, 4);
            std::memcpy(&versions[1], row + 36, 4);
            Expect(std::memcmp(row, kRows[k].classId, 16) == 0 && std::memcmp(row + 20, kRows[k].interfaceId, 16) == 0 &&
                       (k == 4 || (versions[0] == 1 && versions[1] == 1)),
                   "a class information row wrong", "row " + std::to_string(k));
        }
        host_.allocator.Free(out);  // the host's from now on
    }

    void ClassForm(const Step& s) {
        static const GUID* const kIds[] = {&kRegistrarClassId, &kScriptClassId, nullptr, &kClassFactoryId,
                                           &kUnknownId};
        uint32_t size = 0xA5A5A5A5u;
        CreateHookFn create = nullptr;
        DestroyHookFn destroy = nullptr;
        const Status status = module_.getClassForm(kIds[s.classChoice], &size, &create, &destroy);
        if (s.classChoice >= 3) {
            Expect(status == kNoClass && size == 0xA5A5A5A5u && create == nullptr && destroy == nullptr,
                   "an unknown class was given a form");
            return;
        }
        Expect(status == 0 && size == (s.classChoice == 1 ? 14 : 7) * kWord, "class form wrong");
        host::ClassForm form;
        form.size = size;
        form.create = create;
        form.destroy = destroy;
        NoteForm(s.classChoice == 1, form);
    }

    // The hooks of one class's form are always the same pair, and never the other class's:
    // what each pair does to an instance is checked where instances are made and destroyed.
    void NoteForm(bool script, const host::ClassForm& form) {
        host::ClassForm& known = forms_[script ? 1 : 0];
        const host::ClassForm& other = forms_[script ? 0 : 1];
        Expect(form.create != nullptr && form.destroy != nullptr &&
                   reinterpret_cast<void*>(form.create) != reinterpret_cast<void*>(form.destroy),
               "a class form without two hooks of its own");
        if (known.create == nullptr) known = form;
        Expect(form.create == known.create && form.destroy == known.destroy,
               "a class form whose hooks changed between answers");
        Expect(other.create == nullptr || (form.create != other.create && form.destroy != other.destroy),
               "the two classes' forms share a hook");
    }

    void ClassObject(const Step& s) {
        void* out = kJunkPointer;
        const Status status = s.target & 1 ? module_.getClassObject(nullptr, nullptr, nullptr)
                                           : module_.getClassObject(&kScriptClassId, &kClassFactoryId, &out);
        Expect(status == kNoClass && out == kJunkPointer, "a class object was offered");
    }

    // The host gives everything back; nothing of the module may be left.
    void TearDown() {
        while (!instances_.empty() && !failure_.failed) {
            Step s;
            s.target = 0;
            s.word = static_cast<uint32_t>(instances_.size());
            Destroy(s);
        }
        if (failure_.failed) return;
        Check();
        Expect(host_.allocator.LiveBlocks() == 0, "allocator blocks left at the end");
        Expect(module_.canUnloadNow() == 0, "DllCanUnloadNow refuses at the end");
        Expect(host_.callback.values.Balanced(), "a value left acquired at the end");
    }

    const std::vector<size_t> kOwnWords = {6, 7, 8, 9, 10, 11, 12};  // a script instance's host interfaces

    Module& module_;
    const Plan& plan_;
    std::string scratch_;
    Coverage& cov_;
    Host host_;
    HeapPatches heap_;
    HandlePatches handles_;
    ImportPatch windowsFolder_;
    host::ClassForm forms_[2];  // as first seen: registrar, script
    bool playersPresent_ = false;
    Counts* held_[7];
    std::unique_ptr<HostWindows> windows_;
    std::vector<LiveInstance> instances_;
    std::vector<LiveObject> objects_;
    Failure failure_;
    size_t step_ = 0;
};

}  // namespace

Failure PlaySteps(Module& module, const Plan& plan, const std::vector<Step>& steps, const std::string& scratch,
                  Coverage* coverage) {
    Run run(module, plan, scratch, coverage);
    return run.Play(steps);
}

}  // namespace fuzz
