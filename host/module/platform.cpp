#include "module/platform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/name_match.h"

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

bool write_file_bytes(const std::string& path, const void* data, size_t size, std::string* error) {
    // A name of this process's own beside the target: the rename stays
    // within one folder, so within one file system.
    static std::atomic<unsigned> serial{0};
    const std::string temporary =
        path + ".tmp-" + std::to_string(process_id()) + "-" + std::to_string(serial.fetch_add(1));
    std::FILE* f = open_file(temporary, "wb");
    if (!f) {
        if (error) *error = "cannot open " + path + " for writing";
        return false;
    }
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    if (!(written && flushed && closed && replace_file(temporary, path))) {
        remove_file(temporary);
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool make_folder(const std::string& dir, std::string* error) {
    std::string prefix;
    std::error_code ec;
    const std::string listed = folder_to_list(dir, &prefix);
    std::filesystem::create_directories(listed, ec);
    // The outcome is judged by what is there afterwards, so a folder that already existed counts
    // as success.
    if (!std::filesystem::is_directory(listed, ec)) {
        if (error) *error = "cannot make the folder " + dir;
        return false;
    }
    return true;
}

bool file_exists(const std::string& path) {
    std::FILE* f = open_file(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::vector<std::string> files_with_extension(const std::string& folder, const std::string& extension) {
    std::vector<std::string> out;
    std::string prefix;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder_to_list(folder, &prefix), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // An entry whose kind cannot be read is skipped; the next increment resets ec, so the
        // listing goes on.
        if (!it->is_regular_file(ec)) continue;
        std::string name;
        try {
            name = it->path().filename().string();
        } catch (const std::exception&) {
            continue;  // a name the narrow code page cannot spell
        }
        // Strictly longer, so a file named just ".gau" is left out, and the start given to substr
        // cannot wrap.
        if (name.size() > extension.size() &&
            equal_nocase(name.substr(name.size() - extension.size()), extension))
            out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string find_file_nocase(const std::string& folder, const std::string& relative) {
    std::vector<std::string> parts;
    std::string part;
    // The added "/" ends the last part. Empty parts are dropped: "a\b//c" gives a, b, c.
    for (char c : relative + "/") {
        if (c == '/' || c == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (parts.empty()) return "";
    std::string path = folder;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& want = parts[i];
        bool last = i + 1 == parts.size();
        // A directory listing leaves out "." and "..", so they are appended unsearched.
        if (want == "." || want == "..") {
            path += "/" + want;
            continue;
        }
        std::string prefix;
        std::error_code ec;
        std::filesystem::directory_iterator it(folder_to_list(path, &prefix), ec);
        std::string exact, other;
        for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            bool wanted_kind = last ? it->is_regular_file(ec) : it->is_directory(ec);
            if (!wanted_kind) continue;
            std::string name;
            try {
                name = it->path().filename().string();
            } catch (const std::exception&) {
                continue;  // a name the narrow code page cannot spell is no name a panel file writes
            }
            if (name == want) exact = name;
            else if (equal_nocase(name, want) && (other.empty() || name < other)) other = name;
        }
        std::string found = !exact.empty() ? exact : other;
        if (found.empty()) return "";
        path += "/" + found;
    }
    return path;
}

}  // namespace gh
