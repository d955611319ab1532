/*
 * Loads a gauge module, checks it, hands it the service table, reads its bitmaps and version, and
 * only then starts it. The Module that load_module fills owns the library handle, and its
 * destructor stops the module before unloading it. Every failure between loading and starting
 * clears linkage_, which makes the destructor unload without calling ModuleDeinit. On Windows code
 * and resources come from the same file; elsewhere the code is a .so named after the gauge file,
 * while the resources are still read from the gauge file.
 */
#include "module_loader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "paths.h"
#include "services.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace gh {
namespace {

constexpr uint32_t kRtBitmap = kResourceTypeBitmap;
constexpr uint32_t kRtVersion = kResourceTypeVersion;

// Only the last dot counts: "dir/Tarvo5.v2.gau" gives "Tarvo5.v2", and a name without a dot is
// returned whole. Off Windows the result also names the .so to load.
std::string stem(const std::string& path) {
    std::string name = file_name(path);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Fills every {id, pointer} pair of the import table: the service table for
// id 0x0F; the walk ends at id 0.
bool fill_import_table(GAUGESIMPORT* table, std::string* error) {
    // The pairs are walked as an array that begins at PANELSentry. The limit of 64 ends the walk
    // when no entry has id 0.
    GAUGESIMPORT_ENTRY* entry = &table->PANELSentry;
    bool filled = false;
    for (int i = 0; i < 64 && entry[i].fnID != 0; ++i) {
        // Each entry with this id gets the table, should there be several; entries with other ids
        // keep the pointer they came with.
        if (entry[i].fnID == PANELS_MODULE_ID) {
            entry[i].fnptr = service_table();
            filled = true;
        }
    }
    // load_module puts the module's path in front of this text.
    if (!filled && error) *error = "ImportTable asks for no service table (no entry with id 0x0F)";
    return filled;
}

#if defined(_WIN32)

// Wine maps the Unix root to drive Z:, so a Unix path still names the file.
std::string windows_path(const std::string& path) {
    // The path as given wins if it exists; otherwise "/g/a.gau" becomes "Z:/g/a.gau", whether or
    // not that exists.
    if (!path.empty() && path[0] == '/' && GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return "Z:" + path;
    return path;
}

// What the callbacks share through their LONG_PTR parameter. A callback that turns `ok` off also
// writes *error, which the caller relies on.
struct ResourceWalk {
    HMODULE module;
    std::vector<ModuleBitmap>* bitmaps;
    std::string* error;
    bool ok = true;
};

BOOL CALLBACK on_language(HMODULE module, LPCSTR type, LPCSTR name, WORD language, LONG_PTR param) {
    auto* walk = reinterpret_cast<ResourceWalk*>(param);
    HRSRC found = FindResourceExA(module, type, name, language);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    DWORD size = found ? SizeofResource(module, found) : 0;
    // Numeric names are carried in the pointer value itself; on_name has already let through no
    // others.
    uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name));
    std::string decode_error;
    auto dib = data ? decode_dib(static_cast<const uint8_t*>(data), size, &decode_error) : std::nullopt;
    if (!dib) {
        // One bitmap that cannot be loaded or decoded fails the whole module: FALSE stops the
        // languages, and on_name passes it on to stop the names.
        walk->ok = false;
        *walk->error = "bitmap " + std::to_string(id) + ": " + (data ? decode_error : "cannot be loaded");
        return FALSE;
    }
    walk->bitmaps->push_back({id, language, std::move(*dib)});
    return TRUE;
}

BOOL CALLBACK on_name(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
    if (!IS_INTRESOURCE(name)) return TRUE;  // only numeric ids are bitmaps of a gauge
    return EnumResourceLanguagesA(module, type, name, on_language, param);
}

bool read_resources(HMODULE module, std::vector<ModuleBitmap>* bitmaps, VersionInfo* version, bool* has_version,
                    std::string* error) {
    ResourceWalk walk{module, bitmaps, error};
    // The return value says nothing useful, as it is FALSE for a module without bitmaps too;
    // walk.ok decides.
    EnumResourceNamesA(module, MAKEINTRESOURCEA(kRtBitmap), on_name, reinterpret_cast<LONG_PTR>(&walk));
    if (!walk.ok) return false;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(kRtVersion));
    // A version resource is optional: without one the read succeeds and *has_version is not
    // touched. One that is there but cannot be parsed is a failure.
    if (found) {
        HGLOBAL loaded = LoadResource(module, found);
        const uint8_t* data = static_cast<const uint8_t*>(LockResource(loaded));
        std::vector<uint8_t> bytes(data, data + SizeofResource(module, found));
        std::string version_error;
        if (auto parsed = parse_version_resource(bytes, &version_error)) {
            *version = *parsed;
            *has_version = true;
        } else {
            *error = "version resource: " + version_error;
            return false;
        }
    }
    return true;
}

