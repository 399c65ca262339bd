/*
 * Finds out why a module would not load and puts it in words. LoadFailure looks at the path and at
 * the file's own headers, which PeMachine reads, before it turns to the Windows error. The first
 * check that fits gives the reason, so their order matters.
 */
#include "tools/loadfailure.h"

#include <cstring>

namespace xtrarun {
namespace {

// What a file's headers say of it.
constexpr WORD kUnreadable = 0xFFFF;  // no machine has this number

// The machine a PE file was built for, from its headers; 0 when it is not
// one, kUnreadable when it cannot be read (held by another program, say).
WORD PeMachine(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kUnreadable;
    unsigned char header[4096] = {};
    DWORD got = 0;
    ReadFile(file, header, sizeof header, &got, nullptr);
    CloseHandle(file);
    // A DOS header is 64 bytes, and its last four, from 0x3C, hold the offset of the PE header.
    if (got < 64 || header[0] != 'M' || header[1] != 'Z') return 0;
    DWORD pe = 0;
    std::memcpy(&pe, header + 0x3C, sizeof pe);
    // got is at least 64 here, so got - 6 cannot wrap. With 4096 bytes read, pe may be up to 4090,
    // which leaves room for the four-byte signature and the two-byte machine.
    if (pe > got - 6 || std::memcmp(header + pe, "PE\0\0", 4) != 0) return 0;
    WORD machine = 0;
    std::memcpy(&machine, header + pe + 4, sizeof machine);
    return machine;
}

const char* MachineName(WORD machine) {
    switch (machine) {
        case IMAGE_FILE_MACHINE_I386: return "32-bit x86";
        case IMAGE_FILE_MACHINE_AMD64: return "x86-64";
        default: return "another processor";
    }
}

}  // namespace

std::string LoadFailure(const std::string& path, DWORD error) {
    std::string why;
    const DWORD attributes = GetFileAttributesA(path.c_str());
#ifdef _WIN64
    const WORD ours = IMAGE_FILE_MACHINE_AMD64;
#else
    const WORD ours = IMAGE_FILE_MACHINE_I386;
#endif
    const WORD machine = PeMachine(path);
    // Tested before machine, because PeMachine can open neither a missing file nor a folder and
    // gives kUnreadable for both.
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        why = "there is no such file";
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        why = "it is a folder";
    } else if (machine == 0) {
        why = "it is not a Windows module (DLL)";
    } else if (machine != ours && machine != kUnreadable) {
        why = std::string("it is built for ") + MachineName(machine) + ", and this xtrarun for " +
              MachineName(ours) + ": use the xtrarun of the other lane";
    } else if (error == ERROR_MOD_NOT_FOUND) {
        // The path itself was found above, so the module Windows misses is one this file imports.
        why = "a DLL it needs is missing";
    } else {
        char text[256] = {};
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                       sizeof text, nullptr);
        why = text;
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.')) why.pop_back();
        if (why.empty()) why = "Windows refused it";
    }
    return why + " (Windows error " + std::to_string(error) + ")";
}

}  // namespace xtrarun
