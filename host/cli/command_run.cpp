// run: scenario files, each on a fresh host, with their transcripts.
#include <cstdio>

#include "base/paths.h"
#include "cli/commands.h"
#include "scenario/scenario.h"

namespace gh {
namespace {

int run_run(const CommandLine& line) {
    const std::vector<std::string>& files = line.operands;
    ScenarioOptions options;
    options.gauge_dirs = line.gauge_dirs;
    if (!line.out_dir.empty()) options.output_dir = line.out_dir;
    options.frames_dir = line.frames_dir;
    options.apng_path = line.apng_path;
    if (!options.apng_path.empty() && files.size() > 1) {
        std::fprintf(stderr, "gaugehost run: --apng makes the animation of one scenario; %zu are given\n", files.size());
        return 2;
    }
    binary_stdout();
    int worst = 0;
    for (const std::string& file : files) {
        std::string transcript;
        ScenarioOptions these = options;
        if (!options.frames_dir.empty() && files.size() > 1) these.frames_dir = join_path(options.frames_dir, file_stem(file));
        int status = run_scenario(file, these, &transcript);
        std::fwrite(transcript.data(), 1, transcript.size(), stdout);
        std::fflush(stdout);
        if (status > worst) worst = status;
    }
    return worst;
}

}  // namespace

const CommandSpec& run_command() {
    static const CommandSpec spec = {
        "run", "[--out DIR] [--gauges DIR] [--frames DIR] [--apng FILE.png] SCENARIO...",
        "run scenario files: place, set, fail, click, drag, expect, render",
        "Runs scenario files, each on a fresh host, and prints their transcripts: every\n"
        "command with what the host did, every expectation with ok or FAIL naming the\n"
        "file and line. Exits 0 if all expectations held, 1 if one failed, 2 if a file\n"
        "could not be run (bad command, missing gauge...).\n",
        {
            {"--out", "DIR", "folder where the scenarios' render commands write (default: .)",
             [](CommandLine& line, const std::string& value, std::string*) {
                 line.out_dir = value;
                 return true;
             },
             "needs a folder"},
            gauges_option(),
            {"--frames", "DIR",
             "write the screen after every line that can change it, and after each update of 'update N', as "
             "DIR/0001.png, 0002.png, ... (a picture the same as the one before is left out) with DIR/frames.txt "
             "naming the line of each; with several scenarios, DIR/NAME/ for each",
             [](CommandLine& line, const std::string& value, std::string*) {
                 line.frames_dir = value;
                 return true;
             },
             "needs a folder"},
            {"--apng", "FILE", "the same pictures as one animated PNG (one scenario only)",
             [](CommandLine& line, const std::string& value, std::string*) {
                 line.apng_path = value;
                 return true;
             },
             "needs a file name"},
        },
        "scenario", 1, kAnyNumber, run_run,
        [] {
            return "Commands of a scenario file, one a line ('#' starts a comment):\n" + scenario_commands_help() +
                   "GAUGE: a gauge name, NAME#2 for its second instance, or Module!Gauge.\n"
                   "ELEMENT: an index in tree order (0 = root) or a kind: static, needle#2, icon,\n"
                   "slider, string#2. TOKEN, KEY and ID: a number or a name (left_tank_fuel_gal,\n"
                   "electrical_panels, landing_lights_toggle).\n";
        }};
    return spec;
}

}  // namespace gh
