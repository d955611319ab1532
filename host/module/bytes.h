// Bounds-checked reading of little-endian file formats (PE images, bitmaps,
// version resources): the readers check every range with in_bounds before
// they read at it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace gh::bytes {

// Little-endian reads; callers have checked the bounds.
inline uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t rd32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t rd64(const uint8_t* p) { return uint64_t(rd32(p)) | (uint64_t(rd32(p + 4)) << 32); }

inline std::string hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

template <class T>
std::optional<T> fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return std::nullopt;
}

inline bool report(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// True when [offset, offset + length) lies within a buffer of `size` bytes.
inline bool in_bounds(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

}  // namespace gh::bytes
