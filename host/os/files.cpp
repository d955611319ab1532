/*
 * Reads whole files, replaces files through a temporary neighbour, and looks up names in folders,
 * on top of calls such as open_regular_file, create_new_file and replace_file that each system
 * supplies. A write goes through FileWriter as open, any number of writes, then commit; the first
 * failure sticks until commit reports it and discards the temporary file. write_file_bytes wraps
 * that sequence, and write_backup adds the shifting of older copies before it. The folder lookups
 * pass their folder through folder_to_list, and a folder that cannot be listed counts as empty.
 */
#include "os/files.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/name_match.h"
#include "base/paths.h"
#include "os/process.h"

namespace gh {

std::optional<std::vector<uint8_t>> read_file_bytes(const std::string& path, std::string* error, uint64_t max_bytes) {
    // The reason goes to a local string first because open_regular_file writes through its pointer
    // without testing it, while callers here may pass a null error.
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
        // bytes.size() never exceeds max_bytes, so the subtraction cannot wrap. With a limit of
        // 100000, the first full chunk of 65536 leaves 34464: a second chunk of 34464 is taken,
        // one of 34465 is refused.
        if (got > max_bytes - bytes.size()) {
            too_large = true;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread gives 0 both at the end of the file and on an error, so the stream's flag tells them
    // apart; it has to be read before fclose ends the stream.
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

// Closes before removing, since Windows does not normally delete a file that is still open. Both
// fields are emptied, so a second call does nothing, and neither does the destructor after a
// successful commit().
void FileWriter::discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) remove_file(temporary_);
    temporary_.clear();
}

namespace {

// Shared by temporary_of() and FileWriter::open(): the name built there must keep the shape parsed
// here, or leftovers are no longer recognised.
constexpr const char* kTemporaryMark = ".tmp-";

// TARGET.tmp-PID-HEX: the name of a writer's temporary file, and of the process that made it.
bool temporary_of(const std::string& name, const std::string& target_name, unsigned long* pid) {
    // For the target "a.cfg", the name "a.cfg.tmp-812-00ff" leaves "812-00ff" after the prefix:
    // the dash is at 3, 812 is the process and the rest is hex. Either side being empty is a
    // mismatch.
    const std::string prefix = target_name + kTemporaryMark;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size()) return false;
    // A second dash fails the isxdigit test, so exactly one is accepted. The casts matter because
    // these functions are undefined for negative char values.
    for (size_t i = 0; i < rest.size(); ++i)
        if (i != dash && !(i < dash ? std::isdigit(static_cast<unsigned char>(rest[i]))
                                    : std::isxdigit(static_cast<unsigned char>(rest[i]))))
            return false;
    *pid = std::strtoul(rest.substr(0, dash).c_str(), nullptr, 10);
    return true;
}

// What writers that ended part-way (killed, the power gone) left beside the target.
void remove_leftovers(const std::string& target) {
    std::string prefix;
    std::error_code ec;
    const std::string target_name = file_name(target);
    std::filesystem::directory_iterator it(folder_to_list(folder_of(target), &prefix), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        unsigned long pid = 0;
        std::string name;
        try {
            name = it->path().filename().string();
        } catch (const std::exception&) {
            continue;
        }
        // A file of this very process may belong to another FileWriter still at work on the same
        // target, and one of a running process may still be written, so both stay.
        if (!temporary_of(name, target_name, &pid) || pid == process_id() || process_running(pid)) continue;
        // Folders are left alone even when their name matches. An error left in ec by these tests
        // does not end the loop, because a successful increment clears it.
        if (it->is_symlink(ec) || it->is_regular_file(ec)) remove_file(it->path().string());
    }
}

}  // namespace

