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
    answer.me = args[0].words[1];
    for (const Arg& a : arguments) args.push_back(a.isText ? values().Text(a.text) : values().Integer(a.integer));
    CallRecord call = Host::NewCall(selector, args.data());

    Values& held = host.callback.callValues;
    const Counts before = held.counts;
    const size_t heldOps = held.events.size();
    const size_t eventsBefore = values().events.size();
    answer.status = Host::Call(object, &call);
    answer.events.assign(values().events.begin() + static_cast<std::ptrdiff_t>(eventsBefore), values().events.end());

    answer.balanced = values().Balanced(firstSlot);
    answer.addressFault = AddressFault(answer.events, args.data(), args.size(), &call.result);
    const int taken = held.counts.addRefs - before.addRefs;
    const int given = held.counts.releases - before.releases;
    const size_t ops = held.events.size() - heldOps;
    if (taken != 1 || given != 1 || ops != 0) {
        answer.callValuesFault = "the call's own HostValues: " + std::to_string(taken) + " AddRef, " +
                                 std::to_string(given) + " Release, " + std::to_string(ops) + " value operations";
    }
    answer.written = !Host::ResultUntouched(call);
    if (values().ResultText(call.result, &answer.text)) {
        answer.isText = true;
    } else {
        values().ResultInteger(call.result, &answer.integer);
    }
    return answer;
}

const char kMainWindowClass[] = "ASIMainWndClass";

bool RegisterMainWindowClass() {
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
    RegisterMainWindowClass();
    return CreateWindowA(kMainWindowClass, title, WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

HostWindows::HostWindows(const char* title) : main_(CreateHostMainWindow(title)) {
    if (main_ != nullptr) {
        stage_ = CreateWindowA("STATIC", "Stage", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, main_, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
}

HostWindows::~HostWindows() {
    if (main_ != nullptr) DestroyWindow(main_);
}

void HostWindows::ShowInFront() const {
    ShowWindow(main_, SW_SHOWNORMAL);
    SetForegroundWindow(main_);
}

void HostWindows::Pump() {
    MSG msg;
    // Ends in a wait, as the host's loop does: only there does Wine send the
    // X server what the messages asked of it (a clip's pointer grab released).
    do {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    } while (MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT) == WAIT_OBJECT_0);
}

}  // namespace host
