// Whole characters of the ANSI code page, linked in directly: first bytes,
// the step to the next character, a text ending in half a character.
#include <doctest.h>

#include <windows.h>

#include <string>

#include "tests/guarded_text.h"
#include "rt/rt.h"
#include "tests/test_files.h"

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
