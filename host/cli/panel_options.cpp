#include "cli/panel_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "base/geometry.h"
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
    "  --gauges DIR       folder of the .gau files (repeatable); modules are looked for in the\n"
    "                     panel file's folder, then these, then $TARVO_GAUGE_DIR, the\n"
    "                     program's folder and ../win32 beside it\n"
    "  --show IDENT       open the window with this ident first (repeatable): a number, or\n"
    "                     a name the panel file's ident= takes, e.g. RADIO_STACK_PANEL\n"
    "  --screen WxH       the simulator's screen in pixels, e.g. 1920x1080: every open window\n"
    "                     is drawn on it where its window_pos/window_size or position put it,\n"
    "                     the main panel (ident MAIN_PANEL, else the first open window) as wide\n"
    "                     as the screen unless its window_size says otherwise (default: the\n"
    "                     main panel's own size)\n"
    "  --strict           stop at a warning of the panel file (they are printed on stderr\n"
    "                     as FILE:LINE: warning: ...)\n"
    "  --no-strict        load past warnings (the default, but for golden lists)\n";

bool json_errors = false;

void echo_json_error(const std::string& text) {
    if (!json_errors) return;
    Json j = Json::object();
    j.set("error", text);
    std::printf("%s\n", j.dump(2).c_str());
    std::fflush(stdout);
}

void command_error(const std::string& command, const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, "gaugehost %s: %s\n", command.c_str(), text.c_str());
    echo_json_error(text);
}

void command_warning(const std::string& command, const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, "gaugehost %s: warning: %s\n", command.c_str(), text.c_str());
}

void json_errors_for(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--json") json_errors = true;
}

bool parse_show_option(const std::string& command, const std::string& v, PanelOptions* options) {
    // A number, or one of the names the panel file's ident= takes.
    long long n = window_ident_by_name(v);
    if (n < 0 && (!parse_integer(v, &n) || n < 0 || n > 0xFFFFFFFFLL)) {
        command_error(command, "--show expects a window ident, a number or a name such as RADIO_STACK_PANEL, got '" +
                                   v + "'");
        return false;
    }
    options->show.push_back(static_cast<uint32_t>(n));
    return true;
}

bool parse_screen_option(const std::string& command, const std::string& v, PanelOptions* options) {
    ScreenSize size;
    if (!parse_screen_size(v, &size)) {
        command_error(command, "--screen expects WIDTHxHEIGHT in pixels, e.g. 1920x1080 (at most " + drawing_limit_text() +
                                   "), got '" + v + "'");
        return false;
    }
    options->screen = size;
    return true;
}

