// Interface objects: the references they hold on their owner, QueryInterface
// passed to the owner, and creation when memory or the init hook fails.
// Driven through the built module file as the host drives it; the path that
// no interface kind takes is in objects_hooks_tests.cpp.
#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/module_under_test.h"
#include "host/standin.h"

// The module's own headers name some constants as the host does: the tests
// through the module file spell out the host's.
using namespace host;

namespace {

struct KindCase {
    std::string name;
    const GUID* classId;
    const GUID* interfaceId;
};
const KindCase kKinds[] = {
    {"RegisterInterface", &kRegistrarClassId, &kRegisterInterfaceId},
    {"ScriptInterface", &kScriptClassId, &kScriptInterfaceId},
};

}  // namespace

TEST_CASE("an interface object holds one owner reference per host reference, plus one for its life") {
    for (const KindCase& kind : kKinds) {
        CAPTURE(kind.name);
        Fixture f;
        Instance* instance = f.host.Create(*kind.classId);
        REQUIRE(instance != nullptr);
        const int ownerRefs = instance->counts.refs;
        REQUIRE(f.module.canUnloadNow() == 0);

        void* object = nullptr;
        REQUIRE(f.host.GetInterface(instance, kind.classId, kind.interfaceId, &object) == 0);
        REQUIRE(object != nullptr);
        CHECK(ObjectCount(object) == 1);
        CHECK(ObjectOwner(object) == instance->Header());
        CHECK(instance->counts.refs == ownerRefs + 2);
        CHECK(f.host.allocator.allocationSizes.back() == 3 * host::kWord);
        CHECK(f.host.allocator.LiveBlocks() == 1);
        CHECK(f.module.canUnloadNow() == host::kObjectsAlive);

        // AddRef/Release pairs move the owner by one each.
        struct Step {
            bool addRef;
            uint32_t count;
            int ownerDelta;
        };
        const Step steps[] = {{true, 2, 3}, {true, 3, 4}, {false, 2, 3}, {false, 1, 2}};
        for (const Step& step : steps) {
            uint32_t count = step.addRef ? Host::AddRef(object) : Host::Release(object);
            CHECK(count == step.count);
            CHECK(instance->counts.refs == ownerRefs + step.ownerDelta);
            CHECK(f.host.allocator.freed.empty());
        }

        // The last Release frees once through the host allocator and drops both owner
        // references, only after the free: the owner keeps its allocator alive till then.
        instance->freedAtRelease.clear();
        CHECK(Host::Release(object) == 0);
        CHECK(f.host.allocator.freed == std::vector<void*>{object});
        CHECK(instance->freedAtRelease == std::vector<size_t>{1, 1});
        CHECK(f.host.allocator.badFrees == 0);
        CHECK(f.host.allocator.LiveBlocks() == 0);
        CHECK(instance->counts.refs == ownerRefs);
        CHECK(f.module.canUnloadNow() == 0);
        f.host.Destroy(instance);
    }
}

TEST_CASE("several objects on one instance are counted until the last is gone") {
    Fixture f;
    Instance* instance = f.host.Create(kScriptClassId);
    void* a = nullptr;
    void* b = nullptr;
    REQUIRE(f.host.GetInterface(instance, &kScriptClassId, &kScriptInterfaceId, &a) == 0);
    REQUIRE(f.host.GetInterface(instance, &kScriptClassId, &kScriptInterfaceId, &b) == 0);
    CHECK(a != b);
    CHECK(instance->counts.refs == 1 + 4);
    Host::Release(a);
    CHECK(f.module.canUnloadNow() == host::kObjectsAlive);
    Host::Release(b);
    CHECK(f.module.canUnloadNow() == 0);
    CHECK(instance->counts.refs == 1);
    f.host.Destroy(instance);
}

TEST_CASE("allocator failure: no memory, null out pointer, no reference taken") {
    for (const KindCase& kind : kKinds) {
        CAPTURE(kind.name);
        Fixture f;
        Instance* instance = f.host.Create(*kind.classId);
        f.host.allocator.failAllocations = true;
        void* object = kJunkPointer;
        CHECK(f.host.GetInterface(instance, kind.classId, kind.interfaceId, &object) == host::kNoMemory);
        CHECK(object == nullptr);
        CHECK(instance->counts.addRefs == 0);
        CHECK(instance->counts.releases == 0);
        CHECK(f.module.canUnloadNow() == 0);
        f.host.Destroy(instance);
    }
}

TEST_CASE("QueryInterface on an interface object answers exactly what its owner answers") {
    struct Case {
        Status ownerStatus;
        void* ownerAnswer;
    };
    const Case cases[] = {{0, reinterpret_cast<void*>(0x1234)}, {host::kNoMemory, nullptr}, {-1, kJunkPointer}};
    for (const KindCase& kind : kKinds) {
        for (const Case& c : cases) {
            CAPTURE(kind.name);
            Fixture f;
            Instance* instance = f.host.Create(*kind.classId);
            void* object = nullptr;
            REQUIRE(f.host.GetInterface(instance, kind.classId, kind.interfaceId, &object) == 0);
            instance->queryStatus = c.ownerStatus;
            instance->queryAnswer = c.ownerAnswer;
            void* out = nullptr;
            // Not even its own interface ID is answered by the object itself.
            CHECK(Host::QueryInterface(object, kind.interfaceId, &out) == c.ownerStatus);
            CHECK(out == c.ownerAnswer);
            CHECK(instance->lastQuery == kind.interfaceId);
            CHECK(instance->lastQueryOut == &out);
            Host::Release(object);
            f.host.Destroy(instance);
        }
    }
}
