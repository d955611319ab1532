/*
 * Turns the bytes of a PE file into a PeFile, and the data of a version resource into a
 * VersionInfo. parse_pe reads the headers and the section table first, then builds an Image over
 * them, through which parse_exports, parse_imports and ResourceWalker turn RVAs into file bytes.
 * The section list must be complete before that, since Image only refers to it. Budgets cap how
 * much the entries of a file can make the parser copy when they share their bytes, and a directory
 * that fails a check ends the whole parse with one message.
 */
#include "module/pe_file.h"

#include "module/bytes.h"
#include "os/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace gh {
namespace {

using namespace bytes;

// Writes one code point as one to four bytes, with six bits in each continuation byte. U+20AC
// takes the third branch: 0x20AC >> 12 is 2, which gives E2, then follow 82 and AC. Surrogates
// aren't filtered here; utf16le_to_utf8 replaces them before the call.
void append_utf8(std::string& out, uint32_t code_point) {
    if (code_point < 0x80) {
        out += char(code_point);
    } else if (code_point < 0x800) {
        out += char(0xC0 | (code_point >> 6));
        out += char(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += char(0xE0 | (code_point >> 12));
        out += char(0x80 | ((code_point >> 6) & 0x3F));
        out += char(0x80 | (code_point & 0x3F));
    } else {
        out += char(0xF0 | (code_point >> 18));
        out += char(0x80 | ((code_point >> 12) & 0x3F));
        out += char(0x80 | ((code_point >> 6) & 0x3F));
        out += char(0x80 | (code_point & 0x3F));
    }
}

// Converts `count` UTF-16LE code units at p; unpaired surrogates become U+FFFD.
std::string utf16le_to_utf8(const uint8_t* p, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        uint32_t unit = rd16(p + 2 * i);
        // A high surrogate needs a partner. One that is the last unit fails the i + 1 < count test
        // and falls through to U+FFFD, so nothing is read past the text.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count) {
            uint32_t low = rd16(p + 2 * (i + 1));
            if (low >= 0xDC00 && low < 0xE000) {
                // Each half carries ten bits, counted from 0x10000. For D83D DE00, 0x3D << 10 is
                // 0xF400; with 0x200 and 0x10000 added the result is 0x1F600.
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                // Steps over the low surrogate just used; otherwise it would be read again on its
                // own and add a U+FFFD.
                ++i;
                continue;
            }
        }
        append_utf8(out, (unit >= 0xD800 && unit < 0xE000) ? 0xFFFD : unit);
    }
    return out;
}

