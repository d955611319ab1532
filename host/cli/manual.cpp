/*
 * Builds the pages of the manual as Markdown strings, taking commands, options, requests, keys and
 * limits from the tables and constants that the host's other headers declare. manual_pages walks
 * kPages and calls each row's writer; a writer starts with a heading and the shared links, then
 * adds its prose and tables. The links are themselves made from kPages, so a new row there appears
 * on every page. Text for table cells goes through `cell` or `code`, and longer help text through
 * `markdown`.
 */
#include "cli/manual.h"

#include "base/geometry.h"
#include "base/json.h"
#include "base/wrap.h"
#include "cli/commands.h"
#include "module/module_loader.h"
#include "os/files.h"
#include "module/services.h"
#include "panel/diagnostic.h"
#include "panel/panel.h"
#include "panel/panel_file.h"
#include "sim/sim_state.h"
#include "scenario/recorder.h"
#include "scenario/scenario.h"
#include "serve/api.h"
#include "serve/http_request.h"
#include "serve/http_server.h"
#include "serve/session.h"

namespace gh {
namespace {

// The links at the top of every page of the manual (below).
std::string navigation();
// The page that lists what a command's --help prints after its options, or
// nullptr ("run": the scenario files' page).
struct PageRow;
// Declared ahead of its definition because commands_page calls it, while the table it searches
// holds a pointer to commands_page and so must come later.
const PageRow* page_of_details(const char* command);

// Ends with one newline. The writers follow it with a piece that starts with another, which makes
// the blank line that Markdown needs before a table or heading.
const char* const kWrittenBy =
    "Written by `gaugehost doc` from the host's own tables; the `reference` test fails when this copy differs.\n";

// Text for a table cell: pipes escaped, on one line.
std::string cell(const std::string& text) {
    // A bare pipe would start a new column and a line break would end the table row. For example,
    // "a|b" becomes "a\|b", and two lines become one with a space between them.
    std::string out;
    for (char c : text) {
        if (c == '|') out += "\\|";
        else out += c == '\n' ? ' ' : c;
    }
    return out;
}

// The text is escaped as a cell first, since a pipe splits a table row even between backticks.
std::string code(const std::string& text) { return "`" + cell(text) + "`"; }

// Ends `md` with a single newline.
void end_line(std::string* md) {
    while (md->size() > 1 && md->back() == '\n' && (*md)[md->size() - 2] == '\n') md->pop_back();
}

// Help text as Markdown: lines of a paragraph joined, lines that start with
// a space as a block of their own.
std::string markdown(const std::string& text) {
    // At most one of `paragraph` and `block` holds text at a time, because each kind of line
    // flushes the other before it is added. So the lines "Runs it.", "Twice." and "  a" give the
    // paragraph "Runs it. Twice." and then a fenced block with "  a".
    std::string out, paragraph, block;
    // Writes out what has been gathered and empties both strings. With nothing gathered it adds
    // nothing, so several blank lines in a row have the effect of one.
    auto flush = [&] {
        if (!paragraph.empty()) out += paragraph + "\n\n";
        if (!block.empty()) out += "```text\n" + block + "```\n\n";
        paragraph.clear();
        block.clear();
    };
    for_each_line(text, [&](const std::string& line) {
        if (line.empty()) {
            flush();
        } else if (line[0] == ' ') {
            if (!paragraph.empty()) flush();
            // The leading spaces are kept, for the alignment of the block, and so is a newline for
            // each line, which puts the closing fence on a line of its own.
            block += line + "\n";
        } else {
            if (!block.empty()) flush();
            paragraph += (paragraph.empty() ? "" : " ") + line;
        }
    });
    // Text need not end with a blank line, so the last paragraph or block is still waiting here
    // and would be lost without this call.
    flush();
    return out;
}

// Picks the largest unit that divides the number exactly, so nothing is rounded: 3145728 gives "3
// MiB", while 1536 gives "1536 bytes". The tests must run from the largest unit down, or 3145728
// would come out as "3072 KiB".
std::string bytes_text(uint64_t bytes) {
    if (bytes % (uint64_t(1) << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
    if (bytes % (uint64_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

// One page of the manual. `write` builds the complete text anew at each call. `details_of` is null
// or must equal a command's name exactly, as page_of_details compares the whole string.
struct PageRow {
    const char* title;
    const char* path;
    std::string (*write)();
    const char* details_of;
};

// Takes the place of a command's details on the commands page when another page already holds
// them, so that the list does not stand in the manual twice.
std::string see_page(const PageRow& page) {
    return std::string("`--help` then lists what [") + page.title + "](" + page.path + ") holds.\n";
}

// Goes through the command table twice: once for the summary table, then for a section on each
// command with its usage, description, options and details.
std::string commands_page() {
    std::string md = "# Commands\n\n" + navigation() + "\n";
    md += "`gaugehost COMMAND [ARGS...]`; `gaugehost --help` lists the commands and `gaugehost COMMAND --help` "
          "(or `-h`) prints one of them as below. A command exits 0 when it did its work, 1 when it failed (a "
          "file that cannot be read, an expectation that did not hold, ...) and 2 for a mistake in its command "
          "line, which one line on stderr names. An option's value is the next argument as it stands.\n\n";
    md += kWrittenBy;
    md += "\n| Command | What it does |\n|---|---|\n";
    // Each name links to the anchor of its section further down, so the section's heading must
    // remain the bare command name: "#vars" leads to "## vars".
    for (const CommandSpec* c : command_table())
        md += std::string("| [") + code(c->name) + "](#" + c->name + ") | " + cell(c->summary) + " |\n";
    for (const CommandSpec* c : command_table()) {
        // The previous section may end with one newline or several. Cutting them to one lets the
        // newline before the heading make exactly one blank line.
        end_line(&md);
        md += std::string("\n## ") + c->name + "\n\n```text\ngaugehost " + c->name + " " + c->usage + "\n```\n\n";
        md += markdown(c->about);
        // A command without options gets no table, rather than a heading row with nothing below
        // it.
        if (!c->options.empty()) {
            md += "| Option | What it does |\n|---|---|\n";
            for (const Option& row : c->options) md += "| " + code(option_text(row)) + " | " + cell(row.help) + " |\n";
            md += "\n";
        }
        // `details` is an optional function; when it is null the section ends here.
        if (!c->details) continue;
        // The details of a command that has a page of its own, "run" or "serve", are replaced by a
        // link; those of other commands are printed in full.
        if (const PageRow* page = page_of_details(c->name))
            md += see_page(*page);
        else
            md += markdown(c->details());
    }
    end_line(&md);
    return md;
}

// The rates, limits and default address in the prose come from constants, so the text follows when
// they change. Sizes are divided by 1024 as integers: 16384 would show as 16, and a size that is
// no multiple of 1024 would be rounded down.
std::string api_page() {
    std::string md = "# Preview API\n\n" + navigation() + "\n";
    md += "`gaugehost serve PANEL.cfg` runs the panel in real time, " + std::to_string(kUpdatesPerSecond) +
          " updates a second, and answers these requests at `http://" + kDefaultServeAddress + ":" +
          std::to_string(kDefaultServePort) +
          "/` (`--port`, `--bind`: [serve](commands.md#serve)); the page uses them, and so may scripts. POST bodies "
          "are JSON sent as `application/json`. A refusal is `{\"error\": \"...\"}`: 400 for a body that is not "
          "JSON, an unknown or missing field, or a value of the wrong type or out of range; 404 for an unknown "
          "path; 405 for another method; 415 for another body type; 503 while no panel is loaded. The server itself "
          "answers only this machine's browser (403 for a request whose Host or Origin is not its own) and holds "
          "every request to its limits: whole within " +
          std::to_string(kRequestSeconds) + " s (408), a head of at most " + std::to_string(HttpLimits{}.head_bytes / 1024) +
          " KB and " + std::to_string(HttpLimits{}.header_lines) + " header lines (431), a body of at most " +
          std::to_string(HttpLimits{}.body_bytes / 1024) + " KB (413) with a Content-Length (411).\n\n";
    md += kWrittenBy;
    md += "\n| Request | Body or query | What it does |\n|---|---|---|\n";
    // An empty `takes` leaves its cell blank; passing it to `code` would print a pair of backticks
    // with nothing between them.
    for (const ApiRoute& r : api_routes())
        md += std::string("| ") + code(std::string(r.method) + " " + r.path) + " | " +
              (r.takes[0] ? code(r.takes) : std::string()) + " | " + cell(r.summary) + " |\n";
    // Uses the same default address and port as the prose above, so the example stays in step with
    // them.
    md += std::string("\nFor example:\n\n```sh\ncurl -s -H 'Content-Type: application/json' ") +
          "-d '{\"token\":\"landing_light\",\"value\":1}' http://" + kDefaultServeAddress + ":" +
          std::to_string(kDefaultServePort) + "/api/set\n```\n";
    return md;
}

// The command table comes from scenario_commands, and the explanation of the words below it is
// help text turned into Markdown.
std::string scenarios_page() {
    std::string md = "# Scenario files\n\n" + navigation() + "\n";
    md += "A scenario is a line-based script that `gaugehost run FILE.scn...` runs on a fresh host: one command a "
          "line, `#` starts a comment (also after a command), a text in double quotes is one word. The transcript "
          "repeats each line with what the host did; an expectation that fails names the file and line, and the "
          "run goes on (exit status 1); a line that cannot be run stops the file (exit status 2). Files of at "
          "most " +
          bytes_text(kMaxScenarioBytes) + " are read.\n\n";
    md += kWrittenBy;
    md += "\n| Command | What it does |\n|---|---|\n";
    for (const ScenarioCommandText& c : scenario_commands()) md += "| " + code(c.usage) + " | " + cell(c.summary) + " |\n";
    md += "\n" + markdown(scenario_words_help());
    // The converted help text ends with a blank line, which is cut so that the page ends with a
    // single newline.
    end_line(&md);
    return md;
}

// Writes three kinds of table: the sections, the keys by the kind of section they belong to, and
// the window names with their numbers.
std::string panel_file_page() {
    std::string md = "# Panel files\n\n" + navigation() + "\n";
    md += "The sections and keys of `panel.cfg` that this host knows: what each means to the simulator and what "
          "this host does with it. The reader reads each key through its row and passes over the rest; `gaugehost "
          "lint` names a section or a key of a window section that has no row, with the nearest known name. A "
          "name ending in NN takes a number of one to four digits (`[Window00]`, `gauge7`); names match without "
          "regard to letter case. Files of at most " +
          bytes_text(kMaxPanelFileBytes) + " are read.\n\n";
    md += kWrittenBy;
    md += "\n## Sections\n\n| Section | Meaning | This host |\n|---|---|---|\n";
    for (const PanelSectionRow& row : panel_sections())
        md += "| " + code(std::string("[") + row.name + "]") + " | " + cell(row.meaning) + " | " + cell(row.host) + " |\n";
    // `kind` is a bit mask that is tested against each key's `sections`. A key that is allowed in
    // both kinds of section therefore appears in both tables.
    const struct {
        unsigned kind;
        const char* title;
    } places[] = {{kTitlesSection, "Keys of [Window Titles]"}, {kWindowSections, "Keys of [WindowNN] and [VCockpitNN]"}};
    for (const auto& place : places) {
        md += std::string("\n## ") + place.title + "\n\n| Key | Meaning | This host |\n|---|---|---|\n";
        for (const PanelKeyRow& row : panel_keys())
            if (row.sections & place.kind)
                md += "| " + code(row.name) + " | " + cell(row.meaning) + " | " + cell(row.host) + " |\n";
    }
    md += "\n## Window idents by name\n\n`ident=` takes a number or one of these names, letter case aside; a name "
          "the format does not know takes the lowest free number from " +
          std::to_string(kFirstUserIdent) + " to " + std::to_string(kLastUserIdent) +
          ", with a warning.\n\n| Name | Ident |\n|---|---|\n";
    // A count of 0 means a single name with one number. Otherwise the row stands for names
    // numbered from 1: with number 100 and count 3 it prints the name with 1 to 3 and the idents
    // 100 to 102. The last ident is number + count - 1, as the first name already takes `number`
    // itself.
    for (const WindowIdentName& row : window_ident_names()) {
        if (row.count == 0) {
            md += "| " + code(row.name) + " | " + std::to_string(row.number) + " |\n";
        } else {
            md += "| " + code(std::string(row.name) + "1") + " to " + code(row.name + std::to_string(row.count)) +
                  " | " + std::to_string(row.number) + " to " + std::to_string(row.number + row.count - 1) + " |\n";
        }
    }
    return md;
}

// One table of two columns. The numbers are put in from the named constants, so a changed constant
// shows here once the manual is written again.
std::string limits_page() {
    std::string md = "# Limits\n\n" + navigation() + "\n";
    md += "What the host takes, each limit checked before the work or memory it would cost; an input past one "
          "stops with one line that names the file (and line where there is one).\n\n";
    md += kWrittenBy;
    // Made once, as several parts of the entry on windows and bitmaps repeat the same two limits.
    const std::string side = std::to_string(kMaxDrawSide), pixels = std::to_string(kMaxDrawPixels);
    // `limit` is a std::string because many entries are put together from numbers at run time,
    // while `what` always points to a literal.
    const struct {
        const char* what;
        std::string limit;
    } rows[] = {
        {"Module files",
         "a PE32 i386 DLL that exports ImportTable and Linkage, checked before any code of it (or of its native "
         "build) is loaded; the names, lookup tables and resource data that entries share may not add up to more "
         "than the file holds (resource names: twice its size), and every walk of the file is linear in its size"},
        {"Panel files", bytes_text(kMaxPanelFileBytes) + ", read in one pass"},
        {"Scenario files", bytes_text(kMaxScenarioBytes) + ", read in one pass"},
        {"Other files (modules, bitmaps)", bytes_text(kMaxFileBytes)},
        {"Decoded bitmaps of one module",
         std::to_string(kModuleDecodedPixels) + " pixels; those used least recently make way, and a larger single "
                                                "bitmap is refused"},
        {"Windows, gauge boxes, gauge bitmaps, scaled pictures",
         side + " pixels a side, " + pixels + " pixels in all; no gauge stands more than " + side +
             " pixels from its window's origin"},
        {"Placed gauges", std::to_string(kMaxPlacedGauges) + " a panel"},
        {"Event log", "the newest " + std::to_string(SimState::kEventLogEntries) + " events; the older are counted"},
        {"Service call log", "the newest " + std::to_string(kServiceCallEntries) + " calls; the older are counted"},
        {"Warnings of a load or a lint",
         "the first " + std::to_string(kMaxDiagnostics) + " listed, the rest counted in one more line"},
        {"Updates of one command line or `update N`", std::to_string(kMostUpdatesAsked)},
        {"Text of a string element", std::to_string(kTextBufferBytes) + " bytes, its terminating NUL included"},
        {"Preview: updates of one step", std::to_string(kMaxStepUpdates)},
        {"Preview: a recording",
         bytes_text(kMaxRecordingBytes) + "; the actions and marks after that are not kept, so that `run` reads it"},
        {"Preview: speed", format_double(kMinSpeed) + " to " + format_double(kMaxSpeed) + " times real time"},
        {"Preview: a waiting request", "answered after " + std::to_string(kLongestWaitSeconds) + " s at most; " +
                                           std::to_string(kMaxWaitingRequests) + " wait at once"},
        {"Preview: a request",
         "whole within " + std::to_string(kRequestSeconds) + " s of its first byte; a head of " +
             std::to_string(HttpLimits{}.head_bytes / 1024) + " KB and " + std::to_string(HttpLimits{}.header_lines) +
             " header lines, a body of " + std::to_string(HttpLimits{}.body_bytes / 1024) + " KB"},
        {"Preview: connections",
         std::to_string(kMaxConnections) + " at once; one with no request under way is closed after " +
             std::to_string(kIdleSeconds) + " s, one whose client takes nothing of its answer after " +
             std::to_string(kStallSeconds) + " s"},
        {"Preview: streams of the page",
         std::to_string(kMaxStreams) + " at once, a comment every " + std::to_string(kHeartbeatSeconds) +
             " s while nothing changes"},
    };
    md += "\n| What | Limit |\n|---|---|\n";
    // Both columns go through `cell`, so an entry may contain a pipe without breaking the table.
    for (const auto& row : rows) md += "| " + cell(row.what) + " | " + cell(row.limit) + " |\n";
    return md;
}

// The pages, in the order of their links.
const PageRow kPages[] = {
    // title            path              writer           the command whose --help ends with its list
    {"Commands",        "commands.md",    commands_page,   nullptr},
    {"Panel files",     "panel-file.md",  panel_file_page, nullptr},
    {"Scenario files",  "scenarios.md",   scenarios_page,  "run"},
    {"Preview API",     "api.md",         api_page,        "serve"},
    {"Limits",          "limits.md",      limits_page,     nullptr},
};

// The name is made a std::string so that the characters are compared, not two pointers. Rows with
// a null `details_of` are skipped first, because a std::string must not be made from null.
const PageRow* page_of_details(const char* command) {
    for (const PageRow& page : kPages)
        if (page.details_of && std::string(page.details_of) == command) return &page;
    return nullptr;
}

// The first two links are written by hand, since those pages have no row in kPages and
// manual_pages does not produce them. The paths are bare file names, so the links work only while
// all the pages lie in one folder.
std::string navigation() {
    std::string links = "[All gauges](README.md) · [Host numbers](host.md)";
    for (const PageRow& page : kPages) links += std::string(" · [") + page.title + "](" + page.path + ")";
    return links + "\n";
}

}  // namespace

// Returns the pages in the order of kPages, each with its title, path and finished text. Nothing
// is written to disk here.
std::vector<ManualPage> manual_pages() {
    std::vector<ManualPage> pages;
    for (const PageRow& page : kPages) pages.push_back({page.title, page.path, page.write()});
    return pages;
}

}  // namespace gh
