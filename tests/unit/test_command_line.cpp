// The command lines of gaugehost, read from the commands' option rows: what
// a mistake says, what a good line sets, and the help written from the rows.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "cli/commands.h"
#include "cli/manual.h"
#include "cli/options.h"
#include "panel/panel_file.h"
#include "scenario/scenario.h"
#include "serve/api.h"

namespace {

using gh::ParseOutcome;

// Reads a command line the way the tests write it, with the command's name as the first word; that
// name must be in the command table, and the words after it go to the parser. The tests check both
// sides of the option rows: what the parser makes of a line, and what the help and the manual
// print from the same rows. The check is an EXPECT because a function that returns a value cannot
// use gtest's ASSERT macros.
gh::ParseResult parse(const std::vector<std::string>& words, gh::CommandLine* line) {
    const gh::CommandSpec* command = gh::find_command(words.at(0));
    EXPECT_NE(command, nullptr) << words[0];
    return gh::parse_command_line(*command, std::vector<std::string>(words.begin() + 1, words.end()), line);
}

TEST(CommandLine, MistakesSayWhatIsWrong) {
    // Several rows also fix which mistake is told first. "render p.cfg" alone gets the usage line
    // because it lacks -o, but "render p.cfg --bogus" lacks it too and is told about the option.
    // In "--updates -1" the dash does not make the word an option: it is read as the value, then
    // refused by its range.
    const struct {
        std::vector<std::string> words;
        const char* message;
    } cases[] = {
        {{"render"}, "usage: gaugehost render PANEL.cfg -o OUT.png [options] (see --help)\n"},
        {{"render", "p.cfg"}, "usage: gaugehost render PANEL.cfg -o OUT.png [options] (see --help)\n"},
        {{"render", "p.cfg", "-o"}, "gaugehost render: -o needs a file name\n"},
        {{"render", "p.cfg", "--set"}, "gaugehost render: --set needs a value (see --help)\n"},
        {{"render", "p.cfg", "--set", "x"},
         "gaugehost render: --set x: expected TOKEN=VALUE, e.g. 304=40 or left_tank_fuel_gal=40, got 'x'\n"},
        {{"render", "p.cfg", "--set", "landing_lite=1"},
         "gaugehost render: --set landing_lite=1: unknown variable 'landing_lite' (nearest: landing_light)\n"},
        {{"render", "p.cfg", "--set", "landing_light=on"}, "gaugehost render: --set landing_light=on: not a number: 'on'\n"},
        {{"render", "p.cfg", "--screen", "1920"},
         "gaugehost render: --screen expects WIDTHxHEIGHT in pixels, e.g. 1920x1080 (at most 16384 pixels a side, "
         "16777216 in all), got '1920'\n"},
        {{"render", "p.cfg", "--bogus"}, "gaugehost render: unknown option '--bogus' (see --help)\n"},
        {{"render", "p.cfg", "q.cfg", "-o", "x.png"}, "gaugehost render: one panel file at a time ('q.cfg' is extra)\n"},
        {{"render", "p.cfg", "-o", "x.png", "--scale", "9"}, "gaugehost render: --scale expects a factor from 0.05 to 4\n"},
        {{"render", "p.cfg", "-o", "x.png", "--overlay"}, "gaugehost render: --overlay expects mouse, calibration or boxes\n"},
        {{"render", "p.cfg", "--overlay", "nope"}, "gaugehost render: --overlay expects mouse, calibration or boxes\n"},
        {{"state", "p.cfg", "--updates", "-1"}, "gaugehost state: --updates expects 0 to 1000000, got '-1'\n"},
        {{"state", "p.cfg", "--window", "x"}, "gaugehost state: --window expects a window number NN, got 'x'\n"},
        {{"state", "p.cfg", "--vc", "10000"},
         "gaugehost state: --vc expects a section number NN of [VCockpitNN], got '10000'\n"},
        {{"vars", "--fail", "nope"}, "gaugehost vars: --fail nope: unknown failure key 'nope'\n"},
        {{"vars", "--fail", "electrical_panel"},
         "gaugehost vars: --fail electrical_panel: unknown failure key 'electrical_panel' (nearest: electrical_panels)\n"},
        {{"vars", "--select", "-3"}, "gaugehost vars: --select expects a sequence number, got '-3'\n"},
        {{"vars", "--show", "x"},
         "gaugehost vars: --show expects a window ident, a number or a name such as RADIO_STACK_PANEL, got 'x'\n"},
        {{"inspect"}, "usage: gaugehost inspect MODULE.gau [--json] (see --help)\n"},
        {{"inspect", "a", "b"}, "gaugehost inspect: one module at a time ('b' is extra)\n"},
        {{"inspect", "--x"}, "gaugehost inspect: unknown option '--x' (see --help)\n"},
        {{"golden", "a", "b"}, "gaugehost golden: one list at a time ('b' is extra)\n"},
        {{"golden", "--out"}, "gaugehost golden: --out needs a folder\n"},
        {{"doc", "a"}, "usage: gaugehost doc MODULE.gau... -o DIR [--check] [--gauges DIR] (see --help)\n"},
        {{"doc", "-o"}, "gaugehost doc: -o needs a folder\n"},
        {{"run", "--frames"}, "gaugehost run: --frames needs a folder\n"},
        {{"run", "--apng"}, "gaugehost run: --apng needs a file name\n"},
        {{"serve", "--port", "99999", "p.cfg"}, "gaugehost serve: --port expects 0 to 65535, got '99999'\n"},
        {{"serve", "--bind"}, "gaugehost serve: --bind needs a value (see --help)\n"},
        {{"lint", "--gauges"}, "gaugehost lint: --gauges needs a folder\n"},
        {{"lint"}, "usage: gaugehost lint PANEL.cfg... [--json] [--strict | --strict=all] [--gauges DIR] (see --help)\n"},
    };
    for (const auto& c : cases) {
        // A fresh line for each case keeps fields set before one mistake from reaching the next.
        gh::CommandLine line;
        gh::ParseResult r = parse(c.words, &line);
        EXPECT_EQ(r.outcome, ParseOutcome::Mistake) << c.words[0] << " " << c.message;
        // The text is compared whole, with the program and command prefix and the closing line
        // feed, so a reworded message has to change here too.
        EXPECT_EQ(r.text, c.message);
    }
}

TEST(CommandLine, GoodLinesSetTheirFields) {
    gh::CommandLine line;
    // An ASSERT, since the checks below read fields that a refused line may leave unset.
    ASSERT_EQ(parse({"render", "p.cfg", "--set", "left_tank_fuel_gal=40", "--output", "x.png", "--fail", "20",
                     "--overlay", "mouse", "--overlay", "boxes", "--scale", "0.5", "--gauges", "a", "--gauges", "b",
                     "--night", "--strict", "--no-strict", "--show", "10001", "--show", "RADIO_STACK_PANEL",
                     "--screen", "1920x1080", "--updates", "0"},
                    &line)
                  .outcome,
              ParseOutcome::Run);
    EXPECT_EQ(line.operands, std::vector<std::string>{"p.cfg"});
    // --output sets the same field as -o and meets render's need for an output file.
    EXPECT_EQ(line.output, "x.png");
    // The size is asserted before the first element is read.
    ASSERT_EQ(line.panel.sets.size(), 1u);
    // The name is turned into its number while parsing: left_tank_fuel_gal=40 is stored as the
    // pair 304 and 40, just as 304=40 would be.
    EXPECT_EQ(line.panel.sets[0].first, 304);
    EXPECT_EQ(line.panel.sets[0].second, 40);
    EXPECT_EQ(line.panel.fails, std::vector<int>{20});
    // A repeated --overlay, --gauges or --show adds to its list, while a repeated switch
    // overwrites.
    EXPECT_EQ(line.overlays.size(), 2u);
    EXPECT_EQ(line.scale, 0.5);
    EXPECT_EQ(line.gauge_dirs, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(line.panel.night);
    EXPECT_FALSE(line.panel.strict);  // the last of --strict and --no-strict holds
    EXPECT_EQ(line.panel.show, (std::vector<uint32_t>{10001, 50}));  // a name as ident= takes it
    // The screen is optional, so it is asserted to be there before it is dereferenced.
    ASSERT_TRUE(line.panel.screen);
    EXPECT_EQ(line.panel.screen->width, 1920);
    EXPECT_EQ(line.panel.screen->height, 1080);
    // 0 is the low end of the range and is accepted as a value.
    EXPECT_EQ(line.panel.updates, 0);

    gh::CommandLine many;
    EXPECT_EQ(parse({"lint", "a.cfg", "b.cfg", "--json", "c.cfg"}, &many).outcome, ParseOutcome::Run);
    // Operands may stand on both sides of an option. --json takes no value, so c.cfg after it
    // still counts as the third operand.
    EXPECT_EQ(many.operands.size(), 3u);
    EXPECT_TRUE(many.json);

    // A value is taken as it stands, even when it looks like an option.
    gh::CommandLine dashes;
    EXPECT_EQ(parse({"run", "--out", "-odd-folder", "s.scn"}, &dashes).outcome, ParseOutcome::Run);
    EXPECT_EQ(dashes.out_dir, "-odd-folder");
}

TEST(CommandLine, HelpComesFromTheRows) {
    std::set<std::string> names;
    for (const gh::CommandSpec* command : gh::command_table()) {
        // insert reports false in second when the name is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(names.insert(command->name).second) << command->name << " twice in the command table";
        gh::CommandLine line;
        // --help wins over what a command otherwise requires: render gets no panel file or -o here
        // and still answers with Help.
        gh::ParseResult r = gh::parse_command_line(*command, {"--help"}, &line);
        ASSERT_EQ(r.outcome, ParseOutcome::Help) << command->name;
        // rfind with position 0 can match at the very start only, so this asks whether the help
        // begins with the usage line.
        EXPECT_EQ(r.text.rfind(gh::usage_line(*command) + "\n", 0), 0u) << command->name;
        std::set<std::string> flags;
        for (const gh::Option& row : command->options) {
            // The set is made anew for each command, so two commands may share a flag but one
            // command may not list it twice.
            EXPECT_TRUE(flags.insert(row.flag).second) << command->name << " " << row.flag << " twice";
            // The two spaces before and the one after tie the match to an option's own entry;
            // without the last one, a longer option that begins with the same text would also
            // pass.
            EXPECT_NE(r.text.find("  " + gh::option_text(row) + " "), std::string::npos)
                << command->name << " --help lacks " << gh::option_text(row);
            EXPECT_FALSE(row.help.empty()) << command->name << " " << row.flag;
        }
        // Every line of the help but the usage fits 80 columns.
        size_t start = r.text.find('\n') + 1;
        // Starts after the usage line, which may be longer. Widths are counted in bytes, so a
        // character outside ASCII counts more than once.
        while (start < r.text.size()) {
            size_t end = r.text.find('\n', start);
            // A last line without a line feed runs to the end of the text; start then lands past
            // the size and the loop ends.
            if (end == std::string::npos) end = r.text.size();
            EXPECT_LE(end - start, 80u) << command->name << ": " << r.text.substr(start, end - start);
            start = end + 1;
        }
    }
}

TEST(CommandLine, GoldenEntryOptions) {
    // A golden list's line takes the panel rows and --overlay, and no operand.
    const std::vector<gh::Option> rows = gh::option_rows({{gh::overlay_option()}, gh::panel_option_rows()});
    // One line and one error string serve all three calls, so each error is checked right after
    // the call that set it.
    gh::CommandLine line;
    std::string error;
    EXPECT_TRUE(gh::parse_options(rows, {"--night", "--overlay", "mouse", "--set", "14=1"}, &line, &error)) << error;
    EXPECT_TRUE(line.panel.night);
    EXPECT_FALSE(gh::parse_options(rows, {"extra.cfg"}, &line, &error));
    EXPECT_EQ(error, "'extra.cfg' is no option");
    // -o is a render option and is not among these rows, so it is refused as unknown.
    EXPECT_FALSE(gh::parse_options(rows, {"-o", "x.png"}, &line, &error));
    // parse_options gives the bare message; the "gaugehost render: " prefix and the line feed seen
    // in the cases above are not part of it.
    EXPECT_EQ(error, "unknown option '-o' (see --help)");
}

// A text as a Markdown table cell writes it.
std::string cell(const std::string& text) {
    std::string out;
    // An unescaped "|" would end the table cell, so "a|b" is written as "a\|b".
    for (char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
}

// The manual's pages hold every row they are written from.
TEST(Manual, PagesHoldEveryRow) {
    std::map<std::string, std::string> pages;
    for (const gh::ManualPage& page : gh::manual_pages()) pages[page.path] = page.text;
    // Indexing a map with an absent path creates an empty text, so a page that is not generated
    // fails the searches below instead of stopping the test. The reference stays valid when later
    // lookups add entries, as std::map does not move its elements.
    const std::string& commands = pages["commands.md"];
    for (const gh::CommandSpec* c : gh::command_table()) {
        // The line feeds on both sides ask for the whole heading, so a longer command name that
        // begins the same does not count.
        EXPECT_NE(commands.find(std::string("\n## ") + c->name + "\n"), std::string::npos) << c->name;
        for (const gh::Option& row : c->options)
            EXPECT_NE(commands.find("| `" + gh::option_text(row) + "` | "), std::string::npos)
                << c->name << " " << row.flag;
    }
    for (const gh::ApiRoute& r : gh::api_routes())
        EXPECT_NE(pages["api.md"].find(std::string("`") + r.method + " " + r.path + "`"), std::string::npos) << r.path;
    // A usage can hold "|" between choices, and the page has it escaped, so the search text goes
    // through cell first.
    for (const gh::ScenarioCommandText& c : gh::scenario_commands())
        EXPECT_NE(pages["scenarios.md"].find("`" + cell(c.usage) + "`"), std::string::npos) << c.usage;
    // The closing backquote and bar make this match the full key name and not just its beginning.
    for (const gh::PanelKeyRow& row : gh::panel_keys())
        EXPECT_NE(pages["panel-file.md"].find(std::string("| `") + row.name + "` |"), std::string::npos) << row.name;
    for (const gh::PanelSectionRow& row : gh::panel_sections())
        EXPECT_NE(pages["panel-file.md"].find(std::string("| `[") + row.name + "]` |"), std::string::npos) << row.name;
    // No rows are compared for this page; the check fails when the page is absent or empty.
    EXPECT_FALSE(pages["limits.md"].empty());
}

}  // namespace
