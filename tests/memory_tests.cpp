// The runtime's memory routines, linked in under names of their own: the
// deliverables link these instead of a C runtime's, and the compiler calls
// them for struct copies and zeroing.
#include <doctest.h>

#include <windows.h>

#include <cstring>
#include <string>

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
