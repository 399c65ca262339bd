// Fakes of the platform calls the display, cursor and file methods make, each
// set with what it saw. Shared by those methods' tests and the argument tests.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/method_session.h"

// ChangeDisplaySettingsA: no test changes the real mode through it. With
// `passThrough` a request made with CDS_TEST reaches Windows, which only
// answers whether the mode could be set.
struct DisplayFake : Live<DisplayFake> {
    LONG result = DISP_CHANGE_SUCCESSFUL;
    bool passThrough = false;
    std::vector<std::vector<uint8_t>> modesGiven;
    std::vector<DWORD> flagsGiven;
    Inject<LONG(WINAPI*)(DEVMODEA*, DWORD)> patch{"user32.dll", "ChangeDisplaySettingsA", Change};

    static LONG WINAPI Change(DEVMODEA* mode, DWORD flags) {
        DisplayFake& fake = *current;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(mode);
        // Whatever the module claims in dmSize, the record it owes is 156 bytes.
        fake.modesGiven.emplace_back(bytes, bytes + (mode != nullptr ? 156 : 0));
        fake.flagsGiven.push_back(flags);
        if (fake.passThrough && flags == CDS_TEST) return fake.patch.original(mode, flags);
        return fake.result;
    }
};

// The 156-byte mode request the display methods owe ChangeDisplaySettingsA.
inline std::vector<uint8_t> ExpectedMode(uint32_t width, uint32_t height, uint32_t depth) {
    std::vector<uint8_t> bytes(156, 0);
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    put16(36, 156);          // dmSize
    put32(40, 0x001C0000u);  // dmFields
    put32(104, depth);       // dmBitsPerPel
    put32(108, width);       // dmPelsWidth
    put32(112, height);      // dmPelsHeight
    return bytes;
}

// SetCursorPos and ClipCursor, answering a chosen result.
struct CursorFake : Live<CursorFake> {
    BOOL result = TRUE;
    std::vector<std::string> calls;
    POINT pointGiven{};
    bool clipGivenNull = false;
    RECT clipGiven{-7, -7, -7, -7};
    Inject<BOOL(WINAPI*)(int, int)> set{"user32.dll", "SetCursorPos", Set};
    Inject<BOOL(WINAPI*)(const RECT*)> clip{"user32.dll", "ClipCursor", Clip};

    static BOOL WINAPI Set(int x, int y) {
        current->calls.push_back("SetCursorPos");
        current->pointGiven = POINT{x, y};
        return current->result;
    }
    static BOOL WINAPI Clip(const RECT* area) {
        current->calls.push_back("ClipCursor");
        current->clipGivenNull = area == nullptr;
        if (area != nullptr) current->clipGiven = *area;
        return current->result;
    }
};

// CopyFileA, SetFileAttributesA and DeleteFileA answer chosen results and touch
// no file; CreateFileA and CloseHandle reach the real ones and are watched.
struct FileFake : Live<FileFake> {
    BOOL copyResult = TRUE;
    BOOL attributesResult = TRUE;
    BOOL deleteResult = TRUE;
    std::vector<std::string> calls;
    std::vector<std::string> paths;  // every path given, in order
    BOOL failIfExists = FALSE;
    DWORD attributes = 0;
    DWORD access = 0, share = 0, disposition = 0;
    HANDLE opened = nullptr;
    HANDLE closed = nullptr;

    typedef HANDLE(WINAPI* CreateFileAFn)(const char*, DWORD, DWORD, SECURITY_ATTRIBUTES*, DWORD, DWORD, HANDLE);
    Inject<BOOL(WINAPI*)(const char*, const char*, BOOL)> copy{"kernel32.dll", "CopyFileA", Copy};
    Inject<BOOL(WINAPI*)(const char*, DWORD)> reset{"kernel32.dll", "SetFileAttributesA", Reset};
    Inject<BOOL(WINAPI*)(const char*)> remove{"kernel32.dll", "DeleteFileA", Delete};
    Inject<CreateFileAFn> open{"kernel32.dll", "CreateFileA", Open};
    Inject<BOOL(WINAPI*)(HANDLE)> close{"kernel32.dll", "CloseHandle", Close};

    static BOOL WINAPI Copy(const char* source, const char* destination, BOOL failIfExists) {
        current->calls.push_back("CopyFileA");
        current->paths.push_back(source);
        current->paths.push_back(destination);
        current->failIfExists = failIfExists;
        return current->copyResult;
    }
    static BOOL WINAPI Reset(const char* path, DWORD attributes) {
        current->calls.push_back("SetFileAttributesA");
        current->paths.push_back(path);
        current->attributes = attributes;
        return current->attributesResult;
    }
    static BOOL WINAPI Delete(const char* path) {
        current->calls.push_back("DeleteFileA");
        current->paths.push_back(path);
        return current->deleteResult;
    }
    static HANDLE WINAPI Open(const char* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                              DWORD disposition, DWORD flags, HANDLE templateFile) {
        FileFake& fake = *current;
        fake.calls.push_back("CreateFileA");
        fake.paths.push_back(path);
        fake.access = access;
        fake.share = share;
        fake.disposition = disposition;
        fake.opened = fake.open.original(path, access, share, security, disposition, flags, templateFile);
        return fake.opened;
    }
    static BOOL WINAPI Close(HANDLE handle) {
        current->calls.push_back("CloseHandle");
        current->closed = handle;
        return current->close.original(handle);
    }
};
