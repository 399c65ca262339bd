#include "installtools/stowrules.h"

#include "installtools/filelist.h"
#include "rt/rt.h"

namespace installtools {

const char kStartupEntryFormat[] =
    "%s\\\xBD\xC0\xB0\xC4 \xD2\xC6\xAD\xB0\\\xCC\xDF\xDB\xB8\xDE\xD7\xD1\\\xBD\xC0\xB0\xC4\xB1\xAF\xCC\xDF\\%s";
static_assert(sizeof kStartupEntryFormat == 33, "32 bytes of format and the terminating zero");

int DriveNumber(unsigned long queryResult, const char* currentDirectory) {
    // An answer of the buffer's size or more is the size it would need: then
    // nothing was written.
    if (queryResult == 0 || queryResult >= kPathSize) return 0;
    if (currentDirectory[1] != ':') return 0;
    char letter = currentDirectory[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    // Anything but a Latin letter would index past the drive root table.
    if (letter < 'A' || letter > 'Z') return 0;
    return letter - 64;
}

namespace {

// Windows drops trailing dots and spaces from a name, so a component made only
// of them names no entry of its own: the folder before it ("sub\ " is "sub",
// and " " the Startup folder itself), the same folder (".") or one above it
// (".." and, on Windows 95, every dot after the second one folder more).
bool NamesNothing(const char* component, const char* end) {
    for (const char* p = component; p != end; ++p) {
        if (*p != '.' && *p != ' ') return false;
    }
    return true;
}

}  // namespace

bool NamesStartupEntry(const char* value) {
    if (value[0] == '\0' || value[0] == '\\' || value[0] == '/') return false;
    // By whole characters: in code page 932 a second byte may be a backslash,
    // and that is no separator.
    const char* component = value;
    for (const char* p = value;; p = rt::NextCharacter(p)) {
        if (rt::IsFirstByte(*p)) {
            // A first byte alone, or before a byte no second byte can be, is no
            // character: what Windows makes of it could hide a separator.
            if (static_cast<unsigned char>(p[1]) < 0x40) return false;
            continue;
        }
        if (*p == ':') return false;
        if (*p == '\\' || *p == '/' || *p == '\0') {
            if (NamesNothing(component, p)) return false;
            if (*p == '\0') return true;
            component = p + 1;
        }
    }
}

}  // namespace installtools
