// The display, cursor and stage methods on a real display, checked from
// outside as well as by the answers. The same program runs on three (the
// test run names which in REAL_DISPLAY): Wine's X11 driver on a headless Xorg
// and on the Xwayland of a headless GNOME compositor (mutter), read with
// xrandr and xdotool, and Wine's own Wayland driver on that compositor, read
// over its session bus as a remote desktop reads it (cmake/mutter-remote.py).
// Tests of the X side are in the suite "x", those of the Wayland driver in
// "wayland"; the test run picks one. Every test puts the screen mode, the
// pointer and the clip rectangle back as it found them.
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

// A point in a failure's report, as "(x, y)".
namespace doctest {
template <>
struct StringMaker<POINT> {
    static String convert(const POINT& point) {
        return ("(" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")").c_str();
    }
};
}  // namespace doctest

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

// The display the test run started this program on: xorg, xwayland or wayland.
std::string RealDisplay() {
    const char* display = std::getenv("REAL_DISPLAY");
    return display != nullptr ? display : "";
}
bool OnXwayland() { return RealDisplay() == "xwayland"; }

// The host's X windows found by their class, which Wine's X11 driver names
// after the program: a compositor's frame around one (mutter 48 draws them in
// a client of its own) carries the same title, never the same class.
//   HostWindowSearch("--onlyvisible") + " windowfocus"
std::string HostWindowSearch(const std::string& options) {
    char path[MAX_PATH] = {};
    REQUIRE(GetModuleFileNameA(nullptr, path, sizeof path) > 0);
    std::string name = path;
    name = name.substr(name.find_last_of("\\/") + 1);
    return "xdotool search " + options + " --classname '^" + name + "$'";
}

// ------------------------------------------------------------------ the compositor's side

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The compositor's helper (MUTTER_REMOTE) on its folder (WAYLAND_DIR), run as
// XSide runs commands: "mode" or "move DX DY".
std::string Compositor(const std::string& verb) {
    const char* remote = std::getenv("MUTTER_REMOTE");
    const char* folder = std::getenv("WAYLAND_DIR");
    REQUIRE_MESSAGE(remote != nullptr, "MUTTER_REMOTE names no helper");
    REQUIRE_MESSAGE(folder != nullptr, "WAYLAND_DIR names no compositor's folder");
    // Debian's own Python, whose GLib bindings it uses.
    return XSide("/usr/bin/python3 " + Quoted(remote) + " " + Quoted(folder) + " " + verb);
}

// The compositor's own mode ("1024x768"), which no client can change.
Size CompositorMode() {
    const std::string text = Compositor("mode");
    Size size;
    REQUIRE_MESSAGE(std::sscanf(text.c_str(), "%dx%d", &size.width, &size.height) == 2, "mutter said: " << text);
    return size;
}

// Moves the seat's pointer as a mouse does, by DX and DY, and lets the
// program handle what it was sent; answers where the program then sees it.
POINT MoveBy(int dx, int dy);

// ------------------------------------------------------------------ leaving it as found

bool OnWaylandDriver() { return RealDisplay() == "wayland"; }

// The screen's size as seen from outside: xrandr's, or the compositor's own.
Size OutsideScreen() { return OnWaylandDriver() ? CompositorMode() : XScreen(); }

DEVMODEA ModeInForce() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    REQUIRE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    return mode;
}

// Takes the screen mode and the pointer as the test finds them, and puts them
// back when the test ends, however it ends; then checks from outside. (No
// Wayland client can put the seat's pointer anywhere: there it stays where
// the test's moves left it.)
class DisplayAsFound {
public:
    DisplayAsFound() : screen_(OutsideScreen()), mode_(ModeInForce()) {
        if (!OnWaylandDriver()) pointer_ = XPointer();
    }
    ~DisplayAsFound() {
        ClipCursor(nullptr);
        const DEVMODEA now = ModeInForce();
        if (!(OutsideScreen() == screen_) || now.dmPelsWidth != mode_.dmPelsWidth ||
            now.dmPelsHeight != mode_.dmPelsHeight || now.dmBitsPerPel != mode_.dmBitsPerPel) {
            ChangeDisplaySettingsA(&mode_, 0);
        }
        CHECK(OutsideScreen() == screen_);
        const DEVMODEA after = ModeInForce();
        CHECK(after.dmPelsWidth == mode_.dmPelsWidth);
        CHECK(after.dmPelsHeight == mode_.dmPelsHeight);
        if (OnWaylandDriver()) return;
        SetCursorPos(pointer_.x, pointer_.y);
        const POINT at = XPointer();
        CHECK(at.x == pointer_.x);
        CHECK(at.y == pointer_.y);
    }
    DisplayAsFound(const DisplayAsFound&) = delete;
    DisplayAsFound& operator=(const DisplayAsFound&) = delete;

    Size Screen() const { return screen_; }

private:
    Size screen_;
    POINT pointer_{};
    DEVMODEA mode_;
};

