// Scenario files: a line-based script that drives the host the way a pilot
// and a panel designer would, with expectations checked along the way. One
// command a line ('#' starts a comment, also after a command; a text in
// double quotes is one word):
//
//   panel ../../panels/tarvo/panel.cfg
//   set left_tank_fuel_gal 40
//   update 15
//   click SWland 30 30
//   expect var landing_light 1
//   expect angle fuelL needle 42.40 0.01
//
// The commands are the rows of kScenarioCommands in scenario.cpp, each with
// its words and what it does; `gaugehost run --help` and the manual's
// scenarios page list them. GAUGE is a gauge name (its first instance),
// NAME#k for the k-th instance, or Module!Gauge. ELEMENT is an index in tree
// order (0 = the root) or a kind with an ordinal: static, needle#2, icon,
// slider, string#2 (#1 if omitted).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scenario/flight.h"

namespace gh {

class Module;

struct ScenarioOptions {
    std::string output_dir = ".";  // where `render` writes
    std::vector<std::string> gauge_dirs;  // folders of the .gau files, before the scenario's own
    std::string frames_dir;  // pictures of the screen after each step (scenario/frames.h); "" none
    std::string apng_path;   // the same as one animated PNG; "" none
    std::vector<std::shared_ptr<Module>> modules;  // loaded already: used instead of a fresh load
    std::vector<std::string> scenario_files;  // every scenario of the run: nothing is written over one
    int frame_every = 1;  // with frames or an animation: a picture every K-th update of `update N`
    std::string replay_path;      // a flight replayed from the start of every scenario; "" none
    FlightOptions replay_options;
    FlightWriter* trace = nullptr;  // given: a row of the sim state at the start and after every update
};

// The longest scenario file read.
inline constexpr uint64_t kMaxScenarioBytes = uint64_t(16) << 20;

// Runs one scenario file, writing its transcript to `transcript`. Returns 0 if
// every expectation held, 1 if one failed, 2 if the file could not be run.
int run_scenario(const std::string& path, const ScenarioOptions& options, std::string* transcript);

// The commands as people read them: "drag GAUGE X0 Y0 X1 Y1 [STEPS]" and
// what it does, in the order of kScenarioCommands.
struct ScenarioCommandText {
    std::string usage;
    std::string summary;
};
std::vector<ScenarioCommandText> scenario_commands();
// One line per command: its words and what it does, for --help.
std::string scenario_commands_help();
// What the words GAUGE, ELEMENT, TOKEN, ... of the commands stand for.
std::string scenario_words_help();

}  // namespace gh
