// The display, file, cursor and system version methods,
// called through the built module as the host calls them. Where Wine gives a
// real answer the tests use the real platform; the failures Wine will not
// produce are injected into the module's import table for one test at a time.
#include <doctest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "iat.h"
#include "module_under_test.h"
#include "standin.h"
#include "test_files.h"

using namespace host;

namespace {

// ------------------------------------------------------------------ method numbers

enum Selector : uint32_t {
    // The numbers are what a call hands to the module, so they are written out in full. They jump
    // from 6 to 9, and counting on from the member before would give SetCursorPos 7.
    kChangeDisplaySettings = 1,
    kCheckDisplaySettings = 2,
    kGetDisplaySettings = 3,
    kCopyFile = 4,
    kDeleteFile = 5,
    kCheckFile = 6,
    kSetCursorPos = 9,
    kClipCursor = 10,
    kGetOSVersion = 11,
    kCheckOSWinNT = 12,
};

using Arg = ScriptSession::Arg;
using Answer = ScriptSession::Answer;
// These two keep the argument lists short. The kind matters as much as the value: I(800) is an
// integer to the method, while S("800") is a text that reads as 0 where an integer is asked for.
Arg I(int32_t integer) { return ScriptSession::Int(integer); }
Arg S(const std::string& text) { return ScriptSession::Str(text); }

// The module, or the end of the test when it did not load.
Module& LoadedModule() {
    return TheModule();
}

// One script instance with its ScriptInterface, ready for calls.
struct Session {
    // Members are initialised in the order they are declared, so the module has to stand above the
    // script that is built from it.
    Module& module = LoadedModule();  // checked before the script instance is made
    ScriptSession script{module};
    // REQUIRE throws, so a test never goes on to call methods on an instance that was not made.
    Session() { REQUIRE(script.object != nullptr); }
    // Every call made through Integer or Text passes here, so each test also proves that the
    // method returned status 0, wrote a result and left the value references balanced. These are
    // CHECKs: a failure is counted and the answer still goes back, so the caller's own comparison
    // runs too. A failure is reported at these lines, which is why tests with tables CAPTURE the
    // row's name.
    Answer Call(uint32_t selector, const std::vector<Arg>& arguments = {}) {
        Answer answer = script.Call(selector, arguments);
        CHECK(answer.status == 0);
        CHECK(answer.written);
        CHECK(script.values().Balanced());
        return answer;
    }
    // The kind of the answer is checked before its value is handed out. Without that, a method
    // answering a text would show up only as a wrong number.
    int32_t Integer(uint32_t selector, const std::vector<Arg>& arguments = {}) {
        Answer answer = Call(selector, arguments);
        CHECK_FALSE(answer.isText);
        return answer.integer;
    }
    std::string Text(uint32_t selector, const std::vector<Arg>& arguments = {}) {
        Answer answer = Call(selector, arguments);
        CHECK(answer.isText);
        return answer.text;
    }
};

// ------------------------------------------------------------------ injection

// Replaces one import of the loaded module for the life of the object.
template <typename F>
struct Inject {
    // The original is read out of the patch, so the patch must stay declared first.
    ImportPatch patch;
    F original;
    // F has to be the exact type of the import, WINAPI included. The casts through void* check
    // nothing, and a wrong calling convention would upset the stack in a 32-bit build.
    Inject(const char* dll, const char* function, F replacement)
        : patch(LoadedModule().Handle(), dll, function, reinterpret_cast<void*>(replacement)),
          original(reinterpret_cast<F>(patch.Original())) {
        REQUIRE_MESSAGE(patch.Applied(), "the module does not import " << function << " from " << dll);
    }
};

// What the injected functions saw, in order, and what they are to answer.
struct Recorder {
    std::vector<std::string> calls;

    // The results default to success, so a test sets only the ones it wants to fail.
    BOOL versionResult = TRUE;
    OSVERSIONINFOA version{};
    std::vector<std::vector<uint8_t>> versionRecordsGiven;

    LONG displayResult = DISP_CHANGE_SUCCESSFUL;
    std::vector<std::vector<uint8_t>> modesGiven;
    std::vector<DWORD> flagsGiven;

    BOOL cursorResult = TRUE;
    POINT cursorGiven{};
    bool clipGivenNull = false;
    RECT clipGiven{};

    BOOL copyResult = TRUE;
    BOOL attributesResult = TRUE;
    BOOL deleteResult = TRUE;
    std::vector<std::string> paths;
    BOOL failIfExists = FALSE;
    DWORD attributes = 0;
    DWORD access = 0, share = 0, disposition = 0;
    HANDLE opened = nullptr;
    HANDLE closed = nullptr;
};
// The injected functions are plain function pointers with no room for a context, so they all meet
// in this one object. A test assigns a fresh Recorder before it sets results and calls the module;
// otherwise the calls and paths of the row before would still be in the lists.
Recorder rec;

BOOL WINAPI FakeGetVersionExA(OSVERSIONINFOA* info) {
    rec.calls.push_back("GetVersionExA");
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(info);
    // The copy is taken before the record is filled in below, so it shows what the module passed.
    // OSVERSIONINFOA is five DWORDs and 128 characters, 20 + 128 = 148 bytes.
    rec.versionRecordsGiven.emplace_back(bytes, bytes + sizeof(OSVERSIONINFOA));
    // A refusal leaves the caller's record as it was. A module that ignored the FALSE would then
    // answer from its own zeros, "0,0", and not the empty text the test expects.
    if (!rec.versionResult) return FALSE;
    *info = rec.version;
    // The assignment above also copied the size member, which the rows leave at 0, so it is put
    // back to the real size.
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    return TRUE;
}

LONG WINAPI FakeChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
    rec.calls.push_back("ChangeDisplaySettingsA");
    // A null mode is kept as an empty entry and never read, because the range then runs from bytes
    // to bytes + 0.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(mode);
    // Whatever the module claims in dmSize, the record it owes is 156 bytes.
    rec.modesGiven.emplace_back(bytes, bytes + (mode != nullptr ? 156 : 0));
    // Both lists grow by one per call, so entry n of the flags belongs to entry n of the modes.
    rec.flagsGiven.push_back(flags);
    return rec.displayResult;
}

