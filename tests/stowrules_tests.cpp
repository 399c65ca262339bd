// The installer's rules linked in directly: the drive of the current
// directory, with answers of the directory query that a real process cannot
// be made to get, and which values name an entry inside the Startup folder.
#include <doctest.h>

#include <windows.h>

#include <string>

#include "installtools/stowrules.h"
#include "tests/test_files.h"

TEST_CASE("drive number of the current directory") {
    struct Row {
        const char* name;
        unsigned long queryResult;
        const char* directory;
        int drive;
    };
    const std::string deep(300, 'x');
    const Row rows[] = {
        {"capital letter", 10, "Q:\\MOVIES\\X", 17},
        {"small letter", 9, "q:\\movies", 17},
        {"first letter", 3, "A:\\", 1},
        {"last letter", 3, "z:\\", 26},
        {"network path", 15, "\\\\server\\share", 0},
        {"failed query", 0, "Q:\\", 0},
        // The answer is the size needed and the buffer was left alone.
        {"directory longer than the buffer", 301, "Q:\\stale", 0},
        {"no colon", 3, "Q\\x", 0},
        // Not a letter: its code minus 64 would index outside the drive table.
        {"digit", 3, "1:\\", 0},
        {"character after Z", 3, "[:\\", 0},
        {"character before A", 3, "@:\\", 0},
        {"byte above 127", 3, "\xC4:\\", 0},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CHECK(installtools::DriveNumber(row.queryResult, row.directory) == row.drive);
    }
}

TEST_CASE("which information-file values name an entry inside the Startup folder") {
    struct Row {
        const char* value;
        bool names;
    };
    const Row rows[] = {
        {"entry.lnk", true},
        {"sub\\entry.lnk", true},
        {"sub/entry.lnk", true},
        // Dots inside or around other characters are part of a name.
        {"..x.lnk", true},
        {"x..", true},
        {"...x\\entry.lnk", true},
        {"sub\\.x", true},
        {"a b.lnk", true},
        {"x.lnk ", true},
        {" x.lnk", true},
        // A Shift JIS name with a backslash byte (0x5C) as a second half.
        {"\x83\x5C\x83\x74\x83\x67.lnk", true},
        {"", false},
        {"\\entry.lnk", false},
        {"/entry.lnk", false},
        {"C:\\WINDOWS\\WIN.INI", false},
        {"entry.lnk:stream", false},
        {"..", false},
        {"..\\WIN.INI", false},
        {"../../WIN.INI", false},
        {"sub\\..\\..\\WIN.INI", false},
        // Windows 95 climbs one folder more for every dot after the second.
        {"...", false},
        {"...\\WIN.INI", false},
        {"....\\WIN.INI", false},
        {"sub\\.....\\entry.lnk", false},
        {"sub/...", false},
        // One dot stays in the folder, but no entry is named like that.
        {".", false},
        {".\\entry.lnk", false},
        // Trailing spaces are dropped from a component, leaving the dots.
        {".. \\WIN.INI", false},
        {"...  \\WIN.INI", false},
        {"sub\\. ", false},
        {". .\\WIN.INI", false},
        // Spaces alone, or nothing, name the folder before them.
        {" ", false},
        {"   ", false},
        {"sub\\ ", false},
        {"sub\\ \\entry.lnk", false},
        {"sub\\", false},
        {"sub\\\\entry.lnk", false},
        {"sub/ /entry.lnk", false},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.value));
        CHECK(installtools::NamesStartupEntry(row.value) == row.names);
    }
}

TEST_CASE("Startup values in code page 932 are read by whole characters") {
    REQUIRE_MESSAGE(GetACP() == 932, "the lanes run Wine with code page 932; this one has ", GetACP());
    struct Row {
        const char* name;
        const char* value;
        bool names;
    };
    const Row rows[] = {
        // Second bytes that are a backslash (0x5C) or a bar (0x7C) split nothing.
        {"機能", "\x8B\x40\x94\x5C", true},
        {"時間表", "\x8E\x9E\x8A\xD4\x95\x5C", true},
        {"機能.", "\x8B\x40\x94\x5C.", true},
        {"機能\\メモ.lnk", "\x8B\x40\x94\x5C\\\x83\x81\x83\x82.lnk", true},
        {"機能/メモ.lnk", "\x8B\x40\x94\x5C/\x83\x81\x83\x82.lnk", true},
        {"機能.lnk", "\x8B\x40\x94\x5C.lnk", true},
        {"ポータブル.lnk", "\x83\x7C\x81\x5B\x83\x5E\x83\x75\x83\x8B.lnk", true},
        {"ｿﾌﾄ.lnk", "\xBF\xCC\xC4.lnk", true},
        // Behind such a character, climbing and empty components are still refused.
        {"ソ\\..\\..\\decoy.txt", "\x83\x5C\\..\\..\\decoy.txt", false},
        {"機能\\..", "\x8B\x40\x94\x5C\\..", false},
        {"機能\\", "\x8B\x40\x94\x5C\\", false},
        {"機能\\\\x", "\x8B\x40\x94\x5C\\\\x", false},
        {"機能\\ ", "\x8B\x40\x94\x5C\\ ", false},
        {"機能:x", "\x8B\x40\x94\x5C:x", false},
        // A first byte without a proper second byte could hide a separator.
        {"first byte at the end", "ab\x94", false},
        {"first byte alone", "\x94", false},
        {"first byte before a dot", "\x94.\\..\\decoy.txt", false},
        {"first byte before a slash", "\x94/..\\decoy.txt", false},
        {"first byte before a space", "a\x94 ", false},
        {"first byte before a colon", "\x94:x", false},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        CHECK(installtools::NamesStartupEntry(row.value) == row.names);
    }
}

TEST_CASE("Startup values are read by whole characters of the ANSI code page" * doctest::test_suite(kAnyCodePage)) {
    const bool dbcs = DoubleByteCodePage();
    struct Row {
        const char* name;
        const char* value;
        bool cp932;
        bool cp1252;  // every byte a character: 0x5C always a separator, é (E9) a letter
    };
    const Row rows[] = {
        // First bytes 0xE0 to 0xFC: 纊 is FA 5C, F0 40 a user-defined character.
        {"纊", "\xFA\x5C", true, false},
        {"纊..", "\xFA\x5C..", true, false},
        {"a user-defined character", "\xF0\x40.lnk", true, true},
        {"the last two-byte character", "\xFC\xFC.lnk", true, true},
        {"ends in é", "caf\xE9", false, true},
        {"é before a dot", "caf\xE9.lnk", false, true},
        {"ends in ü", "m\xFC", false, true},
        {"纊\\..\\decoy.txt", "\xFA\x5C\\..\\decoy.txt", false, false},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        CHECK(installtools::NamesStartupEntry(row.value) == (dbcs ? row.cp932 : row.cp1252));
    }
}
