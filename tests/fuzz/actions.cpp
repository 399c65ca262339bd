// The steps of a replay: each acts on what is alive as the host would, and
// checks what the module answered it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/class_info.h"
#include "tests/fuzz/file_effects.h"
#include "tests/fuzz/run.h"

using namespace host;

namespace fuzz {

namespace {

// Matches neither a class nor an interface the module carries, so lookups with it must be turned
// down.
const GUID kUnknownId = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

// Methods whose result must be written with SetString; Call expects SetInteger from the others, so
// a new method that answers text has to be added here.
bool TextAnswer(const std::string& method) {
    return method == "GetDisplaySettings" || method == "GetQTW32Version" || method == "GetQTW16Version" ||
           method == "GetOSVersion" || method == "GetStageWindowHandle";
}

// The two ends of the range and their inner neighbours. This feeds a coverage count and does not
// affect a check.
bool AtLimit(int32_t n) {
    return n == INT32_MIN || n == INT32_MAX || n == INT32_MIN + 1 || n == INT32_MAX - 1;
}

}  // namespace

// The allocator's logs are emptied first, because the steps compare them whole: GetInterface, for
// one, expects exactly one allocation or none.
void Run::Do(const Step& s) {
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

// Bit k refuses host interface k, and a clear bit grants it again, so Refuse(0) lifts all
// refusals. A mask of 5 refuses interfaces 0 and 2.
void Run::Refuse(uint8_t mask) {
    for (int k = 0; k < kHostInterfaceCount; ++k) host_.callback.refused[k] = (mask & (1u << k)) != 0;
}

// Makes an instance under the given refusals, checks what its create hook did, and adds it to
// instances_ for later steps to pick. The refusals are lifted before the checks, so an early
// return cannot leave them in force.
void Run::Create(bool script, uint8_t mask) {
    Refuse(mask);
    // The log of requests keeps growing over the run, so this creation's requests are those from
    // this index on.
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
        cov_.creationMasks[mask & kAllHostInterfaces] = true;
        // Holds for any mask: a refused interface must still have its word written, to null, or
        // that word would not show as changed.
        Expect(changed == kOwnWords, "the create hook wrote outside the host interface words");
        const std::vector<Callback::Asked>& asked = host_.callback.asked;
        // The count is checked first because the loop indexes the log by it.
        if (Expect(asked.size() == queries + kHostInterfaceCount, "not every host interface asked for")) {
            for (int k = 0; k < kHostInterfaceCount; ++k) {
                const Callback::Asked& q = asked[queries + k];
                Expect(Same(q.iid, kHostInterfaceIds[k]) &&
                           q.out == reinterpret_cast<void**>(instance->memory) + kHeaderWords + k,
                       "host interfaces not asked in order, each into its word", "query " + std::to_string(k));
            }
        }
        for (int k = 0; k < kHostInterfaceCount; ++k) {
            // With a mask of 5, words 0 and 2 must be null and word 1 must hold offered[1].
            void* want = mask & (1u << k) ? nullptr : host_.callback.offered[k];
            Expect(instance->Word(kHeaderWords + k) == want, "host interface word wrong after creation",
                   "word " + std::to_string(k));
        }
    }
    // The mask is kept because Destroy works out from it which interfaces are to be released, and
    // Call whether the instance holds HostValues.
    instances_.push_back({instance, script, script ? mask : uint8_t(0)});
}

// Gives back one reference and compares the answer with the tracked count; at zero it also checks
// the free and erases the entry, which invalidates iterators and indices into objects_. False
// means a wrong count, with the entry left as it was. Other failures are recorded by Expect while
// this still returns true.
bool Run::ReleaseChecked(std::vector<LiveObject>::iterator it) {
    host_.allocator.freed.clear();
    std::vector<size_t>& ownerReleases = it->owner->freedAtRelease;
    ownerReleases.clear();
    const uint32_t count = Host::Release(it->object);
    if (!Expect(count == it->refs - 1, "Release answered a wrong count")) return false;
    if (--it->refs == 0) {
        // freedAtRelease notes, at each release of the owner, how many frees had happened. Two
        // entries of 1 therefore mean two releases, both after the single Free; a 0 would mean the
        // owner was let go too early.
        Expect(host_.allocator.freed.size() == 1 && host_.allocator.freed[0] == it->object,
               "the last Release did not free the object once");
        // The owner keeps the allocator alive: both its references go only after the Free.
        Expect(ownerReleases == std::vector<size_t>{1, 1}, "the owner released before the object was freed");
        host_.allocator.freed.clear();
        objects_.erase(it);
    }
    return true;
}

// Releases what the host still holds on the instance's objects, then destroys the instance and
// checks what the hook released and cleared. The objects must go first, because they hold
// references on their owner.
void Run::Destroy(const Step& s) {
    if (instances_.empty()) return;
    auto it = instances_.begin() + s.target % instances_.size();
    Instance* instance = it->instance;
    // What the host still holds on this instance's objects, released in a shuffled order.
    uint32_t order = s.word | 1;
    for (;;) {
        // Rebuilt on each pass, since ReleaseChecked may erase an entry and shift the indices. An
        // object with several references stays in the list until its last one is given back.
        std::vector<size_t> mine;
        for (size_t k = 0; k < objects_.size(); ++k) {
            if (objects_[k].owner == instance) mine.push_back(k);
        }
        if (mine.empty() || failure_.failed) break;
        // A linear congruential step in wrapping 32-bit arithmetic. Its low bits repeat quickly,
        // so the pick uses the bits above the lowest eight. From order 1 it gives 1103527590,
        // shifted 4310654, which picks index 2 of three objects. The order depends on the step
        // alone, so a replay repeats it.
        order = order * 1103515245u + 12345u;
        if (!ReleaseChecked(objects_.begin() + mine[(order >> 8) % mine.size()])) return;
    }
    // The one reference left is the host's own.
    Expect(instance->counts.refs == 1, "instance still referenced when its objects are gone");
    // A refused interface left a null word, so there is nothing to release for it, and a registrar
    // holds none at all. With refused equal to 1, the list starts at offered[1].
    std::vector<const void*> expected;
    for (int k = 0; k < kHostInterfaceCount; ++k) {
        if (it->script && !(it->refused & (1u << k))) expected.push_back(host_.callback.offered[k]);
    }
    // Cleared just before the hook runs, so that the comparison covers its releases and no earlier
    // ones.
    host_.callback.released.clear();
    host_.Destroy(instance);
    Expect(host_.callback.released == expected, "the destroy hook did not release the words in order, once each");
    // The instance's record outlives Destroy, with the bytes the hook left kept in afterDestroy.
    const std::vector<size_t> changed = ChangedWords(instance->asFilled, instance->afterDestroy);
    Expect(changed == (it->script ? kOwnWords : std::vector<size_t>{}),
           "the destroy hook left the instance other than as the host filled it");
    if (it->script) {
        for (int k = 0; k < kHostInterfaceCount; ++k) {
            void* word = nullptr;
            // afterDestroy is indexed by bytes, hence the multiplication by kWord. The comparison
            // above shows merely that these words differ from the fill; this shows that they are
            // null.
            std::memcpy(&word, &instance->afterDestroy[(kHeaderWords + k) * kWord], kWord);
            Expect(word == nullptr, "host interface word left after destroy");
        }
    }
    instances_.erase(it);
}

// Choice 0 is the class that fits the instance, 1 the other class, 2 no class id at all, and the
// rest are ids that name neither class.
const GUID* Run::ClassOf(uint8_t choice, bool script) const {
    switch (choice) {
        case 0: return script ? &kScriptClassId : &kRegistrarClassId;
        case 1: return script ? &kRegistrarClassId : &kScriptClassId;
        case 2: return nullptr;
        case 3: return &kClassFactoryId;
        default: return &kUnknownId;
    }
}

// Unlike ClassOf, this has no null choice, so callers may dereference the result.
const GUID* Run::InterfaceOf(uint8_t choice, bool script) const {
    switch (choice) {
        case 0: return script ? &kScriptInterfaceId : &kRegisterInterfaceId;
        case 1: return script ? &kRegisterInterfaceId : &kScriptInterfaceId;
        case 2: return &kClassFactoryId;
        case 3: return &kUnknownId;
        default: return &kHostValuesId;
    }
}

void Run::GetInterface(const Step& s) {
    if (instances_.empty()) return;
    const LiveInstance& live = instances_[s.target % instances_.size()];
    const GUID* classId = ClassOf(s.classChoice, live.script);
    const GUID* iid = InterfaceOf(s.interfaceChoice, live.script);
    cov_.interfacePairs[s.classChoice][s.interfaceChoice] = true;
    const bool registerIid = Same(*iid, kRegisterInterfaceId);
    const bool scriptIid = Same(*iid, kScriptInterfaceId);
    // Without a class id, either interface will do; with one, class and interface must belong
    // together. The kind of instance asked does not matter: a registrar instance asked for the
    // script class and its interface must still give an object.
    const bool found = classId == nullptr ? registerIid || scriptIid
                                          : (Same(*classId, kRegistrarClassId) && registerIid) ||
                                                (Same(*classId, kScriptClassId) && scriptIid);
    const int ownerRefs = live.instance->counts.refs;
    host_.allocator.failAllocations = s.failAllocation;
    // A pointer that is neither null nor a real object, so that an untouched out can be told from
    // one set to null.
    void* out = kJunkPointer;
    const Status status = host_.GetInterface(live.instance, classId, iid, &out);
    host_.allocator.failAllocations = false;
    // This comes before the allocation checks because a mismatched pair must be turned down
    // without allocating, even in a step that makes allocations fail.
    if (!found) {
        Expect(status == kNoInterface && out == kJunkPointer && host_.allocator.allocationSizes.empty(),
               "an interface no class carries was answered", "status " + Hex(static_cast<uint32_t>(status)));
        return;
    }
    // A refused allocation is expected in the log too, so this holds whether or not the step makes
    // it fail.
    Expect(host_.allocator.allocationSizes == std::vector<uint32_t>{static_cast<uint32_t>(3 * kWord)},
           "not one allocation of an object's size");
    if (s.failAllocation) {
        cov_.allocationFailures++;
        // Here out must be set to null, unlike the unknown interface above, where it must be left
        // alone.
        Expect(status == kNoMemory && out == nullptr && live.instance->counts.refs == ownerRefs,
               "allocator failure not answered with no memory and nothing taken");
        return;
    }
    if (!Expect(status == 0 && out != nullptr && out != kJunkPointer, "interface not made")) return;
    objects_.push_back({out, live.instance, scriptIid, 1});
}

// The object is expected to pass the query to its owner, so the owner is primed with a status and
// a pointer from the step, and both must come back unchanged, whatever the status is.
void Run::QueryInterface(const Step& s) {
    if (objects_.empty()) return;
    const LiveObject& o = objects_[s.target % objects_.size()];
    const GUID* iid = InterfaceOf(s.interfaceChoice, true);
    o.owner->queryStatus = s.first;
    // The set low bit keeps the answer from being null, which is what out starts as.
    o.owner->queryAnswer = reinterpret_cast<void*>(static_cast<uintptr_t>(s.word | 1));
    void* out = nullptr;
    const Status status = Host::QueryInterface(o.object, iid, &out);
    // lastQuery is compared as an address: the caller's own iid pointer must be passed on, not a
    // copy of the id.
    Expect(status == s.first && out == o.owner->queryAnswer && o.owner->lastQuery == iid,
           "QueryInterface is not the owner's answer");
}

// The tracked count rises with the object's, so this reference is later given back by a Release
// step or by Destroy.
void Run::AddRef(const Step& s) {
    if (objects_.empty()) return;
    LiveObject& o = objects_[s.target % objects_.size()];
    Expect(Host::AddRef(o.object) == o.refs + 1, "AddRef answered a wrong count");
    o.refs++;
}

void Run::Release(const Step& s) {
    if (objects_.empty()) return;
    ReleaseChecked(objects_.begin() + s.target % objects_.size());
}

// Selector 0 names no method and is not looked up in the plan's table. Null means that Call must
// not treat the selector as handled.
const MethodDecl* Run::Declared(uint32_t selector) const {
    return selector != 0 ? MethodAt(plan_.methods, selector) : nullptr;
}

// Calls a method with the step's arguments and refusals, then judges status, result, value
// operations, host words and files. Anything set up on the host for the call is undone before the
// first check.
void Run::Call(const Step& s) {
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

    // HostValues can be missing in two ways: refused now by the step's mask, or refused when the
    // instance was created. A method is expected to run only when neither happened and the
    // selector is declared.
    const bool valuesAtCall = !(s.mask & Bit(kValuesInterface));
    const bool valuesWord = !(owner.refused & Bit(kValuesInterface));
    const bool handled = valuesAtCall && valuesWord && declared != nullptr;
    // Selectors above 16 share bucket 17, so selector 40 is counted there.
    cov_.calls[std::min<uint32_t>(s.selector, 17)]++;
    cov_.callMasks[s.mask & kAllHostInterfaces] = true;
    if (!valuesAtCall) cov_.callRefusedValues++;
    if (valuesAtCall && !valuesWord) cov_.nullValuesWord++;
    if (handled) cov_.handled[s.selector]++;
    if (s.unterminated) cov_.unterminated++;

    // Arguments: "me", then the step's; texts a file method reads name its scratch folder.
    values.events.clear();
    values.getStringSizes.clear();
    const size_t firstSlot = values.slots.size();
    std::vector<Value> args = {values.Integer(0)};
    // Runs parallel to the step's arguments and so is one behind args, which starts with "me":
    // texts[0] belongs to args[1].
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
                    // Counts a text once if it holds a byte in the first-byte ranges of code page
                    // 932. The break leaves the loop over the characters, not the switch.
                    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
                        cov_.doubleByteTexts++;
                        break;
                    }
                }
                if (!path) cov_.unconvertible++;
                // The prefix keeps file methods inside the scratch folder. An empty text is passed
                // as it is, since a prefix would turn it into the name of the folder itself.
                texts[k] = path && !a.text.empty() ? scratch_ + "\\" + a.text : a.text;
                args.push_back(values.Text(texts[k]));
                break;
            case Arg::Junk:
                cov_.unconvertible++;
                // Built here by hand instead of by values, to see how the method copes with a
                // value it cannot convert.
                args.push_back(Value{{0x0BADF00Du, static_cast<uint32_t>(a.integer)}});
                break;
        }
    }
    // The low bit of the step's word decides whether the player files are to be there; for a word
    // of 6 they are renamed to end in .off. playersPresent_ remembers the state, so files are
    // moved only when it has to change.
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
        // Emptying the queue keeps messages from earlier steps from ending the wait. PeekMessage
        // also makes sure that the thread has a queue, without which the post below would fail.
        while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) {
        }
        PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
    }

    const std::string method = declared != nullptr ? declared->name : "";
    // Goes by the declared name and not by handled, so a call that should do nothing is also
    // checked for stray file changes.
    const bool fileMethod = method == "CopyFile" || method == "DeleteFile" || method == "CheckFile";
    FolderEntries entriesBefore;
    if (fileMethod) entriesBefore = Entries(scratch_);

    Refuse(s.mask);
    values.getStringFillsBuffer = s.unterminated;
    CallRecord call = Host::NewCall(s.selector, args.data());
    // Made once the arguments, the refusals and the call record are ready, and directly before the
    // call, so that the setup is not judged as the module's doing.
    const CallWatch watch(host_.callback, o.owner, firstSlot, call);
    const Status status = Host::Call(o.object, &call);
    values.getStringFillsBuffer = false;
    Refuse(0);
    // Frees the cursor in case the method confined it; the clipping rectangle is shared by the
    // whole desktop and would outlast the step.
    ClipCursor(nullptr);
    if (fileMethod) {
        // handled is passed along because a call that was not handled must leave the files alone,
        // whatever its texts name.
        const FileEffects effects = JudgeFileEffects(method, handled, texts, s.unterminated, scratch_, entriesBefore);
        if (handled && !effects.whole) cov_.halfCharacterTexts++;
        Expect(effects.changed.empty(), "a file method changed an entry its text does not name",
               "entries:" + effects.changed);
    }

    // What the host sees of the call's keeping of the rules, as every method test sees it.
    const CallFindings found = watch.Finish(args.data(), args.size(), call, valuesAtCall, declared);
    Expect(found.callValues.empty(), "Call's HostValues misused", found.callValues);
    Expect(found.unreleased.empty(), "an argument value not released", found.unreleased);
    Expect(found.order.empty(), "value operations other than the declared reads and one result, last",
           found.order);
    Expect(found.result.empty(), "the result written other than the method says", found.result);
    Expect(found.address.empty(), "a value operation given the host's own memory", found.address);
    Expect(found.hostWords.empty(), "Call changed the instance's host words", found.hostWords);
    // An unknown selector is reported only when HostValues was granted at call time. Selector 20
    // gives kNoMethod then, but 0 when HostValues is refused; selector 0 gives 0 either way.
    const Status expected = valuesAtCall && s.selector > 16 ? kNoMethod : 0;
    Expect(status == expected, "Call answered a wrong status", Hex(static_cast<uint32_t>(status)));
    // The checks below need a method that ran and operations in the declared order. Without that,
    // events could be empty and back() would be undefined.
    if (!handled || !found.order.empty()) return;
    for (uint32_t size : values.getStringSizes) Expect(size == kTextArgument, "GetString buffer size");
    const ValueOp set = TextAnswer(declared->name) ? ValueOp::SetString : ValueOp::SetInteger;
    Expect(values.events.back().op == set, "result of the wrong kind");
}

