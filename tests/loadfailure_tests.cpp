// Why a module did not load, told from the file itself: a reason for each
// kind of file, read no further than the file goes.
#include <doctest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "host/module.h"
#include "tests/test_files.h"
#include "tools/loadfailure.h"

namespace {

const WORD kOther = sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64;
const std::string kOurName = sizeof(void*) == 8 ? "x86-64" : "32-bit x86";
const std::string kOtherName = sizeof(void*) == 8 ? "32-bit x86" : "x86-64";

// The first `size` bytes of a file whose MS-DOS header points to a PE header
// at `at` that names `machine`.
std::string PeStart(uint32_t at, WORD machine, size_t size) {
    std::string bytes(at + 6, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    std::memcpy(&bytes[0x3C], &at, sizeof at);
    std::memcpy(&bytes[at], "PE\0\0", 4);
    std::memcpy(&bytes[at + 4], &machine, sizeof machine);
    bytes.resize(size);
    return bytes;
}

}  // namespace

TEST_CASE("a module that did not load is told why, from what the file is") {
    Folder folder;
    const std::string module = host::WindowsPath(host::ModulePath());
    std::string farOut(64, '\0');  // a PE header offset far past the file
    farOut[0] = 'M';
    farOut[1] = 'Z';
    std::memset(&farOut[0x3C], 0xF0, 4);
    std::string signature = PeStart(64, kOther, 70);
    signature[67] = 'X';
    std::string dosSignature = PeStart(64, kOther, 70);
    dosSignature[0] = 'X';
    const std::string notModule = "it is not a Windows module (DLL) (Windows error 193)";
    struct Row {
        const char* name;
        const char* bytes;  // the file's, when the row writes one
        std::string content;
        std::string path;  // otherwise
        DWORD error;
        std::string why;
    };
    const Row rows[] = {
        {"no such file", nullptr, "", folder / "missing.x32", ERROR_MOD_NOT_FOUND,
         "there is no such file (Windows error 126)"},
        {"a folder", nullptr, "", folder.path, ERROR_ACCESS_DENIED, "it is a folder (Windows error 5)"},
        {"a text file as long as a header", "text", std::string(80, 't'), "", ERROR_BAD_EXE_FORMAT, notModule},
        {"an MS-DOS header one byte short", "short", PeStart(64, kOther, 70).substr(0, 63), "",
         ERROR_BAD_EXE_FORMAT, notModule},
        {"a PE header offset past the file", "far", farOut, "", ERROR_BAD_EXE_FORMAT, notModule},
        {"the processor named in the file's last two bytes", "whole", PeStart(64, kOther, 70), "",
         ERROR_BAD_EXE_FORMAT,
         "it is built for " + kOtherName + ", and this xtrarun for " + kOurName +
             ": use the xtrarun of the other lane (Windows error 193)"},
        {"the processor's second byte cut off", "cut", PeStart(64, kOther, 69), "", ERROR_BAD_EXE_FORMAT,
         notModule},
        {"a PE signature's last byte wrong", "signature", signature, "", ERROR_BAD_EXE_FORMAT, notModule},
        {"an MS-DOS signature's first byte wrong", "dos", dosSignature, "", ERROR_BAD_EXE_FORMAT, notModule},
        {"a processor neither lane has", "arm", PeStart(64, IMAGE_FILE_MACHINE_ARM, 70), "",
         ERROR_BAD_EXE_FORMAT,
         "it is built for another processor, and this xtrarun for " + kOurName +
             ": use the xtrarun of the other lane (Windows error 193)"},
        {"a module of this lane without a DLL it needs", nullptr, "", module, ERROR_MOD_NOT_FOUND,
         "a DLL it needs is missing (Windows error 126)"},
        {"an error Windows has no text for", nullptr, "", module, 0x20000001,
         "Windows refused it (Windows error 536870913)"},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        std::string path = row.path;
        if (row.bytes != nullptr) {
            path = folder / (std::string(row.bytes) + ".x32");
            WriteBytes(FromCodePage(path), row.content);
        }
        CHECK(xtrarun::LoadFailure(path, row.error) == row.why);
        // Read and let go: the user may replace the file at once.
        if (row.bytes != nullptr) CHECK(DeleteFileA(path.c_str()));
    }

    // Windows' own text otherwise, on the one line with the error's number:
    // also for a file that cannot be read, whose headers say nothing.
    const std::string number = " (Windows error 5)";
    const std::string denied = xtrarun::LoadFailure(module, ERROR_ACCESS_DENIED);
    // Its name's characters end in 0x5C (表, ソ under code page 932), a backslash if read bytewise.
    const std::string held = folder / "\x95\x5C\x83\x5C.x32";
    WriteBytes(FromCodePage(held), PeStart(64, kOther, 70));
    HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    REQUIRE(holder != INVALID_HANDLE_VALUE);
    CHECK(xtrarun::LoadFailure(held, ERROR_ACCESS_DENIED) == denied);
    CloseHandle(holder);
    CAPTURE(denied);
    REQUIRE(denied.size() > number.size());
    REQUIRE(denied.compare(denied.size() - number.size(), number.size(), number) == 0);
    const std::string text = denied.substr(0, denied.size() - number.size());
    CHECK(text != "Windows refused it");
    CHECK(text.find_first_of("\r\n") == std::string::npos);
    CHECK(text.back() != '.');
}
