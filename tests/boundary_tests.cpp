// Registration with the host, and a whole host session, through the built
// module file.
#include <doctest.h>

#include <cstring>
#include <string>
#include <vector>

#include "module_under_test.h"
#include "standin.h"

using namespace host;

namespace {

// A GUID is 16 bytes without padding, so comparing the bytes compares the identifiers.
bool Same(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

}  // namespace

TEST_CASE("registration stores the method table under msgTable") {
    struct Case {
        std::string name;
        Status addStatus;
        Status putStatus;
        int calls;
        Status expected;
    };
    // The two failures carry different codes, so a wrong expected status shows when Register hands
    // back some other failure than the one it met.
    const Case cases[] = {
        {"both succeed", 0, 0, 1, 0},
        {"twice", 0, 0, 2, 0},
        {"AddEntry fails", static_cast<Status>(0x80040101u), 0, 1, static_cast<Status>(0x80040101u)},
        {"PutValue fails", 0, static_cast<Status>(0x80040102u), 1, static_cast<Status>(0x80040102u)},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Fixture f;
        Registry& registry = f.host.registry;
        registry.addStatus = c.addStatus;
        registry.entry.putStatus = c.putStatus;
        Instance* instance = f.host.Create(kRegistrarClassId);
        // The registrar's create hook leaves the instance as the host filled it.
        CHECK(ChangedWords(instance->asFilled, instance->Bytes()) == std::vector<size_t>{});
        void* object = nullptr;
        REQUIRE(f.host.GetInterface(instance, &kRegistrarClassId, &kRegisterInterfaceId, &object) == 0);

        // Each call gets a context of its own, 0xC0DE0000 and then 0xC0DE0001 in the "twice" case,
        // so the checks below can tell the AddEntry calls apart and see that they came in order.
        for (int k = 0; k < c.calls; ++k) CHECK(Host::Register(object, &registry, 0xC0DE0000u + k) == c.expected);

        REQUIRE(registry.adds.size() == static_cast<size_t>(c.calls));
        for (int k = 0; k < c.calls; ++k) {
            CHECK(registry.adds[k].context == 0xC0DE0000u + k);
            CHECK(Same(registry.adds[k].classId, kScriptClassId));
            CHECK(Same(registry.adds[k].interfaceId, kScriptInterfaceId));
        }
        // After a failed AddEntry there is no entry to write to, so no put is expected. A refused
        // PutValue still counts as one, because the call was made.
        const size_t puts = c.addStatus != 0 ? 0 : static_cast<size_t>(c.calls);
        REQUIRE(registry.entry.puts.size() == puts);
        for (const RegistryEntry::Put& put : registry.entry.puts) {
            CHECK(put.kind == 9);
            CHECK(put.flags == 0);
            CHECK(put.key == "msgTable");
            CHECK(put.text.size() == 958);
            CHECK(put.data == registry.entry.puts[0].data);  // the one table the module holds
        }
        // The entry stays with the host, and the instance is not touched, by
        // Register nor by the destroy hook.
        CHECK(registry.entry.counts.releases == 0);
        CHECK(registry.counts.releases == 0);
        CHECK(ChangedWords(instance->asFilled, instance->Bytes()) == std::vector<size_t>{});

        Host::Release(object);
        // The instance's record is still read after this: the last check compares the bytes kept
        // in afterDestroy with those the host filled in at creation.
        f.host.Destroy(instance);
        CHECK(ChangedWords(instance->asFilled, instance->afterDestroy) == std::vector<size_t>{});
    }
}

// Plays one session from loading the module to letting it go, and looks for leftovers at three
// points: while interface objects are out, once they and the instances are gone, and after the
// inner scope has taken the host and the module down.
TEST_CASE("a whole host session leaves nothing behind") {
    // Declared outside the inner scope so that its blocks can still be counted when the module is
    // gone.
    Allocator allocator;
    int scriptRefs = 0;
    {
        Module module(ModulePath());
        REQUIRE(module.Loaded());
        CHECK(module.canUnloadNow() == 0);

        void* info = nullptr;
        REQUIRE(module.getClassInfo(&allocator, &info) == 0);
        // The class information was allocated through the allocator passed in, so the caller gives
        // it back there; left out, it would show in the LiveBlocks check at the very end.
        allocator.Free(info);

        // Declared after the module and therefore destroyed before it, so the host never outlives
        // the code it was built on.
        Host host(module);
        Instance* registrar = host.Create(kRegistrarClassId);
        Instance* script = host.Create(kScriptClassId);
        REQUIRE(registrar != nullptr);
        REQUIRE(script != nullptr);

        void* registerObject = nullptr;
        REQUIRE(host.GetInterface(registrar, &kRegistrarClassId, &kRegisterInterfaceId, &registerObject) == 0);
        CHECK(Host::Register(registerObject, &host.registry, 1) == 0);
        CHECK(host.registry.entry.puts.size() == 1);

        void* scriptObject = nullptr;
        REQUIRE(host.GetInterface(script, &kScriptClassId, &kScriptInterfaceId, &scriptObject) == 0);
        // One value is enough for all five calls: the four methods declare nothing beyond "object
        // me", and 99 lies above the last method number, 16, so it takes the path of an unknown
        // selector.
        std::vector<Value> args = {host.callback.values.Integer(0)};
        for (uint32_t selector : {Selector("new"), Selector("GetOSVersion"), Selector("CheckOSWinNT"),
                                  Selector("GetDisplaySettings"), 99u}) {
            CallRecord call = Host::NewCall(selector, args.data());
            Host::Call(scriptObject, &call);
        }
        CHECK(module.canUnloadNow() == kObjectsAlive);
        CHECK(Host::Release(registerObject) == 0);
        CHECK(Host::Release(scriptObject) == 0);
        // Both instances still exist here, and yet the module may go: it is the interface objects,
        // not the instances, that keep it loaded.
        CHECK(module.canUnloadNow() == 0);
        host.Destroy(script);
        host.Destroy(registrar);

        CHECK(host.allocator.LiveBlocks() == 0);
        CHECK(host.allocator.badFrees == 0);
        CHECK(registrar->counts.refs == 1);
        CHECK(script->counts.refs == 1);
        CHECK(host.callback.values.counts.refs == 1);
        CHECK(host.callback.values.Balanced());
        for (const HeldInterface& held : host.callback.held) CHECK(held.counts.refs == 1);
        // Copied out while the callback still exists, since the host that holds it ends with this
        // scope.
        scriptRefs = host.callback.counts.refs;
    }
    CHECK(scriptRefs == 1);
    CHECK(allocator.LiveBlocks() == 0);
}
