// vars: the host's variables with their names, units and defaults, and with a
// panel file which placed gauges read each.
#include <algorithm>
#include <cstdio>

#include "base/numbers.h"
#include "cli/commands.h"
#include "describe/host_numbers.h"
#include "cli/option_warnings.h"
#include "cli/panel_options.h"
#include "panel/gauge_uses.h"

namespace gh {
namespace {

// Text already at least `width` bytes long comes back unchanged, so a cell is never cut. "abc" at
// width 5 becomes "abc" and two spaces.
std::string padded(std::string text, size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

// The separator goes in front of each word but the first, so no words give an empty string and
// "a", "b" with ", " give "a, b".
std::string joined(const std::vector<std::string>& words, const char* separator) {
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) out += (i ? separator : "") + words[i];
    return out;
}

// Gathers the variables into one JSON list first; the JSON output and the table are then both made
// from that list, so they cannot disagree. Without a panel file `panel` stays null, and the value
// and reader columns are left out. The result is 1 when the panel does not open, otherwise 0.
int run_vars(const CommandLine& line) {
    const PanelOptions options = panel_options_of(line);
    const bool json = line.json;
    binary_stdout();
    std::unique_ptr<Panel> panel;
    if (!options.panel_path.empty()) {
        int window = 0;
        panel = open_panel("vars", options, &window);
        if (!panel) return 1;
    }
    // Tokens that placed gauges read and the host does not know.
    std::vector<int> unknown;
    // A token that several gauges read is kept once, which the search of `unknown` sees to.
    // Without a panel the list stays empty.
    if (panel)
        for (const auto& g : panel->instances())
            for (int token : gauge_uses(*g->header).variables)
                if (!find_variable(token) && std::find(unknown.begin(), unknown.end(), token) == unknown.end())
                    unknown.push_back(token);
    // Puts the tokens in ascending order, so that the output does not depend on the order in which
    // the gauges are placed.
    std::sort(unknown.begin(), unknown.end());

    Json list = Json::array();
    for (const HostVariable& v : host_variables()) {
        Json j = Json::object();
        j.set("token", v.token);
        j.set("name", v.name);
        j.set("unit", v.unit);
        j.set("default", v.default_value);
        j.set("meaning", v.meaning);
        if (panel) {
            // Read from the opened panel, so it can differ from the default set above.
            j.set("value", panel->source().get(v.token));
            Json readers = Json::array();
            for (const std::string& ref : gauges_reading(*panel, v.token)) readers.push(ref);
            j.set("read_by", readers);
        }
        list.push(j);
    }
    if (json) {
        Json out = Json::object();
        out.set("variables", list);
        if (panel) {
            Json u = Json::array();
            for (int token : unknown) {
                Json j = Json::object();
                j.set("token", token);
                Json readers = Json::array();
                for (const std::string& ref : gauges_reading(*panel, token)) readers.push(ref);
                j.set("read_by", readers);
                u.push(j);
            }
            out.set("unknown", u);
        }
        std::string text = out.dump(2) + "\n";
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    // A table: the widths follow the longest entry of each column.
    std::vector<std::vector<std::string>> rows;
    // The optional columns must be added here and in each row below under the same conditions and
    // at the same places: five columns without a panel, seven with one.
    std::vector<std::string> head = {"token", "name", "unit", "default"};
    if (panel) head.push_back("value");
    head.push_back("meaning");
    if (panel) head.push_back("read by");
    rows.push_back(head);
    for (const Json& j : list.items()) {
        // These lookups use the result of `find` directly, so each key named here must be one that
        // the first loop sets; a key renamed there has to be renamed here too.
        std::vector<std::string> row = {std::to_string(j.find("token")->as_int()), j.find("name")->as_string(),
                                        j.find("unit")->as_string(), format_double(j.find("default")->as_double())};
        if (panel) row.push_back(format_double(j.find("value")->as_double()));
        row.push_back(j.find("meaning")->as_string());
        if (panel) {
            std::vector<std::string> readers;
            for (const Json& r : j.find("read_by")->items()) readers.push_back(r.as_string());
            // A dash marks a variable that no placed gauge reads.
            row.push_back(readers.empty() ? "-" : joined(readers, ", "));
        }
        rows.push_back(row);
    }
    // One width for each heading. A row with more cells than `head` would index past the end of
    // this vector.
    std::vector<size_t> widths(head.size(), 0);
    // The headings are the first row, so they count towards the widths as well.
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            // The token column is right-aligned; the last column is not padded.
            std::string cell = row[c];
            // The subtraction is unsigned, but widths[0] is the maximum over this column and so
            // never less than the cell. With a width of 5, "42" gets three spaces in front.
            if (c == 0) cell = std::string(widths[0] - cell.size(), ' ') + cell;
            line += c + 1 < row.size() ? padded(cell, widths[c]) + "  " : cell;
        }
        text += line + "\n";
    }
    // `panel` is dereferenced without a check because `unknown` has entries only when a panel was
    // opened.
    for (int token : unknown)
        text += "token " + std::to_string(token) + " has no meaning to the host (it reads 0); read by " +
                joined(gauges_reading(*panel, token), ", ") + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

}  // namespace

const CommandSpec& vars_command() {
    // Built on the first call and kept until the program ends, since the command table stores its
    // address.
    static const CommandSpec spec = {
        "vars", "[PANEL.cfg] [--json] [options]",
        "list the host's variables: token, name, unit, default, which placed gauges read them",
        "Lists every variable of the host's sim state: token, name (as --set and scenarios\n"
        "take it), unit, value at start and meaning. With a panel file also the value after\n"
        "the options and updates, which placed gauges read each variable, and the tokens\n"
        "that placed gauges read but the host gives no meaning (they read 0).\n",
        option_rows({{json_option()}, panel_option_rows(), replay_option_rows()}),
        "panel file", 0, 1, run_vars};
    return spec;
}

}  // namespace gh