bool FileWriter::open(const std::string& path, std::string* error, const WriteRules& rules) {
    // A writer can be reused: an unfinished earlier write is dropped here, before its fields are
    // overwritten.
    discard();
    path_ = path;
    // The rename in commit() replaces whatever name it is given, so the link is resolved first;
    // otherwise the link itself would be replaced by a plain file.
    target_ = link_target(path);
    failed_ = false;
    const FileFacts facts = file_facts(target_);
    if (facts.exists && facts.read_only && !rules.over_read_only) {
        if (error) *error = path + " is read-only; it is left as it is";
        return false;
    }
    remove_leftovers(target_);
    // Beside the target, so the rename stays within one file system; made
    // anew under a name no one can guess, so nothing planted is written.
    uint64_t random = 0;
    static std::atomic<uint64_t> serial{0};
    // Without random bytes the counter keeps writers of this process apart, starting at 1, and the
    // process number in the name separates them from other running processes.
    if (!random_bytes(&random, sizeof random)) random = serial.fetch_add(1) + 1;
    // Sixteen hex digits for 64 bits, zero-padded, plus the terminating null.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random));
    const std::string temporary = target_ + kTemporaryMark + std::to_string(process_id()) + "-" + hex;
    file_ = create_new_file(temporary, rules.mode_of.empty() ? target_ : rules.mode_of);
    if (!file_) {
        if (error) *error = "cannot open " + path + " for writing";
        return false;
    }
    // Set only once the file has been made, so discard() never removes a file that this writer did
    // not create.
    temporary_ = temporary;
    return true;
}

bool FileWriter::write(const void* data, size_t size) {
    if (!file_ || failed_) return false;
    // An empty write skips fwrite, so data may be null when size is 0.
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) failed_ = true;
    return !failed_;
}

bool FileWriter::commit(std::string* error) {
    bool ok = file_ && !failed_;
    if (file_) {
        // Buffered bytes may reach the disk only now, so a full disk can first show in fflush or
        // fclose. Each call stands left of "&& ok" so that it runs even after an earlier failure;
        // the file must be closed before it is renamed or removed.
        ok = std::fflush(file_) == 0 && ok;
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
    }
    // When ok is false the rename is not tried, and the target is untouched.
    if (!(ok && replace_file(temporary_, target_))) {
        discard();
        if (error) *error = "cannot write " + path_;
        return false;
    }
    temporary_.clear();
    return true;
}

bool write_file_bytes(const std::string& path, const void* data, size_t size, std::string* error,
                      const std::vector<InputFile>* inputs, const WriteRules& rules) {
    if (inputs) {
        if (std::string clash = output_clash(path, *inputs); !clash.empty()) {
            if (error) *error = path + " is " + clash + " that this command reads; it is left as it is";
            return false;
        }
    }
    FileWriter writer;
    if (!writer.open(path, error, rules)) return false;
    // The result can be ignored because a failed write is remembered and makes commit() fail.
    writer.write(data, size);
    return writer.commit(error);
}

std::string hard_link_warning(const std::string& path) {
    const FileFacts facts = file_facts(path);
    // The rename gives this one name a new file, while the other names go on naming the old one.
    // The count is therefore only useful before the write; a missing file has 0 names and gives no
    // warning.
    if (facts.names <= 1) return "";
    return path + " has " + std::to_string(facts.names) + " names (hard links): the others keep the old text";
}

bool make_folder(const std::string& dir, std::string* error) {
    std::string prefix;
    std::error_code ec;
    const std::string listed = folder_to_list(dir, &prefix);
    std::filesystem::create_directories(listed, ec);
    // This test decides, not the error from create_directories, which it overwrites: a folder that
    // was there already is a success.
    if (!std::filesystem::is_directory(listed, ec)) {
        if (error) *error = "cannot make the folder " + dir;
        return false;
    }
    return true;
}

