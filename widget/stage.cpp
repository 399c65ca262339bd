// The host's stage window, sought anew on every call, and the window timers
// set on it; WaitTimer returns at the next message the host's thread gets.
#include "widget/handlers.h"
#include "rt/rt.h"
#include "widget/values.h"

namespace widget {

namespace {

// Ancestors whose following siblings are still due, kept in a local segment.
constexpr int kPendingSegment = 64;

const char kStageTitle[] = "Stage";

// Holds at most one title buffer, and gives it back before the caller moves on.
bool TitleIsStage(HWND window) {
    int length = GetWindowTextLengthA(window);
    if (length <= 0) return false;
    HANDLE heap = GetProcessHeap();
    char* title = static_cast<char*>(HeapAlloc(heap, 0, static_cast<SIZE_T>(length) + 1));
    if (title == nullptr) return false;  // untested, like a window without a title
    bool match = false;
    if (GetWindowTextA(window, title, length + 1) != 0) {
        // Stops at the first difference, so never reads past the title's zero.
        size_t k = 0;
        while (k < sizeof kStageTitle && title[k] == kStageTitle[k]) ++k;
        match = (k == sizeof kStageTitle);
    }
    HeapFree(heap, 0, title);
    return match;
}

// The first window titled exactly "Stage" in a pre-order walk that starts at
// `window`: the window, its children's subtrees from the top of the Z order
// down, then the windows after it in its own sibling list (for a top-level
// start, the top-level windows below it). Null when there is none.
// Walked without one machine frame per window passed: siblings are a loop,
// descents are remembered in `pending`. Only when a segment is full does a
// subtree get a nested call, so the stack grows by one frame per
// kPendingSegment levels of nesting, whatever the number of windows.
HWND FindStageWindow(HWND window) {
    HWND pending[kPendingSegment];
    int depth = 0;
    for (;;) {
        while (window != nullptr) {
            if (TitleIsStage(window)) return window;
            HWND child = GetWindow(window, GW_CHILD);
            if (child != nullptr) {
                if (depth < kPendingSegment) {
                    pending[depth++] = window;
                    window = child;
                    continue;
                }
                HWND found = FindStageWindow(child);
                if (found != nullptr) return found;
            }
            window = GetWindow(window, GW_HWNDNEXT);
        }
        if (depth == 0) return nullptr;
        window = GetWindow(pending[--depth], GW_HWNDNEXT);
    }
}

// Found afresh on every call: the host may have re-created its stage.
HWND StageWindow() {
    return FindStageWindow(FindWindowA("ASIMainWndClass", nullptr));
}

}  // namespace

Status GetStageWindowHandleMethod(InterfaceObject* self, CallInfo* call) {
    LingoCall lingo(self, call);
    char answer[64];
    answer[0] = '\0';
    HWND stage = StageWindow();
    if (stage != nullptr) {
        // Window handles carry 32 significant bits, also in a 64-bit process.
        rt::Format(answer, sizeof answer, "%ld", static_cast<long>(reinterpret_cast<intptr_t>(stage)));
    }
    lingo.Answer(answer);
    return kStatusOk;
}

Status SetTimerMethod(InterfaceObject* self, CallInfo* call) {
    LingoCall lingo(self, call);
    int32_t id = lingo.Integer(1);
    int32_t ticks = lingo.Integer(2);
    HWND stage = StageWindow();
    bool set = stage != nullptr &&
               SetTimer(stage, static_cast<uint32_t>(id), static_cast<UINT>(ticks) & 0xFFFFu, nullptr) != 0;
    lingo.Answer(set ? 1 : 0);
    return kStatusOk;
}

Status KillTimerMethod(InterfaceObject* self, CallInfo* call) {
    LingoCall lingo(self, call);
    int32_t id = lingo.Integer(1);
    HWND stage = StageWindow();
    bool killed = stage != nullptr && KillTimer(stage, static_cast<uint32_t>(id)) != 0;
    lingo.Answer(killed ? 1 : 0);
    return kStatusOk;
}

Status WaitTimerMethod(InterfaceObject* self, CallInfo* call) {
    LingoCall lingo(self, call);
    WaitMessage();  // any new message wakes it; the host's loop handles it
    lingo.Answer(1);
    return kStatusOk;
}

}  // namespace widget