#else

// Reads the gauge file itself as a PE file, without using the loaded library. On failure `bitmaps`
// may already hold the entries decoded so far, which load_module discards with the Module.
bool read_resources(const std::string& gau_path, std::vector<ModuleBitmap>* bitmaps, VersionInfo* version,
                    bool* has_version, std::string* error) {
    std::string pe_error;
    auto pe = read_pe_file(gau_path, &pe_error);
    if (!pe) {
        *error = pe_error;
        return false;
    }
    for (const PeResource& resource : pe->resources) {
        // Resources that are neither a bitmap nor version 1 are passed over without an error.
        if (resource.type == kRtBitmap) {
            std::string decode_error;
            auto dib = decode_dib(resource.data.data(), resource.data.size(), &decode_error);
            if (!dib) {
                *error = gau_path + ": bitmap " + std::to_string(resource.id) + ": " + decode_error;
                return false;
            }
            bitmaps->push_back({resource.id, resource.language, std::move(*dib)});
        } else if (resource.type == kRtVersion && resource.id == 1) {
            std::string version_error;
            auto parsed = parse_version_resource(resource.data, &version_error);
            if (!parsed) {
                *error = gau_path + ": version resource: " + version_error;
                return false;
            }
            *version = *parsed;
            *has_version = true;
        }
    }
    return true;
}

#endif

}  // namespace

// The list of header layouts this host can read as GAUGEHDR. A version belongs here only if its
// records match that layout, because load_module accepts a gauge on this answer alone.
bool gauge_header_version_known(UINT32 version) {
    switch (version) {
        case GAUGE_HEADER_VERSION_FS610:
        case GAUGE_HEADER_VERSION_FSNEW:
        case GAUGE_HEADER_VERSION_CFS1:
        case GAUGE_HEADER_VERSION_FS700:
        case GAUGE_HEADER_VERSION_CFS2:
        case GAUGE_HEADER_VERSION_FS800:
        case GAUGE_HEADER_VERSION_FS900:
        case GAUGE_HEADER_VERSION_FS1000:
            return true;
        default:
            return false;
    }
}

std::string native_module_dir() {
#if defined(_WIN32)
    // Not used for loading on Windows, where load_module opens the gauge file directly.
    return "";
#else
    // An empty value is treated like an unset variable, and the program's own folder is used.
    if (const char* dir = std::getenv("TARVO_MODULE_DIR"); dir && *dir) return dir;
    return program_folder();
#endif
}

