// The module loaded from its file and reached through its exports, and where
// the tests find that file.
#pragma once

#include <windows.h>

#include <string>

#include "host/objects.h"

namespace host {

typedef Status(HOST_CALL* CreateHookFn)(void* instance);
typedef void(HOST_CALL* DestroyHookFn)(void* instance);

class Module {
public:
    Module() = default;  // exports filled in by hand, for code linked in directly
    explicit Module(const std::string& path);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    bool Loaded() const { return handle_ != nullptr && getClassForm != nullptr; }
    HMODULE Handle() const { return handle_; }
    // Why LoadLibrary failed (its GetLastError), 0 when it did not.
    DWORD LoadError() const { return loadError_; }

    Status (HOST_CALL* getClassInfo)(void* allocator, void** out) = nullptr;
    Status (HOST_CALL* getClassForm)(const GUID*, uint32_t*, CreateHookFn*, DestroyHookFn*) = nullptr;
    Status (HOST_CALL* getInterface)(void* instance, const GUID*, const GUID*, void** out) = nullptr;
    Status (HOST_CALL* getClassObject)(const GUID*, const GUID*, void**) = nullptr;
    Status (HOST_CALL* canUnloadNow)() = nullptr;

private:
    HMODULE handle_ = nullptr;
    DWORD loadError_ = 0;
};

// The module file the tests load: the WIDGET_MODULE environment variable, a
// Windows path or a Unix path (reached through Wine's drive Z:).
std::string ModulePath();
std::string WindowsPath(const std::string& path);

}  // namespace host
