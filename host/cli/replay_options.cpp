/*
 * Defines the command line rows for replaying a flight and opens the flight they describe. The
 * rows' handlers only store into line.panel.replay; the table is read later, when open_replay gets
 * those stored options, so the order of the three options on the command line does not matter.
 */
#include "cli/replay_options.h"

#include <cstdio>

#include "cli/options.h"

namespace gh {

// The rows are built on the first call and live until the program ends, so the returned reference
// stays valid. When --replay is given twice the later path replaces the earlier one.
const std::vector<Option>& replay_option_rows() {
    static const std::vector<Option> rows = {
        {"--replay", "FLIGHT.csv",
         "play a flight table: a header row 'time' (seconds) and variable names or tokens, a row of numbers per "
         "moment; each column drives its variable as the updates run (" + std::to_string(kUpdatesPerSecond) +
             " a second), pinned as --set pins it, held between rows and at both ends, while the aircraft model "
             "drives the rest ('gaugehost trace' writes such tables)",
         [](CommandLine& line, const std::string& value, std::string*) {
             line.panel.replay.path = value;
             return true;
         },
         "needs a flight table FLIGHT.csv (see --help)"},
        {"--interpolate", nullptr, "with --replay: linear between rows instead of held",
         [](CommandLine& line, const std::string&, std::string*) {
             line.panel.replay.flight.interpolate = true;
             return true;
         }},
        {"--lenient", nullptr,
         "with --replay: a bad row or column is a warning and left out, instead of an error",
         [](CommandLine& line, const std::string&, std::string*) {
             line.panel.replay.flight.lenient = true;
             return true;
         }},
    };
    return rows;
}

std::shared_ptr<FlightReplay> open_replay(const std::string& command, const ReplayOptions& options) {
    auto replay = std::make_shared<FlightReplay>();
    Diagnostic problem;
    bool opened = replay->open(options.path, options.flight, &problem);
    // Warnings are printed before the result is looked at, so they appear for a flight that opens
    // and for one that does not.
    for (const Diagnostic& d : replay->warnings()) std::fprintf(stderr, "%s\n", d.text().c_str());
    if (!opened) {
        std::fprintf(stderr, "%s\n", problem.text().c_str());
        // The hint at --lenient is left out when it is already on, since it could not help then.
        std::fprintf(stderr, "gaugehost %s: the flight %s does not replay%s\n", command.c_str(), options.path.c_str(),
                     options.flight.lenient ? "" : " (--lenient passes over bad rows and columns)");
        return nullptr;
    }
    return replay;
}

}  // namespace gh