BOOL WINAPI FakeSetCursorPos(int x, int y) {
    rec.calls.push_back("SetCursorPos");
    rec.cursorGiven = POINT{x, y};
    return rec.cursorResult;
}

BOOL WINAPI FakeClipCursor(const RECT* area) {
    rec.calls.push_back("ClipCursor");
    // With a null area the rectangle keeps what the test put there, so clipGivenNull has to be
    // looked at before clipGiven means anything.
    rec.clipGivenNull = area == nullptr;
    if (area != nullptr) rec.clipGiven = *area;
    return rec.cursorResult;
}

BOOL WINAPI FakeCopyFileA(const char* source, const char* destination, BOOL failIfExists) {
    rec.calls.push_back("CopyFileA");
    // Source first, then destination. A copy followed by the attribute reset therefore leaves
    // three paths: source, destination, destination.
    rec.paths.push_back(source);
    rec.paths.push_back(destination);
    rec.failIfExists = failIfExists;
    return rec.copyResult;
}

BOOL WINAPI FakeSetFileAttributesA(const char* path, DWORD attributes) {
    rec.calls.push_back("SetFileAttributesA");
    rec.paths.push_back(path);
    rec.attributes = attributes;
    return rec.attributesResult;
}

BOOL WINAPI FakeDeleteFileA(const char* path) {
    rec.calls.push_back("DeleteFileA");
    rec.paths.push_back(path);
    return rec.deleteResult;
}

typedef HANDLE(WINAPI* CreateFileAFn)(const char*, DWORD, DWORD, SECURITY_ATTRIBUTES*, DWORD, DWORD, HANDLE);
typedef BOOL(WINAPI* CloseHandleFn)(HANDLE);
// A test sets these from Inject's original before the module makes its first call. The spies call
// through them without a check. Only the module's imports are replaced, so the tests' own
// CreateFileA and CloseHandle calls are neither recorded nor redirected.
CreateFileAFn realCreateFileA = nullptr;
CloseHandleFn realCloseHandle = nullptr;

HANDLE WINAPI SpyCreateFileA(const char* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                             DWORD disposition, DWORD flags, HANDLE templateFile) {
    rec.calls.push_back("CreateFileA");
    rec.paths.push_back(path);
    rec.access = access;
    rec.share = share;
    rec.disposition = disposition;
    // The real handle is kept so that a test can tell whether the very same one was closed later.
    rec.opened = realCreateFileA(path, access, share, security, disposition, flags, templateFile);
    return rec.opened;
}

BOOL WINAPI SpyCloseHandle(HANDLE handle) {
    rec.calls.push_back("CloseHandle");
    // Only the last handle closed is kept; how many were closed is told by the calls list.
    rec.closed = handle;
    return realCloseHandle(handle);
}

// ------------------------------------------------------------------ files

std::string runFolder;  // made on first use, removed when the program ends

// The process number and the tick count in the name keep two runs apart that share a temporary
// folder. GetTempPathA ends its answer with a backslash, so the name is appended directly.
std::string RunFolder() {
    if (runFolder.empty()) {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        runFolder = std::string(temp) + "widget-methods-" + std::to_string(GetCurrentProcessId()) + "-" +
                    std::to_string(GetTickCount());
        CreateDirectoryA(runFolder.c_str(), nullptr);
    }
    return runFolder;
}

// A fresh folder inside this run's temporary folder, removed with the test.
struct Folder {
    std::string path;
    Folder() {
        // The counter belongs to the whole run, so the folders are t1, t2 and so on, and a number
        // is never used twice even though each folder goes with its test.
        static int counter = 0;
        path = RunFolder() + "\\t" + std::to_string(++counter);
        REQUIRE(CreateDirectoryA(path.c_str(), nullptr));
    }
    // This also runs when a REQUIRE throws out of the test, so a failed test does not leave its
    // folder to the next one.
    ~Folder() { RemoveTree(path); }
    std::string operator/(const std::string& name) const { return path + "\\" + name; }
};

// Static objects are destroyed in the reverse order of their definition. This one is defined after
// runFolder, so the string still holds the path when the destructor reads it; defined above it,
// the remover would read a destroyed string.
struct RunFolderRemover {
    ~RunFolderRemover() {
        if (!runFolder.empty()) RemoveTree(runFolder);
    }
} runFolderRemover;

// A new file: the tests never mean to replace one.
void WriteFile(const std::string& path, const std::string& content) {
    REQUIRE_FALSE(Exists(path));
    WriteBytes(FromCodePage(path), content);
}

// What a file whose attributes were set to FILE_ATTRIBUTE_NORMAL reads back as
// here: 0x80 on Windows; Wine keeps no archive bit and reports 0x20 for every file.
DWORD NormalAttributes(const std::string& folder) {
    // The expected value is measured on a control file in the same folder as the file under test,
    // so the comparison holds whatever the platform reports. The control file is deleted again,
    // which CREATE_NEW needs if the folder is asked a second time.
    const std::string path = folder + "\\control.dat";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The handle shares nothing, so it has to be closed before the file can be deleted below.
    CloseHandle(file);
    // Windows gives a new file the archive attribute even when it is created as normal. Setting
    // the attributes afterwards is what clears it, and it is the same call the module makes.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    DeleteFileA(path.c_str());
    return attributes;
}

// ------------------------------------------------------------------ screen and cursor

struct Mode {
    int width, height, depth;
};
// The mode is asked from the screen's device context and not from the module, so the module's
// answers are compared with a second source.
Mode CurrentMode() {
    HDC screen = GetDC(nullptr);
    Mode mode{GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES), GetDeviceCaps(screen, BITSPIXEL)};
    ReleaseDC(nullptr, screen);
    return mode;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Leaves the cursor free when a test ends, whatever it did.
struct CursorFreed {
    // The confinement belongs to the whole desktop, not to a session, and would reach into later
    // tests. The tests declare this object first, so it is destroyed last. The call here goes to
    // the real ClipCursor even while the module's import is replaced.
    ~CursorFreed() { ClipCursor(nullptr); }
};

