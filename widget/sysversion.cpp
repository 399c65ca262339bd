#include "handlers.h"

Status GetOSVersionMethod(InterfaceObject*, CallInfo*) {
    return kStatusOk;
}

Status CheckOSWinNTMethod(InterfaceObject*, CallInfo*) {
    return kStatusOk;
}
