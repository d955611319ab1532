// Scenario files: a line-based script that drives the host the way a pilot
// and a panel designer would, with expectations checked along the way.
//
//   # comment (also after a command)
//   gauges DIR                       folder of the .gau files (relative to the scenario)
//   panel FILE.cfg                   load a panel file (relative to the scenario); what the
//                                    load found wrong is noted as FILE:LINE: warning: ...
//   place Module!Gauge [X Y [W H]] [param TEXT...]
//                                    place a gauge on the scratch window
//   set TOKEN VALUE | TOKEN=VALUE    set a host variable (by token or name: 304, left_tank_fuel_gal)
//   fail KEY / restore KEY           put a failure in force / end it (20 or electrical_panels)
//   select SEQ                       current selection sequence (0: none)
//   update [N]                       N updates (default 1)
//   event ID [VALUE]                 perform a host event, as a key press would (65751 or
//                                    landing_lights_toggle)
//   click GAUGE X Y                  left click at gauge pixel (X, Y)
//   click at X Y [window NN]         left click at a screen pixel (the first window with
//                                    the open ones over it), or a pixel of window NN
//   drag GAUGE X0 Y0 X1 Y1 [STEPS]   press, STEPS drag reports (default 4), release
//   hold GAUGE X Y REPEATS           press and hold for REPEATS repeat reports
//   hover GAUGE X Y                  print tooltip and cursor
//   press at X Y / move to X Y / release at X Y
//                                    the pointer in screen pixels, as the live preview
//                                    takes it: the press goes to the gauge under it, moves
//                                    and the release to the pressed gauge wherever they are
//   repeat [N]                       N repeat reports to the pressed gauge (default 1)
//   refresh                          the gauges read the variables: an update without a tick
//   put TOKEN VALUE                  give a variable a value the aircraft model drives on from
//   clock H M S [TICKS]              set the clock, TICKS updates into its second (0 to 17)
//   window IDENT open|close          open or close a panel window
//   night on|off                     draw at night from here on
//   replay FILE [from SECONDS] [interpolate] [lenient]
//                                    play a flight table (flight.h) from here on
//   seek SECONDS                     move the replayed flight to SECONDS from its start
//   render FILE.png [window NN | vc NN] [night]
//                                    the screen, one window, or a [VCockpitNN] section
//   state [json]                     print what every placed gauge shows
//   expect value|angle|goal GAUGE ELEMENT NUMBER [TOLERANCE]
//   expect state GAUGE ELEMENT N     icon state
//   expect offset GAUGE ELEMENT DX DY
//   expect text GAUGE ELEMENT "TEXT"
//   expect highlight GAUGE ELEMENT FIRST LAST | none
//   expect drawn GAUGE ELEMENT yes|no
//   expect var TOKEN NUMBER [TOLERANCE]
//   expect event ID [VALUE] | none   what the last click, drag or hold performed
//   expect tooltip GAUGE X Y ID|none
//   expect cursor GAUGE X Y NAME     none, normal, uparrow, downarrow, hand, ...
//   expect window IDENT visible|hidden
//   expect selection SEQ
//
// The commands are the rows of kScenarioCommands in scenario.cpp.
// GAUGE is a gauge name (its first instance), NAME#k for the k-th instance,
// or Module!Gauge. ELEMENT is an index in tree order (0 = the root) or a kind
// with an ordinal: static, needle#2, icon, slider, string#2 (#1 if omitted).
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
    std::string frames_dir;  // pictures of the screen after each step (scenario_frames.h); "" none
    std::string apng_path;   // the same as one animated PNG; "" none
    std::vector<std::shared_ptr<Module>> modules;  // loaded already: used instead of a fresh load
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

// One line per command: its words and what it does, for --help.
std::string scenario_commands_help();

}  // namespace gh
