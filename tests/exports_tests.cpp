// The module's exports: class information, class forms, interfaces by class
// and interface ID, and class objects, through the built module file.
#include <doctest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/module_under_test.h"
#include "host/standin.h"

using namespace host;

namespace {

// A well-formed ID that matches none of the module's classes or interfaces, for the lookups that
// must fail.
const GUID kUnknownId = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

// A GUID is 16 bytes without padding, so comparing the raw bytes compares the value.
bool Same(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// The host's view of one 40-byte class information row.
struct Row {
    // Two IDs of 16 bytes and two versions of 4 make the 40 bytes. Every member is aligned to 4,
    // so no padding comes between them, and the order must stay as it is because the module's raw
    // memory is read through this type.
    GUID classId;
    uint32_t classVersion;
    GUID interfaceId;
    uint32_t interfaceVersion;
};
static_assert(sizeof(Row) == 40, "class information row");

}  // namespace

TEST_CASE("class information: one exact allocation holding five rows") {
    Fixture f;
    // The junk value makes a call that reports success without setting the pointer show up below.
    void* out = kJunkPointer;
    REQUIRE(f.module.getClassInfo(&f.host.allocator, &out) == 0);
    // Five rows of 40 bytes make 200, and the single entry shows that they came in one allocation,
    // which one Free can therefore give back.
    CHECK(f.host.allocator.allocationSizes == std::vector<uint32_t>{200});
    REQUIRE(out != nullptr);
    const Row* rows = static_cast<const Row*>(out);
    struct Expected {
        const GUID* classId;
        const GUID* interfaceId;
    };
    // The rows come in pairs, each class first with the class-factory ID and then with its own
    // interface.
    const Expected expected[] = {
        {&kRegistrarClassId, &kClassFactoryId},
        {&kRegistrarClassId, &kRegisterInterfaceId},
        {&kScriptClassId, &kClassFactoryId},
        {&kScriptClassId, &kScriptInterfaceId},
    };
    for (int k = 0; k < 4; ++k) {
        CAPTURE(k);
        CHECK(Same(rows[k].classId, *expected[k].classId));
        CHECK(rows[k].classVersion == 1);
        CHECK(Same(rows[k].interfaceId, *expected[k].interfaceId));
        CHECK(rows[k].interfaceVersion == 1);
    }
    // The fifth row closes the list with null IDs, by which a reader knows where to stop. Its
    // versions are left unchecked.
    CHECK(Same(rows[4].classId, kNullId));
    CHECK(Same(rows[4].interfaceId, kNullId));
    // The array is the host's from now on: the module frees nothing.
    CHECK(f.host.allocator.freed.empty());
    f.host.allocator.Free(out);
}

TEST_CASE("class information without memory") {
    Fixture f;
    f.host.allocator.failAllocations = true;
    void* out = kJunkPointer;
    CHECK(f.module.getClassInfo(&f.host.allocator, &out) == kNoMemory);
    // On failure the pointer is cleared, unlike in the calls below that leave their outputs
    // untouched, so the caller cannot free a junk address.
    CHECK(out == nullptr);
    // One attempt at the full size, with no second try for less.
    CHECK(f.host.allocator.allocationSizes == std::vector<uint32_t>{200});
}

TEST_CASE("class forms") {
    Fixture f;
    const GUID* registrar = &kRegistrarClassId;
    struct Case {
        std::string name;
        const GUID* classId;
        Status status;
        // Multiplied by kWord before the comparison, as the module answers in bytes.
        uint32_t size;        // in words of the instance
        const GUID* sameAs;   // the class whose hooks are expected
    };
    const Case cases[] = {
        {"registrar", &kRegistrarClassId, 0, 7, registrar},
        {"script", &kScriptClassId, 0, 14, &kScriptClassId},
        {"null class ID gives the first class", nullptr, 0, 7, registrar},
        {"unknown class", &kUnknownId, kNoClass, 0, nullptr},
        {"class-factory ID is not a class", &kClassFactoryId, kNoClass, 0, nullptr},
    };
    // The forms of the two real classes are fetched first, as the measure for every row. The
    // checks after them make sure that the two differ, or a row given the wrong class's hooks
    // would pass.
    ClassForm registrarForm;
    REQUIRE(f.module.getClassForm(&kRegistrarClassId, &registrarForm.size, &registrarForm.create,
                                  &registrarForm.destroy) == 0);
    ClassForm scriptForm;
    REQUIRE(f.module.getClassForm(&kScriptClassId, &scriptForm.size, &scriptForm.create, &scriptForm.destroy) == 0);
    // The inner parentheses hand doctest a plain bool, so it does not have to take apart and print
    // function pointers.
    CHECK((registrarForm.create != scriptForm.create));
    CHECK((registrarForm.destroy != scriptForm.destroy));

    for (const Case& c : cases) {
        CAPTURE(c.name);
        // The outputs start with recognisable junk, so a failing call that wrote to any of them
        // would be caught.
        uint32_t size = 0xA5A5A5A5u;
        auto create = reinterpret_cast<CreateHookFn>(kJunkPointer);
        auto destroy = reinterpret_cast<DestroyHookFn>(kJunkPointer);
        CHECK(f.module.getClassForm(c.classId, &size, &create, &destroy) == c.status);
        if (c.status != 0) {
            CHECK(size == 0xA5A5A5A5u);  // untouched
            CHECK(reinterpret_cast<void*>(create) == kJunkPointer);
            CHECK(reinterpret_cast<void*>(destroy) == kJunkPointer);
            continue;
        }
        // Compares addresses, not IDs, which works because the rows hold the very pointer that
        // registrar holds.
        const ClassForm& want = c.sameAs == registrar ? registrarForm : scriptForm;
        CHECK(size == c.size * kWord);
        CHECK((create == want.create));
        CHECK((destroy == want.destroy));
    }
}

TEST_CASE("interfaces by class and interface ID") {
    struct Case {
        std::string name;
        const GUID* instanceClass;
        const GUID* classId;
        const GUID* interfaceId;
        Status status;
    };
    // A null class ID searches by interface alone, whichever class that belongs to. The
    // class-factory ID appears in the class information but is refused here.
    const Case cases[] = {
        {"registrar, RegisterInterface", &kRegistrarClassId, &kRegistrarClassId, &kRegisterInterfaceId, 0},
        {"script, ScriptInterface", &kScriptClassId, &kScriptClassId, &kScriptInterfaceId, 0},
        {"null class ID finds ScriptInterface", &kScriptClassId, nullptr, &kScriptInterfaceId, 0},
        {"null class ID finds RegisterInterface", &kRegistrarClassId, nullptr, &kRegisterInterfaceId, 0},
        {"script with RegisterInterface", &kScriptClassId, &kScriptClassId, &kRegisterInterfaceId, kNoInterface},
        {"registrar with ScriptInterface", &kRegistrarClassId, &kRegistrarClassId, &kScriptInterfaceId, kNoInterface},
        {"class-factory ID", &kScriptClassId, &kScriptClassId, &kClassFactoryId, kNoInterface},
        {"unknown class", &kScriptClassId, &kUnknownId, &kScriptInterfaceId, kNoInterface},
        {"unknown interface", &kScriptClassId, nullptr, &kUnknownId, kNoInterface},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // A new fixture for each row, so the allocation list and the reference counts start clean
        // and a refused row can expect nothing in them.
        Fixture f;
        Instance* instance = f.host.Create(*c.instanceClass);
        REQUIRE(instance != nullptr);
        void* object = kJunkPointer;
        CHECK(f.host.GetInterface(instance, c.classId, c.interfaceId, &object) == c.status);
        if (c.status != 0) {
            CHECK(object == kJunkPointer);  // untouched
            CHECK(f.host.allocator.allocationSizes.empty());
            // A refusal must not keep a reference to the instance, since the caller gets no object
            // through which it could be released.
            CHECK(instance->counts.addRefs == 0);
        } else {
            REQUIRE(object != nullptr);
            // The object arrives with one reference, the caller's, so the single Release below
            // ends it and the module can unload again.
            CHECK(ObjectCount(object) == 1);
            CHECK(ObjectOwner(object) == instance->Header());
            CHECK(f.module.canUnloadNow() == kObjectsAlive);
            Host::Release(object);
        }
        CHECK(f.module.canUnloadNow() == 0);
        f.host.Destroy(instance);
    }
}

TEST_CASE("class objects are never offered") {
    Fixture f;
    void* out = kJunkPointer;
    // With a null output pointer the call must refuse before it writes anything.
    CHECK(f.module.getClassObject(nullptr, nullptr, nullptr) == kNoClass);
    CHECK(f.module.getClassObject(&kScriptClassId, &kClassFactoryId, &out) == kNoClass);
    CHECK(f.module.getClassObject(&kRegistrarClassId, &kRegisterInterfaceId, &out) == kNoClass);
    // One check serves both calls above, since neither may write to out.
    CHECK(out == kJunkPointer);
}
