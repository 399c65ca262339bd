#pragma once

#include <windows.h>

#include <string>

namespace xtrarun {

// A text as one line shows it: whole characters of its code page as they are,
// and every byte that is not part of one, or is below 32, written out (\0, \t,
// \xNN), so that it can neither hide nor swallow what follows. Module texts
// are in the ANSI code page; the command line's are UTF-8 (CP_UTF8: only the
// bytes below 32 are written out).
std::string Shown(const std::string& text, UINT codePage = GetACP());

// A text in another code page; as it is where the two are one, it is empty,
// or it cannot be read as `from`.
std::string Converted(UINT from, UINT to, const std::string& text);

// Texts between the user and the module. The module reads and writes the
// ANSI code page (932 on Japanese Windows). Files and pipes under Wine carry
// UTF-8, a console its own code page (Wine's gives typed text in it), and
// --raw asks for the ANSI code page's bytes as they are.
class Texts {
public:
    Texts(UINT input, UINT output, UINT error)
        : input_(input), output_(output), error_(error), codePage_(GetACP()) {}

    // UTF-8 into the module's code page; false with the reason when the text
    // is not UTF-8 or holds a character the code page has not.
    bool FromUtf8(const std::string& text, std::string* ansi, std::string* why) const {
        return Convert(CP_UTF8, text, ansi, why);
    }

    // A line of input into the module's code page.
    bool FromInput(const std::string& line, std::string* ansi, std::string* why) const {
        return Convert(input_, line, ansi, why);
    }

    // The module's text as the user reads it on standard output or error.
    std::string ToOutput(const std::string& ansi) const { return ConvertBack(output_, ansi); }
    std::string ToError(const std::string& ansi) const { return ConvertBack(error_, ansi); }

    bool Utf8Input() const { return input_ == CP_UTF8; }

private:
    std::string ConvertBack(UINT to, const std::string& ansi) const { return Converted(codePage_, to, ansi); }
    bool Convert(UINT from, const std::string& text, std::string* ansi, std::string* why) const;

    UINT input_;
    UINT output_;
    UINT error_;
    UINT codePage_;
};

}  // namespace xtrarun
