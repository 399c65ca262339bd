// Inside the stand-in: how its objects' function tables are built.
#pragma once

#include "host/objects.h"

namespace host {
namespace table {

template <typename T>
T* Self(void* object) {
    return reinterpret_cast<T*>(object);  // every host object begins with its Object
}

template <typename F>
const void* Entry(F function) {
    return reinterpret_cast<const void*>(function);
}

// Any table entry the module has no business calling.
void HOST_CALL Unexpected(void*);

// QueryInterface, AddRef and Release for objects whose Counts follow their Object.
template <typename T>
Status HOST_CALL RefuseQuery(void* self, const GUID*, void** out) {
    Self<T>(self)->counts.queries++;
    if (out != nullptr) *out = kJunkPointer;
    return kRefused;
}
template <typename T>
uint32_t HOST_CALL CountAddRef(void* self) {
    Counts& c = Self<T>(self)->counts;
    c.addRefs++;
    return static_cast<uint32_t>(++c.refs);
}
template <typename T>
uint32_t HOST_CALL CountRelease(void* self) {
    Counts& c = Self<T>(self)->counts;
    c.releases++;
    if (c.releaseLog != nullptr) c.releaseLog->push_back(self);
    return static_cast<uint32_t>(--c.refs);
}

}  // namespace table
}  // namespace host
