/*
 * Creates interface objects in the owner's host allocator and frees them when their count reaches
 * zero. CreateInterfaceObject goes through NewInterfaceObject to the kind's init hook; the last
 * ObjectRelease finds the destroy hook through the object's table pointer. Each counted reference
 * holds one on the owner, and the object's existence holds one more.
 */
#include "widget/objects.h"

namespace widget {

namespace {

// Plain counter: the host calls the module from one thread at a time.
uint32_t g_liveObjects = 0;

// Every object's table is the `ops` of its kind's record.
const InterfaceKind& KindOf(const InterfaceObject* object) {
    // The cast below needs ops at offset 0 and a table that lies inside an InterfaceKind, not one
    // standing alone.
    static_assert(offsetof(InterfaceKind, ops) == 0, "the operation table comes first");
    return *reinterpret_cast<const InterfaceKind*>(object->ops);
}

}  // namespace

uint32_t LiveObjectCount() {
    return g_liveObjects;
}

InterfaceObject* NewInterfaceObject(InstanceHeader* owner, uint32_t size, InitHook init,
                                    const InterfaceOps* table, Status* status) {
    HostAllocator* allocator = owner->allocator;
    auto* object = static_cast<InterfaceObject*>(allocator->ops->Allocate(allocator, size));
    if (object == nullptr) {
        *status = kNoMemory;
        return nullptr;
    }
    object->ops = table;
    object->owner = owner;
    object->referenceCount = 1;
    // One reference for the object's life, one for the interface returned. After one ObjectAddRef
    // the owner carries three; two ObjectRelease calls give back one, then two.
    owner->ops->AddRef(owner);
    owner->ops->AddRef(owner);
    ++g_liveObjects;
    *status = init(object);
    return object;
}

Status CreateInterfaceObject(InstanceHeader* instance, const InterfaceKind& kind, InterfaceObject** out) {
    Status status = kStatusOk;
    InterfaceObject* object =
        NewInterfaceObject(instance, sizeof(InterfaceObject), kind.init, &kind.ops, &status);
    if (object == nullptr) {
        *out = nullptr;
        return kNoMemory;
    }
    if (status != kStatusOk) {
        // A failed init still leaves a counted object, so this release runs destroy, frees the
        // memory and returns both owner references.
        object->ops->Release(object);
        *out = nullptr;
        return status;
    }
    *out = object;
    return status;
}

Status WIDGET_CALL ObjectQueryInterface(InterfaceObject* object, const GUID* iid, void** out) {
    InstanceHeader* owner = object->owner;
    return owner->ops->QueryInterface(owner, iid, out);
}

uint32_t WIDGET_CALL ObjectAddRef(InterfaceObject* object) {
    InstanceHeader* owner = object->owner;
    owner->ops->AddRef(owner);
    return ++object->referenceCount;
}

uint32_t WIDGET_CALL ObjectRelease(InterfaceObject* object) {
    InstanceHeader* owner = object->owner;
    uint32_t count = --object->referenceCount;
    if (count == 0) {
        KindOf(object).destroy(object);
        // The allocator is reached through the owner, so the memory goes back before the owner's
        // references do.
        owner->allocator->ops->Free(owner->allocator, object);
        --g_liveObjects;
        owner->ops->Release(owner);  // the reference for the object's own life
    }
    owner->ops->Release(owner);  // the reference the released interface held
    return count;
}

Status WIDGET_CALL InitNothing(InterfaceObject*) {
    return kStatusOk;
}

void WIDGET_CALL DestroyNothing(InterfaceObject*) {}

}  // namespace widget
