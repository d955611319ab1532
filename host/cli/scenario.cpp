/*
 * Runs a scenario, a text file of one command per line, against a panel and collects a transcript.
 * Each line is split into words, echoed in normalised form and handed to execute, which acts on
 * the panel or passes an `expect` line on to expect. Results travel up as 0 for done, 1 for a
 * failed expectation and 2 for an error; 1 lets the run continue, 2 ends it. The panel, the
 * transcript and the actions of the last mouse command are shared state, so the order of the lines
 * matters.
 */
#include "cli/scenario.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "panel/panel.h"
#include "cli/describe.h"
#include "cli/panel_options.h"
#include "draw/png.h"
#include "base/paths.h"
#include "draw/render.h"

namespace gh {
namespace {

// Words of a line; "quoted text" is one word (quotes removed), # starts a comment.
bool split_words(const std::string& line, std::vector<std::string>* words, std::vector<bool>* quoted,
                 std::string* error) {
    // The two lists grow together, one flag per word, so the caller can put the quotes back. A #
    // counts as a comment only where a word would start: `ab#2 "c d" # x` gives the words ab#2 and
    // c d, the second flagged as quoted. element() needs this, as its references contain a #.
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // There is no escape for a quote inside quoted text; the next one ends the word. A
            // pair with nothing between gives an empty word, which lets `expect text` ask for an
            // empty text.
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                *error = "a quoted text is not closed";
                return false;
            }
            words->push_back(line.substr(i + 1, end - i - 1));
            quoted->push_back(true);
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
            words->push_back(line.substr(i, end - i));
            quoted->push_back(false);
            i = end;
        }
    }
    return true;
}

// Holds the state of one scenario run. The transcript and the counters are not reset by run(), so
// one object serves one run, as run_scenario uses it.
class Runner {
  public:
    Runner(const std::string& path, const ScenarioOptions& options) : path_(path), options_(options) {
        name_ = file_name(path);
        folder_ = folder_of(path);
    }

    // Returns 0 when the expectations held, 1 when at least one failed, 2 when the run stopped
    // early. The transcript is handed over in each case, with what was gathered up to then.
    int run(std::string* transcript) {
        std::ifstream in(path_, std::ios::binary);
        if (!in) {
            out_ += "scenario " + name_ + ": cannot be read\n";
            *transcript = out_;
            return 2;
        }
        out_ += "== scenario " + name_ + "\n";
        panel_ = std::make_unique<Panel>();
        for (const std::string& dir : options_.gauge_dirs) panel_->add_gauge_dir(dir);
        std::string raw;
        int line_no = 0;
        int status = 0;
        while (std::getline(in, raw)) {
            ++line_no;
            line_ = line_no;
            // The file is opened in binary mode, so a line ending in CR LF keeps its CR; dropping
            // it makes both kinds of line ending read alike.
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            std::vector<std::string> words;
            std::vector<bool> quoted;
            std::string error;
            // A line that cannot be split is not echoed; it shows up in the transcript only
            // through the ERROR line that stop() writes.
            if (!split_words(raw, &words, &quoted, &error)) {
                stop(error);
                status = 2;
                break;
            }
            // Blank and comment lines have been counted already, so the reported numbers match the
            // file, but they leave no trace in the transcript.
            if (words.empty()) continue;
            std::string text;
            for (size_t i = 0; i < words.size(); ++i) {
                if (i) text += ' ';
                if (quoted[i]) text += '"';
                text += words[i];
                if (quoted[i]) text += '"';
            }
            out_ += std::to_string(line_no) + ": " + text + "\n";
            int r = execute(words);
            if (r == 2) {
                status = 2;
                break;
            }
            // A failure sticks: later lines that return 0 do not clear it, and only an error
            // replaces it with 2.
            if (r == 1) status = 1;
        }
        // Destroys the panel before the closing line is written; pointers to its gauges and
        // elements are dead from here on.
        panel_.reset();
        if (status == 0)
            out_ += "== " + name_ + ": ok (" + std::to_string(expectations_) + " expectations)\n";
        else if (status == 1)
            out_ += "== " + name_ + ": FAILED (" + std::to_string(failed_) + " of " + std::to_string(expectations_) +
                    " expectations)\n";
        else
            out_ += "== " + name_ + ": stopped\n";
        *transcript = out_;
        return status;
    }

