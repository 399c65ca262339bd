// The display, cursor and stage methods on a real X server (Wine's X11 driver
// on the headless server the test run starts), checked from the X side with
// xrandr and xdotool as well as by the answers. The same program runs on Xorg
// and on the Xwayland of a headless GNOME compositor (REAL_DISPLAY names
// which), each test asserting what holds there. Every test puts the screen
// mode, the pointer and the clip rectangle back as it found them.
#include <doctest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/method_session.h"
#include "host/standin.h"
#include "tests/test_files.h"

using namespace host;

namespace {

// ------------------------------------------------------------------ the X side

// Runs a shell command on the Unix side (Wine's own spawn, which answers the
// exit status) and answers what it printed; the output goes through a file,
// since Wine's standard handles are not the command's.
std::string XSide(const std::string& command) {
    typedef LONG(WINAPI * SpawnFn)(char* const argv[], int wait);
    static const SpawnFn spawn =
        reinterpret_cast<SpawnFn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"),
                                                                          "__wine_unix_spawnvp")));
    const char* output = std::getenv("XSIDE_OUTPUT");
    const bool underWine = spawn != nullptr;
    REQUIRE_MESSAGE(underWine, "not under Wine: no __wine_unix_spawnvp");
    REQUIRE_MESSAGE(output != nullptr, "XSIDE_OUTPUT names no file");
    std::string script = "exec >\"$1\" 2>&1; " + command;
    std::vector<std::string> words = {"/bin/sh", "-c", script, "sh", output};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    REQUIRE(spawn(argv.data(), 1) == 0);
    std::string text = ReadBytes(WindowsPath(output));
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

struct Size {
    int width = 0, height = 0;
    bool operator==(const Size& other) const { return width == other.width && height == other.height; }
};

// The X screen's size as xrandr reports it.
Size XScreen() {
    const std::string text =
        XSide("xrandr --current | sed -n 's/^Screen 0:.* current \\([0-9]*\\) x \\([0-9]*\\),.*/\\1 \\2/p'");
    Size size;
    REQUIRE_MESSAGE(std::sscanf(text.c_str(), "%d %d", &size.width, &size.height) == 2, "xrandr said: " << text);
    return size;
}

// Whether xrandr lists the mode for the screen's output.
bool XListsMode(int width, int height) {
    return XSide("xrandr --current | grep -c '^ *" + std::to_string(width) + "x" + std::to_string(height) +
                 " ' || true") != "0";
}

POINT XPointer() {
    const std::string text = XSide("xdotool getmouselocation");
    POINT at{-1, -1};
    REQUIRE_MESSAGE(std::sscanf(text.c_str(), "x:%ld y:%ld", &at.x, &at.y) == 2, "xdotool said: " << text);
    return at;
}

void XMovePointer(int x, int y) {
    XSide("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
}

std::string ModeText(const Size& size, int bpp) {
    return std::to_string(size.width) + "," + std::to_string(size.height) + "," + std::to_string(bpp);
}

// The display the test run started this program on: Xorg, or mutter's Xwayland.
bool OnXwayland() {
    const char* display = std::getenv("REAL_DISPLAY");
    return display != nullptr && std::string(display) == "xwayland";
}

// The major version of the Wine this runs under (ntdll says), or 0.
int WineMajor() {
    typedef const char*(CDECL * VersionFn)();
    const VersionFn version = reinterpret_cast<VersionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")));
    return version != nullptr ? std::atoi(version()) : 0;
}

// ------------------------------------------------------------------ leaving it as found

// Takes the screen mode and the pointer as the test finds them, and puts them
// back when the test ends, however it ends; then checks from the X side.
class DisplayAsFound {
public:
    DisplayAsFound() : screen_(XScreen()), pointer_(XPointer()) {
        mode_.dmSize = sizeof mode_;
        REQUIRE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode_));
    }
    ~DisplayAsFound() {
        ClipCursor(nullptr);
        const Size now = XScreen();
        if (now.width != screen_.width || now.height != screen_.height) ChangeDisplaySettingsA(&mode_, 0);
        SetCursorPos(pointer_.x, pointer_.y);
        const Size after = XScreen();
        CHECK(after.width == screen_.width);
        CHECK(after.height == screen_.height);
        const POINT at = XPointer();
        CHECK(at.x == pointer_.x);
        CHECK(at.y == pointer_.y);
    }
    DisplayAsFound(const DisplayAsFound&) = delete;
    DisplayAsFound& operator=(const DisplayAsFound&) = delete;

    Size Screen() const { return screen_; }