// A name from the file as it stands in a message: control characters as '?',
// so that every message stays on one line.
std::string printable(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

// Folds only A to Z, whatever the locale, so bytes above 0x7F must match exactly. find_import
// relies on it: "KERNEL32.dll" finds "kernel32.DLL".
bool equals_ignore_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

constexpr uint32_t kScnCntCode = 0x00000020;
constexpr uint32_t kScnMemExecute = 0x20000000;
constexpr uint16_t kFileDll = 0x2000;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kMaxNameLength = 4096;       // longest export, import or DLL name we accept
constexpr size_t kMaxResourceEntries = 65536;  // bounds the work on a hostile resource tree

// What the walks may copy out of a file of `size` bytes. In a file that a
// linker wrote, every name, lookup entry and resource has bytes of its own, so
// each total stays below the file's size; entries that share their bytes could
// make a small file stand for gigabytes. The slack covers tiny files.
constexpr uint64_t kBudgetSlack = 65536;
uint64_t text_budget(uint64_t size) { return size + kBudgetSlack; }
uint64_t resource_name_budget(uint64_t size) { return 2 * size + kBudgetSlack; }  // a named type is copied to each entry

// Takes `amount` from a budget; false when it is spent.
bool spend(uint64_t* budget, uint64_t amount) {
    // Compared before subtracting, because the unsigned budget would wrap round to a huge value. A
    // refused amount leaves the budget unchanged.
    if (amount > *budget) return false;
    *budget -= amount;
    return true;
}

// The loaded-image view of a file: maps RVAs to file bytes through the section table.
class Image {
public:
    Image(const std::vector<uint8_t>& bytes, const std::vector<PeSection>& sections, uint32_t header_size)
        : bytes_(bytes), sections_(sections), header_size_(header_size) {}

    // Returns the `length` bytes at `rva`, or nullptr unless they all lie in the file data of
    // one section (or of the headers).
    const uint8_t* at(uint64_t rva, uint64_t length) const {
        // locate says how much can be read from rva onwards, so length is compared with that
        // directly and no sum can overflow.
        uint64_t offset = 0, available = 0;
        if (!locate(rva, &offset, &available) || length > available) return nullptr;
        return bytes_.data() + offset;
    }

    // Reads a NUL-terminated string at `rva` that ends within the same section.
    bool c_string(uint64_t rva, std::string* out) const {
        uint64_t offset = 0, available = 0;
        if (!locate(rva, &offset, &available)) return false;
        const uint8_t* start = bytes_.data() + offset;
        // The limit counts the NUL too, so the longest string accepted has 4095 bytes.
        size_t limit = size_t(available < kMaxNameLength ? available : kMaxNameLength);
        const void* nul = std::memchr(start, 0, limit);
        if (!nul) return false;
        out->assign(reinterpret_cast<const char*>(start), static_cast<const uint8_t*>(nul) - start);
        return true;
    }

private:
    // Finds the file offset of an RVA and how many bytes can be read from there without leaving
    // its region. The headers are tried first, where offset and RVA are equal; then the first
    // section that holds the address wins. For a section with rva 0x1000, raw_offset 0x400,
    // raw_size 0x200 and a larger virtual size, RVA 0x1010 gives offset 0x410 and 0x1F0 bytes.
    bool locate(uint64_t rva, uint64_t* offset, uint64_t* available) const {
        if (rva < header_size_ && rva < bytes_.size()) {
            *offset = rva;
            *available = (header_size_ < bytes_.size() ? header_size_ : bytes_.size()) - rva;
            return true;
        }
        for (const PeSection& section : sections_) {
            // Only the part of the section that is backed by file data is readable; the
            // sections were checked to lie within the file.
            uint64_t mapped = section.raw_size;
            // A virtual size of 0 leaves the raw size in force, and a smaller one cuts off the
            // section's padding in the file. Where the virtual size is the larger, the rest has no
            // bytes in the file, so addresses there aren't found.
            if (section.virtual_size != 0 && section.virtual_size < mapped) mapped = section.virtual_size;
            if (rva >= section.rva && rva - section.rva < mapped) {
                *offset = section.raw_offset + (rva - section.rva);
                *available = mapped - (rva - section.rva);
                return true;
            }
        }
        return false;
    }

    // References, not copies: the input and the section list must outlive the Image, and pointers
    // handed out by at() point into the input.
    const std::vector<uint8_t>& bytes_;
    const std::vector<PeSection>& sections_;
    uint32_t header_size_;
};

// Stays at zero for a directory that the header doesn't have; parse_pe takes an rva of 0 as
// absent.
struct DataDirectory {
    uint32_t rva = 0, size = 0;
};

// Joins the name table to the address table through the ordinal table and appends one PeExport for
// each used function slot. It takes two passes because the names stand in an order of their own:
// name_of first collects them by function index, then the second loop builds the entries in
// ordinal order. Entries already appended stay in pe on failure, which is harmless because
// parse_pe then drops the whole PeFile.
bool parse_exports(const Image& image, const DataDirectory& dir, uint64_t file_size, PeFile* pe, std::string* error) {
    uint64_t text_left = text_budget(file_size);
    auto over_budget = [&] {
        return report(error, "export directory: names and forwarders add up to more than " +
                                 std::to_string(text_budget(file_size)) + " bytes, more than the file's " +
                                 std::to_string(file_size) + " bytes can hold");
    };
    const uint8_t* d = image.at(dir.rva, 40);
    if (!d) return report(error, "export directory at RVA " + hex(dir.rva) + " lies outside the file data");
    uint32_t name_rva = rd32(d + 12), base = rd32(d + 16), function_count = rd32(d + 20),
             name_count = rd32(d + 24), functions_rva = rd32(d + 28), names_rva = rd32(d + 32),
             ordinals_rva = rd32(d + 36);
    if (name_rva != 0 && !image.c_string(name_rva, &pe->export_name))
        return report(error, "export directory: library name at RVA " + hex(name_rva) + " is not a terminated string within the file data");

    // The products are 64-bit, since a 32-bit count times 4 could wrap to a small length and pass
    // the range check. An empty table may give a null pointer, which is why the tests below look
    // at the count as well.
    const uint8_t* functions = image.at(functions_rva, uint64_t(function_count) * 4);
    const uint8_t* names = image.at(names_rva, uint64_t(name_count) * 4);
    const uint8_t* ordinals = image.at(ordinals_rva, uint64_t(name_count) * 2);
    if (function_count != 0 && !functions)
        return report(error, "export directory: address table of " + std::to_string(function_count) + " entries at RVA " + hex(functions_rva) + " lies outside the file data");
    if (name_count != 0 && (!names || !ordinals))
        return report(error, "export directory: name tables of " + std::to_string(name_count) + " entries at RVA " + hex(names_rva) + " / " + hex(ordinals_rva) + " lie outside the file data");
    if (name_count > function_count)
        return report(error, "export directory: " + std::to_string(name_count) + " names for " + std::to_string(function_count) + " functions");

    // Allocated only after the address table was found whole in the file, so function_count is at
    // most a quarter of the file's size.
    std::vector<std::string> name_of(function_count);
    for (uint32_t i = 0; i < name_count; ++i) {
        // The ordinal table holds indexes into the address table, without the base: with base 5,
        // index 2 belongs to the function with ordinal 7.
        uint32_t index = rd16(ordinals + 2 * i);
        uint32_t rva = rd32(names + 4 * i);
        std::string name;
        if (index >= function_count)
            return report(error, "export directory: name " + std::to_string(i) + " refers to function " + std::to_string(index) + " of " + std::to_string(function_count));
        if (!image.c_string(rva, &name) || name.empty())
            return report(error, "export directory: name " + std::to_string(i) + " at RVA " + hex(rva) + " is not a terminated string within the file data");
        // Spent even when the name is dropped on the next line, so many entries that point at one
        // string are bounded too.
        if (!spend(&text_left, name.size())) return over_budget();
        // A function exported under several names keeps the first in table order; find_export
        // doesn't find it under the others.
        if (name_of[index].empty()) name_of[index] = std::move(name);
    }

    for (uint32_t i = 0; i < function_count; ++i) {
        uint32_t rva = rd32(functions + 4 * i);
        if (rva == 0 && name_of[i].empty()) continue;  // unused ordinal slot
        // Added in 64 bits so that a large base can't wrap. Base 1 and slot 0 give ordinal 1; base
        // 0xFFFF and slot 1 give 65536, which is refused.
        uint64_t ordinal = uint64_t(base) + i;
        if (ordinal > 0xFFFF)
            return report(error, "export directory: ordinal " + std::to_string(ordinal) + " is out of range");
        PeExport entry;
        entry.ordinal = uint32_t(ordinal);
        entry.name = std::move(name_of[i]);
        entry.rva = rva;
        // An address inside the export directory itself leads to the text of a forwarder to
        // another DLL, not to code. Subtracting avoids an end address that could wrap.
        if (rva >= dir.rva && rva - dir.rva < dir.size) {
            if (!image.c_string(rva, &entry.forwarder))
                return report(error, "export " + printable(entry.name) + ": forwarder at RVA " + hex(rva) + " is not a terminated string");
            if (!spend(&text_left, entry.forwarder.size())) return over_budget();
        } else if (const PeSection* section = pe->section_at(rva)) {
            entry.in_executable_section = section->executable();
        }
        pe->exports.push_back(std::move(entry));
    }
    return true;
}

// Walks two kinds of list that carry no count: the 20-byte descriptors, up to an empty one, and
// for each of them a table of thunks, up to a zero. A list without its terminator ends in an error
// as soon as image.at leaves the file data, and entries_left bounds the total when many
// descriptors name the same table. Each descriptor becomes a PeImport of its own, so a DLL listed
// twice appears twice.
bool parse_imports(const Image& image, const DataDirectory& dir, uint64_t file_size, PeFile* pe, std::string* error) {
    const uint64_t thunk_size = pe->pe32 ? 4 : 8;
    // Each descriptor's lookup table has entries of its own: all of them
    // together fit in the file, and so do the names they point at.
    uint64_t entries_left = file_size / thunk_size, text_left = text_budget(file_size);
    auto over_budget = [&] {
        return report(error, "import directory: the lookup tables list more names than the file's " +
                                 std::to_string(file_size) + " bytes can hold (descriptors share their tables?)");
    };
    // The top bit of a thunk marks an import by ordinal, and thunks are 32 bits wide in PE32 but
    // 64 in PE32+.
    const uint64_t ordinal_flag = pe->pe32 ? 0x80000000ull : 0x8000000000000000ull;
    for (uint64_t k = 0;; ++k) {
        uint64_t descriptor_rva = dir.rva + 20 * k;
        const uint8_t* d = image.at(descriptor_rva, 20);
        if (!d)
            return report(error, "import directory: descriptor " + std::to_string(k) + " at RVA " + hex(descriptor_rva) + " lies outside the file data (missing terminator?)");
        uint32_t lookup_rva = rd32(d), name_rva = rd32(d + 12), address_rva = rd32(d + 16);
        // These three fields alone decide the end of the list; the directory's stated size plays
        // no part.
        if (lookup_rva == 0 && name_rva == 0 && address_rva == 0) break;

        PeImport import;
        if (!image.c_string(name_rva, &import.dll))
            return report(error, "import directory: DLL name of descriptor " + std::to_string(k) + " at RVA " + hex(name_rva) + " is not a terminated string within the file data");
        if (!spend(&text_left, import.dll.size())) return over_budget();
        // The lookup table is preferred because binding overwrites the address table. Some linkers
        // leave the lookup RVA at 0, and then the address table in the file holds the entries.
        uint64_t thunks_rva = lookup_rva != 0 ? lookup_rva : address_rva;
        for (uint64_t j = 0;; ++j) {
            const uint8_t* t = image.at(thunks_rva + thunk_size * j, thunk_size);
            if (!t)
                return report(error, "import directory: lookup table of " + printable(import.dll) + " at RVA " + hex(thunks_rva) + " runs outside the file data");
            uint64_t value = thunk_size == 4 ? rd32(t) : rd64(t);
            if (value == 0) break;
            if (!spend(&entries_left, 1)) return over_budget();
            // Only the low 16 bits are the ordinal: in PE32, 0x80000010 is listed as "#16".
            if (value & ordinal_flag) {
                import.functions.push_back("#" + std::to_string(value & 0xFFFF));
                continue;
            }
            // The low 31 bits are the RVA of a 2-byte hint with the name right after it. The hint
            // must lie in the file data but isn't kept.
            uint64_t hint_rva = value & 0x7FFFFFFF;
            std::string name;
            if (!image.at(hint_rva, 2) || !image.c_string(hint_rva + 2, &name))
                return report(error, "import directory: name " + std::to_string(j) + " of " + printable(import.dll) + " at RVA " + hex(hint_rva) + " is not a terminated string within the file data");
            if (!spend(&text_left, name.size())) return over_budget();
            import.functions.push_back(std::move(name));
        }
        pe->imports.push_back(std::move(import));
    }
    return true;
}

// Walks the three levels of the resource tree: type, name, language.
class ResourceWalker {
public:
    ResourceWalker(const Image& image, uint32_t base, uint64_t file_size, PeFile* pe, std::string* error)
        : image_(image), base_(base), file_size_(file_size), data_left_(resource_data_budget(file_size)),
          names_left_(resource_name_budget(file_size)), pe_(pe), error_(error) {}

    // Starts at the root with an empty path. Offsets inside the tree count from base_, while the
    // data entries at its leaves hold RVAs.
    bool walk() { return directory(0, 0, PeResource{}); }

private:
    bool failed(std::string message) { return report(error_, "resource tree: " + message); }

    // Reads one directory and goes down into its entries, copying path and filling in the part
    // that this level decides. The first two levels must lead to directories and the third to
    // data, so the recursion stays three calls deep even when an offset points back at a directory
    // already visited. A directory reached by several paths is walked each time and counted each
    // time against the limits, which span the whole tree.
    bool directory(uint32_t offset, int level, const PeResource& path) {
        const uint8_t* d = image_.at(uint64_t(base_) + offset, 16);
        if (!d) return failed("directory at offset " + hex(offset) + " lies outside the file data");
        uint32_t count = uint32_t(rd16(d + 12)) + rd16(d + 14);
        const uint8_t* entries = image_.at(uint64_t(base_) + offset + 16, uint64_t(count) * 8);
        if (!entries) return failed("the " + std::to_string(count) + " entries of the directory at offset " + hex(offset) + " run outside the file data");
        for (uint32_t i = 0; i < count; ++i) {
            if (++entries_seen_ > kMaxResourceEntries) return failed("more than " + std::to_string(kMaxResourceEntries) + " entries");
            uint32_t key = rd32(entries + 8 * i), target = rd32(entries + 8 * i + 4);
            PeResource node = path;
            uint32_t number = key;
            std::string name;
            // With the top bit set, the rest of the key is the offset of a string; otherwise the
            // key is the number itself. A named entry gets kResourceNamed as its number. At the
            // language level the string is checked, but only that marker is kept.
            if (key & 0x80000000u) {
                if (!read_name(key & 0x7FFFFFFF, &name)) return false;
                number = kResourceNamed;
            }
            if (level == 0) { node.type = number; node.type_name = std::move(name); }
            else if (level == 1) { node.id = number; node.name = std::move(name); }
            else node.language = number;
            // Every entry carries copies of the names above it.
            if (!spend(&names_left_, node.type_name.size() + node.name.size()))
                return failed("resource names add up to more than " + std::to_string(resource_name_budget(file_size_)) +
                              " bytes, twice the file's " + std::to_string(file_size_) + " bytes and more");

            // The top bit of the target tells a subdirectory from a data entry, and must agree
            // with the level.
            bool is_directory = (target & 0x80000000u) != 0;
            if (level < 2) {
                if (!is_directory) return failed("entry " + std::to_string(i) + " at level " + std::to_string(level + 1) + " points at data, not a directory");
                if (!directory(target & 0x7FFFFFFF, level + 1, node)) return false;
            } else {
                if (is_directory) return failed("language entry " + std::to_string(i) + " points at a directory, not data");
                if (!data_entry(target, std::move(node))) return false;
            }
        }
        return true;
    }

    bool read_name(uint32_t offset, std::string* out) {
        const uint8_t* length = image_.at(uint64_t(base_) + offset, 2);
        if (!length) return failed("name at offset " + hex(offset) + " lies outside the file data");
        // Counts UTF-16 units, not bytes: a length of 5 needs 10 bytes after the 2-byte count.
        uint32_t units = rd16(length);
        const uint8_t* text = image_.at(uint64_t(base_) + offset + 2, uint64_t(units) * 2);
        if (!text) return failed("name at offset " + hex(offset) + " of " + std::to_string(units) + " characters runs outside the file data");
        // A name takes at least a byte per character: one too long for what is
        // left is not converted at all.
        if (units > names_left_)
            return failed("resource names add up to more than " + std::to_string(resource_name_budget(file_size_)) +
                          " bytes, twice the file's " + std::to_string(file_size_) + " bytes and more");
        *out = utf16le_to_utf8(text, units);
        return true;
    }

    // Completes the record that directory built up and appends it to the PeFile. The entry is
    // found by its offset from base_, but the data it describes by an RVA of the image, so base_
    // must not be added to the second.
    bool data_entry(uint32_t offset, PeResource node) {
        const uint8_t* e = image_.at(uint64_t(base_) + offset, 16);
        if (!e) return failed("data entry at offset " + hex(offset) + " lies outside the file data");
        uint32_t rva = rd32(e), size = rd32(e + 4);
        // An empty resource is accepted whatever its RVA says, and is kept without data.
        const uint8_t* data = size == 0 ? nullptr : image_.at(rva, size);
        if (size != 0 && !data)
            return failed("data of resource type " + std::to_string(node.type) + " id " + std::to_string(node.id) + " (" + std::to_string(size) + " bytes at RVA " + hex(rva) + ") lies outside the file data");
        // Paid before the copy, so a size that breaks the budget allocates nothing.
        if (!spend(&data_left_, size))
            return failed("resource data adds up to more than the file's " + std::to_string(file_size_) +
                          " bytes (entries share their data)");
        if (data) node.data.assign(data, data + size);
        pe_->resources.push_back(std::move(node));
        return true;
    }

    const Image& image_;
    uint32_t base_;
    uint64_t file_size_, data_left_, names_left_;
    // Counts the entries of the whole tree, not of one directory.
    size_t entries_seen_ = 0;
    PeFile* pe_;
    std::string* error_;
};

// Section names longer than eight characters are stored as "/N", an offset into the COFF
// string table (the linker does this for debug sections).
std::string section_name(const std::vector<uint8_t>& bytes, const uint8_t* raw, uint32_t symbol_table, uint32_t symbol_count) {
    // The field is eight bytes long and has no NUL when the name fills it, hence the limit on the
    // count.
    size_t length = 0;
    while (length < 8 && raw[length] != 0) ++length;
    std::string name(reinterpret_cast<const char*>(raw), length);
    // From here on, a reference that can't be resolved returns the short name as it stands; an
    // unreadable long name doesn't make the file fail.
    if (name.size() < 2 || name[0] != '/' || symbol_table == 0) return name;
    uint64_t offset = 0;
    // At most seven digits follow the slash, so offset can't overflow: "/14" gives 14.
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return name;
        offset = offset * 10 + uint64_t(name[i] - '0');
    }
    // The string table follows the symbol table, whose records take 18 bytes each: symbols at
    // 0x1000, ten of them, put the strings at 0x10B4.
    uint64_t strings = uint64_t(symbol_table) + uint64_t(symbol_count) * 18;
    if (!in_bounds(strings, 4, bytes.size())) return name;
    // The table begins with its own size, those four bytes included, and name offsets count from
    // the same place.
    uint64_t table_size = rd32(bytes.data() + strings);
    if (offset >= table_size || !in_bounds(strings, table_size, bytes.size())) return name;
    const uint8_t* start = bytes.data() + strings + offset;
    // offset is below table_size here, so the difference can't wrap and at least one byte is
    // searched.
    const void* nul = std::memchr(start, 0, size_t(table_size - offset));
    if (!nul) return name;
    return std::string(reinterpret_cast<const char*>(start), static_cast<const uint8_t*>(nul) - start);
}

}  // namespace

