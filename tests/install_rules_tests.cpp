// The installer's rules linked in directly: answers of the directory query
// that a real process cannot be made to get.
#include <doctest.h>

#include <string>

#include "stowrules.h"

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
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.value));
        CHECK(installtools::NamesStartupEntry(row.value) == row.names);
    }
}