private:
    Size screen_;
    POINT pointer_;
    DEVMODEA mode_{};
};

// The host's main window and stage, shown and in front, as they are while the
// title's scripts run. Wine confines the X pointer to a clip rectangle only
// for a process with a window in front (Wine 10 does not otherwise grab it).
class HostInFront {
public:
    HostInFront() {
        REQUIRE(windows_.Main() != nullptr);
        REQUIRE(windows_.Stage() != nullptr);
        windows_.ShowInFront();
        // A window manager maps the window when it is ready (mutter about a
        // second later): the host's loop runs until X shows it.
        REQUIRE_MESSAGE(PumpUntil([] { return !XSide("xdotool search --onlyvisible --name '^Widget host$' || true").empty(); }),
                        "the host's window was never mapped on the X server");
        // The X input focus too, as a window manager gives it: without one the
        // focus follows the pointer, and a move off the window would take it.
        // Wine takes the window in front from it. A compositor's window manager
        // (mutter 48) takes the focus only as a pager asks for it, and not
        // always at the first request: asked again every two seconds. Without
        // a window manager that request is refused and changes nothing.
        int polls = 0;
        REQUIRE_MESSAGE(PumpUntil([this, &polls] {
                            if (polls++ % 40 == 0) {
                                XSide("xdotool search --name '^Widget host$' windowactivate > /dev/null 2>&1; "
                                      "xdotool search --name '^Widget host$' windowfocus");
                            }
                            return GetForegroundWindow() == windows_.Main();
                        }),
                        "the host's window is not in front");
        REQUIRE(IsWindowVisible(windows_.Stage()));
    }
    const HostWindows& Windows() const { return windows_; }

    // A script call as the host makes it: its message loop runs before the
    // next line. Wine hands the clip rectangle to the thread of the window in
    // front as a message, and grabs the X pointer only when that is handled.
    Reply Call(Session& s, const std::string& method, const std::vector<Arg>& arguments) {
        const Reply answer = s.Call(method, arguments);
        HostWindows::Pump();
        return answer;
    }

private:
    // Runs the host's loop until DONE holds, or for 30 seconds; answers DONE.
    template <typename Done>
    static bool PumpUntil(Done done) {
        const DWORD start = GetTickCount();
        for (;;) {
            HostWindows::Pump();
            if (done()) return true;
            if (GetTickCount() - start > 30000) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
    }

    HostWindows windows_{"Widget host"};
};

// The server runs at depth 24, which Windows programs see as 32 bits per pixel.
constexpr int kScreenBpp = 32;

}  // namespace

// ====================================================================== display mode

TEST_CASE("the display is the one the test run started it on") {
    const char* display = std::getenv("REAL_DISPLAY");
    REQUIRE_MESSAGE(display != nullptr, "REAL_DISPLAY names no display (xorg or xwayland)");
    CAPTURE(display);
    REQUIRE((std::string(display) == "xorg" || std::string(display) == "xwayland"));
    // Xwayland marks its outputs so (their names vary: XWAYLAND0 under mutter
    // 43, the compositor's monitor, such as Meta-0, under mutter 48).
    CHECK((XSide("xrandr --current --verbose | grep -c 'RANDR Emulation' || true") != "0") == OnXwayland());
}

TEST_CASE("GetDisplaySettings answers the X screen's mode") {
    DisplayAsFound found;
    Session s;
    CHECK(s.Call("GetDisplaySettings") == ModeText(found.Screen(), kScreenBpp));
}

