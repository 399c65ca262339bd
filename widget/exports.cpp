/*
 * Answers the host's questions about which classes and interfaces the module offers, all from one
 * constant catalogue. Each query goes through EnumerateClasses, which hands matching entries to
 * visitor functions; a small record on the caller's stack, passed as the user pointer, carries the
 * answer back. The host can list the classes, get a class's instance size and hooks, and then have
 * an interface object created on an instance. The walk keeps no state between calls.
 */
#include "widget/exports.h"

#include "widget/guids.h"
#include "widget/registrar.h"
#include "widget/scriptclass.h"

namespace widget {

namespace {

// One class paired with one interface. A class with a second interface would need a second entry,
// and its class row would then be listed twice.
struct CatalogueEntry {
    const GUID* classId;
    uint32_t classVersion;
    uint32_t instanceSize;
    CreateHook create;
    DestroyHook destroy;
    const GUID* interfaceId;
    uint32_t interfaceVersion;
    CreationFunction creation;
};

const CatalogueEntry kCatalogue[] = {
    {&ids::kRegistrarClass, 1, sizeof(RegistrarClassInstance), RegistrarClassCreate, RegistrarClassDestroy,
     &ids::kRegisterInterface, 1, CreateRegisterInterface},
    {&ids::kScriptClass, 1, sizeof(ScriptClassInstance), ScriptClassCreate, ScriptClassDestroy,
     &ids::kScriptInterface, 1, CreateScriptInterface},
};

// The first three point at the caller's own variables, which stay untouched when no class matches;
// found tells the two outcomes apart.
struct FormAnswer {
    uint32_t* instanceSize;
    CreateHook* create;
    DestroyHook* destroy;
    bool found;
};

Status WriteForm(const GUID*, uint32_t, uint32_t instanceSize, CreateHook create, DestroyHook destroy,
                 void* user) {
    auto* answer = static_cast<FormAnswer*>(user);
    *answer->instanceSize = instanceSize;
    *answer->create = create;
    *answer->destroy = destroy;
    answer->found = true;
    return 1;  // the first visited class is the answer
}

// creation stays null until an entry matches, and that null is how DllGetInterface recognises a
// failed search.
struct InterfaceSearch {
    const GUID* wanted;
    CreationFunction creation;
};

Status MatchInterface(const GUID*, uint32_t, const GUID* interfaceId, uint32_t, CreationFunction creation,
                      void* user) {
    auto* search = static_cast<InterfaceSearch*>(user);
    // Zero lets the walk go on to the next entry.
    if (!ids::Equal(*interfaceId, *search->wanted)) return 0;
    search->creation = creation;
    return 1;
}

// Counts rows, and writes them too once a cursor is set.
struct RowWriter {
    uint32_t count;
    ClassInfoRecord* cursor;

    void Put(const GUID& classId, uint32_t classVersion, const GUID& interfaceId, uint32_t interfaceVersion) {
        ++count;
        if (cursor == nullptr) return;
        cursor->classId = classId;
        cursor->classVersion = classVersion;
        cursor->interfaceId = interfaceId;
        cursor->interfaceVersion = interfaceVersion;
        ++cursor;
    }
};

// Each class is also listed under the class factory interface, ahead of the row for its own
// interface.
Status ClassRow(const GUID* classId, uint32_t classVersion, uint32_t, CreateHook, DestroyHook, void* user) {
    static_cast<RowWriter*>(user)->Put(*classId, classVersion, ids::kClassFactory, 1);
    return 0;
}

Status InterfaceRow(const GUID* classId, uint32_t classVersion, const GUID* interfaceId, uint32_t interfaceVersion,
                    CreationFunction, void* user) {
    static_cast<RowWriter*>(user)->Put(*classId, classVersion, *interfaceId, interfaceVersion);
    return 0;
}

}  // namespace

Status EnumerateClasses(const GUID* filter, ClassVisitor classVisitor, InterfaceVisitor interfaceVisitor,
                        void* user) {
    for (const CatalogueEntry& entry : kCatalogue) {
        // A null filter lets every entry through.
        if (filter != nullptr && !ids::Equal(*filter, *entry.classId)) continue;
        if (classVisitor != nullptr) {
            Status status = classVisitor(entry.classId, entry.classVersion, entry.instanceSize, entry.create,
                                         entry.destroy, user);
            if (status != 0) return status;
        }
        if (interfaceVisitor != nullptr) {
            Status status = interfaceVisitor(entry.classId, entry.classVersion, entry.interfaceId,
                                             entry.interfaceVersion, entry.creation, user);
            if (status != 0) return status;
        }
    }
    return 0;
}

extern "C" {

Status WIDGET_CALL DllGetClassInfo(HostAllocator* allocator, ClassInfoRecord** out) {
    RowWriter rows{0, nullptr};
    // This first pass has a null cursor and only counts: two classes with two rows each give 4, so
    // the block is 5 records of 40 bytes, 200 in all.
    EnumerateClasses(nullptr, ClassRow, InterfaceRow, &rows);
    // One allocation of the exact size, with a row more for the terminator.
    uint32_t size = static_cast<uint32_t>(sizeof(ClassInfoRecord)) * (rows.count + 1);
    auto* array = static_cast<ClassInfoRecord*>(allocator->ops->Allocate(allocator, size));
    *out = array;
    if (array == nullptr) return kNoMemory;
    rows = RowWriter{0, array};
    // Must visit the same rows as the counting pass, or the writes would overrun the block. The
    // cursor ends on the spare record.
    EnumerateClasses(nullptr, ClassRow, InterfaceRow, &rows);
    // Zero IDs mark the end of the list; the version fields of this record are not set.
    memset(&rows.cursor->classId, 0, sizeof(GUID));
    memset(&rows.cursor->interfaceId, 0, sizeof(GUID));
    return kStatusOk;
}

Status WIDGET_CALL DllGetClassForm(const GUID* classId, uint32_t* instanceSize, CreateHook* create,
                                   DestroyHook* destroy) {
    FormAnswer answer{instanceSize, create, destroy, false};
    // The walk's own result is 1 on a match, not a status for the host, so found decides the
    // answer.
    EnumerateClasses(classId, WriteForm, nullptr, &answer);
    return answer.found ? kStatusOk : kNoClass;
}

Status WIDGET_CALL DllGetInterface(InstanceHeader* instance, const GUID* classId, const GUID* interfaceId,
                                   InterfaceObject** out) {
    InterfaceSearch search{interfaceId, nullptr};
    EnumerateClasses(classId, nullptr, MatchInterface, &search);
    // An unknown class and an unknown interface both end here, with out left unwritten.
    if (search.creation == nullptr) return kNoInterface;
    return search.creation(instance, out);
}

Status WIDGET_CALL DllGetClassObject(const GUID*, const GUID*, void**) {
    return kNoClass;  // class objects are not offered
}

Status WIDGET_CALL DllCanUnloadNow() {
    return LiveObjectCount() == 0 ? kStatusOk : kObjectsAlive;
}

BOOL WIDGET_CALL DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

}  // extern "C"

}  // namespace widget