  private:
    void note(const std::string& s) { out_ += "   " + s + "\n"; }

    // Returns 2 so that a command can end with `return stop(...)`. The transcript names the file
    // without its folder, which keeps it the same wherever the scenario lies, while stderr gets
    // the path as it was given.
    int stop(const std::string& what) {
        out_ += "   ERROR " + name_ + ":" + std::to_string(line_) + ": " + what + "\n";
        std::fprintf(stderr, "%s:%d: %s\n", path_.c_str(), line_, what.c_str());
        return 2;
    }

    // Counts only comparisons that were really made; a malformed `expect` goes through stop() and
    // is not counted. After three comparisons with one mismatch the closing line reads FAILED (1
    // of 3 expectations).
    int check(bool ok, const std::string& expected, const std::string& got) {
        ++expectations_;
        if (ok) {
            note("ok");
            return 0;
        }
        ++failed_;
        out_ += "   FAIL " + name_ + ":" + std::to_string(line_) + ": expected " + expected + ", got " + got + "\n";
        std::fprintf(stderr, "%s:%d: expected %s, got %s\n", path_.c_str(), line_, expected.c_str(), got.c_str());
        return 1;
    }

    bool number(const std::string& w, double* v) { return parse_number(w, v); }
    // Accepts the signed and the unsigned 32-bit range, so that ids above 2147483647 can be
    // written as they are. Such a value wraps to a negative int: 4294967295 becomes -1, and a cast
    // to uint32_t gives the id back. Callers that need a positive number must test for it after
    // the call. On failure *v keeps its old value, which the defaults in the commands rely on.
    bool integer(const std::string& w, int* v) {
        long long n = 0;
        if (!parse_integer(w, &n) || n < -2147483648LL || n > 4294967295LL) return false;
        *v = static_cast<int>(n);
        return true;
    }

    // The returned pointer belongs to the panel. nullptr comes with a text in *error, ready for
    // stop().
    GaugeInstance* gauge(const std::string& ref, std::string* error) {
        GaugeInstance* g = panel_->find_instance(ref);
        if (!g) *error = "no placed gauge '" + ref + "'";
        return g;
    }

    // Finds an element by index or by kind. A reference that starts with a digit is the index in
    // g.elements; otherwise it is a kind word with an optional #N, and a bare kind means the one
    // with ordinal 1. So `3` is the element at index 3, and KIND#2 the one of that kind whose
    // ordinal is 2.
    ElementState* element(GaugeInstance& g, const std::string& ref, std::string* error) {
        int index = -1;
        if (!ref.empty() && std::isdigit(static_cast<unsigned char>(ref[0]))) {
            if (!integer(ref, &index)) index = -1;
        } else {
            std::string kind = ref;
            int nth = 1;
            size_t hash = ref.find('#');
            if (hash != std::string::npos) {
                kind = ref.substr(0, hash);
                if (!integer(ref.substr(hash + 1), &nth)) nth = -1;
            }
            for (const ElementState& s : g.elements)
                if (kind == kind_word(s.element->element_type) && s.kind_ordinal == nth) index = s.index;
        }
        // One check covers an unknown kind, a bad number and an index past the end, since the
        // first two leave index at -1.
        if (index < 0 || index >= static_cast<int>(g.elements.size())) {
            *error = g.name + " has no element '" + ref + "'";
            return nullptr;
        }
        return &g.elements[static_cast<size_t>(index)];
    }

    // Gives `place` a window to work on. When a window exists, from a panel file or an earlier
    // `place`, its first one is used, so the scratch window is made once at most. A negative
    // result means that none could be added.
    int window_scratch() {
        if (!panel_->windows().empty()) return 0;
        PanelWindowConfig config;
        config.number = 0;
        config.title = "scratch";
        config.size_mm_x = 1600;
        config.size_mm_y = 1000;
        config.background[0] = config.background[1] = config.background[2] = 40;
        std::string error;
        return panel_->add_window(config, &error);
    }

