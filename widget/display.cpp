#include "handlers.h"

Status ChangeDisplaySettingsMethod(InterfaceObject*, CallInfo*) {
    return kStatusOk;
}

Status CheckDisplaySettingsMethod(InterfaceObject*, CallInfo*) {
    return kStatusOk;
}

Status GetDisplaySettingsMethod(InterfaceObject*, CallInfo*) {
    return kStatusOk;
}
