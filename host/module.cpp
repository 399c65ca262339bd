/*
 * Loads a module's library, looks up its exports by name and frees the library with the object; it
 * also works out which file to load. An export that is not found stays null.
 */
#include "host/module.h"

#include <cstdlib>

namespace host {

Module::Module(const std::string& path) {
    handle_ = LoadLibraryA(path.c_str());
    if (handle_ == nullptr) {
        // Read at once, before another system call can replace the error.
        loadError_ = GetLastError();
        return;
    }
    auto get = [this](const char* name) { return reinterpret_cast<void*>(GetProcAddress(handle_, name)); };
    getClassInfo = reinterpret_cast<decltype(getClassInfo)>(get("DllGetClassInfo"));
    getClassForm = reinterpret_cast<decltype(getClassForm)>(get("DllGetClassForm"));
    getInterface = reinterpret_cast<decltype(getInterface)>(get("DllGetInterface"));
    getClassObject = reinterpret_cast<decltype(getClassObject)>(get("DllGetClassObject"));
    canUnloadNow = reinterpret_cast<decltype(canUnloadNow)>(get("DllCanUnloadNow"));
}

Module::~Module() {
    if (handle_ != nullptr) FreeLibrary(handle_);
}

// "/tmp/a.x32" becomes "Z:\tmp\a.x32"; an empty path or one without a leading slash comes back
// unchanged.
std::string WindowsPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    std::string windows = "Z:" + path;
    for (char& c : windows) {
        if (c == '/') c = '\\';
    }
    return windows;
}

std::string ModulePath() {
    const char* path = std::getenv("WIDGET_MODULE");
    return WindowsPath(path != nullptr ? path : "WIDGET.x32");
}

}  // namespace host