// Shared with ModuleCode::read_resources, so resources read through a loaded library get the same
// allowance as those that ResourceWalker takes from the file.
uint64_t resource_data_budget(uint64_t file_size) { return text_budget(file_size); }

// Either flag is enough: a section marked as code counts even without the execute right.
bool PeSection::executable() const { return (characteristics & (kScnMemExecute | kScnCntCode)) != 0; }

// The first match in tree order wins, so of a resource in several languages the caller gets the
// one that the file lists first. The pointer holds only while resources isn't changed.
const PeResource* PeFile::find_resource(uint32_t type, uint32_t id) const {
    for (const PeResource& resource : resources)
        if (resource.type == type && resource.id == id) return &resource;
    return nullptr;
}

// Letter case counts here, unlike in find_import. An empty name finds the first export that has
// only an ordinal.
const PeExport* PeFile::find_export(const std::string& name) const {
    for (const PeExport& entry : exports)
        if (entry.name == name) return &entry;
    return nullptr;
}

const PeImport* PeFile::find_import(const std::string& dll_name) const {
    for (const PeImport& entry : imports)
        if (equals_ignore_case(entry.dll, dll_name)) return &entry;
    return nullptr;
}

// Goes by the size in memory, where Image::locate goes by the part held in the file: an address in
// a section's zero-filled tail belongs to the section here, though its bytes can't be read there.
const PeSection* PeFile::section_at(uint32_t rva) const {
    for (const PeSection& section : sections) {
        uint32_t extent = section.virtual_size != 0 ? section.virtual_size : section.raw_size;
        if (rva >= section.rva && rva - section.rva < extent) return &section;
    }
    return nullptr;
}

