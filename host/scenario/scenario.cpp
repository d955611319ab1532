/*
 * Runs a scenario, a text file of one command a line, against a fresh panel and gives back a
 * transcript and a status. Runner::run cuts each line into words, Runner::execute finds the row
 * for them in kScenarioCommands and calls the handler it names, and the handler's answer decides
 * whether the run goes on. The handlers share the panel, the transcript text, the night flag, the
 * replayed flight and the actions of the last pointer command, so the order of lines matters: a
 * panel is loaded before anything is placed, and an expectation about events judges the pointer
 * command before it. The help texts at the end are built from the same table.
 */
#include "scenario/scenario.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "base/name_match.h"
#include "base/numbers.h"
#include "base/wrap.h"
#include "base/paths.h"
#include "os/files.h"
#include "describe/describe.h"
#include "describe/host_numbers.h"
#include "scenario/frames.h"
#include "draw/png.h"
#include "draw/render.h"
#include "panel/panel.h"

namespace gh {
namespace {

using Words = std::vector<std::string>;

// Words of a line; "quoted text" is one word (quotes removed), # starts a comment.
bool split_words(const std::string& line, Words* words, std::vector<bool>* quoted, std::string* error) {
    // Quotes and # count only where a word would begin. Inside a word they are plain characters:
    // needle#2 is one word, while needle #2 is the word needle and a comment.
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                *error = "a quoted text is not closed";
                return false;
            }
            // There are no escapes, so a quoted text cannot hold a quote. An empty pair of quotes
            // still gives a word, an empty one, which is how an empty string can be expected or
            // passed on.
            words->push_back(line.substr(i + 1, end - i - 1));
            quoted->push_back(true);
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
            words->push_back(line.substr(i, end - i));
            // One flag for each word, at the same index: the two lists must grow together, because
            // run reads them side by side to put the quotes back in the transcript.
            quoted->push_back(false);
            i = end;
        }
    }
    return true;
}

bool number(const std::string& w, double* v) { return parse_number(w, v); }

// The one value that is not a number a scenario may hold: a sensor with no
// reading, on which every gauge must hold at an end of its table.
constexpr const char* kNoReading = "nan";

// A tooltip as transcripts show it: "43838 (landing light switch)", "none".
std::string tooltip_text(int id) {
    // Id 0 means no tooltip. An id without a help text is shown as the bare number.
    if (id == 0) return "none";
    const char* text = help_text(id);
    return std::to_string(id) + (text ? std::string(" (") + text + ")" : std::string());
}

// A variable as transcripts show it: "14 landing_light".
std::string token_text(int token) {
    const HostVariable* v = find_variable(token);
    return std::to_string(token) + (v ? std::string(" ") + v->name : std::string());
}

// Reads a whole number of 32 bits, signed or unsigned, into an int. The upper half wraps:
// 4294967295 is stored as -1, and a caller that wants the unsigned value casts it back, as
// named_window does. Callers with a narrower range check it themselves. On failure *v keeps its
// value, so defaults set before the call survive.
bool integer(const std::string& w, int* v) {
    long long n = 0;
    if (!parse_integer(w, &n) || n < -2147483648LL || n > 4294967295LL) return false;
    *v = static_cast<int>(n);
    return true;
}

// Declared ahead of its definition because the rows below hold pointers to its member functions.
class Runner;

// One command of a scenario file: its name (a word, or two: "click at",
// "expect angle"), what follows the name, how many words may follow, and
// what runs it. A handler answers 0 (done), 1 (an expectation failed), 2
// (the file stops: the message is in the transcript), or -1 (the words do
// not fit: the file stops with the row's usage).
struct ScenarioCommand {
    const char* name;
    const char* arguments;
    std::string summary;
    // Counted without the name. execute checks both bounds before it calls the handler, so a
    // handler may index its first `fewest` words unchecked, and lowering `fewest` in a row means
    // adding a check in its handler.
    size_t fewest, most;
    // The handler also receives the row's name, so that one function can serve several rows, as
    // cmd_fail does for fail and restore.
    int (Runner::*run)(const std::string& name, const Words& args);
};

// The state of one run of one file. Nothing here is reset between runs, so a Runner serves a
// single call of run.
class Runner {
  public:
    // The transcript uses the bare file name, so that it reads the same wherever the file lies.
    // The folder is the base for the paths that gauges, panel and replay name.
    Runner(const std::string& path, const ScenarioOptions& options) : path_(path), options_(options) {
        name_ = file_name(path);
        folder_ = folder_of(path);
    }

    int run(std::string* transcript);

    int cmd_gauges(const std::string&, const Words& a);
    int cmd_panel(const std::string&, const Words& a);
    int cmd_place(const std::string&, const Words& a);
    int cmd_set(const std::string&, const Words& a);
    int cmd_release(const std::string&, const Words& a);
    int cmd_frozen(const std::string&, const Words& a);
    int cmd_fail(const std::string& name, const Words& a);
    int cmd_select(const std::string&, const Words& a);
    int cmd_update(const std::string&, const Words& a);
    int cmd_event(const std::string&, const Words& a);
    int cmd_click_at(const std::string&, const Words& a);
    int cmd_pointer(const std::string& name, const Words& a);
    int cmd_screen_pointer(const std::string& name, const Words& a);
    int cmd_repeat(const std::string&, const Words& a);
    int cmd_refresh(const std::string&, const Words& a);
    int cmd_put(const std::string&, const Words& a);
    int cmd_clock(const std::string&, const Words& a);
    int cmd_window(const std::string&, const Words& a);
    int cmd_night(const std::string&, const Words& a);
    int cmd_replay(const std::string&, const Words& a);
    int cmd_seek(const std::string&, const Words& a);
    int cmd_render(const std::string&, const Words& a);
    int cmd_state(const std::string&, const Words& a);
    int expect_number(const std::string& name, const Words& a);
    int expect_state(const std::string&, const Words& a);
    int expect_offset(const std::string&, const Words& a);
    int expect_text(const std::string&, const Words& a);
    int expect_highlight(const std::string&, const Words& a);
    int expect_drawn(const std::string&, const Words& a);
    int expect_var(const std::string&, const Words& a);
    int expect_event(const std::string&, const Words& a);
    int expect_hover(const std::string& name, const Words& a);
    int expect_window(const std::string&, const Words& a);
    int expect_selection(const std::string&, const Words& a);

  private:
    void note(const std::string& s) { out_ += "   " + s + "\n"; }
    void picture();
    // Writes the message and answers 2, so that a handler can end with `return stop(...)`. It does
    // not end the run by itself: the 2 has to reach run.
    int stop(const std::string& what);
    // The window a command names by its ident or its section ("[Window02]",
    // for windows that share an ident): its index into the panel's windows.
    int named_window(const std::string& word, int* index);
    int check(bool ok, const std::string& expected, const std::string& got);
    int execute(const Words& w);

