// The installer as a real process under Wine: a disc on drive Q: (a folder
// the calling script maps there), the lane prefix's Windows directory as the
// installation base.
#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/install_support.h"
#include "tests/test_files.h"

namespace {

// The installed tree after a full installation, names in their exact case:
// Wine finds "xtras" in a folder made as "Xtras" too, so only a listing shows it.
const std::vector<std::string> kFullTree = {
    "tollek",          "tollek\\Yantor.dll",          "tollek\\brenwick.dir",         "tollek\\tollek.exe",
    "tollek\\tollek.ini", "tollek\\xtras", "tollek\\xtras\\Ferrit.x32", "tollek\\xtras\\Quenlo.x32"};

}  // namespace

TEST_CASE("a Startup entry made on the Unix side under its katakana name is deleted") {
    // The calling script made "seeded.lnk" (read-only) and "seeded-stays.lnk"
    // in the Startup folder under UTF-8 names, and checks the outcome there too.
    REQUIRE(Exists(Below(StartupFolder(), L"seeded.lnk")));
    LayOutDisc(Information("seeded.lnk").c_str());
    CHECK(Install() == 0);
    CHECK_FALSE(Exists(Below(StartupFolder(), L"seeded.lnk")));
    CHECK(Exists(Below(StartupFolder(), L"seeded-stays.lnk")));
    ClearInstallation();
}

TEST_CASE("installing copies the six files from the current directory's drive") {
    const wchar_t* starts[] = {L"Q:\\MOVIES\\DEEP\\ER", L"q:\\movies", L"Q:\\"};
    for (const wchar_t* start : starts) {
        CAPTURE(Narrow(start));
        ClearInstallation();
        LayOutDisc(Information("nothing.lnk").c_str());
        CHECK(Install(start) == 0);
        for (const std::wstring& relative : kSixFiles) {
            CAPTURE(Narrow(relative));
            CHECK(ReadBytes(Installed(relative)) == DiscContent(relative));
        }
        CHECK(InstalledTree() == kFullTree);
    }
    ClearInstallation();
}

TEST_CASE("a second installation replaces no installed file") {
    ClearInstallation();
    LayOutDisc(Information("nothing.lnk").c_str());
    REQUIRE(Install() == 0);
    WriteBytes(Installed(L"tollek\\tollek.ini"), "[changed by the title]\r\n");
    WriteBytes(OnDisc(L"tollek\\tollek.ini"), DiscContent(L"tollek\\tollek.ini", "2"));
    DeleteFileW(Installed(L"tollek\\Yantor.dll").c_str());
    CHECK(Install() == 0);
    CHECK(ReadBytes(Installed(L"tollek\\tollek.ini")) == "[changed by the title]\r\n");
    CHECK(ReadBytes(Installed(L"tollek\\Yantor.dll")) == DiscContent(L"tollek\\Yantor.dll"));
    ClearInstallation();
}

TEST_CASE("after an interrupted installation, removing and installing again repairs the title") {
    // A copy cut short when the installer was stopped or the power failed:
    // the rule that never replaces an installed file keeps it.
    ClearInstallation();
    LayOutDisc(Information("nothing.lnk").c_str());
    MakeFolders(Installed(L"tollek\\xtras"));
    WriteBytes(Installed(L"tollek\\tollek.ini"), DiscContent(L"tollek\\tollek.ini"));
    const std::string cut = DiscContent(L"tollek\\tollek.exe").substr(0, 4096);
    WriteBytes(Installed(L"tollek\\tollek.exe"), cut);
    CHECK(Install() == 0);
    CHECK(ReadBytes(Installed(L"tollek\\tollek.exe")) == cut);

    CHECK(Remove() == 0);
    CHECK(Install() == 0);
    for (const std::wstring& relative : kSixFiles) {
        CAPTURE(Narrow(relative));
        CHECK(ReadBytes(Installed(relative)) == DiscContent(relative));
    }
    CHECK(InstalledTree() == kFullTree);
    ClearInstallation();
}