bool take_panel_argument(const std::string& command, const std::string& arg, std::string* panel_path) {
    if (!arg.empty() && arg[0] == '-') {
        command_error(command, "unknown option '" + arg + "' (see --help)");
        return false;
    }
    if (!panel_path->empty()) {
        command_error(command, "one panel file at a time ('" + arg + "' is extra)");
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
            command_error(command, arg + " needs a value (see --help)");
            return false;
        }
        *out = args[++*i];
        return true;
    };
    std::string v;
    long long n = 0;
    if (arg == "--set") {
        if (!value(&v)) return -1;
        int token = 0;
        double d = 0;
        std::string why;
        if (!parse_token_value(v, &token, &d, &why)) {
            command_error(command, "--set " + v + ": " + why);
            return -1;
        }
        options->sets.push_back({token, d});
    } else if (arg == "--fail") {
        if (!value(&v)) return -1;
        int key = 0;
        std::string why;
        if (!parse_failure_key(v, &key, &why)) {
            command_error(command, "--fail " + v + ": " + why);
            return -1;
        }
        options->fails.push_back(key);
    } else if (arg == "--select") {
        if (!value(&v)) return -1;
        if (!parse_integer(v, &n) || n < 0 || n > 0x7FFFFFFF) {
            command_error(command, "--select expects a sequence number, got '" + v + "'");
            return -1;
        }
        options->select = static_cast<int>(n);
    } else if (arg == "--updates") {
        if (!value(&v)) return -1;
        if (!parse_integer(v, &n) || n < 0 || n > 1000000) {
            command_error(command, "--updates expects 0 to 1000000, got '" + v + "'");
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
            command_error(command, "--window expects a window number NN, got '" + v + "'");
            return -1;
        }
        options->window = static_cast<int>(n);
    } else if (arg == "--vc") {
        if (!value(&v)) return -1;
        if (!parse_integer(v, &n) || n < 0 || n > 9999) {
            command_error(command, "--vc expects a section number NN of [VCockpitNN], got '" + v + "'");
            return -1;
        }
        options->vc = static_cast<int>(n);
    } else if (arg == "--strict" || arg == "--no-strict") {
        options->strict = arg == "--strict";
    } else if (arg == "--show") {
        if (!value(&v)) return -1;
        return parse_show_option(command, v, options) ? 1 : -1;
    } else if (arg == "--screen") {
        if (!value(&v)) return -1;
        return parse_screen_option(command, v, options) ? 1 : -1;
    } else if (arg == "--gauges") {
        if (!value(&v)) return -1;
        options->gauge_dirs.push_back(v);
    } else {
        return 0;
    }
    return 1;
}

void print_diagnostics(const std::vector<Diagnostic>& diagnostics, const Panel* panel) {
    std::fflush(stdout);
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
        command_error(command, "--window and --vc name one section each; give one of them");
        return nullptr;
    }
    PanelConfig config = read_panel_config(options.panel_path);
    auto panel = std::make_unique<Panel>();
    for (const std::string& dir : options.gauge_dirs) panel->add_gauge_dir(dir);
    panel->set_screen(options.screen);
    std::string error;
    bool loaded = panel->load(config, &error);
    const std::vector<Diagnostic>& found = panel->diagnostics();
    const size_t warnings = count_warnings(found);
    bool stop = !loaded || (options.strict && warnings > 0);
    if (diagnostics && !stop)
        *diagnostics = found;
    else
        print_diagnostics(found, panel.get());
    if (!loaded) {
        echo_json_error(error);
        return nullptr;
    }
    if (stop) {
        command_error(command, options.panel_path + ": " + std::to_string(warnings) +
                                   (warnings == 1 ? " warning" : " warnings") + ", and --strict stops at warnings");
        return nullptr;
    }
    *window_index = 0;
    if (options.window >= 0) {
        *window_index = panel->window_index(options.window);
        if (*window_index < 0) {
            command_error(command, options.panel_path + " has no " + window_label(options.window));
            return nullptr;
        }
    }
    if (options.vc >= 0) {
        *window_index = panel->vcockpit_index(options.vc);
        if (*window_index < 0) {
            command_error(command, options.panel_path + " has no " + window_label(options.vc, "VCockpit"));
            return nullptr;
        }
    }
    for (uint32_t ident : options.show) {
        const PanelWindow* w = panel->window_by_ident(ident);
        if (!w) {
            command_error(command, options.panel_path + " has no window with ident " + std::to_string(ident));
            return nullptr;
        }
        if (!w->visible) panel->toggle_window(ident);
    }
    for (const std::string& warning : unread_option_warnings(*panel, options)) command_warning(command, warning);
    for (const auto& [token, value] : options.sets) {
        const std::string outside = value_outside_range(token, value);
        if (!outside.empty()) command_warning(command, "--set " + variable_label(token) + ": " + outside);
    }
    for (const auto& [token, value] : options.sets) panel->sim().hold(token, value);
    if (options.frozen) panel->sim().freeze();
    for (int key : options.fails) panel->sim().fail(key);
    panel->sim().select(options.select);
    for (int i = 0; i < options.updates; ++i) panel->update();
    return panel;
}


}  // namespace gh