    GaugeInstance* gauge(const std::string& ref, std::string* error);
    ElementState* element(GaugeInstance& g, const std::string& ref, std::string* error);
    // The element that words GAUGE ELEMENT name; nullptr after the file stopped.
    ElementState* element_of(const Words& a, std::string* error);
    int window_scratch();
    void print_actions(const std::vector<HostAction>& actions);
    std::string hit_text(GaugeInstance& g, int x, int y);
    std::string hit_text(const MouseHit& hit);

    std::string path_, name_, folder_;
    ScenarioOptions options_;
    // Made at the start of run and destroyed near its end; the handlers and inputs() rely on it
    // being there.
    std::unique_ptr<Panel> panel_;
    std::string out_;
    int line_ = 0;
    int expectations_ = 0, failed_ = 0;
    // What the last pointer or repeat command did, for expect event. A command that finds nothing
    // to act on empties it, so that an older click is not judged in its place; hover and event
    // leave it alone.
    std::vector<HostAction> last_actions_;
    // Null when no pictures are asked for, and also after a picture failed; frames_failed_ tells
    // the two apart.
    std::unique_ptr<ScenarioFrames> frames_;
    // What the run reads, which nothing it writes may replace.
    std::vector<InputFile> inputs() const;
    std::string line_text_;
    bool frames_failed_ = false;
    bool night_ = false;
    // Updates made by the update command, which number the rows of the trace. A refresh does not
    // count.
    uint64_t updates_ = 0;
    // Shared with the simulation, which holds the same object as its driver: a seek through this
    // pointer moves the flight that drives the variables.
    std::shared_ptr<FlightReplay> replay_;
    std::vector<std::string> flights_;  // the flights its lines replayed, inputs as much as the panel
    int start_replay(const std::string& path, const FlightOptions& options, int64_t from);
};

// Stands for no upper limit on the words of a command.
constexpr size_t kAny = 1000000;
// The drag reports of a drag and the repeats of a hold.
constexpr int kMostPointerReports = 10000;
// Gauge and screen pixels lie within (-kPixelRange, kPixelRange).
constexpr int kPixelRange = 100000;

// The order of the rows is the order of the help text. A name of two words must be written with a
// single space, as find_command joins the words that way. Limits that appear in a summary are
// built from their constants where one exists, so that text and check agree.
const ScenarioCommand kScenarioCommands[] = {
    {"gauges", "DIR", "folder of the .gau files (relative to the file)", 1, 1, &Runner::cmd_gauges},
    {"panel", "FILE.cfg", "load a panel file (relative to the file)", 1, 1, &Runner::cmd_panel},
    {"place", "Module!Gauge [X Y [W H]] [param TEXT...]", "place a gauge on the scratch window", 1, kAny,
     &Runner::cmd_place},
    {"set", "TOKEN VALUE", "set a host variable, held until release (TOKEN: number or name; also TOKEN=VALUE)", 1, 2,
     &Runner::cmd_set},
    {"release", "TOKEN", "let the aircraft drive a variable that set holds", 1, 1, &Runner::cmd_release},
    {"frozen", "", "hold the whole sim state from here on (the clock runs on)", 0, 0,
     &Runner::cmd_frozen},
    {"fail", "KEY", "put a failure in force (KEY: number or name)", 1, 1, &Runner::cmd_fail},
    {"restore", "KEY", "end a failure", 1, 1, &Runner::cmd_fail},
    {"select", "SEQ", "selection sequence (SEQ: number or name; 0 or none: nothing selected)", 1, 1,
     &Runner::cmd_select},
    {"update", "[N]", "N updates (default 1, at most " + std::to_string(kMostUpdatesAsked) + ")", 0, 1,
     &Runner::cmd_update},
    {"event", "ID [VALUE]", "perform a host event, as a key press would (ID: number or name)", 1, 2,
     &Runner::cmd_event},
    {"click at", "X Y [window NN]",
     "left click at a screen pixel (the topmost open window), or a pixel of window NN", 2, 4,
     &Runner::cmd_click_at},
    {"click", "GAUGE X Y", "left click at a gauge pixel", 3, 3, &Runner::cmd_pointer},
    {"drag", "GAUGE X0 Y0 X1 Y1 [STEPS]",
     "press, STEPS drag reports (default 4, 1 to " + std::to_string(kMostPointerReports) + "), release", 5, 6,
     &Runner::cmd_pointer},
    {"hold", "GAUGE X Y REPEATS",
     "press and hold: REPEATS repeats (0 to " + std::to_string(kMostPointerReports) + ") for MOUSE_DOWN_REPEAT boxes",
     4, 4, &Runner::cmd_pointer},
    {"hover", "GAUGE X Y", "print tooltip and cursor", 3, 3, &Runner::cmd_pointer},
    {"press at", "X Y", "press the pointer at a screen pixel: the gauge under it takes the press", 2, 2,
     &Runner::cmd_screen_pointer},
    {"move to", "X Y", "move the pressed pointer to a screen pixel: a drag report to the pressed gauge", 2, 2,
     &Runner::cmd_screen_pointer},
    {"release at", "X Y", "release the pointer at a screen pixel", 2, 2, &Runner::cmd_screen_pointer},
    {"repeat", "[N]", "N repeat reports (default 1, up to 10000) to the pressed gauge", 0, 1, &Runner::cmd_repeat},
    {"refresh", "", "the gauges read the variables as they stand: an update without the simulation moving on", 0, 0,
     &Runner::cmd_refresh},
    {"put", "TOKEN VALUE", "give a variable a value that the aircraft model drives on from (set holds it)", 2, 2,
     &Runner::cmd_put},
    {"clock", "H M S [TICKS]", "set the clock, TICKS updates into its second (0 to 17; default 0)", 3, 4,
     &Runner::cmd_clock},
    {"window", "IDENT|[WindowNN] open|close", "open or close a panel window (by its section where two share an ident)",
     2, 2, &Runner::cmd_window},
    {"night", "on|off", "draw at night from here on (render, the pictures)", 1, 1, &Runner::cmd_night},
    {"replay", "FILE.csv [from SECONDS] [interpolate] [lenient]",
     "play a flight table (relative to the file): its columns drive their variables from here on", 1, 5,
     &Runner::cmd_replay},
    {"seek", "SECONDS", "move the replayed flight to SECONDS from its first row", 1, 1, &Runner::cmd_seek},
    {"render", "FILE.png [window NN | vc NN] [screen WxH] [night]",
     "the screen (every open window, the main panel at the bottom; on a screen of WxH pixels), one window, or a "
     "virtual cockpit's section",
     1, 6,
     &Runner::cmd_render},
    {"state", "[json]", "print what every placed gauge shows", 0, 1, &Runner::cmd_state},
    {"expect value", "GAUGE ELEMENT NUMBER [TOLERANCE]", "the element's value", 3, 4, &Runner::expect_number},
    {"expect angle", "GAUGE ELEMENT DEGREES [TOLERANCE]", "a needle's angle (tolerance 0.01)", 3, 4,
     &Runner::expect_number},
    {"expect goal", "GAUGE ELEMENT DEGREES [TOLERANCE]", "a needle's goal angle (tolerance 0.01)", 3, 4,
     &Runner::expect_number},
    {"expect state", "GAUGE ELEMENT N", "an icon's state", 3, 3, &Runner::expect_state},
    {"expect offset", "GAUGE ELEMENT DX DY", "a slider's offset in pixels", 4, 4, &Runner::expect_offset},
    {"expect text", "GAUGE ELEMENT \"TEXT\"", "a string's text", 3, 3, &Runner::expect_text},
    {"expect highlight", "GAUGE ELEMENT FIRST LAST | none", "a string's highlighted characters", 3, 4,
     &Runner::expect_highlight},
    {"expect drawn", "GAUGE ELEMENT yes|no", "whether the element is drawn", 3, 3, &Runner::expect_drawn},
    {"expect var", "TOKEN NUMBER [TOLERANCE]", "a host variable (TOKEN: number or name)", 2, 3, &Runner::expect_var},
    {"expect event", "ID [VALUE] | none", "what the last click, drag or hold performed", 1, 2,
     &Runner::expect_event},
    {"expect tooltip", "GAUGE X Y ID|none", "the tooltip at a gauge pixel", 4, 4, &Runner::expect_hover},
    {"expect cursor", "GAUGE X Y NAME", "the cursor at a gauge pixel (none, normal, hand, ...)", 4, 4,
     &Runner::expect_hover},
    {"expect window", "IDENT|[WindowNN] visible|hidden", "whether a window is open", 2, 2, &Runner::expect_window},
    {"expect selection", "SEQ", "the current selection sequence", 1, 1, &Runner::expect_selection},
};

