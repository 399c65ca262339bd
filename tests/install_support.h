// What the tests of the installer and the remover as processes share: the
// title's disc on drive Q:, the installed tree below the Windows directory,
// and running the programs. Paths use the wide functions with explicit code
// points, so that what the programs reach through code page 932 is checked
// against the names Japanese Windows has, not against itself.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/test_files.h"

extern const wchar_t kDisc[];
// The Start Menu, Programs and Startup folders of Japanese Windows.
extern const wchar_t kStartMenu[];
extern const wchar_t kPrograms[];
extern const wchar_t kStartup[];
// The installer's six files, in its order; the remover also knows murrel.txt.
extern const std::vector<std::wstring> kSixFiles;
extern const wchar_t kMurrel[];

std::wstring WindowsDirectory();
std::wstring Below(const std::wstring& base, const std::wstring& relative);
std::wstring Installed(const std::wstring& relative);
std::wstring OnDisc(const std::wstring& relative);
std::wstring StartupFolder();
void MakeFolders(const std::wstring& path);

// What a disc file holds: different for every file, with bytes that a text
// copy would change.
std::string DiscContent(const std::wstring& relative, const char* edition = "1");

// A disc with all six files, murrel.txt (which is never installed), the
// information file (none when null) and a folder to start from, in the folder
// that is the disc's root.
void LayOutDisc(const char* information, const std::wstring& root = kDisc);
std::string Information(const std::string& value);

void ClearInstallation();

// A variable that holds a Unix path, as a Windows path.
std::string Utf8Env(const char* name);

// Runs a program with the given current directory; answers its exit code.
DWORD Run(const char* programVariable, const std::wstring& currentDirectory = kDisc);
DWORD Install(const std::wstring& currentDirectory = L"Q:\\MOVIES");
DWORD Remove();

// The installed tree: every folder and file below the Windows directory's
// title folder, relative to the Windows directory, with the case of the names
// as they are on disk, sorted.
std::vector<std::string> InstalledTree();

// Drive Q: as Wine's mount manager holds it: a disc drive while the object
// lives, then a fixed drive again, both on the Unix folder INSTALL_DISC names.
// The mount manager records the type under HKLM\Software\Wine\Drives.
class DiscDrive {
public:
    DiscDrive();
    ~DiscDrive();
    DiscDrive(const DiscDrive&) = delete;
    DiscDrive& operator=(const DiscDrive&) = delete;

private:
    static bool Define(ULONG type);
};
