#include <cstdio>

#include "cli/commands.h"
#include "describe/describe.h"
#include "cli/panel_options.h"

namespace gh {

int command_state(const std::vector<std::string>& args) {
    PanelOptions options;
    bool json = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::printf(
                "usage: gaugehost state PANEL.cfg [--json] [options]\n"
                "\n"
                "Loads the panel file, places its gauges, runs the updates and prints, per placed\n"
                "gauge, each element in tree order: its kind, value, needle angle in degrees (from\n"
                "straight up, clockwise positive) and goal, icon state (and whether it has a\n"
                "bitmap), slider offset in pixels, text and highlighted range, whether it is drawn\n"
                "and the failure acting on it. With --window (or --vc) only that section's gauges.\n"
                "The sections of a virtual cockpit are listed after the windows, and the gauges\n"
                "the load skipped after the placed ones, with why.\n"
                "\n"
                "What the load found wrong goes to stderr as FILE:LINE: warning: ..., or with\n"
                "--json into the list 'warnings' (each with file, line, severity, what).\n"
                "\n"
                "  --json             print JSON instead of text\n"
                "%s%s",
                kPanelOptionsHelp, kReplayOptionsHelp);
            return 0;
        }
        int taken = parse_panel_option("state", args, &i, &options);
        if (taken < 0) return 2;
        if (taken > 0) continue;
        if (arg == "--json") {
            json = true;
        } else if (!take_panel_argument("state", arg, &options.panel_path)) {
            return 2;
        }
    }
    if (options.panel_path.empty()) {
        std::fprintf(stderr, "usage: gaugehost state PANEL.cfg [--json] [options] (see --help)\n");
        return 2;
    }
    binary_stdout();
    int window = 0;
    // With --json the warnings go into the JSON instead of onto stderr.
    std::vector<Diagnostic> warnings;
    auto panel = open_panel("state", options, &window, json ? &warnings : nullptr);
    if (!panel) return 1;
    int only = options.window >= 0 || options.vc >= 0 ? window : -1;
    std::string text = json ? describe_state_with_warnings(*panel, only).dump(2) + "\n"
                            : describe_panel_state_text(*panel, only);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

}  // namespace gh
