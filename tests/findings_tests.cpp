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
        void* values = nullptr;
        return TableOf<CallbackTable>(&callback)->common.QueryInterface(&callback, &kHostValuesId, &values) == 0
                   ? values
                   : nullptr;
    }
    void* InstanceValues() const { return &callback.values; }
    static uint32_t AddRef(void* object) { return TableOf<CommonEntries>(object)->AddRef(object); }
    static uint32_t ReleaseObject(void* object) { return TableOf<CommonEntries>(object)->Release(object); }
    static Status Acquire(void* values, Value* value) { return TableOf<ValuesTable>(values)->AcquireValue(values, value); }
    static Status Release(void* values, Value* value) { return TableOf<ValuesTable>(values)->ReleaseValue(values, value); }
    static Status GetInteger(void* values, Value* value, int32_t* out) {
        return TableOf<ValuesTable>(values)->GetInteger(values, value, out);
    }
    static Status GetString(void* values, Value* value, char* buffer, uint32_t size) {
        return TableOf<ValuesTable>(values)->GetString(values, value, buffer, size);
    }
    static Status SetInteger(void* values, int32_t integer, Value* result) {
        return TableOf<ValuesTable>(values)->SetInteger(values, integer, result);
    }
    static Status SetString(void* values, const char* text, Value* result) {
        return TableOf<ValuesTable>(values)->SetString(values, text, result);
    }
    static void Done(void* callValues) { ReleaseObject(callValues); }
};

// A call that keeps every rule, with one step replaceable at a time.
struct Steps {
    std::function<void(const Reach&, void* values, Value* copy)> read = [](const Reach&, void* values, Value* copy) {
        int32_t integer = 0;
        Reach::Acquire(values, copy);
        Reach::GetInteger(values, copy, &integer);
        Reach::Release(values, copy);
    };
    std::function<void(const Reach&, void* values)> answer = [](const Reach& r, void* values) {
        Reach::SetInteger(values, 1, &r.call->result);
    };
    std::function<void(const Reach&, void* callValues)> done = [](const Reach&, void* callValues) {
        Reach::Done(callValues);
    };
};

// As the module plays a call: without HostValues at call time it does nothing more.
void Play(const Reach& r, const Steps& steps) {
    void* callValues = r.CallValues();
    if (callValues == nullptr) return;
    void* values = r.InstanceValues();
    Value copy = r.call->arguments[1];
    steps.read(r, values, &copy);
    steps.answer(r, values);
    steps.done(r, callValues);
}

// The method the calls are judged by: one integer argument, answered with an integer.
const MethodDecl& OneInteger() {
    const MethodDecl* method = FindMethod(RegisteredMethods(), "KillTimer");
    REQUIRE(method != nullptr);
    REQUIRE(method->types == std::vector<std::string>{"int"});
    return *method;
}

enum Finding : unsigned {
    kNone = 0,
    kUnreleased = 1,
    kOrder = 2,
    kResult = 4,
    kAddress = 8,
    kCallValues = 16,
    kHostWords = 32,
};

void CheckFindings(const CallFindings& found, unsigned expected) {
    CAPTURE(found.Text());
    CHECK(found.unreleased.empty() == !(expected & kUnreleased));
    CHECK(found.order.empty() == !(expected & kOrder));
    CHECK(found.result.empty() == !(expected & kResult));
    CHECK(found.address.empty() == !(expected & kAddress));
    CHECK(found.callValues.empty() == !(expected & kCallValues));
    CHECK(found.hostWords.empty() == !(expected & kHostWords));
    CHECK(found.Clean() == (expected == kNone));
}

// A ScriptInterface object whose Call plays a row's steps, put in place of the
// module's so that a script session's own watch judges them.
struct Scripted {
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
const ScriptInterfaceTable kScriptedTable = {{nullptr, nullptr, nullptr}, ScriptedCall};

}  // namespace

