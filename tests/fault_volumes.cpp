/*
 * Fills a volume with one file sized from its free space, and sets or clears read faults on a disc
 * through the control file that SCRATCH_CONTROL names.
 */
#include "tests/fault_volumes.h"

#include <doctest.h>

#include "tests/install_support.h"
#include "tests/test_files.h"

std::wstring FillVolume(const std::wstring& folder, ULONGLONG left) {
    ULARGE_INTEGER available = {};
    REQUIRE(GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr));
    // Keeps the unsigned subtraction below from wrapping: with 100000 bytes available and 32768 to
    // leave, the filler takes 67232.
    REQUIRE(available.QuadPart > left);
    const std::wstring filler = Below(folder, L"filler.dat");
    WriteBytes(filler, std::string(static_cast<size_t>(available.QuadPart - left), 'f'));
    return filler;
}

void Scratch(const std::string& relative, unsigned long bytes) {
    std::string path = relative;
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    // The control file holds one line, such as "tollek/tollek.exe 4096", with forward slashes in
    // the path.
    WriteBytes(Wide(Utf8Env("SCRATCH_CONTROL")), path + " " + std::to_string(bytes) + "\n");
}

void CleanDisc() { DeleteFileW(Wide(Utf8Env("SCRATCH_CONTROL")).c_str()); }