// Runs the host's loop until DONE holds, or for 30 seconds; answers DONE.
template <typename Done>
bool PumpUntil(Done done) {
    const DWORD start = GetTickCount();
    for (;;) {
        HostWindows::Pump();
        if (done()) return true;
        if (GetTickCount() - start > 30000) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

// The host's main window and stage, shown and in front, as they are while the
// title's scripts run. Wine confines the pointer to a clip rectangle only
// for a process with a window in front (Wine 10 does not otherwise grab it).
class HostInFront {
public:
    HostInFront() {
        REQUIRE(windows_.Main() != nullptr);
        REQUIRE(windows_.Stage() != nullptr);
        windows_.ShowInFront();
        if (!OnWaylandDriver()) FocusOnX();
        REQUIRE_MESSAGE(PumpUntil([this] { return GetForegroundWindow() == windows_.Main(); }),
                        "the host's window is not in front");
        REQUIRE(IsWindowVisible(windows_.Stage()));
    }
    const HostWindows& Windows() const { return windows_; }

    // A script call as the host makes it: its message loop runs before the
    // next line. Wine hands the clip rectangle to the thread of the window in
    // front as a message, and grabs the pointer only when that is handled.
    Reply Call(Session& s, const std::string& method, const std::vector<Arg>& arguments) {
        const Reply answer = s.Call(method, arguments);
        HostWindows::Pump();
        return answer;
    }

private:
    void FocusOnX() {
        const std::string search = HostWindowSearch("--onlyvisible");
        // A window manager maps the window when it is ready (mutter about a
        // second later): the host's loop runs until X shows it.
        REQUIRE_MESSAGE(PumpUntil([&search] { return !XSide(search + " || true").empty(); }),
                        "the host's window was never mapped on the X server");
        // The X input focus too, as a window manager gives it: without one the
        // focus follows the pointer, and a move off the window would take it.
        // Wine takes the window in front from it. A compositor's window manager
        // (mutter 48) takes the focus only as a pager asks for it, and not
        // always at the first request: asked again every two seconds. Without
        // a window manager that request is refused and changes nothing.
        int polls = 0;
        REQUIRE_MESSAGE(PumpUntil([this, &polls, &search] {
                            if (polls++ % 40 == 0) {
                                XSide(search + " windowactivate > /dev/null 2>&1; " + search + " windowfocus");
                            }
                            return GetForegroundWindow() == windows_.Main();
                        }),
                        "the host's window is not in front");
    }

    HostWindows windows_{"Widget host"};
};

POINT MoveBy(int dx, int dy) {
    Compositor("move " + std::to_string(dx) + " " + std::to_string(dy));
    // The compositor sends the motion to Wine's connection; the host's loop
    // takes it in. Long enough under emulation and a loaded machine.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 500) {
        HostWindows::Pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    POINT at{-1, -1};
    REQUIRE(GetCursorPos(&at));
    return at;
}

// Puts the seat's pointer on the middle of the monitor, over the host's
// window wherever the compositor placed it (a window of 640x480 covers the
// middle of 1024x768 at the top left and in the middle alike): to a corner,
// where it stops, and back by half the monitor. Answers where Wine sees it.
POINT PointerOnHost() {
    MoveBy(5000, 5000);
    const Size monitor = CompositorMode();
    return MoveBy(-(monitor.width / 2), -(monitor.height / 2));
}

// Where each test of the seat's pointer under Wine's Wayland driver starts:
// the host in front, and the pointer on its window, at `was`.
struct PointerOnHostWindow {
    DisplayAsFound found;
    HostInFront host;
    Session s;
    const POINT was = PointerOnHost();
};

// The server runs at depth 24, which Windows programs see as 32 bits per pixel.
constexpr int kScreenBpp = 32;

}  // namespace

// ====================================================================== display mode

TEST_SUITE("x") {

TEST_CASE("the display is the one the test run started it on") {
    CAPTURE(RealDisplay());
    REQUIRE((RealDisplay() == "xorg" || OnXwayland()));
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

}  // TEST_SUITE("x")

namespace {

// What a mode change shows: the method's answer, the screen's size seen from
// outside after it, and what GetDisplaySettings then answers. The test checks
// them on its own lines.
struct ModeSeen {
    Reply answer;
    Size outside;
    Reply text;
};

ModeSeen ChangeMode(Session& s, const Size& size, int bpp) {
    ModeSeen seen;
    seen.answer = s.Call("ChangeDisplaySettings", {I(size.width), I(size.height), I(bpp)});
    seen.outside = OutsideScreen();
    seen.text = s.Call("GetDisplaySettings");
    return seen;
}

}  // namespace

TEST_SUITE("x") {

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
                             << "\", xrandr " << there.outside.width << "x" << there.outside.height);
            CHECK(there.outside == start);
            CHECK(there.answer == (readsAsAsked ? 1 : 0));
        } else {
            CHECK(there.answer == 1);
            CHECK(there.outside == row.size);
            CHECK(there.text == ModeText(row.size, row.bpp));
        }

        const ModeSeen back = ChangeMode(s, start, kScreenBpp);
        CHECK(back.answer == 1);
        CHECK(back.outside == start);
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

// On every X display, Xwayland included, while the host's window has the X
// input focus (HostInFront gives it).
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
        CHECK(at.x == m.expected.x);
        CHECK(at.y == m.expected.y);
    }

    CHECK(host.Call(s, "ClipCursor", {I(0), I(0), I(0), I(0)}) == 1);
    // From the X side first: a SetCursorPos, a host call of its own, would
    // hide a release the host's loop left unhandled.
    for (bool fromX : {true, false}) {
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

}  // TEST_SUITE("x")

