// The cursor methods, through the built module: the real cursor under Wine,
// and fakes for the refusals Wine will not give.
#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/method_fakes.h"
#include "tests/method_session.h"

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Leaves the cursor free when a test ends, whatever it did.
struct CursorFreed {
    // Freed at the start as well, so that a rectangle left over from elsewhere is not mistaken for
    // the free state that a test reads first.
    CursorFreed() { ClipCursor(nullptr); }
    ~CursorFreed() { ClipCursor(nullptr); }
};

}  // namespace

TEST_CASE("SetCursorPos moves the cursor there: x across, y down") {
    CursorFreed freed;
    // Apart from the origin, x and y differ in each point, so swapped arguments would show. The
    // position is read back from the system, as the method's answer of 1 alone would not prove a
    // move.
    const POINT points[] = {{10, 20}, {100, 50}, {0, 0}, {37, 3}};
    Session s;
    for (const POINT& p : points) {
        CAPTURE(p.x);
        CAPTURE(p.y);
        CHECK(s.Call("SetCursorPos", {I(p.x), I(p.y)}) == 1);
        POINT at{-1, -1};
        REQUIRE(GetCursorPos(&at));
        CHECK(at.x == p.x);
        CHECK(at.y == p.y);
    }
}

TEST_CASE("ClipCursor confines to a rectangle, replaces it, and all four zero release it") {
    CursorFreed freed;
    // What the system reports with no confinement in force. The release steps are compared with
    // this, so the test needs no assumption about the desktop's size or origin.
    RECT free{};
    REQUIRE(GetClipCursor(&free));
    HDC screen = GetDC(nullptr);
    const int width = GetDeviceCaps(screen, HORZRES);
    const int height = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    // The largest rectangle below is 640 by 480 and must lie on the screen, since one reaching
    // past it might not read back as it was given.
    REQUIRE(width >= 640);
    REQUIRE(height >= 480);

    struct Step {
        int32_t x1, y1, x2, y2;
        bool released;
    };
    // The steps build on each other within one session, so their order counts: the second finds a
    // rectangle already in force, and the fourth confines again so that the last release has
    // something to undo.
    const Step steps[] = {
        {0, 0, 640, 480, false},    // zero corners are fine while any value is not 0
        {10, 20, 300, 200, false},  // a second rectangle replaces the first
        {0, 0, 0, 0, true},
        {50, 60, 70, 80, false},
        {0, 0, 0, 0, true},
    };
    Session s;
    for (const Step& step : steps) {
        CAPTURE(step.x1);
        CAPTURE(step.y1);
        CAPTURE(step.x2);
        CAPTURE(step.y2);
        CHECK(s.Call("ClipCursor", {I(step.x1), I(step.y1), I(step.x2), I(step.y2)}) == 1);
        RECT now{};
        REQUIRE(GetClipCursor(&now));
        const RECT expected = step.released ? free : RECT{step.x1, step.y1, step.x2, step.y2};
        CHECK(SameRect(now, expected));
    }
}

// With the fake in the platform's place, refusals and positions off the screen can be tried, and
// what is compared is the values the method handed on, not where the cursor ended up.
TEST_CASE("cursor calls pass their values unchanged and answer the platform's refusal") {
    struct Case {
        std::string name;
        const char* method;
        std::vector<int32_t> args;
        BOOL result;
        // True when the platform must be given a null pointer, which is how ClipCursor releases.
        // Four zeros give null, while 0, 0, 0, 1 must arrive as a rectangle, empty though it is.
        bool clipNull;
        // Of clip and point, only the one that belongs to the row's method is compared; the other
        // stays zero.
        RECT clip;
        POINT point;
    };
    const Case cases[] = {
        {"set, accepted", "SetCursorPos", {10, 20}, TRUE, false, {}, {10, 20}},
        {"set, refused", "SetCursorPos", {10, 20}, FALSE, false, {}, {10, 20}},
        {"set off the screen", "SetCursorPos", {-5, 100000}, TRUE, false, {}, {-5, 100000}},
        {"clip, accepted", "ClipCursor", {0, 0, 640, 480}, TRUE, false, {0, 0, 640, 480}, {}},
        {"clip, refused", "ClipCursor", {0, 0, 640, 480}, FALSE, false, {0, 0, 640, 480}, {}},
        {"corners not put in order", "ClipCursor", {300, 200, 10, 20}, TRUE, false, {300, 200, 10, 20}, {}},
        {"not cut to the screen", "ClipCursor", {-100, -50, 99999, 88888}, TRUE, false, {-100, -50, 99999, 88888},
         {}},
        {"one value not 0 is a rectangle", "ClipCursor", {0, 0, 0, 1}, TRUE, false, {0, 0, 0, 1}, {}},
        {"all zero releases", "ClipCursor", {0, 0, 0, 0}, TRUE, true, {}, {}},
        {"release refused", "ClipCursor", {0, 0, 0, 0}, FALSE, true, {}, {}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // A new fake for each row, so that its list of calls holds this row's alone.
        CursorFake fake;
        fake.result = c.result;
        Session s;
        std::vector<Arg> args;
        for (int32_t v : c.args) args.push_back(I(v));
        CHECK(s.Call(c.method, args) == (c.result ? 1 : 0));
        // Exactly one platform call, also when it is refused: the method neither tries again nor
        // falls back on another call.
        CHECK(fake.calls == std::vector<std::string>{c.method});
        if (std::string(c.method) == "SetCursorPos") {
            CHECK(fake.pointGiven.x == c.point.x);
            CHECK(fake.pointGiven.y == c.point.y);
        } else {
            CHECK(fake.clipGivenNull == c.clipNull);
            if (!c.clipNull) CHECK(SameRect(fake.clipGiven, c.clip));
        }
    }
}