TEST_CASE("CheckDisplaySettings answers 1 for the server's modes and 0 for others, and changes nothing") {
    struct Case {
        int w, h, bpp;
        int32_t answer;
    };
    const Case cases[] = {
        {640, 480, 32, 1},      {800, 600, 32, 1}, {1024, 768, 32, 1},
        {1600, 1200, 32, 0},  // a size the server lacks
        {12345, 678, 32, 0},
    };
    DisplayAsFound found;
    Session s;
    for (const Case& c : cases) {
        CAPTURE(c.w);
        CAPTURE(c.h);
        CHECK(XListsMode(c.w, c.h) == (c.answer == 1));
        CHECK(s.Call("CheckDisplaySettings", {I(c.w), I(c.h), I(c.bpp)}) == c.answer);
        const Size now = XScreen();
        CHECK(now.width == found.Screen().width);
        CHECK(now.height == found.Screen().height);
    }
}

namespace {

// What a mode change shows: the method's answer, the X screen's size after it,
// and what GetDisplaySettings then answers. The test checks them on its own lines.
struct ModeSeen {
    Reply answer;
    Size x;
    Reply text;
};

ModeSeen ChangeMode(Session& s, const Size& size, int bpp) {
    ModeSeen seen;
    seen.answer = s.Call("ChangeDisplaySettings", {I(size.width), I(size.height), I(bpp)});
    seen.x = XScreen();
    seen.text = s.Call("GetDisplaySettings");
    return seen;
}

}  // namespace

// The server shows depth 24 only. Wine lists every size at 8 and 16 bits too:
// on Xorg it accepts them and changes the X screen's size; the process that
// asked is then told the depth it asked for, while the server goes on at depth 24.
// Xwayland lists modes but keeps the compositor's: Wine 8 reports the change
// done and nothing changes (the depth asked for is still what the process is
// told); a later Wine may instead let the program see an emulated mode. Either
// way the X screen keeps its size there, and the answer must say whether the
// screen then reads as asked (as GetDisplaySettings reads it).
TEST_CASE("ChangeDisplaySettings changes the X screen's mode on Xorg and leaves it on Xwayland, answering as the "
          "screen then reads; changing back restores it") {
    struct Row {
        Size size;
        int bpp;
    };
    const Row rows[] = {
        {{640, 480}, kScreenBpp},
        {{800, 600}, kScreenBpp},
        {{800, 600}, 8},   // depths the server cannot show
        {{800, 600}, 16},
        {{1024, 768}, 16},  // the size in force, at another depth
    };
    DisplayAsFound found;
    const Size start = found.Screen();
    Session s;
    for (const Row& row : rows) {
        CAPTURE(row.size.width);
        CAPTURE(row.size.height);
        CAPTURE(row.bpp);
        CHECK(s.Call("CheckDisplaySettings", {I(row.size.width), I(row.size.height), I(row.bpp)}) == 1);
        const ModeSeen there = ChangeMode(s, row.size, row.bpp);
        if (OnXwayland()) {
            std::string text;
            REQUIRE(there.text.Text(&text));
            const std::string asked = std::to_string(row.size.width) + "," + std::to_string(row.size.height) + ",";
            const bool readsAsAsked = text.compare(0, asked.size(), asked) == 0;
            MESSAGE("asked " << row.size.width << "x" << row.size.height << "x" << row.bpp << ": answered "
                             << doctest::toString(there.answer) << ", GetDisplaySettings then \"" << text
                             << "\", xrandr " << there.x.width << "x" << there.x.height);
            CHECK(there.x == start);
            CHECK(there.answer == (readsAsAsked ? 1 : 0));
        } else {
            CHECK(there.answer == 1);
            CHECK(there.x == row.size);
            CHECK(there.text == ModeText(row.size, row.bpp));
        }

        const ModeSeen back = ChangeMode(s, start, kScreenBpp);
        CHECK(back.answer == 1);
        CHECK(back.x == start);
        CHECK(back.text == ModeText(start, kScreenBpp));
    }
}

// ====================================================================== cursor

TEST_CASE("SetCursorPos moves the X pointer to the position asked") {
    DisplayAsFound found;
    HostInFront host;
    const POINT points[] = {{10, 20}, {300, 50}, {0, 0}, {found.Screen().width - 1, found.Screen().height - 1}};
    Session s;
    for (const POINT& p : points) {
        CAPTURE(p.x);
        CAPTURE(p.y);
        CHECK(s.Call("SetCursorPos", {I(p.x), I(p.y)}) == 1);
        const POINT at = XPointer();
        CHECK(at.x == p.x);
        CHECK(at.y == p.y);
    }
}

