// The remover's steps linked in directly: every platform call of a removal,
// in order, with what it was given, for answers no real process can be made
// to get.
#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "installtools/clear.h"
#include "tests/recorded_platform.h"

namespace {

BOOL WINAPI FakeRemoveDirectory(LPCSTR path) {
    Record(std::string("RemoveDirectoryA(") + path + ")");
    return FALSE;
}

std::vector<std::string> Remove(const char* windowsDirectory) {
    Platform answers = {windowsDirectory, 0, nullptr, nullptr, {}};
    platform = &answers;
    const installtools::ClearCalls calls = {FakeWindowsDirectory, FakeSetAttributes, FakeDelete,
                                            FakeRemoveDirectory};
    CHECK(installtools::Clear(calls) == 0);
    platform = nullptr;
    return answers.calls;
}

// The query, then each of `files` made writable and deleted, then the two
// folders, extension folder first, below a Windows directory.
std::vector<std::string> Removal(const std::string& windows, const std::vector<std::string>& files) {
    std::vector<std::string> calls = {"GetWindowsDirectoryA(260)"};
    for (const std::string& file : files) {
        calls.push_back("SetFileAttributesA(" + windows + "\\" + file + ", 128)");
        calls.push_back("DeleteFileA(" + windows + "\\" + file + ")");
    }
    calls.push_back("RemoveDirectoryA(" + windows + "\\tollek\\xtras)");
    calls.push_back("RemoveDirectoryA(" + windows + "\\tollek)");
    return calls;
}

}  // namespace

TEST_CASE("a removal's platform calls, in order") {
    // murrel.txt, which the title writes, is deleted too.
    const std::vector<std::string> seven = {"tollek\\tollek.ini",        "tollek\\murrel.txt",
                                            "tollek\\tollek.exe",        "tollek\\xtras\\Quenlo.x32",
                                            "tollek\\xtras\\Ferrit.x32", "tollek\\brenwick.dir",
                                            "tollek\\Yantor.dll"};
    // D:\時間表: its last second byte is a backslash.
    const std::string japaneseWindows = "D:\\\x8E\x9E\x8A\xD4\x95\x5C";
    // With the backslash after it, 242 bytes: a 17-byte path makes 259 and
    // fits the 260-byte buffer with its terminator; the longer ones do not.
    const std::string longWindows = "C:\\" + std::string(238, 'W');
    const std::string tooLongWindows = "C:\\" + std::string(300, 'W');
    struct Row {
        const char* name;
        const char* windowsDirectory;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"below C:\\WINDOWS", "C:\\WINDOWS", Removal("C:\\WINDOWS", seven)},
        // Names in code page 932 whose second bytes are backslashes pass through whole.
        {"a Windows directory ending in a backslash byte", japaneseWindows.c_str(),
         Removal(japaneseWindows, seven)},
        // A cut path may name another file: those that do not fit are skipped.
        {"paths that do not fit", longWindows.c_str(),
         Removal(longWindows, {"tollek\\tollek.ini", "tollek\\murrel.txt", "tollek\\tollek.exe",
                               "tollek\\Yantor.dll"})},
        // Without it every path would lie on the current drive.
        {"no Windows directory", nullptr, {"GetWindowsDirectoryA(260)"}},
        // The answer is the size needed: the buffer holds nothing to build on.
        {"a Windows directory longer than the buffer", tooLongWindows.c_str(), {"GetWindowsDirectoryA(260)"}},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        CheckCalls(Remove(row.windowsDirectory), row.calls);
    }
}
