#include "cli/replay_options.h"

#include <cstdio>

namespace gh {

const char* const kReplayOptionsHelp =
    "  --replay FLIGHT.csv  play a flight table: a header row 'time' (seconds) and variable\n"
    "                     names or tokens, a row of numbers per moment; each column drives\n"
    "                     its variable as the updates run (18 a second), pinned as --set pins\n"
    "                     it, held between rows and at both ends; the aircraft model drives\n"
    "                     the rest ('gaugehost trace' writes such tables)\n"
    "  --interpolate      with --replay: linear between rows instead of held\n"
    "  --lenient          with --replay: a bad row or column is a warning and left out,\n"
    "                     instead of an error\n";

int parse_replay_option(const std::string& command, const std::vector<std::string>& args, size_t* i,
                        ReplayOptions* options) {
    const std::string& arg = args[*i];
    if (arg == "--replay") {
        if (*i + 1 >= args.size()) {
            std::fprintf(stderr, "gaugehost %s: --replay needs a flight table FLIGHT.csv (see --help)\n",
                         command.c_str());
            return -1;
        }
        options->path = args[++*i];
    } else if (arg == "--interpolate") {
        options->flight.interpolate = true;
    } else if (arg == "--lenient") {
        options->flight.lenient = true;
    } else {
        return 0;
    }
    return 1;
}

std::shared_ptr<FlightReplay> open_replay(const std::string& command, const ReplayOptions& options) {
    auto replay = std::make_shared<FlightReplay>();
    Diagnostic problem;
    bool opened = replay->open(options.path, options.flight, &problem);
    for (const Diagnostic& d : replay->warnings()) std::fprintf(stderr, "%s\n", d.text().c_str());
    if (!opened) {
        std::fprintf(stderr, "%s\n", problem.text().c_str());
        std::fprintf(stderr, "gaugehost %s: the flight %s does not replay%s\n", command.c_str(), options.path.c_str(),
                     options.flight.lenient ? "" : " (--lenient passes over bad rows and columns)");
        return nullptr;
    }
    return replay;
}

}  // namespace gh