// The words must not be empty. Names of two words are tried first, since some begin with a name of
// one word: `click at 10 20` would otherwise be a click on a gauge called "at". *name_words is set
// only when a row is found.
const ScenarioCommand* find_command(const Words& w, size_t* name_words) {
    if (w.size() >= 2) {
        std::string two = w[0] + " " + w[1];
        for (const ScenarioCommand& c : kScenarioCommands)
            if (two == c.name) {
                *name_words = 2;
                return &c;
            }
    }
    for (const ScenarioCommand& c : kScenarioCommands)
        if (w[0] == c.name) {
            *name_words = 1;
            return &c;
        }
    return nullptr;
}

// Answers 0 when every expectation held, 1 when at least one failed, and 2 when the file could not
// be read or the run stopped. The transcript is handed over in each of these cases, so a caller
// can show how far the run came.
int Runner::run(std::string* transcript) {
    std::optional<std::vector<uint8_t>> bytes = read_file_bytes(path_, nullptr, kMaxScenarioBytes);
    if (!bytes) {
        out_ += "scenario " + name_ + ": cannot be read\n";
        *transcript = out_;
        return 2;
    }
    out_ += "== scenario " + name_ + "\n";
    if (!options_.frames_dir.empty() || !options_.apng_path.empty())
        frames_ = std::make_unique<ScenarioFrames>(options_.frames_dir, options_.apng_path);
    panel_ = std::make_unique<Panel>();
    for (const std::string& dir : options_.gauge_dirs) panel_->add_gauge_dir(dir);
    for (const std::shared_ptr<Module>& module : options_.modules) panel_->add_module(module);
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    std::string raw;
    int status = 0;
    if (!options_.replay_path.empty() && start_replay(options_.replay_path, options_.replay_options, 0) == 2)
        status = 2;
    // Only a 2 ends the loop. A failed expectation lets the later lines run, so one run reports
    // all the failures it meets.
    while (status != 2 && std::getline(in, raw)) {
        ++line_;
        // getline cuts at the newline, so files with CR LF line ends leave a CR at the end of the
        // line.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        Words words;
        std::vector<bool> quoted;
        std::string error;
        if (!split_words(raw, &words, &quoted, &error)) {
            stop(error);
            status = 2;
            break;
        }
        if (words.empty()) continue;
        std::string text;
        // The line as the transcript echoes it: words joined by single spaces, quotes restored,
        // the comment gone. `set  landing_light   1  # on` is echoed as `set landing_light 1`, so
        // changes of spacing or comments do not change the echoed text.
        for (size_t i = 0; i < words.size(); ++i) {
            if (i) text += ' ';
            if (quoted[i]) text += '"';
            text += words[i];
            if (quoted[i]) text += '"';
        }
        out_ += std::to_string(line_) + ": " + text + "\n";
        line_text_ = text;
        int r = execute(words);
        if (r == 2) {
            status = 2;
            break;
        }
        // Once 1, the status stays 1 unless a later stop raises it to 2; expectations that hold
        // afterwards do not clear it.
        if (r == 1) status = 1;
        // What only looks or checks leaves the screen as it was; update
        // takes its pictures itself.
        if (words[0] != "expect" && words[0] != "hover" && words[0] != "state" && words[0] != "render" &&
            words[0] != "update")
            picture();
    }
    std::string frames_summary;
    // A picture that fails during the run does not end the loop, because picture() returns
    // nothing: the remaining commands still run, and the failure becomes the result here.
    if (frames_failed_) status = 2;
    if (frames_) {
        std::string error;
        // Done after a stop as well, so the pictures taken up to that point are finished. It has
        // to come before the panel is destroyed, since inputs() asks the panel for its files.
        if (!frames_->finish(inputs(), &frames_summary, &error)) {
            stop(error);
            status = 2;
        }
    }
    panel_.reset();
    if (status == 0)
        out_ += "== " + name_ + ": ok (" + std::to_string(expectations_) + " expectations)\n";
    else if (status == 1)
        out_ += "== " + name_ + ": FAILED (" + std::to_string(failed_) + " of " + std::to_string(expectations_) +
                " expectations)\n";
    else
        out_ += "== " + name_ + ": stopped\n";
    // Absent when a failed picture has dropped frames_.
    if (frames_) out_ += "== " + name_ + ": " + frames_summary + "\n";
    *transcript = out_;
    return status;
}

int Runner::execute(const Words& w) {
    size_t name_words = 0;
    const ScenarioCommand* c = find_command(w, &name_words);
    if (!c) {
        // No row is called plain expect, so an unknown expectation ends up here and gets its own
        // message, naming the second word rather than the first.
        if (w[0] == "expect") return stop(w.size() < 2 ? "usage: expect WHAT ..." : "unknown expectation '" + w[1] + "'");
        return stop("unknown command '" + w[0] + "'");
    }
    Words args(w.begin() + static_cast<std::ptrdiff_t>(name_words), w.end());
    // A wrong number of words is treated like words the handler rejects. `drag G 1 2 3` has 4
    // words after the name where drag needs at least 5, so the handler is not called and the line
    // below stops the file with the row's usage.
    int r = args.size() < c->fewest || args.size() > c->most ? -1 : (this->*c->run)(c->name, args);
    if (r < 0) return stop(std::string("usage: ") + c->name + (*c->arguments ? " " : "") + c->arguments);
    return r;
}

