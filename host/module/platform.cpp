#include "module/platform.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace gh {

std::optional<std::vector<uint8_t>> read_file_bytes(const std::string& path, std::string* error, uint64_t max_bytes) {
    std::FILE* file = open_file(path, "rb");
    if (!file) {
        if (error) *error = path + ": cannot open: " + std::strerror(errno);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    bool too_large = false;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (got > max_bytes - bytes.size()) {
            too_large = true;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (too_large) {
        if (error) *error = path + ": larger than " + std::to_string(max_bytes) + " bytes";
        return std::nullopt;
    }
    if (failed) {
        if (error) *error = path + ": read error";
        return std::nullopt;
    }
    return bytes;
}

bool file_exists(const std::string& path) {
    std::FILE* f = open_file(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

}  // namespace gh
