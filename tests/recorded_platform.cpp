/*
 * Logs each call into the run that `platform` points at and answers from that run's data. The
 * pointer must be set before a fake is called, because Record writes through it.
 */
#include "tests/recorded_platform.h"

#include <doctest.h>

Platform* platform = nullptr;

void Record(const std::string& call) { platform->calls.push_back(call); }

UINT WINAPI FakeWindowsDirectory(LPSTR buffer, UINT size) {
    Record("GetWindowsDirectoryA(" + std::to_string(size) + ")");
    if (platform->windowsDirectory == nullptr) return 0;
    std::string text = platform->windowsDirectory;
    // A text that does not fit leaves the buffer alone and yields the size needed, terminator
    // included: 303 characters against 260 return 304.
    if (text.size() >= size) return static_cast<UINT>(text.size() + 1);
    text.copy(buffer, text.size());
    buffer[text.size()] = '\0';
    return static_cast<UINT>(text.size());
}

BOOL WINAPI FakeSetAttributes(LPCSTR path, DWORD attributes) {
    Record(std::string("SetFileAttributesA(") + path + ", " + std::to_string(attributes) + ")");
    return FALSE;
}

BOOL WINAPI FakeDelete(LPCSTR path) {
    Record(std::string("DeleteFileA(") + path + ")");
    return FALSE;
}

void CheckCalls(const std::vector<std::string>& calls, const std::vector<std::string>& expected) {
    for (size_t i = 0; i < calls.size() || i < expected.size(); ++i) {
        CAPTURE(i);
        CHECK((i < calls.size() ? calls[i] : "<none>") == (i < expected.size() ? expected[i] : "<none>"));
    }
}
