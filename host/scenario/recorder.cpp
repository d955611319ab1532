/*
 * Turns a live session into scenario text that can be run again. The constructor writes into
 * state_ how the panel's simulation differs from a fresh one. After that the action methods format
 * a line and pass it to add(), which guards the size limit and first writes the updates that went
 * by as an `update N` line. mark() adds a block of expectations about what the gauges show,
 * finish() a last render line, and text() puts the parts together in the order a run needs: panel,
 * state, replay, refresh, actions.
 */
#include "scenario/recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/json.h"
#include "base/numbers.h"
#include "panel/gauge_uses.h"

namespace gh {
namespace {

// Bit for bit, NaN equal to NaN: a value a fresh host would not have.
bool same_value(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

bool is_clock(int token) { return token == kVarClockHours || token == kVarClockMinutes || token == kVarClockSeconds; }

// A scenario word for a path: quoted when it holds a space.
std::string path_word(const std::string& path) {
    return path.find_first_of(" \t") == std::string::npos ? path : "\"" + path + "\"";
}

}  // namespace

std::string recording_full_message() {
    return "the recording is full: it holds at most " + std::to_string(kMaxRecordingBytes) +
           " bytes (what `gaugehost run` reads, less room for its end), so nothing from here on is recorded; "
           "stop it to keep what it holds, or Record anew";
}

std::string scenario_variable_name(int token) {
    const HostVariable* v = find_variable(token);
    return v ? v->name : std::to_string(token);
}

std::string scenario_event_name(uint32_t id) {
    const EventRow* row = find_event(id);
    return row ? event_keyword(*row) : std::to_string(id);
}

std::string scenario_failure_name(int key) {
    const char* name = failure_key_name(key);
    return name ? name : std::to_string(key);
}

std::string scenario_sequence_name(int seq) {
    if (seq == 0) return "none";
    const char* name = sequence_name(seq);
    return name ? name : std::to_string(seq);
}

ScenarioRecorder::ScenarioRecorder(const Panel& panel, const RecordingStart& start) : panel_path_(start.panel_path) {
    const SimState& sim = panel.sim();
    const SimState fresh;
    // Variables that the replay drives are left out of the state: the replay line pins them again.
    const auto driven = [&](int token) { return start.replay && start.replay->drives(token); };
    const std::map<int, double> defaults = fresh.variables();
    std::string held;
    for (const auto& [token, value] : sim.variables()) {
        if (is_clock(token) || driven(token)) continue;
        std::string words = scenario_variable_name(token) + " " + format_double(value);
        // A held variable is written even at its default value, because the hold itself is part of
        // the state. These lines are kept apart so that they follow all the puts.
        if (sim.held(token)) {
            held += "set " + words + "\n";
            continue;
        }
        auto it = defaults.find(token);
        if (it == defaults.end() || !same_value(it->second, value)) state_ += "put " + words + "\n";
    }
    state_ += held;
    // The clock runs on whatever holds it: it is given to the update.
    state_ += "clock " + format_double(sim.get(kVarClockHours)) + " " + format_double(sim.get(kVarClockMinutes)) +
              " " + format_double(sim.get(kVarClockSeconds)) + " " + std::to_string(sim.clock_ticks()) + "\n";
    for (int key : sim.failures()) state_ += "fail " + scenario_failure_name(key) + "\n";
    if (sim.selection() != 0) state_ += "select " + scenario_sequence_name(sim.selection()) + "\n";
    for (const PanelWindow& w : panel.windows())
        if (!w.vcockpit() && w.visible != w.config.visible && &w != &panel.windows().front())
            state_ += "window " + panel.window_reference(w) + (w.visible ? " open" : " close") + "\n";
    if (start.night) state_ += "night on\n";
    if (start.replay) {
        replay_path_ = start.replay_path;
        // A replay standing 12.5 s into its flight, with interpolation, gives " from 12.5
        // interpolate"; at position 0 the `from` is left out.
        if (start.replay->position() > 0)
            replay_words_ += " from " + format_double(flight_seconds(start.replay->position()));
        if (start.replay->options().interpolate) replay_words_ += " interpolate";
        if (start.replay->options().lenient) replay_words_ += " lenient";
    }
    start_bytes_ = text().size();
}

// Appends without looking at the limit. add() makes its check before it gets here by way of
// flush_updates(), and finish() uses this to get its last line in even when the recording is full.
void ScenarioRecorder::line(const std::string& text) { text_ += text + "\n"; }

bool ScenarioRecorder::add(const std::string& lines) {
    if (full_) return false;
    // The size of the update line still to come: "update " and the newline are 8 characters, so
    // 120 updates take 3 + 8 = 11.
    const uint64_t updates_line = pending_updates_ == 0 ? 0 : std::to_string(pending_updates_).size() + 8;
    if (bytes() + updates_line + lines.size() > kMaxRecordingBytes) {
        // Stays set: a later, shorter action that would still fit is refused too, as it would
        // follow a gap. The pending updates are not written either, so the text stays as it was.
        full_ = true;
        return false;
    }
    // The updates went by before this action, so their line has to come first; the other way round
    // a replay would act too early.
    flush_updates();
    text_ += lines;
    return true;
}

// Counts an action only when it was taken; remarks such as those of paused() and comment() call
// add() directly and are not counted.
void ScenarioRecorder::action(const std::string& text) {
    if (add(text + "\n")) ++actions_;
}

void ScenarioRecorder::flush_updates() {
    if (pending_updates_ == 0) return;
    line("update " + std::to_string(pending_updates_));
    total_updates_ += pending_updates_;
    pending_updates_ = 0;
}

// The part after the # is a remark for the reader that names the gauge; with g null it is left
// out.
void ScenarioRecorder::press(const Panel& panel, int x, int y, const GaugeInstance* g, int gx, int gy) {
    action("press at " + std::to_string(x) + " " + std::to_string(y) +
         (g ? "  # " + panel.instance_ref(*g) + " " + std::to_string(gx) + "," + std::to_string(gy) : std::string()));
}

void ScenarioRecorder::move(int x, int y) {
    action("move to " + std::to_string(x) + " " + std::to_string(y));
}

void ScenarioRecorder::release(int x, int y) {
    action("release at " + std::to_string(x) + " " + std::to_string(y));
}

void ScenarioRecorder::repeat() {
    action("repeat");
}

void ScenarioRecorder::set(int token, double value) {
    action("set " + scenario_variable_name(token) + " " + format_double(value));
}

void ScenarioRecorder::release_variable(int token) {
    action("release " + scenario_variable_name(token));
}

void ScenarioRecorder::failure(int key, bool on) {
    action((on ? "fail " : "restore ") + scenario_failure_name(key));
}

void ScenarioRecorder::select(int seq) {
    action("select " + scenario_sequence_name(seq));
}

void ScenarioRecorder::event(uint32_t id, int32_t value) {
    action("event " + scenario_event_name(id) + (value != 0 ? " " + std::to_string(value) : std::string()));
}

void ScenarioRecorder::night(bool on) {
    action(std::string("night ") + (on ? "on" : "off"));
}

void ScenarioRecorder::window(const std::string& reference, bool open) {
    action("window " + reference + (open ? " open" : " close"));
}

// Goes in as a remark, as does speed(): the passing of simulated time is already in the update
// lines.
void ScenarioRecorder::paused(bool on) {
    add(on ? "# paused\n" : "# running\n");
}

void ScenarioRecorder::speed(double factor) {
    add("# speed " + format_double(factor) + "x\n");
}

// Updates are turned into seconds from the flight's start; the first time in the file is not
// added.
void ScenarioRecorder::seek(int64_t updates) {
    action("seek " + format_double(flight_seconds(updates)));
}

void ScenarioRecorder::comment(const std::string& text) {
    add("# " + text + "\n");
}

bool ScenarioRecorder::mark(const Panel& panel, const std::vector<std::string>& gauges, double tolerance_deg,
                            std::string* error) {
    // All references are resolved before anything is written, so an unknown one leaves the
    // recording unchanged; a gauge named twice is checked once.
    std::vector<const GaugeInstance*> chosen;
    for (const std::string& ref : gauges) {
        const GaugeInstance* g = panel.find_instance(ref);
        if (!g) {
            *error = "no placed gauge '" + ref + "'";
            return false;
        }
        if (std::find(chosen.begin(), chosen.end(), g) == chosen.end()) chosen.push_back(g);
    }
    if (gauges.empty())
        for (const auto& g : panel.instances()) chosen.push_back(g.get());
    if (full_) {
        *error = recording_full_message();
        return false;
    }
    // The whole mark or none of it.
    std::string lines;
    // Within mark() this hides the member line(), so the block gathers in `lines` and reaches
    // text_ through add() alone.
    const auto line = [&lines](const std::string& text) { lines += text + "\n"; };
    // Angles are written with 4 decimals and so can be off by up to 0.00005: 12.34567 becomes
    // 12.3457. A tolerance of 0 would fail on that rounding alone.
    const double tolerance = std::max(tolerance_deg, 0.0001);
    std::string names;
    for (const GaugeInstance* g : chosen) names += (names.empty() ? "" : ", ") + panel.instance_ref(*g);
    line("# mark " + std::to_string(marks_ + 1) + ": " + (gauges.empty() ? std::string("every gauge") : names));
    std::vector<int> tokens;
    for (const GaugeInstance* g : chosen) {
        const std::string ref = panel.instance_ref(*g);
        for (const ElementState& s : g->elements) {
            if (s.index == 0) continue;
            const std::string at = ref + " " + element_ref(s);
            if (!s.drawn) line("expect drawn " + at + " no");
            switch (s.element->element_type) {
                case ELEMENT_TYPE_NEEDLE:
                    line("expect angle " + at + " " + fixed(s.angle_deg, 4) + " " + format_double(tolerance));
                    break;
                case ELEMENT_TYPE_ICON: line("expect state " + at + " " + std::to_string(s.icon_state)); break;
                case ELEMENT_TYPE_SLIDER:
                    line("expect offset " + at + " " + std::to_string(s.offset_x) + " " + std::to_string(s.offset_y));
                    break;
                case ELEMENT_TYPE_STRING:
                    if (s.text.find('"') != std::string::npos)
                        line("# " + at + " shows a text with a quotation mark, which a scenario cannot quote");
                    else
                        line("expect text " + at + " \"" + s.text + "\"");
                    line("expect highlight " + at + " " +
                         (s.hilite_first < 0 ? std::string("none")
                                             : std::to_string(s.hilite_first) + " " + std::to_string(s.hilite_last)));
                    break;
                default: break;
            }
        }
        // A variable read by several of the chosen gauges is expected once, after the gauges' own
        // lines.
        for (int token : gauge_uses(*g->header).variables)
            if (std::find(tokens.begin(), tokens.end(), token) == tokens.end()) tokens.push_back(token);
    }
    for (const PanelWindow& w : panel.windows())
        if (!w.vcockpit() && &w != &panel.windows().front())
            line("expect window " + panel.window_reference(w) + (w.visible ? " visible" : " hidden"));
    for (int token : tokens)
        line("expect var " + scenario_variable_name(token) + " " + format_double(panel.source().get(token)));
    // A mark too big for the room left is refused whole and also sets full_, which ends the
    // recording; marks_ then keeps its count, so the numbers have no gaps.
    if (!add(lines)) {
        *error = recording_full_message();
        return false;
    }
    ++marks_;
    return true;
}

// Does its work once; a second call changes nothing. The pending updates go first so that the
// picture shows the state after them.
void ScenarioRecorder::finish(bool night, uint64_t pixel_hash) {
    if (finished_) return;
    flush_updates();
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(pixel_hash));
    line(std::string("render ") + kRecordingPicture + (night ? " night" : "") + "  # the preview showed pixel_hash " +
         hash);
    finished_ = true;
}

std::string ScenarioRecorder::text(const std::function<std::string(const std::string&)>& path_for) const {
    auto named = [&](const std::string& path) { return path_word(path_for ? path_for(path) : path); };
    std::string out =
        "# A session of gaugehost serve, recorded. `gaugehost run` replays it on a fresh host:\n"
        "# the start brings the host to the state at the press of Record; then come the\n"
        "# session's actions with the updates between them.\n"
        "panel " + named(panel_path_) + "\n" + state_;
    if (!replay_path_.empty()) out += "replay " + named(replay_path_) + replay_words_ + "\n";
    // The session's gauges start afresh here too (Panel::restart_gauges).
    out += "refresh\n# recorded from here on\n" + text_;
    // This method is const and cannot flush, so updates still pending are added to the returned
    // copy alone; a later call works them out afresh.
    if (!finished_ && pending_updates_ > 0) out += "update " + std::to_string(pending_updates_) + "\n";
    return out;
}

}  // namespace gh
