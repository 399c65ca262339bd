// End to end: a whole host session on the built module file, from loading it
// through registration and calls to the last release, leaves nothing behind.
#include <doctest.h>

#include <vector>

#include "tests/module_under_test.h"
#include "host/standin.h"

using namespace host;

TEST_CASE("a whole host session leaves nothing behind") {
    // Declared outside the block so that it outlives the module, and its count can be checked
    // after the unloading. It is apart from the host's own allocator.
    Allocator allocator;
    // Carries the callback's count out of the block, because the host that holds it ends there.
    int scriptRefs = 0;
    {
        Module module(ModulePath());
        REQUIRE(module.Loaded());
        CHECK(module.canUnloadNow() == 0);

        void* info = nullptr;
        REQUIRE(module.getClassInfo(&allocator, &info) == 0);
        // The class information belongs to the caller, so it goes back to the allocator that was
        // handed in.
        allocator.Free(info);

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
        std::vector<Value> args = {host.callback.values.Integer(0)};
        // The number 99 stands here without a method name. The answers are not checked, since only
        // what the calls leave behind matters.
        for (uint32_t selector : {Selector("new"), Selector("GetOSVersion"), Selector("CheckOSWinNT"),
                                  Selector("GetDisplaySettings"), 99u}) {
            CallRecord call = Host::NewCall(selector, args.data());
            Host::Call(scriptObject, &call);
        }
        CHECK(module.canUnloadNow() == kObjectsAlive);
        // Both objects must be gone before the module may report that it can unload, and before
        // their instances are destroyed.
        CHECK(Host::Release(registerObject) == 0);
        CHECK(Host::Release(scriptObject) == 0);
        CHECK(module.canUnloadNow() == 0);
        host.Destroy(script);
        host.Destroy(registrar);

        CHECK(host.allocator.LiveBlocks() == 0);
        CHECK(host.allocator.badFrees == 0);
        // The counts are read after Destroy, so Destroy must leave the Instance itself readable.
        // One reference remains; 2 would mean a missing release, 0 one too many.
        CHECK(registrar->counts.refs == 1);
        CHECK(script->counts.refs == 1);
        CHECK(host.callback.values.counts.refs == 1);
        CHECK(host.callback.values.Balanced());
        for (const HeldInterface& held : host.callback.held) CHECK(held.counts.refs == 1);
        scriptRefs = host.callback.counts.refs;
    }
    // Checked out here so that it also covers the end of the block, by which time the host and the
    // module are gone.
    CHECK(scriptRefs == 1);
    CHECK(allocator.LiveBlocks() == 0);
}
