// Dynamic libraries in WebAssembly (the browser and node): a module runs as
// its side module, <stem>.wasm beside the .gau, loaded with emscripten's dlopen.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "os/files.h"
#include "os/library.h"

namespace gh {

bool modules_run_native_builds() { return true; }

const char* const kNativeCodeSuffix = ".wasm";

std::string native_module_dir() {
    if (const char* dir = std::getenv("TARVO_MODULE_DIR"); dir && *dir) return dir;
    return program_folder();
}

namespace {

constexpr uint8_t kWasmMagic[] = {0x00, 'a', 's', 'm', 0x01, 0x00, 0x00, 0x00};
constexpr uint8_t kCustomSection = 0;
// The custom section that makes a module a side module, first in the file
// (emscripten 3 writes "dylink.0"; older ones "dylink").
constexpr const char* kDylinkSections[] = {"dylink.0", "dylink"};

// An unsigned LEB128 number of at most 32 bits at b[*at], or nothing when it
// runs past the end.
std::optional<uint32_t> read_leb(const std::vector<uint8_t>& b, size_t* at) {
    uint32_t value = 0;
    for (int shift = 0; shift < 35 && *at < b.size(); shift += 7) {
        const uint8_t byte = b[(*at)++];
        value |= uint32_t(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) return value;
    }
    return std::nullopt;
}

constexpr uint8_t kExportSection = 7;
constexpr uint8_t kExportGlobal = 3;
// What a program (a main module) exports and a side module does not.
constexpr const char* kProgramEntries[] = {"main", "__main_argc_argv", "_start"};
// What a gauge module's side module exports, as records (globals).
constexpr const char* kRecordExports[] = {"ImportTable", "Linkage"};

struct Export {
    std::string name;
    uint8_t kind = 0;
};

// The names and kinds of an export section's entries, or nothing when one
// runs past the section's end.
std::optional<std::vector<Export>> read_exports(const std::vector<uint8_t>& b, size_t at, size_t end) {
    const std::vector<uint8_t> section(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(end));
    size_t i = 0;
    std::optional<uint32_t> count = read_leb(section, &i);
    if (!count) return std::nullopt;
    std::vector<Export> exports;
    for (uint32_t n = 0; n < *count; ++n) {
        std::optional<uint32_t> length = read_leb(section, &i);
        if (!length || *length > section.size() - i) return std::nullopt;
        Export e;
        e.name.assign(reinterpret_cast<const char*>(section.data() + i), *length);
        i += *length;
        if (i >= section.size()) return std::nullopt;
        e.kind = section[i++];
        if (!read_leb(section, &i)) return std::nullopt;
        exports.push_back(std::move(e));
    }
    return exports;
}

// A WebAssembly side module whose sections all lie within its bytes
// (instantiating a cut-short one fails deep in the loader, without its name),
// which exports the two records and is no program: dlopen of a main module
// runs its start over the host's own memory.
bool side_module_is_whole(const std::string& path, std::string* why) {
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = read_file_bytes(path, &error);
    if (!bytes) {
        *why = error;
        return false;
    }
    const std::vector<uint8_t>& b = *bytes;
    if (b.size() < sizeof kWasmMagic || std::memcmp(b.data(), kWasmMagic, sizeof kWasmMagic) != 0) {
        *why = b.empty() ? "an empty file" : "not a WebAssembly module (version 1)";
        return false;
    }
    size_t at = sizeof kWasmMagic;
    bool first = true;
    std::vector<Export> exports;
    while (at < b.size()) {
        const uint8_t id = b[at++];
        std::optional<uint32_t> size = read_leb(b, &at);
        if (!size || *size > b.size() - at) {
            *why = "a section runs past its end (" + std::to_string(b.size()) + " bytes): cut short, or still being written";
            return false;
        }
        if (first) {
            size_t name_at = at;
            std::optional<uint32_t> name_size = read_leb(b, &name_at);
            bool dylink = false;
            if (id == kCustomSection && name_size && *name_size <= at + *size - name_at) {
                const std::string name(reinterpret_cast<const char*>(b.data() + name_at), *name_size);
                for (const char* known : kDylinkSections) dylink = dylink || name == known;
            }
            if (!dylink) {
                *why = "a WebAssembly module, but not a side module (no dylink section first)";
                return false;
            }
            first = false;
        }
        if (id == kExportSection) {
            std::optional<std::vector<Export>> read = read_exports(b, at, at + *size);
            if (!read) {
                *why = "its export section runs past its end: cut short, or not written by a linker";
                return false;
            }
            exports = std::move(*read);
        }
        at += *size;
    }
    if (first) {
        *why = "a WebAssembly module, but not a side module (no dylink section first)";
        return false;
    }
    for (const Export& e : exports)
        for (const char* entry : kProgramEntries)
            if (e.name == entry) {
                *why = std::string("a program's main module (it exports ") + entry + "), not a side module";
                return false;
            }
    for (const char* record : kRecordExports) {
        bool found = false;
        for (const Export& e : exports) found = found || (e.name == record && e.kind == kExportGlobal);
        if (!found) {
            *why = std::string("a side module, but not a gauge module's: it exports no record ") + record;
            return false;
        }
    }
    return true;
}

}  // namespace

Library::~Library() {
    if (handle_) dlclose(handle_);
}

bool Library::open(const std::string& path, std::string* why) {
    why->clear();
    if (access(path.c_str(), F_OK) == 0 && !side_module_is_whole(path, why)) return false;
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = dlerror();
        if (reason) *why = reason;
        return false;
    }
    return true;
}

void* Library::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

bool add_library_resources(const Library&, uint32_t, uint64_t*, std::vector<LibraryResource>*) { return true; }

bool add_library_resource(const Library&, uint32_t, uint32_t, uint64_t*, std::vector<LibraryResource>*) { return true; }

}  // namespace gh
