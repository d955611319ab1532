// edit: a list of the editor's operations applied to a panel file from the
// command line, written back as the page's Save writes it.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include "base/name_match.h"
#include "base/paths.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "os/files.h"
#include "panel/lint.h"
#include "panel/panel.h"
#include "panel/panel_edit.h"
#include "panel/panel_file.h"
#include "serve/edit_ops.h"
#include "serve/gauge_catalog.h"

namespace gh {
namespace {

// Whether two paths name one file (the file need not exist).
bool same_file(const std::string& a, const std::string& b) {
    // Equal text settles it without asking the disk, which also covers a file that does not exist
    // yet.
    if (a == b) return true;
    namespace fs = std::filesystem;
    // Only the folder goes through folder_to_list; the last part is put back as it was given.
    auto listed = [](const std::string& p) {
        std::string prefix;
        return fs::path(folder_to_list(folder_of(p), &prefix)) / file_name(p);
    };
    std::error_code ec;
    // Finds one file behind two spellings, such as "p.cfg" and "./p.cfg", and behind links. An
    // error, as for files that do not exist, counts as two different files.
    bool same = fs::equivalent(listed(a), listed(b), ec);
    return !ec && same;
}

std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// What lint says of a text of the panel file, its modules found as lint finds them.
std::vector<Diagnostic> lint_text(const std::string& text, const std::string& path, const std::vector<std::string>& dirs) {
    // run_edit calls this with the text before and after the edits, under the same path and
    // folders, so that a difference in the findings comes from the edits. Each call loads a panel
    // of its own.
    PanelConfig config = parse_panel_config(text, path);
    Panel panel;
    for (const std::string& dir : dirs) panel.add_gauge_dir(dir);
    std::string error;
    // A panel that fails to load does not end the lint: the configuration is still looked at, with
    // no panel beside it. The load error itself is not passed on.
    const bool loaded = panel.load(config, &error);
    return lint_findings(config, loaded ? &panel : nullptr);
}

// The words align, distribute and same_size take, each with its meaning.
std::string layout_words_help() {
    std::string text;
    // The words come from the tables themselves, so a word added to one of them appears in the
    // help with no change here.
    for (const auto& [name, words] : {std::pair{"align's edge", &kAlignEdges}, std::pair{"distribute's axis", &kDistributeAxes},
                                      std::pair{"same_size's measure", &kSameSizeMeasures}}) {
        text += std::string(name) + ":";
        // Starts anew for each table: a space before the first word and "; " before the others, as
        // in "align's edge: A (...); B (...)."
        const char* sep = " ";
        for (const LayoutWord& w : *words) {
            text += sep + std::string(w.word) + " (" + w.meaning + ")";
            sep = "; ";
        }
        text += ".\n";
    }
    return text +
           "The gauges of align, distribute and same_size are a list of keys of one window, the first the one the "
           "others take after. An add with \"placeholder\":true, w and h lays out a gauge of a module not on this "
           "machine. set_line's text is the gauge's whole line, its key kept.\n";
}

// The operations for --help, after the options.
std::string operations_help() {
    // Handed to the command's spec as a function, so the text is put together when it is asked for
    // and not when the spec is built.
    std::string text =
        "Operations (sections and gauges named as the file names them, letter case aside; positions and sizes "
        "in the window's units; a value null removes the key):\n";
    for (const std::string& form : edit_op_forms()) text += "  " + form + "\n";
    text += "\n" + layout_words_help() + "\nA window's keys, as the panel file table has them: " + names_list(window_key_names(false)) + ".\n";
    text +=
        "\n"
        "  [{\"op\":\"move\",\"section\":\"Window00\",\"gauge\":\"gauge07\",\"x\":600,\"y\":400},\n"
        "   {\"op\":\"add\",\"section\":\"Window00\",\"name\":\"Tarvo5!SWland\",\"x\":40,\"y\":620}]\n";
    return text;
}

// Works in memory until the result is known to be acceptable; each return before the writing at
// the end leaves the disk as it was. Returns 2 for a clash of -o with the operations, for
// operations that cannot be parsed and for a result over the size limit, and 1 for the other
// failures.
int run_edit(const CommandLine& line) {
    // Filled by position, so the order of the fields has to match the list of values after the
    // closing brace. Panel, operations and output are all strings, and swapping two of them would
    // still compile.
    struct {
        std::string panel, ops, out;
        std::vector<std::string> gauge_dirs;
        bool force;
    } options{line.operands[0], line.operands[1], line.output, line.gauge_dirs, line.force};
    // An empty output means the panel file itself and "-" means standard output; neither is a path
    // to compare. The test comes before any reading.
    if (!options.out.empty() && options.out != "-" && same_file(options.out, options.ops)) {
        std::fprintf(stderr, "gaugehost edit: -o %s would write over the operations' file\n", options.out.c_str());
        return 2;
    }

    std::string why;
    auto panel_bytes = read_file_bytes(options.panel, &why, kMaxPanelFileBytes);
    if (!panel_bytes) {
        std::fprintf(stderr, "gaugehost edit: %s\n", why.c_str());
        return 1;
    }
    auto ops_bytes = read_file_bytes(options.ops, &why);
    if (!ops_bytes) {
        std::fprintf(stderr, "gaugehost edit: %s\n", why.c_str());
        return 1;
    }
    std::vector<PanelEdit> edits;
    if (!parse_edit_ops(text_of(*ops_bytes), &edits, &why)) {
        // A mistake in what the command was given, as a bad option is.
        std::fprintf(stderr, "%s: %s\n", options.ops.c_str(), why.c_str());
        return 2;
    }

    // The gauges that add may name: those of the modules the panel's search
    // path finds, read when an operation first asks.
    std::unique_ptr<GaugeCatalog> catalog;
    // Building the catalog means going through the module folders, so a list that only moves
    // gauges never pays for it. Once built it is kept for later operations. The panel's own folder
    // comes first, then those of --gauges, then the default ones.
    auto gauges = [&]() -> const GaugeCatalog& {
        if (!catalog) {
            std::vector<std::string> folders = {folder_of(options.panel)};
            for (const std::string& d : options.gauge_dirs) folders.push_back(d);
            for (const std::string& d : Panel::default_gauge_dirs()) folders.push_back(d);
            catalog = std::make_unique<GaugeCatalog>(GaugeCatalog::build(folders, false));
        }
        return *catalog;
    };
    EditContext context;
    context.path = options.panel;
    context.folder = folder_of(options.panel);
    // The lambdas hold references to the locals of run_edit, so the context must not be kept
    // beyond this call.
    context.gauge_exists = [&](const std::string& name, std::string* w) { return gauges().has(name, w); };
    context.default_size = [&](const std::string& name, int* w, int* h) {
        const CatalogGauge* g = gauges().find(name);
        // With an unknown gauge the caller's width and height stay untouched, and false says so.
        if (!g) return false;
        *w = g->width_units;
        *h = g->height_units;
        return true;
    };

    // The text as read is kept until the end: it is what the lint findings, the test for no
    // change, the second reading and the backup are measured against or made from.
    const std::string before = text_of(*panel_bytes);
    PanelSource source(before);
    std::vector<EditOutcome> outcomes;
    // The edits change only the source in memory, so when one fails there is nothing to undo on
    // disk.
    if (!apply_edits(&source, edits, context, &outcomes, &why)) {
        std::fprintf(stderr, "%s: %s; nothing is written\n", options.panel.c_str(), why.c_str());
        return 1;
    }
    // The outcomes run parallel to the edits: number i tells what edit i did.
    for (size_t i = 0; i < edits.size(); ++i) {
        std::string lines;
        for (int l : outcomes[i].lines) lines += (lines.empty() ? "" : ", ") + std::to_string(l);
        const bool taken = edits[i].op == PanelEdit::Op::CopyTo || edits[i].op == PanelEdit::Op::MoveTo;
        std::string added = edits[i].op == PanelEdit::Op::Add         ? ": " + outcomes[i].gauge
                            : edits[i].op == PanelEdit::Op::AddWindow ? ": [" + outcomes[i].section + "]"
                            : taken ? ": [" + outcomes[i].section + "] " + outcomes[i].gauge
                                    : "";
        if (!lines.empty()) lines = " (line" + std::string(outcomes[i].lines.size() == 1 ? " " : "s ") + lines + ")";
        PanelEdit named = edits[i];  // the section as the file names it
        // A copy or move to another window keeps the section it was given, because the section of
        // its outcome is already printed in the part after the colon. Replacing it here would name
        // the same window twice and lose the other.
        if (!outcomes[i].section.empty() && !taken) named.section = outcomes[i].section;
        std::fprintf(stderr, "%s: %s%s%s\n", options.panel.c_str(), describe_edit(named).c_str(), added.c_str(),
                     lines.c_str());
    }
    const std::string after = source.bytes();
    // What the edits asked for is what is wrong, as a bad option is.
    if (!fits_panel_limit(after.size(), &why)) {
        std::fprintf(stderr, "%s: %s; nothing is written\n", options.panel.c_str(), why.c_str());
        return 2;
    }

    // What lint would warn about that the edits bring (a gauge moved outside its
    // window, a window button that names no window): said, and refused with --strict.
    {
        std::set<std::string> had;
        // Findings are matched by their what text alone. One that was there before is not blamed
        // on the edits, and neither is a second one with the very same wording.
        for (const Diagnostic& d : lint_text(before, options.panel, options.gauge_dirs)) had.insert(d.what);
        std::vector<Diagnostic> brought;
        for (const Diagnostic& d : lint_text(after, options.panel, options.gauge_dirs))
            if (d.severity != Diagnostic::Severity::Note && !had.count(d.what)) brought.push_back(d);
        for (const Diagnostic& d : brought) std::fprintf(stderr, "%s\n", d.text().c_str());
        // Without --strict the findings are only printed and the writing goes on.
        if (line.strict && count_faults(brought) > 0) {
            std::fprintf(stderr, "%s: --strict refuses edits that bring what lint warns about; nothing is written\n",
                         options.panel.c_str());
            return 1;
        }
    }

    if (options.out == "-") {
        binary_stdout();
        // Written by length and not as a C string, so a zero byte in the file does not cut the
        // output short.
        std::fwrite(after.data(), 1, after.size(), stdout);
        std::fflush(stdout);
        return 0;
    }
    // An -o that leads to the panel file by another spelling is treated as editing in place. It
    // would otherwise skip the backup and the checks below.
    bool in_place = options.out.empty() || same_file(options.out, options.panel);
    if (!in_place) {
        // A separate output is written even when the edits changed nothing, since the caller
        // expects the file to be there. No backup is made of what it replaces.
        if (!write_file_bytes(options.out, after.data(), after.size(), &why)) {
            std::fprintf(stderr, "gaugehost edit: %s\n", why.c_str());
            return 1;
        }
        return 0;
    }
    // Stopping here also keeps a run without effect from making a backup and pushing the earlier
    // ones along.
    if (after == before) {
        std::fprintf(stderr, "%s: nothing changed; the file is left as it is\n", options.panel.c_str());
        return 0;
    }
    // The file may not have changed since it was read.
    auto now = read_file_bytes(options.panel, &why, kMaxPanelFileBytes);
    // Compares the whole bytes, not the file's time. A file that can no longer be read counts as
    // changed, because its present text is then unknown.
    if (!now || text_of(*now) != before) {
        std::fprintf(stderr, "%s changed on disk while it was edited; nothing is written\n", options.panel.c_str());
        return 1;
    }
    if (file_facts(options.panel).read_only && !options.force) {
        std::fprintf(stderr, "%s is read-only; nothing is written (--force writes over it)\n", options.panel.c_str());
        return 1;
    }
    // The backup takes the file's mode: it holds the same text.
    const std::string backup = options.panel + ".bak";
    WriteRules backup_rules;
    backup_rules.mode_of = options.panel;
    // The backup comes before the write and has to succeed. If it were made afterwards or its
    // failure ignored, a write gone wrong could take the only copy of the old text.
    if (!write_backup(options.panel, before.data(), before.size(), &why, backup_rules)) {
        std::fprintf(stderr, "gaugehost edit: cannot keep the file as it was: %s; nothing is written\n", why.c_str());
        return 1;
    }
    // Asked before the write, while the path still names the old file: a rename over it gives the
    // path a new file without the other links. It is printed only once the write has succeeded.
    const std::string warning = hard_link_warning(options.panel);
    WriteRules rules;
    // The same --force that passed the read-only test above has to reach the writer too.
    rules.over_read_only = options.force;
    if (!write_file_bytes(options.panel, after.data(), after.size(), &why, nullptr, rules)) {
        std::fprintf(stderr, "gaugehost edit: %s; the file stays as it was\n", why.c_str());
        return 1;
    }
    if (!warning.empty()) std::fprintf(stderr, "gaugehost edit: warning: %s\n", warning.c_str());
    std::fprintf(stderr, "%s: written; the file as it was is %s\n", options.panel.c_str(), backup.c_str());
    return 0;
}

}  // namespace

const CommandSpec& edit_command() {
    // Takes exactly two operands, which is why run_edit can read operands 0 and 1 without testing
    // their number.
    static const CommandSpec spec = {
        "edit", "PANEL.cfg OPS.json [-o OUT] [--strict] [--force] [--gauges DIR]",
        "apply the editor's operations (move, resize, add, remove, set, ...) to a panel file, line for line",
        "Applies the operations of OPS.json (one JSON object or a list of them), in order, to the panel file as "
        "the live preview's editor does, all of them or none, and writes the file as the smallest text change: "
        "every line that no operation touched keeps its bytes (comments, order, letter case, spacing, keys the host "
        "does not use, CR LF or LF, the byte order mark, Windows-1252). Without -o the panel file itself is written "
        "(through a temporary file and a rename), the file as it was kept as PANEL.cfg.bak (an earlier one moving to PANEL.cfg.bak.1, up to nine). An operation that names "
        "nothing that exists, or would give a line the reader warns about, stops the command with its message and "
        "nothing is written. What each operation did goes to stderr, and so does what lint would warn about that "
        "the edits bring (a gauge outside its window, a window button that names no window); --strict refuses "
        "such edits.\n",
        {
            {"-o", "OUT", "write the result to OUT ('-': standard output) and leave PANEL.cfg as it is",
             [](CommandLine& line, const std::string& value, std::string*) {
                 // Takes any text as it is, "-" included; run_edit decides what it means.
                 line.output = value;
                 return true;
             },
             "needs a file name", "--output"},
            {"--strict", nullptr, "write nothing when the edits bring a fault lint warns about",
             set_switch<&CommandLine::strict>},
            {"--force", nullptr, "write the panel file even where it is read-only (its mode is kept)",
             set_switch<&CommandLine::force>},
            gauges_option(),
        },
        "file", 2, 2, run_edit, operations_help};
    return spec;
}

}  // namespace gh
