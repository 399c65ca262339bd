#include "widget/registrar.h"

#include "widget/dispatch.h"
#include "widget/guids.h"

namespace widget {

namespace {

// What the host's registry makes of these numbers is its own business.
constexpr uint32_t kTextValueKind = 9;
constexpr uint32_t kValueFlags = 0;

}  // namespace

const char kMethodTableKey[] = "msgTable";

const InterfaceKind kRegisterInterfaceKind = {
    {ObjectQueryInterface, ObjectAddRef, ObjectRelease, Register},
    InitNothing,
    DestroyNothing,
};

Status WIDGET_CALL RegistrarClassCreate(InstanceHeader*) {
    return kStatusOk;
}

void WIDGET_CALL RegistrarClassDestroy(InstanceHeader*) {}

Status WIDGET_CALL CreateRegisterInterface(InstanceHeader* instance, InterfaceObject** out) {
    return CreateInterfaceObject(instance, kRegisterInterfaceKind, out);
}

Status WIDGET_CALL Register(InterfaceObject*, HostRegistry* registry, uint32_t context) {
    RegistryEntry* entry = nullptr;
    Status status = registry->ops->AddEntry(registry, context, &ids::kScriptClass, &ids::kScriptInterface, &entry);
    if (status != kStatusOk) return status;
    // The entry stays with the host: it is not released here.
    return entry->ops->PutValue(entry, kTextValueKind, kMethodTable, kValueFlags, kMethodTableKey);
}

}  // namespace widget
