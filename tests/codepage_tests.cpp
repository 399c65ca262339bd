// How xtrarun shows and converts texts between code pages: whole characters
// of the code page a text is read in, every other byte written out.
#include <doctest.h>

#include <windows.h>

#include <string>

#include "tools/codepage.h"

TEST_CASE("texts show whole characters, and every byte that is not part of one written out") {
    REQUIRE_MESSAGE(GetACP() == 932, "the lanes run Wine with code page 932; this one has ", GetACP());
    struct Row {
        const char* name;
        std::string text;
        std::string shown;
    };
    const Row rows[] = {
        {"plain", "2,1,2,59", "2,1,2,59"},
        {"second bytes 0x5C and 0x7C", "\x83\x5C\x94\x5C\x83\x7C", "\x83\x5C\x94\x5C\x83\x7C"},
        {"half-width katakana", "\xBF\xCC\xC4", "\xBF\xCC\xC4"},
        {"a first byte at the end", "2,1,2,59x\x94", "2,1,2,59x\\x94"},
        {"a first byte before a byte it cannot take", "\x94\x22x", "\\x94\"x"},
        {"control bytes", std::string("a\0b\tc\x1A", 6), "a\\0b\\tc\\x1A"},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        CHECK(xtrarun::Shown(row.text) == row.shown);
    }
}

TEST_CASE("a text in UTF-8 is judged as UTF-8, and converted whole") {
    REQUIRE_MESSAGE(GetACP() == 932, "the lanes run Wine with code page 932; this one has ", GetACP());
    const std::string test = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88";  // テスト in UTF-8
    const std::string test932 = "\x83\x65\x83\x58\x83\x67";              // and in code page 932

    // UTF-8 is judged as UTF-8, whatever the ANSI code page: only bytes below 32 are written out.
    CHECK(xtrarun::Shown(test + "\t.txt", CP_UTF8) == test + "\\t.txt");

    struct Row {
        const char* name;
        std::string ansi;
        std::string utf8;
    };
    const Row rows[] = {
        {"two bytes a character in code page 932, three in UTF-8", test932, test},
        // As many UTF-16 units as bytes: the conversion's room is exactly full.
        {"one byte a character, half-width katakana among them", "x.\xBF\xCC\xC4",
         "x.\xEF\xBD\xBF\xEF\xBE\x8C\xEF\xBE\x84"},  // x.ｿﾌﾄ
    };
    const xtrarun::Texts utf8(CP_UTF8, CP_UTF8, CP_UTF8);
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        CHECK(utf8.ToOutput(row.ansi) == row.utf8);
        CHECK(utf8.ToError(row.ansi) == row.utf8);
        CHECK(xtrarun::Converted(CP_UTF8, 932, row.utf8) == row.ansi);
    }
}
