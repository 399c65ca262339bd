/*
 * Turns a format string and its arguments into text in the caller's buffer. FormatV walks the
 * format once and feeds a Writer, which stores what fits and merely notes an overflow, so whether
 * the text stands is settled after the last character. Format only wraps it for variable
 * arguments. CopyText goes its own way: it moves whole characters and stops at the first that does
 * not fit, keeping what came before.
 */
#include "rt/rt.h"

namespace rt {
namespace {

// Appends to a bounded buffer; remembers when anything did not fit.
struct Writer {
    char* buffer;
    size_t size;
    size_t used;
    bool overflow;

    void Put(char c) {
        // One byte stays back for the terminator: with size 4, three characters are stored and a
        // fourth sets overflow.
        if (used + 1 < size) {
            buffer[used++] = c;
        } else {
            overflow = true;
        }
    }
    void PutText(const char* text) {
        if (text == nullptr) text = "(null)";
        while (*text != '\0') Put(*text++);
    }
    void PutUnsigned(uint32_t value, bool negative) {
        // Ten digits hold the largest value, 4294967295. They are gathered lowest first, 120 as 0,
        // 2, 1, and written backwards; the do loop gives zero its one digit.
        char digits[11];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        if (negative) Put('-');
        while (count > 0) Put(digits[--count]);
    }
};

}  // namespace

bool FormatV(char* buffer, size_t size, const char* format, va_list args) {
    if (buffer == nullptr || size == 0) return false;
    Writer out{buffer, size, 0, false};
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            out.Put(*p);
            continue;
        }
        ++p;
        if (*p == 'l') ++p;  // long is 32 bits here, like int
        switch (*p) {
            case 's':
                out.PutText(va_arg(args, const char*));
                break;
            case 'd':
            case 'i': {
                int32_t value = va_arg(args, int32_t);
                // Negate in unsigned arithmetic so that INT32_MIN survives.
                uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value)
                                               : static_cast<uint32_t>(value);
                out.PutUnsigned(magnitude, value < 0);
                break;
            }
            case 'u':
                out.PutUnsigned(va_arg(args, uint32_t), false);
                break;
            case '%':
                out.Put('%');
                break;
            case '\0':
                // One step back, so that the loop's ++p lands on the terminator again and not past
                // it.
                --p;  // a lone '%' at the end prints nothing
                break;
            default:
                out.Put('%');
                out.Put(*p);
                break;
        }
    }
    if (out.overflow) {
        buffer[0] = '\0';
        return false;
    }
    buffer[out.used] = '\0';
    return true;
}

bool Format(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool fitted = FormatV(buffer, size, format, args);
    va_end(args);
    return fitted;
}

bool CopyText(char* buffer, size_t size, const char* source) {
    if (buffer == nullptr || size == 0) return false;
    size_t used = 0;
    for (const char* p = source; *p != '\0';) {
        const char* next = NextCharacter(p);
        const size_t length = static_cast<size_t>(next - p);
        // Equality is refused too, for the terminator's sake: with size 4 and 2 bytes used, a
        // two-byte character is left out whole, though its first byte would fit.
        if (used + length >= size) {
            buffer[used] = '\0';
            return false;
        }
        while (p != next) buffer[used++] = *p++;
    }
    buffer[used] = '\0';
    return true;
}

}  // namespace rt
