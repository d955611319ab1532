#include "panel/panel_file.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "base/name_match.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "base/text_encoding.h"
#include "module/platform.h"

namespace gh {
namespace {

// The window idents the format names. A row with a count stands for count
// names, NAME1 to NAMEcount, numbered from its number up.
struct IdentName {
    const char* name;
    uint32_t number;
    uint32_t count;
};
constexpr IdentName kWindowIdentNames[] = {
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
static_assert(std::size(kWindowIdentNames) == 20);

// The largest coordinate and size a gauge line may give, in window units.
constexpr long long kMaxUnits = 100000;

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (a < b && space(s[a])) ++a;
    while (b > a && space(s[b - 1])) --b;
    return s.substr(a, b - a);
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool ends_with_nocase(const std::string& s, const char* suffix) {
    std::string x(suffix);
    return s.size() >= x.size() && equal_nocase(s.substr(s.size() - x.size()), x);
}

bool parse_int(const std::string& text, long long* out) { return parse_integer(trim(text), out); }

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

// The number after a name such as "gauge" or "window" (lower case); -1 if
// what follows is not one to four digits.
int key_number(const std::string& lower_key, const char* prefix) {
    if (!starts_with(lower_key, prefix)) return -1;
    std::string digits = lower_key.substr(std::string(prefix).size());
    if (digits.empty() || digits.size() > 4) return -1;
    for (char c : digits)
        if (c < '0' || c > '9') return -1;
    return std::atoi(digits.c_str());
}

// Two numbers "a,b" as panel files write fractions and sizes.
bool parse_pair(const std::string& value, double* a, double* b) {
    std::vector<std::string> parts = split(value, ',');
    return parts.size() == 2 && parse_number(trim(parts[0]), a) && parse_number(trim(parts[1]), b);
}

// The file's text as UTF-8: without a byte order mark, and from Windows-1252
// when the bytes are not UTF-8.
std::string file_text(const std::string& bytes) {
    std::string text = starts_with(bytes, kUtf8ByteOrderMark) ? bytes.substr(3) : bytes;
    return valid_utf8(text) ? text : windows1252_to_utf8(text);
}

class Reader {
  public:
    explicit Reader(const std::string& path) {
        config_.path = path;
        config_.folder = folder_of(path);
    }

    PanelConfig read(const std::string& bytes);

  private:
    enum class Section { None, Titles, Window, Ignored, Other };

    struct Title {
        int number;
        int line;
        std::string key;
        std::string text;
    };

    void warn(const std::string& what) { warn_at(line_, what); }
    void warn_at(int line, const std::string& what) {
        sink_.add({Diagnostic::Severity::Warning, config_.path, line, what});
    }

    void start_section(const std::string& name);
    void read_title(const std::string& key, const std::string& value);
    void read_window_key(PanelWindowConfig* w, const std::string& key_text, const std::string& value);
    bool read_gauge(const std::string& key_text, const std::string& value, GaugePlacement* g);
    void finish();

    PanelConfig config_;
    DiagnosticSink sink_;  // into config_.diagnostics when the file is read
    int line_ = 0;
    Section section_ = Section::None;
    std::string section_name_;  // as written
    int window_ = -1;           // index into config_.windows
    std::vector<Title> titles_;
    // Lookups that keep the reading linear in the file's size, however many
    // windows, titles and gauges it has.
    std::map<std::pair<bool, int>, size_t> window_index_;  // (vcockpit, number) -> index into config_.windows
    std::map<int, size_t> title_index_;                    // window number -> index into titles_
    std::map<std::pair<int, int>, int> gauge_lines_;       // (window index, gauge number) -> line
    bool has_titles_ = false;
    std::vector<std::pair<int, int>> unknown_idents_;  // window index, line of its ident=
};

void Reader::start_section(const std::string& name) {
    section_name_ = name;
    window_ = -1;
    std::string lower = ascii_lower(name);
    config_.entries.push_back({line_, name, "", ""});
    if (lower == "window titles") {
        section_ = Section::Titles;
        has_titles_ = true;
        return;
    }
    bool vcockpit = starts_with(lower, "vcockpit");
    int n = key_number(lower, vcockpit ? "vcockpit" : "window");
    if (n < 0) {
        // A section the format does not know ([Windows03], [Views], ...):
        // passed over, as the simulator does; lint names it.
        section_ = Section::Other;
        return;
    }
    if (auto same = window_index_.find({vcockpit, n}); same != window_index_.end()) {
        const PanelWindowConfig& w = config_.windows[same->second];
        warn("[" + name + "] names the window of " + w.label() + " (line " + std::to_string(w.line) +
             ") again; this section is ignored");
        section_ = Section::Ignored;
        return;
    }
    window_index_[{vcockpit, n}] = config_.windows.size();
    PanelWindowConfig w;
    w.number = n;
    w.line = line_;
    w.section = name;
    w.vcockpit = vcockpit;
    config_.windows.push_back(w);
    window_ = static_cast<int>(config_.windows.size()) - 1;
    section_ = Section::Window;
}

void Reader::read_title(const std::string& key, const std::string& value) {
    int n = key_number(ascii_lower(key), "window");
    if (n < 0) {
        warn("[Window Titles]: expected windowNN=Title, got '" + key + "'; ignored");
        return;
    }
    if (auto first = title_index_.find(n); first != title_index_.end()) {
        warn("[Window Titles]: " + key + " gives window " + std::to_string(n) + " a second title (the first at line " +
             std::to_string(titles_[first->second].line) + "); ignored");
        return;
    }
    title_index_[n] = titles_.size();
    titles_.push_back({n, line_, key, value});
}

bool Reader::read_gauge(const std::string& key_text, const std::string& value, GaugePlacement* g) {
    std::vector<std::string> fields = split(value, ',');
    std::string name = trim(fields[0]);
    auto skip = [&](const std::string& what) {
        warn(key_text + ": " + what + "; skipped");
        return false;
    };
    // Module!Gauge; the older Module.Gauge; a bare Module for its first gauge.
    size_t bang = name.find('!');
    if (bang != std::string::npos) {
        g->module = trim(name.substr(0, bang));
        g->gauge = trim(name.substr(bang + 1));
        if (g->module.empty() || g->gauge.empty())
            return skip("expected Module!Gauge, x, y[, w[, h]][, parameter], got '" + trim(value) + "'");
    } else {
        size_t dot = name.find_last_of('.');
        size_t folder = name.find_last_of("\\/");
        if (dot != std::string::npos && (folder == std::string::npos || dot > folder) && !ends_with_nocase(name, ".gau")) {
            g->module = trim(name.substr(0, dot));
            g->gauge = trim(name.substr(dot + 1));
        } else {
            g->module = name;
        }
        if (g->module.empty()) return skip("names no module");
    }
    if (ends_with_nocase(g->module, ".gau")) g->module = g->module.substr(0, g->module.size() - 4);
    std::string shown = placement_name(*g);
    if (fields.size() < 3) return skip(shown + " needs x and y");
    // A coordinate with decimals is cut to its whole part, as the simulator reads it.
    long long xy[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        std::string f = trim(fields[1 + k]);
        const char* axis = k == 0 ? "x" : "y";
        double d = 0;
        if (parse_int(f, &xy[k])) continue;
        if (!parse_number(f, &d) || !(d > -kMaxUnits - 1 && d < kMaxUnits + 1))
            return skip(std::string(axis) + " '" + f + "' is not a whole number");
        xy[k] = static_cast<long long>(d);
        warn(key_text + ": " + axis + " '" + f + "' is not a whole number; " + std::to_string(xy[k]) + " stands in");
    }
    long long x = xy[0], y = xy[1];
    if (x < -kMaxUnits || x > kMaxUnits || y < -kMaxUnits || y > kMaxUnits)
        return skip("position " + std::to_string(x) + "," + std::to_string(y) + " is out of range");
    g->x = static_cast<int>(x);
    g->y = static_cast<int>(y);
    // Fields 4 and 5 are the width and height while they are numbers (or
    // empty); the first other field, or the sixth, starts the parameter text,
    // which runs to the end of the line, commas included. A field that looks
    // like a number but is not one, followed by more fields, is a broken size.
    size_t i = 3;
    bool width_empty = false;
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
            bool looks_numeric = (f[0] >= '0' && f[0] <= '9') || f[0] == '-' || f[0] == '+';
            if (!(looks_numeric && i + 1 < fields.size())) break;
            warn(key_text + ": " + what + " '" + f + "' is not a whole number; the gauge's own " + what + " stands in");
        } else if (v <= 0 || v > kMaxUnits) {
            warn(key_text + ": " + what + " must be between 1 and " + std::to_string(kMaxUnits) + ", got " + f +
                 "; the gauge's own " + what + " stands in");
        } else {
            (k == 0 ? g->w : g->h) = static_cast<int>(v);
        }
        ++i;
    }
    if (g->h && !g->w) {
        if (width_empty) warn(key_text + ": a height needs a width; the gauge keeps its own size");
        g->h.reset();
    }
    std::string parameter;
    for (size_t j = i; j < fields.size(); ++j) parameter += (j > i ? "," : "") + fields[j];
    g->parameter = trim(parameter);
    return true;
}

void Reader::read_window_key(PanelWindowConfig* w, const std::string& key_text, const std::string& value) {
    std::string key = ascii_lower(key_text);
    long long v = 0;
    if (key == "file" || key == "file_1024") {
        // file_1024= stands in where there is no file=.
        if (key == "file" || w->file.empty()) w->file = value;
    } else if (key == "size_mm" || (key == "pixel_size" && w->vcockpit)) {
        // size_mm=width[,height]; without a height the background's proportions give it.
        std::vector<std::string> parts = split(value, ',');
        long long a = 0, b = 0;
        bool ok = (parts.size() == 1 || parts.size() == 2) && parse_int(parts[0], &a) && a > 0 && a <= kMaxUnits;
        if (ok && parts.size() == 2) ok = parse_int(parts[1], &b) && b > 0 && b <= kMaxUnits;
        if (ok && key == "pixel_size" && parts.size() != 2) ok = false;
        if (!ok) {
            warn(key_text + ": expected " + (key == "size_mm" ? "'width' or " : "") +
                 "'width,height', positive whole numbers, got '" + value + "'; ignored");
            return;
        }
        if (key == "size_mm") {
            w->size_mm_x = static_cast<int>(a);
            w->size_mm_y = static_cast<int>(b);
            w->size_mm_line = line_;
        } else {
            w->pixel_size_x = static_cast<int>(a);
            w->pixel_size_y = static_cast<int>(b);
        }
    } else if (key == "position") {
        if (!parse_int(value, &v) || v < 0 || v > 8) {
            warn("position: expected 0 to 8, got '" + value + "'; 0 (top left) stands in");
            return;
        }
        w->position = static_cast<int>(v);
    } else if (key == "window_pos" || key == "window_size") {
        double a = 0, b = 0;
        bool pos = key == "window_pos";
        bool ok = parse_pair(value, &a, &b) &&
                  (pos ? a >= 0 && a <= 1 && b >= 0 && b <= 1 : a > 0 && a <= 1 && b > 0 && b <= 1);
        if (!ok) {
            warn(key_text + ": expected two fractions of the screen, " + (pos ? "0 to 1" : "above 0 and up to 1") +
                 ", got '" + value + "'; ignored");
            return;
        }
        (pos ? w->has_window_pos : w->has_window_size) = true;
        double* target = pos ? w->window_pos : w->window_size;
        target[0] = a;
        target[1] = b;
    } else if (key == "visible") {
        if (!parse_int(value, &v)) {
            warn("visible: expected 0 or 1, got '" + value + "'; the window opens");
            w->visible = true;
            return;
        }
        if (v != 0 && v != 1) warn("visible: expected 0 or 1, got '" + value + "'; taken as 1");
        w->visible = v != 0;
    } else if (key == "ident") {
        long long named = window_ident_by_name(value);
        if (named >= 0) {
            v = named;
            w->ident_name = value;
        } else if (!parse_int(value, &v) || v < 0 || v > 0xFFFFFFFFLL) {
            // A number is given once every window's ident is known.
            w->ident_name = value;
            w->has_ident = true;
            unknown_idents_.push_back({window_, line_});
            return;
        }
        w->ident = static_cast<uint32_t>(v);
        w->has_ident = true;
    } else if (key == "background_color") {
        std::vector<std::string> parts = split(value, ',');
        uint8_t rgb[3] = {0, 0, 0};
        bool ok = parts.size() == 3;
        for (int c = 0; ok && c < 3; ++c) {
            ok = parse_int(parts[c], &v) && v >= 0 && v <= 255;
            rgb[c] = static_cast<uint8_t>(v);
        }
        if (!ok) {
            warn(key_text + ": expected 'red,green,blue', each 0 to 255, got '" + value + "'; black stands in");
            return;
        }
        std::copy(rgb, rgb + 3, w->background);
    } else if (starts_with(key, "gauge")) {
        int n = key_number(key, "gauge");
        if (n < 0) {
            warn("'" + key_text + "': a gauge entry is gaugeNN with a number; ignored");
            return;
        }
        if (auto first = gauge_lines_.find({window_, n}); first != gauge_lines_.end()) {
            warn(key_text + " appears twice in " + w->label() + " (first at line " + std::to_string(first->second) +
                 "); this one is ignored");
            return;
        }
        gauge_lines_[{window_, n}] = line_;
        GaugePlacement g;
        g.number = n;
        g.line = line_;
        g.key = key_text;
        if (read_gauge(key_text, value, &g)) w->gauges.push_back(g);
    }
    // Other keys of the format (window_size_ratio, zorder, ...) do not
    // concern the stand-in host; lint names those it does not know.
}

void Reader::finish() {
    // Titles: windowNN in unbroken order from window00, one per 2D window.
    std::vector<Title> sorted = titles_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Title& a, const Title& b) { return a.number < b.number; });
    int expected = 0;
    for (const Title& t : sorted) {
        if (t.number != expected) {
            char missing[16];
            std::snprintf(missing, sizeof missing, "window%02d", expected);
            warn_at(t.line, "[Window Titles]: " + t.key + " breaks the numbering (no " + missing + " before it)");
        }
        expected = t.number + 1;
    }
    for (const Title& t : titles_)
        if (!window_index_.count({false, t.number}))
            warn_at(t.line, "[Window Titles]: " + t.key + " names no window section");
    bool any_2d = false;
    for (PanelWindowConfig& w : config_.windows) {
        if (w.vcockpit) continue;
        if (auto t = title_index_.find(w.number); t != title_index_.end()) w.title = titles_[t->second].text;
        if (w.title.empty() && has_titles_) warn_at(w.line, w.label() + " has no title in [Window Titles]");
        if (!any_2d && !has_titles_) warn_at(w.line, "no [Window Titles] section: the windows have no titles");
        any_2d = true;
    }

    // Named idents the format does not know: the lowest free number of the
    // user range, in the order of the file.
    std::set<uint32_t> used;
    for (const PanelWindowConfig& w : config_.windows)
        if (!w.vcockpit && w.has_ident) used.insert(w.ident);
    uint32_t n = kFirstUserIdent;  // every number below it is taken
    for (const auto& [index, line] : unknown_idents_) {
        PanelWindowConfig& w = config_.windows[static_cast<size_t>(index)];
        while (n < kLastUserIdent && used.count(n)) ++n;
        used.insert(n);
        w.ident = n;
        warn_at(line, "ident: '" + w.ident_name + "' is neither a number nor a window name the format knows; " +
                          w.label() + " takes " + std::to_string(n));
    }

    // Sections with nothing to draw.
    std::vector<PanelWindowConfig> kept;
    bool any_window_section = !config_.windows.empty();
    for (PanelWindowConfig& w : config_.windows) {
        if (w.vcockpit) {
            if (w.size_mm_x == 0 && w.pixel_size_x == 0) {
                warn_at(w.line, w.label() + " has no size_mm and no pixel_size; skipped" +
                                    (w.gauges.empty() ? std::string() : " with its gauges"));
                continue;
            }
            if (w.pixel_size_x == 0) {
                w.pixel_size_x = w.size_mm_x;
                w.pixel_size_y = w.size_mm_y;
            }
            if (w.size_mm_x == 0) {
                w.size_mm_x = w.pixel_size_x;
                w.size_mm_y = w.pixel_size_y;
            }
            if (w.size_mm_y == 0) {
                w.size_mm_y = static_cast<int>(static_cast<long long>(w.size_mm_x) * w.pixel_size_y / w.pixel_size_x);
                if (w.size_mm_y < 1) w.size_mm_y = 1;
                warn_at(w.size_mm_line, w.label() + ": size_mm gives no height; pixel_size's proportions give " +
                                            std::to_string(w.size_mm_y));
            }
            if (w.pixel_size_y == 0) w.pixel_size_y = w.pixel_size_x * w.size_mm_y / w.size_mm_x;
            w.visible = false;
        } else if (w.size_mm_x == 0 && w.file.empty() && w.gauges.empty()) {
            warn_at(w.line, w.label() + " has no size_mm, no background and no gauges; skipped");
            continue;
        }
        if (!w.file.empty()) {
            bool absolute = join_path(".", w.file) == w.file;
            std::string found = absolute ? std::string() : find_file_nocase(config_.folder, w.file);
            if (found.empty()) {
                std::string relative = w.file;
                std::replace(relative.begin(), relative.end(), '\\', '/');
                found = absolute ? w.file : config_.folder + "/" + relative;
            }
            w.file_path = found;
        }
        kept.push_back(w);
    }
    config_.windows = std::move(kept);

    if (config_.windows.empty())
        sink_.add({Diagnostic::Severity::Error, config_.path, 0,
                   any_window_section ? "nothing to show: every window section was skipped"
                                      : "nothing to show: no [WindowNN] or [VCockpitNN] section"});
    sink_.finish(config_.path);
    config_.diagnostics = sink_.take();
}

