#include "handlers.h"

Status GetQTW32VersionMethod(InterfaceObject*, CallInfo*) {
    return kStatusOk;
}

Status GetQTW16VersionMethod(InterfaceObject*, CallInfo*) {
    return kStatusOk;
}
