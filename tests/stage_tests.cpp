// The stage window lookup and the window timers, on real windows: the tests
// play the host and make its main window and window tree themselves.
#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "host/standin.h"
#include "tests/heaplog.h"
#include "tests/method_session.h"
#include "tests/module_under_test.h"
#include "tests/stage_fakes.h"
#include "tests/window_tree.h"

using namespace host;
using namespace patches;

TEST_CASE("the stage is the first window titled exactly \"Stage\" in pre-order from the host's main window") {
    struct Case {
        std::string name;
        std::vector<Node> nodes;
        int expected;  // node index, or -1 for none
    };
    std::vector<Case> cases = {
        {"no host main window", {{kBelow, "Stage"}}, -1},
        {"the main window itself", {{kHostMain, "Stage"}, {0, "Stage"}}, 0},
        {"a parent before its child", {{kHostMain, "Director"}, {0, "Stage"}, {1, "Stage"}}, 1},
        {"an earlier child's subtree before a later child, through windows without titles",
         {{kHostMain, ""}, {0, ""}, {1, ""}, {2, "Stage"}, {0, "Stage"}},
         3},
        {"another program's window below the host",
         {{kHostMain, "Director"}, {0, "stage"}, {kBelow, "Other"}, {2, "Stage"}},
         3},
        {"another program's window above the host is not reached",
         {{kAbove, "Other"}, {0, "Stage"}, {kHostMain, "Director"}, {2, "Stag"}},
         -1},
    };
    // Only the whole title, in this case, matches.
    for (const char* title : {"Stage", "stage", "STAGE", "Stage1", "Stage ", " Stage", "Stag", "StageStage"}) {
        cases.push_back({std::string("a child titled \"") + title + "\"",
                         {{kHostMain, "Director"}, {0, title}},
                         std::string(title) == "Stage" ? 1 : -1});
    }

    for (const Case& c : cases) {
        CAPTURE(c.name);
        Windows windows(c.nodes);
        Session session;
        const HWND expected = c.expected < 0 ? nullptr : windows[c.expected];
        for (int repeat = 0; repeat < 2; ++repeat) CHECK(Named(session.Call("GetStageWindowHandle")) == expected);
    }
}

TEST_CASE("the stage's handle is written as a signed 32-bit decimal") {
    struct Case {
        std::string name;
        uint32_t handle;
        const char* answer;
    };
    const Case cases[] = {
        {"a small handle", 0x00010086u, "65670"},
        {"the largest positive", 0x7FFFFFFFu, "2147483647"},
        {"the top bit set", 0x80000000u, "-2147483648"},
        {"all bits but the last", 0xFFFFFFFEu, "-2"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        OneStage stage(reinterpret_cast<HWND>(static_cast<uintptr_t>(c.handle)));
        Session session;
        CHECK(session.Call("GetStageWindowHandle") == c.answer);
        CHECK(stage.found);
    }
}

TEST_CASE("a timer on the stage delivers its messages to the stage window, and stops once") {
    Windows windows({{kHostMain, "Director"}, {0, "Stage"}});
    const HWND stage = windows[1];
    Session session;
    DrainMessages();

    CHECK(session.Call("SetTimer", {I(7), I(1)}) == 1);

    // Wait for the timer's message to reach the stage window, however long
    // that takes; no timing is asserted.
    bool arrived = false;
    for (int wait = 0; wait < 100 && !arrived; ++wait) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        while (!arrived && PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
            arrived = msg.hwnd == stage && msg.wParam == 7;
        }
    }
    CHECK(arrived);

    struct Kill {
        int32_t id;
        int32_t answer;
    };
    const Kill kills[] = {{7, 1}, {7, 0}, {99, 0}};
    for (const Kill& k : kills) {
        CAPTURE(k.id);
        CHECK(session.Call("KillTimer", {I(k.id)}) == k.answer);
    }
    DrainMessages();
}