int Runner::stop(const std::string& what) {
    // The transcript gets the bare file name and stderr the path as given, so the first stays the
    // same from folder to folder and the second leads to the file.
    out_ += "   ERROR " + name_ + ":" + std::to_string(line_) + ": " + what + "\n";
    std::fprintf(stderr, "%s:%d: %s\n", path_.c_str(), line_, what.c_str());
    return 2;
}

// Each expectation that could be read passes through here exactly once, which keeps the two counts
// in the verdict right. One whose words do not fit, or which names an unknown gauge, stops the
// file instead and is not counted.
int Runner::check(bool ok, const std::string& expected, const std::string& got) {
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

// Only fills *error; reporting it through stop is left to the caller.
GaugeInstance* Runner::gauge(const std::string& ref, std::string* error) {
    GaugeInstance* g = panel_->find_instance(ref);
    if (!g) {
        *error = "no placed gauge '" + ref + "'";
        std::vector<std::string> names;
        // Several instances may show the same gauge, so each name is offered once, and placements
        // without a name are left out.
        for (const auto& placed : panel_->instances())
            if (std::find(names.begin(), names.end(), placed->placement.gauge) == names.end() &&
                !placed->placement.gauge.empty())
                names.push_back(placed->placement.gauge);
        std::vector<std::string> near = nearest_names(ref, names);
        if (!near.empty()) *error += " (nearest: " + names_list(near) + ")";
    }
    return g;
}

// The result points into the gauge's own element list; it is looked up anew for each command and
// not kept.
ElementState* Runner::element(GaugeInstance& g, const std::string& ref, std::string* error) {
    const int index = parse_element_ref(g.elements, ref);
    if (index < 0) {
        *error = g.name + " has no element '" + ref + "'";
        return nullptr;
    }
    return &g.elements[static_cast<size_t>(index)];
}

// Unlike gauge and element, this one has already called stop when it answers nullptr. Callers just
// return 2; calling stop again would print the message twice.
ElementState* Runner::element_of(const Words& a, std::string* error) {
    GaugeInstance* g = gauge(a[0], error);
    ElementState* s = g ? element(*g, a[1], error) : nullptr;
    if (!s) stop(*error);
    return s;
}

int Runner::window_scratch() {
    // The scratch window is made only for a panel without windows. After a panel is loaded, place
    // puts its gauge on that panel's first window, index 0. Once the scratch window exists, the
    // panel command is refused, as it wants a panel with no windows.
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

void Runner::print_actions(const std::vector<HostAction>& actions) {
    // Replaces the earlier list even when nothing happened, so that `expect event none` holds
    // after a click without effect.
    last_actions_ = actions;
    if (actions.empty()) note("nothing happens");
    for (const HostAction& a : actions) note(a.text);
}

std::string Runner::hit_text(GaugeInstance& g, int x, int y) { return hit_text(hit_test(g.mouse, x, y)); }

std::string Runner::hit_text(const MouseHit& hit) {
    if (!hit.inside) return "outside the gauge";
    return "tooltip " + tooltip_text(hit.tooltip) + ", cursor " + cursor_name(hit.cursor);
}

// ---- commands

int Runner::cmd_gauges(const std::string&, const Words& a) {
    panel_->add_gauge_dir(join_path(folder_, a[0]));
    return 0;
}

int Runner::cmd_panel(const std::string&, const Words& a) {
    // Covers both cases with one test, since a loaded panel and the scratch window of place each
    // leave the window list filled.
    if (!panel_->windows().empty()) return stop("panel must come before any place and any other panel");
    std::string error;
    // Compared before anything is read: the trace is a file this run writes, so it must not be one
    // of its inputs. start_replay has the same check for a flight.
    if (options_.trace && same_file(options_.trace->path(), join_path(folder_, a[0])))
        return stop(a[0] + " is the table this run writes: it cannot be the panel");
    PanelConfig config = read_panel_config(join_path(folder_, a[0]));
    bool loaded = panel_->load(config, &error);
    // What the load found, named by the file's own name: the transcript reads
    // the same wherever the files lie.
    for (const Diagnostic& d : panel_->diagnostics()) {
        Diagnostic shown = d;
        shown.file = file_name(d.file);
        note(shown.text());
    }
    if (!loaded) return stop(error);
    note(std::to_string(panel_->instances().size()) + " gauges on " + std::to_string(panel_->windows().size()) +
         " windows");
    return 0;
}

int Runner::cmd_place(const std::string&, const Words& a) {
    GaugePlacement p;
    // Cut at the first exclamation mark; a further one belongs to the gauge's name.
    size_t bang = a[0].find('!');
    if (bang == std::string::npos) return stop("expected Module!Gauge, got '" + a[0] + "'");
    p.module = a[0].substr(0, bang);
    p.gauge = a[0].substr(bang + 1);
    p.line = line_;
    size_t i = 1;
    int numbers[4];
    int count = 0;
    // Takes up to four leading integers and stops at the first word that is none. With 0 the
    // placement keeps its defaults, 2 give the position, 4 also the size. `place M!G 10 20 300`
    // counts 3 and is refused, and a fifth number is refused below as an unexpected word.
    while (i < a.size() && count < 4 && integer(a[i], &numbers[count])) {
        ++count;
        ++i;
    }
    if (count == 1 || count == 3) return stop("place takes X Y, or X Y W H");
    if (count >= 2) {
        p.x = numbers[0];
        p.y = numbers[1];
    }
    if (count == 4) {
        if (numbers[2] <= 0 || numbers[3] <= 0) return stop("width and height must be positive");
        p.w = numbers[2];
        p.h = numbers[3];
    }
    if (i < a.size()) {
        if (a[i] != "param") return stop("unexpected '" + a[i] + "' (parameter text follows the word param)");
        std::string text;
        // The words are joined with one space each, so wider gaps survive only inside quotes. The
        // word param with nothing after it gives an empty parameter text.
        for (size_t j = i + 1; j < a.size(); ++j) text += (j > i + 1 ? " " : "") + a[j];
        p.parameter = text;
    }
    int window = window_scratch();
    if (window < 0) return stop("no window to place on");
    std::string error;
    GaugeInstance* g = panel_->place(window, p, name_ + ":" + std::to_string(line_), &error);
    if (!g) return stop(error);
    // Shows the position and size the panel gave the gauge, which need not be spelled out in the
    // command.
    note("placed " + g->name + " at " + std::to_string(g->px) + "," + std::to_string(g->py) + " size " +
         std::to_string(g->pw) + "x" + std::to_string(g->ph));
    return 0;
}

int Runner::cmd_set(const std::string&, const Words& a) {
    int token = 0;
    double v = 0;
    std::string why;
    // One word is the form TOKEN=VALUE, and parse_token_value fills both parts. With two words
    // only the token is read here and the value follows below.
    if (a.size() == 1 ? !parse_token_value(a[0], &token, &v, &why) : !parse_token(a[0], &token, &why)) return stop(why);
    // This test comes before the number is parsed, and only for the form with two words.
    if (a.size() == 2 && a[1] == kNoReading) v = std::numeric_limits<double>::quiet_NaN();
    else if (a.size() == 2 && !number(a[1], &v)) return stop("not a number: '" + a[1] + "'");
    panel_->sim().hold(token, v);
    // A value outside the variable's range is held all the same. The warning is a line in the
    // transcript and does not change the status.
    if (std::string outside = value_outside_range(token, v); !outside.empty())
        note("warning: " + variable_label(token) + ": " + outside);
    return 0;
}

int Runner::cmd_release(const std::string&, const Words& a) {
    int token = 0;
    std::string why;
    if (!parse_token(a[0], &token, &why)) return stop(why);
    panel_->sim().release(token);
    return 0;
}

int Runner::cmd_frozen(const std::string&, const Words&) {
    panel_->sim().freeze();
    return 0;
}

int Runner::cmd_fail(const std::string& name, const Words& a) {
    int key = 0;
    std::string why;
    if (!parse_failure_key(a[0], &key, &why)) return stop(why);
    if (name == std::string("fail"))
        panel_->sim().fail(key);
    else
        panel_->sim().restore(key);
    return 0;
}

int Runner::cmd_select(const std::string&, const Words& a) {
    int seq = 0;
    std::string why;
    if (!parse_sequence(a[0], &seq, &why)) return stop(why);
    panel_->sim().select(seq);
    return 0;
}

int Runner::cmd_update(const std::string&, const Words& a) {
    int count = 1;
    // `update 0` is accepted and does nothing: no row in the trace and no picture.
    if (a.size() == 1 && (!integer(a[0], &count) || count < 0 || count > kMostUpdatesAsked)) return -1;
    // A value below 1 counts as 1, since it divides in the loop below.
    const int every = options_.frame_every < 1 ? 1 : options_.frame_every;
    // The trace begins with row 0, the state before the first update. Unless the columns were
    // given beforehand, they are taken from the panel at this moment, so gauges placed after the
    // first update add none.
    if (options_.trace && updates_ == 0 && count > 0) {
        if (!options_.trace->has_columns()) options_.trace->set_columns(trace_tokens(*panel_));
        options_.trace->row(panel_->source(), 0);
    }
    for (int i = 0; i < count; ++i) {
        panel_->update();
        ++updates_;
        if (options_.trace) options_.trace->row(panel_->source(), updates_);
        // A picture after each `every` updates and one after the last, so that the command always
        // ends on a picture. With every = 4, `update 10` takes them after updates 4, 8 and 10. The
        // count starts again with each update command.
        if ((i + 1) % every == 0 || i + 1 == count) picture();
    }
    return 0;
}

// Gathered anew at each call, because the panel's files and the list of flights grow as the lines
// run. It is passed to whatever writes pictures.
std::vector<InputFile> Runner::inputs() const {
    std::vector<InputFile> files = panel_->input_files();
    files.push_back({path_, "a scenario"});
    for (const std::string& f : options_.scenario_files) files.push_back({f, "a scenario"});
    if (!options_.replay_path.empty()) files.push_back({options_.replay_path, "the flight"});
    for (const std::string& f : flights_) files.push_back({f, "a flight"});
    return files;
}

void Runner::picture() {
    if (!frames_) return;
    std::string error;
    if (!frames_->capture(*panel_, night_, line_, line_text_, inputs(), &error)) {
        // Here stop is called for its message alone and its answer is dropped; frames_failed_
        // carries the failure to the end of run.
        stop(error);
        frames_failed_ = true;
        frames_.reset();  // one message is enough
    }
}

int Runner::cmd_event(const std::string&, const Words& a) {
    uint32_t id = 0;
    // An event without a VALUE is performed with 0.
    int value = 0;
    std::string why;
    if (!parse_event_id(a[0], &id, &why)) return stop(why);
    if (a.size() == 2 && !integer(a[1], &value)) return -1;
    // Goes straight to the host and not through last_actions_, so an expect event after this line
    // still judges the last pointer command.
    const EventRecord& r = panel_->source().perform(id, value);
    note("event " + std::to_string(r.id) + " " + std::to_string(r.value) + ": " + r.effect);
    return 0;
}

int Runner::cmd_click_at(const std::string&, const Words& a) {
    int x = 0, y = 0, number = -1;
    if (!(a.size() == 2 || (a.size() == 4 && a[2] == "window")) || !integer(a[0], &x) || !integer(a[1], &y) ||
        (a.size() == 4 && !integer(a[3], &number)))
        return -1;
    // Without a window number this 0 is only a stand-by that window_at replaces below; the check
    // that follows then just asks whether the panel has a window at all.
    int window = number < 0 ? 0 : panel_->window_index(number);
    if (window < 0 || window >= static_cast<int>(panel_->windows().size())) return stop("no such window");
    if (number < 0) {
        // Screen pixels: the topmost open window there takes the click.
        int wx = x, wy = y;
        // Gives the window and turns the screen pixel into a pixel of that window, which
        // instance_at needs; instance_at in turn gives the pixel within the gauge.
        window = panel_->window_at(x, y, &wx, &wy);
        if (window < 0) {
            note("no window there");
            last_actions_.clear();
            return 0;
        }
        x = wx;
        y = wy;
    }
    int gx = 0, gy = 0;
    GaugeInstance* g = panel_->instance_at(window, x, y, &gx, &gy);
    if (!g) {
        // A click that hits no gauge is a normal outcome, not an error: it is noted, and the
        // emptied list lets `expect event none` confirm it.
        note(panel_->window_visible(window) ? "no gauge there" : "the window is closed");
        last_actions_.clear();
        return 0;
    }
    note(g->name + " pixel " + std::to_string(gx) + "," + std::to_string(gy) + ": " + hit_text(*g, gx, gy));
    print_actions(panel_->click(*g, gx, gy));
    return 0;
}

// click, hover, hold and drag: a gauge and pixel coordinates, and for hold
// the repeats, for drag the end point and steps.
int Runner::cmd_pointer(const std::string& name, const Words& a) {
    // The numbers after the gauge, in order. click and hover use v[0] and v[1]; hold adds its
    // repeats in v[2]; drag has its end point in v[2] and v[3] and its steps in v[4]. `drag G 10
    // 10 50 10` leaves the 4 steps set here. The table allows at most 6 words, a gauge and 5
    // numbers, which is just what the array holds.
    int v[5] = {0, 0, 0, 0, 4};
    for (size_t i = 1; i < a.size(); ++i)
        if (!integer(a[i], &v[i - 1]) || v[i - 1] <= -kPixelRange || v[i - 1] >= kPixelRange) return -1;
    if (name == std::string("drag") && !(v[4] >= 1 && v[4] <= kMostPointerReports)) return -1;
    if (name == std::string("hold") && !(v[2] >= 0 && v[2] <= kMostPointerReports)) return -1;
    std::string error;
    GaugeInstance* g = gauge(a[0], &error);
    if (!g) return stop(error);
    // Read before the action, so it tells what lay under the pointer when it went down; for a drag
    // that is the starting pixel. For hover this line is the whole command.
    note(hit_text(*g, v[0], v[1]));
    if (name == std::string("click")) print_actions(panel_->click(*g, v[0], v[1]));
    if (name == std::string("hold")) print_actions(panel_->hold(*g, v[0], v[1], v[2]));
    if (name == std::string("drag")) print_actions(panel_->drag(*g, v[0], v[1], v[2], v[3], v[4]));
    return 0;
}

int Runner::cmd_screen_pointer(const std::string& name, const Words& a) {
    int x = 0, y = 0;
    if (!integer(a[0], &x) || !integer(a[1], &y) || x <= -100000 || x >= 100000 || y <= -100000 || y >= 100000)
        return -1;
    if (!panel_->has_2d_window()) return stop("the panel has no 2D window to point at");
    PointerHit hit;
    if (name == std::string("press at")) {
        // Asked before the new press is made, because afterwards the pressed gauge is the new one.
        if (GaugeInstance* held = panel_->pressed_gauge()) note("the press on " + held->name + " ends");
        hit = panel_->pointer(-1, PointerAction::Press, x, y);
        if (hit.gauge)
            note(hit.gauge->name + " pixel " + std::to_string(hit.gauge_x) + "," + std::to_string(hit.gauge_y) + ": " +
                 hit_text(hit.mouse));
        else
            note("no gauge there");
    } else {
        // A move or release without a press reaches no gauge. It is noted and the run goes on.
        if (!panel_->pressed_gauge()) {
            note("nothing is pressed");
            last_actions_.clear();
            return 0;
        }
        hit = panel_->pointer(-1, name == std::string("move to") ? PointerAction::Move : PointerAction::Release, x, y);
        // The pixel is given relative to the gauge that took the press, even when the pointer has
        // left it, since that gauge receives the reports.
        note(hit.held->name + " pixel " + std::to_string(hit.held_x) + "," + std::to_string(hit.held_y));
    }
    std::vector<HostAction>& actions = hit.actions;
    // Press, move and release each replace the list, so an expect event after `release at` sees
    // what the release did and not what the press did.
    print_actions(actions);
    return 0;
}

int Runner::cmd_repeat(const std::string&, const Words& a) {
    int count = 1;
    if (a.size() == 1 && (!integer(a[0], &count) || count < 0 || count > 10000)) return -1;
    if (!panel_->pressed_gauge()) {
        note("nothing is pressed");
        last_actions_.clear();
        return 0;
    }
    // The actions of all repeats are gathered first and stored once; storing them one repeat at a
    // time would leave only the last for expect event.
    std::vector<HostAction> actions;
    for (int i = 0; i < count; ++i)
        for (HostAction& h : panel_->repeat()) actions.push_back(std::move(h));
    print_actions(actions);
    return 0;
}

int Runner::cmd_refresh(const std::string&, const Words&) {
    // Neither updates_ nor the trace moves on here, but run still takes a picture after the
    // command, as what the gauges show may have changed.
    panel_->refresh_gauges();
    return 0;
}

int Runner::cmd_put(const std::string&, const Words& a) {
    int token = 0;
    double v = 0;
    std::string why;
    if (!parse_token(a[0], &token, &why)) return stop(why);
    if (!number(a[1], &v)) return -1;
    // Unlike set, this goes through the simulation's set and not its hold, takes no value in the
    // TOKEN=VALUE form and gives no warning about the range.
    panel_->sim().set(token, v);
    return 0;
}

int Runner::cmd_clock(const std::string&, const Words& a) {
    int h = 0, m = 0, sec = 0, ticks = 0;
    if (!integer(a[0], &h) || !integer(a[1], &m) || !integer(a[2], &sec) || (a.size() == 4 && !integer(a[3], &ticks)))
        return -1;
    // The ticks stay below kUpdatesPerSecond, because that many updates would already make the
    // next second.
    if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59 || ticks < 0 || ticks >= kUpdatesPerSecond)
        return stop("the clock runs 0 to 23 hours, 0 to 59 minutes and seconds, 0 to " +
                    std::to_string(kUpdatesPerSecond - 1) + " updates into a second");
    panel_->sim().set_clock(h, m, sec, ticks);
    return 0;
}

// Answers 0 with *index filled in, 2 after a stop, or -1 for a word that is neither a section nor
// an integer. Callers hand any answer but 0 straight on to execute.
int Runner::named_window(const std::string& word, int* index) {
    int number = 0;
    if (parse_window_label(word, &number)) {
        *index = panel_->window_index(number);
        return *index >= 0 ? 0 : stop("the panel has no " + window_label(number));
    }
    int ident = 0;
    if (!integer(word, &ident)) return -1;
    // The cast undoes the wrap in integer(), so idents in the upper half of the 32-bit range are
    // found too.
    const PanelWindow* w = panel_->window_by_ident(static_cast<uint32_t>(ident));
    if (!w) return stop("no window with ident " + std::to_string(ident));
    *index = static_cast<int>(w - panel_->windows().data());
    return 0;
}

int Runner::cmd_window(const std::string&, const Words& a) {
    if (a[1] != "open" && a[1] != "close") return -1;
    int index = 0;
    if (int r = named_window(a[0], &index)) return r;
    PanelWindow& w = panel_->windows()[static_cast<size_t>(index)];
    panel_->set_window_open(w, a[1] == "open");
    // Read back from the window after the call, so the transcript shows the state it is really in
    // and not the one asked for.
    note(window_label(w.number) + (w.visible ? " open" : " closed"));
    return 0;
}

int Runner::cmd_night(const std::string&, const Words& a) {
    if (a[0] != "on" && a[0] != "off") return -1;
    night_ = a[0] == "on";
    return 0;
}

int Runner::start_replay(const std::string& path, const FlightOptions& options, int64_t from) {
    // The same rule as for the panel: the table being written by this run cannot also be the
    // flight it plays.
    if (options_.trace && same_file(options_.trace->path(), path))
        return stop(file_name(path) + " is the table this run writes: it cannot replay it");
    auto replay = std::make_shared<FlightReplay>();
    Diagnostic problem;
    bool opened = replay->open(path, options, &problem);
    // Named by the file's own name, as the panel's messages are.
    for (Diagnostic d : replay->warnings()) {
        d.file = file_name(d.file);
        note(d.text());
    }
    if (!opened) {
        problem.file = file_name(problem.file);
        return stop(problem.text());
    }
    // The order matters: first the position, then the values at that position are put into the
    // simulation, so that they stand there before the next update, and only then does the flight
    // become the driver.
    replay->seek(from);
    replay->apply(panel_->sim());
    panel_->sim().set_driver(replay);
    replay_ = replay;
    note(file_name(path) + ": " + std::to_string(replay->rows()) + " rows, " + std::to_string(replay->tokens().size()) +
         " variables, " + format_double(replay->duration()) + " s" +
         (from > 0 ? ", from " + format_double(flight_seconds(from)) + " s" : std::string()) +
         (options.interpolate ? ", interpolated" : ", held between rows"));
    return 0;
}

int Runner::cmd_replay(const std::string&, const Words& a) {
    FlightOptions options;
    double from = 0;
    // The words after the file may come in any order. `from` takes the next word with it and wants
    // a finite number of at least 0; if that word is missing or does not fit, the branch fails and
    // the usage is shown.
    for (size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "interpolate")
            options.interpolate = true;
        else if (a[i] == "lenient")
            options.lenient = true;
        else if (a[i] == "from" && i + 1 < a.size() && number(a[i + 1], &from) && from >= 0 && std::isfinite(from))
            ++i;
        else
            return -1;
    }
    // Listed before it is opened, so it counts among the inputs from here on. The option's flight
    // is not in this list; inputs() adds it separately.
    flights_.push_back(join_path(folder_, a[0]));
    return start_replay(flights_.back(), options, flight_updates(from));
}

