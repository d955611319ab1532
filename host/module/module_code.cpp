/*
 * Loads a module's code through library_, then collects its bitmaps and version resource, either
 * from the parsed file or from the loaded library. modules_run_native_builds() picks the branch in
 * both methods, so on the library branch open must succeed before read_resources is called.
 */
#include "module/module_code.h"

#include "base/paths.h"
#include "os/files.h"

namespace gh {

bool ModuleCode::open(const std::string& gau_path, std::string* error, const std::string& native_dir) {
    std::string why;
    if (!modules_run_native_builds()) {
        if (!library_.open(gau_path, &why)) {
            *error = gau_path + ": cannot be loaded (" + why + ")";
            return false;
        }
        gau_path_ = gau_path;
        return true;
    }
    std::string stem = file_stem(gau_path);
    const std::string dir = native_dir.empty() ? native_module_dir() : native_dir;
    // Named as Windows would match it: "TARVO5.GAU" runs Tarvo5.so.
    const std::string spelt = native_code_path(gau_path, dir);
    std::string so_path = find_file_nocase(dir, file_name(spelt));
    // With no match the spelt path is tried anyway, so that a failure names the file that was
    // expected.
    if (so_path.empty()) so_path = spelt;
    if (!library_.open(so_path, &why)) {
        *error = gau_path + ": the native build of module " + stem + " cannot be loaded from " + so_path +
                 (why.empty() ? std::string() : " (" + why + ")");
        return false;
    }
    // Stored only after a successful load; read_resources puts it in front of its message.
    gau_path_ = gau_path;
    return true;
}

bool ModuleCode::read_resources(PeFile* pe, std::vector<RawResource>* out, std::string* error) const {
    if (modules_run_native_builds()) {
        // The data is moved, not copied: afterwards the chosen entries of pe no longer hold their
        // bytes.
        for (PeResource& r : pe->resources) {
            bool bitmap = r.type == kResourceTypeBitmap && r.id != kResourceNamed;
            bool version = r.type == kResourceTypeVersion && r.id == 1;
            if (bitmap || version) out->push_back({r.type, r.id, r.language, std::move(r.data)});
        }
        return true;
    }
    // One allowance for both calls, so it bounds the bitmaps and the version together.
    uint64_t bytes_left = resource_data_budget(pe->file_size);
    if (!add_library_resources(library_, kResourceTypeBitmap, &bytes_left, out) ||
        !add_library_resource(library_, kResourceTypeVersion, 1, &bytes_left, out)) {
        *error = gau_path_ + ": resource data adds up to more than the file's " + std::to_string(pe->file_size) +
                 " bytes (entries share their data)";
        return false;
    }
    return true;
}

}  // namespace gh
