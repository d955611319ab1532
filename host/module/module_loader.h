// Loading a gauge module the way the panel system does: bind the two exports
// by name, write the service table into ImportTable before anything else is
// called, then call the module's init routine. Bitmaps and the version come
// from the module's resources.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gauges.h"
#include "module/dib.h"
#include "module/pe_file.h"
#include "module/platform.h"

namespace gh {

struct ModuleBitmap {
    uint32_t id = 0;
    uint32_t language = 0;
    Dib dib;
};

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
    const ModuleBitmap* bitmap(uint32_t id) const;
    const VersionInfo& version() const { return version_; }
    bool has_version() const { return has_version_; }

  private:
    Module() = default;
    friend std::unique_ptr<Module> load_module(const std::string&, std::string*);

    std::string name_;
    std::string path_;
    std::unique_ptr<ModuleCode> code_;
    GAUGESLINKAGE* linkage_ = nullptr;
    GAUGESIMPORT* import_table_ = nullptr;
    std::vector<ModuleBitmap> bitmaps_;
    VersionInfo version_;
    bool has_version_ = false;
};

// Loads MODULE.gau. On Windows the DLL itself; natively the Linux build of
// the module of that name (<stem>.so beside this program, or in the folder
// that TARVO_MODULE_DIR names), with bitmaps and version read from the .gau.
// Returns nullptr and sets *error when the module can't be used; a module
// that fails a check is never started, so it is never stopped either.
std::unique_ptr<Module> load_module(const std::string& gau_path, std::string* error);

// Whether a gauge header of this version has the layout of our records.
bool gauge_header_version_known(UINT32 version);

}  // namespace gh