PanelConfig Reader::read(const std::string& bytes) {
    std::string text = file_text(bytes);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string s = text.substr(start, end - start);
        start = end + 1;
        ++line_;
        size_t comment = s.find("//");
        if (comment != std::string::npos) s = s.substr(0, comment);
        s = trim(s);
        if (s.empty() || s[0] == ';') continue;
        if (s[0] == '[') {
            std::string name = s.substr(1);
            if (s.back() == ']') {
                name.pop_back();
            } else {
                size_t close = name.find(']');
                name = name.substr(0, close);
                warn("section header '" + s + "' lacks its closing ']'; read as [" + trim(name) + "]");
            }
            start_section(trim(name));
            continue;
        }
        size_t eq = s.find('=');
        std::string key = trim(s.substr(0, eq));
        std::string value = eq == std::string::npos ? std::string() : trim(s.substr(eq + 1));
        if (section_ == Section::Other || section_ == Section::Ignored) {
            if (eq != std::string::npos && section_ == Section::Other)
                config_.entries.push_back({line_, section_name_, key, value});
            continue;
        }
        if (eq == std::string::npos) {
            warn("expected KEY=VALUE, got '" + s + "'; ignored");
            continue;
        }
        if (section_ == Section::None) {
            warn("'" + key + "' stands before any [section]; ignored");
            continue;
        }
        config_.entries.push_back({line_, section_name_, key, value});
        if (section_ == Section::Titles)
            read_title(key, value);
        else
            read_window_key(&config_.windows[static_cast<size_t>(window_)], key, value);
    }
    finish();
    return std::move(config_);
}

