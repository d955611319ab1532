// trace: the host's variables over time, from the aircraft model, as a
// flight table (scenario/flight.h) that --replay plays.
#include <cstdio>

#include "base/numbers.h"
#include "cli/commands.h"
#include "cli/panel_options.h"
#include "module/platform.h"
#include "scenario/flight.h"
#include "scenario/scenario.h"

namespace gh {
namespace {

void print_help() {
    std::printf(
        "usage: gaugehost trace PANEL.cfg --updates N [--every K] -o FLIGHT.csv [options]\n"
        "       gaugehost trace --scenario FILE.scn [--every K] -o FLIGHT.csv [--gauges DIR]\n"
        "\n"
        "Runs the panel's updates (%d a second) and writes the host's variables over time\n"
        "as a flight table: a header row 'time' (seconds) and every variable's name as\n"
        "'gaugehost vars' lists them (then the tokens placed gauges read that the host\n"
        "gives no meaning), and a row of values before the first update and after every\n"
        "K-th one. The options change the sim state before the updates, as for 'state';\n"
        "with --scenario the scenario's lines fly the panel instead (set, event, click,\n"
        "drag, ...), and every update of its 'update N' lines is traced. --replay plays\n"
        "the output back.\n"
        "\n"
        "  -o FLIGHT.csv      where to write the table (required; written through a\n"
        "                     temporary file beside it, never over an input of the run)\n"
        "  --every K          a row every K updates (default 1; 18 is a row a second)\n"
        "  --scenario FILE    fly the panel that the scenario file loads by its lines\n"
        "%s%s",
        kUpdatesPerSecond, kPanelOptionsHelp, kReplayOptionsHelp);
}

// Whether `out` is one of the run's inputs; says so on stderr.
bool writes_over_input(const std::string& out, const std::vector<std::pair<std::string, const char*>>& inputs) {
    for (const auto& [path, what] : inputs)
        if (!path.empty() && same_file(out, path)) {
            std::fprintf(stderr, "gaugehost trace: -o %s is the %s of this run; write the table to another file\n",
                         out.c_str(), what);
            return true;
        }
    return false;
}

}  // namespace

int command_trace(const std::vector<std::string>& args) {
    PanelOptions options;
    std::string out_path, scenario_path;
    long long every = 1;
    bool updates_given = false, state_options = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            print_help();
            return 0;
        }
        const size_t at = i;
        int taken = parse_panel_option("trace", args, &i, &options);
        if (taken < 0) return 2;
        if (taken > 0) {
            if (args[at] == "--updates") updates_given = true;
            else if (args[at] != "--gauges" && args[at] != "--replay" && args[at] != "--interpolate" &&
                     args[at] != "--lenient")
                state_options = true;
            continue;
        }
        if (arg == "-o" || arg == "--output") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "gaugehost trace: -o needs a file name\n");
                return 2;
            }
            out_path = args[++i];
        } else if (arg == "--every") {
            if (i + 1 >= args.size() || !parse_integer(args[i + 1], &every) || every < 1 || every > 1000000) {
                std::fprintf(stderr, "gaugehost trace: --every expects 1 to 1000000 updates\n");
                return 2;
            }
            ++i;
        } else if (arg == "--scenario") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "gaugehost trace: --scenario needs a scenario file\n");
                return 2;
            }
            scenario_path = args[++i];
        } else if (!take_panel_argument("trace", arg, &options.panel_path)) {
            return 2;
        }
    }
    const char* usage = "usage: gaugehost trace PANEL.cfg --updates N [--every K] -o FLIGHT.csv (see --help)\n";
    if (out_path.empty() || (options.panel_path.empty() == scenario_path.empty())) {
        if (!options.panel_path.empty() && !scenario_path.empty())
            std::fprintf(stderr, "gaugehost trace: a panel file or --scenario, not both (the scenario loads its panel)\n");
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    if (!scenario_path.empty() && (state_options || updates_given)) {
        std::fprintf(stderr,
                     "gaugehost trace: with --scenario the scenario's lines set the state and run the updates; "
                     "--set, --updates and the like go with a panel file\n");
        return 2;
    }
    if (scenario_path.empty() && !updates_given) {
        std::fprintf(stderr, "gaugehost trace: --updates N says how long the flight runs (%d updates a second)\n",
                     kUpdatesPerSecond);
        return 2;
    }
    if (writes_over_input(out_path, {{options.panel_path, "panel file"},
                                     {scenario_path, "scenario file"},
                                     {options.replay.path, "replayed flight"}}))
        return 1;
    binary_stdout();

    FlightWriter writer;
    std::string error;
    if (!scenario_path.empty()) {
        ScenarioOptions run;
        run.gauge_dirs = options.gauge_dirs;
        run.replay_path = options.replay.path;
        run.replay_options = options.replay.flight;
        // The columns follow the panel the scenario loads, at its first update.
        if (!writer.open(out_path, static_cast<int>(every), &error)) {
            std::fprintf(stderr, "gaugehost trace: %s\n", error.c_str());
            return 1;
        }
        run.trace = &writer;
        std::string transcript;
        int status = run_scenario(scenario_path, run, &transcript);
        if (status != 0) {
            std::fwrite(transcript.data(), 1, transcript.size(), stdout);
            std::fprintf(stderr, "gaugehost trace: %s did not run through; %s is left as it was\n",
                         scenario_path.c_str(), out_path.c_str());
            return 1;
        }
    } else {
        PanelOptions before = options;
        before.updates = 0;
        int window = 0;
        auto panel = open_panel("trace", before, &window);
        if (!panel) return 1;
        if (!writer.open(out_path, static_cast<int>(every), &error)) {
            std::fprintf(stderr, "gaugehost trace: %s\n", error.c_str());
            return 1;
        }
        writer.set_columns(trace_tokens(*panel));
        writer.row(panel->sim(), 0);
        for (int k = 1; k <= options.updates; ++k) {
            panel->update();
            writer.row(panel->sim(), static_cast<uint64_t>(k));
        }
    }
    if (writer.rows() == 0) {
        std::fprintf(stderr, "gaugehost trace: %s runs no updates: there is no flight to write\n",
                     scenario_path.c_str());
        return 1;
    }
    if (!writer.finish(&error)) {
        std::fprintf(stderr, "gaugehost trace: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %llu rows of %zu variables, a row every %lld updates\n", out_path.c_str(),
                static_cast<unsigned long long>(writer.rows()), writer.tokens().size(), every);
    return 0;
}

}  // namespace gh
