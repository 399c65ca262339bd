// Dispatch: Call by selector and its hold on HostValues, and the method table
// whose line order numbers the methods, through the built module file.
#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "host/methodtable.h"
#include "tests/module_under_test.h"
#include "host/findings.h"
#include "host/standin.h"

using namespace host;

// Sends every registered method and three unknown numbers through Call, each with a fresh host and
// instance. Real handlers run, so the arguments name files that do not exist and the display mode
// already in force.
TEST_CASE("Call dispatches by selector and holds HostValues for exactly the call") {
    struct Case {
        std::string method;  // a registered method, or empty for a bare selector
        uint32_t selector;
        Status status;
        // True where Call must leave the result alone: for "new", which succeeds without one, and
        // for selectors that name no method.
        bool resultUntouched;
    };
    // 17 is the first number past the table's 16 methods. The other two are negative when read as
    // signed, so a signed comparison with the upper limit alone would let them through.
    std::vector<Case> cases = {{"new", 0, 0, true},
                               {"", 17, kNoMethod, true},
                               {"", 0xFFFFFFFFu, kNoMethod, true},
                               {"", 0x80000000u, kNoMethod, true}};
    for (const MethodDecl& m : RegisteredMethods()) {
        // Selector 0 is "new", already listed above with its own expectation; the other methods
        // must each succeed and set a result.
        if (m.selector != 0) cases.push_back({m.name, m.selector, 0, false});
    }
    // Guards the loop above: if the table were read short or empty, the test would otherwise pass
    // with hardly anything tried.
    REQUIRE(cases.size() == 4 + 16);

    for (const Case& c : cases) {
        CAPTURE(c.method);
        CAPTURE(c.selector);
        Fixture f;
        Instance* instance = f.host.Create(kScriptClassId);
        void* object = nullptr;
        REQUIRE(f.host.GetInterface(instance, &kScriptClassId, &kScriptInterfaceId, &object) == 0);

        // Arguments of the declared kinds; real handlers find their own.
        Values& values = f.host.callback.values;
        HDC screen = GetDC(nullptr);
        const int32_t mode[] = {GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES),
                                GetDeviceCaps(screen, BITSPIXEL)};
        ReleaseDC(nullptr, screen);
        // The first value takes the place of "object me", and the declared arguments follow. For
        // the two display methods k runs 0, 1, 2 and picks width, height and depth from mode, in
        // the order they are declared.
        std::vector<Value> args = {values.Integer(0)};
        const MethodDecl* declared = c.method.empty() ? nullptr : FindMethod(RegisteredMethods(), c.method);
        const bool display = c.method == "ChangeDisplaySettings" || c.method == "CheckDisplaySettings";
        for (size_t k = 0; declared != nullptr && k < declared->types.size(); ++k) {
            if (declared->types[k] == "string") {
                // The number at the end keeps CopyFile's source and destination from being the
                // same name.
                args.push_back(values.Text("Z:\\no such folder\\no such file " + std::to_string(k)));
            } else {
                args.push_back(values.Integer(display ? mode[k] : 0));  // the mode in force, else zeros
            }
        }
        if (c.method == "WaitTimer") {
            // WaitTimer returns once a message arrives; have one waiting.
            MSG drain;
            // Empties the queue, so that WaitTimer meets the message posted below and not an older
            // one. Peeking also makes sure the thread has a queue, without which
            // PostThreadMessageA fails.
            while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) {
            }
            PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
        }

        // The host's rules on a call, HostValues at call time included: taken
        // and given back once from a second object, never used for a value.
        const CallWatch watch(f.host.callback, instance, 0);
        CallRecord call = Host::NewCall(c.selector, args.data());
        CHECK(Host::Call(object, &call) == c.status);
        CHECK(Host::ResultUntouched(call) == c.resultUntouched);
        // Finish has to come before Release and Destroy, or the references those give back would
        // be counted as the call's own.
        const CallFindings findings = watch.Finish(args.data(), args.size(), call, true);
        CHECK_MESSAGE(findings.Clean(), findings.Text());
        if (c.resultUntouched) CHECK(values.events.empty());

        Host::Release(object);
        f.host.Destroy(instance);
        CHECK(f.module.canUnloadNow() == 0);
    }
}

