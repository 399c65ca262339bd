// The scripting class: the instance a Lingo script creates, and its ScriptInterface.
#pragma once

#include "widget/objects.h"

namespace widget {

Status WIDGET_CALL ScriptClassCreate(InstanceHeader* instance);
void WIDGET_CALL ScriptClassDestroy(InstanceHeader* instance);
Status WIDGET_CALL CreateScriptInterface(InstanceHeader* instance, InterfaceObject** out);

extern const InterfaceKind kScriptInterfaceKind;

}  // namespace widget
