// The player version probes, on small programs with chosen version resources
// placed in the prefix's Windows folder.
#include <doctest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/guarded_text.h"
#include "tests/iat.h"
#include "tests/handlelog.h"
#include "tests/heaplog.h"
#include "tests/method_session.h"
#include "tests/module_under_test.h"
#include "host/standin.h"

using namespace host;
using namespace patches;

namespace {

std::string WindowsDirectory() {
    char directory[MAX_PATH] = {};
    GetWindowsDirectoryA(directory, MAX_PATH);
    return directory;
}

// What may lie in the Windows folder under a player's name.
enum class Player { Missing, Version, OtherTranslation, NoVersion, LongVersion, DbcsVersion, Folder };

const char* FixtureName(Player player) {
    switch (player) {
        case Player::Version: return "version.exe";
        case Player::OtherTranslation: return "othertranslation.exe";
        case Player::NoVersion: return "noversion.exe";
        case Player::LongVersion: return "longversion.exe";
        case Player::DbcsVersion: return "dbcsversion.exe";
        default: return nullptr;
    }
}

// Puts a player in the Windows folder for the life of the object.
class Placed {
public:
    Placed(const char* name, Player player) : path_(WindowsDirectory() + "\\" + name) {
        Remove();
        if (player == Player::Folder) {
            REQUIRE(CreateDirectoryA(path_.c_str(), nullptr));
        } else if (player != Player::Missing) {
            const char* fixtures = std::getenv("PLAYER_FIXTURES");
            REQUIRE(fixtures != nullptr);
            const std::string source = WindowsPath(fixtures) + "\\" + FixtureName(player);
            REQUIRE_MESSAGE(CopyFileA(source.c_str(), path_.c_str(), FALSE), "cannot copy " << source);
        }
    }
    ~Placed() { Remove(); }
    Placed(const Placed&) = delete;
    Placed& operator=(const Placed&) = delete;

private:
    void Remove() {
        SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path_.c_str());
        RemoveDirectoryA(path_.c_str());
    }
    std::string path_;
};

// The long fixture's FileVersion text: this unit fifteen times.
std::string LongVersionText() {
    std::string text;
    for (int k = 0; k < 15; ++k) text += "0.1.2.3.4.5.6.7.8.9, ";
    return text;
}

std::string Commas(std::string text) {
    for (char& c : text) {
        if (c == '.') c = ',';
    }
    return text;
}

// ---------------------------------------------------------------- injections

// Fills in the real directory but reports the chosen length.
UINT g_directoryResult = 0;
UINT WINAPI ReportDirectoryLength(LPSTR buffer, UINT size) {
    GetWindowsDirectoryA(buffer, size);
    return g_directoryResult;
}

// Answers the version text chosen, placed where reading past its terminator faults.
const GuardedText* g_versionText = nullptr;
BOOL WINAPI GiveVersionText(LPCVOID, LPCSTR, LPVOID* text, PUINT length) {
    *text = const_cast<char*>(g_versionText->get());
    *length = static_cast<UINT>(std::string(g_versionText->get()).size() + 1);
    return TRUE;
}

struct Probe {
    Reply answer32;
    Reply answer16;
};

// Both methods, with every block the module takes from the heap accounted for.
Probe RunBoth() {
    Session session;
    Reply answer32 = session.Call("GetQTW32Version");
    return Probe{answer32, session.Call("GetQTW16Version")};
}

}  // namespace

