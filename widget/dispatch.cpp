#include "widget/dispatch.h"

#include "widget/guids.h"
#include "widget/handlers.h"

namespace widget {

// Line order is the method numbering: "new" is 0, then one per method line.
const char kMethodTable[] =
    "xtra Widget\n"
    "new object me\n"
    "-- Template handlers --\n"
    "ChangeDisplaySettings object me, int w, int h, int bpp\t-- ChangeDisplaySettings\n"
    "CheckDisplaySettings object me, int w, int h, int bpp\t-- CheckDisplaySettings\n"
    "GetDisplaySettings object me\t\t\t\t\t\t\t-- GetDisplaySettings\n"
    "CopyFile object me, string srcfname, string dstfname\t-- CopyFile\n"
    "DeleteFile object me, string fname\t\t\t\t\t\t-- DeleteFile\n"
    "CheckFile object me, string fname\t\t\t\t\t\t-- CheckFile\n"
    "GetQTW32Version object me\t\t\t\t\t\t\t\t-- GetQTW32Version\n"
    "GetQTW16Version object me\t\t\t\t\t\t\t\t-- GetQTW16Version\n"
    "SetCursorPos object me, int x, int y\t\t\t\t\t-- SetCursorPos\n"
    "ClipCursor object me, int x1, int y1, int x2, int y2\t-- ClipCursor\n"
    "GetOSVersion object me\t\t\t\t\t\t\t\t\t-- GetOSVersion\n"
    "CheckOSWinNT object me\t\t\t\t\t\t\t\t\t-- CheckOSNT\n"
    "GetStageWindowHandle object me\t\t\t\t\t\t\t-- GetStageWindowHandle\n"
    "SetTimer object me, int id, int ticks\t\t\t\t\t-- SetTimer\n"
    "KillTimer object me, int id\t\t\t\t\t\t\t-- KillTimer\n"
    "WaitTimer object me\t\t\t\t\t\t\t\t\t--\tWaitTimer\n";

static_assert(sizeof(kMethodTable) == kMethodTableLength + 1, "method table length");

namespace {

// Indexed by method selector; 0 is "new", which runs nothing.
const MethodHandler kHandlers[] = {
    nullptr,
    ChangeDisplaySettingsMethod,
    CheckDisplaySettingsMethod,
    GetDisplaySettingsMethod,
    CopyFileMethod,
    DeleteFileMethod,
    CheckFileMethod,
    GetQTW32VersionMethod,
    GetQTW16VersionMethod,
    SetCursorPosMethod,
    ClipCursorMethod,
    GetOSVersionMethod,
    CheckOSWinNTMethod,
    GetStageWindowHandleMethod,
    SetTimerMethod,
    KillTimerMethod,
    WaitTimerMethod,
};
constexpr uint32_t kHighestSelector = sizeof(kHandlers) / sizeof(kHandlers[0]) - 1;
static_assert(kHighestSelector == 16, "sixteen methods");

}  // namespace

Status WIDGET_CALL Call(InterfaceObject* self, CallInfo* call) {
    HostCallback* callback = self->owner->callback;
    void* values = nullptr;
    if (callback->ops->QueryInterface(callback, &ids::kHostValues, &values) != kStatusOk) {
        return kStatusOk;
    }
    // Held for the whole call; the handlers write through the instance's own pointer.
    uint32_t selector = call->methodSelector;
    Status status = kStatusOk;
    if (selector > kHighestSelector) {
        status = kNoMethod;
    } else if (selector != 0 && HostValuesOf(self) != nullptr) {
        // A HostValues refused when the instance was made and granted now
        // leaves the handler nothing to write through: it does not run.
        status = kHandlers[selector](self, call);
    }
    auto* held = static_cast<Unknown*>(values);
    held->ops->Release(held);
    return status;
}

}  // namespace widget
