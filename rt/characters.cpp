#include <windows.h>

#include "rt/rt.h"

namespace rt {

// IsDBCSLeadByte answers for the ANSI code page in use, so on a machine whose
// code page has no double-byte characters every byte is a character.
bool IsFirstByte(char byte) {
    return IsDBCSLeadByte(static_cast<BYTE>(byte)) != FALSE;
}

const char* NextCharacter(const char* p) {
    if (*p == '\0') return p;
    if (IsFirstByte(*p) && p[1] != '\0') return p + 2;
    return p + 1;
}

bool EndsOnWholeCharacter(const char* text) {
    for (const char* p = text; *p != '\0'; p = NextCharacter(p)) {
        if (IsFirstByte(*p) && p[1] == '\0') return false;
    }
    return true;
}

}  // namespace rt
