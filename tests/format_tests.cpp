// Bounded formatting and copying, linked in directly: a text that does not fit
// leaves an empty buffer or is cut between whole characters of the ANSI code
// page, and nothing is written past the buffer.
#include <doctest.h>

#include <windows.h>

#include <climits>
#include <cstring>
#include <string>

#include "tests/guarded_text.h"
#include "rt/rt.h"
#include "tests/test_files.h"

TEST_CASE("bounded formatting") {
    // Each row formats into a guarded buffer of the given size.
    struct Row {
        const char* name;
        size_t size;
        bool (*format)(char* buffer, size_t size);
        const char* expected;
        bool fitted;
    };
    const Row rows[] = {
        {"three numbers", 64, [](char* b, size_t n) { return rt::Format(b, n, "%d,%d,%d", 640, 480, 8); },
         "640,480,8", true},
        {"extremes of %d", 64, [](char* b, size_t n) { return rt::Format(b, n, "%d %ld", INT_MIN, INT_MAX); },
         "-2147483648 2147483647", true},
        {"unsigned", 64, [](char* b, size_t n) { return rt::Format(b, n, "%lu,%u", 4294967295u, 0u); },
         "4294967295,0", true},
        {"texts and percent", 64, [](char* b, size_t n) { return rt::Format(b, n, "%s\\%s 100%%", "C:\\W", "x.ini"); },
         "C:\\W\\x.ini 100%", true},
        {"exactly fills", 6, [](char* b, size_t n) { return rt::Format(b, n, "%s", "abcde"); }, "abcde", true},
        {"one byte too long leaves empty text", 5, [](char* b, size_t n) { return rt::Format(b, n, "%s", "abcde"); },
         "", false},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        char buffer[72];
        std::memset(buffer, 'X', sizeof buffer);
        CHECK(row.format(buffer, row.size) == row.fitted);
        CHECK(std::string(buffer) == row.expected);
        CHECK(buffer[row.size] == 'X');  // nothing written past the given size
    }
}


TEST_CASE("bounded copy cuts between whole characters and terminates" * doctest::test_suite(kAnyCodePage)) {
    const bool dbcs = DoubleByteCodePage();
    struct Row {
        const char* name;
        const char* source;
        std::string cp932;   // what a 4-byte buffer holds under code page 932
        std::string cp1252;  // and under 1252, where every byte is a character
    };
    // 能 is 94 5C, 纊 FA 5C, ｿ one byte (BF); a 4-byte buffer holds three bytes of text.
    const Row rows[] = {
        {"cut", "abcdef", "abc", "abc"},
        {"fits", "abc", "abc", "abc"},
        {"a two-byte character across the cut", "ab\x94\x5C", "ab", "ab\x94"},
        {"a two-byte character that fits", "a\x94\x5C", "a\x94\x5C", "a\x94\x5C"},
        {"a two-byte character just past the room", "a\x94\x5C" "b", "a\x94\x5C", "a\x94\x5C"},
        {"half-width katakana", "\xBF\xBF\xBF\xBF", "\xBF\xBF\xBF", "\xBF\xBF\xBF"},
        {"a first byte above 0xEF across the cut", "ab\xFA\x5C", "ab", "ab\xFA"},
        {"first bytes from 0xE0, paired from the start", "\xE9\xE9\xE9\xE9", "\xE9\xE9", "\xE9\xE9\xE9"},
        // A first byte alone ends the text: the copy stops at its terminator.
        {"a first byte alone at the end", "a\x94", "a\x94", "a\x94"},
        {"the last first byte alone at the end", "ab\xFC", "ab\xFC", "ab\xFC"},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        const GuardedText source(row.source);
        REQUIRE(source.get() != nullptr);
        const std::string& expected = dbcs ? row.cp932 : row.cp1252;
        char buffer[8];
        std::memset(buffer, 'X', sizeof buffer);
        CHECK(rt::CopyText(buffer, 4, source.get()) == (expected == row.source));
        CHECK(std::string(buffer) == expected);
        CHECK(buffer[4] == 'X');
    }
}
