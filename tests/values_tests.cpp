// How every method reads its arguments and writes its one result through the
// host's value services, through the built module: the order of the value
// operations, values that do not convert, and text the host does not end.
#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/method_fakes.h"
#include "tests/method_session.h"
#include "tests/test_files.h"

using host::ValueEvent;
using host::ValueOp;

namespace {

// Leaves the cursor free when a test ends, whatever it did.
struct CursorFreed {
    ~CursorFreed() { ClipCursor(nullptr); }
};

// WaitTimer returns once a message arrives; have one waiting.
void PostWakeUp() {
    MSG drain;
    while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) {
    }
    PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
}

}  // namespace

TEST_CASE("every method reads its declared arguments in order, each completely, and writes one result last") {
    enum Kind { kInt, kText };
    struct Case {
        std::string method;
        std::vector<Kind> declared;
        bool textResult;
    };
    const Case cases[] = {
        {"ChangeDisplaySettings", {kInt, kInt, kInt}, false},
        {"CheckDisplaySettings", {kInt, kInt, kInt}, false},
        {"GetDisplaySettings", {}, true},
        {"CopyFile", {kText, kText}, false},
        {"DeleteFile", {kText}, false},
        {"CheckFile", {kText}, false},
        {"GetQTW32Version", {}, true},
        {"GetQTW16Version", {}, true},
        {"SetCursorPos", {kInt, kInt}, false},
        {"ClipCursor", {kInt, kInt, kInt, kInt}, false},
        {"GetOSVersion", {}, true},
        {"CheckOSWinNT", {}, false},
        {"GetStageWindowHandle", {}, true},
        {"SetTimer", {kInt, kInt}, false},
        {"KillTimer", {kInt}, false},
        {"WaitTimer", {}, false},
    };
    CursorFreed freed;
    for (const Case& c : cases) {
        CAPTURE(c.method);
        Folder dir;
        DisplayFake display;
        display.result = DISP_CHANGE_BADMODE;  // no real mode change
        Session s;
        // Harmless values of the declared kinds (no confinement, an unused
        // timer id), then one extra the method must not touch.
        std::vector<Arg> args;
        for (size_t k = 0; k < c.declared.size(); ++k) {
            args.push_back(c.declared[k] == kInt ? I(std::string(c.method) == "SetTimer" ? 0x7E57 : 0)
                                                 : S(dir / ("missing" + std::to_string(k))));
        }
        args.push_back(I(12345));
        if (std::string(c.method) == "WaitTimer") PostWakeUp();

        const host::ScriptSession::Answer answer = s.ScriptSession::Call(Selector(c.method), args);
        CHECK(answer.status == 0);
        CHECK(answer.written);
        CHECK(answer.isText == c.textResult);
        // Every value released, each argument read through a copy of its
        // own, the result written into the call's; the call's own HostValues
        // left unused; the host's header words untouched.
        CHECK(answer.findings.unreleased == "");
        CHECK(answer.findings.address == "");
        CHECK(answer.findings.callValues == "");
        CHECK(answer.findings.hostWords == "");

        std::vector<ValueEvent> expected;
        for (size_t k = 0; k < c.declared.size(); ++k) {
            const uint32_t slot = answer.me + 1 + static_cast<uint32_t>(k);
            expected.push_back({ValueOp::Acquire, slot});
            expected.push_back({c.declared[k] == kInt ? ValueOp::GetInteger : ValueOp::GetString, slot});
            expected.push_back({ValueOp::Release, slot});
        }
        expected.push_back({c.textResult ? ValueOp::SetString : ValueOp::SetInteger, 0});
        REQUIRE(answer.events.size() == expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            CAPTURE(k);
            CHECK(answer.events[k].op == expected[k].op);
            CHECK(answer.events[k].slot == expected[k].slot);
        }
        size_t acquires = 0, releases = 0;
        for (const ValueEvent& e : answer.events) {
            acquires += e.op == ValueOp::Acquire;
            releases += e.op == ValueOp::Release;
        }
        CHECK(acquires == releases);
        CHECK(s.values().slots[answer.me].acquires == 0);  // "me" is never read
    }
}

TEST_CASE("an argument that does not convert reads as 0 or as the empty text") {
    Folder dir;
    const std::string existing = dir / "exists.dat";
    WriteBytes(FromCodePage(existing), "here");
    CursorFreed freed;

    SUBCASE("integers given as text") {
        DisplayFake display;
        display.result = DISP_CHANGE_BADMODE;
        CursorFake cursor;
        Session s;

        CHECK(s.Call("ChangeDisplaySettings", {S("800"), I(600), I(16)}) == 0);
        CHECK(s.Call("CheckDisplaySettings", {I(800), I(600), S("16")}) == 0);
        REQUIRE(display.modesGiven.size() == 2);
        CHECK(display.modesGiven[0] == ExpectedMode(0, 600, 16));
        CHECK(display.modesGiven[1] == ExpectedMode(800, 600, 0));

        CHECK(s.Call("SetCursorPos", {S("10"), I(20)}) == 1);
        CHECK(cursor.pointGiven.x == 0);
        CHECK(cursor.pointGiven.y == 20);

        CHECK(s.Call("ClipCursor", {I(5), S("6"), I(640), I(480)}) == 1);
        CHECK_FALSE(cursor.clipGivenNull);
        CHECK(cursor.clipGiven.left == 5);
        CHECK(cursor.clipGiven.top == 0);
        CHECK(cursor.clipGiven.right == 640);
        CHECK(cursor.clipGiven.bottom == 480);

        // Four that do not convert are four zeros: the confinement is released.
        CHECK(s.Call("ClipCursor", {S("a"), S("b"), S("c"), S("d")}) == 1);
        CHECK(cursor.clipGivenNull);
    }

    SUBCASE("texts given as integers") {
        FileFake files;
        files.copyResult = FALSE;
        files.deleteResult = FALSE;
        Session s;

        CHECK(s.Call("CheckFile", {I(1)}) == 0);
        CHECK(s.Call("CopyFile", {I(1), S(existing)}) == 0);
        CHECK(s.Call("CopyFile", {S(existing), I(2)}) == 0);
        CHECK(s.Call("DeleteFile", {I(3)}) == 0);
        const std::vector<std::string> expected = {"", "", existing, existing, "", "", ""};
        CHECK(files.paths == expected);
    }

    SUBCASE("texts given as integers, on the real platform") {
        Session s;
        CHECK(s.Call("CheckFile", {I(1)}) == 0);
        CHECK(s.Call("CopyFile", {S(existing), I(2)}) == 0);
        CHECK(s.Call("DeleteFile", {I(3)}) == 0);
        CHECK(ReadBytes(existing) == "here");
    }
}

TEST_CASE("a host that fills the whole text buffer without a terminator: the text ends at 255 bytes") {
    struct Case {
        std::string name;
        std::string text;
    };
    // The host's fill repeats the last character, so each text reaches byte 256.
    const Case cases[] = {
        {"a short text", "C:\\x"},
        {"255 characters", "C:\\" + std::string(252, 'p')},
        {"a longer text", "C:\\" + std::string(300, 'q')},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        FileFake files;
        Session s;
        s.values().getStringFillsBuffer = true;
        CHECK(s.Call("DeleteFile", {S(c.text)}) == 1);
        std::string cut = c.text.substr(0, 255);
        cut.resize(255, c.text.back());
        CHECK(files.paths == std::vector<std::string>{cut, cut});
    }
}
