/*
 * Reads command lines and prints help from the same option rows, so the two cannot list different
 * options. parse_command_line looks for a help request, then read_arguments finds the row of each
 * option and calls its `apply`, which checks the value and stores it in the CommandLine; operand
 * counts and required options are checked last. parse_options runs the same walk for argument
 * lists without operands. The shared rows are built on first use and live as long as the program,
 * so references to them stay valid.
 */
#include "cli/options.h"

#include <algorithm>

#include "base/geometry.h"
#include "base/numbers.h"
#include "base/wrap.h"
#include "describe/host_numbers.h"

namespace gh {
namespace {

constexpr size_t kHelpColumns = 80;
constexpr size_t kMostFlagColumns = 20;  // a longer flag puts its help on the next line

// Matches the whole argument, so "--every=5" finds no row. The first match wins if two rows share
// a flag. `alias` may be null and is tested before it is compared.
const Option* find_row(const std::vector<Option>& rows, const std::string& arg) {
    for (const Option& row : rows)
        if (arg == row.flag || (row.alias && arg == row.alias)) return &row;
    return nullptr;
}

// Reads the options of `args` into `line`; the operands go to line->operands
// unless `operands_allowed` is false. "" or the first mistake's message.
std::string read_arguments(const std::vector<Option>& rows, const std::vector<std::string>& args, CommandLine* line,
                           bool operands_allowed) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" are too short to be options and count as operands. A
        // negative number such as "-5" is taken for an option unless it stands as an option's
        // value.
        if (arg.size() < 2 || arg[0] != '-') {
            if (!operands_allowed) return "'" + arg + "' is no option";
            line->operands.push_back(arg);
            continue;
        }
        const Option* row = find_row(rows, arg);
        if (!row) return "unknown option '" + arg + "' (see --help)";
        std::string value;
        if (row->value) {
            if (i + 1 >= args.size())
                return arg + " " + (row->missing.empty() ? "needs a value (see --help)" : row->missing);
            // Takes the next argument even if it starts with '-', and the ++i keeps the loop from
            // reading it again: in "--set --night" the value is "--night".
            value = args[++i];
        }
        std::string error;
        // Stops at the first mistake; what earlier options stored stays in `line`, so the caller
        // should not use it after an error. A repeated option runs `apply` again, which appends to
        // a list or overwrites a single field.
        if (!row->apply(*line, value, &error)) return error;
    }
    return "";
}

bool is_help(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// ---- the shared rows

bool whole_number(const std::string& text, long long low, long long high, long long* out) {
    // Both ends are allowed. A number out of range is still left in *out, so callers use it only
    // on true. They hold it as long long and narrow it after this check, so a huge input is
    // refused instead of wrapping into range.
    return parse_integer(text, out) && *out >= low && *out <= high;
}

}  // namespace

// Keeps the order of the tables, which is the order of --help and, for a flag in two tables,
// decides which row is used. The rows are copies.
std::vector<Option> option_rows(std::initializer_list<std::vector<Option>> tables) {
    std::vector<Option> rows;
    for (const std::vector<Option>& table : tables) rows.insert(rows.end(), table.begin(), table.end());
    return rows;
}

// Works on a copy and leaves `line` as it was. --gauges fills line.gauge_dirs, not the field in
// `panel`, so the folders reach the panel options only through this call.
PanelOptions panel_options_of(const CommandLine& line) {
    PanelOptions options = line.panel;
    // Without an operand panel_path keeps the value it had; operands after the first are ignored
    // here.
    if (!line.operands.empty()) options.panel_path = line.operands[0];
    options.gauge_dirs = line.gauge_dirs;
    return options;
}

const Option& gauges_option() {
    static const Option row = {
        "--gauges", "DIR",
        "folder of the .gau files (repeatable); modules are looked for in the panel file's folder, then these, then "
        "$TARVO_GAUGE_DIR, the program's folder, and ../Gauges and ../win32 beside it",
        [](CommandLine& line, const std::string& value, std::string*) {
            line.gauge_dirs.push_back(value);
            return true;
        },
        "needs a folder"};
    return row;
}

const Option& screen_option() {
    static const Option row = {
        "--screen", "WxH",
        "the simulator's screen in pixels, e.g. 1920x1080: every open window is drawn on it where its window_pos and "
        "window_size or its position put it, the main panel (ident MAIN_PANEL, else the first window the file opens) "
        "as wide as the screen unless its window_size says otherwise (default: the main panel's own size)",
        [](CommandLine& line, const std::string& value, std::string* error) {
            // Parsed into a local first, so a wrong value leaves the earlier screen size in place.
            ScreenSize size;
            if (!parse_screen_size(value, &size)) {
                *error = "--screen expects WIDTHxHEIGHT in pixels, e.g. 1920x1080 (at most " + drawing_limit_text() +
                         "), got '" + value + "'";
                return false;
            }
            line.panel.screen = size;
            return true;
        }};
    return row;
}

