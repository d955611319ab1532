/*
 * Builds a list of placeable gauges by trying them out: each module file is loaded into a
 * temporary panel, its gauges are placed there one by one, and what the placed instances report is
 * copied into the catalog. With pictures asked for, the same instances are then rendered to PNG.
 * Lookups afterwards scan the finished list and load nothing.
 */
#include "serve/gauge_catalog.h"

#include <algorithm>

#include "base/name_match.h"
#include "base/paths.h"
#include "describe/describe.h"
#include "draw/png.h"
#include "draw/render.h"
#include "os/files.h"
#include "panel/gauge_uses.h"
#include "panel/lint.h"
#include "panel/panel.h"

namespace gh {
namespace {

// The .gau files of a folder, by name.
std::vector<std::string> modules_in(const std::string& folder) {
    std::vector<std::string> out;
    for (const std::string& name : files_with_extension(folder, ".gau")) out.push_back(folder + "/" + name);
    return out;
}

}  // namespace

GaugeCatalog GaugeCatalog::build(const std::vector<std::string>& folders, bool pictures) {
    GaugeCatalog catalog;
    for (const std::string& folder : folders) {
        for (const std::string& path : modules_in(folder)) {
            std::string stem = file_stem(path);
            bool seen = false;
            // The check runs before loading and failed modules are listed too, so a file that
            // cannot be read still hides one of the same name in a later folder.
            for (const CatalogModule& m : catalog.modules_) seen = seen || equal_nocase(m.name, stem);
            if (seen) continue;
            CatalogModule module{stem, path, ""};
            // A panel of its own, one window of one unit per pixel, that
            // places each gauge of the module at its default size.
            Panel panel;
            panel.search_first(folder);
            PanelWindowConfig window;
            window.size_mm_x = window.size_mm_y = 1024;
            std::string error;
            int index = panel.add_window(window, &error);
            std::vector<std::string> names;
            if (index >= 0) {
                std::string load_error;
                std::shared_ptr<Module> loaded = load_module(path, &load_error);
                if (!loaded) {
                    module.error = load_error;
                } else {
                    // A header without a name is passed over, as the name is what the placement
                    // below asks for.
                    for (GAUGEHDR* h : loaded->gauges())
                        if (h->gauge_name) names.push_back(h->gauge_name);
                    panel.add_module(loaded);  // the gauges below are placed from this load
                }
            }
            for (const std::string& gauge : names) {
                GaugePlacement p;
                p.module = stem;
                p.gauge = gauge;
                std::string why;
                GaugeInstance* g = panel.place(index, p, path, &why);
                // A gauge that cannot be placed gets no entry and its reason is dropped; the
                // picture step relies on entries and instances staying one to one.
                if (!g) continue;
                // Plain values are copied because the panel, and the instance with it, ends with
                // this pass of the loop.
                CatalogGauge c;
                c.module = g->module->name();
                c.gauge = gauge;
                c.width_units = g->pw;
                c.height_units = g->ph;
                c.native_w = g->native_w;
                c.native_h = g->native_h;
                c.variables = gauge_uses(*g->header).variables;
                c.window_button = window_button_gauge(c.module, c.gauge);
                catalog.gauges_.push_back(c);
            }
            if (pictures && !panel.instances().empty()) {
                panel.update();
                // This module's entries are the last ones in the list: with 40 entries and 3
                // instances, first is 37 and instances 0 to 2 fill entries 37 to 39.
                size_t first = catalog.gauges_.size() - panel.instances().size();
                RenderOptions options = render_options_for(panel, false);
                for (size_t i = 0; i < panel.instances().size(); ++i)
                    catalog.gauges_[first + i].png = encode_png(render_gauge(*panel.instances()[i], options));
            }
            catalog.modules_.push_back(module);
        }
    }
    return catalog;
}

const CatalogGauge* GaugeCatalog::find(const std::string& name) const {
    // Splits at the first '!', so "Tarvo5!SWland" gives "Tarvo5" and "SWland"; without one nothing
    // matches. The pointer returned is into gauges_ and lasts no longer than the catalog.
    size_t bang = name.find('!');
    if (bang == std::string::npos) return nullptr;
    std::string module = name.substr(0, bang), gauge = name.substr(bang + 1);
    for (const CatalogGauge& g : gauges_)
        if (equal_nocase(g.module, module) && equal_nocase(g.gauge, gauge)) return &g;
    return nullptr;
}

// The full names are gathered only after a miss; why is written only then and must not be null.
bool GaugeCatalog::has(const std::string& name, std::string* why) const {
    if (find(name)) return true;
    std::vector<std::string> names;
    for (const CatalogGauge& g : gauges_) names.push_back(g.name());
    std::vector<std::string> near = nearest_names(name, names);
    *why = "no module found has a gauge " + name + (near.empty() ? "" : " (nearest: " + names_list(near) + ")");
    return false;
}

}  // namespace gh
