// lint: what a panel file asks of the simulator that it will not get.
#include <cstdio>

#include "cli/commands.h"
#include "describe/describe.h"
#include "cli/panel_options.h"
#include "panel/lint.h"

namespace gh {

namespace {

// Each path is read, loaded and checked by itself, its findings are written or collected, and only
// the verdict is carried on in failed. A file that fails does not end the run, so one call reports
// on every path given.
int run_lint(const CommandLine& line) {
    const std::vector<std::string>& paths = line.operands;
    const std::vector<std::string>& gauge_dirs = line.gauge_dirs;
    // --strict=all switches strict on by itself, so either switch is enough. For a file with 0
    // errors and 2 warnings, neither of them a fault of the file, --strict passes and --strict=all
    // fails; if one of the two is a fault, both fail.
    const bool json = line.json, strict = line.strict || line.strict_all;
    binary_stdout();
    bool failed = false;
    // Filled only under --json. The array grows across the loop so that stdout carries one JSON
    // document, not one for each file.
    Json panels = Json::array();
    for (const std::string& path : paths) {
        PanelConfig config = read_panel_config(path);
        // A new Panel for each path, so no window, gauge or gauge directory of one file reaches
        // the findings of the next. The gauge directories have to be added before load().
        Panel panel;
        for (const std::string& dir : gauge_dirs) panel.add_gauge_dir(dir);
        std::string error;
        // A load that fails is not the end for this file: lint_findings then gets null for the
        // panel and has only the config to work from.
        bool loaded = panel.load(config, &error);
        std::vector<Diagnostic> findings = lint_findings(config, loaded ? &panel : nullptr);
        // Counts the findings of severity Error alone. One of them fails the file whether or not
        // --strict is given.
        size_t errors = 0;
        for (const Diagnostic& d : findings) errors += d.severity == Diagnostic::Severity::Error ? 1 : 0;
        size_t warnings = count_warnings(findings);  // notes aside
        // --strict fails on faults of the file; --strict=all on what this host does not run too.
        failed = failed || errors > 0 || (strict && (line.strict_all ? warnings : count_faults(findings)) > 0);
        if (json) {
            Json p = Json::object();
            p.set("path", path);
            p.set("errors", errors);
            p.set("warnings", warnings);
            Json list = Json::array();
            for (const Diagnostic& d : findings) {
                Json f = describe_diagnostic(d);
                // The kind is set on top of what describe_diagnostic gives, so it appears in this
                // command's JSON beside the common keys.
                f.set("kind", finding_kind(d));
                list.push(f);
            }
            p.set("findings", list);
            panels.push(p);
        } else {
            for (const Diagnostic& d : findings) std::printf("%s\n", d.text().c_str());
        }
        print_diagnostics({}, &panel);
        // stdout is buffered and stderr usually is not. Without the flush, the count below could
        // show up ahead of the findings it sums up when both go to one terminal.
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %zu %s, %zu %s\n", path.c_str(), errors, errors == 1 ? "error" : "errors", warnings,
                     warnings == 1 ? "warning" : "warnings");
    }
    // Printed after the loop, with one entry in panels for each path, in the order of the command
    // line.
    if (json) {
        Json out = Json::object();
        out.set("panels", panels);
        std::printf("%s\n", out.dump(2).c_str());
    }
    return failed ? 1 : 0;
}

}  // namespace

// The spec is built at the first call and lives until the program ends, so callers may keep the
// reference. At least one panel file is needed, with no upper count.
const CommandSpec& lint_command() {
    static const CommandSpec spec = {
        "lint", "PANEL.cfg... [--json] [--strict | --strict=all] [--gauges DIR]",
        "find what a panel file gets wrong: its load's warnings and a designer's mistakes",
        "Loads each panel file as render and state do and prints, one line each,\n"
        "FILE:LINE: warning: ... (or error:) for every warning of the load (entries it\n"
        "could not read, missing modules and gauges with the nearest names, ...) and for\n"
        "what a panel designer gets wrong that loads without a word: a gauge outside its\n"
        "window or over another, a parameter of numbers apart by spaces (a lost comma),\n"
        "gaps in the gauge numbering, two windows with one ident, a window button\n"
        "(Tarvo5!SWToggle) whose parameter is no window's ident or that differs from\n"
        "another of its module (they share one number), and sections and window keys\n"
        "the format does not know, with the nearest known name. Window sections that no\n"
        "title of [Window Titles] reaches are named: the simulator does not create them.\n"
        "A count per file goes to stderr (notes, such as an alias= followed, are not\n"
        "counted). Exits 1 when a file has an error (cannot be read, or has nothing\n"
        "to show), else 0. A file with no window that holds only sections the\n"
        "simulator reads ([VARIATION], [VPaintingNN], [Color], logic [VCockpitNN]\n"
        "sections with no texture) is a note.\n"
        "\n"
        "Warnings are of two kinds: faults of the file, and what the simulator runs but\n"
        "this host does not (HTML and XML gauges, modules not on this machine, windows\n"
        "past its drawing limit); --json gives each finding's kind.\n",
        {
            {"--json", nullptr,
             "print {\"panels\": [{path, errors, warnings, findings: [{file, line, severity, what}]}]} instead",
             set_switch<&CommandLine::json>},
            {"--strict", nullptr, "exit 1 on the faults of the file too (what this host does not run aside)",
             set_switch<&CommandLine::strict>},
            {"--strict=all", nullptr, "exit 1 on every warning, what this host does not run too",
             set_switch<&CommandLine::strict_all>},
            gauges_option(),
        },
        "panel file", 1, kAnyNumber, run_lint};
    return spec;
}

}  // namespace gh
