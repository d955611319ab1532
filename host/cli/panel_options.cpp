#include "cli/panel_options.h"

#include <cstdio>

#include "cli/option_warnings.h"
#include "describe/describe.h"


namespace gh {

void print_diagnostics(const std::vector<Diagnostic>& diagnostics, const Panel* panel) {
    for (const Diagnostic& d : diagnostics) std::fprintf(stderr, "%s\n", d.text().c_str());
    if (panel && panel->module_missing()) {
        std::string dirs;
        for (const std::string& dir : panel->module_search_dirs()) dirs += (dirs.empty() ? "" : ", ") + dir;
        std::fprintf(stderr, "gaugehost: note: modules are looked for in %s (--gauges DIR names another folder)\n",
                     dirs.c_str());
    }
}

std::unique_ptr<Panel> open_panel(const std::string& command, const PanelOptions& options, int* window_index,
                                  std::vector<Diagnostic>* diagnostics) {
    if (options.window >= 0 && options.vc >= 0) {
        std::fprintf(stderr, "gaugehost %s: --window and --vc name one section each; give one of them\n",
                     command.c_str());
        return nullptr;
    }
    PanelConfig config = read_panel_config(options.panel_path);
    auto panel = std::make_unique<Panel>();
    for (const std::string& dir : options.gauge_dirs) panel->add_gauge_dir(dir);
    std::string error;
    bool loaded = panel->load(config, &error);
    const std::vector<Diagnostic>& found = panel->diagnostics();
    bool stop = !loaded || (options.strict && !found.empty());
    if (diagnostics && !stop)
        *diagnostics = found;
    else
        print_diagnostics(found, panel.get());
    if (!loaded) return nullptr;
    if (stop) {
        std::fprintf(stderr, "gaugehost %s: %s: %zu %s, and --strict stops at warnings\n", command.c_str(),
                     options.panel_path.c_str(), found.size(), found.size() == 1 ? "warning" : "warnings");
        return nullptr;
    }
    *window_index = 0;
    if (options.window >= 0) {
        *window_index = panel->window_index(options.window);
        if (*window_index < 0) {
            std::fprintf(stderr, "gaugehost %s: %s has no %s\n", command.c_str(), options.panel_path.c_str(),
                         window_label(options.window).c_str());
            return nullptr;
        }
    }
    if (options.vc >= 0) {
        *window_index = panel->vcockpit_index(options.vc);
        if (*window_index < 0) {
            std::fprintf(stderr, "gaugehost %s: %s has no [VCockpit%02d]\n", command.c_str(),
                         options.panel_path.c_str(), options.vc);
            return nullptr;
        }
    }
    for (uint32_t ident : options.show) {
        const PanelWindow* w = panel->window_by_ident(ident);
        if (!w) {
            std::fprintf(stderr, "gaugehost %s: %s has no window with ident %u\n", command.c_str(),
                         options.panel_path.c_str(), ident);
            return nullptr;
        }
        if (!w->visible) panel->toggle_window(ident);
    }
    for (const std::string& warning : unread_option_warnings(*panel, options))
        std::fprintf(stderr, "gaugehost %s: %s\n", command.c_str(), warning.c_str());
    for (const auto& [token, value] : options.sets) panel->sim().hold(token, value);
    if (options.frozen) panel->sim().freeze();
    for (int key : options.fails) panel->sim().fail(key);
    panel->sim().select(options.select);
    for (int i = 0; i < options.updates; ++i) panel->update();
    return panel;
}


}  // namespace gh
