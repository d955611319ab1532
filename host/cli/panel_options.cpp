/*
 * Turns parsed panel options into a loaded and updated Panel, and words what goes wrong on the
 * way. open_panel loads first, then resolves the window options, prepares the sim state, attaches
 * a replay and runs the updates last. A stop goes through command_error, a doubt through
 * command_warning. json_errors_for has to run before the first error, because it sets the flag
 * that adds the JSON copy on stdout.
 */
#include "cli/panel_options.h"

#include <cstdio>

#include "cli/option_warnings.h"
#include "describe/describe.h"
#include "describe/host_numbers.h"


namespace gh {
namespace {

// Set by json_errors_for and not cleared again, so it holds for the rest of the process.
bool json_errors = false;

}  // namespace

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

// Compares the raw arguments with the exact word, so it needs no parsed command line and can run
// before the parser.
void json_errors_for(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--json") json_errors = true;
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
    // Folders and screen size go in before load, so that the load already has them.
    for (const std::string& dir : options.gauge_dirs) panel->add_gauge_dir(dir);
    panel->set_screen(options.screen);
    std::string error;
    bool loaded = panel->load(config, &error);
    const std::vector<Diagnostic>& found = panel->diagnostics();
    const size_t warnings = count_warnings(found);  // notes pass --strict
    // A failed load stops in any case; under --strict one warning is enough. On a stop the
    // findings are printed even when the caller passed `diagnostics`, which then stays untouched.
    bool stop = !loaded || (options.strict && warnings > 0);
    if (diagnostics && !stop)
        *diagnostics = found;
    else
        print_diagnostics(found, panel.get());
    // The load's own error text goes to the JSON alone; stderr has the findings printed above.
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
        // The options carry section numbers NN, while *window_index is a position in
        // panel->windows(). When the section does not exist it is left negative, so a caller must
        // test the returned pointer before using it.
        if (*window_index < 0) {
            command_error(command, options.panel_path + missing_window_text(config, options.window));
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
        // The lookup gives a pointer into panel->windows(), so its distance from data() is the
        // window's index. Going back through windows() by that index yields the element that
        // set_window_open takes.
        const PanelWindow* w = panel->window_by_ident(ident);
        if (!w) {
            command_error(command, options.panel_path + " has no window with ident " + std::to_string(ident));
            return nullptr;
        }
        // On top of those opened before it.
        panel->set_window_open(panel->windows()[static_cast<size_t>(w - panel->windows().data())], true);
    }
    for (const std::string& warning : unread_option_warnings(*panel, options)) command_warning(command, warning);
    // Past its end a value still stands: a designer may want to see what a gauge does there.
    for (const auto& [token, value] : options.sets) {
        const std::string outside = value_outside_range(token, value);
        if (!outside.empty()) command_warning(command, "--set " + variable_label(token) + ": " + outside);
    }
    // Held values, freeze, failures and selection are in place before the replay and the updates,
    // so the first update already works with them.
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
        // Applied once by hand before the replay becomes the driver, so the sim state has taken it
        // up even when options.updates is 0 and the loop below does not run.
        replay->apply(panel->sim());
        panel->sim().set_driver(replay);
    }
    for (int i = 0; i < options.updates; ++i) panel->update();
    return panel;
}


}  // namespace gh
