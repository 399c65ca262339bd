// Replaces one imported function of a loaded module for as long as the patch
// lives, by rewriting the module's import address table. Tests use it to
// produce platform failures that Wine will not produce by itself.
#pragma once

#include <windows.h>

namespace patches {

class ImportPatch {
public:
    // `dll` is matched without regard to case ("KERNEL32.dll", "kernel32.dll").
    ImportPatch(HMODULE module, const char* dll, const char* function, void* replacement);
    ~ImportPatch();
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    bool Applied() const { return slot_ != nullptr; }
    void* Original() const { return original_; }

private:
    void** slot_ = nullptr;
    void* original_ = nullptr;
};

}  // namespace patches