// Primes the registry with the step's two statuses and checks that Register stops at the first
// failure and passes its status on.
void Run::Register(const Step& s) {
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
    // With first -3 the answer is -3 whatever second is; with first 0 and second -5 it is -5. Any
    // non-zero status counts as a failure here.
    Expect(status == (s.first != 0 ? s.first : s.second), "Register answered a wrong status");
    Expect(registry.adds.size() == 1 && registry.adds[0].context == s.word &&
               Same(registry.adds[0].classId, kScriptClassId) &&
               Same(registry.adds[0].interfaceId, kScriptInterfaceId),
           "AddEntry not asked once for the script class");
    if (s.first != 0) {
        Expect(registry.entry.puts.empty(), "PutValue called after AddEntry failed");
        return;
    }
    // Also checked when PutValue is set to fail, since the status is answered after the arguments
    // have been recorded.
    Expect(registry.entry.puts.size() == 1 && registry.entry.puts[0].kind == 9 &&
               registry.entry.puts[0].flags == 0 && registry.entry.puts[0].key == "msgTable" &&
               registry.entry.puts[0].text.size() == 958,
           "PutValue not given the method table under msgTable");
}

void Run::ClassInfo(const Step& s) {
    host_.allocator.failAllocations = s.failAllocation;
    void* out = kJunkPointer;
    const Status status = module_.getClassInfo(&host_.allocator, &out);
    host_.allocator.failAllocations = false;
    // The request is expected in the log even when the allocator refuses it, so this comes before
    // the failure branch.
    Expect(host_.allocator.allocationSizes == std::vector<uint32_t>{200},
           "class information not one 200-byte block");
    if (s.failAllocation) {
        cov_.allocationFailures++;
        Expect(status == kNoMemory && out == nullptr, "class information without memory not refused");
        return;
    }
    if (!Expect(status == 0 && out != nullptr && out != kJunkPointer, "class information not given")) return;
    // A negative answer means that all rows are right; otherwise it is the index of a wrong one.
    const int wrong = WrongClassInfoRow(out);
    Expect(wrong < 0, "a class information row wrong", "row " + std::to_string(wrong));
    host_.allocator.Free(out);  // the host's from now on
}

