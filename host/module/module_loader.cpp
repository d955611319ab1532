/*
 * Turns a path to a gauge module into a started Module and then serves its gauges and bitmaps.
 * load_module first judges the file from its bytes, then opens the code, checks the two exports,
 * the gauge headers and the resources, and last of all writes the service table and calls
 * ModuleInit. The Module object is created after the last check, so a refused module never reaches
 * the destructor that calls ModuleDeinit. Afterwards bitmap() depends on the order by id that
 * take_resources leaves, and pixels() keeps its cache of decoded bitmaps under a mutex.
 */
#include "module/module_loader.h"

#include <algorithm>

#include "base/name_match.h"
#include "base/paths.h"
#include "module/bytes.h"
#include "module/services.h"

namespace gh {
namespace {

// The longest gauge table read: far beyond any real module.
constexpr size_t kMaxGauges = 1024;
// The longest import table walked.
constexpr int kMaxImports = 64;

// Copies pointers, not records: the headers stay in the module's own memory. The walk ends at the
// first null entry, and the bound is tested before the entry is read.
std::vector<GAUGEHDR*> gauge_table(const GAUGESLINKAGE* linkage) {
    std::vector<GAUGEHDR*> table;
    for (size_t i = 0; i < kMaxGauges && linkage->gauge_header_ptr[i]; ++i) table.push_back(linkage->gauge_header_ptr[i]);
    return table;
}

// The service table's entry of an import table: the one with id 0x0F; the
// walk ends at id 0.
GAUGESIMPORT_ENTRY* service_entry(GAUGESIMPORT* table) {
    // The named member is taken as element 0 of a run of entries that goes on behind it in memory,
    // so the later ones are reached by index.
    GAUGESIMPORT_ENTRY* entry = &table->PANELSentry;
    for (int i = 0; i < kMaxImports && entry[i].fnID != 0; ++i)
        if (entry[i].fnID == PANELS_MODULE_ID) return &entry[i];
    return nullptr;
}

// Whether a PE file is a gauge module's DLL: 32-bit, for i386, a DLL, with
// both exports.
bool check_gauge_file(const std::string& gau_path, const PeFile& pe, std::string* error) {
    // Stays empty while nothing is wrong. The tests form one chain, so the message names the first
    // mismatch: a 64-bit DLL is reported as PE32+, whatever its machine and exports.
    std::string wrong;
    if (!pe.pe32)
        wrong = "a 64-bit (PE32+) image, not a 32-bit gauge module";
    else if (pe.machine != kMachineI386)
        wrong = "built for machine " + bytes::hex(pe.machine) + ", not i386 (" + bytes::hex(kMachineI386) + ")";
    else if (!pe.dll)
        wrong = "an executable, not a DLL";
    else if (!pe.find_export("ImportTable") || !pe.find_export("Linkage"))
        wrong = std::string("exports no ") +
                (pe.find_export("ImportTable") ? "Linkage" : pe.find_export("Linkage") ? "ImportTable" : "ImportTable and Linkage") +
                ": not a gauge module";
    if (wrong.empty()) return true;
    *error = gau_path + ": " + wrong;
    return false;
}

// Checks the resources that the platform read; bitmaps keep their data, to be
// decoded when they are first drawn.
bool take_resources(const std::string& gau_path, std::vector<RawResource>& resources,
                    std::vector<ModuleBitmap>* bitmaps, VersionInfo* version, bool* has_version, std::string* error) {
    // Resources of other types are passed over. The list is not const because each bitmap's bytes
    // are moved out of it.
    for (RawResource& r : resources) {
        if (r.type == kResourceTypeBitmap) {
            std::string check_error;
            auto header = check_dib(r.data.data(), r.data.size(), &check_error);
            const std::string where = gau_path + ": bitmap " + std::to_string(r.id) + ": ";
            if (!header) {
                *error = where + check_error;
                return false;
            }
            // Widened before multiplying, because 65536 x 65536 would overflow an int. 4096 x 4096
            // is exactly 16777216 pixels, the limit, and still passes. pixels() counts on this
            // check: a bitmap that passes fits once the cache is empty.
            if (uint64_t(header->width) * uint64_t(header->height) > kModuleDecodedPixels) {
                *error = where + std::to_string(header->width) + " x " + std::to_string(header->height) +
                         " pixels, more than the " + std::to_string(kModuleDecodedPixels) +
                         " that this host holds decoded for a module";
                return false;
            }
            bitmaps->push_back({r.id, r.language, header->width, header->height, header->bits_per_pixel,
                                header->palette_entries, std::move(r.data)});
        } else if (r.type == kResourceTypeVersion) {
            std::string version_error;
            auto parsed = parse_version_resource(r.data, &version_error);
            if (!parsed) {
                *error = gau_path + ": version resource: " + version_error;
                return false;
            }
            *version = std::move(*parsed);
            *has_version = true;
        }
    }
    // bitmap() searches by halves and needs this order. The sort is stable, so where one id occurs
    // in several languages, the first in resource order stays first and is the one found.
    std::stable_sort(bitmaps->begin(), bitmaps->end(),
                     [](const ModuleBitmap& a, const ModuleBitmap& b) { return a.id < b.id; });
    return true;
}

}  // namespace

// Lists single values rather than a range, so a number between two known versions is refused too.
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

std::unique_ptr<Module> load_module(const std::string& gau_path, std::string* error, const std::string& native_dir) {
    std::string scratch;
    // With a string of its own to write to, the code below can set *error without testing for a
    // caller that passed null.
    if (!error) error = &scratch;
    // What the file is, before any of its code (or of its native build) is loaded.
    std::optional<PeFile> pe = read_pe_file(gau_path, error);
    if (!pe || !check_gauge_file(gau_path, *pe, error)) return nullptr;
    auto code = std::make_unique<ModuleCode>();
    if (!code->open(gau_path, error, native_dir)) return nullptr;
    auto* import_table = static_cast<GAUGESIMPORT*>(code->symbol("ImportTable"));
    auto* linkage = static_cast<GAUGESLINKAGE*>(code->symbol("Linkage"));
    if (!import_table || !linkage) {
        *error = gau_path + ": not a gauge module (exports ImportTable and Linkage are missing)";
        return nullptr;
    }
    if (linkage->ModuleID != GAUGE_MODULE_ID) {
        *error = gau_path + ": Linkage has module id " + std::to_string(linkage->ModuleID) +
                 ", not a gauge module's 0x13";
        return nullptr;
    }
    // Records of another layout would be misread: every header must carry a
    // version whose layout this host knows.
    for (GAUGEHDR* header : gauge_table(linkage)) {
        if (!gauge_header_version_known(header->gauge_header_version)) {
            *error = gau_path + ": gauge " + (header->gauge_name ? header->gauge_name : "(unnamed)") +
                     " has header version " + std::to_string(header->gauge_header_version) +
                     ", which this host does not read";
            return nullptr;
        }
    }
    // Found here but filled in at the very end, so a module refused in between never receives the
    // service table.
    GAUGESIMPORT_ENTRY* services = service_entry(import_table);
    if (!services) {
        *error = gau_path + ": ImportTable asks for no service table (no entry with id 0x0F)";
        return nullptr;
    }
    std::vector<RawResource> resources;
    std::vector<ModuleBitmap> bitmaps;
    VersionInfo version;
    bool has_version = false;
    if (!code->read_resources(&*pe, &resources, error) ||
        !take_resources(gau_path, resources, &bitmaps, &version, &has_version, error))
        return nullptr;

    // The constructor is private and open to this function as a friend; std::make_unique could not
    // call it.
    std::unique_ptr<Module> module(new Module());
    module->name_ = file_stem(gau_path);
    module->path_ = gau_path;
    // Moving the pointer leaves the ModuleCode object where it is, so the two export pointers
    // looked up through it stay good.
    module->code_ = std::move(code);
    module->linkage_ = linkage;
    module->import_table_ = import_table;
    module->bitmaps_ = std::move(bitmaps);
    module->version_ = std::move(version);
    module->has_version_ = has_version;
    // The service table goes in before the module's first call.
    services->fnptr = service_table();
    // Both routines are optional: a null ModuleInit or ModuleDeinit is skipped.
    if (linkage->ModuleInit) linkage->ModuleInit();
    return module;
}

Module::~Module() {
    // The body runs before the members are destroyed, so code_ still holds the module's code
    // during this call.
    if (linkage_->ModuleDeinit) linkage_->ModuleDeinit();
}

std::vector<GAUGEHDR*> Module::gauges() const { return gauge_table(linkage_); }

GAUGEHDR* Module::gauge(const std::string& gauge_name) const {
    // As the simulator matches them: without regard to case, the exact
    // spelling first where two gauges differ only in case.
    GAUGEHDR* other = nullptr;
    for (GAUGEHDR* header : gauges()) {
        if (!header->gauge_name) continue;
        if (gauge_name == header->gauge_name) return header;
        // Keeps the first match without case and goes on, since an exact one may follow. With
        // gauges "Alt" and "ALT", asking for "ALT" gives the second and "alt" the first.
        if (!other && equal_nocase(gauge_name, header->gauge_name)) other = header;
    }
    return other;
}

const ModuleBitmap* Module::bitmap(uint32_t id) const {
    // Finds the first bitmap whose id is not below the wanted one, which may be a higher id or the
    // end; hence the test that follows.
    auto it = std::lower_bound(bitmaps_.begin(), bitmaps_.end(), id,
                               [](const ModuleBitmap& b, uint32_t wanted) { return b.id < wanted; });
    return it != bitmaps_.end() && it->id == id ? &*it : nullptr;
}

std::shared_ptr<const Dib> Module::pixels(uint32_t id) const {
    // Held during decoding as well, so two threads that ask for the same bitmap decode it once.
    // The shared pointer keeps a caller's pixels alive after the cache has dropped them.
    std::lock_guard<std::mutex> lock(decoded_mutex_);
    if (auto found = decoded_by_id_.find(id); found != decoded_by_id_.end()) {
        // splice relinks the list node without invalidating iterators, so the one stored in
        // decoded_by_id_ needs no update.
        decoded_.splice(decoded_.begin(), decoded_, found->second);  // now the most recent
        return found->second->dib;
    }
    const ModuleBitmap* b = bitmap(id);
    if (!b) return nullptr;
    // Checked at load: it decodes, and it fits in the budget on its own.
    auto dib = decode_dib(b->data.data(), b->data.size(), nullptr);
    if (!dib) return nullptr;
    const uint64_t size = uint64_t(b->width) * uint64_t(b->height);
    // Drops bitmaps from the least recently used end until the new one fits. With one of 4000 x
    // 4000 held, asking for 1000 x 1000 makes 17000000, over 16777216, so the old one goes first.
    while (!decoded_.empty() && decoded_pixels_ + size > kModuleDecodedPixels) {
        // A reference into the list: its size and id must be read before pop_back destroys the
        // node.
        const Decoded& oldest = decoded_.back();
        decoded_pixels_ -= uint64_t(oldest.dib->width) * uint64_t(oldest.dib->height);
        decoded_by_id_.erase(oldest.id);
        decoded_.pop_back();
    }
    decoded_.push_front({id, std::make_shared<const Dib>(std::move(*dib))});
    decoded_by_id_[id] = decoded_.begin();
    decoded_pixels_ += size;
    return decoded_.front().dib;
}

}  // namespace gh
