#include "host/host_windows.h"

namespace host {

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
