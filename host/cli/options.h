// Commands and their options as rows. Each command is a row {name, usage,
// summary, about, options, run}; each option a row {flag, value, help,
// apply}. One parser reads every command line from them and writes each
// command's --help; `gaugehost doc` writes the manual's pages from the same
// rows. Adding an option is adding its row (and the field it sets).
//
// Rules of the parser:
// - An argument that starts with '-' is an option: the row whose flag (or
//   alias) it is; a row with a value takes the next argument as it stands.
// - Every other argument is an operand, in order; a command takes a fixed
//   number of them or any number from a least.
// - `--help` or `-h` anywhere prints the help and runs nothing.
// - A mistake is one line, "gaugehost COMMAND: what", and exit status 2.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/panel_options.h"
#include "describe/reference.h"
#include "draw/overlay.h"

namespace gh {

// What the options of every command set. Each command reads the fields of
// its own rows.
struct CommandLine {
    std::vector<std::string> operands;    // the arguments that are no option, in order
    PanelOptions panel;                   // the panel options (render, state, vars, golden lines)
    std::vector<std::string> gauge_dirs;  // --gauges, in order
    bool json = false;
    bool strict = false;                  // lint: faults of the file fail too; edit: a new warning refuses
    bool strict_all = false;              // lint --strict=all: what this host does not run fails too
    bool force = false;                   // edit --force: write over a read-only panel file
    std::string output;                   // -o: render's picture, doc's folder
    double scale = 1;                     // render --scale
    std::vector<OverlayKind> overlays;    // render --overlay, in order
    bool check = false;                   // doc --check
    std::string site = kReferenceSite;    // doc --site
    std::string out_dir;                  // --out: golden's pictures, run's renders
    bool only_changed = false;            // golden --only-changed
    std::string diff_dir;                 // golden --diff
    bool accept = false;                  // golden --accept
    std::string frames_dir;               // run --frames
    std::string apng_path;                // run --apng
    std::optional<int> port;              // serve --port
    std::optional<std::string> bind;      // serve --bind
    std::optional<std::string> key;       // serve --key
    bool open = false;                    // serve --open
    int every = 1;                        // trace --every: a row; run --every: a picture, every K updates
    std::string scenario;                 // trace --scenario
    std::string sim;                      // --sim HOST:PORT; "" none
    uint32_t sim_protocol = 0;            // --sim-protocol N; 0: the default
    double seconds = 0;                   // trace --seconds, with --sim
};

// Sets the option's field from its value ("" for a switch). False, with
// *error the message after "gaugehost COMMAND: ", when the value is wrong.
using ApplyOption = bool (*)(CommandLine& line, const std::string& value, std::string* error);

// The apply of the rows that only keep their value or note that they were
// given: `set_value<&CommandLine::out_dir>`, `set_switch<&CommandLine::json>`.
template <auto field>
bool set_value(CommandLine& line, const std::string& value, std::string*) {
    line.*field = value;
    return true;
}
template <auto field>
bool set_switch(CommandLine& line, const std::string&, std::string*) {
    line.*field = true;
    return true;
}

struct Option {
    const char* flag;          // "--set"
    const char* value;         // the value's placeholder, "TOKEN=VALUE"; nullptr for a switch
    std::string help;          // one paragraph; --help wraps it
    ApplyOption apply;
    std::string missing = "";       // after the flag when its value is missing; "": "needs a value (see --help)"
    const char* alias = nullptr;    // another spelling of the flag: "--output" beside "-o"
    bool required = false;          // the command runs only with it
};

struct CommandSpec {
    const char* name;               // "render"
    const char* usage;              // what follows the name: "PANEL.cfg -o OUT.png [options]"
    const char* summary;            // one line for `gaugehost --help`
    std::string about;              // --help's text before the options: paragraphs apart by blank lines
                                    // (wrapped when printed); a line that starts with a space stays as it is
    std::vector<Option> options;
    const char* operand;            // what one operand is, for messages: "panel file"
    int least_operands;
    int most_operands;              // kAnyNumber: no limit
    int (*run)(const CommandLine& line);  // the exit status: 0 success, 1 failure, 2 usage error
    std::string (*details)() = nullptr;   // --help's text after the options, as `about`; nullptr: none
};
inline constexpr int kAnyNumber = -1;

// The rows of several tables as one list: a command's own and shared ones.
std::vector<Option> option_rows(std::initializer_list<std::vector<Option>> tables);

// The panel options of a command line, with its panel file (the first
// operand, if any) and its --gauges folders.
PanelOptions panel_options_of(const CommandLine& line);

// The shared rows: the options that load and prepare a panel (render, state,
// vars, and the lines of a golden list), and --gauges of every command.
const std::vector<Option>& panel_option_rows();
const Option& gauges_option();
// --screen WxH: one of the panel rows, and serve's.
const Option& screen_option();
// --replay, --interpolate, --lenient (cli/replay_options.cpp): they set
// panel.replay, for the panel commands, trace, run and serve.
const std::vector<Option>& replay_option_rows();
// --every K (trace's rows, run's pictures), with what K counts.
Option every_option(const std::string& help);

enum class ParseOutcome { Run, Help, Mistake };
struct ParseResult {
    ParseOutcome outcome;
    std::string text;  // Help: the help; Mistake: the message, one line with its newline
};
ParseResult parse_command_line(const CommandSpec& command, const std::vector<std::string>& args, CommandLine* line);

// The rows alone, for a list of arguments that is part of a file (a golden
// list's line): false with *error at the first mistake.
bool parse_options(const std::vector<Option>& rows, const std::vector<std::string>& args, CommandLine* line,
                   std::string* error);

// A command's --help: usage, about, the options (the flag and value, the help
// wrapped to 80 columns), details.
std::string command_help(const CommandSpec& command);
// "usage: gaugehost render PANEL.cfg -o OUT.png [options]"
std::string usage_line(const CommandSpec& command);
// "-o OUT.png", "--frozen": an option as the user writes it.
std::string option_text(const Option& option);

// The commands, in the order `gaugehost --help` lists them (cli/commands.cpp).
const std::vector<const CommandSpec*>& command_table();
const CommandSpec* find_command(const std::string& name);

}  // namespace gh
