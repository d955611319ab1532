// The two encodings of panel files: UTF-8 (with or without a byte order
// mark) and Windows-1252, the "ANSI" code page of the editors most files were
// written with. A file whose bytes are not UTF-8 is Windows-1252.
#pragma once

#include <string>

namespace gh {

inline constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// Whether the bytes are well-formed UTF-8 (no overlong forms, nothing past U+10FFFF).
bool valid_utf8(const std::string& bytes);

// Windows-1252 to UTF-8. Bytes 0x80 to 0x9F are the code page's own letters;
// the five it leaves open stand for the code points of the same number, as
// Windows converts them. The rest is Latin-1.
std::string windows1252_to_utf8(const std::string& bytes);

// UTF-8 to Windows-1252, the inverse of the above: false, with the first
// character the code page cannot spell in *missing, when there is one (or
// the text is not UTF-8: *missing is then empty).
bool utf8_to_windows1252(const std::string& utf8, std::string* out, std::string* missing);

}  // namespace gh
