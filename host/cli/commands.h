// The commands of gaugehost, one row each (cli/options.h). Each file
// command_NAME.cpp holds its command's row: its help, its option rows and
// what it runs.
#pragma once

#include "cli/options.h"

namespace gh {

const CommandSpec& inspect_command();
const CommandSpec& render_command();
const CommandSpec& state_command();
const CommandSpec& run_command();
const CommandSpec& golden_command();
const CommandSpec& vars_command();
const CommandSpec& doc_command();
const CommandSpec& lint_command();
const CommandSpec& serve_command();
const CommandSpec& trace_command();
const CommandSpec& edit_command();

// Runs `gaugehost COMMAND ARGS...` from args[0] on, as main does: prints the
// help or the mistake, or runs the command; the exit status. An unknown
// command gives 2 with its message and the list of commands.
int run_command_line(const std::vector<std::string>& args);

// render's --overlay row, which the lines of a golden list take too.
const Option& overlay_option();
// --json: "print JSON instead of text" (state, vars, inspect).
const Option& json_option();

}  // namespace gh