// The 156-byte mode request the display methods owe ChangeDisplaySettingsA.
std::vector<uint8_t> ExpectedMode(uint32_t width, uint32_t height, uint32_t depth) {
    // Every byte not set below must be 0, so a stray value anywhere in the module's request makes
    // the comparison fail. The offsets are written as numbers to check the layout without relying
    // on the header's structure.
    std::vector<uint8_t> bytes(156, 0);
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    put16(36, 156);              // dmSize
    // The sum of DM_BITSPERPEL (0x40000), DM_PELSWIDTH (0x80000) and DM_PELSHEIGHT (0x100000): the
    // request must name exactly the three members it fills in.
    put32(40, 0x001C0000u);      // dmFields
    put32(104, depth);           // dmBitsPerPel
    put32(108, width);           // dmPelsWidth
    put32(112, height);          // dmPelsHeight
    return bytes;
}

}  // namespace

// ====================================================================== system version

TEST_CASE("GetOSVersion and CheckOSWinNT answer from the real version record") {
    OSVERSIONINFOA info{};
    // GetVersionExA refuses a record that does not state its size.
    info.dwOSVersionInfoSize = sizeof(info);
    REQUIRE(GetVersionExA(&info));
    Session s;
    CHECK(s.Text(kGetOSVersion) ==
          std::to_string(info.dwMajorVersion) + "," + std::to_string(info.dwMinorVersion));
    const int32_t nt = info.dwPlatformId == VER_PLATFORM_WIN32_NT ? 1 : 0;
    CHECK(s.Integer(kCheckOSWinNT) == nt);
    CHECK(s.Integer(kCheckOSWinNT) == nt);  // two calls, one answer
}

TEST_CASE("version records: the text is major,minor and NT is told by the platform") {
    struct Case {
        std::string name;
        // On the Windows 95 line the build number carries the version in its upper half:
        // 0x040A07CE is 4, 10 and build 1998 (0x07CE). The rows mix such numbers with small ones,
        // so that an answer drawn from the build would differ from one drawn from the platform.
        // The row with the largest numbers needs unsigned formatting; signed, it would read
        // "-1,-1".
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
        rec = Recorder{};
        rec.version.dwMajorVersion = c.major;
        rec.version.dwMinorVersion = c.minor;
        rec.version.dwBuildNumber = c.build;
        rec.version.dwPlatformId = c.platform;
        // Made before the session and so undone after it: the fake stays in place for as long as
        // the session can call.
        Inject<BOOL(WINAPI*)(OSVERSIONINFOA*)> fake("kernel32.dll", "GetVersionExA", FakeGetVersionExA);
        Session s;
        CHECK(s.Text(kGetOSVersion) == c.text);
        CHECK(s.Integer(kCheckOSWinNT) == c.nt);

        // Asked once per call, with a zeroed 148-byte record that states its size.
        REQUIRE(rec.versionRecordsGiven.size() == 2);
        std::vector<uint8_t> expected(148, 0);
        // The size is a little-endian DWORD. 148 fits into its first byte, so the other three stay
        // 0 like the rest of the record.
        expected[0] = 148;
        for (const auto& given : rec.versionRecordsGiven) CHECK(given == expected);
    }
}

TEST_CASE("GetVersionExA failing: the empty text and -1") {
    rec = Recorder{};
    rec.versionResult = FALSE;
    Inject<BOOL(WINAPI*)(OSVERSIONINFOA*)> fake("kernel32.dll", "GetVersionExA", FakeGetVersionExA);
    Session s;
    // Call is used here instead of Text, so that the kind of the answer and its emptiness are
    // checked on their own.
    Answer text = s.Call(kGetOSVersion);
    CHECK(text.isText);
    CHECK(text.text.empty());
    // A failure has an answer of its own: 0 would claim a Windows that is not NT.
    CHECK(s.Integer(kCheckOSWinNT) == -1);
    // One entry for each method call: a failed request is not tried again.
    CHECK(rec.calls == std::vector<std::string>{"GetVersionExA", "GetVersionExA"});
}

// ====================================================================== display mode

TEST_CASE("GetDisplaySettings answers the screen's width, height and depth") {
    const Mode mode = CurrentMode();
    Session s;
    CHECK(s.Text(kGetDisplaySettings) == std::to_string(mode.width) + "," + std::to_string(mode.height) + "," +
                                            std::to_string(mode.depth));
}

TEST_CASE("CheckDisplaySettings with the mode in force answers 1 and changes nothing") {
    const Mode mode = CurrentMode();
    Session s;
    CHECK(s.Integer(kCheckDisplaySettings, {I(mode.width), I(mode.height), I(mode.depth)}) == 1);
    const Mode after = CurrentMode();
    CHECK(after.width == mode.width);
    CHECK(after.height == mode.height);
    CHECK(after.depth == mode.depth);
}

TEST_CASE("ChangeDisplaySettings with the mode GetDisplaySettings answered keeps that mode") {
    Session s;
    const std::string current = s.Text(kGetDisplaySettings);
    int w = 0, h = 0, bpp = 0;
    // Stopping here when the text does not hold three numbers keeps a request with zeros in it
    // from reaching the real screen.
    REQUIRE(std::sscanf(current.c_str(), "%d,%d,%d", &w, &h, &bpp) == 3);
    CHECK(s.Integer(kChangeDisplaySettings, {I(w), I(h), I(bpp)}) == 1);
    CHECK(s.Text(kGetDisplaySettings) == current);
}

