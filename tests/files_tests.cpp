// The file methods, through the built module: real files in a folder of
// their own where Wine answers, fakes where the platform must refuse.
#include <doctest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/method_fakes.h"
#include "tests/method_session.h"
#include "tests/test_files.h"

namespace {

// A new file: the tests never mean to replace one.
void WriteNew(const std::string& path, const std::string& content) {
    // WriteBytes would otherwise run over a file left by an earlier step, and the test would go on
    // from a state it did not mean.
    REQUIRE_FALSE(Exists(path));
    WriteBytes(FromCodePage(path), content);
}

// What a file whose attributes were set to FILE_ATTRIBUTE_NORMAL reads back as
// here: 0x80 on Windows; Wine keeps no archive bit and reports 0x20 for every file.
DWORD NormalAttributes(const std::string& folder) {
    const std::string path = folder + "\\control.dat";
    // CREATE_NEW fails if control.dat is already there, so the folder must not hold one. The file
    // is deleted again below, which also lets the function be called more than once on a folder.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(file);
    // Set in the same way as the methods do it, so that the value read back is what their reset
    // gives on this system.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    DeleteFileA(path.c_str());
    return attributes;
}

}  // namespace

TEST_CASE("CopyFile to a new name copies and clears the copy's attributes") {
    struct Case {
        std::string name;
        DWORD sourceAttributes;
    };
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
        // The length of 14 is given because the text holds a zero byte, at which a plain literal
        // would end. The zero and the line end show that the copy is made byte for byte, and the
        // 5000 further bytes make it more than a few characters long.
        const std::string content = std::string("widget\0bytes\r\n", 14) + std::string(5000, 'x');
        WriteNew(source, content);
        REQUIRE(SetFileAttributesA(source.c_str(), c.sourceAttributes));
        // Read back instead of taken from the case, as the system may report other bits than those
        // that were set.
        const DWORD sourceBefore = GetFileAttributesA(source.c_str());

        Session s;
        CHECK(s.Call("CopyFile", {S(source), S(copy)}) == 1);
        CHECK(ReadBytes(copy) == content);
        const DWORD normal = NormalAttributes(dir.path);
        // If the normal value itself held one of these bits, the comparison below could pass with
        // the source's attributes still on the copy.
        REQUIRE((normal & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0);
        CHECK(GetFileAttributesA(copy.c_str()) == normal);
        // The reset belongs to the copy alone; a read-only source stays read-only.
        CHECK(GetFileAttributesA(source.c_str()) == sourceBefore);
    }
}

TEST_CASE("CopyFile onto an existing file answers 0 and changes neither file") {
    Folder dir;
    const std::string source = dir / "source.dat";
    const std::string target = dir / "target.dat";
    WriteNew(source, "the new content, longer than the old");
    // Eleven bytes with a zero among them, and shorter than the source, so an overwritten target
    // would differ in both length and content.
    WriteNew(target, std::string("old\0content", 11));
    Session s;
    CHECK(s.Call("CopyFile", {S(source), S(target)}) == 0);
    CHECK(ReadBytes(target) == std::string("old\0content", 11));
    CHECK(ReadBytes(source) == "the new content, longer than the old");
}

TEST_CASE("CopyFile from a missing source answers 0 and creates nothing") {
    Folder dir;
    const std::string target = dir / "copy.dat";
    Session s;
    CHECK(s.Call("CopyFile", {S(dir / "missing.dat"), S(target)}) == 0);
    // A failed copy must not leave an empty file under the new name.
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
        WriteNew(path, "to be deleted");
        REQUIRE(SetFileAttributesA(path.c_str(), c.attributes));
        Session s;
        CHECK(s.Call("DeleteFile", {S(path)}) == 1);
        CHECK_FALSE(Exists(path));
        // The second call finds nothing to delete, which gives the missing-file answer in the same
        // folder.
        CHECK(s.Call("DeleteFile", {S(path)}) == 0);  // now missing
    }
}

// Calls the platform directly, without the module. If a read-only file could be deleted just so,
// the read-only rows above would pass even with a method that never reset the attributes.
TEST_CASE("a read-only file resists a plain DeleteFileA here, so the reset is what lets it go") {
    Folder dir;
    const std::string path = dir / "readonly.dat";
    WriteNew(path, "x");
    REQUIRE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    CHECK_FALSE(DeleteFileA(path.c_str()));
    CHECK(Exists(path));
}

