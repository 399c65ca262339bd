// The registrar class: registration stores the method table with the host,
// and neither it nor the class's hooks touch the instance, through the built
// module file.
#include <doctest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/module_under_test.h"
#include "host/standin.h"

using namespace host;

namespace {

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

        for (int k = 0; k < c.calls; ++k) CHECK(Host::Register(object, &registry, 0xC0DE0000u + k) == c.expected);

        REQUIRE(registry.adds.size() == static_cast<size_t>(c.calls));
        for (int k = 0; k < c.calls; ++k) {
            CHECK(registry.adds[k].context == 0xC0DE0000u + k);
            CHECK(Same(registry.adds[k].classId, kScriptClassId));
            CHECK(Same(registry.adds[k].interfaceId, kScriptInterfaceId));
        }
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
        f.host.Destroy(instance);
        CHECK(ChangedWords(instance->asFilled, instance->afterDestroy) == std::vector<size_t>{});
    }
}