TEST_CASE("SetTimer passes the id unchanged and the low 16 bits of ticks as milliseconds") {
    Windows windows({{kHostMain, "Director"}, {0, "Stage"}});
    const HWND stage = windows[1];

    struct Case {
        int32_t id;
        int32_t ticks;
        UINT_PTR platformResult;
        UINT interval;
        int32_t answer;
    };
    const Case cases[] = {
        {7, 10, 1, 10, 1},          {7, 65535, 1, 65535, 1},     {7, 65536, 1, 0, 1}, {7, 65537, 1, 1, 1},
        {7, -1, 1, 65535, 1},       {-5, 0x12345, 1, 0x2345, 1}, {0, 0, 7, 0, 1},     {7, 10, 0, 10, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.id);
        CAPTURE(c.ticks);
        TimerFake timers;
        timers.setResult = c.platformResult;
        Session session;
        const Reply reply = session.Call("SetTimer", {I(c.id), I(c.ticks)});
        CHECK(reply == c.answer);
        REQUIRE(timers.set.size() == 1);
        CHECK(timers.set[0].window == stage);
        CHECK(static_cast<uint32_t>(timers.set[0].id) == static_cast<uint32_t>(c.id));
        CHECK(timers.set[0].interval == c.interval);
        CHECK((timers.set[0].procedure == nullptr));

        // id, then ticks, each read completely, and one result last.
        const std::vector<ValueOp> read = {ValueOp::Acquire, ValueOp::GetInteger, ValueOp::Release};
        std::vector<ValueOp> expected = read;
        expected.insert(expected.end(), read.begin(), read.end());
        expected.push_back(ValueOp::SetInteger);
        std::vector<ValueOp> ops;
        std::vector<uint32_t> slots;
        for (const ValueEvent& e : reply.answer.events) {
            ops.push_back(e.op);
            slots.push_back(e.slot);
        }
        CHECK(ops == expected);
        if (slots.size() == 7) CHECK(slots[0] < slots[3]);
    }
}

TEST_CASE("SetTimer twice with one id keeps one timer, which one KillTimer stops") {
    Windows windows({{kHostMain, "Director"}, {0, "Stage"}});
    Session session;
    // The second call replaces the first timer of that id on the stage.
    CHECK(session.Call("SetTimer", {I(9), I(5000)}) == 1);
    CHECK(session.Call("SetTimer", {I(9), I(6000)}) == 1);
    CHECK(session.Call("KillTimer", {I(9)}) == 1);
    CHECK(session.Call("KillTimer", {I(9)}) == 0);
    DrainMessages();
}