TEST_CASE("each rule a call can break shows as its own finding") {
    struct Row {
        const char* name;
        Steps steps;
        unsigned findings;
    };
    Steps inPlace;
    inPlace.read = [](const Reach& r, void* values, Value*) {
        int32_t integer = 0;
        Reach::Acquire(values, &r.call->arguments[1]);
        Reach::GetInteger(values, &r.call->arguments[1], &integer);
        Reach::Release(values, &r.call->arguments[1]);
    };
    Steps twice;
    twice.read = [](const Reach&, void* values, Value* copy) {
        Reach::Acquire(values, copy);
        Reach::Release(values, copy);
        Reach::Release(values, copy);
    };
    Steps leaked;
    leaked.read = [](const Reach&, void* values, Value* copy) { Reach::Acquire(values, copy); };
    Steps throughCallValues;
    throughCallValues.answer = [](const Reach& r, void*) {
        void* callValues = r.CallValues();
        Reach::SetInteger(callValues, 1, &r.call->result);
        Reach::Done(callValues);
    };
    Steps keptCallValues;
    keptCallValues.done = [](const Reach&, void*) {};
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
    Steps answerFirst;
    answerFirst.read = [](const Reach& r, void* values, Value* copy) {
        int32_t integer = 0;
        Reach::SetInteger(values, 1, &r.call->result);
        Reach::Acquire(values, copy);
        Reach::GetInteger(values, copy, &integer);
        Reach::Release(values, copy);
    };
    answerFirst.answer = [](const Reach&, void*) {};
    Steps asText;
    asText.read = [](const Reach&, void* values, Value* copy) {
        char text[256];
        Reach::Acquire(values, copy);
        Reach::GetString(values, copy, text, sizeof text);
        Reach::Release(values, copy);
    };
    Steps pastDeclared;
    pastDeclared.read = [](const Reach& r, void* values, Value* copy) {
        int32_t integer = 0;
        Value extra = r.call->arguments[2];
        for (Value* v : {copy, &extra}) {
            Reach::Acquire(values, v);
            Reach::GetInteger(values, v, &integer);
            Reach::Release(values, v);
        }
    };
    Steps noAnswer;
    noAnswer.answer = [](const Reach&, void*) {};
    Steps twoAnswers;
    twoAnswers.answer = [](const Reach& r, void* values) {
        Reach::SetInteger(values, 1, &r.call->result);
        Reach::SetInteger(values, 2, &r.call->result);
    };
    const Row rows[] = {
        {"keeps every rule", Steps(), kNone},
        {"leaves the first value acquired", meLeaked, kUnreleased | kOrder},
        {"releases the first value twice", meTwice, kUnreleased | kOrder},
        {"reads a value through the call-time HostValues", readThroughCallValues, kCallValues},
        {"keeps a second reference on the call-time HostValues", extraCallReference, kCallValues},
        {"keeps a reference on the instance's HostValues", extraInstanceReference, kCallValues},
        {"gives back a reference on the instance's HostValues it never took", releasedInstanceValues, kCallValues},
        {"touches the sixth header word", sixthWord, kHostWords},
        {"reads an argument in the host's array", inPlace, kAddress},
        {"releases a value twice", twice, kUnreleased | kOrder},
        {"leaves a value acquired", leaked, kUnreleased | kOrder},
        {"uses the call-time HostValues", throughCallValues, kCallValues | kOrder},
        {"keeps the call-time HostValues", keptCallValues, kCallValues},
        {"touches a host word of the instance", hostWord, kHostWords},
        {"writes its answer into another value", elsewhere, kAddress | kResult},
        {"writes its text answer into another value", textElsewhere, kAddress | kResult},
        {"writes its result before it reads its argument", answerFirst, kOrder},
        {"reads its integer argument as text", asText, kOrder},
        {"reads a value past its declared arguments", pastDeclared, kOrder},
        {"writes no result", noAnswer, kOrder | kResult},
        {"writes two results", twoAnswers, kOrder},
    };
    const MethodDecl& method = OneInteger();
    for (const Row& row : rows) {
        for (const bool throughSession : {false, true}) {
            CAPTURE(std::string(row.name));
            CAPTURE(throughSession);
            ScriptSession session(TheModule());
            REQUIRE(session.instance != nullptr);
            void* const word4 = session.instance->Word(4);
            void* const word5 = session.instance->Word(5);
            CallFindings found;
            if (throughSession) {
                Scripted scripted{{&kScriptedTable}, &row.steps, session.instance, &session.host.callback};
                void* const object = session.object;
                session.object = &scripted;
                found = session.Call(method.selector, {ScriptSession::Int(5), ScriptSession::Int(6)}).findings;
                session.object = object;
            } else {
                Values& values = session.values();
                const size_t firstSlot = values.slots.size();
                std::vector<Value> args = {values.Integer(0), values.Integer(5), values.Integer(6)};
                CallRecord call = Host::NewCall(method.selector, args.data());
                const CallWatch watch(session.host.callback, session.instance, firstSlot, call);
                Play(Reach{session.instance, session.host.callback, &call}, row.steps);
                found = watch.Finish(args.data(), args.size(), call, true, &method);
            }
            session.instance->SetWord(4, word4);
            session.instance->SetWord(5, word5);

            CheckFindings(found, row.findings);
        }
    }
}

TEST_CASE("a call that runs no method must touch no value and take no HostValues it is refused") {
    struct Row {
        const char* name;
        bool refused;
        bool granted;   // what the watch is told
        bool declared;  // the selector declares the method, else none
        bool played;    // the call reads and answers as the method would
        unsigned findings;
    };
    const Row rows[] = {
        {"granted and given back", false, true, true, true, kNone},
        {"refused, nothing taken", true, false, true, true, kNone},
        // Told it was refused, the watch sees the reference taken, and a
        // method run that should not have.
        {"granted, but the host meant to refuse it", false, false, true, true, kCallValues | kOrder | kResult},
        {"no method declared, nothing touched", false, true, false, false, kNone},
        {"no method declared, yet an argument read and a result written", false, true, false, true,
         kOrder | kResult},
    };
    const MethodDecl& method = OneInteger();
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        ScriptSession session(TheModule());
        REQUIRE(session.instance != nullptr);
        if (row.refused) session.host.callback.Refuse(kHostValuesId);
        Values& values = session.values();
        const size_t firstSlot = values.slots.size();
        std::vector<Value> args = {values.Integer(0), values.Integer(5)};
        CallRecord call = Host::NewCall(method.selector, args.data());
        const CallWatch watch(session.host.callback, session.instance, firstSlot, call);
        Steps steps;
        if (!row.played) {
            steps.read = [](const Reach&, void*, Value*) {};
            steps.answer = [](const Reach&, void*) {};
        }
        Play(Reach{session.instance, session.host.callback, &call}, steps);
        const CallFindings found =
            watch.Finish(args.data(), args.size(), call, row.granted, row.declared ? &method : nullptr);
        if (row.refused) session.host.callback.Grant(kHostValuesId);
        CheckFindings(found, row.findings);
    }
}