    // Replaces last_actions_ rather than adding to it, so `expect event` sees just the latest
    // click, hold or drag.
    void print_actions(const std::vector<HostAction>& actions) {
        last_actions_ = actions;
        if (actions.empty()) note("nothing happens");
        for (const HostAction& a : actions) note(a.text);
    }

    std::string hit_text(GaugeInstance& g, int x, int y) {
        MouseHit hit = hit_test(g.mouse, x, y);
        if (!hit.inside) return "outside the gauge";
        return "tooltip " + (hit.tooltip ? std::to_string(hit.tooltip) : std::string("none")) + ", cursor " +
               cursor_name(hit.cursor);
    }

    // Carries out one command; w holds at least one word. Arguments are checked before the panel
    // is touched, and a usage error ends the scenario through stop(). Only `expect` can return 1.
    int execute(const std::vector<std::string>& w) {
        const std::string& cmd = w[0];
        std::string error;
        size_t n = w.size();
        if (cmd == "event") {
            int id = 0, value = 0;
            if ((n != 2 && n != 3) || !integer(w[1], &id) || (n == 3 && !integer(w[2], &value)))
                return stop("usage: event ID [VALUE]");
            // The cast restores an id that integer() wrapped to a negative int.
            const EventRecord& r = panel_->sim().perform(static_cast<uint32_t>(id), value);
            note("event " + std::to_string(r.id) + " " + std::to_string(r.value) + ": " + r.effect);
            return 0;
        }
        if (cmd == "gauges") {
            if (n != 2) return stop("usage: gauges DIR");
            // The folder is joined to that of the scenario file, so a scenario and its gauges can
            // move together.
            panel_->add_gauge_dir(join_path(folder_, w[1]));
            return 0;
        }
        if (cmd == "panel") {
            if (n != 2) return stop("usage: panel FILE.cfg");
            // A scratch window made by `place` counts here too, which is why `panel` is refused
            // after a `place`.
            if (!panel_->windows().empty()) return stop("panel must come before any place and any other panel");
            auto config = read_panel_file(join_path(folder_, w[1]), &error);
            // Either step may fail, and both report through error; load is not tried when the file
            // gave no config.
            if (!config || !panel_->load(*config, &error)) return stop(error);
            note(std::to_string(panel_->instances().size()) + " gauges on " + std::to_string(panel_->windows().size()) +
                 " windows");
            return 0;
        }
        if (cmd == "place") {
            if (n < 2) return stop("usage: place Module!Gauge [X Y [W H]] [param TEXT...]");
            GaugePlacement p;
            size_t bang = w[1].find('!');
            if (bang == std::string::npos) return stop("expected Module!Gauge, got '" + w[1] + "'");
            p.module = w[1].substr(0, bang);
            p.gauge = w[1].substr(bang + 1);
            p.line = line_;
            size_t i = 2;
            int numbers[4];
            int count = 0;
            // Takes up to four leading integers and stops at the first word that is not one. For
            // `place M!G 10 20 param a b` count ends at 2 and i at the word param, so the position
            // is 10,20 and the parameter text is `a b`.
            while (i < n && count < 4 && integer(w[i], &numbers[count])) {
                ++count;
                ++i;
            }
            // One or three numbers would leave a pair half given, so only none, two or four pass.
            if (count == 1 || count == 3) return stop("place takes X Y, or X Y W H");
            if (count >= 2) {
                p.x = numbers[0];
                p.y = numbers[1];
            }
            if (count == 4) {
                // Also catches sizes above 2147483647, which integer() has turned negative.
                if (numbers[2] <= 0 || numbers[3] <= 0) return stop("width and height must be positive");
                p.w = numbers[2];
                p.h = numbers[3];
            }
            if (i < n) {
                if (w[i] != "param") return stop("unexpected '" + w[i] + "' (parameter text follows the word param)");
                std::string text;
                // Words are joined with single spaces and without their quotes; a run of spaces
                // survives only inside a quoted word.
                for (size_t j = i + 1; j < n; ++j) text += (j > i + 1 ? " " : "") + w[j];
                p.parameter = text;
            }
            int window = window_scratch();
            if (window < 0) return stop("no window to place on");
            GaugeInstance* g = panel_->place(window, p, name_ + ":" + std::to_string(line_), &error);
            if (!g) return stop(error);
            note("placed " + g->name + " at " + std::to_string(g->px) + "," + std::to_string(g->py) + " size " +
                 std::to_string(g->pw) + "x" + std::to_string(g->ph));
            return 0;
        }
        if (cmd == "set") {
            int token = 0;
            double v = 0;
            // A single argument is left to parse_token_value, which must find both token and value
            // in it; with two, the token has to be a positive integer.
            bool ok = (n == 2 && parse_token_value(w[1], &token, &v)) ||
                      (n == 3 && integer(w[1], &token) && token > 0 && number(w[2], &v));
            if (!ok) return stop("usage: set TOKEN VALUE");
            panel_->sim().set(token, v);
            return 0;
        }
        if (cmd == "fail" || cmd == "restore") {
            int key = 0;
            if (n != 2 || !integer(w[1], &key) || key <= 0) return stop("usage: " + cmd + " KEY");
            if (cmd == "fail")
                panel_->sim().fail(key);
            else
                panel_->sim().restore(key);
            return 0;
        }
        if (cmd == "select") {
            int seq = 0;
            if (n != 2 || !integer(w[1], &seq) || seq < 0) return stop("usage: select SEQ");
            panel_->sim().select(seq);
            return 0;
        }
        if (cmd == "update") {
            int count = 1;
            // Zero is allowed and runs no update; the upper bound keeps a mistyped count from
            // running on and on.
            if (n > 2 || (n == 2 && (!integer(w[1], &count) || count < 0 || count > 1000000)))
                return stop("usage: update [N]");
            for (int i = 0; i < count; ++i) panel_->update();
            return 0;
        }
        // Has to stand before the general click below, which would take `at` for the name of a
        // gauge: `click at 10 20` has the four words that form expects.
        if (cmd == "click" && n >= 2 && w[1] == "at") {
            int x = 0, y = 0, number = -1;
            if (!(n == 4 || (n == 6 && w[4] == "window")) || !integer(w[2], &x) || !integer(w[3], &y) ||
                (n == 6 && !integer(w[5], &number)))
                return stop("usage: click at X Y [window NN]");
            // Without a window number the index 0 is provisional. It makes the next check stop the
            // run when the panel has no windows; otherwise window_at picks the real one.
            int window = number < 0 ? 0 : panel_->window_index(number);
            if (window < 0 || window >= static_cast<int>(panel_->windows().size())) return stop("no such window");
            if (number < 0) {
                // Screen pixels: the topmost open window there takes the click.
                int wx = x, wy = y;
                // Yields the window under the point and the point in that window's own
                // coordinates, which replace x and y for the gauge lookup.
                window = panel_->window_at(x, y, &wx, &wy);
                if (window < 0) {
                    note("no window there");
                    // A click that hits nothing must forget the actions of the one before, or a
                    // following `expect event` would still see them.
                    last_actions_.clear();
                    return 0;
                }
                x = wx;
                y = wy;
            }
            int gx = 0, gy = 0;
            GaugeInstance* g = panel_->instance_at(window, x, y, &gx, &gy);
            if (!g) {
                note(panel_->window_visible(window) ? "no gauge there" : "the window is closed");
                last_actions_.clear();
                return 0;
            }
            note(g->name + " pixel " + std::to_string(gx) + "," + std::to_string(gy) + ": " + hit_text(*g, gx, gy));
            print_actions(panel_->click(*g, gx, gy));
            return 0;
        }
        if (cmd == "click" || cmd == "hover" || cmd == "hold" || cmd == "drag") {
            // Word counts include the command and the gauge: click and hover take 4, hold 5, drag
            // 6, or 7 with STEPS. The last slot of v starts at 4, the number of steps a drag makes
            // when none is given.
            size_t want = cmd == "drag" ? 6 : cmd == "hold" ? 5 : 4;
            int v[5] = {0, 0, 0, 0, 4};
            bool ok = n == want || (cmd == "drag" && n == 7);
            // The word count is tested first, so i - 2 is at most 4 here and stays inside v.
            for (size_t i = 2; ok && i < n; ++i) ok = integer(w[i], &v[i - 2]) && v[i - 2] > -100000 && v[i - 2] < 100000;
            if (ok && cmd == "drag") ok = v[4] >= 1 && v[4] <= 10000;
            if (ok && cmd == "hold") ok = v[2] >= 0 && v[2] <= 10000;
            if (!ok) {
                const char* usage = cmd == "drag"   ? "usage: drag GAUGE X0 Y0 X1 Y1 [STEPS] (1 to 10000 steps)"
                                    : cmd == "hold" ? "usage: hold GAUGE X Y REPEATS (0 to 10000)"
                                                    : "usage: click|hover GAUGE X Y";
                return stop(usage);
            }
            GaugeInstance* g = gauge(w[1], &error);
            if (!g) return stop(error);
            // `hover` ends with this note: it does not act on the gauge and leaves last_actions_
            // as it was.
            note(hit_text(*g, v[0], v[1]));
            if (cmd == "click") print_actions(panel_->click(*g, v[0], v[1]));
            if (cmd == "hold") print_actions(panel_->hold(*g, v[0], v[1], v[2]));
            if (cmd == "drag") print_actions(panel_->drag(*g, v[0], v[1], v[2], v[3], v[4]));
            return 0;
        }
        if (cmd == "render") {
            if (n < 2) return stop("usage: render FILE.png [window NN] [night]");
            bool night = false;
            int number = -1;
            // The options may come in either order; `window` takes its number along, hence the
            // extra step of i.
            for (size_t i = 2; i < n; ++i) {
                if (w[i] == "night") {
                    night = true;
                } else if (w[i] == "window" && i + 1 < n && integer(w[i + 1], &number)) {
                    ++i;
                } else {
                    return stop("usage: render FILE.png [window NN] [night]");
                }
            }
            int window = number < 0 ? 0 : panel_->window_index(number);
            if (window < 0 || window >= static_cast<int>(panel_->windows().size())) return stop("no such window");
            RenderOptions options = render_options_for(*panel_, night);
            // Without a window number the whole screen is drawn, with one just that window.
            Image image = number < 0 ? render_screen(*panel_, options) : render_window(*panel_, window, options);
            // Pictures go to the output folder of the options, not to the folder of the scenario.
            if (!write_png(image, join_path(options_.output_dir, w[1]), &error)) return stop(error);
            char hash[32];
            // Sixteen hex digits with leading zeros, so the hash has a fixed width and fits the
            // buffer. It is taken from the pixels, not from the bytes of the PNG file.
            std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(pixel_hash(image)));
            note(w[1] + " " + std::to_string(image.width()) + "x" + std::to_string(image.height()) + " pixel_hash " + hash);
            return 0;
        }
        if (cmd == "state") {
            if (n != 1 && n != 2) return stop("usage: state [json]");
            std::string text = n == 2 && w[1] == "json" ? describe_panel_state(*panel_, -1).dump(2) + "\n"
                                                        : describe_panel_state_text(*panel_, -1);
            if (n == 2 && w[1] != "json") return stop("usage: state [json]");
            // Split up again so that note() indents each line of the description.
            std::istringstream lines(text);
            for (std::string l; std::getline(lines, l);) note(l);
            return 0;
        }
        if (cmd == "expect") return expect(w);
        return stop("unknown command '" + cmd + "'");
    }

    // Compares one piece of panel state with the wanted one. A wrong form, an unknown gauge or a
    // missing element goes to stop() and ends the run, while a mismatch goes through check() and
    // lets it continue.
    int expect(const std::vector<std::string>& w) {
        size_t n = w.size();
        if (n < 2) return stop("usage: expect WHAT ...");
        const std::string& what = w[1];
        std::string error;
        if (what == "value" || what == "angle" || what == "goal") {
            // Values must match exactly unless a tolerance is given; angles start with 0.01. For a
            // wanted angle of 90, 90.005 passes and 90.02 fails.
            double want = 0, tol = what == "value" ? 0 : 0.01;
            if ((n != 5 && n != 6) || !number(w[4], &want) || (n == 6 && !number(w[5], &tol)))
                return stop("usage: expect " + what + " GAUGE ELEMENT NUMBER [TOLERANCE]");
            GaugeInstance* g = gauge(w[2], &error);
            // element() runs only when the gauge was found, so error holds the message of the step
            // that failed.
            ElementState* s = g ? element(*g, w[3], &error) : nullptr;
            if (!s) return stop(error);
            double got = what == "value" ? s->value : what == "angle" ? s->angle_deg : s->angle_goal_deg;
            // NaN fails any comparison, even with itself, so a wanted NaN needs its own test to
            // match a NaN that was found.
            bool ok = std::fabs(got - want) <= tol || (std::isnan(want) && std::isnan(got));
            return check(ok, what + " " + format_double(want) + (tol > 0 ? " +-" + format_double(tol) : ""),
                         what == "value" ? format_double(got) : fixed(got, 4));
        }
        if (what == "state") {
            int want = 0;
            if (n != 5 || !integer(w[4], &want)) return stop("usage: expect state GAUGE ELEMENT N");
            GaugeInstance* g = gauge(w[2], &error);
            ElementState* s = g ? element(*g, w[3], &error) : nullptr;
            if (!s) return stop(error);
            // A missing bitmap is mentioned in the failure text but does not decide the result.
            return check(s->icon_state == want, "state " + std::to_string(want),
                         "state " + std::to_string(s->icon_state) + (s->icon_has_bitmap ? "" : " (no bitmap)"));
        }
        if (what == "offset") {
            int dx = 0, dy = 0;
            if (n != 6 || !integer(w[4], &dx) || !integer(w[5], &dy)) return stop("usage: expect offset GAUGE ELEMENT DX DY");
            GaugeInstance* g = gauge(w[2], &error);
            ElementState* s = g ? element(*g, w[3], &error) : nullptr;
            if (!s) return stop(error);
            return check(s->offset_x == dx && s->offset_y == dy, std::to_string(dx) + "," + std::to_string(dy),
                         std::to_string(s->offset_x) + "," + std::to_string(s->offset_y));
        }
        if (what == "text") {
            if (n != 5) return stop("usage: expect text GAUGE ELEMENT \"TEXT\"");
            GaugeInstance* g = gauge(w[2], &error);
            ElementState* s = g ? element(*g, w[3], &error) : nullptr;
            if (!s) return stop(error);
            return check(s->text == w[4], "\"" + w[4] + "\"", "\"" + s->text + "\"");
        }
        if (what == "highlight") {
            // `none` leaves both ends at -1, and both are compared, so it matches only an element
            // whose first and last are -1. A range prints as 2..4.
            int first = -1, last = -1;
            bool none = n == 5 && w[4] == "none";
            if (!none && (n != 6 || !integer(w[4], &first) || !integer(w[5], &last)))
                return stop("usage: expect highlight GAUGE ELEMENT FIRST LAST | none");
            GaugeInstance* g = gauge(w[2], &error);
            ElementState* s = g ? element(*g, w[3], &error) : nullptr;
            if (!s) return stop(error);
            auto show = [](int f, int l) { return f < 0 ? std::string("none") : std::to_string(f) + ".." + std::to_string(l); };
            return check(s->hilite_first == first && s->hilite_last == last, show(first, last),
                         show(s->hilite_first, s->hilite_last));
        }
        if (what == "drawn") {
            if (n != 5 || (w[4] != "yes" && w[4] != "no")) return stop("usage: expect drawn GAUGE ELEMENT yes|no");
            GaugeInstance* g = gauge(w[2], &error);
            ElementState* s = g ? element(*g, w[3], &error) : nullptr;
            if (!s) return stop(error);
            return check(s->drawn == (w[4] == "yes"), "drawn " + w[4], std::string("drawn ") + (s->drawn ? "yes" : "no"));
        }
        if (what == "var") {
            int token = 0;
            double want = 0, tol = 0;
            if ((n != 4 && n != 5) || !integer(w[2], &token) || !number(w[3], &want) || (n == 5 && !number(w[4], &tol)))
                return stop("usage: expect var TOKEN NUMBER [TOLERANCE]");
            double got = panel_->sim().get(token);
            return check(std::fabs(got - want) <= tol, std::to_string(token) + " = " + format_double(want),
                         format_double(got));
        }
        if (what == "event") {
            // Lists the events among the last actions, such as `12 0, 13 1`, so that a failure
            // shows the whole sequence although only its last event is compared.
            std::string got;
            for (const HostAction& a : last_actions_)
                if (a.is_event) got += (got.empty() ? "" : ", ") + std::to_string(a.event_id) + " " + std::to_string(a.value);
            if (got.empty()) got = "none";
            // Handled before the number is parsed, since `none` is not an integer and would
            // otherwise end in the usage error.
            if (n == 3 && w[2] == "none") return check(got == "none", "no event", got);
            int id = 0, value = 0;
            if ((n != 3 && n != 4) || !integer(w[2], &id) || (n == 4 && !integer(w[3], &value)))
                return stop("usage: expect event ID [VALUE] | none");
            // The last event the action performed.
            const HostAction* last = nullptr;
            for (const HostAction& a : last_actions_)
                if (a.is_event) last = &a;
            // Without VALUE only the id has to match. When no event was performed last stays null
            // and the check fails instead of stopping the run.
            bool ok = last && last->event_id == static_cast<uint32_t>(id) && (n == 3 || last->value == value);
            return check(ok, "event " + std::to_string(id) + (n == 4 ? " " + std::to_string(value) : ""), got);
        }
        if (what == "tooltip" || what == "cursor") {
            int x = 0, y = 0;
            if (n != 6 || !integer(w[3], &x) || !integer(w[4], &y))
                return stop("usage: expect " + what + " GAUGE X Y " + (what == "tooltip" ? "ID|none" : "NAME"));
            GaugeInstance* g = gauge(w[2], &error);
            if (!g) return stop(error);
            // Asks the mouse areas directly, as `hover` does, so testing a tooltip or cursor
            // performs no click and keeps last_actions_.
            MouseHit hit = hit_test(g->mouse, x, y);
            if (what == "tooltip") {
                // Id 0 means no tooltip, so `none` and 0 ask for the same thing.
                int want = 0;
                if (w[5] != "none" && !integer(w[5], &want)) return stop("tooltip is an id or none");
                auto show = [](int id) { return id ? std::to_string(id) : std::string("none"); };
                return check(hit.tooltip == want, "tooltip " + show(want), "tooltip " + show(hit.tooltip));
            }
            ENUM want = CURSOR_NONE;
            // An unknown cursor name is an error in the scenario, not a failed expectation.
            if (!cursor_from_name(w[5], &want)) return stop("unknown cursor '" + w[5] + "'");
            return check(hit.cursor == want, std::string("cursor ") + cursor_name(want),
                         std::string("cursor ") + cursor_name(hit.cursor));
        }
        if (what == "window") {
            int ident = 0;
            if (n != 4 || !integer(w[2], &ident) || (w[3] != "visible" && w[3] != "hidden"))
                return stop("usage: expect window IDENT visible|hidden");
            const PanelWindow* s = panel_->window_by_ident(static_cast<uint32_t>(ident));
            // A window that does not exist ends the run; it does not count as hidden.
            if (!s) return stop("no window with ident " + std::to_string(ident));
            return check(s->visible == (w[3] == "visible"), w[3], s->visible ? "visible" : "hidden");
        }
        if (what == "selection") {
            int seq = 0;
            if (n != 3 || !integer(w[2], &seq)) return stop("usage: expect selection SEQ");
            return check(panel_->sim().selection() == seq, std::to_string(seq), std::to_string(panel_->sim().selection()));
        }
        return stop("unknown expectation '" + what + "'");
    }

    // path_ opens the file and appears on stderr, name_ stands in the transcript, and folder_ is
    // the base for the files and folders that commands name.
    std::string path_, name_, folder_;
    ScenarioOptions options_;
    std::unique_ptr<Panel> panel_;
    std::string out_;
    // The number of the line being run, set before it is split, so that stop() and check() can
    // name it.
    int line_ = 0;
    int expectations_ = 0, failed_ = 0;
    // What the latest click, hold or drag did, kept across lines for `expect event`. Other
    // commands leave it alone.
    std::vector<HostAction> last_actions_;
};

}  // namespace

// A new Runner for each call, so no panel, counter or transcript text carries over from one
// scenario to the next.
int run_scenario(const std::string& path, const ScenarioOptions& options, std::string* transcript) {
    Runner runner(path, options);
    return runner.run(transcript);
}

}  // namespace gh
