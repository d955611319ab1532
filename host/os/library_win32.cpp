// Dynamic libraries on Windows: a module is the DLL itself, loaded with
// LoadLibrary, its resources found through the resource API.
#include <windows.h>

#include "os/files.h"
#include "os/library.h"

namespace gh {
namespace {

struct ResourceWalk {
    std::vector<LibraryResource>* out;
    uint64_t* bytes_left;  // resources that share their data count once per entry
    bool over = false;
};

// Copies a resource's data, while the walk's budget lasts.
bool take_data(ResourceWalk* walk, const uint8_t* data, DWORD size, LibraryResource* r) {
    if (!data) return true;
    if (size > *walk->bytes_left) {
        walk->over = true;
        return false;
    }
    *walk->bytes_left -= size;
    r->data.assign(data, data + size);
    return true;
}

BOOL CALLBACK on_language(HMODULE module, LPCSTR type, LPCSTR name, WORD language, LONG_PTR param) {
    auto* walk = reinterpret_cast<ResourceWalk*>(param);
    LibraryResource r;
    r.type = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(type));
    r.id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name));
    r.language = language;
    HRSRC found = FindResourceExA(module, type, name, language);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const uint8_t* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    if (!take_data(walk, data, found ? SizeofResource(module, found) : 0, &r)) return FALSE;
    walk->out->push_back(std::move(r));
    return TRUE;
}

BOOL CALLBACK on_name(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
    if (!IS_INTRESOURCE(name)) return TRUE;  // only numeric ids are bitmaps of a gauge
    return EnumResourceLanguagesA(module, type, name, on_language, param);
}

}  // namespace

bool modules_run_native_builds() { return false; }

// Win32 runs the .gau itself; a native build named from here is the POSIX one.
const char* const kNativeCodeSuffix = ".so";

std::string native_module_dir() { return ""; }

Library::~Library() {
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

bool Library::open(const std::string& path, std::string* why) {
    HMODULE handle = LoadLibraryA(system_path(path).c_str());
    if (!handle) {
        *why = "error " + std::to_string(GetLastError());
        return false;
    }
    handle_ = handle;
    return true;
}

void* Library::symbol(const char* name) const {
    return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

bool add_library_resources(const Library& library, uint32_t type, uint64_t* bytes_left,
                           std::vector<LibraryResource>* out) {
    ResourceWalk walk{out, bytes_left};
    EnumResourceNamesA(static_cast<HMODULE>(library.handle()), MAKEINTRESOURCEA(type), on_name,
                       reinterpret_cast<LONG_PTR>(&walk));
    return !walk.over;
}

bool add_library_resource(const Library& library, uint32_t type, uint32_t id, uint64_t* bytes_left,
                          std::vector<LibraryResource>* out) {
    HMODULE module = static_cast<HMODULE>(library.handle());
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(type));
    if (!found) return true;
    HGLOBAL loaded = LoadResource(module, found);
    const uint8_t* data = static_cast<const uint8_t*>(LockResource(loaded));
    LibraryResource r;
    r.type = type;
    r.id = id;
    ResourceWalk walk{out, bytes_left};
    if (take_data(&walk, data, SizeofResource(module, found), &r)) out->push_back(std::move(r));
    return !walk.over;
}

}  // namespace gh
