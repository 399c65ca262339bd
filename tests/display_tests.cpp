// The display mode methods, through the built module: the real screen where
// Wine answers, and a fake ChangeDisplaySettingsA for the mode request itself.
#include <doctest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "method_fakes.h"
#include "method_session.h"

namespace {

struct Mode {
    int width, height, depth;
};
Mode CurrentMode() {
    HDC screen = GetDC(nullptr);
    Mode mode{GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES), GetDeviceCaps(screen, BITSPIXEL)};
    ReleaseDC(nullptr, screen);
    return mode;
}

}  // namespace

TEST_CASE("GetDisplaySettings answers the screen's width, height and depth") {
    const Mode mode = CurrentMode();
    Session s;
    CHECK(s.Call("GetDisplaySettings") ==
          std::to_string(mode.width) + "," + std::to_string(mode.height) + "," + std::to_string(mode.depth));
}

TEST_CASE("CheckDisplaySettings with the mode in force answers 1 and changes nothing") {
    const Mode mode = CurrentMode();
    Session s;
    CHECK(s.Call("CheckDisplaySettings", {I(mode.width), I(mode.height), I(mode.depth)}) == 1);
    const Mode after = CurrentMode();
    CHECK(after.width == mode.width);
    CHECK(after.height == mode.height);
    CHECK(after.depth == mode.depth);
}

TEST_CASE("ChangeDisplaySettings with the mode GetDisplaySettings answered keeps that mode") {
    Session s;
    std::string current;
    REQUIRE(s.Call("GetDisplaySettings").Text(&current));
    int w = 0, h = 0, bpp = 0;
    REQUIRE(std::sscanf(current.c_str(), "%d,%d,%d", &w, &h, &bpp) == 3);
    CHECK(s.Call("ChangeDisplaySettings", {I(w), I(h), I(bpp)}) == 1);
    CHECK(s.Call("GetDisplaySettings") == current);
}

TEST_CASE("the mode request handed to ChangeDisplaySettingsA, and what each result answers") {
    struct Case {
        std::string name;
        const char* method;
        int32_t w, h, bpp;
        LONG result;
        int32_t answer;
    };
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
        Session s;
        CHECK(s.Call(c.method, {I(c.w), I(c.h), I(c.bpp)}) == c.answer);
        REQUIRE(fake.modesGiven.size() == 1);
        CHECK(fake.modesGiven[0] == ExpectedMode(static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h),
                                                 static_cast<uint32_t>(c.bpp)));
        const bool test = std::string(c.method) == "CheckDisplaySettings";
        CHECK(fake.flagsGiven[0] == (test ? static_cast<DWORD>(CDS_TEST) : 0u));
    }
}
