// GetOSVersion and CheckOSWinNT, through the built module: the version Windows
// reports, then chosen records handed over by a fake GetVersionExA.
#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/method_session.h"

namespace {

// A fake GetVersionExA that answers a chosen record and keeps what it was given.
struct VersionFake : Live<VersionFake> {
    BOOL result = TRUE;
    OSVERSIONINFOA version{};
    std::vector<std::vector<uint8_t>> recordsGiven;
    Inject<BOOL(WINAPI*)(OSVERSIONINFOA*)> patch{"kernel32.dll", "GetVersionExA", Answer};

    static BOOL WINAPI Answer(OSVERSIONINFOA* info) {
        VersionFake& fake = *current;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(info);
        fake.recordsGiven.emplace_back(bytes, bytes + sizeof(OSVERSIONINFOA));
        if (!fake.result) return FALSE;
        *info = fake.version;
        info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        return TRUE;
    }
};

}  // namespace

TEST_CASE("GetOSVersion and CheckOSWinNT answer the version Windows reports") {
    // Read through GetVersion, not the record the module asks for: major in
    // the low byte, minor in the next, the top bit set on Windows 95 and 98.
    const DWORD packed = GetVersion();
    const std::string text = std::to_string(packed & 0xFF) + "," + std::to_string((packed >> 8) & 0xFF);
    const int32_t nt = (packed & 0x80000000u) == 0 ? 1 : 0;
    Session s;
    CHECK(s.Call("GetOSVersion") == text);
    CHECK(s.Call("CheckOSWinNT") == nt);
    CHECK(s.Call("CheckOSWinNT") == nt);  // two calls, one answer
}

TEST_CASE("version records: the text is major,minor and NT is told by the platform") {
    struct Case {
        std::string name;
        DWORD major, minor, build, platform;
        const char* text;
        int32_t nt;
    };
    const Case cases[] = {
        {"Windows 95", 4, 0, 0x040003B6, VER_PLATFORM_WIN32_WINDOWS, "4,0", 0},
        {"Windows 98", 4, 10, 0x040A07CE, VER_PLATFORM_WIN32_WINDOWS, "4,10", 0},
        {"Windows Me", 4, 90, 0x045A0BB8, VER_PLATFORM_WIN32_WINDOWS, "4,90", 0},
        {"NT 4.0", 4, 0, 1381, VER_PLATFORM_WIN32_NT, "4,0", 1},
        {"NT 3.51", 3, 51, 1057, VER_PLATFORM_WIN32_NT, "3,51", 1},
        {"Windows XP", 5, 1, 2600, VER_PLATFORM_WIN32_NT, "5,1", 1},
        {"Win32s", 3, 10, 0, VER_PLATFORM_WIN32s, "3,10", 0},
        // A build-number test would answer 1 here, and 0 on NT 4.0.
        {"build 2 on Windows 95", 4, 0, 2, VER_PLATFORM_WIN32_WINDOWS, "4,0", 0},
        {"build 2 on NT", 4, 0, 2, VER_PLATFORM_WIN32_NT, "4,0", 1},
        {"largest numbers", 0xFFFFFFFFu, 0xFFFFFFFFu, 0, VER_PLATFORM_WIN32_NT, "4294967295,4294967295", 1},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        VersionFake fake;
        fake.version.dwMajorVersion = c.major;
        fake.version.dwMinorVersion = c.minor;
        fake.version.dwBuildNumber = c.build;
        fake.version.dwPlatformId = c.platform;
        Session s;
        CHECK(s.Call("GetOSVersion") == c.text);
        CHECK(s.Call("CheckOSWinNT") == c.nt);

        // Asked once per call, with a zeroed 148-byte record that states its size.
        REQUIRE(fake.recordsGiven.size() == 2);
        std::vector<uint8_t> expected(148, 0);
        expected[0] = 148;
        for (const auto& given : fake.recordsGiven) CHECK(given == expected);
    }
}

TEST_CASE("GetVersionExA failing: the empty text and -1") {
    VersionFake fake;
    fake.result = FALSE;
    Session s;
    CHECK(s.Call("GetOSVersion") == "");
    CHECK(s.Call("CheckOSWinNT") == -1);
    CHECK(fake.recordsGiven.size() == 2);
}