TEST_CASE("without a stage the timer methods answer 0 and leave the timers alone") {
    struct Case {
        std::string name;
        std::vector<Node> nodes;
    };
    const Case cases[] = {
        {"no host main window", {{kBelow, "Stage"}}},
        {"a host main window without a stage", {{kHostMain, "Director"}, {0, "Stag"}}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Windows windows(c.nodes);
        TimerFake timers;
        Session session;
        CHECK(session.Call("SetTimer", {I(1), I(10)}) == 0);
        CHECK(session.Call("KillTimer", {I(1)}) == 0);
        CHECK(timers.set.empty());
        CHECK(timers.killed.empty());
    }
}

TEST_CASE("WaitTimer returns 1 once a message is waiting, and leaves the message for the host") {
    Session session;
    DrainMessages();
    REQUIRE(PostThreadMessageA(GetCurrentThreadId(), WM_APP + 5, 0, 0));
    CHECK(session.Call("WaitTimer") == 1);
    MSG msg;
    CHECK(PeekMessageA(&msg, nullptr, WM_APP + 5, WM_APP + 5, PM_REMOVE));
}

TEST_CASE("a title buffer that cannot be had makes its window not match, and the walk goes on") {
    struct Case {
        std::string name;
        int refuseOnly;
        int refuseFrom;
        int expected;
        int frees;
    };
    // Titles "Director", "Stage", "Stage": buffers of 9, 6 and 6 bytes.
    const Case cases[] = {
        {"every buffer given", 0, 0, 1, 2},
        {"the first stage's buffer refused", 2, 0, 2, 2},
        {"every buffer refused", 0, 1, -1, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Windows windows({{kHostMain, "Director"}, {0, "Stage"}, {1, "Stage"}});
        HeapPatches patches(TheModule().Handle());
        REQUIRE(patches.Applied());
        g_heap.refuseOnly = c.refuseOnly;
        g_heap.refuseFrom = c.refuseFrom;
        Session session;
        const HWND expected = c.expected < 0 ? nullptr : windows[c.expected];
        CHECK(Named(session.Call("GetStageWindowHandle")) == expected);
        // Our three windows come first; a walk that finds nothing goes on below the host.
        const std::vector<SIZE_T> sizes = {9, 6, 6};
        const size_t ours = c.expected < 0 ? 3 : static_cast<size_t>(c.expected) + 1;
        REQUIRE(g_heap.sizes.size() >= ours);
        CHECK(std::vector<SIZE_T>(g_heap.sizes.begin(), g_heap.sizes.begin() + ours) ==
              std::vector<SIZE_T>(sizes.begin(), sizes.begin() + ours));
        CHECK(g_heap.frees == c.frees);
        CHECK(g_heap.live.empty());
        CHECK(g_heap.badFrees == 0);
        CHECK(g_heap.mostLive <= 1);
    }
}

TEST_CASE("a titled window whose title cannot be read does not match, and the walk goes on") {
    Windows windows({{kHostMain, "Director"}, {0, "Stage"}, {0, "Stage"}});
    HeapPatches patches(TheModule().Handle());
    REQUIRE(patches.Applied());
    TitleFake titles;
    titles.silent = windows[1];
    Session session;
    CHECK(Named(session.Call("GetStageWindowHandle")) == windows[2]);
    CHECK(titles.asked == std::vector<HWND>{windows[0], windows[1], windows[2]});
    // The unread title's buffer is given back like the others.
    CHECK(g_heap.calls == 3);
    CHECK(g_heap.frees == 3);
    CHECK(g_heap.live.empty());
}

TEST_CASE("over a tree of 1000+ windows the walk finds the stage with one buffer and little stack") {
    // The host's main window; a chain of windows nested kDepth deep, each
    // holding two leaves before the next link; the stage under the last link;
    // and a later "Stage" that pre-order must not reach first.
    constexpr int kDepth = 400;
    // Link k is made, then its two leaves, then link k + 1 under it: creation
    // order is sibling order, so it is also the pre-order.
    std::vector<Node> tree = {{kHostMain, "Director"}};
    int parent = 0;
    for (int level = 0; level < kDepth; ++level) {
        tree.push_back({parent, "link"});
        parent = static_cast<int>(tree.size()) - 1;
        tree.push_back({parent, "leaf"});
        tree.push_back({parent, "leaf"});
    }
    tree.push_back({parent, "Stage"});
    const int stageNode = static_cast<int>(tree.size()) - 1;
    tree.push_back({0, "Stage"});
    REQUIRE(tree.size() > 1000);

    Windows windows(tree);
    HeapPatches patches(TheModule().Handle());
    REQUIRE(patches.Applied());
    StackSample stack;

    Session session;
    CHECK(Named(session.Call("GetStageWindowHandle")) == windows[stageNode]);

    // Every window up to the stage tested once, in pre-order, one buffer at a time.
    CHECK(g_heap.calls == stageNode + 1);
    CHECK(g_heap.frees == g_heap.calls);
    CHECK(g_heap.mostLive == 1);
    CHECK(g_heap.live.empty());
    // One frame per window passed would take tens of kilobytes here.
    MESSAGE("stack reach of the walk over " << stageNode + 1 << " windows: " << (stack.high - stack.low) << " bytes");
    CHECK(stack.high - stack.low < 16 * 1024);
}
