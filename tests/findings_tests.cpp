// The stand-in host's findings on a call, shown to fire: callers that break
// one rule each, in place of the module's Call, and the finding each must
// produce, both watched by hand and through a script session's Call. Every
// module test and the fuzzer judge calls by these findings.
#include <doctest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/module_under_test.h"
#include "host/standin.h"

using namespace host;

namespace {

// What a caller reaches, as the module reaches it through the instance.
struct Reach {
    Instance* instance;
    Callback& callback;
    CallRecord* call;

    // HostValues at call time, through the callback's QueryInterface; null when refused.
    void* CallValues() const {
        // Slot 0 of the callback is QueryInterface. A granted request hands over a reference that
        // the caller must give back, which Done does through slot 2.
        void* values = nullptr;
        return Invoke<Status>(&callback, 0, &kHostValuesId, &values) == 0 ? values : nullptr;
    }
    // Points straight at the callback's values without a QueryInterface, so it takes no reference
    // and the caller owes none back.
    void* InstanceValues() const { return &callback.values; }
    // The numbers passed to Invoke are slots in the object's method table, so they must stay in
    // step with the order of the host's interface.
    static uint32_t AddRef(void* object) { return Invoke<uint32_t>(object, 1); }
    static uint32_t ReleaseObject(void* object) { return Invoke<uint32_t>(object, 2); }
    static Status Acquire(void* values, Value* value) { return Invoke<Status>(values, 11, value); }
    static Status Release(void* values, Value* value) { return Invoke<Status>(values, 12, value); }
    static Status GetInteger(void* values, Value* value, int32_t* out) { return Invoke<Status>(values, 13, value, out); }
    static Status SetInteger(void* values, int32_t integer, Value* result) {
        return Invoke<Status>(values, 22, integer, result);
    }
    static Status SetString(void* values, const char* text, Value* result) {
        return Invoke<Status>(values, 25, text, result);
    }
    static void Done(void* callValues) { ReleaseObject(callValues); }
};

// A call that keeps every rule, with one step replaceable at a time.
struct Steps {
    // Reads through a copy of the value, never the host's array, and pairs one Acquire with one
    // Release.
    std::function<void(const Reach&, void* values, Value* copy)> read = [](const Reach&, void* values, Value* copy) {
        int32_t integer = 0;
        Reach::Acquire(values, copy);
        Reach::GetInteger(values, copy, &integer);
        Reach::Release(values, copy);
    };
    // Writes the answer into the call record itself; the address and callValues rows replace this
    // step to write elsewhere or through another HostValues.
    std::function<void(const Reach&, void* values)> answer = [](const Reach& r, void* values) {
        Reach::SetInteger(values, 1, &r.call->result);
    };
    std::function<void(const Reach&, void* callValues)> done = [](const Reach&, void* callValues) {
        Reach::Done(callValues);
    };
};

// Runs the steps in the order a proper call takes them: ask for HostValues, read, answer, give
// back. The call needs at least two arguments, since arguments[1] is copied here and some rows
// read arguments[0]. When HostValues is refused, done is skipped because there is no reference to
// return.
void Play(const Reach& r, const Steps& steps) {
    void* callValues = r.CallValues();
    void* values = r.InstanceValues();
    Value copy = r.call->arguments[1];
    steps.read(r, values, &copy);
    steps.answer(r, values);
    if (callValues != nullptr) steps.done(r, callValues);
}

// A ScriptInterface object whose Call plays a row's steps, put in place of the
// module's so that a script session's own watch judges them.
struct Scripted {
    // Must stay the first member: callers find the method table at the object's address, and
    // ScriptedCall casts that same address back to Scripted.
    Object base;
    const Steps* steps;
    Instance* instance;
    Callback* callback;
};
Status HOST_CALL ScriptedCall(void* self, CallRecord* call) {
    Scripted* scripted = static_cast<Scripted*>(self);
    Play(Reach{scripted->instance, *scripted->callback, call}, *scripted->steps);
    return 0;
}
// Call sits in slot 3. The three slots before it are null, so this object can be called but not
// queried or reference counted.
const void* const kScriptedTable[] = {nullptr, nullptr, nullptr, reinterpret_cast<const void*>(&ScriptedCall)};

}  // namespace

