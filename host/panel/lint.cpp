/*
 * Checks a parsed panel file, and the panel loaded from it, for mistakes that do not stop a load.
 * lint_panel first runs the checks that need the file's text alone, then check_gauges where a
 * panel was loaded, since that one compares boxes in pixels. The checks write warnings into one
 * DiagnosticSink, which can fill up. lint_findings puts the load's own diagnostics in front, may
 * soften an error into a note, and sorts the whole by line. Nothing is kept from one call to the
 * next.
 */
#include "panel/lint.h"

#include <algorithm>
#include <map>

#include "base/quote.h"
#include "base/name_match.h"
#include "format/cfg_lexer.h"

namespace gh {
namespace {

// The gauges of this project whose parameter text is the ident of the window
// they show and hide; every instance of one module shares one window number.
struct WindowButton {
    const char* module;
    const char* gauge;
};
// A row added here reaches the checks of this file as well as window_button_gauge, which reads the
// same table. Both names of a row must match.
constexpr WindowButton kWindowButtons[] = {{"Tarvo5", "SWToggle"}};

Diagnostic warning(const PanelConfig& config, int line, const std::string& what) {
    return {Diagnostic::Severity::Warning, config.path, line, what};
}

// A name split into its stem and a trailing number: "gauge03" -> "gauge", "03".
void split_number(const std::string& name, std::string* stem, std::string* digits) {
    // Stops at the front of the name, so "12" gives an empty stem and the digits "12", while
    // "gauge" gives empty digits.
    size_t end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
    *stem = name.substr(0, end);
    *digits = name.substr(end);
}

// The nearest of the format's names to one it does not know (a numbered name
// keeps its own number).
std::vector<std::string> nearest_known(const std::string& name, const std::vector<const char*>& known) {
    std::string stem, digits;
    split_number(name, &stem, &digits);
    std::vector<std::string> candidates;
    for (const std::string k : known) {
        // A known name ending in NN stands for a whole family. For the unknown "Windw03" a known
        // "WindowNN" is offered as "Window03", so the number does not count as a difference; a
        // name without digits is compared with the NN left in.
        bool numbered = k.size() > 2 && k.compare(k.size() - 2, 2, "NN") == 0;
        candidates.push_back(numbered ? k.substr(0, k.size() - 2) + (digits.empty() ? "NN" : digits) : k);
    }
    return nearest_names(name, candidates);
}

// Gives an empty text when there is nothing near, so callers append the result without a test. The
// open and close marks go around each name, such as the brackets of a section.
std::string did_you_mean(const std::vector<std::string>& nearest, const char* open = "", const char* close = "") {
    if (nearest.empty()) return "";
    std::vector<std::string> shown;
    for (const std::string& n : nearest) shown.push_back(open + n + close);
    return " (did you mean " + names_list(shown) + "?)";
}

// Sections and keys of window sections that have no row in the format's
// tables (panel_file.h).
void check_names(const PanelConfig& config, DiagnosticSink* out) {
    std::vector<const char*> sections, keys;
    for (const PanelSectionRow& row : panel_sections()) sections.push_back(row.name);
    for (const PanelKeyRow& row : panel_keys())
        if (row.sections & kWindowSections) keys.push_back(row.name);
    // An entry with an empty key is a section header, and the flag carries its kind to the key
    // entries that follow. Keys before the first header are passed over.
    bool window_section = false;
    for (const PanelEntry& e : config.entries) {
        if (e.key.empty()) {
            const PanelSectionRow* row = find_panel_section(e.section);
            // An unknown section leaves the flag false, so one misspelt header gives one warning
            // and not another for each key below it.
            window_section = row && (row->kind & kWindowSections);
            if (!row)
                out->add(warning(config, e.line, "unknown section [" + clipped(e.section) + "]" +
                                                     did_you_mean(nearest_known(e.section, sections), "[", "]")));
            continue;
        }
        if (!window_section) continue;
        if (ascii_lower(e.key).rfind("gauge", 0) == 0) continue;  // the reader names bad gaugeNN keys
        if (!find_panel_key(kWindowSections, e.key))
            out->add(warning(config, e.line, "unknown key " + quoted(e.key) + " in [" + clipped(e.section) + "]" +
                                                 did_you_mean(nearest_known(e.key, keys), "'", "'")));
    }
}

// "160 120": numbers apart by spaces, the comma between them lost.
bool numbers_without_commas(const std::string& text) {
    // "160 120" counts two numbers and is reported; "160,120" stops at the comma and "160 x" at
    // the letter, both false; a lone "-5" counts one, which is too few.
    int numbers = 0;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i == text.size()) break;
        if (text[i] == '-' || text[i] == '+') ++i;
        size_t digits = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i == digits || (i < text.size() && text[i] != ' ' && text[i] != '\t')) return false;
        ++numbers;
    }
    return numbers >= 2;
}

