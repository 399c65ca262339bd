// The registration class: it tells the host which class carries the scripting
// interface and hands over the method table.
#pragma once

#include "widget/objects.h"

namespace widget {

Status WIDGET_CALL RegistrarClassCreate(InstanceHeader* instance);
void WIDGET_CALL RegistrarClassDestroy(InstanceHeader* instance);
Status WIDGET_CALL CreateRegisterInterface(InstanceHeader* instance, InterfaceObject** out);
Status WIDGET_CALL Register(InterfaceObject* self, HostRegistry* registry, uint32_t context);

extern const InterfaceKind kRegisterInterfaceKind;
extern const char kMethodTableKey[];

}  // namespace widget
