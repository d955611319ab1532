// A piece of a user's file quoted in a message: whole when short, else its
// first kQuotedBytes bytes and its length, so that a line of megabytes costs
// a message no more than a short one.
#pragma once

#include <string>

namespace gh {

inline constexpr size_t kQuotedBytes = 100;

// "text", or "first bytes..." (not cut inside a UTF-8 character).
inline std::string clipped(const std::string& text) {
    if (text.size() <= kQuotedBytes) return text;
    size_t cut = kQuotedBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}

// "'text'", or "'first bytes...' (N bytes)".
inline std::string quoted(const std::string& text) {
    if (text.size() <= kQuotedBytes) return "'" + text + "'";
    return "'" + clipped(text) + "' (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace gh