TEST_CASE("the mode request handed to ChangeDisplaySettingsA, and what each result answers") {
    struct Case {
        std::string name;
        uint32_t selector;
        int32_t w, h, bpp;
        LONG result;
        int32_t answer;
    };
    // Only DISP_CHANGE_SUCCESSFUL, which is 0, may answer 1. DISP_CHANGE_RESTART is 1 while the
    // failures are negative, so a module that took every result not below 0 as success would fail
    // the restart rows.
    const Case cases[] = {
        {"change, accepted", kChangeDisplaySettings, 800, 600, 16, DISP_CHANGE_SUCCESSFUL, 1},
        {"change, restart needed", kChangeDisplaySettings, 800, 600, 16, DISP_CHANGE_RESTART, 0},
        {"change, bad mode", kChangeDisplaySettings, 1234, 567, 24, DISP_CHANGE_BADMODE, 0},
        {"change, failed", kChangeDisplaySettings, 640, 480, 8, DISP_CHANGE_FAILED, 0},
        {"check, accepted", kCheckDisplaySettings, 640, 480, 8, DISP_CHANGE_SUCCESSFUL, 1},
        {"check, restart needed", kCheckDisplaySettings, 1024, 768, 32, DISP_CHANGE_RESTART, 0},
        {"check, bad mode", kCheckDisplaySettings, 1024, 768, 32, DISP_CHANGE_BADMODE, 0},
        {"zeros still name all three members", kCheckDisplaySettings, 0, 0, 0, DISP_CHANGE_SUCCESSFUL, 1},
        {"negative values pass as two's complement", kChangeDisplaySettings, -1, -600, -16, DISP_CHANGE_BADMODE,
         0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        rec = Recorder{};
        rec.displayResult = c.result;
        Inject<LONG(WINAPI*)(DEVMODEA*, DWORD)> fake("user32.dll", "ChangeDisplaySettingsA",
                                                     FakeChangeDisplaySettingsA);
        Session s;
        CHECK(s.Integer(c.selector, {I(c.w), I(c.h), I(c.bpp)}) == c.answer);
        // Exactly one request per call; it also guards the two reads of entry 0 below.
        REQUIRE(rec.modesGiven.size() == 1);
        // The casts give the two's complement the record must hold: -600 becomes 4294966696, which
        // is 0xFFFFFDA8.
        CHECK(rec.modesGiven[0] == ExpectedMode(static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h),
                                                static_cast<uint32_t>(c.bpp)));
        // CDS_TEST makes Windows judge the mode without setting it. The change passes 0, which
        // switches the mode for now and does not store it in the registry.
        CHECK(rec.flagsGiven[0] == (c.selector == kCheckDisplaySettings ? static_cast<DWORD>(CDS_TEST) : 0u));
    }
}

// ====================================================================== cursor

TEST_CASE("SetCursorPos moves the cursor there: x across, y down") {
    CursorFreed freed;
    // A confinement left from before would pull the cursor back inside it, and the position read
    // would not be the one asked for.
    ClipCursor(nullptr);
    // Apart from the corner, x and y differ in every point, so swapped arguments would be noticed.
    const POINT points[] = {{10, 20}, {100, 50}, {0, 0}, {37, 3}};
    Session s;
    for (const POINT& p : points) {
        CAPTURE(p.x);
        CAPTURE(p.y);
        CHECK(s.Integer(kSetCursorPos, {I(p.x), I(p.y)}) == 1);
        POINT at{-1, -1};
        REQUIRE(GetCursorPos(&at));
        CHECK(at.x == p.x);
        CHECK(at.y == p.y);
    }
}

TEST_CASE("ClipCursor confines to a rectangle, replaces it, and all four zero release it") {
    CursorFreed freed;
    ClipCursor(nullptr);
    // What GetClipCursor reports while nothing confines the cursor. The steps that release compare
    // with this rectangle, since there is no separate answer for "not confined".
    RECT free{};
    REQUIRE(GetClipCursor(&free));
    const Mode mode = CurrentMode();
    // The largest rectangle below is 640 by 480. The screen has to hold it whole if the rectangle
    // read back is to equal the one asked for.
    REQUIRE(mode.width >= 640);
    REQUIRE(mode.height >= 480);

    struct Step {
        int32_t x1, y1, x2, y2;
        bool released;
    };
    // The steps run in one session on the real confinement, so each starts from what the one
    // before left. The fourth shows that the cursor can be confined again after a release.
    const Step steps[] = {
        {0, 0, 640, 480, false},   // zero corners are fine while any value is not 0
        {10, 20, 300, 200, false}, // a second rectangle replaces the first
        {0, 0, 0, 0, true},
        {50, 60, 70, 80, false},
        {0, 0, 0, 0, true},
    };
    Session s;
    for (const Step& step : steps) {
        CAPTURE(step.x1);
        CAPTURE(step.y1);
        CAPTURE(step.x2);
        CAPTURE(step.y2);
        CHECK(s.Integer(kClipCursor, {I(step.x1), I(step.y1), I(step.x2), I(step.y2)}) == 1);
        RECT now{};
        REQUIRE(GetClipCursor(&now));
        const RECT expected = step.released ? free : RECT{step.x1, step.y1, step.x2, step.y2};
        CHECK(SameRect(now, expected));
    }
}