void check_placements(const PanelConfig& config, DiagnosticSink* out) {
    for (const PanelWindowConfig& w : config.windows) {
        for (const GaugePlacement& g : w.gauges) {
            if (numbers_without_commas(g.parameter))
                out->add(warning(config, g.line,
                                       g.key + ": the parameter " + quoted(g.parameter) +
                                           " is numbers apart by spaces: a comma between them is missing?"));
        }
    }
    // Gaps in the numbering of each window's gaugeNN keys, as written (a line
    // the reader could not use still holds its number).
    struct Key {
        int number;
        int line;
        std::string text;
    };
    // Filled from the raw entries and not from the placements read, so a gauge line that was
    // refused does not look like a gap.
    std::map<std::string, std::vector<Key>> keys;  // by section as written
    for (const PanelEntry& e : config.entries) {
        const int number = cfg_key_number(e.key, "gauge");
        if (number >= 0) keys[e.section].push_back({number, e.line, e.key});
    }
    for (const PanelWindowConfig& w : config.windows) {
        std::vector<Key>& list = keys[w.section];
        // The order in the file does not matter for gaps, so the keys are sorted by number; keys
        // with the same number stay in file order.
        std::stable_sort(list.begin(), list.end(), [](const Key& a, const Key& b) { return a.number < b.number; });
        int expected = 0;
        for (const Key& k : list) {
            // With keys 0, 1 and 4, expected is 2 when 4 comes: the warning stands at the line of
            // key 4 and names 2 to 3, and expected moves on to 5. A first key above 0 is a gap
            // too.
            if (k.number > expected) {
                const std::string first = cfg_numbered("gauge", expected), last = cfg_numbered("gauge", k.number - 1);
                std::string what = expected + 1 == k.number ? "no " + first : "no " + first + " to " + last;
                out->add(warning(config, k.line, w.label() + ": the gauge numbering breaks before " + k.text +
                                                           " (" + what + ")"));
            }
            expected = std::max(expected, k.number + 1);
        }
    }
    // Two windows with one ident: showing or hiding it finds the first.
    std::map<uint32_t, const PanelWindowConfig*> by_ident;
    // The ident falls back to the window's number by the same rule as in Panel::add_window, and
    // virtual cockpit sections are left out as in Panel::window_by_ident. emplace keeps the first
    // holder, so a third window with the ident is also compared with the first.
    for (const PanelWindowConfig& w : config.windows) {
        if (w.vcockpit) continue;
        uint32_t ident = w.has_ident ? w.ident : static_cast<uint32_t>(w.number);
        auto [it, fresh] = by_ident.emplace(ident, &w);
        if (!fresh)
            out->add(warning(config, w.line, w.label() + " has ident " + std::to_string(ident) + ", as " +
                                                       it->second->label() + " (line " +
                                                       std::to_string(it->second->line) +
                                                       ") has: a window button finds only the first"));
    }
}

std::string box_text(int x, int y, int w, int h) {
    return std::to_string(x) + "," + std::to_string(y) + " to " + std::to_string(x + w) + "," + std::to_string(y + h);
}

// A header may have no name, and the lookup takes a string, so the null test comes first.
bool is_window_button(const GaugeInstance& g) {
    return g.header->gauge_name && window_button_gauge(g.module->name(), g.header->gauge_name);
}

// The window number a button's parameter text gives, read as the button
// reads it: leading spaces, a sign, decimal digits.
long long button_ident(const std::string& text, bool* is_number) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // "12abc" gives 12 but is no number, as text is left over. The loop stops once v reaches 2^32,
    // which keeps the product well inside 64 bits. The mask then wraps the result to 32 bits: "-1"
    // becomes 4294967295 and "4294967297" becomes 1.
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t digits = i;
    long long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 0x100000000LL) v = v * 10 + (text[i++] - '0');
    *is_number = i > digits && i == text.size();
    long long wrapped = (negative ? -v : v) & 0xFFFFFFFFLL;
    return wrapped;
}

