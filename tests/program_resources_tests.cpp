// Both programs' version resources (installtools/program.rc.in), as
// Windows reads them from the built files.
#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/install_support.h"
#include "tests/test_files.h"

namespace {

// For a numbered type the pointer argument is the number itself, not the address of a string, so
// it is kept as an integer and never read through. Returning TRUE keeps the enumeration going, so
// a second type would be collected too.
BOOL CALLBACK CollectType(HMODULE, LPSTR type, LONG_PTR list) {
    reinterpret_cast<std::vector<ULONG_PTR>*>(list)->push_back(reinterpret_cast<ULONG_PTR>(type));
    return TRUE;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR list) {
    reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
    return TRUE;
}

}  // namespace

TEST_CASE("each program carries its version information and no other resource") {
    struct Row {
        const char* variable;
        const wchar_t* name;
        const wchar_t* product;
    };
    const Row rows[] = {
        {"PAKSTOW", L"pakstow", L"\xFF7E\xFF6F\xFF84\xFF71\xFF6F\xFF8C\xFF9F\xFF8C\xFF9F\xFF9B\xFF78\xFF9E\xFF97\xFF91"},
        {"PAKCLEAR", L"pakclear",
         L"\xFF71\xFF9D\xFF7E\xFF6F\xFF84\xFF71\xFF6F\xFF8C\xFF9F\xFF8C\xFF9F\xFF9B\xFF78\xFF9E\xFF97\xFF91"},
    };
    for (const Row& row : rows) {
        const std::string variable = row.variable;
        CAPTURE(variable);
        const std::string path = Utf8Env(row.variable);
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        REQUIRE(size != 0);
        std::vector<char> info(size);
        REQUIRE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));

        // VerQueryValueW answers pointers into the info block: nothing here is freed, and info
        // must outlive each of them.
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        REQUIRE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        // Each half packs two 16-bit parts, the higher first: 0x00010000 is 1, 0 and 0x00000001 is
        // 0, 1, the same 1, 0, 0, 1 as the version texts below.
        CHECK(fixed->dwFileVersionMS == 0x00010000u);
        CHECK(fixed->dwFileVersionLS == 0x00000001u);
        CHECK(fixed->dwProductVersionMS == 0x00010000u);
        CHECK(fixed->dwProductVersionLS == 0x00000001u);

        WORD* translation = nullptr;
        REQUIRE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
        // The length is in bytes: one pair of language and code page. A second translation would
        // make it 8.
        REQUIRE(length == 4);
        CHECK(translation[0] == 0x0411);
        CHECK(translation[1] == 1200);

        const std::pair<const wchar_t*, std::wstring> texts[] = {
            {L"FileDescription", row.name},
            {L"InternalName", row.name},
            {L"OriginalFilename", std::wstring(row.name) + L".exe"},
            {L"ProductName", row.product},
            {L"FileVersion", L"1, 0, 0, 1"},
            {L"ProductVersion", L"1, 0, 0, 1"},
        };
        for (const auto& text : texts) {
            CAPTURE(Narrow(text.first));
            wchar_t* value = nullptr;
            // The block's name is the translation pair in hexadecimal: 0x0411, then 1200, which is
            // 04b0.
            std::wstring key = std::wstring(L"\\StringFileInfo\\041104b0\\") + text.first;
            REQUIRE(VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length));
            CHECK(Narrow(value) == Narrow(text.second));
        }

        // Mapped as data, the program is not run and its imports are not loaded.
        HMODULE image = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        REQUIRE(image != nullptr);
        std::vector<ULONG_PTR> types;
        EnumResourceTypesA(image, CollectType, reinterpret_cast<LONG_PTR>(&types));
        // Filed under Japanese, as its string block and translation say.
        std::vector<WORD> languages;
        EnumResourceLanguagesA(image, RT_VERSION, MAKEINTRESOURCEA(1), CollectLanguage,
                               reinterpret_cast<LONG_PTR>(&languages));
        // Both lists hold plain numbers, so they can still be compared once the image is gone.
        FreeLibrary(image);
        // The whole list is compared: an icon or manifest beside the version would fail it, and so
        // would an empty list.
        CHECK(types == std::vector<ULONG_PTR>{reinterpret_cast<ULONG_PTR>(RT_VERSION)});
        CHECK(languages == std::vector<WORD>{0x0411});
    }
}
