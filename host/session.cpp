/*
 * Runs calls into a module's script object and reports what each did to the host.
 * ScriptSession::Call makes the argument values, starts a CallWatch and sends the call; the watch
 * compares counters, events and the instance's header from before the call with those after it and
 * words the differences as findings. The window code stands apart: it makes a main window with a
 * stage child and empties the thread's message queue.
 */
#include "session.h"

namespace host {

ScriptSession::ScriptSession(Module& module) : host(module) {
    instance = host.Create(kScriptClassId);
    if (instance != nullptr) host.GetInterface(instance, &kScriptClassId, &kScriptInterfaceId, &object);
}

ScriptSession::~ScriptSession() {
    if (object != nullptr) Host::Release(object);
    if (instance != nullptr) host.Destroy(instance);
}

ScriptSession::Answer ScriptSession::Call(uint32_t selector, const std::vector<Arg>& arguments) {
    Answer answer;
    const size_t firstSlot = values().slots.size();
    std::vector<Value> args = {values().Integer(0)};
    // The second word of a value is its slot, so this is the slot from which the arguments count
    // up.
    answer.me = args[0].words[1];
    for (const Arg& a : arguments) args.push_back(a.isText ? values().Text(a.text) : values().Integer(a.integer));
    CallRecord call = Host::NewCall(selector, args.data());

    const CallWatch watch(host.callback, instance, firstSlot);
    answer.status = Host::Call(object, &call);
    answer.events = watch.Events();
    answer.findings = watch.Finish(args.data(), args.size(), call, !host.callback.refused[3]);
    answer.written = !Host::ResultUntouched(call);
    // Text is tried first; a result that is neither text nor integer leaves the answer's defaults
    // of 0 and empty text.
    if (values().ResultText(call.result, &answer.text)) {
        answer.isText = true;
    } else {
        values().ResultInteger(call.result, &answer.integer);
    }
    return answer;
}

std::string CallFindings::Text() const {
    std::string text;
    for (const std::string* finding : {&unreleased, &address, &callValues, &hostWords}) {
        if (!finding->empty()) text += (text.empty() ? "" : "; ") + *finding;
    }
    return text;
}

namespace {

// The instance's header: its table, the host's own pointer, HostCallback,
// HostAllocator and two words of the host's.
constexpr size_t kHeaderWords = 6;

// Copies the words rather than pointing at them, since the watch needs their state from before the
// call. A destroyed instance has null memory and gives an empty header.
std::vector<uint8_t> Header(const Instance* instance) {
    if (instance == nullptr || instance->memory == nullptr) return {};
    return std::vector<uint8_t>(instance->memory, instance->memory + kHeaderWords * kWord);
}

}  // namespace

// Counts and list sizes are noted here so that later differences belong to this call alone. The
// callback and the instance are not copied and must outlive the watch.
CallWatch::CallWatch(const Callback& callback, const Instance* instance, size_t firstSlot)
    : callback_(callback),
      instance_(instance),
      firstSlot_(firstSlot),
      events_(callback.values.events.size()),
      callEvents_(callback.callValues.events.size()),
      queries_(callback.counts.queries),
      values_(callback.values.counts),
      callValues_(callback.callValues.counts),
      header_(Header(instance)) {}

std::vector<ValueEvent> CallWatch::Events() const {
    const std::vector<ValueEvent>& all = callback_.values.events;
    // An index is kept instead of an iterator, because the list grows during the call and may
    // move.
    return std::vector<ValueEvent>(all.begin() + static_cast<std::ptrdiff_t>(events_), all.end());
}

CallFindings CallWatch::Finish(const Value* arguments, size_t count, const CallRecord& call, bool granted) const {
    CallFindings findings;
    const Values& values = callback_.values;
    for (size_t k = firstSlot_; k < values.slots.size(); ++k) {
        const Values::Slot& slot = values.slots[k];
        // A settled value has one reference and as many acquires as releases. Only the first that
        // fails is reported, numbered from the call's own start: value 0 is "me", value 1 the
        // first declared argument.
        if (slot.refs != 1 || slot.acquires != slot.releases) {
            findings.unreleased = "value " + std::to_string(k - firstSlot_) + " of the call left at " +
                                  std::to_string(slot.refs) + " references (" + std::to_string(slot.acquires) +
                                  " acquired, " + std::to_string(slot.releases) + " released)";
            break;
        }
    }
    findings.address = AddressFault(Events(), arguments, count, &call.result);

    const Values& held = callback_.callValues;
    const int asked = callback_.counts.queries - queries_;
    const int taken = held.counts.addRefs - callValues_.addRefs;
    const int given = held.counts.releases - callValues_.releases;
    const size_t ops = held.events.size() - callEvents_;
    // The interface must be asked for once either way. Granted, it must show one AddRef and one
    // Release; refused, none of either. In both cases no value operation may be made on it.
    const int expected = granted ? 1 : 0;
    if (asked != 1 || taken != expected || given != expected || ops != 0) {
        findings.callValues = "the call's own HostValues: asked for " + std::to_string(asked) + " times, " +
                              std::to_string(taken) + " AddRef, " + std::to_string(given) + " Release, " +
                              std::to_string(ops) + " value operations";
    } else if (values.counts.addRefs != values_.addRefs || values.counts.releases != values_.releases) {
        findings.callValues = "the instance's HostValues: " + std::to_string(values.counts.addRefs - values_.addRefs) +
                              " AddRef, " + std::to_string(values.counts.releases - values_.releases) +
                              " Release during the call";
    }
    const std::vector<uint8_t> header = Header(instance_);
    // Two empty headers compare equal, so a call without an instance yields no finding here.
    if (header != header_) {
        const std::vector<size_t> changed = ChangedWords(header_, header);
        findings.hostWords = "header word";
        for (size_t word : changed) findings.hostWords += " " + std::to_string(word);
        findings.hostWords += " changed";
    }
    return findings;
}

const char kMainWindowClass[] = "ASIMainWndClass";

bool RegisterMainWindowClass() {
    // The static runs the registration on the first call only; later calls return that first
    // outcome, even when it was a failure.
    static const bool registered = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kMainWindowClass;
        return RegisterClassA(&wc) != 0;
    }();
    return registered;
}

HWND CreateHostMainWindow(const char* title) {
    // The outcome is not needed here: if the class cannot be used, CreateWindowA returns null and
    // the caller sees that.
    RegisterMainWindowClass();
    return CreateWindowA(kMainWindowClass, title, WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

HostWindows::HostWindows(const char* title) : main_(CreateHostMainWindow(title)) {
    if (main_ != nullptr) {
        // The stage is a child window, so destroying the main window destroys it too; that is why
        // the destructor names only the main one. Without a main window the stage stays null.
        stage_ = CreateWindowA("STATIC", "Stage", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, main_, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
}

HostWindows::~HostWindows() {
    // Windows lets only the thread that created a window destroy it, so the object must end on the
    // thread that made it.
    if (main_ != nullptr) DestroyWindow(main_);
}

void HostWindows::ShowInFront() const {
    ShowWindow(main_, SW_SHOWNORMAL);
    SetForegroundWindow(main_);
}

// The wait has a timeout of zero and no handles, so it does not block: it returns WAIT_OBJECT_0
// while new input is queued, which starts another round, and times out once the queue is quiet.
// The null window filter takes in every window of the calling thread.
void HostWindows::Pump() {
    MSG msg;
    // Ends in a wait, as the host's loop does: only there does Wine send the
    // X server what the messages asked of it (a clip's pointer grab released).
    do {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    } while (MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT) == WAIT_OBJECT_0);
}

}  // namespace host