// Returns a new row at each call because the help text differs between commands; `apply` is the
// same for all of them.
Option every_option(const std::string& help) {
    return {"--every", "K", help,
            [](CommandLine& line, const std::string& value, std::string* error) {
                long long n = 0;
                if (!whole_number(value, 1, kMostUpdatesAsked, &n)) {
                    *error = "--every expects 1 to " + std::to_string(kMostUpdatesAsked) + " updates, got '" + value + "'";
                    return false;
                }
                line.every = static_cast<int>(n);
                return true;
            }};
}

const std::vector<Option>& panel_option_rows() {
    static const std::vector<Option> rows = {
        {"--set", "TOKEN=VALUE",
         "set a host variable before the updates (repeatable), by number or name, e.g. --set 304=40 or --set "
         "left_tank_fuel_gal=40; the aircraft model leaves it at that value",
         [](CommandLine& line, const std::string& value, std::string* error) {
             int token = 0;
             double d = 0;
             std::string why;
             if (!parse_token_value(value, &token, &d, &why)) {
                 *error = "--set " + value + ": " + why;
                 return false;
             }
             // Appended without a look at earlier ones: two --set of one token both stay, in the
             // order given.
             line.panel.sets.push_back({token, d});
             return true;
         }},
        {"--fail", "KEY", "put a failure in force (repeatable), by number or name, e.g. --fail 20 or --fail electrical_panels",
         [](CommandLine& line, const std::string& value, std::string* error) {
             int key = 0;
             std::string why;
             if (!parse_failure_key(value, &key, &why)) {
                 *error = "--fail " + value + ": " + why;
                 return false;
             }
             line.panel.fails.push_back(key);
             return true;
         }},
        {"--select", "SEQ", "current selection sequence, e.g. --select 24 (0: none)",
         [](CommandLine& line, const std::string& value, std::string* error) {
             long long n = 0;
             // The upper bound is the largest 32-bit int, which makes the cast below lossless. 0
             // is allowed and clears the selection.
             if (!whole_number(value, 0, 0x7FFFFFFF, &n)) {
                 *error = "--select expects a sequence number, got '" + value + "'";
                 return false;
             }
             line.panel.select = static_cast<int>(n);
             return true;
         }},
        {"--updates", "N",
         "updates to run after placing the gauges (default 1; the first update puts every needle at its goal, later "
         "ones turn it at most max_degrees_per_tick each)",
         [](CommandLine& line, const std::string& value, std::string* error) {
             long long n = 0;
             if (!whole_number(value, 0, kMostUpdatesAsked, &n)) {
                 *error = "--updates expects 0 to " + std::to_string(kMostUpdatesAsked) + ", got '" + value + "'";
                 return false;
             }
             line.panel.updates = static_cast<int>(n);
             // Records that the user asked for a number, since `--updates 1` could not be told
             // from the default by its value.
             line.panel.updates_given = true;
             return true;
         }},
        {"--frozen", nullptr, "hold the whole sim state: the aircraft model stands still (the clock runs on)",
         [](CommandLine& line, const std::string&, std::string*) {
             line.panel.frozen = true;
             return true;
         }},
        {"--night", nullptr,
         "draw at night: luminous elements lit by the panel lights (on = warm light, off = dark), the rest darkened",
         [](CommandLine& line, const std::string&, std::string*) {
             line.panel.night = true;
             return true;
         }},
        {"--window", "N",
         "the window [WindowNN] to use (default: render draws the screen with every open window on it, state prints "
         "every window)",
         [](CommandLine& line, const std::string& value, std::string* error) {
             long long n = 0;
             if (!whole_number(value, 0, kMostSectionNumber, &n)) {
                 *error = "--window expects a window number NN, got '" + value + "'";
                 return false;
             }
             line.panel.window = static_cast<int>(n);
             return true;
         }},
        {"--vc", "N",
         "the virtual cockpit's section [VCockpitNN] instead (render draws it at its pixel_size on its "
         "Background_color)",
         [](CommandLine& line, const std::string& value, std::string* error) {
             long long n = 0;
             if (!whole_number(value, 0, kMostSectionNumber, &n)) {
                 *error = "--vc expects a section number NN of [VCockpitNN], got '" + value + "'";
                 return false;
             }
             line.panel.vc = static_cast<int>(n);
             return true;
         }},
        {"--show", "IDENT",
         "open the window with this ident first (repeatable): a number, or a name the panel file's ident= takes, "
         "e.g. RADIO_STACK_PANEL",
         [](CommandLine& line, const std::string& value, std::string* error) {
             long long n = window_ident_by_name(value);
             // A negative result means the text is no known name, and only then is it read as a
             // number. long long holds both that mark and the full unsigned 32-bit range of
             // idents.
             if (n < 0 && !whole_number(value, 0, 0xFFFFFFFFLL, &n)) {
                 *error = "--show expects a window ident, a number or a name such as RADIO_STACK_PANEL, got '" + value +
                          "'";
                 return false;
             }
             line.panel.show.push_back(static_cast<uint32_t>(n));
             return true;
         }},
        screen_option(),
        gauges_option(),
        {"--strict", nullptr,
         "stop at a warning of the panel file (they are printed on stderr as FILE:LINE: warning: ...)",
         [](CommandLine& line, const std::string&, std::string*) {
             // Writes panel.strict, not the CommandLine's own `strict`. --no-strict writes the
             // same field, so the later of the two on a line decides.
             line.panel.strict = true;
             return true;
         }},
        {"--no-strict", nullptr, "load past warnings (the default, but for golden lists)",
         [](CommandLine& line, const std::string&, std::string*) {
             line.panel.strict = false;
             return true;
         }},
    };
    return rows;
}

