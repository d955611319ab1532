// serve: its option rows and help; the server itself is
// serve/http_server.cpp.
#include <cstdio>

#include "base/numbers.h"
#include "cli/commands.h"
#include "serve/api.h"
#include "serve/http_server.h"
#include "serve/session.h"

namespace gh {
namespace {

// The ports --port takes; 0 is any free one.
constexpr long long kMostPort = 65535;

int run_serve(const CommandLine& line) {
    ServeConfig config;
    config.panel_path = line.operands[0];
    config.gauge_dirs = line.gauge_dirs;
    if (line.bind) config.address = *line.bind;
    if (line.port) config.port = *line.port;
    config.open = line.open;
    return run_preview_server(config);
}

}  // namespace

const CommandSpec& serve_command() {
    static const CommandSpec spec = {
        "serve", "PANEL.cfg [--port N] [--bind ADDR] [--open] [--gauges DIR]",
        "a live preview in the browser: fly the panel, edit its file and see it follow",
        "A live preview of the panel in the browser: the host runs the panel in real time\n"
        "(" + std::to_string(kUpdatesPerSecond) + " updates a second) and the page shows each frame that changed. Fly it with the\n"
        "mouse: presses, drags and holds go through the gauges' mouse lists as in the\n"
        "simulator. The side panel sets variables, failures, the selection, night and panel\n"
        "lights, pauses, steps and speeds the updates, opens and closes windows, shows the\n"
        "event log, and switches on overlays of the click areas, needle calibration and\n"
        "element boxes. When the panel file, a background bitmap or a .gau changes on disk,\n"
        "the panel is loaded anew (the sim state kept); a file that does not load shows its\n"
        "messages on the page, and the last good panel stays. Ctrl-C stops the server.\n",
        {
            {"--port", "N",
             "the port (default " + std::to_string(kDefaultServePort) + "; 0: any free port, printed at start)",
             [](CommandLine& line, const std::string& value, std::string* error) {
                 long long n = 0;
                 if (!parse_integer(value, &n) || n < 0 || n > kMostPort) {
                     *error = "--port expects 0 to " + std::to_string(kMostPort) + ", got '" + value + "'";
                     return false;
                 }
                 line.port = static_cast<int>(n);
                 return true;
             }},
            {"--bind", "ADDR",
             "listen on ADDR instead of 127.0.0.1 (with a warning: whoever reaches ADDR can drive the panel)",
             [](CommandLine& line, const std::string& value, std::string*) {
                 line.bind = value;
                 return true;
             }},
            {"--open", nullptr, "open the page in the browser",
             [](CommandLine& line, const std::string&, std::string*) {
                 line.open = true;
                 return true;
             }},
            gauges_option(),
        },
        "panel file", 1, 1, run_serve,
        [] {
            return "The page's API, also for scripts (JSON in and out; POST bodies as application/json;\n"
                   "errors answer {\"error\": ...} with 400, 404, 405, 415 or 503):\n" +
                   api_routes_help();
        }};
    return spec;
}

}  // namespace gh
