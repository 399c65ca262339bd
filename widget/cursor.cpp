#include "handlers.h"

Status SetCursorPosMethod(InterfaceObject*, CallInfo*) {
    return kStatusOk;
}

Status ClipCursorMethod(InterfaceObject*, CallInfo*) {
    return kStatusOk;
}
