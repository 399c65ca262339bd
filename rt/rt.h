// The deliverables' own small runtime: they import no C runtime (Windows 95
// ships without one), so the few library services they need live here.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

namespace rt {

// Bounded formatted printing. Understands %s, %d, %i, %u (each optionally with
// the 'l' size prefix, which is 32 bits on Windows) and %%. Writes at most
// `size` bytes including the terminating zero. When the text does not fit,
// the buffer is left holding empty text and the result is false, so a caller
// that builds a path never ends up with a shortened, different path.
bool FormatV(char* buffer, size_t size, const char* format, va_list args);
bool Format(char* buffer, size_t size, const char* format, ...);

// Copies `source` into `buffer` and always terminates within `size`; a text
// that does not fit is cut after its last whole character that does, and the
// result is false.
bool CopyText(char* buffer, size_t size, const char* source);

// Characters of the system's ANSI code page: in a double-byte one (code page
// 932 on the title's machines) a character may be two bytes, and its second
// byte may be a backslash or a bar. Wherever a byte's value matters, walk characters.
bool IsFirstByte(char byte);
// The character after the one at `p`; a first byte alone at the end is a
// character of its own, and the terminating zero stays where it is.
const char* NextCharacter(const char* p);
// False when the text's last byte is a first byte without its second: such a
// text names something other than what its writer meant.
bool EndsOnWholeCharacter(const char* text);

// CopyFileA with fail-if-exists, answering 1 when it copied. When it fails, or
// made a copy shorter than its source, a destination that this copy created is
// removed and the answer is 0: no partial copy stays, and a file that was
// there before is never touched.
int CopyNewFile(const char* source, const char* destination);

}  // namespace rt

// The compiler may emit calls to these for plain struct copies and zeroing.
extern "C" {
void* memset(void* destination, int value, size_t count);
void* memcpy(void* destination, const void* source, size_t count);
void* memmove(void* destination, const void* source, size_t count);
int memcmp(const void* left, const void* right, size_t count);
}