int Runner::cmd_seek(const std::string&, const Words& a) {
    double seconds = 0;
    // Written as !(seconds >= 0) so that a NaN, for which every comparison is false, is refused
    // too.
    if (!number(a[0], &seconds) || !(seconds >= 0) || !std::isfinite(seconds)) return -1;
    if (!replay_) return stop("no flight is replayed (replay FILE first)");
    replay_->seek(flight_updates(seconds));
    // Puts the values at the new position into the simulation at once; a seek alone would leave
    // the old ones standing until the flight next drives them.
    replay_->apply(panel_->sim());
    note("at " + format_double(flight_seconds(replay_->position())) + " s of " + format_double(replay_->duration()) +
         " s");
    return 0;
}

int Runner::cmd_render(const std::string&, const Words& a) {
    // Starts from the night command's setting; the word night can turn it on for this picture but
    // nothing here turns it off.
    bool night = night_, vcockpit = false;
    int number = -1;
    std::optional<ScreenSize> screen;
    for (size_t i = 1; i < a.size(); ++i) {
        ScreenSize size;
        if (a[i] == "night") {
            night = true;
        } else if ((a[i] == "window" || a[i] == "vc") && i + 1 < a.size() && integer(a[i + 1], &number)) {
            vcockpit = a[i] == "vc";
            ++i;
        } else if (a[i] == "screen" && i + 1 < a.size() && parse_screen_size(a[i + 1], &size)) {
            screen = size;
            ++i;
        } else {
            return -1;
        }
    }
    // Without a number the whole screen is drawn and the 0 serves only the check below. A window
    // and a virtual cockpit section are looked up separately, by the word used.
    int window = number < 0 ? 0 : vcockpit ? panel_->vcockpit_index(number) : panel_->window_index(number);
    if (window < 0 || window >= static_cast<int>(panel_->windows().size())) return stop("no such window");
    if (number < 0 && !panel_->has_2d_window()) return stop("the panel has no 2D window to draw");
    // Pictures go to the run's output folder, while the files a scenario reads are taken relative
    // to the scenario.
    const std::string path = join_path(options_.output_dir, a[0]);
    // A screen given for this picture only: the windows and gauges go back to theirs after.
    const std::optional<ScreenSize> kept = panel_->screen_given();
    if (screen) panel_->set_screen(screen);
    // Made after the screen is set, since the options are worked out from the panel as it stands.
    RenderOptions options = render_options_for(*panel_, night);
    Image image = number < 0 ? render_screen(*panel_, options) : render_window(*panel_, window, options);
    // Put back before the file is written, so that a write that fails does not leave the panel on
    // the borrowed screen.
    if (screen) panel_->set_screen(kept);
    std::string error;
    const std::vector<InputFile> read = inputs();
    if (!write_png(image, path, &error, &read)) return stop(error);
    char hash[32];
    // Always 16 hexadecimal digits with leading zeros. As part of the transcript, the hash makes a
    // changed picture show up when two transcripts are compared.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(pixel_hash(image)));
    note(a[0] + " " + std::to_string(image.width()) + "x" + std::to_string(image.height()) + " pixel_hash " + hash);
    return 0;
}

