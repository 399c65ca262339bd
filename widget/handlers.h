// The Lingo methods, one group per source file. Each reads its declared
// arguments, writes exactly one result and returns status 0.
#pragma once

#include "widget/layout.h"

namespace widget {

typedef Status (*MethodHandler)(InterfaceObject* self, CallInfo* call);

// display.cpp
Status ChangeDisplaySettingsMethod(InterfaceObject* self, CallInfo* call);
Status CheckDisplaySettingsMethod(InterfaceObject* self, CallInfo* call);
Status GetDisplaySettingsMethod(InterfaceObject* self, CallInfo* call);
// files.cpp
Status CopyFileMethod(InterfaceObject* self, CallInfo* call);
Status DeleteFileMethod(InterfaceObject* self, CallInfo* call);
Status CheckFileMethod(InterfaceObject* self, CallInfo* call);
// mediaversion.cpp
Status GetQTW32VersionMethod(InterfaceObject* self, CallInfo* call);
Status GetQTW16VersionMethod(InterfaceObject* self, CallInfo* call);
// cursor.cpp
Status SetCursorPosMethod(InterfaceObject* self, CallInfo* call);
Status ClipCursorMethod(InterfaceObject* self, CallInfo* call);
// sysversion.cpp
Status GetOSVersionMethod(InterfaceObject* self, CallInfo* call);
Status CheckOSWinNTMethod(InterfaceObject* self, CallInfo* call);
// stage.cpp
Status GetStageWindowHandleMethod(InterfaceObject* self, CallInfo* call);
Status SetTimerMethod(InterfaceObject* self, CallInfo* call);
Status KillTimerMethod(InterfaceObject* self, CallInfo* call);
Status WaitTimerMethod(InterfaceObject* self, CallInfo* call);

}  // namespace widget