// Follows the headers in order, each checked before the next is found from it: MZ header, PE
// signature and COFF header, optional header, section table, then three of the data directories.
// Both PE32 and PE32+ are accepted, for any machine, DLL or not; those properties are recorded for
// the caller to judge. On failure it returns nullopt, not a partly filled PeFile.
std::optional<PeFile> parse_pe(const std::vector<uint8_t>& bytes, std::string* error) {
    const uint8_t* b = bytes.data();
    const uint64_t size = bytes.size();
    // The MZ header is 64 bytes long, so the offset field at 0x3C can be read once this has
    // passed.
    if (size < 64 || b[0] != 'M' || b[1] != 'Z') return fail<PeFile>(error, "not a PE file: no MZ header");
    const uint64_t pe_offset = rd32(b + 0x3C);
    // 24 bytes cover the 4-byte signature and the 20-byte COFF header after it.
    if (!in_bounds(pe_offset, 24, size)) return fail<PeFile>(error, "PE header offset " + hex(pe_offset) + " lies outside the file");
    if (std::memcmp(b + pe_offset, "PE\0\0", 4) != 0) return fail<PeFile>(error, "no PE signature at offset " + hex(pe_offset));

    PeFile pe;
    pe.file_size = size;
    const uint8_t* coff = b + pe_offset + 4;
    pe.machine = rd16(coff);
    const uint32_t section_count = rd16(coff + 2);
    const uint32_t symbol_table = rd32(coff + 8), symbol_count = rd32(coff + 12);
    const uint32_t optional_size = rd16(coff + 16);
    pe.characteristics = rd16(coff + 18);
    pe.dll = (pe.characteristics & kFileDll) != 0;

    const uint64_t optional_offset = pe_offset + 24;
    // Two bytes are enough to read the magic; whether the header is long enough for its layout is
    // checked once the magic has told which one it is.
    if (optional_size < 2 || !in_bounds(optional_offset, optional_size, size))
        return fail<PeFile>(error, "optional header of " + std::to_string(optional_size) + " bytes at offset " + hex(optional_offset) + " is missing or truncated");
    const uint8_t* opt = b + optional_offset;
    const uint16_t magic = rd16(opt);
    uint32_t directories_at = 0, directory_count_at = 0;
    if (magic == 0x10b) {
        pe.pe32 = true;
        directories_at = 96;
        directory_count_at = 92;
    } else if (magic == 0x20b) {
        // PE32+ stores the four stack and heap sizes in 8 bytes each instead of 4, so its
        // directories start 16 bytes later, at 112 instead of 96.
        directories_at = 112;
        directory_count_at = 108;
    } else {
        return fail<PeFile>(error, "unknown optional header magic " + hex(magic));
    }
    // Once this has passed, the fixed fields below need no checks of their own: they all lie
    // before directories_at.
    if (optional_size < directories_at)
        return fail<PeFile>(error, "optional header of " + std::to_string(optional_size) + " bytes is too small");
    pe.entry_point_rva = rd32(opt + 16);
    // PE32+ has no field for the base of data and gives its four bytes to the wider image base,
    // which therefore starts at 24 rather than 28.
    pe.image_base = pe.pe32 ? rd32(opt + 28) : rd64(opt + 24);
    const uint32_t header_size = rd32(opt + 60);
    pe.subsystem = rd16(opt + 68);
    const uint32_t directory_count = rd32(opt + directory_count_at);
    // The check above keeps the subtraction from wrapping. A PE32 header of 224 bytes leaves 128,
    // room for 16 directories of 8 bytes.
    if (uint64_t(directory_count) * 8 > optional_size - directories_at)
        return fail<PeFile>(error, "optional header of " + std::to_string(optional_size) + " bytes cannot hold " + std::to_string(directory_count) + " data directories");
    // An index beyond the count gives a zero directory, the same as one that is present but empty.
    auto directory = [&](uint32_t index) {
        DataDirectory dir;
        if (index < directory_count) {
            dir.rva = rd32(opt + directories_at + 8 * index);
            dir.size = rd32(opt + directories_at + 8 * index + 4);
        }
        return dir;
    };

    // The section table starts where the stated size of the optional header ends, which need not
    // be right after the last directory.
    const uint64_t table_offset = optional_offset + optional_size;
    if (!in_bounds(table_offset, uint64_t(section_count) * kSectionHeaderSize, size))
        return fail<PeFile>(error, "section table of " + std::to_string(section_count) + " entries at offset " + hex(table_offset) + " runs past the end of the file");
    for (uint32_t i = 0; i < section_count; ++i) {
        const uint8_t* s = b + table_offset + i * kSectionHeaderSize;
        PeSection section;
        section.name = section_name(bytes, s, symbol_table, symbol_count);
        section.virtual_size = rd32(s + 8);
        section.rva = rd32(s + 12);
        section.raw_size = rd32(s + 16);
        section.raw_offset = rd32(s + 20);
        section.characteristics = rd32(s + 36);
        // A section without file data may carry any offset: its readable length is 0, so
        // Image::locate doesn't map an address into it.
        if (section.raw_size != 0 && !in_bounds(section.raw_offset, section.raw_size, size))
            return fail<PeFile>(error, "section " + printable(section.name) + ": file data (" + std::to_string(section.raw_size) + " bytes at offset " + hex(section.raw_offset) + ") runs past the end of the file");
        pe.sections.push_back(std::move(section));
    }

    // Built only now that pe.sections is complete, because it refers to that vector. header_size
    // is taken as the file states it; locate cuts it to the file's length.
    Image image(bytes, pe.sections, header_size);
    // Directories 0, 1 and 2 are the exports, imports and resources. A missing one is no error and
    // leaves its list empty.
    if (DataDirectory dir = directory(0); dir.rva != 0 && !parse_exports(image, dir, size, &pe, error)) return std::nullopt;
    if (DataDirectory dir = directory(1); dir.rva != 0 && !parse_imports(image, dir, size, &pe, error)) return std::nullopt;
    if (DataDirectory dir = directory(2); dir.rva != 0) {
        ResourceWalker walker(image, dir.rva, size, &pe, error);
        if (!walker.walk()) return std::nullopt;
    }
    return pe;
}