std::optional<PanelConfig> usable(PanelConfig config, std::string* error) {
    for (const Diagnostic& d : config.diagnostics)
        if (d.severity == Diagnostic::Severity::Error) {
            if (error) *error = d.text();
            return std::nullopt;
        }
    return config;
}

}  // namespace

std::string PanelWindowConfig::label() const {
    if (!section.empty()) return "[" + section + "]";
    char text[32];
    std::snprintf(text, sizeof text, "[%s%02d]", vcockpit ? "VCockpit" : "Window", number);
    return text;
}

std::string placement_name(const GaugePlacement& p) { return p.gauge.empty() ? p.module : p.module + "!" + p.gauge; }

long long window_ident_by_name(const std::string& name) {
    for (const IdentName& row : kWindowIdentNames) {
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

PanelConfig parse_panel_config(const std::string& text, const std::string& path) { return Reader(path).read(text); }

PanelConfig read_panel_config(const std::string& path) {
    std::string why;
    auto bytes = read_file_bytes(path, &why, kMaxPanelFileBytes);
    if (!bytes) {
        PanelConfig config;
        config.path = path;
        config.folder = folder_of(path);
        // A file too large says so; one that is not there, or not readable, cannot be read.
        const std::string too_large = path + ": larger than ";
        std::string what = why.rfind(too_large, 0) == 0 ? why.substr(path.size() + 2) : "cannot be read";
        config.diagnostics.push_back({Diagnostic::Severity::Error, path, 0, what});
        return config;
    }
    return parse_panel_config(std::string(bytes->begin(), bytes->end()), path);
}

std::optional<PanelConfig> parse_panel_text(const std::string& text, const std::string& path, std::string* error) {
    return usable(parse_panel_config(text, path), error);
}

std::string window_label(int number, const char* kind) {
    std::string digits = std::to_string(number);
    if (number >= 0 && digits.size() < 2) digits.insert(digits.begin(), '0');
    return std::string("[") + kind + digits + "]";
}

std::optional<PanelConfig> read_panel_file(const std::string& path, std::string* error) {
    return usable(read_panel_config(path), error);
}

}  // namespace gh
