#include "handlers.h"

Status CopyFileMethod(InterfaceObject*, CallInfo*) {
    return kStatusOk;
}

Status DeleteFileMethod(InterfaceObject*, CallInfo*) {
    return kStatusOk;
}

Status CheckFileMethod(InterfaceObject*, CallInfo*) {
    return kStatusOk;
}