std::unique_ptr<Module> load_module(const std::string& gau_path, std::string* error) {
    std::string scratch;
    // The steps below write to *error without a test, so a null from the caller is replaced by a
    // local string that is thrown away on return.
    if (!error) error = &scratch;
    // From here on each early return destroys this object, and the destructor unloads the library
    // if handle_ has been set.
    std::unique_ptr<Module> module(new Module());
    module->name_ = stem(gau_path);
    module->path_ = gau_path;

#if defined(_WIN32)
    HMODULE handle = LoadLibraryA(windows_path(gau_path).c_str());
    if (!handle) {
        *error = gau_path + ": cannot be loaded (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    // Stored before the checks, so that a module they turn down is unloaded as well.
    module->handle_ = handle;
    module->import_table_ = reinterpret_cast<GAUGESIMPORT*>(GetProcAddress(handle, "ImportTable"));
    module->linkage_ = reinterpret_cast<GAUGESLINKAGE*>(GetProcAddress(handle, "Linkage"));
#else
    // With the folder "/opt/m", "/g/Tarvo5.gau" gives "/opt/m/Tarvo5.so". The gauge file's own
    // folder plays no part, and the stem keeps its letter case.
    std::string so_path = native_module_dir() + "/" + module->name_ + ".so";
    // Each module exports the same names, ImportTable and Linkage, and RTLD_LOCAL keeps them
    // apart. RTLD_NOW reports a missing function here, before any of the module's gauges are used.
    void* handle = dlopen(so_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // The text is cleared once read, so it is fetched a single time.
        const char* why = dlerror();
        *error = gau_path + ": the native build of module " + module->name_ + " cannot be loaded from " + so_path +
                 (why ? std::string(" (") + why + ")" : std::string());
        return nullptr;
    }
    module->handle_ = handle;
    // Both exports are data that lives inside the library, so these pointers hold only while
    // handle_ stays open.
    module->import_table_ = static_cast<GAUGESIMPORT*>(dlsym(handle, "ImportTable"));
    module->linkage_ = static_cast<GAUGESLINKAGE*>(dlsym(handle, "Linkage"));
#endif
    if (!module->import_table_ || !module->linkage_) {
        *error = gau_path + ": not a gauge module (exports ImportTable and Linkage are missing)";
        module->linkage_ = nullptr;  // no deinit for a module that never started
        return nullptr;
    }
    // Comes before gauges(), which reads the header pointers out of Linkage and would read
    // something else in a library of another kind.
    if (module->linkage_->ModuleID != GAUGE_MODULE_ID) {
        *error = gau_path + ": Linkage has module id " + std::to_string(module->linkage_->ModuleID) +
                 ", not a gauge module's 0x13";
        module->linkage_ = nullptr;
        return nullptr;
    }
    // Records of another layout would be misread: every header must carry a
    // version whose layout this host knows.
    for (GAUGEHDR* header : module->gauges()) {
        // One unknown version turns the whole module down, not just that gauge.
        if (!gauge_header_version_known(header->gauge_header_version)) {
            *error = gau_path + ": gauge " + (header->gauge_name ? header->gauge_name : "(unnamed)") +
                     " has header version " + std::to_string(header->gauge_header_version) +
                     ", which this host does not read";
            module->linkage_ = nullptr;
            return nullptr;
        }
    }
    // Has to come before ModuleInit, which may already call a service. It also comes after the
    // checks, so a module they refuse is left unchanged.
    if (!fill_import_table(module->import_table_, error)) {
        module->linkage_ = nullptr;
        *error = gau_path + ": " + *error;
        return nullptr;
    }

#if defined(_WIN32)
    bool resources_ok = read_resources(handle, &module->bitmaps_, &module->version_, &module->has_version_, error);
#else
    bool resources_ok = read_resources(gau_path, &module->bitmaps_, &module->version_, &module->has_version_, error);
#endif
    // ModuleInit has not run yet, so linkage_ is cleared here as in the failures above.
    if (!resources_ok) {
        module->linkage_ = nullptr;
        return nullptr;
    }
    // Puts the bitmaps in order of id, whatever order the resources were found in. Module::bitmap
    // searches from the front and does not depend on this order.
    std::sort(module->bitmaps_.begin(), module->bitmaps_.end(),
              [](const ModuleBitmap& a, const ModuleBitmap& b) { return a.id < b.id; });

    // The last step, as nothing after it can fail: from here linkage_ stays set, and the
    // destructor answers this call with ModuleDeinit. Either function may be absent.
    if (module->linkage_->ModuleInit) module->linkage_->ModuleInit();
    return module;
}

Module::~Module() {
    // Must run before the library is unloaded, since both the function and Linkage lie inside it.
    if (linkage_ && linkage_->ModuleDeinit) linkage_->ModuleDeinit();
    if (handle_) {
#if defined(_WIN32)
        FreeLibrary(static_cast<HMODULE>(handle_));
#else
        dlclose(handle_);
#endif
    }
}

// Builds a new list on each call, of pointers to the module's own headers, which end with the
// Module. The first null pointer ends the table and at most 1024 are taken; without linkage_ the
// list is empty.
std::vector<GAUGEHDR*> Module::gauges() const {
    std::vector<GAUGEHDR*> table;
    if (!linkage_) return table;
    for (size_t i = 0; i < 1024 && linkage_->gauge_header_ptr[i]; ++i) table.push_back(linkage_->gauge_header_ptr[i]);
    return table;
}

// The name must match exactly, letter case included. Gauges without a name are skipped, and of two
// with the same name the first is returned.
GAUGEHDR* Module::gauge(const std::string& gauge_name) const {
    for (GAUGEHDR* header : gauges())
        if (header->gauge_name && gauge_name == header->gauge_name) return header;
    return nullptr;
}

// Returns the first bitmap with this id, or null. The same id can occur once per language, and the
// language is not considered. The pointer leads into bitmaps_, so it must not outlive the Module.
const ModuleBitmap* Module::bitmap(uint32_t id) const {
    for (const ModuleBitmap& b : bitmaps_)
        if (b.id == id) return &b;
    return nullptr;
}

}  // namespace gh
