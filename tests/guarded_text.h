// A text whose terminator is the last byte before a page that cannot be read:
// code that reads past the end of a text ends the test with an access
// violation instead of reading whatever follows it.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

class GuardedText {
public:
    explicit GuardedText(const std::string& text) {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        const size_t page = system.dwPageSize;
        pages_ = static_cast<char*>(VirtualAlloc(nullptr, 2 * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old = 0;
        if (pages_ == nullptr || text.size() >= page || VirtualProtect(pages_ + page, page, PAGE_NOACCESS, &old) == 0) {
            return;
        }
        text_ = pages_ + page - text.size() - 1;
        std::memcpy(text_, text.c_str(), text.size() + 1);
    }
    ~GuardedText() {
        if (pages_ != nullptr) VirtualFree(pages_, 0, MEM_RELEASE);
    }
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    // Null when the pages could not be had.
    const char* get() const { return text_; }

private:
    char* pages_ = nullptr;
    char* text_ = nullptr;
};