ParseResult parse_command_line(const CommandSpec& command, const std::vector<std::string>& args, CommandLine* line) {
    const std::string who = std::string("gaugehost ") + command.name + ": ";
    // Comes before any reading, so help wins over mistakes elsewhere on the line, and also when it
    // stands where an option's value would be.
    if (std::any_of(args.begin(), args.end(), is_help)) return {ParseOutcome::Help, command_help(command)};
    std::string error = read_arguments(command.options, args, line, true);
    // Indexes count from 0, so operands[most_operands] is the first one too many: with a most of
    // 1, "a.cfg b.cfg" names 'b.cfg' as extra. An earlier error is kept, not replaced.
    if (error.empty() && command.most_operands != kAnyNumber &&
        line->operands.size() > static_cast<size_t>(command.most_operands))
        error = std::string("one ") + command.operand + " at a time ('" +
                line->operands[static_cast<size_t>(command.most_operands)] + "' is extra)";
    if (!error.empty()) return {ParseOutcome::Mistake, who + error + "\n"};
    // Something left out is reported differently from something wrong: the user gets the usage
    // line, which shows the whole form of the command.
    bool complete = line->operands.size() >= static_cast<size_t>(command.least_operands);
    for (const Option& row : command.options) {
        if (!row.required) continue;
        bool given = false;
        // Looks in the arguments as typed, under flag or alias, because a field in `line` does not
        // tell whether it was set or still holds its default.
        for (const std::string& arg : args) given = given || arg == row.flag || (row.alias && arg == row.alias);
        complete = complete && given;
    }
    if (!complete) return {ParseOutcome::Mistake, usage_line(command) + " (see --help)\n"};
    return {ParseOutcome::Run, ""};
}

// *error is overwritten in either case and is empty on success. Help is not handled here: unless
// `rows` has such a row, "--help" is an unknown option.
bool parse_options(const std::vector<Option>& rows, const std::vector<std::string>& args, CommandLine* line,
                   std::string* error) {
    *error = read_arguments(rows, args, line, false);
    return error->empty();
}

// A flag "-o" with alias "--output" and value "OUT.png" gives "-o, --output OUT.png".
std::string option_text(const Option& option) {
    std::string text = option.flag;
    if (option.alias) text += std::string(", ") + option.alias;
    if (option.value) text += std::string(" ") + option.value;
    return text;
}

std::string usage_line(const CommandSpec& command) {
    return std::string("usage: gaugehost ") + command.name + " " + command.usage;
}

std::string command_help(const CommandSpec& command) {
    std::string text = usage_line(command) + "\n\n" + wrap_paragraphs(command.about, kHelpColumns);
    if (!command.options.empty()) {
        // The column where the help starts: the widest option text, counted as at most
        // kMostFlagColumns so that one long option does not push all the help to the right. With a
        // widest text of 17 characters it is 17 + 4 = 21.
        size_t column = 0;
        for (const Option& row : command.options)
            column = std::max(column, std::min(option_text(row).size(), kMostFlagColumns));
        column += 4;  // two spaces before, two after
        text += "\n";
        for (const Option& row : command.options) {
            std::string left = "  " + option_text(row);
            // `left` already has its two leading spaces, and two more must fit before the help. At
            // column 24 a text of 20 characters still fits (22 + 2), while one of 21 gets its own
            // line and the help starts below it.
            if (left.size() + 2 > column) {
                text += left + "\n" + std::string(column, ' ');
            } else {
                text += left + std::string(column - left.size(), ' ');
            }
            // Both branches leave the output at `column`, so the wrap is told that this much of
            // the first line is used.
            text += wrap_words(row.help, column, column, kHelpColumns);
        }
    }
    if (command.details) {
        text += '\n';
        text += wrap_paragraphs(command.details(), kHelpColumns);
    }
    return text;
}

// The name must match exactly, letter case included; nullptr for an unknown one, which the caller
// has to test.
const CommandSpec* find_command(const std::string& name) {
    for (const CommandSpec* c : command_table())
        if (name == c->name) return c;
    return nullptr;
}

}  // namespace gh
