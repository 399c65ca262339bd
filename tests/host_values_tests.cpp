// The stand-in host's value services as a module meets them: what GetString
// writes into the buffer it is given, and never a byte past it, whatever the
// order in which a module reads its arguments would hide.
#include <doctest.h>

#include <string>

#include "host/standin.h"

using namespace host;

TEST_CASE("the stand-in's GetString writes within the buffer it is given") {
    struct Row {
        const char* name;
        std::string text;
        uint32_t size;
        bool fillsBuffer;
        std::string written;  // the buffer's bytes afterwards, terminator included
    };
    const std::string nul(1, '\0');
    const Row rows[] = {
        {"a short text and its terminator", "abc", 8, false, "abc" + nul + "...."},
        {"a text one byte short of the buffer", "abcdefg", 8, false, "abcdefg" + nul},
        {"a text as long as the buffer, cut for its terminator", "abcdefgh", 8, false, "abcdefg" + nul},
        {"a one-byte buffer holds the terminator alone", "abc", 1, false, nul},
        {"filled to the end: a short text", "abc", 8, true, "abcccccc"},
        {"filled to the end: a longer text", "abcdefghij", 8, true, "abcdefgh"},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        Values values;
        values.getStringFillsBuffer = row.fillsBuffer;
        Value text = values.Text(row.text);
        std::string buffer(row.size + 1, '.');  // the byte past the buffer must stay
        CHECK(Invoke<Status>(&values, 17, &text, &buffer[0], row.size) == 0);
        CHECK(buffer.substr(0, row.size) == row.written.substr(0, row.size));
        CHECK(buffer[row.size] == '.');
    }
}