std::optional<PeFile> read_pe_file(const std::string& path, std::string* error) {
    std::optional<std::vector<uint8_t>> bytes = read_file_bytes(path, error);
    if (!bytes) return std::nullopt;
    // parse_pe doesn't know the path, so its message is caught here and gets the path in front.
    std::string message;
    std::optional<PeFile> pe = parse_pe(*bytes, &message);
    if (!pe) return fail<PeFile>(error, path + ": " + message);
    return pe;
}

// ---- Version resource

const std::string* VersionInfo::find_string(const std::string& key) const {
    for (const auto& [name, value] : strings)
        if (name == key) return &value;
    return nullptr;
}

namespace {

// One node of a VS_VERSIONINFO tree: wLength, wValueLength, wType, a NUL-terminated UTF-16
// key, padding to 32 bits, the value, padding, then child nodes up to `end`. Offsets are from
// the start of the resource data, which is where the 32-bit alignment counts from.
struct VersionNode {
    size_t start = 0, end = 0;
    uint16_t value_length = 0;  // bytes for binary values, characters for text
    uint16_t type = 0;          // 1 = text, 0 = binary
    std::string key;
    size_t value_at = 0;        // may be past `end` when there is no value
};

// Rounds up to a multiple of 4: 13 gives 16, and 16 stays 16.
size_t align4(size_t offset) { return (offset + 3) & ~size_t(3); }

// Checks one block against the end of its parent and works out where its value would start. The
// value itself isn't checked, so callers must compare value_at with end before they read there.
std::optional<VersionNode> read_node(const std::vector<uint8_t>& data, size_t offset, size_t limit, std::string* error) {
    // The first test must come first: the unsigned difference would wrap if offset lay beyond
    // limit.
    if (offset > limit || limit - offset < 6)
        return fail<VersionNode>(error, "version resource: block at offset " + std::to_string(offset) + " is truncated");
    VersionNode node;
    node.start = offset;
    const uint16_t length = rd16(data.data() + offset);
    // A block shorter than its own header is refused. This also guarantees that for_each_child
    // moves forward; a length of 0 would keep it at the same block for ever.
    if (length < 6 || length > limit - offset)
        return fail<VersionNode>(error, "version resource: block at offset " + std::to_string(offset) + " has length " + std::to_string(length) + ", but " + std::to_string(limit - offset) + " bytes are left");
    node.end = offset + length;
    node.value_length = rd16(data.data() + offset + 2);
    node.type = rd16(data.data() + offset + 4);
    size_t at = offset + 6, units = 0;
    while (true) {
        // at starts no further than end and moves by 2 only when 2 bytes are left, so the
        // difference can't wrap.
        if (node.end - at < 2)
            return fail<VersionNode>(error, "version resource: key of the block at offset " + std::to_string(offset) + " is not terminated");
        if (rd16(data.data() + at) == 0) break;
        at += 2;
        ++units;
    }
    node.key = utf16le_to_utf8(data.data() + offset + 6, units);
    // Skips the NUL and the padding. For the root, the 15 characters of VS_VERSION_INFO end at 6 +
    // 30 = 36 and the NUL at 38, so the value starts at 40.
    node.value_at = align4(at + 2);
    return node;
}

// Calls visit(child) for each child of `parent`, whose children start at `first`.
template <class Visit>
bool for_each_child(const std::vector<uint8_t>& data, const VersionNode& parent, size_t first, std::string* error, Visit visit) {
    // A child's length leaves out the padding after it, so each step is aligned again. When first
    // lies past the end of the parent, there are no children and the walk succeeds.
    for (size_t at = align4(first); at < parent.end; at = align4(at)) {
        if (parent.end - at < 6) break;  // trailing padding
        std::optional<VersionNode> child = read_node(data, at, parent.end, error);
        if (!child || !visit(*child)) return false;
        at = child->end;
    }
    return true;
}

// Returns the text up to its first NUL, bounded by the block and by value_length, which counts
// characters: with 12 bytes left and a value_length of 4, at most 4 units are read, not 6. A block
// with no room for a value gives an empty string, not an error.
std::string text_value(const std::vector<uint8_t>& data, const VersionNode& node) {
    if (node.value_at >= node.end) return {};
    size_t units = (node.end - node.value_at) / 2;
    if (node.value_length < units) units = node.value_length;
    const uint8_t* text = data.data() + node.value_at;
    size_t length = 0;
    while (length < units && rd16(text + 2 * length) != 0) ++length;
    return utf16le_to_utf8(text, length);
}

}  // namespace

