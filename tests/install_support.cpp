/*
 * Sets the scene for tests that run the installer and the remover as real processes. It lays out
 * the disc's files with predictable contents, presents a folder as CD-ROM drive Q:, starts the
 * programs named by environment variables, and lists what they left below the Windows folder. A
 * disc is laid out first, then a DiscDrive is held while the installer runs, and the tree is read
 * afterwards.
 */
#include "tests/install_support.h"

#include <doctest.h>

#include <winioctl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/standin.h"
#include "tests/test_files.h"

const wchar_t kDisc[] = L"Q:\\";
const std::vector<std::wstring> kSixFiles = {
    L"tollek\\tollek.ini",       L"tollek\\tollek.exe",   L"tollek\\xtras\\Quenlo.x32",
    L"tollek\\xtras\\Ferrit.x32", L"tollek\\brenwick.dir", L"tollek\\Yantor.dll"};
// On the disc but not in kSixFiles, so a test can tell whether more than the six files was copied.
const wchar_t kMurrel[] = L"tollek\\murrel.txt";

// These three names are half-width katakana, which code page 932 stores as single bytes: U+FF7D is
// byte 0xBD there.
const wchar_t kStartMenu[] = L"\xFF7D\xFF80\xFF70\xFF84 \xFF92\xFF86\xFF6D\xFF70";
const wchar_t kPrograms[] = L"\xFF8C\xFF9F\xFF9B\xFF78\xFF9E\xFF97\xFF91";
const wchar_t kStartup[] = L"\xFF7D\xFF80\xFF70\xFF84\xFF71\xFF6F\xFF8C\xFF9F";

std::wstring WindowsDirectory() {
    wchar_t buffer[MAX_PATH];
    GetWindowsDirectoryW(buffer, MAX_PATH);
    return buffer;
}

// The base must not be empty. "Q:\" already ends in a backslash and gets no second one, while
// "C:\WINDOWS" gets one.
std::wstring Below(const std::wstring& base, const std::wstring& relative) {
    return base + (base.back() == L'\\' ? L"" : L"\\") + relative;
}

std::wstring Installed(const std::wstring& relative) { return Below(WindowsDirectory(), relative); }
std::wstring OnDisc(const std::wstring& relative) { return Below(kDisc, relative); }
std::wstring StartupFolder() {
    return Installed(std::wstring(kStartMenu) + L"\\" + kPrograms + L"\\" + kStartup);
}

// The search starts at index 3, past "C:\". For C:\WINDOWS\tollek\xtras it creates C:\WINDOWS,
// then C:\WINDOWS\tollek, then the whole path. A folder that exists makes its call fail, which is
// ignored.
void MakeFolders(const std::wstring& path) {
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    }
    CreateDirectoryW(path.c_str(), nullptr);
}

// The same name and edition give the same bytes each time, so a test can work out what a file
// should hold. The name at the start keeps files of equal length apart, and the zero, line end and
// 0x1A bytes show up a copy that treats the file as text.
std::string DiscContent(const std::wstring& relative, const char* edition) {
    std::string bytes = "disc " + std::string(edition) + " " + Narrow(relative) + std::string("\0\r\n\x1A\xFF\x82\xA0", 8);
    // tollek\tollek.ini has 17 characters, so its file is filled up to 5000 + 3000 * 17 = 56000
    // bytes.
    for (size_t i = 0; bytes.size() < 5000 + 3000 * relative.size(); ++i) bytes += static_cast<char>(i * 7 + relative.size());
    return bytes;
}

// Both folders are removed first so that nothing of an earlier layout stays. A null information
// leaves the disc without ORLinfo.ini.
void LayOutDisc(const char* information, const std::wstring& root) {
    RemoveTree(Below(root, L"tollek"));
    RemoveTree(Below(root, L"MOVIES"));
    MakeFolders(Below(root, L"tollek\\xtras"));
    MakeFolders(Below(root, L"MOVIES\\DEEP\\ER"));
    for (const std::wstring& relative : kSixFiles) WriteBytes(Below(root, relative), DiscContent(relative));
    WriteBytes(Below(root, kMurrel), "on the disc only");
    if (information != nullptr) WriteBytes(Below(root, L"tollek\\ORLinfo.ini"), information);
}

std::string Information(const std::string& value) { return "[install]\r\nSHOCKWAVE=" + value + "\r\n"; }

