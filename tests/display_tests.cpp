// The display mode methods, through the built module: the screen's mode as
// GetDeviceCaps gives it, a fake ChangeDisplaySettingsA for the mode request
// itself, and the device context each call takes and gives back (a change
// reported done is read back from it). Whether a mode really changes, or
// stays, is the real-display tests' to show.
#include <doctest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/handlelog.h"
#include "tests/method_fakes.h"
#include "tests/method_session.h"

using patches::g_handles;

namespace {

// GetDeviceCaps answering chosen numbers, and what it was asked, on which DC.
struct CapsFake : Live<CapsFake> {
    // The numbers the screen is said to have. A test sets them before the call it makes; left
    // alone they are all 0.
    int width = 0, height = 0, depth = 0;
    // The indexes in the order they came, with the DC of each kept at the same position in dcs, so
    // a test can check the sequence and that one DC served all of it.
    std::vector<int> asked;
    std::vector<HDC> dcs;
    Inject<int(WINAPI*)(HDC, int)> patch{"gdi32.dll", "GetDeviceCaps", Caps};

    // A WINAPI function gets no pointer to the fake, so it finds the one in force through current.
    // It records the question first and then answers from the fields, so an unexpected index is on
    // record too.
    static int WINAPI Caps(HDC dc, int index) {
        CapsFake& fake = *current;
        fake.asked.push_back(index);
        fake.dcs.push_back(dc);
        switch (index) {
            case HORZRES: return fake.width;
            case VERTRES: return fake.height;
            case BITSPIXEL: return fake.depth;
            // No case expects -7, so an answer built from any other index would show up as a wrong
            // text.
            default: return -7;
        }
    }
};

// The mode in force, as Windows reports it another way than the module asks.
DEVMODEA ModeInForce() {
    // The structure starts zeroed, and dmSize must be set before the call, since Windows reads it
    // to learn which version of the structure it may fill.
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    // Without a mode to compare with, the tests that use it would prove nothing, so a failure here
    // ends the test.
    REQUIRE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    return mode;
}

}  // namespace

