// The method table the host reads, and Call, through which every Lingo call arrives.
#pragma once

#include "widget/layout.h"

namespace widget {

// The registered text, without its terminating zero.
extern const char kMethodTable[];
constexpr uint32_t kMethodTableLength = 958;

// Entry 3 of ScriptInterface.
Status WIDGET_CALL Call(InterfaceObject* self, CallInfo* call);

}  // namespace widget
