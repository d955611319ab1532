// A replayed flight (scenario/flight.h) as render, state, vars, trace, run
// and serve take it: --replay FLIGHT.csv, --interpolate, --lenient (their
// rows are replay_option_rows() in cli/options.h).
#pragma once

#include <memory>
#include <string>

#include "scenario/flight.h"

namespace gh {

struct ReplayOptions {
    std::string path;  // "" none
    FlightOptions flight;
};

// Opens the flight, its warnings on stderr. nullptr, with the error on
// stderr, when it will not replay.
std::shared_ptr<FlightReplay> open_replay(const std::string& command, const ReplayOptions& options);

}  // namespace gh
