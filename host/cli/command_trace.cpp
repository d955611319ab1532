// trace: the host's variables over time, from the aircraft model, as a
// flight table (scenario/flight.h) that --replay plays.
#include <cstdio>

#include "cli/commands.h"
#include "cli/panel_options.h"
#include "cli/sim_options.h"

#include <chrono>
#include <thread>
#include "os/files.h"
#include "scenario/flight.h"
#include "scenario/scenario.h"

namespace gh {
namespace {

// Whether `out` is one of the run's inputs; says so on stderr.
bool writes_over_input(const std::string& out, const std::vector<std::pair<std::string, const char*>>& inputs) {
    // An empty path stands for an input this run does not have and is skipped, so the caller can
    // list every possible input without testing each. The files are compared by same_file, not by
    // their spelling here.
    for (const auto& [path, what] : inputs)
        if (!path.empty() && same_file(out, path)) {
            std::fprintf(stderr, "gaugehost trace: -o %s is the %s of this run; write the table to another file\n",
                         out.c_str(), what);
            return true;
        }
    return false;
}

// Whether any option changes the sim state or the panel's sections (what a
// scenario does itself).
bool state_options_given(const PanelOptions& p) {
    // A default-constructed PanelOptions supplies the values that mean "not given", so the
    // defaults are not repeated here. The number of updates has its own flag, because typing the
    // default number still counts as giving it. A replay is left out on purpose of this test:
    // run_trace passes it on to the scenario.
    const PanelOptions none;
    return !p.sets.empty() || !p.fails.empty() || p.select != none.select || p.frozen || p.night ||
           p.window != none.window || p.vc != none.vc || !p.show.empty() || p.updates_given;
}

// Checks the combination of options first, then opens the table, then flies either a scenario or a
// panel file into it, and last finishes the table. Options that do not go together return 2; a run
// or a write that fails returns 1.
int run_trace(const CommandLine& line) {
    PanelOptions options = line.panel;
    options.gauge_dirs = line.gauge_dirs;
    const std::string& out_path = line.output;
    const std::string& scenario_path = line.scenario;
    if (!line.operands.empty()) options.panel_path = line.operands[0];
    // The two sides are equal when both are missing or both are given, and either case is an
    // error. Past this point exactly one of the two paths is set, so the rest of the function can
    // tell the modes apart by scenario_path alone.
    if (options.panel_path.empty() == scenario_path.empty()) {
        std::fprintf(stderr, "gaugehost trace: %s\n",
                     scenario_path.empty() ? "give a panel file, or --scenario FILE.scn (see --help)"
                                           : "a panel file or --scenario, not both (the scenario loads its panel)");
        return 2;
    }
    if (!scenario_path.empty() && state_options_given(options)) {
        std::fprintf(stderr,
                     "gaugehost trace: with --scenario the scenario's lines set the state and run the updates; "
                     "--set, --updates and the like go with a panel file\n");
        return 2;
    }
    const bool live = !line.sim.empty();
    // The comparison is true when --updates and --seconds are both given (true == true) or both
    // missing (false == false). Only one of them alone passes, so a live recording has exactly one
    // length.
    if (live && (!scenario_path.empty() || options.updates_given == (line.seconds > 0))) {
        std::fprintf(stderr, "gaugehost trace: %s\n",
                     !scenario_path.empty() ? "--sim records a panel file's gauges, not a scenario"
                                            : "with --sim, --seconds N or --updates N says how long to record (one of them)");
        return 2;
    }
    // 0 means --seconds was not given, as the option itself accepts only numbers above 0.
    if (!live && line.seconds > 0) {
        std::fprintf(stderr, "gaugehost trace: --seconds goes with --sim; without it --updates N says how long\n");
        return 2;
    }
    // A default number of updates is not taken for a flight: the length has to be asked for.
    // Scenarios are exempt because their own lines run the updates, and live runs had their length
    // checked above.
    if (scenario_path.empty() && !options.updates_given && !live) {
        std::fprintf(stderr, "gaugehost trace: --updates N says how long the flight runs (%d updates a second)\n",
                     kUpdatesPerSecond);
        return 2;
    }
    // Has to come before writer.open, so that no output is begun on a path the run still has to
    // read.
    if (writes_over_input(out_path, {{options.panel_path, "panel file"},
                                     {scenario_path, "scenario file"},
                                     {options.replay.path, "replayed flight"}}))
        return 1;
    binary_stdout();

    // Opened ahead of the panel or scenario, so an output that cannot be written is reported
    // before any updates are run. The table is complete only after finish(), and each return
    // before that leaves it unfinished.
    FlightWriter writer;
    std::string error;
    if (!writer.open(out_path, line.every, &error)) {
        std::fprintf(stderr, "gaugehost trace: %s\n", error.c_str());
        return 1;
    }
    if (!scenario_path.empty()) {
        // The columns follow the panel the scenario loads, at its first update.
        ScenarioOptions run;
        run.gauge_dirs = options.gauge_dirs;
        run.replay_path = options.replay.path;
        run.replay_options = options.replay.flight;
        // The scenario run writes its rows through this pointer into the local writer, so columns
        // and rows are already there when run_scenario returns.
        run.trace = &writer;
        std::string transcript;
        // The transcript is printed only when the run fails, to show how far it came. After a good
        // run, stdout carries just the summary line.
        if (run_scenario(scenario_path, run, &transcript) != 0) {
            std::fwrite(transcript.data(), 1, transcript.size(), stdout);
            std::fprintf(stderr, "gaugehost trace: %s did not run through; %s is left as it was\n",
                         scenario_path.c_str(), out_path.c_str());
            return 1;
        }
        // A scenario can run through without a single update. It is treated as a failure, since a
        // table with no rows could not be replayed.
        if (writer.rows() == 0) {
            std::fprintf(stderr, "gaugehost trace: %s runs no updates: there is no flight to write\n",
                         scenario_path.c_str());
            return 1;
        }
    } else {
        PanelOptions before = options;
        // Holds the updates back when the panel is opened, so that the row for update 0 shows the
        // state before any of them. The loop below runs them, using the count kept in options.
        before.updates = 0;
        int window = 0;
        auto panel = open_panel("trace", before, &window);
        if (!panel) return 1;
        // Outlives the loop, which takes new values from the link before each update.
        std::unique_ptr<PanelLink> linked;
        int updates = options.updates;
        if (live) {
            linked = link_panel("trace", line, *panel);
            if (!linked) return 1;
            // Adding 0.5 before the cast rounds to the nearest update instead of cutting down. At
            // a rate of 20 a second, for example, 1.33 s is 26.6 updates; 27.1 is then cut to 27.
            if (line.seconds > 0) updates = static_cast<int>(line.seconds * kUpdatesPerSecond + 0.5);
        }
        // The columns have to be set before the first row, and they need the loaded panel, because
        // the tokens its gauges read are among them.
        writer.set_columns(trace_tokens(*panel));
        writer.row(panel->source(), 0);
        // Live, the updates run in real time, as the simulator flies.
        const auto start = std::chrono::steady_clock::now();
        // Starts at 1, since 0 is the row written above. After k updates the row carries the
        // number k.
        for (int k = 1; k <= updates; ++k) {
            // Each deadline is counted from start, not from the update before, so one late update
            // does not push back all that follow. The 64-bit product matters: in 32 bits, k *
            // 1000000 would overflow from k = 2148 on. Multiplying before dividing keeps the
            // rounding of each deadline below a microsecond instead of adding it up.
            if (live) std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t(k) * 1000000 / kUpdatesPerSecond));
            if (linked) linked->source->take();  // the newest values, for this update's gauges
            panel->update();
            // A row is offered after every update. The writer was given line.every when it was
            // opened, so the thinning out is its work and not this loop's.
            writer.row(panel->source(), static_cast<uint64_t>(k));
        }
    }
    // Reached by both modes. The summary is printed only after this succeeds, so its line means
    // that the table was written.
    if (!writer.finish(&error)) {
        std::fprintf(stderr, "gaugehost trace: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %llu rows of %zu variables, a row every %d updates\n", out_path.c_str(),
                static_cast<unsigned long long>(writer.rows()), writer.tokens().size(), line.every);
    return 0;
}

}  // namespace

