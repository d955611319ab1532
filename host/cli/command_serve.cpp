// serve: its option rows and help; the server itself is
// serve/http_server.cpp.
#include <cstdio>
#include <cstdlib>

#include "base/numbers.h"
#include "cli/commands.h"
#include "cli/panel_options.h"
#include "cli/sim_options.h"
#include "serve/access_key.h"
#include "serve/api.h"
#include "serve/http_request.h"
#include "serve/http_server.h"
#include "serve/session.h"

namespace gh {
namespace {

// The ports --port takes; 0 is any free one.
constexpr long long kMostPort = 65535;

// Copies the parsed options into a ServeConfig and hands over to run_preview_server, whose result
// becomes the exit code. An unusable key from the environment ends the command with 2 before the
// server is started.
int run_serve(const CommandLine& line) {
    ServeConfig config;
    // There is an operand to read because the spec below asks for exactly one.
    config.panel_path = line.operands[0];
    config.gauge_dirs = line.gauge_dirs;
    // Address and port are optional values: when one was not given, the config keeps its own
    // default. Testing whether the port is present, not whether it is nonzero, lets --port 0
    // through as a request for any free port.
    if (line.bind) config.address = *line.bind;
    if (line.port) config.port = *line.port;
    config.open = line.open;
    config.screen = line.panel.screen;
    config.replay_path = line.panel.replay.path;
    config.replay_options = line.panel.replay.flight;
    // An empty text means --sim was not given; host, port and protocol then stay as ServeConfig
    // has them. A protocol is looked at only together with --sim.
    if (!line.sim.empty()) {
        std::string error;
        parse_sim_address(line.sim, &config.sim_host, &config.sim_port, &error);
        if (line.sim_protocol) config.sim_protocol = line.sim_protocol;
    }
    // The option wins over the environment variable, which is read only when --key is absent. A
    // variable that is set but empty counts as not set, and config.key then keeps its default.
    if (line.key) {
        // A warning and no more: the key is still stored and the server still starts.
        if (!line.bind)
            command_warning("serve", "--key is the access key of other machines, which only --bind lets in; it is not used");
        config.key = *line.key;
    } else if (const char* set = std::getenv(kKeyVariable); set && *set) {
        config.key = set;
        // The value of --key was checked by its option parser, but the variable does not pass
        // through there, so the same key_problem test is made here. An empty answer means there is
        // no problem. The message names the variable, not the value.
        if (std::string problem = key_problem(config.key); !problem.empty()) {
            std::fprintf(stderr, "gaugehost serve: %s: %s\n", kKeyVariable, problem.c_str());
            return 2;
        }
    }
    return run_preview_server(config);
}

}  // namespace

// The spec is built once, at the first call. Its help takes the update rate, default port, default
// address and key lengths from the constants, so the text follows when one of them changes. The
// option rows are three groups joined in order: the command's own, those for replay and those for
// the simulator link.
const CommandSpec& serve_command() {
    static const CommandSpec spec = {
        "serve", "PANEL.cfg [--port N] [--bind ADDR [--key KEY]] [--open] [--screen WxH] [--gauges DIR]",
        "a live preview in the browser: fly the panel, edit its file and see it follow",
        "A live preview of the panel in the browser: the host runs the panel in real time\n"
        "(" + std::to_string(kUpdatesPerSecond) + " updates a second) and the page shows each frame that changed. Fly it with the\n"
        "mouse: presses, drags and holds go through the gauges' mouse lists as in the\n"
        "simulator. The side panel sets variables, failures, the selection, night and panel\n"
        "lights, pauses, steps and speeds the updates, opens and closes windows, shows the\n"
        "event log, and switches on overlays of the click areas, needle calibration and\n"
        "element boxes. When the panel file, a background bitmap or a .gau changes on disk,\n"
        "the panel is loaded anew (the sim state kept); a file that does not load shows its\n"
        "messages on the page, and the last good panel stays. Ctrl-C stops the server.\n"
        "\n"
        "Record keeps what the session does from then on as a scenario file that 'gaugehost\n"
        "run' replays; Mark adds expectations for what the gauges show. With --replay the\n"
        "page plays, pauses, speeds and seeks the flight.\n"
        "\n"
        "With --sim HOST:PORT the panel flies a running simulator: the gauges read its\n"
        "aircraft and clicks send their events to it. The server starts at once; the side\n"
        "panel shows the link (connecting, live with its data rate, lost since when) and\n"
        "the aircraft's title, and a lost link is tried again without a restart.\n",
        option_rows({{
            {"--port", "N",
             "the port (default " + std::to_string(kDefaultServePort) + "; 0: any free port, printed at start)",
             [](CommandLine& line, const std::string& value, std::string* error) {
                 // Parsed into a wide integer so that the range can be tested before narrowing:
                 // 70000 is refused as 70000 and never gets cut down to some other port.
                 long long n = 0;
                 // 0 and 65535 are both accepted; -1, 65536 and text that is no integer are
                 // refused, with the given value quoted in the message.
                 if (!parse_integer(value, &n) || n < 0 || n > kMostPort) {
                     *error = "--port expects 0 to " + std::to_string(kMostPort) + ", got '" + value + "'";
                     return false;
                 }
                 // The cast loses nothing, since n is known to lie between 0 and kMostPort here.
                 line.port = static_cast<int>(n);
                 return true;
             }},
            {"--bind", "ADDR",
             std::string("listen on ADDR instead of ") + kDefaultServeAddress +
                 ", with a warning; beyond this machine (0.0.0.0, the address of a network) other machines "
                 "need the access key, which the printed address carries",
             set_value<&CommandLine::bind>},
            {"--key", "KEY",
             std::string("the access key of other machines with --bind (default: the environment variable ") +
                 kKeyVariable + ", else a new random key each start); " + std::to_string(kShortestKey) + " to " +
                 std::to_string(kLongestKey) + " letters, digits and - . _ ~",
             [](CommandLine& line, const std::string& value, std::string* error) {
                 // The same rule as for the environment variable, applied while the command line
                 // is read, so a bad key is refused before run_serve begins.
                 if (std::string problem = key_problem(value); !problem.empty()) {
                     *error = "--key: " + problem;
                     return false;
                 }
                 line.key = value;
                 return true;
             }},
            {"--open", nullptr, "open the page in the browser",
             set_switch<&CommandLine::open>},
            screen_option(),
            gauges_option(),
        }, replay_option_rows(), sim_option_rows()}),
        "panel file", 1, 1, run_serve,
        [] {
            // A default HttpLimits supplies the numbers, so the help states the limits as that
            // type declares them. Bytes are divided by 1024 as integers, which drops any
            // remainder: 16384 would read as 16 KB, and so would 17000. The list of routes comes
            // from api_routes_help, not from text kept here.
            const HttpLimits limits;
            return "The server answers only this machine's browser: a request whose Host or Origin\n"
                   "is not the server's own gets 403; with --bind beyond this machine, another\n"
                   "machine's request without the access key (?key= once, then a cookie) gets 403\n"
                   "too. A request must come whole within " +
                   std::to_string(kRequestSeconds) + " s, its\nhead at most " + std::to_string(limits.head_bytes / 1024) +
                   " KB (431), its body at most " + std::to_string(limits.body_bytes / 1024) +
                   " KB (413) and with a Content-Length\n"
                   "(411). A port that another program holds is an error (exit 1).\n"
                   "\n"
                   "The page's API, also for scripts (JSON in and out; POST bodies as application/json;\n"
                   "errors answer {\"error\": ...} with 400, 404, 405, 409, 415 or 503):\n" +
                   api_routes_help();
        }};
    return spec;
}

}  // namespace gh
