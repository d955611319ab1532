/*
 * Converts between UTF-8 and Windows-1252 with one table for both directions: towards UTF-8 it is
 * indexed by byte, on the way back it is searched by code point. The way back runs valid_utf8
 * first, since its decoding loop reads continuation bytes without looking for the end of the text.
 */
#include "base/text_encoding.h"

#include <cstdint>

namespace gh {
namespace {

// The code points of Windows-1252's bytes 0x80 to 0x9F.
constexpr uint16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are enough: the callers pass single bytes or the table's 16-bit values. 0x20AC
// becomes E2 82 AC.
void append_utf8(std::string* out, uint32_t cp) {
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | (cp >> 6));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out += static_cast<char>(0xE0 | (cp >> 12));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool valid_utf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = 0;  // continuation bytes
        if (c >= 0xC2 && c <= 0xDF) n = 1;
        else if (c >= 0xE0 && c <= 0xEF) n = 2;
        else if (c >= 0xF0 && c <= 0xF4) n = 3;
        else if (c >= 0x80) return false;
        // i is below the size, so the subtraction cannot wrap; a character cut off by the end is
        // refused.
        if (n > s.size() - i - 1) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

std::string windows1252_to_utf8(const std::string& s) {
    std::string out;
    for (unsigned char c : s) append_utf8(&out, c >= 0x80 && c < 0xA0 ? k1252High[c - 0x80] : c);
    return out;
}

bool utf8_to_windows1252(const std::string& utf8, std::string* out, std::string* missing) {
    out->clear();
    missing->clear();
    if (!valid_utf8(utf8)) return false;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The lead byte's own bits, then six from each further byte: E2 82 AC gives 0x2, 0x82,
        // 0x20AC.
        uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        int byte = -1;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) byte = static_cast<int>(cp);
        for (int k = 0; byte < 0 && k < 32; ++k)
            if (k1252High[k] == cp) byte = 0x80 + k;
        // On this way out *out keeps what was converted before the character.
        if (byte < 0) {
            *missing = utf8.substr(i, n);
            return false;
        }
        *out += static_cast<char>(byte);
        i += n;
    }
    return true;
}

}  // namespace gh