TEST_CASE("cursor calls pass their values unchanged and answer the platform's refusal") {
    struct Case {
        std::string name;
        uint32_t selector;
        std::vector<int32_t> args;
        BOOL result;
        bool clipNull;
        RECT clip;
        POINT point;
    };
    // The last two columns are what the platform must be given: clip for ClipCursor, point for
    // SetCursorPos. Where clipNull is true the module must pass a null pointer, and the clip
    // column is not looked at. {0, 0, 0, 1} marks the border: a single value that is not 0 already
    // makes a rectangle.
    const Case cases[] = {
        {"set, accepted", kSetCursorPos, {10, 20}, TRUE, false, {}, {10, 20}},
        {"set, refused", kSetCursorPos, {10, 20}, FALSE, false, {}, {10, 20}},
        {"set off the screen", kSetCursorPos, {-5, 100000}, TRUE, false, {}, {-5, 100000}},
        {"clip, accepted", kClipCursor, {0, 0, 640, 480}, TRUE, false, {0, 0, 640, 480}, {}},
        {"clip, refused", kClipCursor, {0, 0, 640, 480}, FALSE, false, {0, 0, 640, 480}, {}},
        {"corners not put in order", kClipCursor, {300, 200, 10, 20}, TRUE, false, {300, 200, 10, 20}, {}},
        {"not cut to the screen", kClipCursor, {-100, -50, 99999, 88888}, TRUE, false, {-100, -50, 99999, 88888},
         {}},
        {"one value not 0 is a rectangle", kClipCursor, {0, 0, 0, 1}, TRUE, false, {0, 0, 0, 1}, {}},
        {"all zero releases", kClipCursor, {0, 0, 0, 0}, TRUE, true, {}, {}},
        {"release refused", kClipCursor, {0, 0, 0, 0}, FALSE, true, {}, {}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        rec = Recorder{};
        rec.cursorResult = c.result;
        // No row uses -7, so a rectangle that was never handed over cannot match by chance, not
        // even a row that expects zeros.
        rec.clipGiven = RECT{-7, -7, -7, -7};
        // Both functions are replaced for every row, whichever method it calls, so the calls list
        // also shows that neither method reaches for the other function.
        Inject<BOOL(WINAPI*)(int, int)> set("user32.dll", "SetCursorPos", FakeSetCursorPos);
        Inject<BOOL(WINAPI*)(const RECT*)> clip("user32.dll", "ClipCursor", FakeClipCursor);
        Session s;
        std::vector<Arg> args;
        for (int32_t v : c.args) args.push_back(I(v));
        CHECK(s.Integer(c.selector, args) == (c.result ? 1 : 0));
        if (c.selector == kSetCursorPos) {
            CHECK(rec.calls == std::vector<std::string>{"SetCursorPos"});
            CHECK(rec.cursorGiven.x == c.point.x);
            CHECK(rec.cursorGiven.y == c.point.y);
        } else {
            CHECK(rec.calls == std::vector<std::string>{"ClipCursor"});
            CHECK(rec.clipGivenNull == c.clipNull);
            if (!c.clipNull) CHECK(SameRect(rec.clipGiven, c.clip));
        }
    }
}

// ====================================================================== files

TEST_CASE("CopyFile to a new name copies and clears the copy's attributes") {
    struct Case {
        std::string name;
        DWORD sourceAttributes;
    };
    // CopyFileA gives the copy the source's attributes along with its content. The rows with a
    // read-only source therefore fail unless the module resets the copy.
    const Case cases[] = {
        {"ordinary source", FILE_ATTRIBUTE_NORMAL},
        {"read-only source", FILE_ATTRIBUTE_READONLY},
        {"read-only hidden archive source", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Folder dir;
        const std::string source = dir / "source.dat";
        const std::string copy = dir / "copy.dat";
        // The length of 14 is given because the text holds a zero byte and would otherwise end
        // after "widget". The zero byte and the line end show up a copy made as text; the whole
        // content is 5014 bytes.
        const std::string content = std::string("widget\0bytes\r\n", 14) + std::string(5000, 'x');
        WriteFile(source, content);
        REQUIRE(SetFileAttributesA(source.c_str(), c.sourceAttributes));
        // Read back instead of taken from the row, because the platform may report other bits than
        // the ones that were set.
        const DWORD sourceBefore = GetFileAttributesA(source.c_str());

        Session s;
        CHECK(s.Integer(kCopyFile, {S(source), S(copy)}) == 1);
        CHECK(ReadBytes(copy) == content);
        const DWORD normal = NormalAttributes(dir.path);
        // If the control file itself carried one of these bits, a copy equal to it would prove
        // nothing.
        REQUIRE((normal & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0);
        CHECK(GetFileAttributesA(copy.c_str()) == normal);
        CHECK(GetFileAttributesA(source.c_str()) == sourceBefore);
    }
}

TEST_CASE("CopyFile onto an existing file answers 0 and changes neither file") {
    Folder dir;
    const std::string source = dir / "source.dat";
    const std::string target = dir / "target.dat";
    WriteFile(source, "the new content, longer than the old");
    // The old content is 11 bytes with a zero inside and shorter than the new one, so a target
    // written over even in part would not compare equal.
    WriteFile(target, std::string("old\0content", 11));
    Session s;
    CHECK(s.Integer(kCopyFile, {S(source), S(target)}) == 0);
    CHECK(ReadBytes(target) == std::string("old\0content", 11));
    CHECK(ReadBytes(source) == "the new content, longer than the old");
}

TEST_CASE("CopyFile from a missing source answers 0 and creates nothing") {
    Folder dir;
    const std::string target = dir / "copy.dat";
    Session s;
    CHECK(s.Integer(kCopyFile, {S(dir / "missing.dat"), S(target)}) == 0);
    CHECK_FALSE(Exists(target));
}

TEST_CASE("DeleteFile deletes a file, read-only or not; a missing file answers 0") {
    struct Case {
        std::string name;
        DWORD attributes;
    };
    const Case cases[] = {
        {"ordinary", FILE_ATTRIBUTE_NORMAL},
        {"read-only", FILE_ATTRIBUTE_READONLY},
        {"read-only hidden system", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Folder dir;
        const std::string path = dir / "victim.dat";
        WriteFile(path, "to be deleted");
        // Set after the content is written. The rows with a read-only file can answer 1 only if
        // the module clears that attribute before it deletes, as the next test shows.
        REQUIRE(SetFileAttributesA(path.c_str(), c.attributes));
        Session s;
        CHECK(s.Integer(kDeleteFile, {S(path)}) == 1);
        CHECK_FALSE(Exists(path));
        CHECK(s.Integer(kDeleteFile, {S(path)}) == 0);  // now missing
    }
}

TEST_CASE("a read-only file resists a plain DeleteFileA here, so the reset is what lets it go") {
    Folder dir;
    const std::string path = dir / "readonly.dat";
    WriteFile(path, "x");
    REQUIRE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    // This calls the platform directly, with no session. It is the control for the test above: on
    // a platform that deletes read-only files by itself, those rows would pass without any reset.
    CHECK_FALSE(DeleteFileA(path.c_str()));
    CHECK(Exists(path));
}

TEST_CASE("DeleteFile of a file held open answers 0; the file stays, its attributes reset") {
    Folder dir;
    const std::string path = dir / "held.dat";
    WriteFile(path, "held");
    REQUIRE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    // FILE_SHARE_DELETE is left out, which is what makes the deletion fail. Attributes can still
    // be changed while the file is held, so the reset that comes first takes effect and stays.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    REQUIRE(held != INVALID_HANDLE_VALUE);
    Session s;
    CHECK(s.Integer(kDeleteFile, {S(path)}) == 0);
    // Closed before the checks, so that the folder can be removed at the end even when one of them
    // fails.
    CloseHandle(held);
    CHECK(Exists(path));
    CHECK(GetFileAttributesA(path.c_str()) == NormalAttributes(dir.path));
}

TEST_CASE("CheckFile answers whether the file can be opened for reading") {
    struct Case {
        std::string name;
        bool create;
        DWORD heldAccess;  // access of another handle held open
        DWORD heldShare;   // and its share mode, or ~0 for none
        bool directory;
        int32_t answer;
    };
    // 0 cannot stand for "not held", because it is the share mode that shares nothing, and one row
    // uses it.
    const DWORD kNotHeld = ~0u;
    const DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
    // Two opens of one file must agree both ways: each must share the access the other has.
    // Holding with GENERIC_WRITE and sharing read lets the probe in, because it asks only to read
    // and itself shares writing. Holding with FILE_SHARE_WRITE alone refuses the probe's reading.
    // A folder answers 0 because CreateFileA opens one only with FILE_FLAG_BACKUP_SEMANTICS.
    const Case cases[] = {
        {"existing file", true, 0, kNotHeld, false, 1},
        {"missing file", false, 0, kNotHeld, false, 0},
        {"folder", false, 0, kNotHeld, true, 0},
        {"held open for writing, sharing read and write", true, kReadWrite, FILE_SHARE_READ | FILE_SHARE_WRITE,
         false, 1},
        {"held open, sharing everything", true, kReadWrite, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
         false, 1},
        // The probe reads and lets others go on writing, as fopen(path, "r") does.
        {"held open for writing, sharing read", true, GENERIC_WRITE, FILE_SHARE_READ, false, 1},
        {"held open, sharing nothing", true, kReadWrite, 0, false, 0},
        {"held open, sharing write only: no reading", true, GENERIC_WRITE, FILE_SHARE_WRITE, false, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Folder dir;
        const std::string path = dir / "probe.dat";
        if (c.create) WriteFile(path, "probe");
        if (c.directory) REQUIRE(CreateDirectoryA(path.c_str(), nullptr));
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.heldShare != kNotHeld) {
            held = CreateFileA(path.c_str(), c.heldAccess, c.heldShare, nullptr, OPEN_EXISTING, 0, nullptr);
            REQUIRE(held != INVALID_HANDLE_VALUE);
        }
        Session s;
        CHECK(s.Integer(kCheckFile, {S(path)}) == c.answer);
        // The test's own handle has to go first; most of the share modes above would refuse the
        // deletion that follows.
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        if (c.create) {
            // No handle is left behind: the file can go at once.
            CHECK(DeleteFileA(path.c_str()));
        }
    }
}

TEST_CASE("the file methods take a relative path against the current directory") {
    Folder dir;
    // Declared after the folder and so destroyed before it: the process leaves the folder first,
    // since Windows does not remove a folder that is a process's current directory.
    struct CurrentDirectory {
        char before[MAX_PATH];
        CurrentDirectory() { REQUIRE(GetCurrentDirectoryA(MAX_PATH, before) > 0); }
        ~CurrentDirectory() { SetCurrentDirectoryA(before); }  // even when a REQUIRE ends the test
    } restored;
    REQUIRE(SetCurrentDirectoryA(dir.path.c_str()));
    WriteFile(dir / "here.dat", "relative");
    Session s;
    CHECK(s.Integer(kCheckFile, {S("here.dat")}) == 1);
    CHECK(s.Integer(kCopyFile, {S("here.dat"), S("there.dat")}) == 1);
    CHECK(s.Integer(kDeleteFile, {S("here.dat")}) == 1);
    // The results are looked up by full path, so they show that the relative names were taken
    // below this folder and not somewhere else.
    CHECK_FALSE(Exists(dir / "here.dat"));
    CHECK(ReadBytes(dir / "there.dat") == "relative");
}

TEST_CASE("file calls: what the platform is asked, and what its answers make of the result") {
    struct Case {
        std::string name;
        uint32_t selector;
        BOOL copyResult, attributesResult, deleteResult;
        std::vector<std::string> calls;
        std::vector<std::string> paths;
        int32_t answer;
    };
    // These need not exist, because all three functions that could touch them are replaced.
    const std::string a = "C:\\no\\source.dat", b = "C:\\no\\target.dat";
    // The answer follows the copy or the deletion alone. A failed reset changes neither the answer
    // nor the next step: the copy still answers 1, and the deletion is still tried. A refused copy
    // must not be followed by a reset, which would change the attributes of a file that was there
    // before.
    const Case cases[] = {
        {"copy made", kCopyFile, TRUE, TRUE, TRUE, {"CopyFileA", "SetFileAttributesA"}, {a, b, b}, 1},
        {"copy made, reset fails", kCopyFile, TRUE, FALSE, TRUE, {"CopyFileA", "SetFileAttributesA"}, {a, b, b}, 1},
        {"copy refused: no reset", kCopyFile, FALSE, TRUE, TRUE, {"CopyFileA"}, {a, b}, 0},
        {"delete", kDeleteFile, TRUE, TRUE, TRUE, {"SetFileAttributesA", "DeleteFileA"}, {a, a}, 1},
        {"delete after a failed reset", kDeleteFile, TRUE, FALSE, TRUE, {"SetFileAttributesA", "DeleteFileA"},
         {a, a}, 1},
        {"delete refused", kDeleteFile, TRUE, TRUE, FALSE, {"SetFileAttributesA", "DeleteFileA"}, {a, a}, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        rec = Recorder{};
        rec.copyResult = c.copyResult;
        rec.attributesResult = c.attributesResult;
        rec.deleteResult = c.deleteResult;
        Inject<BOOL(WINAPI*)(const char*, const char*, BOOL)> copy("kernel32.dll", "CopyFileA", FakeCopyFileA);
        Inject<BOOL(WINAPI*)(const char*, DWORD)> attrs("kernel32.dll", "SetFileAttributesA",
                                                        FakeSetFileAttributesA);
        Inject<BOOL(WINAPI*)(const char*)> del("kernel32.dll", "DeleteFileA", FakeDeleteFileA);
        Session s;
        std::vector<Arg> args = {S(a)};
        if (c.selector == kCopyFile) args.push_back(S(b));
        CHECK(s.Integer(c.selector, args) == c.answer);
        CHECK(rec.calls == c.calls);
        CHECK(rec.paths == c.paths);
        // TRUE leaves the refusal to replace a file to CopyFileA itself, in one step with the
        // copy.
        if (c.selector == kCopyFile) CHECK(rec.failIfExists == TRUE);
        // Where no reset is expected the recorded attributes are still the Recorder's 0, so they
        // are compared only in rows that list the call.
        if (std::find(c.calls.begin(), c.calls.end(), "SetFileAttributesA") != c.calls.end()) {
            CHECK(rec.attributes == FILE_ATTRIBUTE_NORMAL);
        }
    }
}

TEST_CASE("CheckFile opens for reading, shares read and write, opens only what exists, closes at once") {
    struct Case {
        std::string name;
        bool create;
        int32_t answer;
    };
    const Case cases[] = {{"existing", true, 1}, {"missing", false, 0}};
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Folder dir;
        const std::string path = dir / "probe.dat";
        if (c.create) WriteFile(path, "probe");
        rec = Recorder{};
        Inject<CreateFileAFn> open("kernel32.dll", "CreateFileA", SpyCreateFileA);
        Inject<CloseHandleFn> close("kernel32.dll", "CloseHandle", SpyCloseHandle);
        // The spies forward through these, so both are set before the first call into the module.
        realCreateFileA = open.original;
        realCloseHandle = close.original;
        Session s;
        CHECK(s.Integer(kCheckFile, {S(path)}) == c.answer);
        // One path means one attempt: the file is not looked for in any other way first.
        CHECK(rec.paths == std::vector<std::string>{path});
        CHECK(rec.access == GENERIC_READ);
        CHECK(rec.share == (FILE_SHARE_READ | FILE_SHARE_WRITE));
        CHECK(rec.disposition == OPEN_EXISTING);
        if (c.create) {
            CHECK(rec.calls == std::vector<std::string>{"CreateFileA", "CloseHandle"});
            CHECK(rec.closed == rec.opened);
        } else {
            // A refused open gives INVALID_HANDLE_VALUE, and that must not be passed to
            // CloseHandle.
            CHECK(rec.calls == std::vector<std::string>{"CreateFileA"});
        }
        CHECK(Exists(path) == c.create);  // nothing made
    }
}

// ====================================================================== arguments and results

TEST_CASE("every method reads its declared arguments in order, each completely, and writes one result last") {
    enum Kind { kInt, kText };
    struct Case {
        std::string name;
        uint32_t selector;
        std::vector<Kind> declared;
        bool textResult;
    };
    const Case cases[] = {
        {"ChangeDisplaySettings", kChangeDisplaySettings, {kInt, kInt, kInt}, false},
        {"CheckDisplaySettings", kCheckDisplaySettings, {kInt, kInt, kInt}, false},
        {"GetDisplaySettings", kGetDisplaySettings, {}, true},
        {"CopyFile", kCopyFile, {kText, kText}, false},
        {"DeleteFile", kDeleteFile, {kText}, false},
        {"CheckFile", kCheckFile, {kText}, false},
        {"SetCursorPos", kSetCursorPos, {kInt, kInt}, false},
        {"ClipCursor", kClipCursor, {kInt, kInt, kInt, kInt}, false},
        {"GetOSVersion", kGetOSVersion, {}, true},
        {"CheckOSWinNT", kCheckOSWinNT, {}, false},
    };
    CursorFreed freed;
    const Mode mode = CurrentMode();
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Folder dir;
        rec = Recorder{};
        rec.displayResult = DISP_CHANGE_BADMODE;  // no real mode change
        Inject<LONG(WINAPI*)(DEVMODEA*, DWORD)> fake("user32.dll", "ChangeDisplaySettingsA",
                                                     FakeChangeDisplaySettingsA);
        Session s;
        Values& values = s.script.values();
        // Harmless values of the declared kinds, then one extra the method must not touch.
        const int32_t ints[] = {mode.width, mode.height, mode.depth, 0};
        std::vector<Arg> args;
        for (size_t k = 0; k < c.declared.size(); ++k) {
            args.push_back(c.declared[k] == kInt ? I(c.selector == kClipCursor ? 0 : ints[k])
                                                 : S(dir / ("missing" + std::to_string(k))));
        }
        // A method that read one argument too many would leave events for this one, and the count
        // below would no longer fit.
        args.push_back(I(12345));
        // The number of slots before the call is the slot the call's own reference will get, with
        // the arguments in the slots after it. With 3 slots in use, "me" is 3 and the first
        // argument 4. It has to be taken before the call adds its slots. Clearing the events
        // leaves out what making the session recorded.
        const uint32_t me = static_cast<uint32_t>(values.slots.size());
        values.events.clear();

        Answer answer = s.Call(c.selector, args);
        CHECK(answer.isText == c.textResult);

        std::vector<ValueEvent> expected;
        // Each argument gives three events and is released before the next is acquired; the result
        // adds one at the end. ChangeDisplaySettings with three arguments makes 3 * 3 + 1 = 10,
        // GetOSVersion just 1.
        for (size_t k = 0; k < c.declared.size(); ++k) {
            const uint32_t slot = me + 1 + static_cast<uint32_t>(k);
            expected.push_back({ValueOp::Acquire, slot});
            expected.push_back({c.declared[k] == kInt ? ValueOp::GetInteger : ValueOp::GetString, slot});
            expected.push_back({ValueOp::Release, slot});
        }
        expected.push_back({c.textResult ? ValueOp::SetString : ValueOp::SetInteger, 0});
        // The loop reads both lists by the same index, so the lengths have to agree before it
        // starts.
        REQUIRE(values.events.size() == expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            CAPTURE(k);
            CHECK(values.events[k].op == expected[k].op);
            CHECK(values.events[k].slot == expected[k].slot);
        }
        CHECK(values.CountOf(ValueOp::Acquire) == values.CountOf(ValueOp::Release));
        CHECK(values.slots[me].acquires == 0);  // "me" is never read
    }
}

TEST_CASE("an argument that does not convert reads as 0 or as the empty text") {
    Folder dir;
    const std::string existing = dir / "exists.dat";
    // doctest runs the whole test case again for each SUBCASE, so every one of them starts with a
    // fresh folder and this file newly written.
    WriteFile(existing, "here");
    CursorFreed freed;

    SUBCASE("integers given as text") {
        rec = Recorder{};
        rec.displayResult = DISP_CHANGE_BADMODE;
        Inject<LONG(WINAPI*)(DEVMODEA*, DWORD)> display("user32.dll", "ChangeDisplaySettingsA",
                                                        FakeChangeDisplaySettingsA);
        Inject<BOOL(WINAPI*)(int, int)> set("user32.dll", "SetCursorPos", FakeSetCursorPos);
        Inject<BOOL(WINAPI*)(const RECT*)> clip("user32.dll", "ClipCursor", FakeClipCursor);
        Session s;

        // The text "800" is not parsed: it arrives as width 0. The first call spoils the first
        // argument and the second the last, and in both the other two must keep their values and
        // places.
        CHECK(s.Integer(kChangeDisplaySettings, {S("800"), I(600), I(16)}) == 0);
        CHECK(s.Integer(kCheckDisplaySettings, {I(800), I(600), S("16")}) == 0);
        REQUIRE(rec.modesGiven.size() == 2);
        CHECK(rec.modesGiven[0] == ExpectedMode(0, 600, 16));
        CHECK(rec.modesGiven[1] == ExpectedMode(800, 600, 0));

        CHECK(s.Integer(kSetCursorPos, {S("10"), I(20)}) == 1);
        CHECK(rec.cursorGiven.x == 0);
        CHECK(rec.cursorGiven.y == 20);

        // One argument that does not convert becomes 0 in its own place, and the rest still make a
        // rectangle.
        CHECK(s.Integer(kClipCursor, {I(5), S("6"), I(640), I(480)}) == 1);
        CHECK_FALSE(rec.clipGivenNull);
        CHECK(SameRect(rec.clipGiven, RECT{5, 0, 640, 480}));

        // Four that do not convert are four zeros: the confinement is released.
        CHECK(s.Integer(kClipCursor, {S("a"), S("b"), S("c"), S("d")}) == 1);
        CHECK(rec.clipGivenNull);
    }

    SUBCASE("texts given as integers") {
        rec = Recorder{};
        Inject<CreateFileAFn> open("kernel32.dll", "CreateFileA", SpyCreateFileA);
        realCreateFileA = open.original;
        Inject<BOOL(WINAPI*)(const char*, const char*, BOOL)> copy("kernel32.dll", "CopyFileA", FakeCopyFileA);
        Inject<BOOL(WINAPI*)(const char*, DWORD)> attrs("kernel32.dll", "SetFileAttributesA",
                                                        FakeSetFileAttributesA);
        Inject<BOOL(WINAPI*)(const char*)> del("kernel32.dll", "DeleteFileA", FakeDeleteFileA);
        // With the copies refused no reset follows, so each copy adds just two paths to the list
        // compared below.
        rec.copyResult = FALSE;
        rec.deleteResult = FALSE;
        Session s;

        CHECK(s.Integer(kCheckFile, {I(1)}) == 0);
        CHECK(s.Integer(kCopyFile, {I(1), S(existing)}) == 0);
        CHECK(s.Integer(kCopyFile, {S(existing), I(2)}) == 0);
        CHECK(s.Integer(kDeleteFile, {I(3)}) == 0);
        // In order: CheckFile opens ""; the first copy gives "" and the file, the second the file
        // and ""; the deletion gives "" twice, for the reset and for the delete. That is 1 + 2 + 2
        // + 2 = 7 paths.
        const std::vector<std::string> expected = {"", "", existing, existing, "", "", ""};
        CHECK(rec.paths == expected);
    }

    SUBCASE("texts given as integers, on the real platform") {
        Session s;
        CHECK(s.Integer(kCheckFile, {I(1)}) == 0);
        CHECK(s.Integer(kCopyFile, {S(existing), I(2)}) == 0);
        CHECK(s.Integer(kDeleteFile, {I(3)}) == 0);
        // The one real file named in these calls must come through unchanged.
        CHECK(ReadBytes(existing) == "here");
    }
}

// The stand-in's GetString, wrapped to record the buffer size each caller offers.
namespace {
std::vector<uint32_t> sizesOffered;
const void* standInGetString = nullptr;
Status HOST_CALL RecordingGetString(void* self, Value* value, char* buffer, uint32_t size) {
    sizesOffered.push_back(size);
    auto original = reinterpret_cast<Status(HOST_CALL*)(void*, Value*, char*, uint32_t)>(
        const_cast<void*>(standInGetString));
    return original(self, value, buffer, size);
}
}  // namespace

TEST_CASE("a 255-character path, the longest a 256-byte buffer holds, is used whole") {
    Folder dir;
    auto pathOfLength = [&](char fill) {
        const std::string head = dir.path + "\\";
        // This leaves at least 56 characters for the name and keeps the subtraction below from
        // wrapping round, since sizes are unsigned. A head of 80 characters gets 175 fill
        // characters, 255 in all.
        REQUIRE(head.size() < 200);
        return head + std::string(255 - head.size(), fill);
    };
    const std::string source = pathOfLength('s');
    const std::string target = pathOfLength('t');
    REQUIRE(source.size() == 255);
    WriteFile(source, "long path");

    Session s;
    Values& values = s.script.values();
    // The table is copied and entry 17, the one for GetString, replaced in the copy. The original
    // stays as it is, and only this session's values are pointed at the copy.
    std::vector<const void*> table(values.base.table, values.base.table + 27);
    standInGetString = table[17];
    table[17] = reinterpret_cast<const void*>(RecordingGetString);
    const void* const* own = values.base.table;
    values.base.table = table.data();
    sizesOffered.clear();

    CHECK(s.Integer(kCheckFile, {S(source)}) == 1);
    CHECK(s.Integer(kCopyFile, {S(source), S(target)}) == 1);
    CHECK(ReadBytes(target) == "long path");
    CHECK(s.Integer(kDeleteFile, {S(target)}) == 1);
    CHECK_FALSE(Exists(target));
    // A longer text is cut by the host to 255 characters; the method uses what it got.
    CHECK(s.Integer(kCheckFile, {S(source + "\\and more beyond the buffer")}) == 1);
    CHECK(s.Integer(kDeleteFile, {S(source + "zzzz")}) == 1);
    CHECK_FALSE(Exists(source));

    // The copied table is declared after the session and so destroyed before it. Putting the own
    // table back keeps the session from ending with a pointer into freed memory.
    values.base.table = own;
    // Six texts were read: one each for the two checks and the two deletions, and two for the
    // copy. Each must have offered 256 bytes, which is 255 characters and the terminator.
    CHECK(sizesOffered == std::vector<uint32_t>(6, 256));
}
