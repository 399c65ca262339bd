// The installer and the remover as processes where real faults happen: the
// Windows folder on a small volume, the title's disc on drive Q: a read-only
// FUSE file system that can fail reads like a scratch (tests/fault_volumes.sh
// sets both up). Whatever fails, no partial copy stays, a file that was there
// before is kept, and one more run once the fault is gone completes the title.
#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/fault_volumes.h"
#include "tests/install_support.h"
#include "tests/test_files.h"

namespace {

// Where the disc's files are laid out: drive Q: shows this folder read-only.
std::wstring DiscFiles() { return Wide(Utf8Env("DISC_FILES")); }

const wchar_t kProgram[] = L"tollek\\tollek.exe";
const char kChangedIni[] = "[changed by the title]\r\n";

// The profile as the title changed it; every other file as on the disc, but
// for the one a fault kept out (null: none), which is not there at all.
void CheckInstalled(const std::string& when, const wchar_t* lost) {
    CAPTURE(when);
    CHECK(ReadBytes(Installed(L"tollek\\tollek.ini")) == kChangedIni);
    for (const std::wstring& relative : kSixFiles) {
        if (relative == L"tollek\\tollek.ini") continue;
        CAPTURE(Narrow(relative));
        if (lost != nullptr && relative == lost) {
            CHECK_FALSE(Exists(Installed(relative)));
        } else {
            CHECK(Summary(ReadBytes(Installed(relative))) == Summary(ReadBytes(Below(DiscFiles(), relative))));
        }
    }
}

}  // namespace

TEST_CASE("a full disk or a scratched disc: no partial copy, and a run once the fault is gone completes") {
    struct Row {
        const char* name;
        const wchar_t* lost;  // the file the fault keeps from being installed
        bool fullDisk;         // else a scratch in the lost file
    };
    const Row rows[] = {
        // 1 MiB left and a 1.5 MB program: the copy fails past the first MiB.
        {"a full disk", kProgram, true},
        {"a scratched disc", L"tollek\\xtras\\Ferrit.x32", false},
    };
    for (const Row& row : rows) {
        const std::string rowName = row.name;
        CAPTURE(rowName);
        ClearInstallation();
        LayOutDisc(Information("nothing.lnk").c_str(), DiscFiles());
        WriteBytes(Below(DiscFiles(), kProgram), DiscContent(kProgram) + std::string(1500000, 'p'));
        // Installed once before, its profile changed since by the title.
        MakeFolders(Installed(L"tollek\\xtras"));
        WriteBytes(Installed(L"tollek\\tollek.ini"), kChangedIni);

        std::wstring filler;
        if (row.fullDisk) filler = FillVolume(WindowsDirectory(), 1024 * 1024);
        if (!row.fullDisk) Scratch(Narrow(row.lost), 10000);
        {
            DiscDrive disc;
            CHECK(Install() == 0);
        }
        CheckInstalled("with the fault", row.lost);

        // Space freed, or a clean disc.
        if (row.fullDisk) CHECK(DeleteFileW(filler.c_str()));
        if (!row.fullDisk) CleanDisc();
        {
            DiscDrive disc;
            CHECK(Install() == 0);
        }
        CheckInstalled("once the fault is gone", nullptr);
        CHECK(Remove() == 0);
        CHECK_FALSE(Exists(Installed(L"tollek")));
    }
    ClearInstallation();
}