TEST_CASE("GetDisplaySettings answers width, height and depth of the screen's DC, and gives the DC back") {
    struct Case {
        std::string name;
        int width, height, depth;
        const char* answer;
    };
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int before
    // the minus is applied. The -1 depth shows that the numbers are printed signed, not as
    // 4294967295.
    const Case cases[] = {
        {"a usual mode", 1024, 768, 32, "1024,768,32"},
        {"a small one", 640, 480, 8, "640,480,8"},
        {"zeros", 0, 0, 0, "0,0,0"},
        {"signed numbers at their limits", 2147483647, -2147483647 - 1, -1, "2147483647,-2147483648,-1"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // Locals end in reverse order: the session goes first, then the caps fake, then these
        // patches, so both are still in place while the session closes.
        patches::HandlePatches handles(TheModule().Handle());
        REQUIRE(handles.Applied());
        CapsFake caps;
        caps.width = c.width;
        caps.height = c.height;
        caps.depth = c.depth;
        Session s;
        CHECK(s.Call("GetDisplaySettings") == c.answer);
        // Comparing the whole list fixes the order of the questions and also that none is asked
        // twice.
        CHECK(caps.asked == std::vector<int>{HORZRES, VERTRES, BITSPIXEL});
        // One DC of the whole screen, asked all three numbers and then given back.
        CHECK(g_handles.getDCs == 1);
        CHECK(g_handles.releaseDCs == 1);
        CHECK(g_handles.dcs.empty());
        CHECK(g_handles.badReleases == 0);
        // The indexing below needs three entries, so a shorter list must stop the test here.
        REQUIRE(caps.dcs.size() == 3);
        CHECK(caps.dcs[0] != nullptr);
        CHECK(caps.dcs[1] == caps.dcs[0]);
        CHECK(caps.dcs[2] == caps.dcs[0]);
    }
}

TEST_CASE("GetDisplaySettings answers the mode Windows reports in force") {
    // Read before the handle patches are made, so the counts checked below belong to the method
    // call alone.
    const DEVMODEA mode = ModeInForce();
    patches::HandlePatches handles(TheModule().Handle());
    REQUIRE(handles.Applied());
    Session s;
    char expected[64];
    // The three members are DWORDs, hence %lu. Three numbers of at most ten digits, two commas and
    // the terminator take 33 bytes, well within the 64.
    std::snprintf(expected, sizeof expected, "%lu,%lu,%lu", mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel);
    CHECK(s.Call("GetDisplaySettings") == expected);
    CHECK(g_handles.getDCs == 1);
    CHECK(g_handles.dcs.empty());
    CHECK(g_handles.badReleases == 0);
}

TEST_CASE("CheckDisplaySettings with the mode in force answers 1, asking Windows only to test it") {
    const DEVMODEA mode = ModeInForce();
    DisplayFake fake;
    fake.passThrough = true;
    // A failure code answers 0 in the table of results further down, so the 1 expected here cannot
    // have come from this value.
    fake.result = DISP_CHANGE_FAILED;  // what a request to change would answer
    Session s;
    const int32_t w = static_cast<int32_t>(mode.dmPelsWidth);
    const int32_t h = static_cast<int32_t>(mode.dmPelsHeight);
    const int32_t bpp = static_cast<int32_t>(mode.dmBitsPerPel);
    CHECK(s.Call("CheckDisplaySettings", {I(w), I(h), I(bpp)}) == 1);
    // One entry in the list means one request, and CDS_TEST on it means that Windows is asked
    // whether the mode would do, without switching to it.
    CHECK(fake.flagsGiven == std::vector<DWORD>{CDS_TEST});
    REQUIRE(fake.modesGiven.size() == 1);
    CHECK(fake.modesGiven[0] == ExpectedMode(mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel));
}

TEST_CASE("ChangeDisplaySettings with the numbers GetDisplaySettings answered asks for exactly that mode") {
    // This screen serves twice. GetDisplaySettings reads 800,600,16 from it, and the change then
    // reads it back and finds the same size, without which the last call would answer 0.
    CapsFake caps;
    caps.width = 800;
    caps.height = 600;
    caps.depth = 16;
    DisplayFake fake;
    Session s;
    std::string current;
    REQUIRE(s.Call("GetDisplaySettings").Text(&current));
    int w = 0, h = 0, bpp = 0;
    // All three numbers must parse; with fewer, the zeros set above would go into the request and
    // hide what really went wrong.
    REQUIRE(std::sscanf(current.c_str(), "%d,%d,%d", &w, &h, &bpp) == 3);
    CHECK(s.Call("ChangeDisplaySettings", {I(w), I(h), I(bpp)}) == 1);
    CHECK(fake.flagsGiven == std::vector<DWORD>{0});
    REQUIRE(fake.modesGiven.size() == 1);
    CHECK(fake.modesGiven[0] == ExpectedMode(800, 600, 16));
}

TEST_CASE("the mode request handed to ChangeDisplaySettingsA, and what each result answers") {
    struct Case {
        std::string name;
        const char* method;
        int32_t w, h, bpp;
        LONG result;
        int32_t answer;
    };
    // Success alone answers 1. DISP_CHANGE_RESTART is a positive code and the failures are
    // negative, so a test for "not negative" would wrongly take the restart row as done.
    const Case cases[] = {
        {"change, accepted", "ChangeDisplaySettings", 800, 600, 16, DISP_CHANGE_SUCCESSFUL, 1},
        {"change, restart needed", "ChangeDisplaySettings", 800, 600, 16, DISP_CHANGE_RESTART, 0},
        {"change, bad mode", "ChangeDisplaySettings", 1234, 567, 24, DISP_CHANGE_BADMODE, 0},
        {"change, failed", "ChangeDisplaySettings", 640, 480, 8, DISP_CHANGE_FAILED, 0},
        {"check, accepted", "CheckDisplaySettings", 640, 480, 8, DISP_CHANGE_SUCCESSFUL, 1},
        {"check, restart needed", "CheckDisplaySettings", 1024, 768, 32, DISP_CHANGE_RESTART, 0},
        {"check, bad mode", "CheckDisplaySettings", 1024, 768, 32, DISP_CHANGE_BADMODE, 0},
        {"zeros still name all three members", "CheckDisplaySettings", 0, 0, 0, DISP_CHANGE_SUCCESSFUL, 1},
        {"negative values pass as two's complement", "ChangeDisplaySettings", -1, -600, -16, DISP_CHANGE_BADMODE,
         0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        DisplayFake fake;
        fake.result = c.result;
        // Without it a successful change would be read back from the real screen, and the answer
        // would depend on the machine the test runs on.
        CapsFake screen;  // showing the mode asked for, as Windows does after a change
        screen.width = c.w;
        screen.height = c.h;
        screen.depth = c.bpp;
        Session s;
        CHECK(s.Call(c.method, {I(c.w), I(c.h), I(c.bpp)}) == c.answer);
        REQUIRE(fake.modesGiven.size() == 1);
        // The request's members are unsigned, so the expected values go through the same
        // conversion: -600 becomes 4294966696 and -16 becomes 4294967280.
        CHECK(fake.modesGiven[0] == ExpectedMode(static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h),
                                                 static_cast<uint32_t>(c.bpp)));
        const bool test = std::string(c.method) == "CheckDisplaySettings";
        // Flags of 0 ask for the change at once, while CDS_TEST leaves the screen alone; a mix-up
        // would make a mere check switch the mode.
        CHECK(fake.flagsGiven[0] == (test ? static_cast<DWORD>(CDS_TEST) : 0u));
    }
}

// A change the platform reports done is read back from the screen's DC, as
// GetDisplaySettings reads it: Xwayland reports success and keeps its mode.
TEST_CASE("ChangeDisplaySettings answers 1 only when the screen then shows the width and height asked for") {
    struct Case {
        std::string name;
        LONG result;
        int width, height, depth;  // what the screen shows afterwards
        int32_t answer;
        // Whether the method is expected to look at the screen at all, which it does only after a
        // reported success.
        bool readBack;
    };
    // Each asks for 800 x 600 at 16 bits per pixel.
    const Case cases[] = {
        {"shown as asked", DISP_CHANGE_SUCCESSFUL, 800, 600, 16, 1, true},
        {"success reported, the mode unchanged", DISP_CHANGE_SUCCESSFUL, 1024, 768, 32, 0, true},
        {"only the width changed", DISP_CHANGE_SUCCESSFUL, 800, 768, 16, 0, true},
        {"only the height changed", DISP_CHANGE_SUCCESSFUL, 1024, 600, 16, 0, true},
        {"one column short", DISP_CHANGE_SUCCESSFUL, 799, 600, 16, 0, true},
        {"one row over", DISP_CHANGE_SUCCESSFUL, 800, 601, 16, 0, true},
        {"the size, at another depth", DISP_CHANGE_SUCCESSFUL, 800, 600, 32, 1, true},
        {"refused: nothing read", DISP_CHANGE_BADMODE, 800, 600, 16, 0, false},
        {"failed: nothing read", DISP_CHANGE_FAILED, 800, 600, 16, 0, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        patches::HandlePatches handles(TheModule().Handle());
        REQUIRE(handles.Applied());
        DisplayFake fake;
        // The result and the screen are set apart from each other, so a row can report success
        // while the screen still shows 1024 x 768.
        fake.result = c.result;
        CapsFake screen;
        screen.width = c.width;
        screen.height = c.height;
        screen.depth = c.depth;
        Session s;
        // The request is the same in each row, so the answer differs only through what the
        // platform reports and what the screen shows.
        CHECK(s.Call("ChangeDisplaySettings", {I(800), I(600), I(16)}) == c.answer);
        CHECK(fake.flagsGiven == std::vector<DWORD>{0});
        if (c.readBack) {
            // The depth is read along with the size but does not count: the row that shows 32 bits
            // for the 16 asked still answers 1.
            CHECK(screen.asked == std::vector<int>{HORZRES, VERTRES, BITSPIXEL});
        } else {
            CHECK(screen.asked.empty());
        }
        // A refused change must not even take a DC. Comparing the releases with the takes then
        // covers both kinds of row, 1 with 1 and 0 with 0.
        CHECK(g_handles.getDCs == (c.readBack ? 1 : 0));
        CHECK(g_handles.releaseDCs == g_handles.getDCs);
        CHECK(g_handles.dcs.empty());
        CHECK(g_handles.badReleases == 0);
    }
}

TEST_CASE("CheckDisplaySettings changes nothing, so it reads nothing back") {
    DisplayFake fake;
    CapsFake screen;  // a screen that shows another mode
    screen.width = 1024;
    screen.height = 768;
    screen.depth = 32;
    Session s;
    // The screen shows 1024 x 768 and the check asks for 640 x 480, so a read-back would have
    // turned this answer into 0.
    CHECK(s.Call("CheckDisplaySettings", {I(640), I(480), I(8)}) == 1);
    CHECK(fake.flagsGiven == std::vector<DWORD>{CDS_TEST});
    CHECK(screen.asked.empty());
}