TEST_CASE("each rule a call can break shows as its own finding") {
    // Names the one field of CallFindings that a row must fill; kNone expects all four checked
    // fields to be empty.
    enum Finding { kNone, kUnreleased, kAddress, kCallValues, kHostWords };
    struct Row {
        const char* name;
        Steps steps;
        Finding finding;
    };
    // Acquires and releases in balance, so the pointer into the host's array is the sole fault.
    Steps inPlace;
    inPlace.read = [](const Reach& r, void* values, Value*) {
        int32_t integer = 0;
        Reach::Acquire(values, &r.call->arguments[1]);
        Reach::GetInteger(values, &r.call->arguments[1], &integer);
        Reach::Release(values, &r.call->arguments[1]);
    };
    // One Acquire against two Releases: unreleased must report an imbalance in this direction as
    // well as a missing Release.
    Steps twice;
    twice.read = [](const Reach&, void* values, Value* copy) {
        Reach::Acquire(values, copy);
        Reach::Release(values, copy);
        Reach::Release(values, copy);
    };
    Steps leaked;
    leaked.read = [](const Reach&, void* values, Value* copy) { Reach::Acquire(values, copy); };
    // The second HostValues is asked for and given back, so references balance, but there is an
    // extra request as well as a forbidden use. The readThroughCallValues row shows the use alone.
    Steps throughCallValues;
    throughCallValues.answer = [](const Reach& r, void*) {
        void* callValues = r.CallValues();
        Reach::SetInteger(callValues, 1, &r.call->result);
        Reach::Done(callValues);
    };
    // Play has already taken the reference, so doing nothing here leaves it held.
    Steps keptCallValues;
    keptCallValues.done = [](const Reach&, void*) {};
    // Still answers properly after changing the word, so that hostWords is the only finding the
    // row produces.
    Steps hostWord;
    hostWord.answer = [](const Reach& r, void* values) {
        r.instance->SetWord(4, reinterpret_cast<void*>(uintptr_t{0x0BADF00D}));
        Reach::SetInteger(values, 1, &r.call->result);
    };
    Steps elsewhere;
    elsewhere.answer = [](const Reach&, void* values) {
        Value other{};
        Reach::SetInteger(values, 1, &other);
    };
    // Text answers go through slot 25 and integers through slot 22, so the address check needs a
    // row for both.
    Steps textElsewhere;
    textElsewhere.answer = [](const Reach&, void* values) {
        Value other{};
        Reach::SetString(values, "1", &other);
    };
    // The first value, the script's object ("me"), is the call's as much as its arguments.
    Steps meLeaked;
    meLeaked.read = [](const Reach& r, void* values, Value*) {
        Value me = r.call->arguments[0];
        Reach::Acquire(values, &me);
    };
    Steps meTwice;
    meTwice.read = [](const Reach& r, void* values, Value*) {
        Value me = r.call->arguments[0];
        Reach::Acquire(values, &me);
        Reach::Release(values, &me);
        Reach::Release(values, &me);
    };
    // Asked for once and given back once, yet used.
    Steps readThroughCallValues;
    readThroughCallValues.done = [](const Reach& r, void* callValues) {
        Value copy = r.call->arguments[1];
        int32_t integer = 0;
        Reach::GetInteger(callValues, &copy, &integer);
        Reach::Done(callValues);
    };
    // A reference more than it gives back: only the AddRef count moves.
    Steps extraCallReference;
    extraCallReference.done = [](const Reach&, void* callValues) {
        Reach::AddRef(callValues);
        Reach::Done(callValues);
    };
    // This HostValues was not asked for by Play, so a bare AddRef leaves its count one too high;
    // the next row leaves it one too low.
    Steps extraInstanceReference;
    extraInstanceReference.answer = [](const Reach& r, void* values) {
        Reach::AddRef(values);
        Reach::SetInteger(values, 1, &r.call->result);
    };
    Steps releasedInstanceValues;
    releasedInstanceValues.answer = [](const Reach& r, void* values) {
        Reach::ReleaseObject(values);
        Reach::SetInteger(values, 1, &r.call->result);
    };
    Steps sixthWord;
    sixthWord.answer = [](const Reach& r, void* values) {
        r.instance->SetWord(5, reinterpret_cast<void*>(uintptr_t{0x0BADF00D}));
        Reach::SetInteger(values, 1, &r.call->result);
    };
    // Apart from the first, which is the control, each row replaces a single step of Steps, so its
    // finding can be blamed on that step.
    const Row rows[] = {
        {"keeps every rule", Steps(), kNone},
        {"leaves the first value acquired", meLeaked, kUnreleased},
        {"releases the first value twice", meTwice, kUnreleased},
        {"reads a value through the call-time HostValues", readThroughCallValues, kCallValues},
        {"keeps a second reference on the call-time HostValues", extraCallReference, kCallValues},
        {"keeps a reference on the instance's HostValues", extraInstanceReference, kCallValues},
        {"gives back a reference on the instance's HostValues it never took", releasedInstanceValues, kCallValues},
        {"touches the sixth header word", sixthWord, kHostWords},
        {"reads an argument in the host's array", inPlace, kAddress},
        {"releases a value twice", twice, kUnreleased},
        {"leaves a value acquired", leaked, kUnreleased},
        {"uses the call-time HostValues", throughCallValues, kCallValues},
        {"keeps the call-time HostValues", keptCallValues, kCallValues},
        {"touches a host word of the instance", hostWord, kHostWords},
        {"writes its answer into another value", elsewhere, kAddress},
        {"writes its text answer into another value", textElsewhere, kAddress},
    };
    for (const Row& row : rows) {
        for (const bool throughSession : {false, true}) {
            CAPTURE(std::string(row.name));
            CAPTURE(throughSession);
            // A new session for each row and each way of watching keeps one row's damage out of
            // the next.
            ScriptSession session(TheModule());
            REQUIRE(session.instance != nullptr);
            // Two rows overwrite these words. They are saved now and put back before the session
            // is destroyed, so it ends with the instance as it was made.
            void* const word4 = session.instance->Word(4);
            void* const word5 = session.instance->Word(5);
            CallFindings found;
            if (throughSession) {
                // Lives on the stack of this block, so the session must get its own object back
                // before the block ends; otherwise it would keep a dangling pointer.
                Scripted scripted{{kScriptedTable}, &row.steps, session.instance, &session.host.callback};
                void* const object = session.object;
                session.object = &scripted;
                found = session.Call(1, {ScriptSession::Int(5)}).findings;
                session.object = object;
            } else {
                Values& values = session.values();
                // Taken before the arguments are made, so that their slots fall in the range the
                // watch is told belongs to this call.
                const size_t firstSlot = values.slots.size();
                std::vector<Value> args = {values.Integer(0), values.Integer(5)};
                CallRecord call = Host::NewCall(1, args.data());
                // Made after the arguments and before Play, so that making the arguments is not
                // judged as part of the call.
                const CallWatch watch(session.host.callback, session.instance, firstSlot);
                Play(Reach{session.instance, session.host.callback, &call}, row.steps);
                found = watch.Finish(args.data(), args.size(), call, true);
            }
            session.instance->SetWord(4, word4);
            session.instance->SetWord(5, word5);

            CAPTURE(found.Text());
            // Each check works both ways. For a kAddress row, address must not be empty, while the
            // other three must be; a finding that fires too widely fails as surely as one that
            // stays silent.
            CHECK(found.unreleased.empty() == (row.finding != kUnreleased));
            CHECK(found.address.empty() == (row.finding != kAddress));
            CHECK(found.callValues.empty() == (row.finding != kCallValues));
            CHECK(found.hostWords.empty() == (row.finding != kHostWords));
        }
    }
}

