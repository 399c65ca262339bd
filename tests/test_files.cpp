/*
 * Turns names from UTF-8, UTF-16 and the system code page into one another, and writes, reads,
 * lists and deletes files through the wide Win32 calls. The conversions include the terminator in
 * the size they ask for and then cut it off, and a failed one ends as empty text. Each Folder is a
 * numbered directory below one folder of this process, which is made when the first Folder asks
 * for it and removed by a static object when the program ends.
 */
#include "tests/test_files.h"

#include <doctest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

std::wstring Wide(const std::string& text) {
    // UTF-16 never takes more units than UTF-8 takes bytes, so this size with one more for the
    // terminator is enough without a measuring call.
    std::wstring wide(text.size() + 1, L'\0');
    int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    // The length -1 makes n count the terminator: "ab" gives n = 3 and a size of 2.
    wide.resize(n > 0 ? n - 1 : 0);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &narrow[0], n, nullptr, nullptr);
    narrow.resize(n > 0 ? n - 1 : 0);
    return narrow;
}

bool DoubleByteCodePage() {
    const UINT codePage = GetACP();
    REQUIRE_MESSAGE((codePage == 932 || codePage == 1252), "the tables know code pages 932 and 1252, not ", codePage);
    // A run meant for another code page that got this one would test 932 twice.
    const char* meant = std::getenv("WIDGET_ANSI_CODE_PAGE");
    // Compared as decimal text, so "1252" fails under 932; with the variable unset, either code
    // page will do.
    if (meant != nullptr) REQUIRE_MESSAGE(std::to_string(codePage) == meant, "meant to run under ", meant);
    return codePage == 932;
}

std::wstring FromCodePage(const std::string& path) {
    std::wstring wide(path.size() + 1, L'\0');
    int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    wide.resize(n > 0 ? n - 1 : 0);
    return wide;
}

std::string ToCodePage(const std::wstring& name) {
    BOOL lossy = FALSE;
    // Without best fit, a character the code page lacks sets lossy instead of turning quietly into
    // a similar one, which would name another file.
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr, 0, nullptr, &lossy);
    std::string bytes(n > 0 ? n : 1, '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, &bytes[0], n, nullptr, &lossy);
    REQUIRE_MESSAGE(!lossy, "code page ", GetACP(), " cannot hold the name");
    bytes.resize(n > 0 ? n - 1 : 0);
    return bytes;
}

std::string StoredName(const std::string& name) {
    // To UTF-16 and back with substitutes allowed and no check for loss, unlike ToCodePage, so the
    // result can differ from the name given.
    const std::wstring wide = FromCodePage(name);
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string stored(n > 0 ? n : 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &stored[0], n, nullptr, nullptr);
    stored.resize(n > 0 ? n - 1 : 0);
    return stored;
}

std::vector<std::string> Listing(const std::wstring& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    // A folder that cannot be searched gives the same empty list as an empty one.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(Narrow(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // The search order depends on the file system; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

bool Exists(const std::wstring& path) {
    // True for folders as well as files.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteBytes(const std::wstring& path, const std::string& bytes, DWORD attributes) {
    // CREATE_ALWAYS is refused on an existing read-only or hidden file, so its attributes are
    // cleared first. For a new file this call fails without effect.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // Closed before the check, because a failing REQUIRE leaves the function at once and would
    // leak the handle.
    CloseHandle(file);
    REQUIRE(written == bytes.size());
    SetFileAttributesW(path.c_str(), attributes);
}

std::string ReadBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Given for every failure to open, a sharing conflict included.
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got != 0) bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

std::string Summary(const std::string& bytes) {
    if (bytes == "<missing>") return bytes;
    unsigned long hash = 2166136261ul;  // FNV-1a
    for (unsigned char c : bytes) hash = ((hash ^ c) * 16777619ul) & 0xFFFFFFFFul;
    char hex[9];
    // Filled from the right, lowest four bits first, so leading zeros stay. Empty input keeps the
    // starting value and gives "0 bytes, hash 811c9dc5".
    for (int i = 7; i >= 0; --i, hash >>= 4) hex[i] = "0123456789abcdef"[hash & 15];
    hex[8] = '\0';
    return std::to_string(bytes.size()) + " bytes, hash " + hex;
}

void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring child = path + L"\\" + name;
            // Windows refuses to delete a read-only entry, so the attribute goes first, for
            // folders too.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(search, &found));
        // An open search keeps the folder in use, so it must end before RemoveDirectoryW.
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

namespace {

std::string runFolder;  // made on first use

// Must stay below runFolder: statics of one file are destroyed in reverse order, so the string is
// still alive when this destructor reads it.
struct RunFolderRemover {
    ~RunFolderRemover() {
        if (!runFolder.empty()) RemoveTree(runFolder);
    }
} runFolderRemover;

const std::string& RunFolder() {
    if (runFolder.empty()) {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The temporary path already ends in a backslash. The tick count keeps a later run with a
        // reused process id apart from leftovers.
        runFolder = std::string(temp) + "widget-tests-" + std::to_string(GetCurrentProcessId()) + "-" +
                    std::to_string(GetTickCount());
        CreateDirectoryA(runFolder.c_str(), nullptr);
    }
    return runFolder;
}

}  // namespace

Folder::Folder() {
    // Counts up for the whole run, so a name such as t3 is not used again after its folder is
    // removed.
    static int counter = 0;
    path = RunFolder() + "\\t" + std::to_string(++counter);
    REQUIRE(CreateDirectoryA(path.c_str(), nullptr));
}

Folder::~Folder() {
    RemoveTree(path);
}
