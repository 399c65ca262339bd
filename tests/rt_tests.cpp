// The deliverables' runtime linked in directly: bounded formatting and copying,
// whole characters of the ANSI code page, and the memory routines.
#include <doctest.h>

#include <windows.h>

#include <climits>
#include <cstring>
#include <string>

#include "guarded_text.h"
#include "rt.h"
#include "test_files.h"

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

TEST_CASE("whole characters of the ANSI code page" * doctest::test_suite(kAnyCodePage)) {
    const bool dbcs = DoubleByteCodePage();
    struct Row {
        const char* text;
        bool cp932;  // whole under code page 932; under 1252 every text is
    };
    const Row rows[] = {
        {"", true},           {"abc", true},          {"\x94\x5C", true},      {"\x83\x7C\x83\x5C", true},
        {"\xBF\xCC\xC4", true}, {"\x94", false},          {"ab\x94", false},        {"\x94\x5C\x94", false},
        // A byte that can be a first byte can also be a second one: pairs count from the start.
        {"\x94\x94\x94", false}, {"\x94\x94", true},
        // First bytes 0xE0 to 0xFC: 纊 FA 5C, user-defined characters from F0 40, the last FC FC.
        {"\xE0\x40", true}, {"\xFA\x5C", true}, {"\xF0\x40", true}, {"\xFC\xFC", true},
        {"caf\xE9", false}, {"\xEF", false}, {"\xF0", false}, {"a\xFC", false},
        // Bytes that are never first bytes: 0x80, 0xA0 and 0xFD to 0xFF.
        {"\x80\xA0\xFD\xFE\xFF", true},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.text));
        const GuardedText text(row.text);
        REQUIRE(text.get() != nullptr);
        CHECK(rt::EndsOnWholeCharacter(text.get()) == (dbcs ? row.cp932 : true));
    }
}

// The runtime's own memory routines: the deliverables link these instead of a
// C runtime's, and the compiler calls them for struct copies and zeroing.
extern "C" {
void* rt_memset(void* destination, int value, size_t count);
void* rt_memcpy(void* destination, const void* source, size_t count);
void* rt_memmove(void* destination, const void* source, size_t count);
int rt_memcmp(const void* left, const void* right, size_t count);
}

TEST_CASE("memset and memcpy write exactly count bytes and return the destination") {
    char buffer[16];
    std::memset(buffer, 'X', sizeof buffer);
    CHECK(rt_memset(buffer + 2, 0x1A5, 5) == buffer + 2);  // the value is taken as a byte
    CHECK(std::string(buffer, 16) == "XX\xA5\xA5\xA5\xA5\xA5XXXXXXXXX");
    CHECK(rt_memset(buffer, 'z', 0) == buffer);
    CHECK(buffer[0] == 'X');

    CHECK(rt_memcpy(buffer + 1, "abcdef", 6) == buffer + 1);
    CHECK(std::string(buffer, 16) == "XabcdefXXXXXXXXX");
    CHECK(rt_memcpy(buffer, "q", 0) == buffer);
    CHECK(buffer[0] == 'X');
}

TEST_CASE("memmove copies overlapping ranges in either direction") {
    struct Row {
        const char* name;
        size_t from, to, count;
        const char* expected;
    };
    const Row rows[] = {
        {"forward, destination after the source", 0, 3, 6, "abcabcdefjkl"},
        {"backward, destination before the source", 3, 0, 6, "defghighijkl"},
        {"one byte of overlap at the end", 0, 5, 6, "abcdeabcdefl"},
        {"onto itself", 2, 2, 5, "abcdefghijkl"},
        {"nothing", 0, 4, 0, "abcdefghijkl"},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        char buffer[] = "abcdefghijkl";
        CHECK(rt_memmove(buffer + row.to, buffer + row.from, row.count) == buffer + row.to);
        CHECK(std::string(buffer) == row.expected);
    }
}

TEST_CASE("memcmp orders by the first differing byte, read as unsigned") {
    struct Row {
        const char* left;
        const char* right;
        size_t count;
        int sign;
    };
    const Row rows[] = {
        {"abc", "abc", 3, 0}, {"abc", "abd", 3, -1}, {"abd", "abc", 3, 1},
        {"abX", "abY", 2, 0},  // only count bytes are compared
        {"\x80", "\x01", 1, 1},  // 0x80 is above 0x01, not a negative char
        {"", "", 0, 0},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.left));
        CAPTURE(std::string(row.right));
        const int result = rt_memcmp(row.left, row.right, row.count);
        CHECK((result > 0) - (result < 0) == row.sign);
    }
}
