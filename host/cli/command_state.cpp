// state: what every placed gauge of a panel shows, as text or JSON.
#include <cstdio>

#include "cli/commands.h"
#include "cli/panel_options.h"
#include "cli/sim_options.h"
#include "describe/describe.h"

namespace gh {
namespace {

// Opens the panel, runs its updates and prints one description of the result. Without --sim the
// updates are left to open_panel; with it they run here, after the link is up. Failing to open or
// to link returns 1 before any state is printed.
int run_state(const CommandLine& line) {
    const PanelOptions options = panel_options_of(line);
    const bool json = line.json;
    binary_stdout();
    int window = 0;
    // With --json the warnings go into the JSON instead of onto stderr.
    std::vector<Diagnostic> warnings;
    // With --sim the updates run once the simulator's values came.
    PanelOptions before = options;
    if (!line.sim.empty()) before.updates = 0;
    auto panel = open_panel("state", before, &window, json ? &warnings : nullptr);
    if (!panel) return 1;
    // Declared outside the block so that the link lasts until the state has been described, not
    // just until the updates are done.
    std::unique_ptr<PanelLink> linked;
    if (!line.sim.empty()) {
        linked = link_panel("state", line, *panel);
        if (!linked) return 1;
        // The count comes from options, because the copy in before was set to 0 to hold the
        // updates back.
        for (int i = 0; i < options.updates; ++i) panel->update();
    }
    // -1 stands for every section. When --window or --vc was given, this is the index that
    // open_panel found, so 0 means the first section alone.
    int only = options.window >= 0 || options.vc >= 0 ? window : -1;
    // The line end is added for JSON only; the text description is printed just as it is returned.
    std::string text = json ? describe_state_with_warnings(*panel, only).dump(2) + "\n"
                            : describe_panel_state_text(*panel, only);
    // Written by length and not as a format, so a percent sign in a gauge's text comes out
    // unchanged.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

}  // namespace

// One row object, built at the first call and returned by reference, so that commands which take
// it share the same switch and help text.
const Option& json_option() {
    static const Option row = {"--json", nullptr, "print JSON instead of text",
                               set_switch<&CommandLine::json>};
    return row;
}

// Joins its single own option with the shared rows for panels, replay and the simulator link.
// Exactly one panel file is taken.
const CommandSpec& state_command() {
    static const CommandSpec spec = {
        "state", "PANEL.cfg [--json] [options]", "print what every placed gauge of a panel shows",
        "Loads the panel file, places its gauges, runs the updates and prints every host\n"
        "variable by name with its value ('variables'), then, per placed gauge, each\n"
        "element in tree order: its kind, value, needle angle in degrees (from\n"
        "straight up, clockwise positive) and goal, icon state (and whether it has a\n"
        "bitmap), slider offset in pixels, text and highlighted range, whether it is drawn\n"
        "and the failure acting on it. With --window (or --vc) only that section's gauges.\n"
        "The sections of a virtual cockpit are listed after the windows, and the gauges\n"
        "the load skipped after the placed ones, with why.\n"
        "\n"
        "What the load found wrong goes to stderr as FILE:LINE: warning: ..., or with\n"
        "--json into the list 'warnings' (each with file, line, severity, what). With\n"
        "--json every key is there in every state (empty lists where there is nothing),\n"
        "and what stops the command is also {\"error\": \"...\"} on stdout.\n"
        "\n"
        "With --sim HOST:PORT the gauges read a running simulator: the command waits for its\n"
        "first full set of values (at most " + std::to_string(kFirstValuesSeconds) + " s, else an error and exit 1), then runs the\n"
        "updates and prints the state as above.\n",
        option_rows({{json_option()}, panel_option_rows(), replay_option_rows(), sim_option_rows()}),
        "panel file", 1, 1, run_state};
    return spec;
}

}  // namespace gh