TEST_CASE("DeleteFile of a file held open answers 0; the file stays, its attributes reset") {
    Folder dir;
    const std::string path = dir / "held.dat";
    WriteNew(path, "held");
    REQUIRE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    // The handle shares reading and writing but not deleting, which is what makes Windows refuse
    // the delete.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    REQUIRE(held != INVALID_HANDLE_VALUE);
    Session s;
    // The reset comes before the delete and is not undone when the delete fails, so a refused call
    // still leaves its mark on the file.
    CHECK(s.Call("DeleteFile", {S(path)}) == 0);
    // Closed before the checks, so that the handle does not get in the way of what follows in the
    // folder.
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
    // No handle is marked by all bits set, because a share mode of 0 is a real case here: held
    // open and sharing nothing.
    const DWORD kNotHeld = ~0u;
    const DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
    // Two handles agree when each one's access is within what the other shares. The probe wants to
    // read, so the holder must share reading; the holder may be writing, so the probe must share
    // writing.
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
        if (c.create) WriteNew(path, "probe");
        if (c.directory) REQUIRE(CreateDirectoryA(path.c_str(), nullptr));
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.heldShare != kNotHeld) {
            // Opened before the call and kept open through it, so the method meets the sharing
            // conflict that the row describes.
            held = CreateFileA(path.c_str(), c.heldAccess, c.heldShare, nullptr, OPEN_EXISTING, 0, nullptr);
            REQUIRE(held != INVALID_HANDLE_VALUE);
        }
        Session s;
        CHECK(s.Call("CheckFile", {S(path)}) == c.answer);
        // The row's own handle must go first, or it could make the delete below fail and look like
        // one that the method left open.
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        if (c.create) {
            // No handle is left behind: the file can go at once.
            CHECK(DeleteFileA(path.c_str()));
        }
    }
}

TEST_CASE("the file methods take a relative path against the current directory") {
    Folder dir;
    // Declared after dir and so destroyed before it: the process has left the folder by the time
    // dir ends.
    struct CurrentDirectory {
        char before[MAX_PATH];
        CurrentDirectory() { REQUIRE(GetCurrentDirectoryA(MAX_PATH, before) > 0); }
        ~CurrentDirectory() { SetCurrentDirectoryA(before); }  // even when a REQUIRE ends the test
    } restored;
    // The current directory belongs to the whole process, hence the object above that puts it
    // back.
    REQUIRE(SetCurrentDirectoryA(dir.path.c_str()));
    WriteNew(dir / "here.dat", "relative");
    Session s;
    CHECK(s.Call("CheckFile", {S("here.dat")}) == 1);
    CHECK(s.Call("CopyFile", {S("here.dat"), S("there.dat")}) == 1);
    CHECK(s.Call("DeleteFile", {S("here.dat")}) == 1);
    CHECK_FALSE(Exists(dir / "here.dat"));
    // The copy is looked up by its full path, which shows that the relative name ended up in this
    // folder and not somewhere else.
    CHECK(ReadBytes(dir / "there.dat") == "relative");
}

