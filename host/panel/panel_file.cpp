#include "panel/panel_file.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/numbers.h"
#include "base/paths.h"
#include "module/platform.h"

namespace gh {
namespace {

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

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

// The number after a key prefix such as "gauge" or "window"; -1 if none.
int key_number(const std::string& key, const char* prefix) {
    std::string digits = key.substr(std::string(prefix).size());
    if (digits.empty() || digits.size() > 4) return -1;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    return std::atoi(digits.c_str());
}

// Each line is read in time of its own length: titles, windows and gauge
// numbers are looked up by number, never by a walk over what came before.
struct Parser {
    std::string path;
    std::string* error;
    int line = 0;
    std::map<int, int> window_lines;                // [WindowNN] by NN: its line
    std::map<int, std::set<int>> gauge_numbers;      // gaugeNN seen, by window

    bool fail(const std::string& what) {
        *error = path + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    bool parse_gauge(const std::string& key_text, const std::string& value, GaugePlacement* g) {
        std::vector<std::string> fields = split(value, ',');
        std::string name = trim(fields[0]);
        size_t bang = name.find('!');
        if (bang == std::string::npos || bang == 0 || bang + 1 == name.size())
            return fail(key_text + ": expected Module!Gauge, x, y[, w[, h]][, parameter], got '" + trim(value) + "'");
        g->module = trim(name.substr(0, bang));
        g->gauge = trim(name.substr(bang + 1));
        if (fields.size() < 3) return fail(key_text + ": " + name + " needs x and y");
        long long x = 0, y = 0;
        if (!parse_int(fields[1], &x)) return fail(key_text + ": x '" + trim(fields[1]) + "' is not a whole number");
        if (!parse_int(fields[2], &y)) return fail(key_text + ": y '" + trim(fields[2]) + "' is not a whole number");
        if (x < INT_MIN / 2 || x > INT_MAX / 2 || y < INT_MIN / 2 || y > INT_MAX / 2)
            return fail(key_text + ": position out of range");
        g->x = static_cast<int>(x);
        g->y = static_cast<int>(y);
        // Fields 4 and 5 are the width and height while they are numbers (or
        // empty); the first other field, or the sixth, starts the parameter text,
        // which runs to the end of the line, commas included.
        size_t i = 3;
        for (int k = 0; k < 2 && i < fields.size(); ++k) {
            std::string f = trim(fields[i]);
            long long v = 0;
            if (f.empty()) {
                ++i;
                continue;
            }
            if (!parse_int(f, &v)) {
                bool looks_numeric = std::isdigit(static_cast<unsigned char>(f[0])) || f[0] == '-' || f[0] == '+';
                if (looks_numeric && i + 1 < fields.size())
                    return fail(key_text + ": " + (k == 0 ? "width" : "height") + " '" + f + "' is not a whole number");
                break;
            }
            if (v <= 0 || v > 100000)
                return fail(key_text + ": " + (k == 0 ? "width" : "height") + " must be between 1 and 100000, got " + f);
            (k == 0 ? g->w : g->h) = static_cast<int>(v);
            ++i;
        }
        if (g->h && !g->w) return fail(key_text + ": a height needs a width");
        std::string parameter;
        for (size_t j = i; j < fields.size(); ++j) parameter += (j > i ? "," : "") + fields[j];
        g->parameter = trim(parameter);
        return true;
    }

    bool parse_window_key(PanelWindowConfig* w, const std::string& key_text, const std::string& value) {
        std::string key = lower(key_text);
        long long v = 0;
        if (key == "file") {
            w->file = value;
        } else if (key == "size_mm") {
            // size_mm=width[,height]; without a height the background's proportions give it.
            std::vector<std::string> parts = split(value, ',');
            long long a = 0, b = 0;
            bool ok = (parts.size() == 1 || parts.size() == 2) && parse_int(parts[0], &a) && a > 0 && a <= 100000;
            if (ok && parts.size() == 2) ok = parse_int(parts[1], &b) && b > 0 && b <= 100000;
            if (!ok) return fail("size_mm: expected 'width' or 'width,height', positive whole numbers, got '" + value + "'");
            w->size_mm_x = static_cast<int>(a);
            w->size_mm_y = static_cast<int>(b);
            w->size_mm_line = line;
        } else if (key == "position") {
            if (!parse_int(value, &v) || v < 0 || v > 8) return fail("position: expected 0 to 8, got '" + value + "'");
            w->position = static_cast<int>(v);
        } else if (key == "visible") {
            if (!parse_int(value, &v) || (v != 0 && v != 1)) return fail("visible: expected 0 or 1, got '" + value + "'");
            w->visible = v == 1;
        } else if (key == "ident") {
            if (lower(value) == "main_panel")
                v = 0;  // the simulator's name for the main window
            else if (!parse_int(value, &v) || v < 0 || v > 0xFFFFFFFFLL)
                return fail("ident: expected a window number or MAIN_PANEL, got '" + value + "'");
            w->ident = static_cast<uint32_t>(v);
            w->has_ident = true;
        } else if (key == "background_color") {
            std::vector<std::string> parts = split(value, ',');
            if (parts.size() != 3) return fail("Background_color: expected 'red,green,blue', got '" + value + "'");
            for (int c = 0; c < 3; ++c) {
                if (!parse_int(parts[c], &v) || v < 0 || v > 255)
                    return fail("Background_color: each part must be 0 to 255, got '" + value + "'");
                w->background[c] = static_cast<uint8_t>(v);
            }
        } else if (starts_with(key, "gauge")) {
            int n = key_number(key, "gauge");
            if (n < 0) return fail("'" + key_text + "': a gauge entry is gaugeNN with a number");
            if (!gauge_numbers[w->number].insert(n).second)
                return fail(key_text + " appears twice in [Window" + std::to_string(w->number) + "]");
            GaugePlacement g;
            g.number = n;
            g.line = line;
            if (!parse_gauge(key_text, value, &g)) return false;
            w->gauges.push_back(g);
        }
        // Other keys of the format (window_size_ratio, zorder, ...) do not
        // concern the stand-in host.
        return true;
    }

    std::optional<PanelConfig> parse(const std::string& text) {
        PanelConfig config;
        config.path = path;
        config.folder = folder_of(path);
        std::map<int, std::string> titles;  // the last title of a window wins
        enum class Section { None, Titles, Window, Other } section = Section::None;
        PanelWindowConfig* window = nullptr;
        std::istringstream in(text);
        std::string raw;
        line = 0;
        while (std::getline(in, raw)) {
            ++line;
            std::string s = raw;
            if (!s.empty() && s.back() == '\r') s.pop_back();
            size_t comment = s.find("//");
            if (comment != std::string::npos) s = s.substr(0, comment);
            s = trim(s);
            if (s.empty() || s[0] == ';') continue;
            if (s[0] == '[') {
                if (s.back() != ']') {
                    fail("section header '" + s + "' lacks its closing ']'");
                    return std::nullopt;
                }
                std::string name = lower(trim(s.substr(1, s.size() - 2)));
                window = nullptr;
                if (name == "window titles") {
                    section = Section::Titles;
                } else if (starts_with(name, "window")) {
                    int n = key_number(name, "window");
                    if (n < 0) {
                        fail("section '" + s + "': expected [WindowNN] with a number");
                        return std::nullopt;
                    }
                    if (auto first = window_lines.find(n); first != window_lines.end()) {
                        fail("[Window" + std::to_string(n) + "] appears twice (first at line " + std::to_string(first->second) + ")");
                        return std::nullopt;
                    }
                    window_lines[n] = line;
                    config.windows.emplace_back();
                    window = &config.windows.back();
                    window->number = n;
                    window->line = line;
                    section = Section::Window;
                } else {
                    section = Section::Other;
                }
                continue;
            }
            size_t eq = s.find('=');
            if (eq == std::string::npos) {
                if (section == Section::Other) continue;
                fail("expected KEY=VALUE, got '" + s + "'");
                return std::nullopt;
            }
            std::string key = trim(s.substr(0, eq));
            std::string value = trim(s.substr(eq + 1));
            if (section == Section::None) {
                fail("'" + key + "' stands before any [section]");
                return std::nullopt;
            }
            if (section == Section::Titles) {
                int n = starts_with(lower(key), "window") ? key_number(lower(key), "window") : -1;
                if (n < 0) {
                    fail("[Window Titles]: expected windowNN=Title, got '" + key + "'");
                    return std::nullopt;
                }
                titles[n] = value;
            } else if (section == Section::Window) {
                if (!parse_window_key(window, key, value)) return std::nullopt;
            }
        }
        if (config.windows.empty()) {
            line = 1;
            fail("no [WindowNN] section: a panel needs at least one window");
            return std::nullopt;
        }
        for (PanelWindowConfig& w : config.windows) {
            line = w.line;
            if (w.size_mm_x == 0) {
                fail("[Window" + std::to_string(w.number) + "] has no size_mm=width,height");
                return std::nullopt;
            }
            if (auto title = titles.find(w.number); title != titles.end()) w.title = title->second;
            if (!w.file.empty()) w.file_path = config.folder + "/" + w.file;
        }
        return config;
    }
};

}  // namespace

std::optional<PanelConfig> parse_panel_text(const std::string& text, const std::string& path, std::string* error) {
    std::string scratch;
    Parser parser{path, error ? error : &scratch};
    return parser.parse(text);
}

std::string window_label(int number) {
    std::string digits = std::to_string(number);
    if (number >= 0 && digits.size() < 2) digits.insert(digits.begin(), '0');
    return "[Window" + digits + "]";
}

std::optional<PanelConfig> read_panel_file(const std::string& path, std::string* error) {
    if (!std::ifstream(path, std::ios::binary)) {
        if (error) *error = path + ": cannot be read";
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> bytes = read_file_bytes(path, error, kMaxPanelFileBytes);
    if (!bytes) return std::nullopt;
    return parse_panel_text(std::string(bytes->begin(), bytes->end()), path, error);
}

}  // namespace gh