// No panel file is required by the operand count (0 to 1), because --scenario can stand in for it;
// run_trace makes sure that one of them is there.
const CommandSpec& trace_command() {
    static const CommandSpec spec = {
        "trace",
        "PANEL.cfg --updates N [--every K] -o FLIGHT.csv [options] | --scenario FILE.scn -o FLIGHT.csv | "
        "PANEL.cfg --sim HOST:PORT --seconds N -o FLIGHT.csv",
        "write the host's variables over time as a flight table that --replay plays",
        "Runs the panel's updates (" + std::to_string(kUpdatesPerSecond) +
            " a second) and writes the host's variables over time as a flight table: a header row 'time' "
            "(seconds) and every variable's name as 'gaugehost vars' lists them (then the tokens placed gauges "
            "read that the host gives no meaning), and a row of values before the first update and after every "
            "K-th one. The options change the sim state before the updates, as for 'state'; with --scenario the "
            "scenario's lines fly the panel instead (set, event, click, drag, ...) and every update of its "
            "'update N' lines is traced. With --sim HOST:PORT --seconds N the table records a running "
            "simulator's aircraft for N seconds in real time, once its first full set of values came (at most " +
            std::to_string(kFirstValuesSeconds) + " s). --replay plays the table back.\n",
        option_rows({
            {
                {"-o", "OUT.csv",
                 "where to write the table (required; written through a temporary file beside it, and never over "
                 "an input of the run)",
                 [](CommandLine& line, const std::string& value, std::string*) {
                     line.output = value;
                     return true;
                 },
                 "needs a file name", "--output", true},
                every_option("a row every K updates (default 1; " + std::to_string(kUpdatesPerSecond) +
                             " is a row a second)"),
                {"--seconds", "N",
                 "with --sim: record N seconds of the live aircraft, a row per update (" +
                     std::to_string(kUpdatesPerSecond) + " a second) as --every allows",
                 [](CommandLine& line, const std::string& value, std::string* error) {
                     double s = 0;
                     // Negating s > 0 refuses NaN along with 0 and negative numbers. The upper
                     // bound is the largest number of updates expressed in seconds, which keeps
                     // the count computed from it in run_trace within kMostUpdatesAsked.
                     if (!parse_number(value, &s) || !(s > 0) || s > double(kMostUpdatesAsked) / kUpdatesPerSecond) {
                         *error = "--seconds expects a number of seconds above 0, at most " +
                                  std::to_string(kMostUpdatesAsked / kUpdatesPerSecond) + ", got '" + value + "'";
                         return false;
                     }
                     line.seconds = s;
                     return true;
                 }},
                {"--scenario", "FILE.scn", "fly the panel that the scenario file loads by the scenario's lines",
                 [](CommandLine& line, const std::string& value, std::string*) {
                     // Only stores the path. Whether it clashes with a panel file, --sim or state
                     // options is decided in run_trace, once all options are known and whatever
                     // order they came in.
                     line.scenario = value;
                     return true;
                 },
                 "needs a scenario file"},
            },
            panel_option_rows(),
            replay_option_rows(),
            sim_option_rows(),
        }),
        "panel file", 0, 1, run_trace};
    return spec;
}

}  // namespace gh