void ClearInstallation() { RemoveTree(Installed(L"tollek")); }

std::string Utf8Env(const char* name) {
    const char* value = std::getenv(name);
    REQUIRE_MESSAGE(value != nullptr, name);
    return host::WindowsPath(value);
}

DWORD Run(const char* programVariable, const std::wstring& currentDirectory) {
    std::wstring program = Wide(Utf8Env(programVariable));
    // Quoted so that a path with spaces stays one argument, and kept in a string of its own
    // because CreateProcessW may write to its command line.
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                        currentDirectory.c_str(), &startup, &process);
    const DWORD error = started ? 0 : GetLastError();
    REQUIRE_MESSAGE(started, "CreateProcessW failed with error " << error);
    WaitForSingleObject(process.hProcess, INFINITE);
    // Returned as it is if the exit code cannot be read.
    DWORD code = 0xDEAD;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

DWORD Install(const std::wstring& currentDirectory) { return Run("PAKSTOW", currentDirectory); }
DWORD Remove() { return Run("PAKCLEAR"); }

namespace {

// Adds paths relative to the base, each folder ahead of its contents. The relative part goes in
// front of every name, so a file two levels down reads tollek\xtras\Ferrit.x32.
void ListBelow(const std::wstring& base, const std::wstring& relative, std::vector<std::string>* tree) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Below(base, relative + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        tree->push_back(Narrow(relative + L"\\" + name));
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListBelow(base, relative + L"\\" + name, tree);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

std::vector<std::string> InstalledTree() {
    std::vector<std::string> tree;
    const std::wstring base = WindowsDirectory();
    // The title folder's own name as it is on disk, whatever case asked for it.
    WIN32_FIND_DATAW found;
    // Searching for the exact name, without a wildcard, returns the entry as it is stored. A
    // missing folder gives an empty list.
    HANDLE search = FindFirstFileW(Below(base, L"tollek").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return tree;
    FindClose(search);
    tree.push_back(Narrow(found.cFileName));
    ListBelow(base, found.cFileName, &tree);
    // A search returns entries in an order that depends on the file system; sorting makes lists
    // comparable.
    std::sort(tree.begin(), tree.end());
    return tree;
}

namespace {

// Wine's request to (re)define a drive letter on a Unix folder.
struct UnixDrive {
    ULONG size;
    ULONG type;  // a DRIVE_* value
    ULONG fsType;
    DWORD serial;
    ULONGLONG unixDevice;
    WCHAR letter;
    // Offsets count bytes from the start of the request, where the strings follow the structure.
    USHORT mountPointOffset;
    USHORT deviceOffset;
    USHORT labelOffset;
};
// The code carries read and write access, so the manager has to be opened with both.
constexpr DWORD kDefineUnixDrive = CTL_CODE(0x6D, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

}  // namespace

DiscDrive::DiscDrive() { REQUIRE(Define(DRIVE_CDROM)); }
// Q: stays on the same folder and only its type changes, from CD-ROM to fixed disk.
DiscDrive::~DiscDrive() { Define(DRIVE_FIXED); }

bool DiscDrive::Define(ULONG type) {
    // Taken as it is, without the conversion in Utf8Env, because the request wants the Unix path.
    const char* folder = std::getenv("INSTALL_DISC");
    REQUIRE_MESSAGE(folder != nullptr, "INSTALL_DISC");
    // The structure takes 32 bytes, so a folder of 9 characters makes a request of 32 + 9 + 1 =
    // 42. The zero fill supplies the terminator that the copy below leaves out.
    std::vector<char> request(sizeof(UnixDrive) + std::strlen(folder) + 1, '\0');
    UnixDrive drive = {};
    drive.size = static_cast<ULONG>(request.size());
    drive.type = type;
    drive.letter = L'q';
    drive.mountPointOffset = sizeof(UnixDrive);
    std::memcpy(request.data(), &drive, sizeof drive);
    std::memcpy(request.data() + sizeof drive, folder, std::strlen(folder));
    HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (manager == INVALID_HANDLE_VALUE) return false;
    DWORD returned = 0;
    const BOOL defined =
        DeviceIoControl(manager, kDefineUnixDrive, request.data(), drive.size, nullptr, 0, &returned, nullptr);
    CloseHandle(manager);
    return defined != FALSE;
}
