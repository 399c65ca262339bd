// The installer's steps linked in directly: every platform call of an
// installation, in order, with what it was given, for answers no real
// process can be made to get.
#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "installtools/stow.h"
#include "tests/recorded_platform.h"

namespace {

// The result comes from the row, not from the text's length, so a row can answer 0 for a failed
// query. The buffer is filled only when the text fits with its terminator.
DWORD WINAPI FakeCurrentDirectory(DWORD size, LPSTR buffer) {
    Record("GetCurrentDirectoryA(" + std::to_string(size) + ")");
    std::string text = platform->currentDirectory;
    if (text.size() < size) {
        text.copy(buffer, text.size());
        buffer[text.size()] = '\0';
    }
    return platform->currentAnswer;
}

DWORD WINAPI FakeProfileString(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer, DWORD size, LPCSTR file) {
    Record(std::string("GetPrivateProfileStringA(") + section + ", " + key + ", " + fallback + ", " +
           std::to_string(size) + ", " + file + ")");
    std::string text = platform->profileValue != nullptr ? platform->profileValue : fallback;
    text.copy(buffer, text.size());
    buffer[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
}

BOOL WINAPI FakeCreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES security) {
    Record(std::string("CreateDirectoryA(") + path + (security == nullptr ? ", null)" : ", security)"));
    return FALSE;
}

int FakeCopy(const char* source, const char* destination) {
    Record(std::string("copy(") + source + ", " + destination + ")");
    return 0;
}

// Runs one installation against the given answers. The table is filled by position, so its order
// must follow the fields of StowCalls. Stow is expected to return 0 in every row, even where it
// stops after the first query. The answers must outlive the call, as the fakes append to them
// through `platform`.
std::vector<std::string> Install(Platform& answers) {
    platform = &answers;
    const installtools::StowCalls calls = {FakeWindowsDirectory, FakeCurrentDirectory, FakeProfileString,
                                           FakeSetAttributes,    FakeDelete,           FakeCreateDirectory,
                                           FakeCopy};
    CHECK(installtools::Stow(calls) == 0);
    platform = nullptr;
    return answers.calls;
}

// The Startup folder of Japanese Windows below a Windows directory, in code page 932.
std::string StartupBelow(const std::string& windows) {
    // The high bytes here all lie in 0xA1 to 0xDF, one-byte katakana in code page 932, so every
    // backslash is a real separator. The last one lets an entry's name be appended directly.
    return windows +
           "\\\xBD\xC0\xB0\xC4 \xD2\xC6\xAD\xB0\\\xCC\xDF\xDB\xB8\xDE\xD7\xD1\\\xBD\xC0\xB0\xC4\xB1\xAF\xCC\xDF\\";
}
const std::string kStartup = StartupBelow("C:\\WINDOWS");

// The two folders and the six copies, in the installer's order, from a root.
std::vector<std::string> FoldersAndCopies(const std::string& root, const std::string& windows = "C:\\WINDOWS") {
    // The parent folder comes first, because CreateDirectoryA makes only the last part of a path.
    std::vector<std::string> calls = {"CreateDirectoryA(" + windows + "\\tollek, null)",
                                      "CreateDirectoryA(" + windows + "\\tollek\\xtras, null)"};
    const char* files[] = {"tollek\\tollek.ini",        "tollek\\tollek.exe",   "tollek\\xtras\\Quenlo.x32",
                           "tollek\\xtras\\Ferrit.x32", "tollek\\brenwick.dir", "tollek\\Yantor.dll"};
    for (const char* file : files) {
        // The root is joined as it stands and must bring its own separator: "Q:\" gives
        // "Q:\tollek\tollek.ini", while "***" gives "***tollek\tollek.ini". The Windows directory
        // comes without one, so it is added here.
        calls.push_back("copy(" + root + file + ", " + windows + "\\" + file + ")");
    }
    return calls;
}

// Takes the first list by value, so `start` stays unchanged for the next row.
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

}  // namespace

