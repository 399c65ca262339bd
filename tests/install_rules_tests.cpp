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