// ====================================================================== Wine's Wayland driver

// Wine 10's Wayland driver emulates the modes smaller than the monitor's: it
// scales its windows to fill the monitor, and the program reads the mode it
// asked for; the compositor's own mode stays. The seat's pointer is the
// compositor's: no client can put it anywhere, and a clip confines it.
TEST_SUITE("wayland") {

TEST_CASE("the modes of Wine's Wayland driver: emulated as asked, while the compositor keeps its own") {
    DisplayAsFound found;
    const Size start = found.Screen();
    CHECK(start == Size{1024, 768});
    Session s;
    CHECK(s.Call("GetDisplaySettings") == ModeText(start, kScreenBpp));

    struct Case {
        int w, h, bpp;
        int32_t answer;
    };
    const Case checks[] = {
        {640, 480, 32, 1}, {800, 600, 32, 1}, {1024, 768, 32, 1},
        {1600, 1200, 32, 0},  // larger than the monitor
        {12345, 678, 32, 0},
    };
    for (const Case& c : checks) {
        CAPTURE(c.w);
        CAPTURE(c.h);
        CHECK(s.Call("CheckDisplaySettings", {I(c.w), I(c.h), I(c.bpp)}) == c.answer);
        CHECK(CompositorMode() == start);
    }

    const Size changes[] = {{640, 480}, {800, 600}};
    for (const Size& size : changes) {
        CAPTURE(size.width);
        CAPTURE(size.height);
        const ModeSeen there = ChangeMode(s, size, kScreenBpp);
        CHECK(there.answer == 1);
        CHECK(there.text == ModeText(size, kScreenBpp));
        CHECK(there.outside == start);

        const ModeSeen back = ChangeMode(s, start, kScreenBpp);
        CHECK(back.answer == 1);
        CHECK(back.text == ModeText(start, kScreenBpp));
        CHECK(back.outside == start);
    }
}

TEST_CASE_FIXTURE(PointerOnHostWindow,
                  "SetCursorPos under Wine's Wayland driver answers 1 and leaves the seat's pointer where it was") {
    CAPTURE(was);
    const POINT asked{was.x < 320 ? 600 : 40, was.y < 240 ? 400 : 30};  // well away from it
    CHECK(host.Call(s, "SetCursorPos", {I(asked.x), I(asked.y)}) == 1);
    // The next move goes on from where the pointer was, not from where it was asked to go.
    const POINT next = MoveBy(1, 1);
    CHECK(next.x == was.x + 1);
    CHECK(next.y == was.y + 1);
}

TEST_CASE_FIXTURE(PointerOnHostWindow,
                  "ClipCursor under Wine's Wayland driver confines the seat's pointer, and all four zero release it") {
    CAPTURE(was);
    CHECK(host.Call(s, "ClipCursor", {I(100), I(100), I(300), I(200)}) == 1);
    // A confinement takes hold once the pointer is inside its rectangle. The
    // compositor speeds a mouse's larger moves up, as a desktop does: where a
    // move ends is exact only where the clip stops it.
    const POINT inside = MoveBy(200 - was.x, 150 - was.y);
    CAPTURE(inside);
    CHECK((inside.x >= 100 && inside.x < 300 && inside.y >= 100 && inside.y < 200));
    struct Move {
        int dx, dy;
        POINT expected;
    };
    const Move moves[] = {
        {-2000, -2000, {100, 100}},  // to the clip's top left corner
        {2000, 0, {299, 100}},       // right and bottom lie outside it
        {0, 2000, {299, 199}},
        {-2000, 0, {100, 199}},
    };
    for (const Move& m : moves) {
        CAPTURE(m.dx);
        CAPTURE(m.dy);
        const POINT at = MoveBy(m.dx, m.dy);
        CHECK(at.x == m.expected.x);
        CHECK(at.y == m.expected.y);
    }
    CHECK(host.Call(s, "ClipCursor", {I(0), I(0), I(0), I(0)}) == 1);
    // Released, a move down and right goes past the clip's bottom edge.
    const POINT freed = MoveBy(150, 150);
    CAPTURE(freed);
    CHECK(freed.x > 100);
    CHECK(freed.y > 199);
}

}  // TEST_SUITE("wayland")

// ====================================================================== stage and timers

TEST_CASE("the stage of real X windows: found, and a timer on it delivered, waited for and stopped") {
    DisplayAsFound found;
    HostInFront host;
    const HostWindows& windows = host.Windows();
    // On X, the host's main window is a window of the X server.
    if (!OnWaylandDriver()) CHECK(XSide(HostWindowSearch("--onlyvisible") + " | wc -l") != "0");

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