TEST_CASE("files missing from the disc are skipped, the others copied") {
    struct Row {
        const char* name;
        std::vector<std::wstring> missing;
    };
    const Row rows[] = {
        {"two files", {L"tollek\\tollek.exe", L"tollek\\xtras\\Ferrit.x32"}},
        {"the whole folder", {}},  // no tollek folder and no information file
    };
    for (const Row& row : rows) {
        const std::string rowName = row.name;
        CAPTURE(rowName);
        ClearInstallation();
        LayOutDisc(Information("nothing.lnk").c_str());
        std::vector<std::wstring> missing = row.missing;
        if (missing.empty()) {
            RemoveTree(OnDisc(L"tollek"));
            missing = kSixFiles;
        }
        for (const std::wstring& relative : missing) DeleteFileW(OnDisc(relative).c_str());
        CHECK(Install() == 0);
        CHECK(Exists(Installed(L"tollek\\xtras")));
        for (const std::wstring& relative : kSixFiles) {
            CAPTURE(Narrow(relative));
            bool gone = false;
            for (const std::wstring& m : missing) gone = gone || m == relative;
            CHECK(ReadBytes(Installed(relative)) == (gone ? "<missing>" : DiscContent(relative)));
        }
    }
    ClearInstallation();
}

TEST_CASE("the information file names the one Startup entry that is deleted") {
    const std::wstring startup = StartupFolder();
    const std::wstring programs = Installed(std::wstring(kStartMenu) + L"\\" + kPrograms);
    // A name exactly as long as fits the 260-byte path; the value names it
    // with more after it, so only a cut path would reach it.
    const std::string windowsAnsi = Narrow(WindowsDirectory());
    const std::string fitting(259 - windowsAnsi.size() - 28, 'L');
    // Entries the rows aim at, each with the value that names it.
    // 時間表 and 機能 end in a second byte that is a backslash (95 5C, 94 5C).
    const std::vector<std::wstring> entries = {L"entry.lnk", L"sub\\entry.lnk", L"..x.lnk", Wide(fitting),
                                               L"\u6642\u9593\u8868", L"\u6A5F\u80FD\\\u30E1\u30E2.lnk"};
    // Writable: Wine refuses to delete a read-only file, which would hide a
    // deletion made outside the check.
    const std::vector<std::wstring> decoys = {Below(programs, L"decoy.txt"), Installed(L"decoy.txt"),
                                              Installed(std::wstring(kStartMenu) + L"\\decoy.txt")};
    // Folders a name of spaces alone would reach; their attributes must stay.
    const std::vector<std::wstring> folders = {startup, Below(startup, L"sub"), Below(startup, L"\u6A5F\u80FD")};
    const DWORD kFolderAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    struct Row {
        const char* name;
        const char* information;  // null: no information file
        int deleted;              // index into entries, or -1
    };
    const std::string longValue = Information(fitting + "tail.lnk");
    const std::string jikanhyou = Information("\x8E\x9E\x8A\xD4\x95\x5C");
    const std::string jikanhyouDot = Information("\x8E\x9E\x8A\xD4\x95\x5C.");
    const std::string kinouMemo = Information("\x8B\x40\x94\x5C\\\x83\x81\x83\x82.lnk");
    const std::string soClimbing = Information("\x83\x5C\\..\\..\\decoy.txt");
    const std::string kinouClimbing = Information("\x8B\x40\x94\x5C\\..\\..\\decoy.txt");
    const Row rows[] = {
        {"a read-only entry", "[install]\r\nSHOCKWAVE=entry.lnk\r\n", 0},
        {"an entry in a subfolder", "[install]\r\nSHOCKWAVE=sub\\entry.lnk\r\n", 1},
        {"a name that starts with two dots", "[install]\r\nSHOCKWAVE=..x.lnk\r\n", 2},
        {"no information file", nullptr, -1},
        {"the key in another section", "[setup]\r\nSHOCKWAVE=entry.lnk\r\n[install]\r\nOTHER=entry.lnk\r\n", -1},
        {"an empty value", "[install]\r\nSHOCKWAVE=\r\n", -1},
        {"a leading backslash", "[install]\r\nSHOCKWAVE=\\entry.lnk\r\n", -1},
        {"a leading slash", "[install]\r\nSHOCKWAVE=/entry.lnk\r\n", -1},
        {"an absolute path", "[install]\r\nSHOCKWAVE=C:\\windows\\decoy.txt\r\n", -1},
        {"a colon", "[install]\r\nSHOCKWAVE=entry.lnk::$DATA\r\n", -1},
        {"one level up", "[install]\r\nSHOCKWAVE=..\\decoy.txt\r\n", -1},
        {"up and out with slashes", "[install]\r\nSHOCKWAVE=../../decoy.txt\r\n", -1},
        {"down, then up past the folder", "[install]\r\nSHOCKWAVE=sub\\..\\..\\..\\..\\decoy.txt\r\n", -1},
        {"the parent folder itself", "[install]\r\nSHOCKWAVE=..\r\n", -1},
        // Windows drops trailing spaces: these name the folders themselves.
        // Quoted, since the profile functions strip spaces around a bare value.
        {"a space", "[install]\r\nSHOCKWAVE=\" \"\r\n", -1},
        {"a subfolder and a space", "[install]\r\nSHOCKWAVE=\"sub\\ \"\r\n", -1},
        {"a value too long for the path", longValue.c_str(), -1},
        // Code page 932 names whose second bytes are backslashes.
        {"時間表", jikanhyou.c_str(), 4},
        {"時間表. (Windows drops the dot)", jikanhyouDot.c_str(), 4},
        {"機能\\メモ.lnk", kinouMemo.c_str(), 5},
        {"ソ\\..\\..\\decoy.txt", soClimbing.c_str(), -1},
        {"機能\\..\\..\\decoy.txt", kinouClimbing.c_str(), -1},
    };
    for (const Row& row : rows) {
        const std::string rowName = row.name;
        CAPTURE(rowName);
        ClearInstallation();
        MakeFolders(Below(startup, L"sub"));
        MakeFolders(Below(startup, L"\u6A5F\u80FD"));
        for (const std::wstring& entry : entries) WriteBytes(Below(startup, entry), "entry", FILE_ATTRIBUTE_READONLY);
        for (const std::wstring& decoy : decoys) WriteBytes(decoy, "decoy");
        for (const std::wstring& folder : folders) SetFileAttributesW(folder.c_str(), kFolderAttributes);
        LayOutDisc(row.information);

        CHECK(Install() == 0);
        for (size_t i = 0; i < entries.size(); ++i) {
            CAPTURE(Narrow(entries[i]));
            CHECK(Exists(Below(startup, entries[i])) == (static_cast<int>(i) != row.deleted));
        }
        for (const std::wstring& decoy : decoys) {
            CAPTURE(Narrow(decoy));
            CHECK(Exists(decoy));
        }
        for (const std::wstring& folder : folders) {
            CAPTURE(Narrow(folder));
            CHECK(GetFileAttributesW(folder.c_str()) == kFolderAttributes);
        }
        // The rest of the installation goes on as usual.
        CHECK(ReadBytes(Installed(L"tollek\\Yantor.dll")) == DiscContent(L"tollek\\Yantor.dll"));
    }
    for (const std::wstring& entry : entries) {
        SetFileAttributesW(Below(startup, entry).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(Below(startup, entry).c_str());
    }
    RemoveTree(Below(startup, L"sub"));
    RemoveTree(Below(startup, L"\u6A5F\u80FD"));
    SetFileAttributesW(startup.c_str(), FILE_ATTRIBUTE_NORMAL);
    for (const std::wstring& decoy : decoys) DeleteFileW(decoy.c_str());
    ClearInstallation();
}

TEST_CASE("from a disc drive with write-protected files: read-only copies, which the remover still removes") {
    ClearInstallation();
    LayOutDisc(Information("nothing.lnk").c_str());
    for (const std::wstring& relative : kSixFiles) {
        REQUIRE(SetFileAttributesW(OnDisc(relative).c_str(), FILE_ATTRIBUTE_READONLY));
    }
    {
        DiscDrive disc;
        REQUIRE(GetDriveTypeW(kDisc) == DRIVE_CDROM);
        CHECK(Install() == 0);
    }
    for (const std::wstring& relative : kSixFiles) {
        CAPTURE(Narrow(relative));
        CHECK(ReadBytes(Installed(relative)) == DiscContent(relative));
        // The installer sets no attributes: a copy keeps its source's.
        const DWORD attributes = GetFileAttributesW(Installed(relative).c_str());
        CHECK(attributes != INVALID_FILE_ATTRIBUTES);
        CHECK((attributes & FILE_ATTRIBUTE_READONLY) != 0);
    }
    CHECK(Remove() == 0);
    for (const std::wstring& relative : kSixFiles) {
        CAPTURE(Narrow(relative));
        CHECK_FALSE(Exists(Installed(relative)));
    }
    CHECK_FALSE(Exists(Installed(L"tollek")));
    for (const std::wstring& relative : kSixFiles) SetFileAttributesW(OnDisc(relative).c_str(), FILE_ATTRIBUTE_NORMAL);
}