TEST_CASE("an installation's platform calls, in order") {
    const std::vector<std::string> start = {"GetWindowsDirectoryA(260)", "GetCurrentDirectoryA(260)"};
    // Left open after the size: each row appends its own ini path and the closing bracket.
    const std::string profile = "GetPrivateProfileStringA(install, SHOCKWAVE, <none>, 260, ";
    // D:\時間表: its last second byte is a backslash.
    const std::string kJapaneseWindows = "D:\\\x8E\x9E\x8A\xD4\x95\x5C";
    // The final 5C belongs to the character 95 5C, so a separator must still follow it.
    // StartupBelow adds one, giving 95 5C 5C.
    const std::string kJapaneseStartup = StartupBelow(kJapaneseWindows);
    // Kept in a named variable because its row holds only the c_str() pointer, which must stay
    // valid until the loop ends.
    const std::string longWindows = "C:\\" + std::string(300, 'W');
    struct Row {
        const char* name;
        Platform answers;
        std::vector<std::string> calls;
    };
    // Only the drive of the current directory is kept, in upper case: "Q:\MOVIES" gives "Q:\" and
    // "d:\" gives "D:\". An entry that leaves the Startup folder gets neither the attribute call
    // nor the delete, but the folders and copies still follow. In the climbing row 83 5C is one
    // folder name, the first ".." cancels it and the second steps out.
    const Row rows[] = {
        {"from a folder of drive Q:",
         {"C:\\WINDOWS", 9, "Q:\\MOVIES", "old.lnk", {}},
         Joined(Joined(start, {profile + "Q:\\tollek\\ORLinfo.ini)",
                               "SetFileAttributesA(" + kStartup + "old.lnk, 128)", "DeleteFileA(" + kStartup + "old.lnk)"}),
                FoldersAndCopies("Q:\\"))},
        // No drive: nothing is found below "***", and every other step still runs.
        {"a network path",
         {"C:\\WINDOWS", 14, "\\\\server\\share", nullptr, {}},
         Joined(Joined(start, {profile + "***tollek\\ORLinfo.ini)", "SetFileAttributesA(" + kStartup + "<none>, 128)",
                               "DeleteFileA(" + kStartup + "<none>)"}),
                FoldersAndCopies("***"))},
        {"a failed directory query",
         {"C:\\WINDOWS", 0, "", nullptr, {}},
         Joined(Joined(start, {profile + "***tollek\\ORLinfo.ini)", "SetFileAttributesA(" + kStartup + "<none>, 128)",
                               "DeleteFileA(" + kStartup + "<none>)"}),
                FoldersAndCopies("***"))},
        {"a value outside the Startup folder",
         {"C:\\WINDOWS", 3, "d:\\", "..\\WIN.INI", {}},
         Joined(Joined(start, {profile + "D:\\tollek\\ORLinfo.ini)"}), FoldersAndCopies("D:\\"))},
        // Names in code page 932 whose second bytes are backslashes pass through whole.
        {"a Windows directory and an entry ending in a backslash byte",
         {"D:\\\x8E\x9E\x8A\xD4\x95\x5C", 3, "Q:\\", "\x8B\x40\x94\x5C\\\x83\x5C.lnk", {}},
         Joined(Joined(start, {profile + "Q:\\tollek\\ORLinfo.ini)",
                               "SetFileAttributesA(" + kJapaneseStartup + "\x8B\x40\x94\x5C\\\x83\x5C.lnk, 128)",
                               "DeleteFileA(" + kJapaneseStartup + "\x8B\x40\x94\x5C\\\x83\x5C.lnk)"}),
                FoldersAndCopies("Q:\\", kJapaneseWindows))},
        {"climbing behind a backslash byte",
         {"D:\\\x8E\x9E\x8A\xD4\x95\x5C", 3, "Q:\\", "\x83\x5C\\..\\..\\decoy.txt", {}},
         Joined(Joined(start, {profile + "Q:\\tollek\\ORLinfo.ini)"}), FoldersAndCopies("Q:\\", kJapaneseWindows))},
        // Without it every path would lie on the current drive.
        {"no Windows directory", {nullptr, 3, "Q:\\", nullptr, {}}, {"GetWindowsDirectoryA(260)"}},
        // The answer is the size needed: the buffer holds nothing to build on.
        {"a Windows directory longer than the buffer", {longWindows.c_str(), 3, "Q:\\", nullptr, {}},
         {"GetWindowsDirectoryA(260)"}},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        // The rows are const and the fakes append to the run's list, so each run works on a copy
        // whose list starts empty.
        Platform answers = row.answers;
        CheckCalls(Install(answers), row.calls);
    }
}