TEST_CASE("a call refused HostValues at call time must take nothing") {
    struct Row {
        const char* name;
        // What the callback really does when asked; granted below may disagree with it on purpose.
        bool refused;
        bool granted;  // what the watch is told
        bool clean;
    };
    const Row rows[] = {
        {"granted and given back", false, true, true},
        {"refused, nothing taken", true, false, true},
        // Told it was refused, the watch sees the reference taken.
        {"granted, but the host meant to refuse it", false, false, false},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        ScriptSession session(TheModule());
        REQUIRE(session.instance != nullptr);
        // With the request refused, CallValues returns null and Play leaves out done, so the call
        // takes no reference.
        if (row.refused) session.host.callback.Refuse(kHostValuesId);
        Values& values = session.values();
        const size_t firstSlot = values.slots.size();
        std::vector<Value> args = {values.Integer(0), values.Integer(5)};
        CallRecord call = Host::NewCall(1, args.data());
        const CallWatch watch(session.host.callback, session.instance, firstSlot);
        Play(Reach{session.instance, session.host.callback, &call}, Steps());
        // In the last row the callback hands out HostValues but the watch is told false, so even a
        // balanced call must be reported.
        const CallFindings found = watch.Finish(args.data(), args.size(), call, row.granted);
        if (row.refused) session.host.callback.Grant(kHostValuesId);
        CAPTURE(found.Text());
        CHECK(found.Clean() == row.clean);
    }
}
