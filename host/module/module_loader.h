// Loading a gauge module the way the panel system does: check that the file
// is a 32-bit gauge DLL, bind the two exports by name, write the service table
// into ImportTable before anything else is called, then call the module's init
// routine. Bitmaps and the version come from the module's resources; bitmaps
// are checked at load and decoded when they are first drawn.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "gauges.h"
#include "module/dib.h"
#include "module/module_code.h"
#include "module/pe_file.h"
#include "os/files.h"

namespace gh {

// A bitmap of a module: its header as checked at load, and its resource data,
// decoded when Module::pixels first asks for it.
struct ModuleBitmap {
    uint32_t id = 0;
    uint32_t language = 0;
    int width = 0, height = 0;
    int bits_per_pixel = 0;
    uint32_t palette_entries = 0;
    std::vector<uint8_t> data;  // BITMAPINFOHEADER, palette, pixels, as stored
};

// The most pixels that a module keeps decoded at once: the bitmaps used least
// recently make way for the next. A bitmap larger than this is refused at load.
inline constexpr uint64_t kModuleDecodedPixels = uint64_t(1) << 24;

class Module {
  public:
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const std::string& name() const { return name_; }  // file name without extension
    const std::string& path() const { return path_; }
    GAUGESLINKAGE* linkage() const { return linkage_; }
    GAUGESIMPORT* import_table() const { return import_table_; }
    std::vector<GAUGEHDR*> gauges() const;             // table order, up to the NULL entry
    GAUGEHDR* gauge(const std::string& gauge_name) const;  // letter case aside; nullptr if none
    const std::vector<ModuleBitmap>& bitmaps() const { return bitmaps_; }  // by id
    const ModuleBitmap* bitmap(uint32_t id) const;                         // nullptr if none
    // The decoded pixels of a bitmap, decoded on first use; nullptr if none.
    // The drawing's threads may ask at once.
    std::shared_ptr<const Dib> pixels(uint32_t id) const;
    uint64_t decoded_pixels() const { return decoded_pixels_; }  // what the module holds decoded now
    const VersionInfo& version() const { return version_; }
    bool has_version() const { return has_version_; }

  private:
    Module() = default;
    friend std::unique_ptr<Module> load_module(const std::string&, std::string*, const std::string&);

    std::string name_;
    std::string path_;
    std::unique_ptr<ModuleCode> code_;
    GAUGESLINKAGE* linkage_ = nullptr;
    GAUGESIMPORT* import_table_ = nullptr;
    std::vector<ModuleBitmap> bitmaps_;
    VersionInfo version_;
    bool has_version_ = false;
    // Decoded bitmaps, the most recently used first.
    struct Decoded {
        uint32_t id;
        std::shared_ptr<const Dib> dib;
    };
    mutable std::list<Decoded> decoded_;
    mutable std::unordered_map<uint32_t, std::list<Decoded>::iterator> decoded_by_id_;
    mutable uint64_t decoded_pixels_ = 0;
    mutable std::mutex decoded_mutex_;
};

// Loads MODULE.gau. The file must be a PE32 i386 DLL that exports ImportTable
// and Linkage before any code runs: on Windows the DLL itself is then loaded;
// natively the Linux build of the module of that name (<stem>.so beside this
// program, or in the folder that TARVO_MODULE_DIR names), with bitmaps and
// version read from the .gau. Returns nullptr and sets *error ("PATH: what is
// wrong") when the module can't be used; a module that fails a check is never
// started, so it is never stopped either.
// native_dir: where the native build is looked for first (see ModuleCode::open).
std::unique_ptr<Module> load_module(const std::string& gau_path, std::string* error, const std::string& native_dir = "");

// Whether a gauge header of this version has the layout of our records.
bool gauge_header_version_known(UINT32 version);

}  // namespace gh
