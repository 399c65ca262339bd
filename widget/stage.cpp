#include "handlers.h"

Status GetStageWindowHandleMethod(InterfaceObject*, CallInfo*) {
    return kStatusOk;
}

Status SetTimerMethod(InterfaceObject*, CallInfo*) {
    return kStatusOk;
}

Status KillTimerMethod(InterfaceObject*, CallInfo*) {
    return kStatusOk;
}

Status WaitTimerMethod(InterfaceObject*, CallInfo*) {
    return kStatusOk;
}
