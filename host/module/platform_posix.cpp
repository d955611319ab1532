// The native host: modules run as their Linux builds (<stem>.so), with
// bitmaps and version read from the .gau file itself.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/paths.h"
#include "module/pe_file.h"
#include "module/platform.h"

namespace gh {

// Opening a file in a mode with a 'w' turns SIGXFSZ off for the whole process from then on; other
// modes, such as "rb" or "ab", leave the signal as it is. On failure the result is null and errno
// holds the reason.
std::FILE* open_file(const std::string& path, const char* mode) {
    // A file written past the size limit (ulimit -f) fails its write, which
    // write_file_bytes reports, rather than ending the program half-way.
    if (std::strchr(mode, 'w')) signal(SIGXFSZ, SIG_IGN);
    return std::fopen(path.c_str(), mode);
}

// Gives a stream for reading, or null with *error set. The type is checked on the open descriptor
// and not on the path, so the file looked at is the very one that is read, even if the name is
// replaced in between.
std::FILE* open_regular_file(const std::string& path, std::string* error) {
    // Opened without waiting (a FIFO would wait for a writer), then looked at.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = path + ": cannot open: " + std::strerror(errno);
        return nullptr;
    }
    struct stat info;
    // A folder can be opened read-only as well, so it is this test that turns it away, along with
    // FIFOs and devices.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *error = path + ": not a regular file";
        return nullptr;
    }
    // O_NONBLOCK was wanted for the open alone; the other status flags are kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    // fdopen takes the descriptor over only when it succeeds, so a failure leaves it to be closed
    // here.
    if (!file) {
        close(fd);
        *error = path + ": cannot open: " + std::strerror(errno);
    }
    return file;
}

// A folder is listed under its own name here, so the prefix always comes back empty.
std::string folder_to_list(const std::string& folder, std::string* prefix) {
    prefix->clear();
    return folder;
}

std::string program_folder() {
    char buffer[4096];
    // readlink writes no ending zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    return folder_of(std::string(buffer, static_cast<size_t>(n)));
}

void binary_stdout() {}

void stdout_by_lines() { std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ); }

// Device and inode together identify a file. stat follows symbolic links, so links and hard links
// to one file count as the same; a name that cannot be examined matches nothing, not even itself.
bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

// rename puts the new file in place of an existing one in a single step, but fails when the two
// paths lie on different file systems.
bool replace_file(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool remove_file(const std::string& path) { return std::remove(path.c_str()) == 0; }

std::string native_module_dir() {
    // A variable set to an empty string counts as unset.
    if (const char* dir = std::getenv("TARVO_MODULE_DIR"); dir && *dir) return dir;
    return program_folder();
}

ModuleCode::~ModuleCode() {
    // Pointers got through symbol() must not be used after this, as the library may be unmapped.
    if (handle_) dlclose(handle_);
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
    // The size comes first, so that the magic and class bytes are read only when a whole header is
    // there.
    if (b.size() < sizeof(Elf64_Ehdr) || std::memcmp(b.data(), ELFMAG, SELFMAG) != 0 || b[EI_CLASS] != ELFCLASS64) {
        *why = b.empty() ? "an empty file" : "not a 64-bit ELF file";
        return false;
    }
    Elf64_Ehdr header;
    std::memcpy(&header, b.data(), sizeof header);
    // The offset is compared before it is subtracted, so the unsigned difference cannot wrap. With
    // 1000 bytes and e_phoff 64, 936 remain: room for 16 headers of 56 bytes (896), not for 17
    // (952).
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phoff > b.size() ||
        uint64_t(header.e_phnum) * sizeof(Elf64_Phdr) > b.size() - header.e_phoff) {
        *why = "its program headers lie past its end (" + std::to_string(b.size()) + " bytes)";
        return false;
    }
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        // Copied out and not cast, since e_phoff may leave the record unaligned.
        std::memcpy(&segment, b.data() + header.e_phoff + size_t(i) * sizeof segment, sizeof segment);
        // Only p_filesz counts: p_memsz may be larger, for zeroed memory that takes no room in the
        // file.
        if (segment.p_type == PT_LOAD && (segment.p_offset > b.size() || segment.p_filesz > b.size() - segment.p_offset)) {
            *why = "a segment runs past its end (" + std::to_string(b.size()) + " bytes): cut short, or still being written";
            return false;
        }
    }
    return true;
}

}  // namespace

bool ModuleCode::open(const std::string& gau_path, std::string* error, const std::string& native_dir) {
    std::string stem = file_stem(gau_path);
    const std::string dir = native_dir.empty() ? native_module_dir() : native_dir;
    // Named as Windows would match it: "TARVO5.GAU" runs Tarvo5.so.
    std::string so_path = find_file_nocase(dir, stem + ".so");
    // With no match the plain name is kept, so that dlopen fails on it and the message can say
    // where the module was looked for.
    if (so_path.empty()) so_path = dir + "/" + stem + ".so";
    std::string why;
    // A file that does not exist skips the check and is left for dlopen to report.
    if (access(so_path.c_str(), F_OK) == 0 && !elf_is_whole(so_path, &why)) {
        *error = gau_path + ": the native build of module " + stem + " cannot be loaded from " + so_path + " (" + why + ")";
        return false;
    }
    // RTLD_NOW makes a missing function fail here and not in the middle of a later call;
    // RTLD_LOCAL keeps one module's exports from serving another.
    handle_ = dlopen(so_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // Reading dlerror also clears it, so it is called once and its result kept.
        const char* why = dlerror();
        *error = gau_path + ": the native build of module " + stem + " cannot be loaded from " + so_path +
                 (why ? std::string(" (") + why + ")" : std::string());
        return false;
    }
    gau_path_ = gau_path;
    return true;
}

void* ModuleCode::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

// Picks bitmaps with numeric ids and version resource 1. The data is moved out of `pe`, so its
// entries must not be read for their bytes afterwards.
bool ModuleCode::read_resources(PeFile* pe, std::vector<RawResource>* out, std::string*) const {
    for (PeResource& r : pe->resources) {
        bool bitmap = r.type == kResourceTypeBitmap && r.id != kResourceNamed;
        bool version = r.type == kResourceTypeVersion && r.id == 1;
        if (bitmap || version) out->push_back({r.type, r.id, r.language, std::move(r.data)});
    }
    return true;
}

}  // namespace gh
