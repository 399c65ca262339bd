// The installer's rules and steps linked in directly: answers of the
// directory query that a real process cannot be made to get, and every
// platform call of an installation, in order, with what it was given.
#include <doctest.h>

#include <string>
#include <vector>

#include "stow.h"
#include "stowrules.h"

TEST_CASE("drive number of the current directory") {
    struct Row {
        const char* name;
        unsigned long queryResult;
        const char* directory;
        int drive;
    };
    const std::string deep(300, 'x');
    const Row rows[] = {
        {"capital letter", 10, "Q:\\MOVIES\\X", 17},
        {"small letter", 9, "q:\\movies", 17},
        {"first letter", 3, "A:\\", 1},
        {"last letter", 3, "z:\\", 26},
        {"network path", 15, "\\\\server\\share", 0},
        {"failed query", 0, "Q:\\", 0},
        // The answer is the size needed and the buffer was left alone.
        {"directory longer than the buffer", 301, "Q:\\stale", 0},
        {"no colon", 3, "Q\\x", 0},
        // Not a letter: its code minus 64 would index outside the drive table.
        {"digit", 3, "1:\\", 0},
        {"character after Z", 3, "[:\\", 0},
        {"character before A", 3, "@:\\", 0},
        {"byte above 127", 3, "\xC4:\\", 0},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CHECK(installtools::DriveNumber(row.queryResult, row.directory) == row.drive);
    }
}

TEST_CASE("which information-file values name an entry inside the Startup folder") {
    struct Row {
        const char* value;
        bool names;
    };
    const Row rows[] = {
        {"entry.lnk", true},
        {"sub\\entry.lnk", true},
        {"sub/entry.lnk", true},
        // Dots inside or around other characters are part of a name.
        {"..x.lnk", true},
        {"x..", true},
        {"...x\\entry.lnk", true},
        {"sub\\.x", true},
        {"a b.lnk", true},
        {"x.lnk ", true},
        {" x.lnk", true},
        // A Shift JIS name with a backslash byte (0x5C) as a second half.
        {"\x83\x5C\x83\x74\x83\x67.lnk", true},
        {"", false},
        {"\\entry.lnk", false},
        {"/entry.lnk", false},
        {"C:\\WINDOWS\\WIN.INI", false},
        {"entry.lnk:stream", false},
        {"..", false},
        {"..\\WIN.INI", false},
        {"../../WIN.INI", false},
        {"sub\\..\\..\\WIN.INI", false},
        // Windows 95 climbs one folder more for every dot after the second.
        {"...", false},
        {"...\\WIN.INI", false},
        {"....\\WIN.INI", false},
        {"sub\\.....\\entry.lnk", false},
        {"sub/...", false},
        // One dot stays in the folder, but no entry is named like that.
        {".", false},
        {".\\entry.lnk", false},
        // Trailing spaces are dropped from a component, leaving the dots.
        {".. \\WIN.INI", false},
        {"...  \\WIN.INI", false},
        {"sub\\. ", false},
        {". .\\WIN.INI", false},
        // Spaces alone, or nothing, name the folder before them.
        {" ", false},
        {"   ", false},
        {"sub\\ ", false},
        {"sub\\ \\entry.lnk", false},
        {"sub\\", false},
        {"sub\\\\entry.lnk", false},
        {"sub/ /entry.lnk", false},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.value));
        CHECK(installtools::NamesStartupEntry(row.value) == row.names);
    }
}