void check_gauges(const PanelConfig& config, const Panel& panel, DiagnosticSink* out) {
    const auto& instances = panel.instances();
    for (size_t i = 0; i < instances.size(); ++i) {
        const GaugeInstance& g = *instances[i];
        const PanelWindow& w = panel.windows()[g.window];
        const std::string who = g.placement.key + ": " + g.name;
        // The far edges are exclusive: a gauge at 100 with a width of 50 just fits a window 150
        // pixels wide.
        if (g.px < 0 || g.py < 0 || g.px + g.pw > w.width || g.py + g.ph > w.height)
            out->add(warning(config, g.placement.line,
                                   who + " (pixels " + box_text(g.px, g.py, g.pw, g.ph) + ") reaches outside " +
                                       w.config.label() + " (" + std::to_string(w.width) + " x " +
                                       std::to_string(w.height) + " pixels)"));
        // Looking only at earlier gauges reports each overlapping pair once, at the line of the
        // later one. Boxes that merely touch are apart.
        for (size_t j = 0; j < i; ++j) {
            const GaugeInstance& o = *instances[j];
            if (o.window != g.window) continue;
            bool apart = g.px >= o.px + o.pw || o.px >= g.px + g.pw || g.py >= o.py + o.ph || o.py >= g.py + g.ph;
            // The number of pairs grows with the square of the number of gauges, so a full sink is
            // told of the loss without the text being built.
            if (!apart && out->full())
                out->drop();
            else if (!apart)
                out->add(warning(config, g.placement.line,
                                       who + " lies over " + o.placement.key + " " + o.name + " (line " +
                                           std::to_string(o.placement.line) + ")"));
        }
    }
    // Window buttons: each module keeps one window number, which the last
    // button placed with a parameter sets for all of its buttons.
    std::map<const Module*, const GaugeInstance*> last;
    // Later placements overwrite earlier ones, which leaves the last button of each module. A
    // button without a parameter sets nothing and is left out here and below.
    for (const auto& g : instances)
        if (is_window_button(*g) && !g->placement.parameter.empty()) last[g->module] = g.get();
    for (const auto& g : instances) {
        if (!is_window_button(*g) || g->placement.parameter.empty()) continue;
        const std::string who = g->placement.key + ": " + g->name;
        bool is_number = false;
        long long ident = button_ident(g->placement.parameter, &is_number);
        if (!is_number)
            out->add(warning(config, g->placement.line,
                                   who + ": the parameter " + quoted(g->placement.parameter) +
                                       " is not a window ident; the button reads it as " + std::to_string(ident)));
        // button_ident has already masked the value to 32 bits, so the cast loses nothing.
        if (!panel.window_by_ident(static_cast<uint32_t>(ident)))
            out->add(warning(config, g->placement.line,
                                   who + " shows and hides window " + std::to_string(ident) +
                                       ", but no window of the file has that ident"));
        // Never null: this gauge passed the same test as in the loop above, so its module has an
        // entry, if only the gauge itself.
        const GaugeInstance* setter = last[g->module];
        bool setter_number = false;
        long long set = button_ident(setter->placement.parameter, &setter_number);
        if (setter != g.get() && set != ident)
            out->add(warning(config, g->placement.line,
                                   who + " asks for window " + std::to_string(ident) + ", but the buttons of " +
                                       g->module->name() + " share one window number: " + setter->placement.key +
                                       " (line " + std::to_string(setter->placement.line) + "), placed last, sets " +
                                       std::to_string(set) + " for all of them"));
    }
}

}  // namespace

bool window_button_gauge(const std::string& module, const std::string& gauge) {
    for (const WindowButton& b : kWindowButtons)
        if (equal_nocase(module, b.module) && equal_nocase(gauge, b.gauge)) return true;
    return false;
}

std::vector<Diagnostic> lint_panel(const PanelConfig& config, const Panel* panel) {
    DiagnosticSink sink;
    check_names(config, &sink);
    check_placements(config, &sink);
    if (panel) check_gauges(config, *panel, &sink);
    sink.finish(config.path);
    return sink.take();
}

}  // namespace gh

namespace gh {

std::vector<Diagnostic> lint_findings(const PanelConfig& config, const Panel* panel) {
    // Panel::load copies the reader's diagnostics into the panel's own, so taking both lists would
    // report them twice.
    std::vector<Diagnostic> findings = panel ? panel->diagnostics() : config.diagnostics;
    std::vector<Diagnostic> more = lint_panel(config, panel);
    findings.insert(findings.end(), more.begin(), more.end());
    // An empty file has no entries and a window that could not be created is in not_created; in
    // both cases the error stays an error.
    bool only_known = config.windows.empty() && config.not_created.empty() && !config.entries.empty();
    for (const PanelEntry& e : config.entries)
        if (e.key.empty()) {
            const PanelSectionRow* row = find_panel_section(e.section);
            // One section that is unknown, or that is a 2D window section, is enough to turn this
            // off for the whole file.
            only_known = only_known && row && row->kind != kWindowSection;
        }
    if (only_known)
        for (Diagnostic& d : findings)
            if (d.severity == Diagnostic::Severity::Error && d.line == 0) {
                d.severity = Diagnostic::Severity::Note;
                d.what = "nothing to draw: the file holds only sections the simulator reads (no [WindowNN] to show here)";
            }
    sort_by_line(&findings);
    return findings;
}

const char* finding_kind(const Diagnostic& d) {
    switch (d.severity) {
        case Diagnostic::Severity::Error: return "error";
        case Diagnostic::Severity::Note: return "note";
        case Diagnostic::Severity::Warning: break;
    }
    // Warnings leave the switch and are split here by the flag that Panel::warn_not_run sets.
    return d.not_run_here ? "not run here" : "fault";
}

}  // namespace gh
