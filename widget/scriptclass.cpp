// The instance a Lingo script creates: made, it takes the seven host
// interfaces a script's object holds, each query made whatever the others
// answered; destroyed, it gives back the ones it got.
#include "widget/scriptclass.h"

#include "widget/dispatch.h"
#include "widget/guids.h"

namespace widget {

namespace {

// Asks for words [first, last) in order; every query is made whatever the
// earlier ones gave, and a refused one leaves its word null. Returns the
// status of the group's last failed query, which the caller disregards.
Status QueryGroup(HostCallback* callback, void** words, int first, int last) {
    Status groupStatus = kStatusOk;
    for (int k = first; k < last; ++k) {
        Status status = callback->ops->QueryInterface(callback, &ids::kScriptHostInterfaces[k], &words[k]);
        if (status != kStatusOk) {
            words[k] = nullptr;
            groupStatus = status;
        }
    }
    return groupStatus;
}

}  // namespace

const InterfaceKind kScriptInterfaceKind = {
    {ObjectQueryInterface, ObjectAddRef, ObjectRelease, Call},
    InitNothing,
    DestroyNothing,
};

Status WIDGET_CALL ScriptClassCreate(InstanceHeader* instance) {
    void** words = ScriptInstanceOf(instance)->interfaces;
    HostCallback* callback = instance->callback;
    QueryGroup(callback, words, 0, 3);
    QueryGroup(callback, words, 3, 5);
    QueryGroup(callback, words, 5, 7);
    return kStatusOk;  // the instance is made even without any host interface
}

void WIDGET_CALL ScriptClassDestroy(InstanceHeader* instance) {
    void** words = ScriptInstanceOf(instance)->interfaces;
    for (int k = 0; k < kScriptClassInterfaces; ++k) {
        if (words[k] != nullptr) {
            auto* held = static_cast<Unknown*>(words[k]);
            held->ops->Release(held);
            words[k] = nullptr;
        }
    }
}

Status WIDGET_CALL CreateScriptInterface(InstanceHeader* instance, InterfaceObject** out) {
    return CreateInterfaceObject(instance, kScriptInterfaceKind, out);
}

}  // namespace widget
