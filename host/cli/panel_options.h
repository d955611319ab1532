// What the panel options (cli/options.h) ask of a panel: which panel, what to
// change in the sim state before the updates, how many updates; and the
// loading of a panel with them, which `render`, `state`, `vars` and `golden`
// share.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "cli/replay_options.h"
#include "base/numbers.h"
#include "os/files.h"
#include "draw/render.h"
#include "panel/panel.h"

namespace gh {

struct PanelOptions {
    std::string panel_path;
    std::vector<std::pair<int, double>> sets;
    std::vector<int> fails;
    int select = 0;
    int updates = 1;
    bool updates_given = false;  // --updates was on the command line
    bool frozen = false;  // the aircraft model stands still
    bool night = false;
    int window = -1;  // NN of [WindowNN]; -1: the first window (render: the screen)
    int vc = -1;      // NN of [VCockpitNN]; -1: none
    bool strict = false;  // a warning of the load stops it
    std::vector<uint32_t> show;  // window idents to open before the updates
    std::vector<std::string> gauge_dirs;
    std::optional<ScreenSize> screen;  // --screen WxH; nullopt: the main panel's size
    ReplayOptions replay;  // a flight replayed from before the updates
};

// Loads the panel, applies the options and runs the updates. nullptr on error
// (message on stderr). *window_index is the window the options name. What the
// load found goes to stderr, or, where `diagnostics` is given, is handed back
// there instead; with --strict a warning stops the load (on stderr either way).
std::unique_ptr<Panel> open_panel(const std::string& command, const PanelOptions& options, int* window_index,
                                  std::vector<Diagnostic>* diagnostics = nullptr);

// One line each on stderr; then, when a module was not found, where modules
// were looked for.
void print_diagnostics(const std::vector<Diagnostic>& diagnostics, const Panel* panel);

// What a command says when it stops: "gaugehost COMMAND: text" on stderr, and,
// once json_errors_for has found --json among its arguments, {"error": text}
// on stdout too. Standard output is flushed first, so that the two streams
// read together keep their order.
void command_error(const std::string& command, const std::string& text);
void command_warning(const std::string& command, const std::string& text);  // "...: warning: text"
void echo_json_error(const std::string& text);                               // the JSON alone
void json_errors_for(const std::vector<std::string>& args);

}  // namespace gh
