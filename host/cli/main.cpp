// gaugehost: the stand-in for the simulator's panel system. Loads gauge
// modules, shows what they declare, runs and renders them. The commands are
// the rows of cli/commands.cpp.
#include <string>
#include <vector>

#include "cli/commands.h"

int main(int argc, char** argv) { return gh::run_command_line(std::vector<std::string>(argv + 1, argv + argc)); }
