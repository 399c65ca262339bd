// Interface objects: small records the module allocates through the owning
// instance's host allocator, reference-counted, each holding references on
// its owner so that the instance outlives them.
#pragma once

#include "widget/layout.h"

namespace widget {

typedef Status(WIDGET_CALL* InitHook)(InterfaceObject* object);
typedef void(WIDGET_CALL* ObjectDestroyHook)(InterfaceObject* object);

// One per interface kind, constant for the module's life. The operation table
// comes first, so an object's table pointer leads back to its kind.
struct InterfaceKind {
    InterfaceOps ops;
    InitHook init;
    ObjectDestroyHook destroy;
};

// Interface objects made and not yet freed.
uint32_t LiveObjectCount();

InterfaceObject* NewInterfaceObject(InstanceHeader* owner, uint32_t size, InitHook init,
                                    const InterfaceOps* table, Status* status);

// The creation function shared by both kinds.
Status CreateInterfaceObject(InstanceHeader* instance, const InterfaceKind& kind, InterfaceObject** out);

// Entries 0-2 of every table.
Status WIDGET_CALL ObjectQueryInterface(InterfaceObject* object, const GUID* iid, void** out);
uint32_t WIDGET_CALL ObjectAddRef(InterfaceObject* object);
uint32_t WIDGET_CALL ObjectRelease(InterfaceObject* object);

// Hooks for kinds that need none of their own.
Status WIDGET_CALL InitNothing(InterfaceObject* object);
void WIDGET_CALL DestroyNothing(InterfaceObject* object);

}  // namespace widget
