// Copy, delete and probe files. Paths are used as the script gave them, but a
// path that ends in half a character names no file: the file functions may
// act on another one. Wine's drop the stray byte ("x\x94" opens, copies onto
// and deletes "x"), though its text conversion makes the byte a middle dot.
#include "widget/handlers.h"

#include "rt/rt.h"
#include "widget/values.h"

namespace widget {

Status CopyFileMethod(InterfaceObject* self, CallInfo* call) {
    LingoCall lingo(self, call);
    char source[kTextArgumentSize];
    char destination[kTextArgumentSize];
    const bool sourceWhole = lingo.Text(1, source);
    const bool destinationWhole = lingo.Text(2, destination);
    if (!sourceWhole || !destinationWhole) {
        lingo.Answer(0);
        return kStatusOk;
    }

    // Never overwrites: an existing destination makes the copy fail, and a
    // refused copy leaves the destination as it was.
    const int copied = rt::CopyNewFile(source, destination);
    if (copied) {
        // The copy carries no attribute, even from a read-only source.
        SetFileAttributesA(destination, FILE_ATTRIBUTE_NORMAL);
    }
    lingo.Answer(copied ? 1 : 0);
    return kStatusOk;
}

Status DeleteFileMethod(InterfaceObject* self, CallInfo* call) {
    LingoCall lingo(self, call);
    char path[kTextArgumentSize];
    if (!lingo.Text(1, path)) {
        lingo.Answer(0);
        return kStatusOk;
    }

    // Lets a read-only file go; fails harmlessly for a missing one.
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    lingo.Answer(DeleteFileA(path) ? 1 : 0);
    return kStatusOk;
}

// What fopen(path, "r") tells, without a C runtime: can the file be opened for
// reading while others may still read and write it. Nothing is read.
Status CheckFileMethod(InterfaceObject* self, CallInfo* call) {
    LingoCall lingo(self, call);
    char path[kTextArgumentSize];
    if (!lingo.Text(1, path)) {
        lingo.Answer(0);
        return kStatusOk;
    }

    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool opened = file != INVALID_HANDLE_VALUE;
    if (opened) CloseHandle(file);
    lingo.Answer(opened ? 1 : 0);
    return kStatusOk;
}

}  // namespace widget