// HostValues is asked for when the instance is created and again at each Call, and a method runs
// only if both were granted. Each way of refusing is tried with four methods and with an unknown
// selector.
TEST_CASE("Call without HostValues runs nothing and releases only what it obtained") {
    struct Case {
        std::string name;
        bool refusedAtCreation;
        bool refusedAtCall;
    };
    const Case cases[] = {
        {"refused from the start", true, true},
        {"refused at call time", false, true},
        // The instance's word stayed null: the reference Call obtains goes back unused.
        {"refused at creation, granted at call time", true, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        for (const char* method : {"new", "GetOSVersion", "CheckOSWinNT", "CopyFile", ""}) {
            // 17 is one above the last method number, so an entry without a name becomes a call
            // that no method answers.
            const uint32_t selector = *method != '\0' ? Selector(method) : 17;
            CAPTURE(selector);
            Fixture f;
            if (c.refusedAtCreation) f.host.callback.Refuse(kHostValuesId);
            Instance* instance = f.host.Create(kScriptClassId);
            void* object = nullptr;
            REQUIRE(f.host.GetInterface(instance, &kScriptClassId, &kScriptInterfaceId, &object) == 0);
            // Set between creation and the call, which is what separates the two refusals: in the
            // third case Grant lifts the one made before Create, too late for the instance's own
            // word.
            if (c.refusedAtCall) {
                f.host.callback.Refuse(kHostValuesId);
            } else {
                f.host.callback.Grant(kHostValuesId);
            }

            Values& values = f.host.callback.values;
            // Read just before the call, so that the comparison below sees only what Call
            // released: it may give back the reference it obtained, not those held since creation.
            const int heldReleases = f.host.callback.HeldReleases();
            std::vector<Value> args = {values.Integer(0), values.Text("Z:\\no such file"),
                                       values.Text("Z:\\no such copy")};
            const CallWatch watch(f.host.callback, instance, 0);
            CallRecord call = Host::NewCall(selector, args.data());
            // Only a Call that obtained HostValues goes on to tell an unknown selector.
            CHECK(Host::Call(object, &call) == (!c.refusedAtCall && selector > 16 ? kNoMethod : 0));
            // A status of 0 does not show that a method ran: CopyFile answers 0 in all three cases
            // here. The untouched result and the empty list of events are what prove that it did
            // not.
            CHECK(Host::ResultUntouched(call));
            // Nothing run: no value operation at all, through either HostValues.
            CHECK(values.events.empty());
            const CallFindings findings = watch.Finish(args.data(), args.size(), call, !c.refusedAtCall);
            CHECK_MESSAGE(findings.Clean(), findings.Text());
            CHECK(f.host.callback.HeldReleases() == heldReleases);
            CHECK(instance->counts.releases == 0);

            Host::Release(object);
            f.host.Destroy(instance);
        }
    }
}

// The order of the rows matters as much as their text, because a method's line gives it its
// number: "new" is 0, ChangeDisplaySettings 1 and WaitTimer 16. A row moved or inserted would
// renumber those after it.
TEST_CASE("the registered method table is the exact text, byte for byte") {
    // Each method line: declaration, its run of tabs, and its comment.
    struct Line {
        const char* declaration;
        int tabs;
        const char* comment;
    };
    // Two comments break the pattern and belong to the exact bytes: the one for CheckOSWinNT says
    // CheckOSNT, and the one for WaitTimer has a tab after its dashes. Evening them out would make
    // the comparison fail.
    const Line methods[] = {
        {"ChangeDisplaySettings object me, int w, int h, int bpp", 1, "-- ChangeDisplaySettings"},
        {"CheckDisplaySettings object me, int w, int h, int bpp", 1, "-- CheckDisplaySettings"},
        {"GetDisplaySettings object me", 7, "-- GetDisplaySettings"},
        {"CopyFile object me, string srcfname, string dstfname", 1, "-- CopyFile"},
        {"DeleteFile object me, string fname", 6, "-- DeleteFile"},
        {"CheckFile object me, string fname", 6, "-- CheckFile"},
        {"GetQTW32Version object me", 8, "-- GetQTW32Version"},
        {"GetQTW16Version object me", 8, "-- GetQTW16Version"},
        {"SetCursorPos object me, int x, int y", 5, "-- SetCursorPos"},
        {"ClipCursor object me, int x1, int y1, int x2, int y2", 1, "-- ClipCursor"},
        {"GetOSVersion object me", 9, "-- GetOSVersion"},
        {"CheckOSWinNT object me", 9, "-- CheckOSNT"},
        {"GetStageWindowHandle object me", 7, "-- GetStageWindowHandle"},
        {"SetTimer object me, int id, int ticks", 5, "-- SetTimer"},
        {"KillTimer object me, int id", 7, "-- KillTimer"},
        {"WaitTimer object me", 9, "--\tWaitTimer"},
    };
    std::string expected = "xtra Widget\nnew object me\n-- Template handlers --\n";
    for (const Line& line : methods) {
        expected += line.declaration;
        expected.append(line.tabs, '\t');
        expected += line.comment;
        expected += '\n';
    }
    // Checks the rows above before the module is asked, so that a slip in them shows here and not
    // as a difference in the module's table.
    REQUIRE(expected.size() == 958);

    Fixture f;
    Instance* registrar = f.host.Create(kRegistrarClassId);
    void* object = nullptr;
    REQUIRE(f.host.GetInterface(registrar, &kRegistrarClassId, &kRegisterInterfaceId, &object) == 0);
    REQUIRE(Host::Register(object, &f.host.registry, 0x5EED) == 0);
    REQUIRE(f.host.registry.entry.puts.size() == 1);
    const RegistryEntry::Put& put = f.host.registry.entry.puts[0];
    CHECK(put.key == "msgTable");
    CHECK(put.text.size() == 958);
    CHECK(put.text == expected);
    CHECK(put.text.find('\r') == std::string::npos);
    // The last 13 bytes are two dashes, a tab, the nine letters of WaitTimer and the line feed:
    // the text ends with its line finished and no zero byte counted in.
    CHECK(put.text.substr(put.text.size() - 13) == "--\tWaitTimer\n");
    Host::Release(object);
    f.host.Destroy(registrar);
}
