// The deliverables' runtime linked in directly: bounded formatting and copying,
// whole characters of code page 932, and the memory routines.
#include <doctest.h>

#include <windows.h>

#include <climits>
#include <cstring>
#include <string>

#include "rt.h"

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

TEST_CASE("bounded copy cuts between whole characters and terminates") {
    REQUIRE_MESSAGE(GetACP() == 932, "the lanes run Wine with code page 932; this one has ", GetACP());
    struct Row {
        const char* name;
        const char* source;
        bool fitted;
        std::string expected;
    };
    // 能 is 94 5C, ｿ one byte (BF); a 4-byte buffer holds three bytes of text.
    const Row rows[] = {
        {"cut", "abcdef", false, "abc"},
        {"fits", "abc", true, "abc"},
        {"a two-byte character across the cut", "ab\x94\x5C", false, "ab"},
        {"a two-byte character that fits", "a\x94\x5C", true, "a\x94\x5C"},
        {"a two-byte character just past the room", "a\x94\x5C" "b", false, "a\x94\x5C"},
        {"half-width katakana", "\xBF\xBF\xBF\xBF", false, "\xBF\xBF\xBF"},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        char buffer[8];
        std::memset(buffer, 'X', sizeof buffer);
        CHECK(rt::CopyText(buffer, 4, row.source) == row.fitted);
        CHECK(std::string(buffer) == row.expected);
        CHECK(buffer[4] == 'X');
    }
}

TEST_CASE("whole characters of code page 932") {
    REQUIRE_MESSAGE(GetACP() == 932, "the lanes run Wine with code page 932; this one has ", GetACP());
    struct Row {
        const char* text;
        bool whole;
    };
    const Row rows[] = {
        {"", true},           {"abc", true},          {"\x94\x5C", true},      {"\x83\x7C\x83\x5C", true},
        {"\xBF\xCC\xC4", true}, {"\x94", false},          {"ab\x94", false},        {"\x94\x5C\x94", false},
        // A byte that can be a first byte can also be a second one: pairs count from the start.
        {"\x94\x94\x94", false}, {"\x94\x94", true},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.text));
        CHECK(rt::EndsOnWholeCharacter(row.text) == row.whole);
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