TEST_CASE("file calls: what the platform is asked, and what its answers make of the result") {
    struct Case {
        std::string name;
        const char* method;
        BOOL copyResult, attributesResult, deleteResult;
        std::vector<std::string> calls;
        // The paths of all calls in one flat list. A copy gives two and a reset one, so a full
        // CopyFile reads a, b, b: from a to b, then the reset of b.
        std::vector<std::string> paths;
        int32_t answer;
    };
    // The fake answers in place of the platform, so these files need not exist.
    const std::string a = "C:\\no\\source.dat", b = "C:\\no\\target.dat";
    // The reset never decides the answer: a copy whose reset fails is still a copy, and a delete
    // goes ahead after a failed reset. A refused copy must skip the reset, as the file at b would
    // then be one that was there before.
    const Case cases[] = {
        {"copy made", "CopyFile", TRUE, TRUE, TRUE, {"CopyFileA", "SetFileAttributesA"}, {a, b, b}, 1},
        {"copy made, reset fails", "CopyFile", TRUE, FALSE, TRUE, {"CopyFileA", "SetFileAttributesA"}, {a, b, b}, 1},
        {"copy refused: no reset", "CopyFile", FALSE, TRUE, TRUE, {"CopyFileA"}, {a, b}, 0},
        {"delete", "DeleteFile", TRUE, TRUE, TRUE, {"SetFileAttributesA", "DeleteFileA"}, {a, a}, 1},
        {"delete after a failed reset", "DeleteFile", TRUE, FALSE, TRUE, {"SetFileAttributesA", "DeleteFileA"},
         {a, a}, 1},
        {"delete refused", "DeleteFile", TRUE, TRUE, FALSE, {"SetFileAttributesA", "DeleteFileA"}, {a, a}, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        FileFake fake;
        fake.copyResult = c.copyResult;
        fake.attributesResult = c.attributesResult;
        fake.deleteResult = c.deleteResult;
        Session s;
        const bool copy = std::string(c.method) == "CopyFile";
        std::vector<Arg> args = {S(a)};
        if (copy) args.push_back(S(b));
        CHECK(s.Call(c.method, args) == c.answer);
        CHECK(fake.calls == c.calls);
        CHECK(fake.paths == c.paths);
        // The platform itself is told to refuse an existing target, so there is no gap between a
        // check and the copy in which a file could appear and be overwritten.
        if (copy) CHECK(fake.failIfExists == TRUE);
        // The refused copy sets no attributes, so there is nothing to compare in that row.
        if (std::find(c.calls.begin(), c.calls.end(), "SetFileAttributesA") != c.calls.end()) {
            CHECK(fake.attributes == FILE_ATTRIBUTE_NORMAL);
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
        if (c.create) WriteNew(path, "probe");
        // Made after WriteNew, so the creation of the probe file is not among the recorded calls.
        FileFake fake;
        Session s;
        CHECK(s.Call("CheckFile", {S(path)}) == c.answer);
        CHECK(fake.paths == std::vector<std::string>{path});
        CHECK(fake.access == GENERIC_READ);
        CHECK(fake.share == (FILE_SHARE_READ | FILE_SHARE_WRITE));
        CHECK(fake.disposition == OPEN_EXISTING);
        if (c.create) {
            CHECK(fake.calls == std::vector<std::string>{"CreateFileA", "CloseHandle"});
            // The handle closed must be the very one that was opened; the name of the call alone
            // would not show that.
            CHECK(fake.closed == fake.opened);
        } else {
            // A failed open gives no handle, so nothing may be closed.
            CHECK(fake.calls == std::vector<std::string>{"CreateFileA"});
        }
        CHECK(Exists(path) == c.create);  // nothing made
    }
}

TEST_CASE("a 255-character path, the longest a 256-byte buffer holds, is used whole") {
    Folder dir;
    // Pads the folder's path to exactly 255 characters: with 30 in head, 225 fill characters
    // follow. The limit of 200 keeps the unsigned subtraction from wrapping and leaves at least 56
    // characters for the name.
    auto pathOfLength = [&](char fill) {
        const std::string head = dir.path + "\\";
        REQUIRE(head.size() < 200);
        return head + std::string(255 - head.size(), fill);
    };
    const std::string source = pathOfLength('s');
    const std::string target = pathOfLength('t');
    // With the terminating zero this fills the 256 bytes exactly, so a buffer handled one byte too
    // short would cut the name.
    REQUIRE(source.size() == 255);
    WriteNew(source, "long path");

    Session s;
    CHECK(s.Call("CheckFile", {S(source)}) == 1);
    CHECK(s.Call("CopyFile", {S(source), S(target)}) == 1);
    CHECK(ReadBytes(target) == "long path");
    CHECK(s.Call("DeleteFile", {S(target)}) == 1);
    CHECK_FALSE(Exists(target));
    // A longer text is cut by the host to 255 characters; the method uses what it got.
    CHECK(s.Call("CheckFile", {S(source + "\\and more beyond the buffer")}) == 1);
    // The four extra characters are cut off, so the call deletes the file itself and not one with
    // a longer name.
    CHECK(s.Call("DeleteFile", {S(source + "zzzz")}) == 1);
    CHECK_FALSE(Exists(source));

    // Six texts were fetched: one for each CheckFile and DeleteFile, four in all, and two for
    // CopyFile. Each must be asked for with the full 256 bytes.
    CHECK(s.values().getStringSizes == std::vector<uint32_t>(6, 256));
}

// Code page 932 names: a second byte may be a backslash (0x5C) or a bar (0x7C).
TEST_CASE("the file methods take Japanese names whole") {
    REQUIRE_MESSAGE(GetACP() == 932, "the lanes run Wine with code page 932; this one has ", GetACP());
    const std::string names[] = {
        "ソフト.txt",  // 83 5C
        "表",          // ends in 95 5C
        "機能",        // ends in 94 5C
        "予十申構貼",  // every second byte 0x5C
        "ポータブル",  // 83 7C
        "ｿﾌﾄ.txt",     // half-width katakana, one byte each
    };
    // Code that looked at single bytes would take the 5C inside a character for a path separator
    // and the 7C for a bar, and so split the name or refuse it.
    for (const std::string& name : names) {
        CAPTURE(name);
        Folder dir;
        const std::string source = dir / ToCodePage(Wide(name));
        // The copy's name always ends in 表, bytes 95 5C, so the target path ends in a byte that
        // looks like a backslash.
        const std::string copy = dir / ToCodePage(Wide(name + "表"));
        WriteBytes(FromCodePage(dir.path) + L"\\" + Wide(name), "japanese");

        Session s;
        CHECK(s.Call("CheckFile", {S(source)}) == 1);
        CHECK(s.Call("CopyFile", {S(source), S(copy)}) == 1);
        // The whole listing is compared, so a file made under a shortened or garbled name would be
        // seen as well.
        CHECK(Listing(dir.path) == std::vector<std::string>{name, name + "表"});
        CHECK(s.Call("DeleteFile", {S(source)}) == 1);
        CHECK(Listing(dir.path) == std::vector<std::string>{name + "表"});
        CHECK(s.Call("CheckFile", {S(source)}) == 0);
        CHECK(ReadBytes(copy) == "japanese");
    }
}

TEST_CASE("a path that ends in half a character names no file: answer 0, no call, nothing changed") {
    REQUIRE_MESSAGE(GetACP() == 932, "the lanes run Wine with code page 932; this one has ", GetACP());
    Folder dir;
    // 能 is 94 5C: its first byte alone is what a cut leaves.
    const std::string kinou = "\x94\x5C";
    // Bounds the folder's path so that the padding below stays positive.
    const std::string head = dir.path + "\\";
    REQUIRE(head.size() < 200);
    // 254 bytes each: what Windows would make of the 256-byte texts once cut.
    const std::string full = head + std::string(254 - head.size(), 'a');
    // A name that is never created, used as a copy target. With 能 after it, the text has 256
    // bytes; the host keeps 255, and the last of them is the lone 94.
    const std::string other = head + std::string(254 - head.size(), 'c');
    REQUIRE(full.size() == 254);
    // The file that "ab" followed by a stray 94 would hit if the half character were simply
    // dropped. The 254-byte file does the same for the texts that the host cuts.
    WriteBytes(FromCodePage(dir / "ab"), "ab");
    WriteBytes(FromCodePage(dir / "keep.txt"), "keep");
    WriteBytes(FromCodePage(full), "full");
    // Taken after all files are made, as the state that every row must leave as it is.
    const std::vector<std::string> before = Listing(dir.path);

    struct Row {
        std::string name;
        const char* method;
        std::vector<Arg> arguments;
    };
    const Row rows[] = {
        {"DeleteFile of a short path", "DeleteFile", {S(dir / "ab\x94")}},
        {"CheckFile of a short path", "CheckFile", {S(dir / "ab\x94")}},
        {"CopyFile to a short path", "CopyFile", {S(dir / "keep.txt"), S(dir / "new\x94")}},
        {"CopyFile from a short path", "CopyFile", {S(dir / "ab\x94"), S(dir / "new")}},
        // 256 bytes: the host's 256-byte buffer keeps 255, cutting 能 in two.
        {"DeleteFile of a text the host cuts", "DeleteFile", {S(full + kinou)}},
        {"CheckFile of a text the host cuts", "CheckFile", {S(full + kinou)}},
        {"CopyFile to a text the host cuts", "CopyFile", {S(dir / "keep.txt"), S(other + kinou)}},
    };
    // The first pass runs against the fake and shows that the platform is not called at all. An
    // answer of 0 alone could also come from a call that was made and failed.
    for (const Row& row : rows) {
        CAPTURE(row.name);
        FileFake fake;
        Session s;
        CHECK(s.Call(row.method, row.arguments) == 0);
        CHECK(fake.calls.empty());
    }
    // The second pass runs the same rows on the real files, so that a change made by some call the
    // fake does not record would still show in the folder.
    for (const Row& row : rows) {
        CAPTURE(row.name);
        Session s;
        CHECK(s.Call(row.method, row.arguments) == 0);
        CHECK(Listing(dir.path) == before);
    }
    // The listing compares names, so the contents of the two files at risk are checked on their
    // own.
    CHECK(ReadBytes(dir / "ab") == "ab");
    CHECK(ReadBytes(full) == "full");
}

// Whether a path's last byte is half a character is the ANSI code page's to
// say: under 932 bytes 81-9F and E0-FC are first bytes, under 1252 every byte
// is a character, so a name ending in é (E9) or ü (FC) is a name like any other.
TEST_CASE("a path's last byte is half a character only where the code page says so" *
          doctest::test_suite(kAnyCodePage)) {
    // Asked of the system at run time, because this test runs under whichever code page is set and
    // expects different answers accordingly.
    const bool dbcs = DoubleByteCodePage();
    struct Row {
        const char* name;
        bool cp932;  // whole under code page 932; under 1252 every name is
    };
    // The last byte alone does not decide. In "x\xFC\xFC" it lies in the range of first bytes, yet
    // it is the second half of a character that began one byte earlier, so the text has to be
    // walked from its start.
    const Row rows[] = {
        {"caf\xE9", false},  // café under 1252
        {"m\xFC", false},    // mü
        {"\xFA", false},     // ú
        {"x\xFA\x40", true}, // a two-byte character from FA
        {"x\xFC\xFC", true},
        {"x\x9F\x40", true},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        Folder dir;
        const std::string path = dir / row.name;
        const std::string copy = dir / (std::string(row.name) + "2");
        // Under a single-byte code page every row takes the first branch. Under 932 the three
        // names that end in a lone first byte take the other.
        if (dbcs ? row.cp932 : true) {
            WriteBytes(FromCodePage(path), "whole");
            Session s;
            CHECK(s.Call("CheckFile", {S(path)}) == 1);
            CHECK(s.Call("CopyFile", {S(path), S(copy)}) == 1);
            CHECK(ReadBytes(copy) == "whole");
            CHECK(s.Call("DeleteFile", {S(path)}) == 1);
            CHECK_FALSE(Exists(path));
        } else {
            // The fake shows that the refusal comes from the method itself, before any file
            // function is reached.
            FileFake fake;
            Session s;
            CHECK(s.Call("CheckFile", {S(path)}) == 0);
            // Here the half character is in the destination. The source name is whole, so the
            // refusal must come from the second path.
            CHECK(s.Call("CopyFile", {S(dir / "keep"), S(path)}) == 0);
            CHECK(s.Call("DeleteFile", {S(path)}) == 0);
            CHECK(fake.calls.empty());
        }
    }
}

TEST_CASE("a 255-byte path ending in a two-byte character is used whole") {
    REQUIRE_MESSAGE(GetACP() == 932, "the lanes run Wine with code page 932; this one has ", GetACP());
    Folder dir;
    const std::string head = dir.path + "\\";
    REQUIRE(head.size() < 200);
    // 253 bytes and one two-byte character make 255, so the text just fits. It ends in 5C, the
    // second byte of 能, and must not be taken for a cut one like those that end in 94 alone.
    const std::string source = head + std::string(253 - head.size(), 's') + "\x94\x5C";  // ...能
    // Another last character with the same second byte, so the source and the target differ in
    // both the padding and the ending.
    const std::string target = head + std::string(253 - head.size(), 't') + "\x95\x5C";  // ...表
    REQUIRE(source.size() == 255);
    WriteBytes(FromCodePage(source), "long japanese");

    Session s;
    CHECK(s.Call("CheckFile", {S(source)}) == 1);
    CHECK(s.Call("CopyFile", {S(source), S(target)}) == 1);
    CHECK(ReadBytes(target) == "long japanese");
    CHECK(s.Call("DeleteFile", {S(source)}) == 1);
    // Only the copy remains, and its name still ends in the whole 表, which shows that the last
    // character was not lost on the way.
    CHECK(Listing(dir.path) == std::vector<std::string>{std::string(253 - head.size(), 't') + "表"});
}
