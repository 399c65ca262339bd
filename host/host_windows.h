// The host's windows, as the title has them while its scripts run, and its
// message loop.
#pragma once

#include <windows.h>

namespace host {

// The class of the host's main window, below which its stage lies.
extern const char kMainWindowClass[];

// Registers the main window class in this program, once; true when it is.
bool RegisterMainWindowClass();

// A top-level window of the host's main window class, owned by the calling
// thread as the host's own windows are.
HWND CreateHostMainWindow(const char* title);

// The host's main window with its stage, a child titled "Stage", as the title
// has them while its scripts run; destroyed with the object, and the timers
// set on them with them.
class HostWindows {
public:
    explicit HostWindows(const char* title);
    ~HostWindows();
    HostWindows(const HostWindows&) = delete;
    HostWindows& operator=(const HostWindows&) = delete;

    HWND Main() const { return main_; }
    HWND Stage() const { return stage_; }

    // Shown and in front: Wine confines the pointer only for the program
    // whose window is in front. No pump: a message that already waits is the
    // script's to wait for.
    void ShowInFront() const;

    // What the host's message loop does between script lines.
    static void Pump();

private:
    HWND main_ = nullptr;
    HWND stage_ = nullptr;
};

}  // namespace host