int Runner::cmd_state(const std::string&, const Words& a) {
    if (a.size() == 1 && a[0] != "json") return -1;
    std::string text = a.size() == 1 ? describe_panel_state(*panel_, -1).dump(2) + "\n"
                                     : describe_panel_state_text(*panel_, -1);
    std::istringstream lines(text);
    // Line by line through note, so that each line of the state gets the same indent as other
    // results.
    for (std::string l; std::getline(lines, l);) note(l);
    return 0;
}

// ---- expectations

int Runner::expect_number(const std::string& name, const Words& a) {
    const std::string what = name.substr(std::string("expect ").size());
    // Values must match exactly unless a tolerance is given; the two angles allow 0.01 degrees. An
    // angle of 90.004 meets 90, one of 90.02 does not.
    double want = 0, tol = what == "value" ? 0 : 0.01;
    if (!number(a[2], &want) || (a.size() == 4 && !number(a[3], &tol))) return -1;
    std::string error;
    ElementState* s = element_of(a, &error);
    if (!s) return 2;
    double got = what == "value" ? s->value : what == "angle" ? s->angle_deg : s->angle_goal_deg;
    // A difference with NaN in it fails every comparison, so two NaNs are matched by a test of
    // their own.
    bool ok = std::fabs(got - want) <= tol || (std::isnan(want) && std::isnan(got));
    return check(ok, what + " " + format_double(want) + (tol > 0 ? " +-" + format_double(tol) : ""),
                 what == "value" ? format_double(got) : fixed(got, 4));
}

