// The display mode: change it, test it, read it.
#include "widget/handlers.h"

#include "rt/rt.h"
#include "widget/values.h"

namespace widget {

static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA is 156 bytes");
static_assert(offsetof(DEVMODEA, dmSize) == 36 && offsetof(DEVMODEA, dmFields) == 40, "DEVMODEA header");
static_assert(offsetof(DEVMODEA, dmBitsPerPel) == 104 && offsetof(DEVMODEA, dmPelsWidth) == 108 &&
                  offsetof(DEVMODEA, dmPelsHeight) == 112,
              "DEVMODEA mode members");

namespace {

constexpr DWORD kModeFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
static_assert(kModeFields == 0x001C0000, "width, height and depth");

struct ScreenMode {
    int width, height, depth;
};

// The mode as the screen's device context shows it.
ScreenMode ReadScreen() {
    HDC screen = GetDC(nullptr);
    const ScreenMode mode = {GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES),
                             GetDeviceCaps(screen, BITSPIXEL)};
    ReleaseDC(nullptr, screen);
    return mode;
}

// Reads w, h and bpp, asks for that mode with the flags, answers 1 on success.
// A change counts only once the screen shows the size asked for: Xwayland
// reports success and keeps its mode. Not the depth: Wine reports the one
// asked for, whatever the server shows.
Status SetMode(InterfaceObject* self, CallInfo* call, DWORD flags) {
    LingoCall lingo(self, call);
    const int32_t width = lingo.Integer(1);
    const int32_t height = lingo.Integer(2);
    const int32_t depth = lingo.Integer(3);

    DEVMODEA mode;
    memset(&mode, 0, sizeof(mode));
    mode.dmSize = sizeof(mode);
    mode.dmFields = kModeFields;
    mode.dmBitsPerPel = static_cast<DWORD>(depth);
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);

    bool done = ChangeDisplaySettingsA(&mode, flags) == DISP_CHANGE_SUCCESSFUL;
    if (done && (flags & CDS_TEST) == 0) {
        const ScreenMode now = ReadScreen();
        done = now.width == width && now.height == height;
    }
    lingo.Answer(done ? 1 : 0);
    return kStatusOk;
}

}  // namespace

Status ChangeDisplaySettingsMethod(InterfaceObject* self, CallInfo* call) {
    return SetMode(self, call, 0);
}

Status CheckDisplaySettingsMethod(InterfaceObject* self, CallInfo* call) {
    return SetMode(self, call, CDS_TEST);
}

Status GetDisplaySettingsMethod(InterfaceObject* self, CallInfo* call) {
    LingoCall lingo(self, call);
    const ScreenMode mode = ReadScreen();
    char answer[64];
    rt::Format(answer, sizeof(answer), "%d,%d,%d", mode.width, mode.height, mode.depth);
    lingo.Answer(answer);
    return kStatusOk;
}

}  // namespace widget
