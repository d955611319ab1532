// A small reader for PE32 (and PE32+) image files: headers, sections, exports, imports and
// the resource tree, plus the decoder of the version resource. Bitmaps are decoded by dib.h.
//
// Every read is bounds-checked against the input; a truncated or hostile file yields an
// error message, never an out-of-bounds read. No exceptions are thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gh {

// Resource types used by the host.
inline constexpr uint32_t kResourceTypeBitmap = 2;    // RT_BITMAP
inline constexpr uint32_t kResourceTypeVersion = 16;  // RT_VERSION
// The type or id of a resource named by a string instead of a number.
inline constexpr uint32_t kResourceNamed = 0xFFFFFFFF;

inline constexpr uint16_t kMachineI386 = 0x14c;
inline constexpr uint16_t kMachineAmd64 = 0x8664;

struct PeExport {
    uint32_t ordinal = 0;
    std::string name;             // empty for an export by ordinal only
    uint32_t rva = 0;
    bool in_executable_section = false;
    std::string forwarder;        // "DLL.Function" when the export forwards elsewhere (rva then points at it)
};

struct PeImport {
    std::string dll;
    std::vector<std::string> functions;  // by name; ordinal imports as "#N"
};

struct PeResource {
    uint32_t type = 0;            // kResourceNamed when named; the name is then in type_name
    uint32_t id = 0;              // kResourceNamed when named; the name is then in name
    uint32_t language = 0;
    std::vector<uint8_t> data;
    std::string type_name;        // UTF-8, only for named types
    std::string name;             // UTF-8, only for named entries
};

struct PeSection {
    std::string name;
    uint32_t rva = 0, virtual_size = 0, raw_offset = 0, raw_size = 0, characteristics = 0;
    bool executable() const;      // IMAGE_SCN_MEM_EXECUTE or IMAGE_SCN_CNT_CODE
};

struct PeFile {
    uint16_t machine = 0;          // 0x14c for i386
    bool pe32 = false;             // optional-header magic 0x10b (false for PE32+, 0x20b)
    bool dll = false;              // IMAGE_FILE_DLL
    uint16_t characteristics = 0;  // COFF header characteristics
    uint16_t subsystem = 0;
    uint64_t image_base = 0;
    uint32_t entry_point_rva = 0;
    std::string export_name;       // name in the export directory, e.g. "Tarvo5.gau"
    std::vector<PeSection> sections;
    std::vector<PeExport> exports;   // in ordinal order
    std::vector<PeImport> imports;   // in directory order
    std::vector<PeResource> resources;  // in tree order: by type, then id, then language
    uint64_t file_size = 0;        // bytes of the file read

    const PeResource* find_resource(uint32_t type, uint32_t id) const;  // any language
    const PeExport* find_export(const std::string& name) const;
    const PeImport* find_import(const std::string& dll_name) const;  // DLL name compared case-insensitively
    const PeSection* section_at(uint32_t rva) const;            // section whose memory range holds rva
};

// The most resource data a file of `file_size` bytes may give: entries that
// share their data beyond this are refused, by the reader and by the Win32
// resource walk alike.
uint64_t resource_data_budget(uint64_t file_size);

// Reads and parses a whole file; on failure returns nullopt and sets *error (if given) to a
// message that names the file.
std::optional<PeFile> read_pe_file(const std::string& path, std::string* error);
std::optional<PeFile> parse_pe(const std::vector<uint8_t>& bytes, std::string* error);

struct VersionInfo {
    uint16_t file_version[4]{}, product_version[4]{};
    uint32_t flags_mask = 0, flags = 0, os = 0, type = 0, subtype = 0;
    uint64_t date = 0;                                          // (dwFileDateMS << 32) | dwFileDateLS
    std::string string_block;                                  // key of the first string table, e.g. "040904b0"
    std::vector<std::pair<std::string, std::string>> strings;  // in file order, UTF-16 converted to UTF-8, NUL dropped
    std::vector<std::pair<uint16_t, uint16_t>> translations;   // (language, code page)

    const std::string* find_string(const std::string& key) const;
};

// Parses RT_VERSION (type 16) resource data: a VS_VERSIONINFO block.
std::optional<VersionInfo> parse_version_resource(const std::vector<uint8_t>& data, std::string* error);

}  // namespace gh
