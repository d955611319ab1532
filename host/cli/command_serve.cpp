// gaugehost serve: its options and help; the server itself is
// serve/http_server.cpp.
#include <cstdio>

#include "base/numbers.h"
#include "cli/commands.h"
#include "cli/panel_options.h"
#include "cli/replay_options.h"
#include "serve/api.h"
#include "serve/http_server.h"
#include "serve/session.h"

namespace gh {
namespace {

void print_help() {
    std::printf(
        "usage: gaugehost serve PANEL.cfg [--port N] [--bind ADDR] [--open] [--gauges DIR]\n"
        "\n"
        "A live preview of the panel in the browser: the host runs the panel in real time\n"
        "(%d updates a second) and the page shows each frame that changed. Fly it with the\n"
        "mouse: presses, drags and holds go through the gauges' mouse lists as in the\n"
        "simulator. The side panel sets variables, failures, the selection, night and panel\n"
        "lights, pauses, steps and speeds the updates, opens and closes windows, shows the\n"
        "event log, and switches on overlays of the click areas, needle calibration and\n"
        "element boxes. When the panel file, a background bitmap or a .gau changes on disk,\n"
        "the panel is loaded anew (the sim state kept); a file that does not load shows its\n"
        "messages on the page, and the last good panel stays. Ctrl-C stops the server.\n"
        "\n"
        "  --port N           the port (default %d; 0: any free port, printed at start)\n"
        "  --bind ADDR        listen on ADDR instead of 127.0.0.1 (with a warning: whoever\n"
        "                     reaches ADDR can drive the panel)\n"
        "  --open             open the page in the browser\n"
        "  --gauges DIR       folder of the .gau files (repeatable; without it: $TARVO_GAUGE_DIR,\n"
        "                     the program's folder, then ../win32 beside it)\n"
        "%s"
        "                     The page plays, pauses, speeds and seeks the flight.\n"
        "\n"
        "The page's API, also for scripts (JSON in and out; POST bodies as application/json;\n"
        "errors answer {\"error\": ...} with 400, 404, 405, 415 or 503):\n",
        kUpdatesPerSecond, kDefaultServePort, kReplayOptionsHelp);
    print_api_routes();
}

}  // namespace

int command_serve(const std::vector<std::string>& args) {
    std::string panel_path, address = "127.0.0.1";
    std::vector<std::string> gauge_dirs;
    int port = kDefaultServePort;
    bool open = false;
    ReplayOptions replay;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "gaugehost serve: %s needs a value (see --help)\n", arg.c_str());
                return false;
            }
            *out = args[++i];
            return true;
        };
        std::string v;
        if (int taken = parse_replay_option("serve", args, &i, &replay)) {
            if (taken < 0) return 2;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            print_help();
            return 0;
        } else if (arg == "--port") {
            long long n = 0;
            if (!value(&v)) return 2;
            if (!parse_integer(v, &n) || n < 0 || n > 65535) {
                std::fprintf(stderr, "gaugehost serve: --port expects 0 to 65535, got '%s'\n", v.c_str());
                return 2;
            }
            port = static_cast<int>(n);
        } else if (arg == "--bind") {
            if (!value(&address)) return 2;
        } else if (arg == "--open") {
            open = true;
        } else if (arg == "--gauges") {
            if (!value(&v)) return 2;
            gauge_dirs.push_back(v);
        } else if (!take_panel_argument("serve", arg, &panel_path)) {
            return 2;
        }
    }
    if (panel_path.empty()) {
        std::fprintf(stderr, "usage: gaugehost serve PANEL.cfg [--port N] [--bind ADDR] [--open] (see --help)\n");
        return 2;
    }
    ServeConfig config;
    config.panel_path = panel_path;
    config.gauge_dirs = gauge_dirs;
    config.address = address;
    config.port = port;
    config.open = open;
    config.replay_path = replay.path;
    config.replay_options = replay.flight;
    return run_preview_server(config);
}

}  // namespace gh
