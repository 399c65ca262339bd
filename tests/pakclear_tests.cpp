// The remover as a real process under Wine, after installations made by the
// installer from a disc on drive Q: (a folder the calling script maps there).
#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/install_support.h"
#include "tests/test_files.h"

TEST_CASE("removing deletes the listed files and the folders left empty") {
    struct Row {
        const char* name;
        bool murrel;          // murrel.txt present (read-only and hidden)
        const wchar_t* extra;  // a file that is not in the list, or null
        bool xtrasStays;
        bool titleStays;
    };
    const Row rows[] = {
        {"after an installation, with murrel.txt", true, nullptr, false, false},
        {"after an installation, without murrel.txt", false, nullptr, false, false},
        {"an extra file in the extension folder", true, L"tollek\\xtras\\Other.x32", true, true},
        {"an extra file in the title folder", false, L"tollek\\saved.dat", false, true},
    };
    const std::wstring outside = Installed(L"tollek.ini");  // same name, outside the title folder
    WriteBytes(outside, "not the title's");
    for (const Row& row : rows) {
        const std::string rowName = row.name;
        CAPTURE(rowName);
        ClearInstallation();
        LayOutDisc(Information("nothing.lnk").c_str());
        REQUIRE(Install() == 0);
        if (row.murrel) WriteBytes(Installed(kMurrel), "notes", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
        if (row.extra != nullptr) WriteBytes(Installed(row.extra), "not listed");
        SetFileAttributesW(Installed(L"tollek\\tollek.ini").c_str(), FILE_ATTRIBUTE_READONLY);
        SetFileAttributesW(Installed(L"tollek\\xtras\\Quenlo.x32").c_str(), FILE_ATTRIBUTE_HIDDEN);
        SetFileAttributesW(Installed(L"tollek\\Yantor.dll").c_str(),
                           FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

        CHECK(Remove() == 0);
        for (const std::wstring& relative : kSixFiles) {
            CAPTURE(Narrow(relative));
            CHECK_FALSE(Exists(Installed(relative)));
        }
        CHECK_FALSE(Exists(Installed(kMurrel)));
        CHECK(Exists(Installed(L"tollek\\xtras")) == row.xtrasStays);
        CHECK(Exists(Installed(L"tollek")) == row.titleStays);
        if (row.extra != nullptr) CHECK(ReadBytes(Installed(row.extra)) == "not listed");
        CHECK(ReadBytes(outside) == "not the title's");
    }
    ClearInstallation();
    CHECK(Remove() == 0);  // nothing left to remove
    CHECK_FALSE(Exists(Installed(L"tollek")));
    DeleteFileW(outside.c_str());
}
