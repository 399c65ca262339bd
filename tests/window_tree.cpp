/*
 * Creates the real windows that a list of nodes describes, reads a method's text answer back as a
 * window handle, and empties the calling thread's message queue. The constructor registers the
 * window classes first and then takes the nodes in order, since a child finds its parent by index
 * among the windows already made. Top-level windows are also listed apart for the destructor to
 * destroy; their children go with them.
 */
#include "tests/window_tree.h"

#include <doctest.h>

#include <cstdlib>
#include <string>

#include "host/standin.h"

namespace {

const char kOtherClass[] = "WidgetTestOther";

void RegisterClasses() {
    static bool registered = false;
    if (registered) return;
    REQUIRE(host::RegisterMainWindowClass());
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kOtherClass;
    REQUIRE(RegisterClassA(&wc) != 0);
    registered = true;
}

}  // namespace

Windows::Windows(const std::vector<Node>& nodes) {
    RegisterClasses();
    for (const Node& node : nodes) {
        HWND window = nullptr;
        if (node.parent >= 0) {
            window = CreateWindowExA(WS_EX_NOPARENTNOTIFY, kOtherClass, node.title, WS_CHILD, 0, 0, 10, 10,
                                     windows_[node.parent], nullptr, nullptr, nullptr);
        } else {
            window = CreateWindowExA(0, node.parent == kHostMain ? host::kMainWindowClass : kOtherClass, node.title,
                                     WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
            topLevel_.push_back(window);
        }
        REQUIRE(window != nullptr);
        windows_.push_back(window);
        // Each new window goes below its earlier siblings, which keeps the list order: A, B, C end
        // with A on top. The host's main window goes to the top instead.
        HWND after = node.parent == kHostMain ? HWND_TOP : HWND_BOTTOM;
        SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // Windows above the host go on top of it once it is placed.
    for (size_t k = 0; k < nodes.size(); ++k) {
        if (nodes[k].parent == kAbove) {
            SetWindowPos(windows_[k], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
}

HWND Named(const Reply& reply) {
    std::string text;
    if (!reply.Text(&text)) return kNoAnswer;
    if (text.empty()) return nullptr;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // A number with anything after it, as in "12x", names no window.
    if (*end != '\0') return kNoAnswer;
    return reinterpret_cast<HWND>(static_cast<intptr_t>(value));
}

void DrainMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}