namespace {

// What the platform answers in one installation, and every call it was asked.
struct Platform {
    const char* windowsDirectory;  // null: the query fails
    DWORD currentAnswer;
    const char* currentDirectory;
    const char* profileValue;  // null: the default comes back
    std::vector<std::string> calls;
};
Platform* platform = nullptr;

void Record(const std::string& call) { platform->calls.push_back(call); }

UINT WINAPI FakeWindowsDirectory(LPSTR buffer, UINT size) {
    Record("GetWindowsDirectoryA(" + std::to_string(size) + ")");
    if (platform->windowsDirectory == nullptr) return 0;
    std::string text = platform->windowsDirectory;
    if (text.size() >= size) return static_cast<UINT>(text.size() + 1);
    text.copy(buffer, text.size());
    buffer[text.size()] = '\0';
    return static_cast<UINT>(text.size());
}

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

BOOL WINAPI FakeSetAttributes(LPCSTR path, DWORD attributes) {
    Record(std::string("SetFileAttributesA(") + path + ", " + std::to_string(attributes) + ")");
    return FALSE;
}

BOOL WINAPI FakeDelete(LPCSTR path) {
    Record(std::string("DeleteFileA(") + path + ")");
    return FALSE;
}

BOOL WINAPI FakeCreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES security) {
    Record(std::string("CreateDirectoryA(") + path + (security == nullptr ? ", null)" : ", security)"));
    return FALSE;
}

int FakeCopy(const char* source, const char* destination) {
    Record(std::string("copy(") + source + ", " + destination + ")");
    return 0;
}

std::vector<std::string> Install(Platform& answers) {
    platform = &answers;
    const installtools::StowCalls calls = {FakeWindowsDirectory, FakeCurrentDirectory, FakeProfileString,
                                           FakeSetAttributes,    FakeDelete,           FakeCreateDirectory,
                                           FakeCopy};
    CHECK(installtools::Stow(calls) == 0);
    platform = nullptr;
    return answers.calls;
}

// The Startup folder of Japanese Windows below C:\WINDOWS, in code page 932.
const std::string kStartup =
    "C:\\WINDOWS\\\xBD\xC0\xB0\xC4 \xD2\xC6\xAD\xB0\\\xCC\xDF\xDB\xB8\xDE\xD7\xD1\\\xBD\xC0\xB0\xC4\xB1\xAF\xCC\xDF\\";

// The two folders and the six copies, in the installer's order, from a root.
std::vector<std::string> FoldersAndCopies(const std::string& root) {
    std::vector<std::string> calls = {"CreateDirectoryA(C:\\WINDOWS\\tollek, null)",
                                      "CreateDirectoryA(C:\\WINDOWS\\tollek\\xtras, null)"};
    const char* files[] = {"tollek\\tollek.ini",        "tollek\\tollek.exe",   "tollek\\xtras\\Quenlo.x32",
                           "tollek\\xtras\\Ferrit.x32", "tollek\\brenwick.dir", "tollek\\Yantor.dll"};
    for (const char* file : files) {
        calls.push_back("copy(" + root + file + ", C:\\WINDOWS\\" + file + ")");
    }
    return calls;
}

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

}  // namespace

TEST_CASE("an installation's platform calls, in order") {
    const std::vector<std::string> start = {"GetWindowsDirectoryA(260)", "GetCurrentDirectoryA(260)"};
    const std::string profile = "GetPrivateProfileStringA(install, SHOCKWAVE, <none>, 260, ";
    const std::string longWindows = "C:\\" + std::string(300, 'W');
    struct Row {
        const char* name;
        Platform answers;
        std::vector<std::string> calls;
    };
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
        // Without it every path would lie on the current drive.
        {"no Windows directory", {nullptr, 3, "Q:\\", nullptr, {}}, {"GetWindowsDirectoryA(260)"}},
        // The answer is the size needed: the buffer holds nothing to build on.
        {"a Windows directory longer than the buffer", {longWindows.c_str(), 3, "Q:\\", nullptr, {}},
         {"GetWindowsDirectoryA(260)"}},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        Platform answers = row.answers;
        const std::vector<std::string> calls = Install(answers);
        for (size_t i = 0; i < calls.size() || i < row.calls.size(); ++i) {
            CAPTURE(i);
            CHECK((i < calls.size() ? calls[i] : "<none>") == (i < row.calls.size() ? row.calls[i] : "<none>"));
        }
    }
}