int Runner::expect_state(const std::string&, const Words& a) {
    int want = 0;
    if (!integer(a[2], &want)) return -1;
    std::string error;
    ElementState* s = element_of(a, &error);
    if (!s) return 2;
    // Only the state number decides. A state without a bitmap can still pass; the remark appears
    // just in the message of a failure.
    return check(s->icon_state == want, "state " + std::to_string(want),
                 "state " + std::to_string(s->icon_state) + (s->icon_has_bitmap ? "" : " (no bitmap)"));
}

int Runner::expect_offset(const std::string&, const Words& a) {
    int dx = 0, dy = 0;
    if (!integer(a[2], &dx) || !integer(a[3], &dy)) return -1;
    std::string error;
    ElementState* s = element_of(a, &error);
    if (!s) return 2;
    return check(s->offset_x == dx && s->offset_y == dy, std::to_string(dx) + "," + std::to_string(dy),
                 std::to_string(s->offset_x) + "," + std::to_string(s->offset_y));
}

int Runner::expect_text(const std::string&, const Words& a) {
    std::string error;
    ElementState* s = element_of(a, &error);
    if (!s) return 2;
    // Compared character by character, blanks and case included. The expected text is a single
    // word, so one with blanks has to be quoted.
    return check(s->text == a[2], "\"" + a[2] + "\"", "\"" + s->text + "\"");
}