bool write_backup(const std::string& path, const void* data, size_t size, std::string* error,
                  const WriteRules& rules) {
    const std::string bak = path + ".bak";
    std::error_code ec;
    std::string prefix;
    auto listed = [&](const std::string& p) { return std::filesystem::path(folder_to_list(p, &prefix)); };
    if (file_exists(bak)) {
        // Goes from the highest number down so that no copy lands on one not yet moved: with 9
        // kept, .8 replaces .9, then .7 becomes .8, and so on to .1 becoming .2, which frees .1
        // for the newest. Gaps in the numbers are skipped, and the first failed rename stops the
        // shifting.
        for (int n = kKeptEarlierBackups - 1; n >= 1 && !ec; --n) {
            const std::string from = bak + "." + std::to_string(n);
            if (file_exists(from)) std::filesystem::rename(listed(from), listed(bak + "." + std::to_string(n + 1)), ec);
        }
        if (!ec) std::filesystem::rename(listed(bak), listed(bak + ".1"), ec);
        if (ec) {
            if (error) *error = "cannot move the earlier " + bak + " to " + bak + ".1 (" + ec.message() + ")";
            return false;
        }
    }
    return write_file_bytes(bak, data, size, error, nullptr, rules);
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
        // The name must be longer than the extension, so a file called just ".gau" is left out,
        // while "A.GAU" matches ".gau" by its last four characters.
        if (name.size() > extension.size() &&
            equal_nocase(name.substr(name.size() - extension.size()), extension))
            out.push_back(name);
    }
    // Directory order is unspecified; sorting by bytes makes the result repeatable, with "B.gau"
    // before "a.gau".
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> subfolders(const std::string& folder) {
    std::vector<std::string> out;
    std::string prefix;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder_to_list(folder, &prefix), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (!it->is_directory(ec)) continue;
        try {
            out.push_back(it->path().filename().string());
        } catch (const std::exception&) {
            continue;  // a name the narrow code page cannot spell
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string outside_folder(const std::string& path, const std::string& folder) {
    std::string prefix;
    std::error_code ec;
    // A link leads elsewhere, the file's own or a folder's on the way to it.
    const std::filesystem::path target = std::filesystem::canonical(folder_to_list(path, &prefix), ec);
    if (ec) return "";
    const std::filesystem::path root = std::filesystem::canonical(folder_to_list(folder, &prefix), ec);
    if (ec) return "";
    const std::filesystem::path inside = target.lexically_relative(root);
    // Under the root /p, /p/x gives "x" and /q/x gives "../q/x". An empty result means no relative
    // path exists, as between two Windows drives, and counts as outside.
    if (!inside.empty() && *inside.begin() != "..") return "";
    return target.generic_string();
}

bool names_inside(const std::string& path, const std::string& folder) {
    std::error_code ec;
    // Works on the spelling alone, so the file need not exist: "panels/../x" becomes "x" beside
    // "panels" and is not inside it. A failure answers false here, whereas outside_folder answers
    // "".
    const std::filesystem::path at = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) return false;
    const std::filesystem::path root = std::filesystem::absolute(folder, ec).lexically_normal();
    if (ec) return false;
    const std::filesystem::path inside = at.lexically_relative(root);
    return !inside.empty() && *inside.begin() != "..";
}

std::string find_file_nocase(const std::string& folder, const std::string& relative) {
    FolderListings once;
    return once.find_file_nocase(folder, relative);
}

// The reference points into folders_, which a later call may reallocate, so it holds only until
// the next call of listing(). Folders are keyed by spelling, and one that could not be listed is
// remembered as empty.
const std::vector<FolderListings::Entry>& FolderListings::listing(const std::string& folder) {
    for (const auto& [name, entries] : folders_)
        if (name == folder) return entries;
    std::vector<Entry> entries;
    std::string prefix;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder_to_list(folder, &prefix), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        Entry e;
        try {
            e.name = it->path().filename().string();
        } catch (const std::exception&) {
            continue;  // a name the narrow code page cannot spell is no name a panel file writes
        }
        e.regular = it->is_regular_file(ec);
        e.directory = !e.regular && it->is_directory(ec);
        if (e.regular || e.directory) entries.push_back(std::move(e));
    }
    folders_.emplace_back(folder, std::move(entries));
    return folders_.back().second;
}

std::string FolderListings::find_file_nocase(const std::string& folder, const std::string& relative) {
    std::vector<std::string> parts;
    std::string part;
    // The added slash flushes the last part. Leading, doubled and trailing separators give empty
    // parts, which are dropped.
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
        // Directory listings leave these two names out, so they are appended without a lookup.
        if (want == "." || want == "..") {
            path += "/" + want;
            continue;
        }
        std::string exact, other;
        for (const Entry& e : listing(path)) {
            // The last part must be a regular file and each earlier one a folder, so a folder
            // named like the wanted file does not match.
            if (!(last ? e.regular : e.directory)) continue;
            if (e.name == want) exact = e.name;
            else if (equal_nocase(e.name, want) && (other.empty() || e.name < other)) other = e.name;
        }
        // Without an exact match the smallest name by bytes wins, whatever the listing order:
        // "DIAL.BMP" before "dial.bmp" when "Dial.bmp" is wanted. The choice is final at each
        // level; a sibling folder differing only in case is not tried later.
        std::string found = !exact.empty() ? exact : other;
        if (found.empty()) return "";
        path += "/" + found;
    }
    return path;
}

std::string output_clash(const std::string& output, const std::vector<InputFile>& inputs) {
    // same_file is false for an output that does not exist yet, so a new file never clashes. The
    // first matching input gives the answer.
    for (const InputFile& in : inputs)
        if (!in.path.empty() && same_file(output, in.path)) return in.what;
    return "";
}

}  // namespace gh
