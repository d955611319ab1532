#include "os/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/name_match.h"
#include "base/paths.h"
#include "os/process.h"

namespace gh {

std::optional<std::vector<uint8_t>> read_file_bytes(const std::string& path, std::string* error, uint64_t max_bytes) {
    std::string why;
    std::FILE* file = open_regular_file(path, &why);
    if (!file) {
        if (error) *error = why;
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

FileWriter::~FileWriter() { discard(); }

void FileWriter::discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) remove_file(temporary_);
    temporary_.clear();
}

bool FileWriter::open(const std::string& path, std::string* error) {
    discard();
    // A name of this process's own beside the target: the rename stays
    // within one folder, so within one file system.
    static std::atomic<unsigned> serial{0};
    path_ = path;
    failed_ = false;
    const std::string temporary =
        path + ".tmp-" + std::to_string(process_id()) + "-" + std::to_string(serial.fetch_add(1));
    file_ = open_file(temporary, "wb");
    if (!file_) {
        if (error) *error = "cannot open " + path + " for writing";
        return false;
    }
    temporary_ = temporary;
    return true;
}

bool FileWriter::write(const void* data, size_t size) {
    if (!file_ || failed_) return false;
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) failed_ = true;
    return !failed_;
}

bool FileWriter::commit(std::string* error) {
    bool ok = file_ && !failed_;
    if (file_) {
        ok = std::fflush(file_) == 0 && ok;
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
    }
    if (!(ok && replace_file(temporary_, path_))) {
        discard();
        if (error) *error = "cannot write " + path_;
        return false;
    }
    temporary_.clear();
    return true;
}

bool write_file_bytes(const std::string& path, const void* data, size_t size, std::string* error,
                      const std::vector<InputFile>* inputs) {
    if (inputs) {
        if (std::string clash = output_clash(path, *inputs); !clash.empty()) {
            if (error) *error = path + " is " + clash + " that this command reads; it is left as it is";
            return false;
        }
    }
    FileWriter writer;
    if (!writer.open(path, error)) return false;
    writer.write(data, size);
    return writer.commit(error);
}

bool make_folder(const std::string& dir, std::string* error) {
    std::string prefix;
    std::error_code ec;
    const std::string listed = folder_to_list(dir, &prefix);
    std::filesystem::create_directories(listed, ec);
    if (!std::filesystem::is_directory(listed, ec)) {
        if (error) *error = "cannot make the folder " + dir;
        return false;
    }
    return true;
}

bool file_exists(const std::string& path) {
    // Looked at, not opened: opening a FIFO would wait for a writer.
    std::error_code ec;
    std::string prefix;
    return std::filesystem::exists(path, ec) || std::filesystem::exists(folder_to_list(path, &prefix), ec);
}

std::vector<std::string> files_with_extension(const std::string& folder, const std::string& extension) {
    std::vector<std::string> out;
    std::string prefix;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder_to_list(folder, &prefix), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name;
        try {
            name = it->path().filename().string();
        } catch (const std::exception&) {
            continue;  // a name the narrow code page cannot spell
        }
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

std::string output_clash(const std::string& output, const std::vector<InputFile>& inputs) {
    for (const InputFile& in : inputs)
        if (!in.path.empty() && same_file(output, in.path)) return in.what;
    return "";
}

}  // namespace gh
