// Stands in for the host's windows in the demo: a main window of the host's
// class with a child titled "Stage", kept alive for a given number of seconds.
//   stagehost SECONDS
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "ASIMainWndClass";
    RegisterClassA(&wc);
    HWND main = CreateWindowA("ASIMainWndClass", "Demo title", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                              nullptr, instance, nullptr);
    HWND stage = CreateWindowA("STATIC", "Stage", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, main, nullptr, instance,
                               nullptr);
    std::printf("stage window %ld\n", static_cast<long>(reinterpret_cast<intptr_t>(stage)));
    std::fflush(stdout);
    DWORD until = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    int timers = 0;
    MSG msg;
    while (GetTickCount() < until) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER && msg.hwnd == stage) ++timers;
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    std::printf("stage window received %d timer messages\n", timers);
    DestroyWindow(main);
    return 0;
}
