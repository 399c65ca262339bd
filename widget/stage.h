// The search for the host's stage window.
#pragma once

#include <windows.h>

namespace widget {

// The first window titled exactly "Stage" in a pre-order walk that starts at
// `window`: the window, its children's subtrees from the top of the Z order
// down, then the windows after it in its own sibling list (for a top-level
// start, the top-level windows below it). Null when there is none.
HWND FindStageWindow(HWND window);

}  // namespace widget
