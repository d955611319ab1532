/*
 * Turns the text of a panel file into a PanelConfig: its windows with their gauges, the key lines
 * kept as entries, and the diagnostics. A PanelReader takes the lines in order; a section header
 * picks the current window, and each key goes through the panel_keys() table to a handler that
 * writes into that window. What needs the whole file, such as which windows are created, which
 * numbers unknown idents take and which sections have nothing to draw, waits for finish(). A
 * reader serves one reading, because its state builds up and its config is moved out. Around it,
 * the free functions load files, follow an alias to another aircraft's panel, and turn an error
 * into a refusal.
 */
#include "panel/panel_file.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>

#include "base/quote.h"
#include "base/name_match.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "format/cfg_text.h"
#include "os/files.h"

namespace gh {
namespace {

// The last column is a count. With 0 the row is one exact name; otherwise the name must carry a
// suffix from 1 to the count, so a bare MAIN_PANEL_ALT matches no row.
constexpr WindowIdentName kWindowIdentNames[] = {
    {"MAIN_PANEL", 0, 0},
    {"MAIN_PANEL_ALT", 1, 9},  // MAIN_PANEL_ALT1 .. MAIN_PANEL_ALT9: 1 .. 9
    {"THROTTLE_PANEL", 10, 0},
    {"RADIO_STACK_PANEL", 50, 0},
    {"COMPASS_PANEL", 75, 0},
    {"MINI_CONTROLS_PANEL", 100, 0},
    {"ANNUNCIATOR_PANEL", 125, 0},
    {"ANNUNCIATOR2_PANEL", 150, 0},
    {"IFR_MAIN_PANEL", 175, 0},
    {"COLLECTIVE_PANEL", 200, 0},
    {"GPS_PANEL", 225, 0},
    {"OVERHEAD_PANEL", 250, 0},
    {"PARKING_BRAKE_PANEL", 251, 0},
    {"FLAPS_TRIM_PANEL", 252, 0},
    {"FUEL_PANEL", 253, 0},
    {"ELECTRICAL_PANEL", 254, 0},
    {"TRIM_PANEL", 255, 0},
    {"LANDING_GEAR_PANEL", 256, 0},
    {"WEAPONS_GAUGE", 257, 0},
    {"MISC_POPUP_", 260, 10},  // MISC_POPUP_1 .. MISC_POPUP_10: 260 .. 269
};
// Adding or dropping a row stops the build until this count is changed with it.
static_assert(std::size(kWindowIdentNames) == 20);

// The simulator creates windows window00 to window63 at most.
constexpr int kMostWindows = 64;

// The largest coordinate and size a gauge line may give, in window units.
constexpr long long kMaxUnits = 100000;

std::string trim(const std::string& s) { return std::string(cfg_trim(s)); }

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool ends_with_nocase(const std::string& s, const char* suffix) {
    std::string x(suffix);
    return s.size() >= x.size() && equal_nocase(s.substr(s.size() - x.size()), x);
}

// The text is trimmed first, so callers can pass comma fields as split() leaves them, such as "
// 500". The result is a long long so that a range check can come before the value is narrowed to
// int.
bool parse_int(const std::string& text, long long* out) { return parse_integer(trim(text), out); }

// Gives one part more than there are separators, so there is always at least one: "" gives one
// empty part, "a,,b" three and "a," two. read_gauge() relies on this when it takes fields[0]
// without a test.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

// Two numbers "a,b" as panel files write fractions and sizes.
bool parse_pair(const std::string& value, double* a, double* b) {
    std::vector<std::string> parts = split(value, ',');
    return parts.size() == 2 && parse_number(trim(parts[0]), a) && parse_number(trim(parts[1]), b);
}

// Refuses a config at its first diagnostic of severity Error and hands that text to the caller.
// Warnings and notes do not refuse it; they stay in the returned config. `error` may be null.
std::optional<PanelConfig> usable(PanelConfig config, std::string* error) {
    for (const Diagnostic& d : config.diagnostics)
        if (d.severity == Diagnostic::Severity::Error) {
            if (error) *error = d.text();
            return std::nullopt;
        }
    return config;
}

}  // namespace

// Reads a file line by line into a PanelConfig. Each key goes to the handler
// of its row in panel_keys(), a member of this class.
class PanelReader {
  public:
    explicit PanelReader(const std::string& path) {
        config_.path = path;
        config_.folder = folder_of(path);
    }

    // The lines of a file's bytes, lexed one at a time and not kept; or the
    // lines an editor keeps lexed.
    PanelConfig read(const std::string& bytes);
    PanelConfig read(const CfgText& text);

  private:
    // panel_keys() names the private handlers as template arguments, which needs access to them.
    friend const std::vector<PanelKeyRow>& panel_keys();

    // A windowNN= line as read, held until finish(), because the section it names may stand later
    // in the file.
    struct Title {
        int number;
        int line;
        std::string key;
        std::string text;
    };

    // Reports at the line being read. finish() runs when line_ already stands at the last line, so
    // it uses warn_at() with the line stored for the window or title.
    void warn(const std::string& what) { warn_at(line_, what); }
    void warn_at(int line, const std::string& what) {
        sink_.add({Diagnostic::Severity::Warning, config_.path, line, what});
    }
    // Valid while window_ is not -1, which holds whenever a handler of a window key runs. The
    // reference points into config_.windows, so it must not be kept past the next section header,
    // where the vector may grow.
    PanelWindowConfig& window() { return config_.windows[static_cast<size_t>(window_)]; }
    // Whether the section being read is a [VCockpitNN] sized 0,0: the logic of the
    // newer format's HTML gauges, with no texture.
    bool in_logic_section() {
        // Judged from the size lines read so far, so a size of 0,0 counts for the gauge lines that
        // come after it.
        if (window_ < 0 || !window().vcockpit || window().size_mm_x != 0 || window().pixel_size_x != 0) return false;
        auto bad = bad_sizes_.find(window().number);
        // The test for an empty list is needed because all_of is true over no entries.
        return bad != bad_sizes_.end() && !bad->second.empty() &&
               std::all_of(bad->second.begin(), bad->second.end(), [](const BadSize& b) { return b.zero; });
    }

    void read_line(std::string_view raw, const CfgLine& l, bool windows1252);
    void start_section(const std::string& name);
    void read_key(const std::string& key_text, const std::string& value);
    bool read_gauge(const std::string& key_text, const std::string& value, GaugePlacement* g);
    void finish();

    // The handlers of the key rows.
    void read_title(const std::string& key_text, const std::string& value);
    void read_file(const std::string& key_text, const std::string& value);
    void read_size(const std::string& key_text, const std::string& value);
    void read_position(const std::string& key_text, const std::string& value);
    void read_window_place(const std::string& key_text, const std::string& value);
    void read_visible(const std::string& key_text, const std::string& value);
    void read_ident(const std::string& key_text, const std::string& value);
    void read_background_color(const std::string& key_text, const std::string& value);
    void read_zorder(const std::string& key_text, const std::string& value);
    void read_gauge_entry(const std::string& key_text, const std::string& value);

