// The native host: modules run as their Linux builds (<stem>.so), with
// bitmaps and version read from the .gau file itself.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "base/paths.h"
#include "module/pe_file.h"
#include "module/platform.h"

namespace gh {

std::FILE* open_file(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::string folder_to_list(const std::string& folder, std::string* prefix) {
    prefix->clear();
    return folder;
}

std::string program_folder() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    return folder_of(std::string(buffer, static_cast<size_t>(n)));
}

void binary_stdout() {}

void stdout_by_lines() { std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ); }

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

bool replace_file(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool remove_file(const std::string& path) { return std::remove(path.c_str()) == 0; }

std::string native_module_dir() {
    if (const char* dir = std::getenv("TARVO_MODULE_DIR"); dir && *dir) return dir;
    return program_folder();
}

ModuleCode::~ModuleCode() {
    if (handle_) dlclose(handle_);
}

bool ModuleCode::open(const std::string& gau_path, std::string* error) {
    std::string stem = file_stem(gau_path);
    // Named as Windows would match it: "TARVO5.GAU" runs Tarvo5.so.
    std::string so_path = find_file_nocase(native_module_dir(), stem + ".so");
    if (so_path.empty()) so_path = native_module_dir() + "/" + stem + ".so";
    handle_ = dlopen(so_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        *error = gau_path + ": the native build of module " + stem + " cannot be loaded from " + so_path +
                 (why ? std::string(" (") + why + ")" : std::string());
        return false;
    }
    gau_path_ = gau_path;
    return true;
}

void* ModuleCode::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

bool ModuleCode::read_resources(PeFile* pe, std::vector<RawResource>* out, std::string*) const {
    for (PeResource& r : pe->resources) {
        bool bitmap = r.type == kResourceTypeBitmap && r.id != kResourceNamed;
        bool version = r.type == kResourceTypeVersion && r.id == 1;
        if (bitmap || version) out->push_back({r.type, r.id, r.language, std::move(r.data)});
    }
    return true;
}

}  // namespace gh