TEST_CASE("each probe answers its own player's FileVersion with commas, or empty text") {
    REQUIRE_MESSAGE(GetACP() == 932, "the lanes run Wine with code page 932; this one has ", GetACP());
    struct Case {
        std::string name;
        Player play32;
        Player player16;
        std::string answer32;
        std::string answer16;
    };
    const Case cases[] = {
        {"neither player", Player::Missing, Player::Missing, "", ""},
        {"the 32-bit player only", Player::Version, Player::Missing, "2,1,2,59", ""},
        {"the 16-bit player only", Player::Missing, Player::Version, "", "2,1,2,59"},
        {"a version under another translation only", Player::OtherTranslation, Player::Version, "", "2,1,2,59"},
        {"no version resource", Player::NoVersion, Player::Missing, "", ""},
        {"folders named like the players", Player::Folder, Player::Folder, "", ""},
        // Cut to the 128-byte answer; commas and blanks stay as they are.
        {"a FileVersion text longer than the answer", Player::LongVersion, Player::Missing,
         Commas(LongVersionText().substr(0, 127)), ""},
        // Cut before a two-byte character the 127th byte would split (code page 932).
        {"two-byte characters across the cut", Player::DbcsVersion, Player::Missing,
         "2,1,2,59" + std::string(118, 'x'), ""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Placed play32("play32.exe", c.play32);
        Placed player16("Player.exe", c.player16);
        HeapPatches patches(TheModule().Handle());
        REQUIRE(patches.Applied());
        HandlePatches handles(TheModule().Handle());
        REQUIRE(handles.Applied());

        Probe probe = RunBoth();
        CHECK(probe.answer32 == c.answer32);
        CHECK(probe.answer16 == c.answer16);

        // Each probe looks for its player once, and closes every search it opened.
        CHECK(g_handles.findFirsts == 2);
        CHECK(g_handles.searches.empty());
        CHECK(g_handles.badReleases == 0);

        // One zero-filled block from the process heap per player that exists, each given back.
        const int present = (c.play32 != Player::Missing) + (c.player16 != Player::Missing);
        CHECK(g_heap.calls == present);
        CHECK(g_heap.frees == present);
        CHECK(g_heap.live.empty());
        CHECK(g_heap.badFrees == 0);
        for (size_t k = 0; k < g_heap.flags.size(); ++k) {
            CHECK((g_heap.flags[k] & HEAP_ZERO_MEMORY) != 0);
            CHECK(g_heap.heaps[k] == GetProcessHeap());
        }
    }
}

TEST_CASE("a heap that gives no block answers empty text and frees nothing") {
    Placed play32("play32.exe", Player::Version);
    Placed player16("Player.exe", Player::Version);
    HeapPatches patches(TheModule().Handle());
    REQUIRE(patches.Applied());
    g_heap.refuseFrom = 1;
    Probe probe = RunBoth();
    CHECK(probe.answer32 == "");
    CHECK(probe.answer16 == "");
    CHECK(g_heap.calls == 2);
    CHECK(g_heap.frees == 0);
}

TEST_CASE("a Windows folder that cannot be had in full answers empty text") {
    Placed play32("play32.exe", Player::Version);
    Placed player16("Player.exe", Player::Version);
    const UINT real = static_cast<UINT>(WindowsDirectory().size());
    struct Case {
        std::string name;
        UINT length;
        const char* answer;
    };
    const Case cases[] = {
        {"fetched", real, "2,1,2,59"},
        {"not fetched", 0, ""},
        {"the buffer's own size", MAX_PATH, ""},
        {"too long by one", MAX_PATH + 1, ""},
        {"far too long", 4 * MAX_PATH, ""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        HeapPatches patches(TheModule().Handle());
        REQUIRE(patches.Applied());
        ImportPatch directory(TheModule().Handle(), "kernel32.dll", "GetWindowsDirectoryA",
                              reinterpret_cast<void*>(ReportDirectoryLength));
        REQUIRE(directory.Applied());
        g_directoryResult = c.length;
        Probe probe = RunBoth();
        CHECK(probe.answer32 == c.answer);
        CHECK(probe.answer16 == c.answer);
        CHECK(g_heap.live.empty());
    }
}

// Version texts Wine's resources cannot hold: each answered by VerQueryValueA
// itself, its terminator the last byte before a page that cannot be read.
TEST_CASE("a version text is read by whole characters up to its terminator and no further") {
    REQUIRE_MESSAGE(GetACP() == 932, "the lanes run Wine with code page 932; this one has ", GetACP());
    Placed play32("play32.exe", Player::Version);
    Placed player16("Player.exe", Player::Version);
    const std::string head = "2.1.2.59" + std::string(118, 'x');
    struct Case {
        const char* name;
        std::string text;
        std::string answer;
    };
    const Case cases[] = {
        {"a first byte alone at the end", "2.1.2.59\x94", "2,1,2,59\x94"},
        {"the last first byte alone at the end", "2.1.2.59\xFC", "2,1,2,59\xFC"},
        // 纊 (FA 5C) across the 128-byte answer: cut before it.
        {"first bytes above 0xEF across the cut", head + "\xFA\x5C\xFA\x5C", "2,1,2,59" + std::string(118, 'x')},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        const GuardedText text(c.text);
        REQUIRE(text.get() != nullptr);
        g_versionText = &text;
        ImportPatch query(TheModule().Handle(), "version.dll", "VerQueryValueA", reinterpret_cast<void*>(GiveVersionText));
        REQUIRE(query.Applied());
        Probe probe = RunBoth();
        CHECK(probe.answer32 == c.answer);
        CHECK(probe.answer16 == c.answer);
    }
    g_versionText = nullptr;
}
