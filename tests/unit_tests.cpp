// The module's code linked in directly: the small runtime, and the paths of
// object creation that no interface kind of the module takes on its own.
#include <doctest.h>

#include <climits>
#include <cstring>
#include <string>

#include "exports.h"
#include "objects.h"
#include "rt.h"
#include "standin.h"

TEST_CASE("bounded formatting") {
    // Each row formats into a guarded buffer of the given size.
    char buffer[72];
    struct Row {
        const char* name;
        size_t size;
        bool fitted;
        std::string text;
        const char* expected;
        bool expectFitted;
    };
    // Refills the buffer before formatting, so that a byte written past size shows up as something
    // other than X. The text returned ends at the first terminator.
    auto run = [&](size_t size, auto... args) {
        std::memset(buffer, 'X', sizeof buffer);
        bool fitted = rt::Format(buffer, size, args...);
        return std::make_pair(fitted, std::string(buffer));
    };
    // The call to run is an argument and has finished before this body starts, so buffer still
    // holds that row's bytes. Both sizes in a row must agree and stay below 72, or the guard byte
    // checked is the wrong one.
    auto row = [&](const char* name, size_t size, std::pair<bool, std::string> r, const char* expected,
                   bool expectFitted) {
        CAPTURE(std::string(name));
        CHECK(r.second == expected);
        CHECK(r.first == expectFitted);
        CHECK(buffer[size] == 'X');  // nothing written past the given size
    };
    row("three numbers", 64, run(64, "%d,%d,%d", 640, 480, 8), "640,480,8", true);
    row("extremes of %d", 64, run(64, "%d %ld", INT_MIN, INT_MAX), "-2147483648 2147483647", true);
    row("unsigned", 64, run(64, "%lu,%u", 4294967295u, 0u), "4294967295,0", true);
    row("texts and percent", 64, run(64, "%s\\%s 100%%", "C:\\W", "x.ini"), "C:\\W\\x.ini 100%", true);
    // Five characters and the terminator take exactly 6 bytes; with 5 the text is dropped whole,
    // not cut.
    row("exactly fills", 6, run(6, "%s", "abcde"), "abcde", true);
    row("one byte too long leaves empty text", 5, run(5, "%s", "abcde"), "", false);
}

TEST_CASE("bounded copy cuts and terminates") {
    char buffer[8];
    std::memset(buffer, 'X', sizeof buffer);
    // Size 4 leaves room for three characters and the terminator. The result is false because text
    // was lost, yet "abc" is kept, where rt::Format would leave nothing.
    CHECK_FALSE(rt::CopyText(buffer, 4, "abcdef"));
    CHECK(std::string(buffer) == "abc");
    CHECK(buffer[4] == 'X');
    CHECK(rt::CopyText(buffer, 4, "abc"));
    CHECK(std::string(buffer) == "abc");
}

namespace {

// Not reset anywhere, so the check for exactly 1 holds only while a single test creates this kind,
// once.
int g_destroyed = 0;
Status WIDGET_CALL RefuseInit(InterfaceObject*) {
    return static_cast<Status>(0x80040077u);
}
void WIDGET_CALL CountDestroy(InterfaceObject*) {
    ++g_destroyed;
}
// The first three entries are the module's own functions, so the release after the refusal takes
// the real path. The last is null because this test calls no method on the object.
const InterfaceKind kRefusingKind = {
    {ObjectQueryInterface, ObjectAddRef, ObjectRelease, static_cast<CallOperation>(nullptr)},
    RefuseInit,
    CountDestroy,
};

}  // namespace

TEST_CASE("an object whose init hook fails is released at once") {
    host::Module module;
    module.getClassForm = reinterpret_cast<decltype(module.getClassForm)>(&DllGetClassForm);
    module.getInterface = reinterpret_cast<decltype(module.getInterface)>(&DllGetInterface);
    host::Host h(module);
    host::Instance* instance = h.Create(host::kScriptClassId);
    REQUIRE(instance != nullptr);
    // Read after the instance exists, so the later comparison covers the failed creation alone.
    const uint32_t liveBefore = LiveObjectCount();

    // Starts as a junk pointer, so finding null afterwards proves that the failing call wrote it.
    InterfaceObject* object = reinterpret_cast<InterfaceObject*>(host::kJunkPointer);
    Status status = CreateInterfaceObject(reinterpret_cast<InstanceHeader*>(instance->memory), kRefusingKind, &object);
    CHECK(status == static_cast<Status>(0x80040077u));
    CHECK(object == nullptr);
    CHECK(g_destroyed == 1);
    // One block freed and none live: the object's memory was given back, and not twice.
    CHECK(h.allocator.freed.size() == 1);
    CHECK(h.allocator.LiveBlocks() == 0);
    CHECK(LiveObjectCount() == liveBefore);
    // References taken on the instance must be matched by releases, or the failed object would
    // keep it alive.
    CHECK(instance->counts.addRefs == 2);
    CHECK(instance->counts.releases == 2);
    h.Destroy(instance);
}