int Runner::expect_highlight(const std::string&, const Words& a) {
    int first = -1, last = -1;
    // With none, first and last keep their -1, and the check then asks for -1 in both fields of
    // the element. Otherwise two numbers are needed, and `2 5` is shown as 2..5.
    bool none = a.size() == 3 && a[2] == "none";
    if (!none && (a.size() != 4 || !integer(a[2], &first) || !integer(a[3], &last))) return -1;
    std::string error;
    ElementState* s = element_of(a, &error);
    if (!s) return 2;
    auto show = [](int f, int l) { return f < 0 ? std::string("none") : std::to_string(f) + ".." + std::to_string(l); };
    return check(s->hilite_first == first && s->hilite_last == last, show(first, last),
                 show(s->hilite_first, s->hilite_last));
}

int Runner::expect_drawn(const std::string&, const Words& a) {
    if (a[2] != "yes" && a[2] != "no") return -1;
    std::string error;
    ElementState* s = element_of(a, &error);
    if (!s) return 2;
    return check(s->drawn == (a[2] == "yes"), "drawn " + a[2], std::string("drawn ") + (s->drawn ? "yes" : "no"));
}

int Runner::expect_var(const std::string&, const Words& a) {
    int token = 0;
    double want = 0, tol = 0;
    std::string why;
    if (!parse_token(a[0], &token, &why)) return stop(why);
    if (!number(a[1], &want) || (a.size() == 3 && !number(a[2], &tol))) return -1;
    double got = panel_->source().get(token);
    // Exact by default, as the tolerance starts at 0, with the same extra test for two NaNs as in
    // expect_number.
    bool ok = std::fabs(got - want) <= tol || (std::isnan(want) && std::isnan(got));
    return check(ok, token_text(token) + " = " + format_double(want), format_double(got));
}

int Runner::expect_event(const std::string&, const Words& a) {
    std::string got;
    // All events of the last command go into the message, but only the last one is compared
    // further down. After a click that performed 7 and then 8, `expect event 7` fails and shows
    // both. Actions that are no events are passed over.
    for (const HostAction& h : last_actions_)
        if (h.is_event) got += (got.empty() ? "" : ", ") + std::to_string(h.event_id) + " " + std::to_string(h.value);
    if (got.empty()) got = "none";
    if (a.size() == 1 && a[0] == "none") return check(got == "none", "no event", got);
    uint32_t id = 0;
    int value = 0;
    std::string why;
    if (!parse_event_id(a[0], &id, &why)) return stop(why);
    if (a.size() == 2 && !integer(a[1], &value)) return -1;
    // The last event the action performed.
    const HostAction* last = nullptr;
    for (const HostAction& h : last_actions_)
        if (h.is_event) last = &h;
    // The value is compared only when the line gives one; `expect event ID` accepts any.
    bool ok = last && last->event_id == id && (a.size() == 1 || last->value == value);
    return check(ok, "event " + std::to_string(id) + (a.size() == 2 ? " " + std::to_string(value) : ""), got);
}

int Runner::expect_hover(const std::string& name, const Words& a) {
    int x = 0, y = 0;
    if (!integer(a[1], &x) || !integer(a[2], &y)) return -1;
    std::string error;
    GaugeInstance* g = gauge(a[0], &error);
    if (!g) return stop(error);
    // Looks at the gauge's mouse areas without performing anything, so the list for expect event
    // stays as it was.
    MouseHit hit = hit_test(g->mouse, x, y);
    if (name == std::string("expect tooltip")) {
        // The word none leaves this 0, the id that stands for no tooltip, so `none` and `0` ask
        // for the same thing.
        int want = 0;
        if (a[3] != "none" && !integer(a[3], &want)) return stop("tooltip is an id or none");
        return check(hit.tooltip == want, "tooltip " + tooltip_text(want), "tooltip " + tooltip_text(hit.tooltip));
    }
    ENUM want = CURSOR_NONE;
    if (!cursor_from_name(a[3], &want)) return stop("unknown cursor '" + a[3] + "'");
    return check(hit.cursor == want, std::string("cursor ") + cursor_name(want),
                 std::string("cursor ") + cursor_name(hit.cursor));
}

int Runner::expect_window(const std::string&, const Words& a) {
    if (a[1] != "visible" && a[1] != "hidden") return -1;
    int index = 0;
    // Passes a usage error (-1) or a stop (2) on as it is; neither counts as an expectation.
    if (int r = named_window(a[0], &index)) return r;
    const PanelWindow& s = panel_->windows()[static_cast<size_t>(index)];
    return check(s.visible == (a[1] == "visible"), a[1], s.visible ? "visible" : "hidden");
}

int Runner::expect_selection(const std::string&, const Words& a) {
    int seq = 0;
    std::string why;
    if (!parse_sequence(a[0], &seq, &why)) return stop(why);
    return check(panel_->source().selection() == seq, std::to_string(seq), std::to_string(panel_->source().selection()));
}

}  // namespace

// The one entry from outside. The Runner lives only for this call, so no panel, held variable or
// flight carries over from one scenario to the next.
int run_scenario(const std::string& path, const ScenarioOptions& options, std::string* transcript) {
    Runner runner(path, options);
    return runner.run(transcript);
}

// Taken from the table that execute uses, so a new row shows up here without further work. The
// space is added only for commands with arguments.
std::vector<ScenarioCommandText> scenario_commands() {
    std::vector<ScenarioCommandText> out;
    for (const ScenarioCommand& c : kScenarioCommands)
        out.push_back({std::string(c.name) + (c.arguments[0] ? " " : "") + c.arguments, c.summary});
    return out;
}

std::string scenario_commands_help() {
    constexpr size_t kSummaryColumn = 37;
    std::string out;
    for (const ScenarioCommandText& c : scenario_commands()) {
        std::string head = "  " + c.usage;
        // The summary starts in column 37. A usage shorter than that is filled with blanks; one of
        // 37 characters or more gets its summary on the next line, so the two never touch.
        if (head.size() < kSummaryColumn) head.resize(kSummaryColumn, ' ');
        else head += "\n" + std::string(kSummaryColumn, ' ');
        out += head + wrap_words(c.summary, kSummaryColumn, kSummaryColumn);
    }
    return out;
}

// Written by hand, unlike the command list: a change in how gauges, elements or pixels are named
// in a scenario has to be made here as well.
std::string scenario_words_help() {
    return "GAUGE: a gauge name (its first instance), NAME#2 for its second instance, or Module!Gauge. ELEMENT: an "
           "index in tree order (0 = the root) or a kind with its place among the gauge's elements of that kind: "
           "static, needle#2, icon, slider, string#2 (#1 if left out). TOKEN, KEY, ID and SEQ: a number or a name "
           "(left_tank_fuel_gal, electrical_panels, landing_lights_toggle, clock_hours). X and Y: gauge pixels, or with click at "
           "screen pixels (the topmost open window there takes the click) or, with window NN, pixels of that "
           "window.\n";
}

}  // namespace gh
