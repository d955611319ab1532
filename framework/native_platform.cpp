// Stand-ins for the few Windows functions that module code calls, for the
// native build. Each produces what the Windows function produces.
#include "native_platform.h"

#include <cstdarg>
#include <cstdint>

extern "C" int wsprintfA(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* out = buffer;
    for (const char* f = format; *f != '\0'; ++f) {
        if (*f != '%') {
            *out++ = *f;
            continue;
        }
        ++f;
        if (*f == '%') {
            *out++ = '%';
            continue;
        }
        const bool zero_pad = *f == '0';
        if (zero_pad) ++f;
        int width = 0;
        while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
        if (*f != 'd') break;  // nothing else is used; stop as at the end of the format
        const int value = va_arg(args, int);
        // The magnitude in unsigned arithmetic, so that INT_MIN needs no special case.
        uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        char digits[10];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10u);
            magnitude /= 10u;
        } while (magnitude != 0);
        const int length = count + (value < 0 ? 1 : 0);
        if (!zero_pad)
            for (int i = length; i < width; ++i) *out++ = ' ';
        if (value < 0) *out++ = '-';
        if (zero_pad)
            for (int i = length; i < width; ++i) *out++ = '0';
        while (count > 0) *out++ = digits[--count];
    }
    *out = '\0';
    va_end(args);
    return static_cast<int>(out - buffer);
}
