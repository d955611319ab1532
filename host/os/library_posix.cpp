// Dynamic libraries on POSIX systems: a module runs as its native build.
#include <dlfcn.h>
#include <elf.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "os/files.h"
#include "os/library.h"

namespace gh {

bool modules_run_native_builds() { return true; }

const char* const kNativeCodeSuffix = ".so";

std::string native_module_dir() {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("TARVO_MODULE_DIR"); dir && *dir) return dir;
    return program_folder();
}

namespace {

// An ELF file whose header, program headers and loaded segments all lie
// within its bytes; mapping one that is cut short would fault on first touch.
bool elf_is_whole(const std::string& path, std::string* why) {
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = read_file_bytes(path, &error);
    if (!bytes) {
        *why = error;
        return false;
    }
    const std::vector<uint8_t>& b = *bytes;
    // The size is tested first, so neither the magic nor the class byte is read past the end of a
    // short file.
    if (b.size() < sizeof(Elf64_Ehdr) || std::memcmp(b.data(), ELFMAG, SELFMAG) != 0 || b[EI_CLASS] != ELFCLASS64) {
        *why = b.empty() ? "an empty file" : "not a 64-bit ELF file";
        return false;
    }
    Elf64_Ehdr header;
    // Copied out, not cast: a byte buffer promises no alignment for the struct.
    std::memcpy(&header, b.data(), sizeof header);
    // The offset is compared first so that the subtraction cannot wrap below zero. With 1000 bytes
    // and headers at 64, 936 remain: 16 headers of 56 bytes (896) fit, 17 (952) do not.
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phoff > b.size() ||
        uint64_t(header.e_phnum) * sizeof(Elf64_Phdr) > b.size() - header.e_phoff) {
        *why = "its program headers lie past its end (" + std::to_string(b.size()) + " bytes)";
        return false;
    }
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, b.data() + header.e_phoff + size_t(i) * sizeof segment, sizeof segment);
        // Written as a subtraction because p_offset + p_filesz, both read from the file, could
        // overflow and pass. In a file of 4096 bytes, a segment at 4000 with 200 bytes is refused,
        // as only 96 remain.
        if (segment.p_type == PT_LOAD && (segment.p_offset > b.size() || segment.p_filesz > b.size() - segment.p_offset)) {
            *why = "a segment runs past its end (" + std::to_string(b.size()) + " bytes): cut short, or still being written";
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
    // A path that does not exist skips the check, so that dlopen words the failure.
    if (access(path.c_str(), F_OK) == 0 && !elf_is_whole(path, why)) return false;
    // RTLD_NOW makes an unresolved symbol fail here rather than at its first call; RTLD_LOCAL
    // keeps one module's symbols from satisfying another's.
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
