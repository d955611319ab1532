// run: scenario files, each on a fresh host, with their transcripts.
#include <algorithm>
#include <cstdio>

#include "base/paths.h"
#include "cli/commands.h"
#include "scenario/scenario.h"

namespace gh {
namespace {

// Runs the scenarios in the order given and returns the highest status among them. Settings common
// to all are gathered once in options, and each scenario then works on its own copy.
int run_run(const CommandLine& line) {
    const std::vector<std::string>& files = line.operands;
    ScenarioOptions options;
    options.gauge_dirs = line.gauge_dirs;
    // Copied only when a folder was given, so that otherwise the default in ScenarioOptions stands
    // instead of being overwritten with an empty path.
    if (!line.out_dir.empty()) options.output_dir = line.out_dir;
    options.frames_dir = line.frames_dir;
    options.apng_path = line.apng_path;
    options.frame_every = line.every;
    options.replay_path = line.panel.replay.path;
    options.replay_options = line.panel.replay.flight;
    // The path names a single file, which several scenarios would each have to write. The test
    // comes before the loop, so a refused command has run no scenario at all.
    if (!options.apng_path.empty() && files.size() > 1) {
        std::fprintf(stderr, "gaugehost run: --apng makes the animation of one scenario; %zu are given\n", files.size());
        return 2;
    }
    // With several scenarios, each writes its frames into a folder of its
    // own, named after it: the second of a name is NAME-2, and so on.
    std::vector<std::string> folders;
    // This builds one folder name per file, in the same order as files, because the loop below
    // picks the name by index.
    for (const std::string& file : files) {
        std::string name = file_stem(file), folder = name;
        // The search covers the names handed out so far, not just the plain stems. Files with the
        // stems test, test and test-2 get test, test-2 and test-2-2: the third finds its own name
        // already taken by the second and is numbered in turn.
        for (int n = 2; std::find(folders.begin(), folders.end(), folder) != folders.end(); ++n)
            folder = name + "-" + std::to_string(n);
        folders.push_back(folder);
    }
    binary_stdout();
    options.scenario_files = files;
    int worst = 0;
    size_t index = 0;
    for (const std::string& file : files) {
        std::string transcript;
        // A fresh copy for each scenario keeps the folder set on the next line from carrying over
        // and nesting inside the following one. With a single scenario the folder given is used as
        // it is.
        ScenarioOptions these = options;
        if (!options.frames_dir.empty() && files.size() > 1) these.frames_dir = join_path(options.frames_dir, folders[index]);
        ++index;
        int status = run_scenario(file, these, &transcript);
        // The transcript is printed whatever the status, since it shows where a scenario failed.
        // The flush lets it be read before the next scenario starts, which matters when a run is
        // long or is cut short.
        std::fwrite(transcript.data(), 1, transcript.size(), stdout);
        std::fflush(stdout);
        // A failure doesn't end the run, and the worst result wins: statuses 0, 2 and 1 give 2, so
        // a later, milder failure can't hide a file that could not be run.
        if (status > worst) worst = status;
    }
    return worst;
}

}  // namespace

const CommandSpec& run_command() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. Building it on demand also means the rows it takes from other functions are ready
    // when they are needed.
    static const CommandSpec spec = {
        "run", "[--out DIR] [--gauges DIR] [--frames DIR] [--apng FILE.png] [--every K] [--replay FLIGHT.csv] SCENARIO...",
        "run scenario files: place, set, fail, click, drag, expect, render",
        "Runs scenario files, each on a fresh host, and prints their transcripts: every\n"
        "command with what the host did, every expectation with ok or FAIL naming the\n"
        "file and line. Exits 0 if all expectations held, 1 if one failed, 2 if a file\n"
        "could not be run (bad command, missing gauge...).\n"
        "\n"
        "A flight given with --replay plays from each scenario's start; a scenario's line\n"
        "'replay FILE' plays one from where it stands.\n",
        option_rows({{
            {"--out", "DIR", "folder where the scenarios' render commands write (default: .)",
             set_value<&CommandLine::out_dir>,
             "needs a folder"},
            gauges_option(),
            {"--frames", "DIR",
             "write the screen after every line that can change it, and after each update of 'update N', as "
             "DIR/0001.png, 0002.png, ... (a picture the same as the one before is left out) with DIR/frames.txt "
             "naming the line of each; with several scenarios, DIR/NAME/ for each (NAME-2/, NAME-3/, ... for a name "
             "that repeats)",
             set_value<&CommandLine::frames_dir>,
             "needs a folder"},
            {"--apng", "FILE", "the same pictures as one animated PNG (one scenario only)",
             set_value<&CommandLine::apng_path>,
             "needs a file name"},
            every_option("with --frames or --apng: a picture after every K-th update of 'update N' (and its last), "
                         "not after each (a long replay)"),
        }, replay_option_rows()}),
        "scenario", 1, kAnyNumber, run_run,
        [] {
            return "Commands of a scenario file, one a line ('#' starts a comment):\n" + scenario_commands_help() +
                   scenario_words_help();
        }};
    return spec;
}

}  // namespace gh
