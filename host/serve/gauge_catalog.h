// Every gauge a panel could place: the gauges of each module (.gau) in the
// folders a panel's search path names, in that order, a module's name found
// first standing for the others of that name. Per gauge its name as panel
// files write it, its default size in window units (the width the module
// gives, the height in the root bitmap's proportions), the variables it
// reads, whether its parameter is a window's ident, and, where asked for, its
// picture at its own size as the host draws it at the default state.
//
// The modules are loaded to read them and let go again, so that a .gau stays
// free to be built anew.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gh {

struct CatalogGauge {
    std::string module;  // the file's name without its extension: "Tarvo5"
    std::string gauge;   // as the module declares it: "SWland"
    int width_units = 0, height_units = 0;  // its size where a line gives none
    int native_w = 0, native_h = 0;         // its root bitmap
    std::vector<int> variables;             // tokens, in tree order
    bool window_button = false;             // its parameter is the ident of a window it shows and hides
    std::vector<uint8_t> png;               // its picture; empty unless asked for
    std::string name() const { return module + "!" + gauge; }
};

struct CatalogModule {
    std::string name;
    std::string path;
    std::string error;  // why it could not be read; "" when it was
};

class GaugeCatalog {
  public:
    // The modules of `folders`, each read once.
    static GaugeCatalog build(const std::vector<std::string>& folders, bool pictures);

    const std::vector<CatalogModule>& modules() const { return modules_; }
    const std::vector<CatalogGauge>& gauges() const { return gauges_; }
    // "Module!Gauge", letter case aside; nullptr when no module found has it.
    const CatalogGauge* find(const std::string& name) const;
    // Whether the name is a gauge found, with *why (and the nearest names) when not.
    bool has(const std::string& name, std::string* why) const;

  private:
    std::vector<CatalogModule> modules_;
    std::vector<CatalogGauge> gauges_;
};

}  // namespace gh
