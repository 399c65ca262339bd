// Interface objects: creation when a kind's init hook fails. No kind the
// module has takes this path, so its code is linked in here, and this program
// loads no module file: one copy of the module and of its live-object count.
#include <doctest.h>

#include <windows.h>

#include "widget/exports.h"
#include "widget/objects.h"
#include "host/standin.h"

namespace {

int g_destroyed = 0;
widget::Status WIDGET_CALL RefuseInit(widget::InterfaceObject*) {
    return static_cast<widget::Status>(0x80040077u);
}
void WIDGET_CALL CountDestroy(widget::InterfaceObject*) {
    ++g_destroyed;
}
const widget::InterfaceKind kRefusingKind = {
    {widget::ObjectQueryInterface, widget::ObjectAddRef, widget::ObjectRelease,
     static_cast<widget::CallOperation>(nullptr)},
    RefuseInit,
    CountDestroy,
};

}  // namespace

TEST_CASE("an object whose init hook fails is released at once") {
    host::Module module;
    module.getClassForm = reinterpret_cast<decltype(module.getClassForm)>(&widget::DllGetClassForm);
    module.getInterface = reinterpret_cast<decltype(module.getInterface)>(&widget::DllGetInterface);
    host::Host h(module);
    host::Instance* instance = h.Create(host::kScriptClassId);
    REQUIRE(instance != nullptr);
    const uint32_t liveBefore = widget::LiveObjectCount();

    widget::InterfaceObject* object = reinterpret_cast<widget::InterfaceObject*>(host::kJunkPointer);
    widget::Status status =
        widget::CreateInterfaceObject(reinterpret_cast<widget::InstanceHeader*>(instance->memory), kRefusingKind, &object);
    CHECK(status == static_cast<widget::Status>(0x80040077u));
    CHECK(object == nullptr);
    CHECK(g_destroyed == 1);
    CHECK(h.allocator.freed.size() == 1);
    CHECK(h.allocator.LiveBlocks() == 0);
    CHECK(widget::LiveObjectCount() == liveBefore);
    CHECK(instance->counts.addRefs == 2);
    CHECK(instance->counts.releases == 2);
    h.Destroy(instance);
}
