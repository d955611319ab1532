#include "cli/panel_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "cli/option_warnings.h"
#include "describe/describe.h"
#include "describe/host_numbers.h"


namespace gh {

const char* const kPanelOptionsHelp =
    "  --set TOKEN=VALUE  set a host variable before the updates (repeatable), by number or\n"
    "                     name, e.g. --set 304=40 or --set left_tank_fuel_gal=40; the\n"
    "                     aircraft model leaves it at that value\n"
    "  --fail KEY         put a failure in force (repeatable), by number or name, e.g.\n"
    "                     --fail 20 or --fail electrical_panels\n"
    "  --select SEQ       current selection sequence, e.g. --select 24 (0: none)\n"
    "  --updates N        updates to run after placing the gauges (default 1; the first\n"
    "                     update puts every needle at its goal, later ones turn it at most\n"
    "                     max_degrees_per_tick each)\n"
    "  --frozen           hold the whole sim state: the aircraft model stands still (the\n"
    "                     clock runs on)\n"
    "  --night            draw at night: luminous elements lit by the panel lights\n"
    "                     (variable 10: on = warm light, off = dark), the rest darkened\n"
    "  --window N         the window [WindowNN] to use (default: render draws the first\n"
    "                     window with every open window over it at its position=,\n"
    "                     state prints every window)\n"
    "  --vc N             the virtual cockpit's section [VCockpitNN] instead (render draws it\n"
    "                     at its pixel_size on its Background_color)\n"
    "  --show IDENT       open the window with this ident first (repeatable)\n"
    "  --gauges DIR       folder of the .gau files (repeatable); modules are looked for in the\n"
    "                     panel file's folder, then these, then $TARVO_GAUGE_DIR, the\n"
    "                     program's folder and ../win32 beside it\n"
    "  --strict           stop at a warning of the panel file (they are printed on stderr\n"
    "                     as FILE:LINE: warning: ...)\n"
    "  --no-strict        load past warnings (the default, but for golden lists)\n";

bool take_panel_argument(const std::string& command, const std::string& arg, std::string* panel_path) {
    if (!arg.empty() && arg[0] == '-') {
        std::fprintf(stderr, "gaugehost %s: unknown option '%s' (see --help)\n", command.c_str(), arg.c_str());
        return false;
    }
    if (!panel_path->empty()) {
        std::fprintf(stderr, "gaugehost %s: one panel file at a time ('%s' is extra)\n", command.c_str(), arg.c_str());
        return false;
    }
    *panel_path = arg;
    return true;
}

int parse_panel_option(const std::string& command, const std::vector<std::string>& args, size_t* i,
                       PanelOptions* options) {
    const std::string& arg = args[*i];
    auto value = [&](std::string* out) {
        if (*i + 1 >= args.size()) {
            std::fprintf(stderr, "gaugehost %s: %s needs a value (see --help)\n", command.c_str(), arg.c_str());
            return false;
        }
        *out = args[++*i];
        return true;
    };
    if (int taken = parse_replay_option(command, args, i, &options->replay)) return taken;
    std::string v;
    long long n = 0;
    if (arg == "--set") {
        if (!value(&v)) return -1;
        int token = 0;
        double d = 0;
        if (!parse_token_value(v, &token, &d)) {
            std::fprintf(stderr,
                         "gaugehost %s: --set expects TOKEN=VALUE, e.g. 304=40 or left_tank_fuel_gal=40, got '%s'\n",
                         command.c_str(), v.c_str());
            return -1;
        }
        options->sets.push_back({token, d});
    } else if (arg == "--fail") {
        if (!value(&v)) return -1;
        int key = 0;
        if (!parse_failure_key(v, &key)) {
            std::fprintf(stderr, "gaugehost %s: --fail expects a failure key, e.g. 20 or electrical_panels, got '%s'\n",
                         command.c_str(), v.c_str());
            return -1;
        }
        options->fails.push_back(key);
    } else if (arg == "--select") {
        if (!value(&v)) return -1;
        if (!parse_integer(v, &n) || n < 0 || n > 0x7FFFFFFF) {
            std::fprintf(stderr, "gaugehost %s: --select expects a sequence number, got '%s'\n", command.c_str(),
                         v.c_str());
            return -1;
        }
        options->select = static_cast<int>(n);
    } else if (arg == "--updates") {
        if (!value(&v)) return -1;
        if (!parse_integer(v, &n) || n < 0 || n > 1000000) {
            std::fprintf(stderr, "gaugehost %s: --updates expects 0 to 1000000, got '%s'\n", command.c_str(),
                         v.c_str());
            return -1;
        }
        options->updates = static_cast<int>(n);
    } else if (arg == "--frozen") {
        options->frozen = true;
    } else if (arg == "--night") {
        options->night = true;
    } else if (arg == "--window") {
        if (!value(&v)) return -1;
        if (!parse_integer(v, &n) || n < 0 || n > 9999) {
            std::fprintf(stderr, "gaugehost %s: --window expects a window number NN, got '%s'\n", command.c_str(),
                         v.c_str());
            return -1;
        }
        options->window = static_cast<int>(n);
    } else if (arg == "--vc") {
        if (!value(&v)) return -1;
        if (!parse_integer(v, &n) || n < 0 || n > 9999) {
            std::fprintf(stderr, "gaugehost %s: --vc expects a section number NN of [VCockpitNN], got '%s'\n",
                         command.c_str(), v.c_str());
            return -1;
        }
        options->vc = static_cast<int>(n);
    } else if (arg == "--strict" || arg == "--no-strict") {
        options->strict = arg == "--strict";
    } else if (arg == "--show") {
        if (!value(&v)) return -1;
        if (!parse_integer(v, &n) || n < 0 || n > 0xFFFFFFFFLL) {
            std::fprintf(stderr, "gaugehost %s: --show expects a window ident, got '%s'\n", command.c_str(), v.c_str());
            return -1;
        }
        options->show.push_back(static_cast<uint32_t>(n));
    } else if (arg == "--gauges") {
        if (!value(&v)) return -1;
        options->gauge_dirs.push_back(v);
    } else {
        return 0;
    }
    return 1;
}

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
    if (options.replay.path.empty() && (options.replay.flight.interpolate || options.replay.flight.lenient))
        std::fprintf(stderr, "gaugehost %s: warning: --interpolate and --lenient act on a --replay, and none is given\n",
                     command.c_str());
    if (!options.replay.path.empty()) {
        std::shared_ptr<FlightReplay> replay = open_replay(command, options.replay);
        if (!replay) return nullptr;
        replay->apply(panel->sim());
        panel->sim().set_driver(replay);
    }
    for (int i = 0; i < options.updates; ++i) panel->update();
    return panel;
}


}  // namespace gh