    // Filled line by line and moved out at the end of read().
    PanelConfig config_;
    DiagnosticSink sink_;  // into config_.diagnostics when the file is read
    int line_ = 0;
    // The kind of the section being read; kPassedOverSection also for a
    // section the format does not know, and one that is ignored.
    unsigned section_kind_ = kPassedOverSection;
    bool in_section_ = false;   // a [section] line has been read
    bool ignored_ = false;      // the section repeats an earlier window's
    std::string section_name_;  // as written
    // It is -1 outside a window section. An index stays right when the vector of windows grows,
    // where a pointer would not.
    int window_ = -1;           // index into config_.windows
    // In file order, one for each window number: a repeated title is not added.
    std::vector<Title> titles_;
    // Lookups that keep the reading linear in the file's size, however many
    // windows, titles and gauges it has.
    std::map<std::pair<bool, int>, size_t> window_index_;  // (vcockpit, number) -> index into config_.windows
    std::map<int, size_t> title_index_;                    // window number -> index into titles_
    std::map<std::pair<int, int>, int> gauge_lines_;       // (window index, gauge number) -> line
    // Set by the section header even when no title follows, so that finish() can tell a missing
    // [Window Titles] from one without window00.
    bool has_titles_ = false;
    // The indexes are those of config_.windows while the file is read; finish() rewrites them when
    // windows that are not created leave the vector.
    std::vector<std::pair<int, int>> unknown_idents_;  // window index, line of its ident=
    struct BadSize {
        int line;
        std::string entry;    // "pixel_size=0,0"
        std::string warning;  // what is said when the section has a size all the same
        bool zero = false;    // 0,0: a section with no texture
    };
    // Held back instead of warned about at once, since a section with no usable size at all gets a
    // single message. Being keyed by number and not by index, the lists still fit after finish()
    // rebuilds the windows.
    std::map<int, std::vector<BadSize>> bad_sizes_;  // by the NN of [VCockpitNN]
};

// Makes the named section the current one. The state of the section before it is reset first, and
// a new window section then appends a window for the handlers to fill. For titles, passed-over
// sections and repeated windows window_ stays -1.
void PanelReader::start_section(const std::string& name) {
    section_name_ = name;
    window_ = -1;
    in_section_ = true;
    ignored_ = false;
    // The header itself is recorded with an empty key and value, so a section without keys still
    // shows among the entries. alias_entry() needs this to notice window sections that were
    // dropped later.
    config_.entries.push_back({line_, name, "", ""});
    const PanelSectionRow* row = find_panel_section(name);
    // A section the format does not know ([Windows03], ...) is passed over,
    // as the simulator does; lint names it. So are the format's sections
    // that only the simulator reads ([Views], ...).
    section_kind_ = row ? row->kind : kPassedOverSection;
    if (section_kind_ == kTitlesSection) {
        has_titles_ = true;
        return;
    }
    if (section_kind_ != kWindowSection && section_kind_ != kVCockpitSection) return;
    const bool vcockpit = section_kind_ == kVCockpitSection;
    const int n = cfg_key_number(name, vcockpit ? "vcockpit" : "window");
    // Windows are told apart by kind and number together, so [Window03] and [VCockpit03] stand
    // side by side, while a second [Window03] is refused here.
    if (auto same = window_index_.find({vcockpit, n}); same != window_index_.end()) {
        const PanelWindowConfig& w = config_.windows[same->second];
        warn("[" + name + "] names the window of " + w.label() + " (line " + std::to_string(w.line) +
             ") again; this section is ignored");
        // The kind makes read_line() pass over the section's remaining lines. ignored_ also keeps
        // them out of the entries, where the lines of an unknown section do go.
        section_kind_ = kPassedOverSection;
        ignored_ = true;
        return;
    }
    // The size before the push is the index the new window will have, so this must come before
    // push_back.
    window_index_[{vcockpit, n}] = config_.windows.size();
    PanelWindowConfig w;
    w.number = n;
    w.line = line_;
    w.section = name;
    w.vcockpit = vcockpit;
    config_.windows.push_back(w);
    window_ = static_cast<int>(config_.windows.size()) - 1;
}

// Sends one key to its row's handler. A key without a row draws a warning in two cases: anything
// in [Window Titles], and a name that begins with "gauge" but has no usable number. Other unknown
// keys pass without a word here.
void PanelReader::read_key(const std::string& key_text, const std::string& value) {
    if (const PanelKeyRow* row = find_panel_key(section_kind_, key_text)) {
        // A null handler marks a key the format knows and this host does not use; it is accepted
        // without a warning.
        if (row->read) row->read(*this, key_text, value);
        return;
    }
    // Keys without a row: passed over (lint names them), but for the
    // misspellings of the two kinds of entry the reader takes by number.
    if (section_kind_ == kTitlesSection)
        warn("[Window Titles]: expected windowNN=Title, got " + quoted(key_text) + "; ignored");
    else if (starts_with(ascii_lower(key_text), "gauge"))
        warn(quoted(key_text) + ": a gauge entry is gaugeNN with a number; ignored");
}

// Keeps the first title of a number and ignores later ones. Whether a section of that number
// exists is not asked here, since the rest of the file is still to come; finish() joins the two.
void PanelReader::read_title(const std::string& key, const std::string& value) {
    const int n = cfg_key_number(key, "window");
    if (auto first = title_index_.find(n); first != title_index_.end()) {
        warn("[Window Titles]: " + key + " gives window " + std::to_string(n) + " a second title (the first at line " +
             std::to_string(titles_[first->second].line) + "); ignored");
        return;
    }
    title_index_[n] = titles_.size();
    titles_.push_back({n, line_, key, value});
}

// Fills *g from the comma fields of one gauge line. g->html must be set by the caller, as it picks
// the form the line is read in. A name or position that cannot be used gives one warning and
// false, with *g perhaps partly filled; a bad width or height gives a warning but keeps the gauge,
// without that measure.
bool PanelReader::read_gauge(const std::string& key_text, const std::string& value, GaugePlacement* g) {
    std::vector<std::string> fields = split(value, ',');
    std::string name = trim(fields[0]);
    auto skip = [&](const std::string& what) {
        warn(key_text + ": " + what + "; skipped");
        return false;
    };
    // Module!Gauge; the older Module.Gauge; a bare Module for its first gauge;
    // for an HTML gauge, the path of its page.
    size_t bang = name.find('!');
    // The HTML case comes first because a page's path may itself hold a '!' or a '.', which must
    // not split it.
    if (g->html) {
        if (name.empty()) return skip("names no HTML page");
        g->module = name;
    } else if (bang != std::string::npos) {
        g->module = trim(name.substr(0, bang));
        g->gauge = trim(name.substr(bang + 1));
        if (g->module.empty() || g->gauge.empty())
            return skip("expected Module!Gauge, x, y[, w[, h]][, parameter], got " + quoted(trim(value)));
    } else {
        size_t dot = name.find_last_of('.');
        size_t folder = name.find_last_of("\\/");
        // The last dot splits module from gauge when it stands in the file name proper and does
        // not begin ".gau". "Tarvo5.SWnav" becomes module Tarvo5 and gauge SWnav, while
        // "Tarvo5.gau" and "a.b\Tarvo5" are taken whole as a module.
        if (dot != std::string::npos && (folder == std::string::npos || dot > folder) && !ends_with_nocase(name, ".gau")) {
            g->module = trim(name.substr(0, dot));
            g->gauge = trim(name.substr(dot + 1));
        } else {
            g->module = name;
        }
        if (g->module.empty()) return skip("names no module");
    }
    // With the ending cut off, "Tarvo5.gau!SWnav" and "Tarvo5!SWnav" name the same module.
    if (!g->html && ends_with_nocase(g->module, ".gau")) g->module = g->module.substr(0, g->module.size() - 4);
    std::string shown = clipped(placement_name(*g));
    if (fields.size() < 3) return skip(shown + " needs x and y");
    // A coordinate with decimals is cut to its whole part, as the simulator reads it.
    long long xy[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        std::string f = trim(fields[1 + k]);
        const char* axis = k == 0 ? "x" : "y";
        double d = 0;
        if (parse_int(f, &xy[k])) continue;
        // The range is tested before the cast, because converting a double that does not fit the
        // integer type is undefined. The bounds lie one unit outside the limit so that 100000.5
        // passes and is cut to 100000. The negated form also refuses a value that is not a number.
        if (!parse_number(f, &d) || !(d > -kMaxUnits - 1 && d < kMaxUnits + 1))
            return skip(std::string(axis) + " " + quoted(f) + " is not a whole number");
        // The cast cuts toward zero: 12.7 becomes 12 and -3.9 becomes -3.
        xy[k] = static_cast<long long>(d);
        warn(key_text + ": " + axis + " " + quoted(f) + " is not a whole number; " + std::to_string(xy[k]) + " stands in");
    }
    long long x = xy[0], y = xy[1];
    // Whole numbers from parse_int() reach this point without a range test, so this check is also
    // what makes the narrowing to int below exact.
    if (x < -kMaxUnits || x > kMaxUnits || y < -kMaxUnits || y > kMaxUnits)
        return skip("position " + std::to_string(x) + "," + std::to_string(y) + " is out of range");
    g->x = static_cast<int>(x);
    g->y = static_cast<int>(y);
    // An HTML gauge line is page, x, y, width, height; a sixth number is one
    // too many: an extra 0 before a width and height, else the last.
    if (g->html && fields.size() == 6) {
        long long v[3] = {0, 0, 0};
        bool numbers = true;
        for (int k = 0; k < 3; ++k) numbers = numbers && parse_int(trim(fields[3 + k]), &v[k]);
        if (numbers) {
            // Picks the field to drop. "page.html, 0, 0, 0, 400, 300" has 0, 400, 300 after y, so
            // field index 3 goes and 400 by 300 remains; "page.html, 0, 0, 400, 300, 1" loses
            // index 5, the trailing 1. If one of the three is no number nothing is dropped, and
            // the size loop below decides.
            const size_t extra = v[0] == 0 && v[1] > 0 && v[2] > 0 ? 3 : 5;
            warn(key_text + ": an extra number on an HTML gauge line (" + quoted(trim(fields[extra])) + ", field " +
                 std::to_string(extra + 1) + "): the line is page, x, y, width, height; it is left out");
            fields.erase(fields.begin() + static_cast<long>(extra));
        }
    }
    // Fields 4 and 5 are the width and height while they are numbers (or
    // empty); the first other field, or the sixth, starts the parameter text,
    // which runs to the end of the line, commas included. A field that looks
    // like a number but is not one, followed by more fields, is a broken size.
    size_t i = 3;
    bool width_empty = false;
    // Steps over at most two fields and leaves i at the first field of the parameter. For
    // "Tarvo5!SWnav, 500, 20, 200, , day, 1" it takes 200 as the width, passes the empty height
    // and stops with i at 5, so the parameter is "day, 1".
    for (int k = 0; k < 2 && i < fields.size(); ++k) {
        const char* what = k == 0 ? "width" : "height";
        std::string f = trim(fields[i]);
        long long v = 0;
        if (f.empty()) {
            if (k == 0) width_empty = true;
            ++i;
            continue;
        }
        if (!parse_int(f, &v)) {
            // Text that is no size ends the loop without using up the field, so the parameter
            // starts there. "12abc" with more fields after it is instead reported as a broken
            // width or height and stepped over.
            if (!gauge_size_field(f, i + 1 < fields.size())) break;
            warn(key_text + ": " + what + " " + quoted(f) + " is not a whole number; the gauge's own " + what + " stands in");
        } else if (v == 0 && in_logic_section()) {
            // The zero sizes of a section with no texture: nothing of it is drawn.
        } else if (v <= 0 || v > kMaxUnits) {
            warn(key_text + ": " + what + " must be between 1 and " + std::to_string(kMaxUnits) + ", got " + f +
                 "; the gauge's own " + what + " stands in");
        } else {
            (k == 0 ? g->w : g->h) = static_cast<int>(v);
        }
        ++i;
    }
    // Keeps the rule that a height never stands without a width. The warning is for a width left
    // empty; a width that was refused has had its own warning above.
    if (g->h && !g->w) {
        if (width_empty) warn(key_text + ": a height needs a width; the gauge keeps its own size");
        g->h.reset();
    }
    std::string parameter;
    // split() took the commas out, so they go back between the fields. The fields are joined
    // untrimmed, which keeps the spaces inside the parameter; only its two ends are trimmed.
    for (size_t j = i; j < fields.size(); ++j) parameter += (j > i ? "," : "") + fields[j];
    g->parameter = trim(parameter);
    return true;
}

void PanelReader::read_file(const std::string& key_text, const std::string& value) {
    // file_1024= stands in where there is no file=.
    PanelWindowConfig& w = window();
    // file= wins in either order: after file_1024= it overwrites the value, and before it w.file
    // is no longer empty. Of several file= lines the last one stays.
    if (ascii_lower(key_text) == "file" || w.file.empty()) w.file = value;
}

// Serves both size keys. A size_mm with a width alone leaves the height at 0, which means "not
// given" from here on: size_mm=640 stores 640 and 0, and finish() looks for that 0.
void PanelReader::read_size(const std::string& key_text, const std::string& value) {
    // size_mm=width[,height]; without a height the background's proportions give it.
    // pixel_size=width,height: a virtual cockpit's texture.
    PanelWindowConfig& w = window();
    const std::string key = ascii_lower(key_text);
    if (key == "pixel_size" && !w.vcockpit) return;  // a 2D window's size is its background's
    std::vector<std::string> parts = split(value, ',');
    long long a = 0, b = 0;
    // The upper limit also makes sure that both numbers fit an int when they are stored below.
    bool ok = (parts.size() == 1 || parts.size() == 2) && parse_int(parts[0], &a) && a > 0 && a <= kMaxUnits;
    if (ok && parts.size() == 2) ok = parse_int(parts[1], &b) && b > 0 && b <= kMaxUnits;
    // A lone width is a form of size_mm; pixel_size needs both numbers.
    if (ok && key == "pixel_size" && parts.size() != 2) ok = false;
    if (!ok) {
        std::string what = key_text + ": expected " + (key == "size_mm" ? "'width' or " : "") +
                           "'width,height', positive whole numbers, got " + quoted(value) + "; ignored";
        // A section of the virtual cockpit sized 0,0 (as files of the newer format write the
        // sections of their HTML gauges) gets one warning, when it is skipped.
        if (w.vcockpit)
            bad_sizes_[w.number].push_back({line_, key_text + "=" + value, what,
                                            parts.size() == 2 && parse_int(parts[0], &a) && a == 0 && parse_int(parts[1], &b) && b == 0});
        else
            warn(what);
        return;
    }
    if (key == "size_mm") {
        w.size_mm_x = static_cast<int>(a);
        w.size_mm_y = static_cast<int>(b);
        w.size_mm_line = line_;
    } else {
        w.pixel_size_x = static_cast<int>(a);
        w.pixel_size_y = static_cast<int>(b);
    }
}

void PanelReader::read_position(const std::string&, const std::string& value) {
    long long v = 0;
    // Derived from the table of position names, so the accepted range follows the table.
    const long long last = static_cast<long long>(std::size(kWindowPositions)) - 1;
    if (!parse_int(value, &v) || v < 0 || v > last) {
        warn("position: expected 0 to " + std::to_string(last) + ", got " + quoted(value) + "; 0 (" +
             kWindowPositions[0] + ") stands in");
        return;
    }
    window().position = static_cast<int>(v);
}

// Handles window_pos and window_size, which differ in their limits: a position may be 0, a size
// may not. A refused value leaves the window's place as it was.
void PanelReader::read_window_place(const std::string& key_text, const std::string& value) {
    // window_pos=left,top and window_size=width,height, fractions of the screen; real files
    // also give one, the left edge (the top then 0) or the width (the height then keeps the
    // window's proportions).
    PanelWindowConfig& w = window();
    double a = 0, b = 0;
    bool pos = ascii_lower(key_text) == "window_pos";
    bool one = split(value, ',').size() == 1 && parse_number(trim(value), &a);
    // With one number, b keeps its 0. window_pos=0.25 is stored as 0.25,0, the top edge, and
    // window_size=0.5 as 0.5,0, where the 0 means that no height was given. A written "0.5,0" is
    // refused for window_size, so that 0 has no second meaning.
    bool ok = (one || parse_pair(value, &a, &b)) &&
              (pos ? a >= 0 && a <= 1 && b >= 0 && b <= 1 : a > 0 && a <= 1 && (one || (b > 0 && b <= 1)));
    if (!ok) {
        warn(key_text + ": expected two fractions of the screen, " + (pos ? "0 to 1" : "above 0 and up to 1") +
             ", got " + quoted(value) + "; ignored");
        return;
    }
    (pos ? w.has_window_pos : w.has_window_size) = true;
    double* target = pos ? w.window_pos : w.window_size;
    target[0] = a;
    target[1] = b;
}

// Leans toward an open window: a value that is no number opens it, and so does any number other
// than 0, such as 5, each with a warning.
void PanelReader::read_visible(const std::string&, const std::string& value) {
    PanelWindowConfig& w = window();
    long long v = 0;
    if (!parse_int(value, &v)) {
        warn("visible: expected 0 or 1, got " + quoted(value) + "; the window opens");
        w.visible = true;
        return;
    }
    if (v != 0 && v != 1) warn("visible: expected 0 or 1, got " + quoted(value) + "; taken as 1");
    w.visible = v != 0;
}

// Tries the names the format knows first, then a whole number that fits 32 bits without a sign.
// Any other word is kept as the window's ident_name and queued, with its line, for finish() to
// number.
void PanelReader::read_ident(const std::string&, const std::string& value) {
    PanelWindowConfig& w = window();
    long long v = 0;
    long long named = window_ident_by_name(value);
    if (named >= 0) {
        v = named;
        w.ident_name = value;
    } else if (!parse_int(value, &v) || v < 0 || v > 0xFFFFFFFFLL) {
        // A number is given once every window's ident is known.
        w.ident_name = value;
        w.has_ident = true;
        unknown_idents_.push_back({window_, line_});
        return;
    }
    w.ident = static_cast<uint32_t>(v);
    w.has_ident = true;
}

// Negative values are allowed. A value that cannot be read leaves the window's zorder unchanged.
void PanelReader::read_zorder(const std::string& key_text, const std::string& value) {
    long long v = 0;
    if (!parse_int(value, &v) || v < -kMaxUnits || v > kMaxUnits) {
        warn(key_text + ": expected a whole number, got " + quoted(value) + "; ignored");
        return;
    }
    window().zorder = static_cast<int>(v);
}

void PanelReader::read_background_color(const std::string& key_text, const std::string& value) {
    std::vector<std::string> parts = split(value, ',');
    // The colour is put together here and copied to the window once all three parts have passed,
    // so "10,20,300" does not leave a background that is half written.
    uint8_t rgb[3] = {0, 0, 0};
    long long v = 0;
    bool ok = parts.size() == 3;
    for (int c = 0; ok && c < 3; ++c) {
        ok = parse_int(parts[c], &v) && v >= 0 && v <= 255;
        rgb[c] = static_cast<uint8_t>(v);
    }
    if (!ok) {
        warn(key_text + ": expected 'red,green,blue', each 0 to 255, got " + quoted(value) + "; black stands in");
        return;
    }
    std::copy(rgb, rgb + 3, window().background);
}

void PanelReader::read_gauge_entry(const std::string& key_text, const std::string& value) {
    // gaugeNN places a gauge of a module; htmlgaugeNN, of the newer format, an HTML gauge,
    // which stands as a placeholder here.
    PanelWindowConfig& w = window();
    const bool html = starts_with(ascii_lower(key_text), "htmlgauge");
    const int n = cfg_key_number(key_text, html ? "htmlgauge" : "gauge");
    // The two kinds are numbered apart: htmlgauge00 beside gauge00.
    const int slot = html ? -1 - n : n;
    if (auto first = gauge_lines_.find({window_, slot}); first != gauge_lines_.end()) {
        warn(key_text + " appears twice in " + w.label() + " (first at line " + std::to_string(first->second) +
             "); this one is ignored");
        return;
    }
    // The slot is taken before the line is parsed, so a second gauge07 is ignored even when the
    // first one turns out to be unreadable and is skipped.
    gauge_lines_[{window_, slot}] = line_;
    GaugePlacement g;
    g.number = n;
    g.line = line_;
    g.key = key_text;
    g.html = html;
    if (read_gauge(key_text, value, &g)) w.gauges.push_back(g);
}

// Settles what needs the whole file, in an order that matters. Windows that are not created leave
// first, so that their idents hold no numbers; unknown idents are numbered next, while their
// indexes still fit the vector; sections with nothing to draw are dropped last, which shifts the
// indexes again.
void PanelReader::finish() {
    // The simulator creates a window for each title from window00 on, until
    // the numbering breaks or it reaches the last window it makes; only then
    // does it read a [WindowNN] section, so a section that no title reaches
    // is never created.
    std::vector<Title> sorted = titles_;
    // Titles may stand in any order in the file, and gaps show only once they are sorted. The sort
    // works on a copy because title_index_ holds positions in titles_, whose order must stay.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Title& a, const Title& b) { return a.number < b.number; });
    int expected = 0;
    for (const Title& t : sorted) {
        // After an unbroken run to window63 the title window64 equals `expected`, so the test for
        // a gap would let it through. This branch reports it once; window65 after it then matches
        // an expected 65 and adds nothing.
        if (t.number >= kMostWindows && expected == kMostWindows)
            warn_at(t.line, "[Window Titles]: " + t.key + " comes after " + cfg_numbered("window", kMostWindows - 1) +
                                ", the last window the simulator creates");
        else if (t.number != expected)
            warn_at(t.line, "[Window Titles]: " + t.key + " breaks the numbering (no " + cfg_numbered("window", expected) +
                                " before it)");
        // Going on from the title just seen gives one warning for each gap: titles 00, 01, 03 and
        // 04 warn at 03 and not again at 04.
        expected = t.number + 1;
    }
    // Titles 00, 01 and 03 give 2, so [Window03] is not made although it has a title.
    int created = 0;  // windows 00 to created - 1 are made
    while (created < kMostWindows && title_index_.count(created)) ++created;
    for (const Title& t : titles_)
        if (!window_index_.count({false, t.number}))
            warn_at(t.line, "[Window Titles]: " + t.key + " names no window section");
    std::string why_not_created = !has_titles_    ? "the file has no [Window Titles]"
                                  : created == 0 ? "[Window Titles] has no window00"
                                                 : "[Window Titles] stops at " + cfg_numbered("window", created - 1);
    // Noted before windows are taken out, so that the closing error can tell a file without window
    // sections from one whose sections were all dropped.
    const bool any_window_section = !config_.windows.empty();
    // missing_window_text() quotes this reason when someone asks for a window that is in the file
    // but not created.
    config_.not_created_why = why_not_created;
    int not_created = 0;
    {
        std::vector<PanelWindowConfig> made;
        std::vector<int> moved_to(config_.windows.size(), -1);  // old index -> new, -1: not created
        for (size_t i = 0; i < config_.windows.size(); ++i) {
            PanelWindowConfig& w = config_.windows[i];
            // Sections of the virtual cockpit need no title and pass this test whatever their
            // number.
            if (!w.vcockpit && w.number >= created) {
                warn_at(w.line, w.label() + " is not created: " + why_not_created);
                ++not_created;
                // A window beyond the break in the numbering still gets the text of its title, if
                // it has one.
                if (auto title = title_index_.find(w.number); title != title_index_.end())
                    w.title = titles_[title->second].text;
                config_.not_created.push_back(w);
                continue;
            }
            // Every number below `created` is in title_index_, as the count above tested each one,
            // so this lookup cannot insert an empty title.
            if (!w.vcockpit) w.title = titles_[title_index_[w.number]].text;
            moved_to[i] = static_cast<int>(made.size());
            made.push_back(std::move(w));
        }
        config_.windows = std::move(made);
        // The queued idents follow their windows. If the second of three windows is not created,
        // moved_to is 0, -1, 1: an entry for index 2 becomes 1, and one for index 1 is dropped.
        std::vector<std::pair<int, int>> kept_idents;
        for (const auto& [index, line] : unknown_idents_)
            if (moved_to[static_cast<size_t>(index)] >= 0) kept_idents.push_back({moved_to[static_cast<size_t>(index)], line});
        unknown_idents_ = std::move(kept_idents);
    }

    // Named idents the format does not know: the lowest free number of the
    // user range, in the order of the file.
    std::set<uint32_t> used;
    // Collects the numbers the remaining 2D windows hold already, so that a made-up number does
    // not clash with one the file gives anywhere, even further down.
    for (const PanelWindowConfig& w : config_.windows)
        if (!w.vcockpit && w.has_ident) used.insert(w.ident);
    uint32_t n = kFirstUserIdent;  // every number below it is taken
    for (const auto& [index, line] : unknown_idents_) {
        PanelWindowConfig& w = config_.windows[static_cast<size_t>(index)];
        while (n < kLastUserIdent && used.count(n)) ++n;
        // The number is marked as taken at once, so two unknown names in a file without other
        // idents get kFirstUserIdent and the number after it.
        used.insert(n);
        w.ident = n;
        warn_at(line, "ident: " + quoted(w.ident_name) + " is neither a number nor a window name the format knows; " +
                          w.label() + " takes " + std::to_string(n));
    }

    // Sections with nothing to draw.
    std::vector<PanelWindowConfig> kept;
    for (PanelWindowConfig& w : config_.windows) {
        if (w.vcockpit) {
            // For a section without a refused size line the lookup creates an empty list, which
            // the tests below read as "nothing was wrong".
            const std::vector<BadSize>& bad = bad_sizes_[w.number];
            // Neither key gave a usable width, so the section is dropped in each of the three
            // cases. Sizes that are all 0,0 earn a note, a section with no size line a warning,
            // and other refused sizes one warning that lists them with their lines.
            if (w.size_mm_x == 0 && w.pixel_size_x == 0) {
                const size_t n = w.gauges.size();
                const std::string with_gauges =
                    n == 0 ? std::string() : " with its " + std::to_string(n) + (n == 1 ? " gauge" : " gauges");
                const bool logic = !bad.empty() && std::all_of(bad.begin(), bad.end(), [](const BadSize& b) { return b.zero; });
                if (logic) {
                    // The simulator's own construct: a section whose gauges run its logic and draw nothing.
                    sink_.add({Diagnostic::Severity::Note, config_.path, w.line,
                               w.label() + " has no texture (" + bad.front().entry + "): nothing to draw" +
                                   (n == 0 ? std::string() : "; its " + std::to_string(n) + (n == 1 ? " gauge runs" : " gauges run") +
                                                                 " in the simulator only")});
                } else if (bad.empty()) {
                    warn_at(w.line, w.label() + " has no size_mm and no pixel_size; skipped" + with_gauges);
                } else {
                    std::string entries;
                    for (const BadSize& b : bad)
                        entries += (entries.empty() ? "" : ", ") + b.entry + " (line " + std::to_string(b.line) + ")";
                    warn_at(w.line, w.label() + " has no size: " + entries + "; skipped" + with_gauges);
                }
                continue;
            }
            // One of the sizes was good, so the section stays, and the warnings held back about
            // its other size lines are given now.
            for (const BadSize& b : bad) warn_at(b.line, b.warning);
            // When one of the two sizes is missing the other stands in for it, here and in the
            // next step. pixel_size=1024,512 alone makes one window unit equal to one pixel.
            if (w.pixel_size_x == 0) {
                w.pixel_size_x = w.size_mm_x;
                w.pixel_size_y = w.size_mm_y;
            }
            if (w.size_mm_x == 0) {
                w.size_mm_x = w.pixel_size_x;
                w.size_mm_y = w.pixel_size_y;
            }
            if (w.size_mm_y == 0) {
                // With size_mm=512 and pixel_size=1024,256 this gives 512 * 256 / 1024 = 128. The
                // product is formed as a long long because two numbers near 100000 multiply past
                // the range of a 32-bit int.
                w.size_mm_y = static_cast<int>(static_cast<long long>(w.size_mm_x) * w.pixel_size_y / w.pixel_size_x);
                // Whole-number division can end at 0, as 10 * 1 / 1000 does, and 0 would read as a
                // height that was not given.
                if (w.size_mm_y < 1) w.size_mm_y = 1;
                warn_at(w.size_mm_line, w.label() + ": size_mm gives no height; pixel_size's proportions give " +
                                            std::to_string(w.size_mm_y));
            }
            if (w.pixel_size_y == 0) w.pixel_size_y = w.pixel_size_x * w.size_mm_y / w.size_mm_x;
            // Overrides whatever a visible= line in the section said, since a cockpit texture is
            // not a window that opens on the screen.
            w.visible = false;
        } else if (w.size_mm_x == 0 && w.file.empty() && w.gauges.empty()) {
            // Any one of the three is enough to keep a 2D window: one that has gauges but neither
            // a size nor a background stays, with its size at 0.
            warn_at(w.line, w.label() + " has no size_mm, no background and no gauges; skipped");
            continue;
        }
        if (!w.file.empty()) {
            // A path that is unchanged by joining it to a folder counts as absolute, and is not
            // searched for in the panel's folder.
            bool absolute = join_path(".", w.file) == w.file;
            std::string found = absolute ? std::string() : find_file_nocase(config_.folder, w.file);
            if (found.empty()) {
                std::string relative = w.file;
                std::replace(relative.begin(), relative.end(), '\\', '/');
                // A background that was not found still gets a path, the place where it was
                // expected. Whether a file is there is not settled by the reader.
                found = absolute ? w.file : config_.folder + "/" + relative;
            }
            // A link is not followed out of the folder it stands in: the panel's
            // folder, or the folder a path written with ".." names.
            const std::string outside = outside_folder(found, names_inside(found, config_.folder) ? config_.folder
                                                                                               : folder_of(found));
            if (outside.empty()) {
                w.file_path = found;
            } else {
                warn_at(w.line, w.label() + ": background " + w.file + " is a link to " + outside +
                                    ", outside the panel's folder; Background_color stands in");
            }
        }
        kept.push_back(w);
    }
    config_.windows = std::move(kept);

    if (config_.windows.empty())
        sink_.add({Diagnostic::Severity::Error, config_.path, 0,
                   !any_window_section ? "nothing to show: no [WindowNN] or [VCockpitNN] section"
                   : not_created > 0   ? "nothing to show: no window section is created (" + why_not_created + ")"
                                       : "nothing to show: every window section was skipped"});
    // The sink is emptied last, so that the error above is among the diagnostics the callers see.
    sink_.finish(config_.path);
    config_.diagnostics = sink_.take();
}

// Takes one lexed line to where it belongs. `raw` is the line's bytes, and the parts found by the
// lexer are turned into UTF-8 here, according to the encoding settled for the whole file.
void PanelReader::read_line(std::string_view raw, const CfgLine& l, bool windows1252) {
    if (l.kind == CfgLineKind::Blank || l.kind == CfgLineKind::Comment) return;
    if (l.kind == CfgLineKind::Section) {
        std::string name = cfg_utf8(raw, l.name, windows1252);
        if (!l.closed)
            warn("section header " + quoted(cfg_utf8(raw, l.content, windows1252)) + " lacks its closing ']'; read as [" +
                 clipped(name) + "]");
        start_section(name);
        return;
    }
    const bool entry = l.kind == CfgLineKind::Entry;
    std::string key = cfg_utf8(raw, l.key, windows1252);
    std::string value = entry ? cfg_utf8(raw, l.value, windows1252) : std::string();
    // Must come before the test for KEY=VALUE, so that free text in a section that is not read
    // here gives no warnings. in_section_ is needed as well: the kind starts out as
    // kPassedOverSection, and without it a key above the first header would vanish instead of
    // being reported below.
    if (in_section_ && section_kind_ == kPassedOverSection) {
        if (entry && !ignored_) config_.entries.push_back({line_, section_name_, key, value});
        return;
    }
    if (!entry) {
        warn("expected KEY=VALUE, got " + quoted(key) + "; ignored");
        return;
    }
    if (!in_section_) {
        warn(quoted(key) + " stands before any [section]; ignored");
        return;
    }
    // Recorded before the handler runs, so the entries also hold lines the handler warns about and
    // ignores.
    config_.entries.push_back({line_, section_name_, key, value});
    read_key(key, value);
}

namespace {
// Counts the readings of both read() overloads across threads. Relaxed ordering is enough because
// the count guards no other data.
std::atomic<uint64_t> readings{0};
}  // namespace

uint64_t panel_readings() { return readings.load(std::memory_order_relaxed); }

// Settles the encoding once for the whole file, then lexes and reads each line in turn. line_ goes
// up before a line is read, so the first line is number 1 in every message.
PanelConfig PanelReader::read(const std::string& bytes) {
    readings.fetch_add(1, std::memory_order_relaxed);
    const CfgBytes file = cfg_bytes(bytes);
    split_cfg_lines(file.text, [&](std::string_view raw, std::string_view) {
        ++line_;
        read_line(raw, lex_cfg_line(raw), file.windows1252);
    });
    finish();
    // A member is not moved by a plain return, so the move is spelt out; it leaves the reader
    // without its config.
    return std::move(config_);
}

// Feeds the same read_line() and finish() as the other overload, but with lines lexed earlier.
// Line numbers start at 1 here too, so diagnostics point at the same lines either way.
PanelConfig PanelReader::read(const CfgText& text) {
    readings.fetch_add(1, std::memory_order_relaxed);
    for (int n = 1; n <= text.line_count(); ++n) {
        line_ = n;
        read_line(text.line(n), text.lexed(n), text.windows1252());
    }
    finish();
    return std::move(config_);
}

// ---- The format's sections and keys

const std::vector<PanelSectionRow>& panel_sections() {
    // The rows marked kPassedOverSection are read no differently from sections missing in the
    // table. They are listed so that find_panel_section() can tell a section the format knows from
    // an unknown name.
    static const std::vector<PanelSectionRow> rows = {
        // name            kind                meaning                                                    what this host does
        {"Window Titles",  kTitlesSection,     "the windows' titles, windowNN=Title, from window00 on",    "read: each window's title"},
        {"WindowNN",       kWindowSection,     "a 2D panel window: its background, size, place and gauges", "read: a window it draws"},
        {"VCockpitNN",     kVCockpitSection,   "a texture of the virtual cockpit that gauges draw on",     "read: a section render --vc draws"},
        {"Views",          kPassedOverSection, "the cockpit's views",                                      "read by the simulator, not used here"},
        {"Default View",   kPassedOverSection, "the 2D view the panel opens with",                         "read by the simulator, not used here"},
        {"Color",          kPassedOverSection, "the panel's colours by day, by night and lit",             "read by the simulator, not used here"},
        {"8 Bit Colors",   kPassedOverSection, "the colours of 8-bit displays",                            "read by the simulator, not used here"},
        {"VARIATION",      kPassedOverSection, "the newer format: how this panel varies a base aircraft's", "read by the simulator, not used here"},
        {"VPaintingNN",    kPassedOverSection, "the newer format: a painted texture of the model",         "read by the simulator, not used here"},
        {"fltsim",         kPassedOverSection, "the aircraft's own settings; a file of it alone, with alias=, names another aircraft's panel",
                                                                                                           "read: an alias= of a file that has nothing else is followed"},
    };
    return rows;
}

// A row's handler: a member of the reader.
template <void (PanelReader::*member)(const std::string&, const std::string&)>
void handler(PanelReader& reader, const std::string& key_text, const std::string& value) {
    (reader.*member)(key_text, value);
}

// The table read_key() works from. To make the reader act on another key, add a handler to
// PanelReader and a row that names it; a row with nullptr merely makes the name known. The table
// is built on the first call and shared afterwards.
const std::vector<PanelKeyRow>& panel_keys() {
    using R = PanelReader;
    constexpr unsigned W = kWindowSections, T = kTitlesSection;
    // handler<&R::...> wraps each member in a plain function of one type, which is what lets a
    // single table hold them all.
    static const std::vector<PanelKeyRow> rows = {
        {T, "windowNN", "the title of [WindowNN]", "read: the window's title", handler<&R::read_title>},
        {W, "file", "the background bitmap, relative to the panel file", "read: drawn under the gauges",
         handler<&R::read_file>, kWindowSection},
        {W, "file_640", "the background for a screen 640 pixels wide", "read by the simulator, not used here", nullptr},
        {W, "file_800", "the background for a screen 800 pixels wide", "read by the simulator, not used here", nullptr},
        {W, "file_1024", "the background for a screen 1024 pixels wide", "read: the background where there is no file=",
         handler<&R::read_file>},
        {W, "file_1024_night", "the night background for a screen 1024 pixels wide",
         "read by the simulator, not used here", nullptr},
        {W, "file_1280", "the background for a screen 1280 pixels wide", "read by the simulator, not used here", nullptr},
        {W, "file_1600", "the background for a screen 1600 pixels wide", "read by the simulator, not used here", nullptr},
        {W, "size_mm", "the window's design units, width[,height]: the gauges' coordinates",
         "read: without a height the background's proportions give it", handler<&R::read_size>, W},
        {W, "pixel_size", "a virtual cockpit texture's size in pixels, width,height",
         "read in [VCockpitNN]: the size its section is drawn at", handler<&R::read_size>,
         kVCockpitSection},
        {W, "texture", "the texture of the cockpit model a [VCockpitNN] draws on", "read by the simulator, not used here",
         nullptr},
        {W, "position", "where the window opens on the screen: 0 top left, 1 top centre ... 8 bottom right",
         "read: where render and the preview draw it", handler<&R::read_position>, kWindowSection},
        {W, "window_pos", "where the window opens, left,top in fractions of the screen (over position=)",
         "read: where render and the preview draw it", handler<&R::read_window_place>, kWindowSection},
        {W, "window_size", "how large the window opens, width,height in fractions of the screen",
         "read: the window's size on the screen (render --screen), and the height of a lone size_mm width",
         handler<&R::read_window_place>, kWindowSection},
        {W, "window_size_ratio", "scales the window's size on the screen", "read by the simulator, not used here",
         nullptr},
        {W, "windowsize_ratio", "a spelling of window_size_ratio", "read by the simulator, not used here", nullptr},
        {W, "visible", "whether the window is open when the panel loads, 0 or 1", "read", handler<&R::read_visible>,
         kWindowSection},
        {W, "ident", "the window's number for the gauges that open and close it: a number or a name such as MAIN_PANEL",
         "read: a name the format does not know takes a free number, with a warning",
         handler<&R::read_ident>, kWindowSection},
        {W, "zorder", "the window's place among the open windows", "read: the windows open from the start stack by it, the higher on top", handler<&R::read_zorder>},
        {W, "alpha_blend", "the window's transparency", "read by the simulator, not used here", nullptr},
        {W, "type", "the kind of window (special panels)", "read by the simulator, not used here", nullptr},
        {W, "no_luminous", "the window is not lit at night", "read by the simulator, not used here", nullptr},
        {W, "nomenu", "the window stays out of the simulator's menu of windows", "read by the simulator, not used here",
         nullptr},
        {W, "sizeable", "whether the pilot may resize the window", "read by the simulator, not used here", nullptr},
        {W, "render_3d_window", "the window shows the 3D scene", "read by the simulator, not used here", nullptr},
        {W, "child_3d", "the window lies over the 3D scene as a child of it", "read by the simulator, not used here",
         nullptr},
        {W, "emissive", "the newer format: the texture glows", "read by the simulator, not used here", nullptr},
        {W, "render_on_screen", "the newer format: the texture is also shown as a window",
         "read by the simulator, not used here", nullptr},
        {W, "Background_color", "the colour drawn where there is no background bitmap, red,green,blue",
         "read", handler<&R::read_background_color>, W},
        {W, "gaugeNN", "a gauge: Module!Gauge, x, y[, w[, h]][, parameter]; also Module.Gauge and a bare Module",
         "read: the gauge is placed", handler<&R::read_gauge_entry>},
        {W, "htmlgaugeNN", "the newer format: an HTML gauge, page.html, x, y, w, h", "read: drawn and listed as a placeholder",
         handler<&R::read_gauge_entry>},
    };
    return rows;
}

bool panel_name_matches(const char* pattern, const std::string& name) { return cfg_name_matches(pattern, name); }

// Returns the first row whose pattern fits, or null when the format has no such section. Where two
// patterns fit one name, the order of the table decides.
const PanelSectionRow* find_panel_section(const std::string& name) {
    for (const PanelSectionRow& row : panel_sections())
        if (panel_name_matches(row.name, name)) return &row;
    return nullptr;
}

// The section kinds are tested as bits, so one row can serve [WindowNN] and [VCockpitNN] alike,
// while the windowNN row of the titles does not answer inside a window section.
const PanelKeyRow* find_panel_key(unsigned section_kind, const std::string& name) {
    for (const PanelKeyRow& row : panel_keys())
        if ((row.sections & section_kind) && panel_name_matches(row.name, name)) return &row;
    return nullptr;
}


// Prefers the section's name as the file writes it, so that messages show the user's own spelling,
// and builds one from the kind and number when there is none.
std::string PanelWindowConfig::label() const {
    if (!section.empty()) return "[" + section + "]";
    return "[" + cfg_numbered(vcockpit ? "VCockpit" : "Window", number) + "]";
}

// Tells whether a field in the place of a width or height is to be taken as one, even a broken
// one. An empty field and "200" are; "12abc" is when more fields follow, and is the parameter when
// it stands last; "day" never is. The field must be trimmed, as its first character is tested.
// Ranges are left to the caller.
bool gauge_size_field(const std::string& field, bool more_follow) {
    long long v = 0;
    if (field.empty() || parse_integer(field, &v)) return true;
    const bool looks_numeric = (field[0] >= '0' && field[0] <= '9') || field[0] == '-' || field[0] == '+';
    return looks_numeric && more_follow;
}

std::string placement_name(const GaugePlacement& p) { return p.gauge.empty() ? p.module : p.module + "!" + p.gauge; }

const std::vector<WindowIdentName>& window_ident_names() {
    static const std::vector<WindowIdentName> rows(std::begin(kWindowIdentNames), std::end(kWindowIdentNames));
    return rows;
}

// Compares whole names, letter case aside, and returns -1 when none fits, which no ident number
// can be. MISC_POPUP_3 gives 260 + 3 - 1 = 262; MISC_POPUP_11 lies past that row's count of 10 and
// gives -1.
long long window_ident_by_name(const std::string& name) {
    for (const WindowIdentName& row : kWindowIdentNames) {
        std::string base = row.name;
        if (row.count == 0) {
            if (equal_nocase(name, base)) return row.number;
            continue;
        }
        for (uint32_t k = 1; k <= row.count; ++k)
            if (equal_nocase(name, base + std::to_string(k))) return row.number + k - 1;
    }
    return -1;
}

// Reads the text as it stands: an alias= in it is not followed here but in usable_panel_config()
// and the functions that read files.
PanelConfig parse_panel_config(const std::string& text, const std::string& path) { return PanelReader(path).read(text); }

PanelConfig read_panel_lines(const CfgText& text, const std::string& path) { return PanelReader(path).read(text); }

namespace {

// The [fltsim] alias= of a file that has nothing else: the panel folder of
// another aircraft; nullptr when the file is not such a one.
const PanelEntry* alias_entry(const PanelConfig& config) {
    if (!config.windows.empty()) return nullptr;
    const PanelEntry* alias = nullptr;
    for (const PanelEntry& e : config.entries) {
        const bool fltsim = equal_nocase(e.section, "fltsim");
        const PanelSectionRow* row = fltsim ? nullptr : find_panel_section(e.section);
        if (row && (row->kind == kWindowSection || row->kind == kVCockpitSection))
            return nullptr;  // a window section of its own, though none is left
        // The first alias= counts. The loop goes on after finding it, because a window section
        // further down still rules the file out as an alias.
        if (fltsim && equal_nocase(e.key, "alias") && !alias) alias = &e;
    }
    return alias;
}

// A file that is only [fltsim] with alias=FOLDER stands for the panel of
// another aircraft: FOLDER names that aircraft's panel folder from the folder
// that holds the aircraft folders, two above the panel file's own
// (SimObjects/Airplanes/mine/panel/panel.cfg with alias=other\panel reads
// SimObjects/Airplanes/other/panel/panel.cfg).
constexpr int kMostAliases = 8;

PanelConfig read_panel_file_once(const std::string& path);

// Declared ahead because it and follow_aliases() call each other, one step deeper for each alias.
PanelConfig read_following_aliases(const std::string& path, int depth);

// A file read from `path`, and where its [fltsim] alias= leads.
PanelConfig follow_aliases(PanelConfig config, const std::string& path, int depth) {
    const PanelEntry* alias = alias_entry(config);
    if (!alias) return config;
    // This text and the line number are copied out first: `alias` points into config.entries,
    // which fail() moves away.
    const std::string entry = "[" + alias->section + "] " + alias->key + "=" + alias->value;
    const int line = alias->line;
    auto fail = [&](const std::string& what) {
        // The failed result keeps the path, folder and entries, and its one error replaces the
        // file's own diagnostics, so the message is about the alias and not about a file with
        // nothing to show.
        PanelConfig failed;
        failed.path = config.path;
        failed.folder = config.folder;
        failed.entries = std::move(config.entries);
        failed.diagnostics.push_back({Diagnostic::Severity::Error, path, line, entry + ": " + what});
        return failed;
    };
    // Also what ends a circle, such as two aircraft that alias each other. The first file is depth
    // 0, so eight aliases are followed and a ninth fails.
    if (depth >= kMostAliases)
        return fail("one alias leads to another more than " + std::to_string(kMostAliases) + " times; nothing is loaded");
    const std::string aircraft_folders = parent_folder(parent_folder(config.folder));
    std::string relative = alias->value;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::string target = find_file_nocase(aircraft_folders, relative + "/panel.cfg");
    if (target.empty())
        return fail("names the panel of another aircraft, but there is no " + aircraft_folders + "/" + relative +
                    "/panel.cfg");
    PanelConfig followed = read_following_aliases(target, depth + 1);
    // Put in front after the deeper files have been read, so the notes come in the order of the
    // chain: with A leading to B and B to C, A's note stands before B's. alias_files is built the
    // same way and becomes A, B, while the config's own path is that of C.
    followed.diagnostics.insert(followed.diagnostics.begin(),
                                {Diagnostic::Severity::Note, path, line,
                                 entry + ": the panel of another aircraft, " + target + ", is loaded"});
    followed.alias_files.insert(followed.alias_files.begin(), path);
    return followed;
}

PanelConfig read_following_aliases(const std::string& path, int depth) {
    return follow_aliases(read_panel_file_once(path), path, depth);
}

// A file that cannot be read still gives a config, with one error and no windows or entries.
// follow_aliases() finds no alias in it and passes it on unchanged.
PanelConfig read_panel_file_once(const std::string& path) {
    std::string why;
    auto bytes = read_file_bytes(path, &why, kMaxPanelFileBytes);
    if (!bytes) {
        PanelConfig config;
        config.path = path;
        config.folder = folder_of(path);
        // A file too large, or not a regular file (a FIFO, a device, a
        // folder), says so; one that is not there, or not readable, cannot be read.
        const std::string too_large = path + ": larger than ", not_regular = path + ": not a regular file";
        // `why` begins with the path and ": ", and the two characters after the path are cut with
        // it, which leaves "not a regular file" or "larger than ...". The diagnostic carries the
        // path in a field of its own.
        std::string what =
            why.rfind(too_large, 0) == 0 || why == not_regular ? why.substr(path.size() + 2) : "cannot be read";
        config.diagnostics.push_back({Diagnostic::Severity::Error, path, 0, what});
        return config;
    }
    return parse_panel_config(std::string(bytes->begin(), bytes->end()), path);
}

}  // namespace

// Reports failure through the diagnostics of the config it returns; read_panel_file() is the
// variant that refuses such a config.
PanelConfig read_panel_config(const std::string& path) { return read_following_aliases(path, 0); }

// The result is the tail of a sentence and starts with its own ": " or space, so the caller puts
// the name of the panel in front of it. Windows left out because the titles do not reach them get
// that reason instead of "has no".
std::string missing_window_text(const PanelConfig& config, int number) {
    for (const PanelWindowConfig& w : config.not_created)
        if (w.number == number) return ": " + w.label() + " is not created: " + config.not_created_why;
    return " has no " + window_label(number);
}

std::optional<PanelConfig> parse_panel_text(const std::string& text, const std::string& path, std::string* error) {
    return usable_panel_config(parse_panel_config(text, path), error);
}

std::optional<PanelConfig> usable_panel_config(PanelConfig config, std::string* error) {
    // A copy is needed because config is moved away in the next line, and a reference to its path
    // would then refer to a string that may be emptied.
    const std::string path = config.path;
    return usable(follow_aliases(std::move(config), path, 0), error);
}

std::string window_label(int number, const char* kind) { return "[" + cfg_numbered(kind, number) + "]"; }

// Reads a word such as "[window07]", in any letter case, into its number. *number is left alone
// when the word is something else.
bool parse_window_label(const std::string& word, int* number) {
    static constexpr char kOpen[] = "[window";
    // sizeof counts the closing zero byte, so this is 7, and the shortest word accepted below,
    // with one digit and the bracket, has 9 characters.
    const size_t open = sizeof kOpen - 1;
    if (word.size() < open + 2 || word.back() != ']') return false;
    for (size_t i = 0; i < open; ++i)
        if (std::tolower(static_cast<unsigned char>(word[i])) != kOpen[i]) return false;
    const std::string digits = word.substr(open, word.size() - open - 1);
    // At most nine digits fit an int, so std::stoi cannot throw for range, and allowing nothing
    // but digits rules out signs and spaces.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    *number = std::stoi(digits);
    return true;
}

std::optional<PanelConfig> read_panel_file(const std::string& path, std::string* error) {
    // read_panel_config() has followed any alias already, so the result goes straight to the check
    // for errors.
    return usable(read_panel_config(path), error);
}

}  // namespace gh
