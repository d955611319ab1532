#include <cstdio>

#include "cli/commands.h"
#include "base/numbers.h"
#include "cli/panel_options.h"
#include "cli/replay_options.h"
#include "scenario/scenario.h"
#include "base/paths.h"

namespace gh {

int command_run(const std::vector<std::string>& args) {
    ScenarioOptions options;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::printf(
                "usage: gaugehost run [--out DIR] [--gauges DIR] [--frames DIR] [--apng FILE.png] [--every K]\n"
                "                     [--replay FLIGHT.csv [--interpolate] [--lenient]] SCENARIO...\n"
                "\n"
                "Runs scenario files, each on a fresh host, and prints their transcripts: every\n"
                "command with what the host did, every expectation with ok or FAIL naming the\n"
                "file and line. Exits 0 if all expectations held, 1 if one failed, 2 if a file\n"
                "could not be run (bad command, missing gauge...).\n"
                "\n"
                "  --out DIR     folder where the scenarios' render commands write (default: .)\n"
                "  --gauges DIR  folder of the .gau files (repeatable; default: $TARVO_GAUGE_DIR,\n"
                "                the program's folder, then ../win32 beside it)\n"
                "  --frames DIR  write the screen after every line that can change it, and after\n"
                "                each update of 'update N', as DIR/0001.png, 0002.png, ... (a picture\n"
                "                the same as the one before is left out) with DIR/frames.txt naming\n"
                "                the line of each; with several scenarios, DIR/NAME/ for each\n"
                "  --apng FILE   the same pictures as one animated PNG (one scenario only)\n"
                "  --every K     with --frames or --apng: a picture after every K-th update of\n"
                "                'update N' (and its last), not after each (a long replay)\n"
                "%s"
                "                     A flight given so plays from each scenario's start; the line\n"
                "                     'replay FILE' of a scenario plays one from where it stands.\n"
                "\n"
                "Commands of a scenario file, one a line ('#' starts a comment):\n"
                "%s"
                "GAUGE: a gauge name, NAME#2 for its second instance, or Module!Gauge.\n"
                "ELEMENT: an index in tree order (0 = root) or a kind: static, needle#2, icon,\n"
                "slider, string#2. TOKEN, KEY and ID: a number or a name (left_tank_fuel_gal,\n"
                "electrical_panels, landing_lights_toggle).\n",
                kReplayOptionsHelp, scenario_commands_help().c_str());
            return 0;
        }
        ReplayOptions replay;
        replay.path = options.replay_path;
        replay.flight = options.replay_options;
        if (int taken = parse_replay_option("run", args, &i, &replay)) {
            if (taken < 0) return 2;
            options.replay_path = replay.path;
            options.replay_options = replay.flight;
            continue;
        }
        if (arg == "--every") {
            long long n = 0;
            if (i + 1 >= args.size() || !parse_integer(args[i + 1], &n) || n < 1 || n > 1000000) {
                std::fprintf(stderr, "gaugehost run: --every expects 1 to 1000000 updates\n");
                return 2;
            }
            options.frame_every = static_cast<int>(n);
            ++i;
        } else if (arg == "--gauges") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "gaugehost run: --gauges needs a folder\n");
                return 2;
            }
            options.gauge_dirs.push_back(args[++i]);
        } else if (arg == "--out") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "gaugehost run: --out needs a folder\n");
                return 2;
            }
            options.output_dir = args[++i];
        } else if (arg == "--frames" || arg == "--apng") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "gaugehost run: %s needs a %s\n", arg.c_str(), arg == "--frames" ? "folder" : "file name");
                return 2;
            }
            (arg == "--frames" ? options.frames_dir : options.apng_path) = args[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "gaugehost run: unknown option '%s' (see --help)\n", arg.c_str());
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: gaugehost run [--out DIR] SCENARIO... (see --help)\n");
        return 2;
    }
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

}  // namespace gh