void Run::ClassForm(const Step& s) {
    // Indexed by classChoice. Choice 2, a null id, must be answered like the registrar class;
    // choices 3 and 4 must be turned down.
    static const GUID* const kIds[] = {&kRegistrarClassId, &kScriptClassId, nullptr, &kClassFactoryId,
                                       &kUnknownId};
    // A recognisable filler, so that a refused request can be shown to have left size untouched.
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
    // Needs the host:: prefix, because inside this class the plain name means the member function.
    host::ClassForm form;
    form.size = size;
    form.create = create;
    form.destroy = destroy;
    NoteForm(s.classChoice == 1, form);
}

// Remembers the first form seen for each class and holds later ones to it. Create and ClassForm
// both report here, so the hooks used to make an instance must be the ones getClassForm names.
void Run::NoteForm(bool script, const host::ClassForm& form) {
    host::ClassForm& known = forms_[script ? 1 : 0];
    const host::ClassForm& other = forms_[script ? 0 : 1];
    Expect(form.create != nullptr && form.destroy != nullptr &&
               reinterpret_cast<void*>(form.create) != reinterpret_cast<void*>(form.destroy),
           "a class form without two hooks of its own");
    if (known.create == nullptr) known = form;
    Expect(form.create == known.create && form.destroy == known.destroy,
           "a class form whose hooks changed between answers");
    // The other class's form may not have been seen yet; its create hook is null until then, and
    // there is nothing to compare.
    Expect(other.create == nullptr || (form.create != other.create && form.destroy != other.destroy),
           "the two classes' forms share a hook");
}

// The module must refuse class objects both with null arguments, for odd targets, and with real
// ids, for even ones. In the second case out must also stay untouched.
void Run::ClassObject(const Step& s) {
    void* out = kJunkPointer;
    const Status status = s.target & 1 ? module_.getClassObject(nullptr, nullptr, nullptr)
                                       : module_.getClassObject(&kScriptClassId, &kClassFactoryId, &out);
    Expect(status == kNoClass && out == kJunkPointer, "a class object was offered");
}

}  // namespace fuzz
