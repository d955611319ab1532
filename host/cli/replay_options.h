// The options of a replayed flight (scenario/flight.h) that render, state,
// vars, trace, run and serve share:
//   --replay FLIGHT.csv   --interpolate   --lenient
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scenario/flight.h"

namespace gh {

struct ReplayOptions {
    std::string path;  // "" none
    FlightOptions flight;
};

// Help text of the options.
extern const char* const kReplayOptionsHelp;

// Consumes one of the options at args[*i] (and its value). Returns 1 if it
// was one, 0 if not, -1 on a bad value (message on stderr).
int parse_replay_option(const std::string& command, const std::vector<std::string>& args, size_t* i,
                        ReplayOptions* options);

// Opens the flight, its warnings on stderr. nullptr, with the error on
// stderr, when it will not replay.
std::shared_ptr<FlightReplay> open_replay(const std::string& command, const ReplayOptions& options);

}  // namespace gh
