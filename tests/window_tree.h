// Window trees laid out as the host and other programs have them, for the
// stage search and the timers to meet real windows, and the window that a
// GetStageWindowHandle answer names.
#pragma once

#include <windows.h>

#include <vector>

#include "tests/method_session.h"

// Where a node of a window tree goes: under an earlier node, or at the top level.
constexpr int kHostMain = -1;  // the host's main window ("ASIMainWndClass")
constexpr int kBelow = -2;     // another program's window, below the host in Z order
constexpr int kAbove = -3;     // another program's window, above the host

struct Node {
    int parent;  // index of an earlier node, or one of the above
    const char* title;
};

// A window tree for one case. Siblings lie in the order given, the first at
// the top of the Z order. Destroyed with the fixture.
class Windows {
public:
    explicit Windows(const std::vector<Node>& nodes);
    ~Windows() {
        for (auto it = topLevel_.rbegin(); it != topLevel_.rend(); ++it) DestroyWindow(*it);
    }
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    HWND operator[](int k) const { return windows_.at(k); }
    size_t size() const { return windows_.size(); }

private:
    std::vector<HWND> windows_;
    std::vector<HWND> topLevel_;
};

// Stands for an answer that names no window: not a clean text, or not a number.
inline HWND const kNoAnswer = reinterpret_cast<HWND>(static_cast<intptr_t>(-77));

// The window a GetStageWindowHandle answer names, read back as the host's
// script would: null for the empty text. How a handle is written is
// checked on its own, with chosen handles.
HWND Named(const Reply& reply);

// Takes every message waiting for this thread.
void DrainMessages();
