// The module boundary: the class catalogue, its walk, and the exported entry points.
#pragma once

#include "widget/objects.h"

namespace widget {

typedef Status (*ClassVisitor)(const GUID* classId, uint32_t classVersion, uint32_t instanceSize,
                               CreateHook create, DestroyHook destroy, void* user);
typedef Status (*InterfaceVisitor)(const GUID* classId, uint32_t classVersion, const GUID* interfaceId,
                                   uint32_t interfaceVersion, CreationFunction create, void* user);

// Walks the catalogue in its fixed order; a nonzero visitor result ends the walk.
Status EnumerateClasses(const GUID* filter, ClassVisitor classVisitor, InterfaceVisitor interfaceVisitor,
                        void* user);

extern "C" {
Status WIDGET_CALL DllGetClassInfo(HostAllocator* allocator, ClassInfoRecord** out);
Status WIDGET_CALL DllGetClassForm(const GUID* classId, uint32_t* instanceSize, CreateHook* create,
                                   DestroyHook* destroy);
Status WIDGET_CALL DllGetInterface(InstanceHeader* instance, const GUID* classId, const GUID* interfaceId,
                                   InterfaceObject** out);
Status WIDGET_CALL DllGetClassObject(const GUID* classId, const GUID* interfaceId, void** out);
Status WIDGET_CALL DllCanUnloadNow();
BOOL WIDGET_CALL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
}

}  // namespace widget