// Reads the root block and its optional fixed part, then the children through nested visitors:
// visit_top picks the string and variable blocks, visit_table goes one level further down, and
// visit_string and visit_var store what they find. A visitor returns false only once the message
// has been set, and that ends the parse. Blocks with other keys are passed over.
std::optional<VersionInfo> parse_version_resource(const std::vector<uint8_t>& data, std::string* error) {
    std::optional<VersionNode> root = read_node(data, 0, data.size(), error);
    if (!root) return std::nullopt;
    if (root->key != "VS_VERSION_INFO")
        return fail<VersionInfo>(error, "version resource: root key is \"" + printable(root->key) + "\", expected VS_VERSION_INFO");

    VersionInfo info;
    // The last field read below starts at 48 and takes 4 bytes.
    constexpr size_t kFixedSize = 52;
    if (root->value_length != 0) {
        if (root->value_length < kFixedSize || root->value_at > root->end || root->end - root->value_at < kFixedSize)
            return fail<VersionInfo>(error, "version resource: fixed part of " + std::to_string(root->value_length) + " bytes is truncated");
        const uint8_t* f = data.data() + root->value_at;
        if (rd32(f) != 0xFEEF04BD) return fail<VersionInfo>(error, "version resource: fixed part has signature " + hex(rd32(f)) + ", expected 0xfeef04bd");
        // Splits two 32-bit words into four numbers, the most significant first: 0x00010002 and
        // 0x00030004 give 1, 2, 3, 4.
        auto split = [](uint32_t high, uint32_t low, uint16_t* out) {
            out[0] = uint16_t(high >> 16); out[1] = uint16_t(high);
            out[2] = uint16_t(low >> 16); out[3] = uint16_t(low);
        };
        split(rd32(f + 8), rd32(f + 12), info.file_version);
        split(rd32(f + 16), rd32(f + 20), info.product_version);
        info.flags_mask = rd32(f + 24);
        info.flags = rd32(f + 28);
        info.os = rd32(f + 32);
        info.type = rd32(f + 36);
        info.subtype = rd32(f + 40);
        // The high half comes first in the file. It is widened before the shift, since shifting a
        // 32-bit value by 32 is undefined.
        info.date = (uint64_t(rd32(f + 44)) << 32) | rd32(f + 48);
    }

    // A flag of its own, because the first table's key may be empty and must still count as the
    // first.
    bool have_block = false;
    auto visit_string = [&](const VersionNode& string) {
        // The strings of every table go into one list in file order. Repeated keys are kept, and
        // find_string returns the first.
        info.strings.emplace_back(string.key, text_value(data, string));
        return true;
    };
    auto visit_table = [&](const VersionNode& table) {
        if (!have_block) info.string_block = table.key;
        have_block = true;
        return for_each_child(data, table, table.value_at, error, visit_string);
    };
    auto visit_var = [&](const VersionNode& var) {
        if (var.key != "Translation") return true;
        if (var.value_at > var.end || var.end - var.value_at < var.value_length) {
            return report(error, "version resource: Translation value of " + std::to_string(var.value_length) + " bytes runs past its block");
        }
        // Each translation is a pair of 16-bit numbers, and a remainder of less than 4 bytes is
        // ignored: 10 bytes give two pairs.
        for (size_t i = 0; i + 4 <= var.value_length; i += 4)
            info.translations.emplace_back(rd16(data.data() + var.value_at + i), rd16(data.data() + var.value_at + i + 2));
        return true;
    };
    auto visit_top = [&](const VersionNode& node) {
        // StringFileInfo and VarFileInfo carry no value of their own.
        if (node.key == "StringFileInfo") return for_each_child(data, node, node.value_at, error, visit_table);
        if (node.key == "VarFileInfo") return for_each_child(data, node, node.value_at, error, visit_var);
        return true;
    };
    // The root's children come after its fixed part: a value at 40 with 52 bytes puts the first at
    // 92. Without a fixed part value_length is 0 and they start at value_at.
    if (!for_each_child(data, *root, root->value_at + root->value_length, error, visit_top)) return std::nullopt;
    return info;
}

}  // namespace gh
