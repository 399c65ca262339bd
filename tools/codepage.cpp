/*
 * Turns text from one Windows code page into another and makes it printable on one line. A
 * conversion goes by way of UTF-16, since the Windows calls work only to and from it. Convert is
 * the strict way, for text on its way in: it stops at the first character the target lacks and
 * says which. Converted is the lenient way, for text on its way out: it reports no loss.
 */
#include "tools/codepage.h"

#include <algorithm>
#include <cstdio>

namespace xtrarun {

std::string Shown(const std::string& text, UINT codePage) {
    std::string shown;
    const auto writeOut = [&shown](unsigned char b) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", b);
        shown += hex;
    };
    for (size_t k = 0; k < text.size(); ++k) {
        const unsigned char b = static_cast<unsigned char>(text[k]);
        if (IsDBCSLeadByteEx(codePage, b)) {
            wchar_t wide = 0;
            // The pair must make exactly one character. In code page 932 the bytes 83 5C are one,
            // though 5C alone is a backslash, so both are copied and k passes the second.
            if (k + 1 < text.size() &&
                MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &text[k], 2, &wide, 1) == 1) {
                shown.append(text, k, 2);
                ++k;
            } else {
                writeOut(b);  // a first byte cut from its second, or before one it cannot take
            }
        } else if (b == 0) {
            shown += "\\0";
        } else if (b == '\t') {
            shown += "\\t";
        } else if (b < 32) {
            writeOut(b);
        } else {
            shown += text[k];
        }
    }
    return shown;
}

std::string Converted(UINT from, UINT to, const std::string& text) {
    if (to == from || text.empty()) return text;
    const int length = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    wide.resize(std::max(0, MultiByteToWideChar(from, 0, text.data(), length, &wide[0], length)));
    // Nothing could be read, so the text goes back unchanged rather than vanish from a message.
    if (wide.empty()) return text;
    const int wideLength = static_cast<int>(wide.size());
    // Room enough: UTF-8 takes up to three bytes a UTF-16 unit, a double-byte code page two.
    std::string converted(wide.size() * 4, '\0');
    converted.resize(std::max(0, WideCharToMultiByte(to, 0, wide.data(), wideLength, &converted[0],
                                                     static_cast<int>(converted.size()), nullptr, nullptr)));
    return converted;
}

bool Texts::Convert(UINT from, const std::string& text, std::string* ansi, std::string* why) const {
    // Under the same code page the bytes pass unchecked. Empty text returns here because
    // MultiByteToWideChar fails on a length of zero, which would be reported below as invalid
    // text.
    if (from == codePage_ || text.empty()) {
        *ansi = text;
        return true;
    }
    ansi->clear();
    const int length = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    const int count = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), length, &wide[0], length);
    if (count <= 0) {
        *why = from == CP_UTF8 ? "is not UTF-8 text; --raw reads code page " + std::to_string(codePage_) +
                                     " bytes as they are"
                               : "is not code page " + std::to_string(from) + " text";
        return false;
    }
    wide.resize(count);
    for (size_t k = 0; k < wide.size();) {
        // A surrogate pair is converted as one character: D83D DE00 is named in the message as
        // 10000 + (3D << 10) + 200 = U+1F600.
        const int units = IS_HIGH_SURROGATE(wide[k]) && k + 1 < wide.size() ? 2 : 1;
        char bytes[8];
        BOOL lost = FALSE;
        // For UTF-8, WideCharToMultiByte takes neither the best-fit flag nor a used-default
        // pointer, so lost stays FALSE. Elsewhere the flag keeps look-alikes out, and lost marks a
        // replaced character.
        const int n = codePage_ == CP_UTF8
                          ? WideCharToMultiByte(CP_UTF8, 0, &wide[k], units, bytes, sizeof bytes, nullptr, nullptr)
                          : WideCharToMultiByte(codePage_, WC_NO_BEST_FIT_CHARS, &wide[k], units, bytes,
                                                sizeof bytes, nullptr, &lost);
        if (n <= 0 || lost) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", units == 2 ? 0x10000 + ((wide[k] - 0xD800) << 10) +
                                                                        (wide[k + 1] - 0xDC00)
                                                                  : static_cast<unsigned>(wide[k]));
            *why = std::string("holds ") + code + ", which code page " + std::to_string(codePage_) +
                   " cannot hold";
            return false;
        }
        ansi->append(bytes, n);
        k += units;
    }
    return true;
}

}  // namespace xtrarun