TEST_CASE("ClipCursor keeps the X pointer inside the rectangle, and all four zero release it") {
    DisplayAsFound found;
    HostInFront host;
    const RECT clip{100, 100, 300, 200};  // right and bottom are outside it
    struct Move {
        bool fromX;  // moved by xdotool rather than by SetCursorPos
        int x, y;
        POINT expected;
    };
    const Move moves[] = {
        {false, 150, 150, {150, 150}}, {false, 10, 10, {100, 100}},   {false, 500, 500, {299, 199}},
        {true, 150, 120, {150, 120}},  {true, 10, 150, {100, 150}},   {true, 700, 20, {299, 100}},
    };
    Session s;
    CHECK(host.Call(s, "ClipCursor", {I(clip.left), I(clip.top), I(clip.right), I(clip.bottom)}) == 1);
    // Wine 10 under Xwayland (Debian 13: mutter 48, Xwayland 24) answers 1
    // and leaves the X pointer free: there the test says so, and checks that
    // every move then lands where it was sent. Everywhere else the clip holds.
    bool confined = true;
    for (const Move& m : moves) {
        CAPTURE(m.fromX);
        CAPTURE(m.x);
        CAPTURE(m.y);
        if (m.fromX) {
            XMovePointer(m.x, m.y);
        } else {
            CHECK(host.Call(s, "SetCursorPos", {I(m.x), I(m.y)}) == 1);
        }
        const POINT at = XPointer();
        if (confined && OnXwayland() && WineMajor() >= 10 && (at.x != m.expected.x || at.y != m.expected.y) &&
            at.x == m.x && at.y == m.y) {
            MESSAGE("Wine " << WineMajor() << " on Xwayland: ClipCursor answered 1 and the X pointer is not held");
            confined = false;
        }
        CHECK(at.x == (confined ? m.expected.x : m.x));
        CHECK(at.y == (confined ? m.expected.y : m.y));
    }

    CHECK(host.Call(s, "ClipCursor", {I(0), I(0), I(0), I(0)}) == 1);
    for (bool fromX : {false, true}) {
        CAPTURE(fromX);
        if (fromX) {
            XMovePointer(700, 20);
        } else {
            CHECK(host.Call(s, "SetCursorPos", {I(10), I(10)}) == 1);
        }
        const POINT at = XPointer();
        CHECK(at.x == (fromX ? 700 : 10));
        CHECK(at.y == (fromX ? 20 : 10));
    }
}

// ====================================================================== stage and timers

TEST_CASE("the stage of real X windows: found, and a timer on it delivered, waited for and stopped") {
    DisplayAsFound found;
    HostInFront host;
    const HostWindows& windows = host.Windows();
    // The host's main window is a window of the X server.
    CHECK(XSide("xdotool search --name '^Widget host$' | wc -l") != "0");

    Session s;
    CHECK(s.Call("GetStageWindowHandle") ==
          std::to_string(static_cast<long>(reinterpret_cast<intptr_t>(windows.Stage()))));

    HostWindows::Pump();
    CHECK(s.Call("SetTimer", {I(7), I(50)}) == 1);
    // WaitTimer returns once the timer's message is queued; it leaves the
    // message for the host's loop, which finds it addressed to the stage.
    CHECK(s.Call("WaitTimer") == 1);
    bool delivered = false;
    for (int wait = 0; wait < 100 && !delivered; ++wait) {
        MSG msg;
        while (!delivered && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            delivered = msg.message == WM_TIMER && msg.hwnd == windows.Stage() && msg.wParam == 7;
            DispatchMessageA(&msg);
        }
        if (!delivered) MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
    CHECK(delivered);

    CHECK(s.Call("KillTimer", {I(7)}) == 1);
    HostWindows::Pump();
    // Stopped: no message of it in many times its interval, and a second stop answers 0.
    bool again = false;
    for (int wait = 0; wait < 5 && !again; ++wait) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER && msg.wParam == 7) again = true;
            DispatchMessageA(&msg);
        }
    }
    CHECK_FALSE(again);
    CHECK(s.Call("KillTimer", {I(7)}) == 0);
}
