// Files and folders the tests lay out and inspect. Wide paths reach names in
// any script; the narrow forms are in the system code page, as the module's
// own ANSI calls see them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

std::wstring Wide(const std::string& text);    // from UTF-8
std::string Narrow(const std::wstring& text);  // to UTF-8

// The lanes run Wine with the ANSI code page 932; the test cases in the suite
// kAnyCodePage also run once under 1252, where every byte is a character of
// its own (tests/code_page_1252.sh). True under 932, false under 1252; any
// other code page, or another than WIDGET_ANSI_CODE_PAGE names, fails the test.
constexpr const char* kAnyCodePage = "any code page";
bool DoubleByteCodePage();

std::wstring FromCodePage(const std::string& path);
// The bytes a name has in the system code page; every character must have some.
std::string ToCodePage(const std::wstring& name);
// A name in the system code page as the file system keeps it: a character
// the code page does not map (FC FC in 932, say) comes back as its default one.
std::string StoredName(const std::string& name);

bool Exists(const std::wstring& path);
inline bool Exists(const std::string& path) { return Exists(FromCodePage(path)); }

// Writes the bytes, replacing any file of that name, then sets the attributes.
void WriteBytes(const std::wstring& path, const std::string& bytes, DWORD attributes = FILE_ATTRIBUTE_NORMAL);

// The content of a file, or "<missing>".
std::string ReadBytes(const std::wstring& path);
inline std::string ReadBytes(const std::string& path) { return ReadBytes(FromCodePage(path)); }

// What a failure message can show of a file's bytes: "<missing>", or its
// size and a hash, since the bytes themselves may hold zeros.
std::string Summary(const std::string& bytes);

// The names in a folder, sorted, in UTF-8, as the wide functions see them.
std::vector<std::string> Listing(const std::wstring& folder);
inline std::vector<std::string> Listing(const std::string& folder) { return Listing(FromCodePage(folder)); }

// Deletes a folder and everything below it, read-only entries included.
void RemoveTree(const std::wstring& path);
inline void RemoveTree(const std::string& path) { RemoveTree(FromCodePage(path)); }

// A fresh folder below this program's own temporary folder, removed with the
// object; the program's folder goes when the program ends.
struct Folder {
    std::string path;
    Folder();
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string operator/(const std::string& name) const { return path + "\\" + name; }
};
