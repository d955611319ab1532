// A live session recorded as a scenario file, which `gaugehost run` replays
// on a fresh host to the same transcript and the same picture: it counts
// updates, not time.
//
// The file has three parts:
// - the start: the lines that bring a fresh host to the session's state at
//   the press of Record: the panel, every variable whose value differs from a
//   fresh host's (put; set for those the session holds), the clock to the
//   update, failures, selection, the windows opened or closed, night, and the
//   replayed flight where it stands, and `refresh`: the session starts its
//   gauges afresh at that moment (Panel::restart_gauges, then refresh_gauges)
//   and shows them, as the fresh host does;
// - the session: every action, with `update N` for the updates between
//   actions: the pointer's press, moves and release in screen pixels and its
//   repeats, variables set and released, failures, selection, events, night,
//   windows opened and closed, seeks of the flight; pause and speed as
//   comments, for they change no update. Variables, events, failures and
//   gauges go by name, as a person writes scenarios;
// - Mark adds expectations for what gauges show at that moment, and the
//   end (finish) adds the updates still to write and a render of the
//   screen, with the pixel hash the session showed as a comment.
//
// A recording stays within what `run` reads (kMaxRecordingBytes): the first
// action, comment or mark that would pass it is refused, and so is all that
// follows (full()), so that what is kept still replays as it happened; the
// end is written within the room kept for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "panel/panel.h"
#include "scenario/flight.h"
#include "scenario/scenario.h"

namespace gh {

// What a recording starts from beyond the panel itself.
struct RecordingStart {
    std::string panel_path;   // as the `panel` line names it
    bool night = false;
    const FlightReplay* replay = nullptr;
    std::string replay_path;  // as the `replay` line names it
};

// Room kept below kMaxScenarioBytes for the end (the updates still to write
// and the render) and for the start's paths named from another folder.
inline constexpr uint64_t kRecordingReserveBytes = uint64_t(64) << 10;
// The most a recording holds: past it, actions and marks are refused.
inline constexpr uint64_t kMaxRecordingBytes = kMaxScenarioBytes - kRecordingReserveBytes;
static_assert(kRecordingReserveBytes < kMaxScenarioBytes);

// The file name of the render at the end of a recording.
inline constexpr const char* kRecordingPicture = "recording.png";

class ScenarioRecorder {
  public:
    ScenarioRecorder(const Panel& panel, const RecordingStart& start);

    // Updates run since the last line; written before the next one (none
    // once full: the recording ends where it was refused).
    void updates(uint64_t count) {
        if (!full_) pending_updates_ += count;
    }

    // A press at screen pixel x, y, on the gauge the pointer found there
    // (Panel::pointer; nullptr: none) at its pixel gx, gy.
    void press(const Panel& panel, int x, int y, const GaugeInstance* g, int gx, int gy);
    void move(int x, int y);
    void release(int x, int y);
    void repeat();
    void set(int token, double value);
    void release_variable(int token);
    void failure(int key, bool on);
    void select(int seq);
    void event(uint32_t id, int32_t value);
    void night(bool on);
    // The window by its ident, or by its section where it shares the ident
    // (Panel::window_reference).
    void window(const std::string& reference, bool open);
    void paused(bool on);
    void speed(double factor);
    void seek(int64_t updates);
    void comment(const std::string& text);

    // Expectations for what gauges show now: those named (as find_instance
    // takes them), or every placed gauge when none is named; with needle
    // angles within `tolerance_deg` (at least 0.0001). False with *error for
    // a name that is no placed gauge, or when the recording is full.
    bool mark(const Panel& panel, const std::vector<std::string>& gauges, double tolerance_deg, std::string* error);
    // The end: the updates still to write, and a render of the screen.
    void finish(bool night, uint64_t pixel_hash);

    // The scenario file as it stands, the panel and flight named by
    // `path_for` of the paths the start gave (as they stand without it).
    std::string text(const std::function<std::string(const std::string&)>& path_for = {}) const;
    uint64_t total_updates() const { return total_updates_ + pending_updates_; }
    size_t actions() const { return actions_; }
    size_t marks() const { return marks_; }
    bool finished() const { return finished_; }
    // An action or mark was refused: the recording holds kMaxRecordingBytes
    // at most, and takes nothing more but its end.
    bool full() const { return full_; }
    // The bytes of text() without `path_for`, less the updates still to write.
    uint64_t bytes() const { return start_bytes_ + text_.size(); }

  private:
    void line(const std::string& text);
    void flush_updates();
    // The updates before `lines`, then `lines` (each ending in a newline),
    // unless they would pass kMaxRecordingBytes: false, and full from then on.
    bool add(const std::string& lines);
    void action(const std::string& text);  // one line, counted as an action

    std::string panel_path_, state_, replay_path_, replay_words_;
    std::string text_;  // after the start
    uint64_t start_bytes_ = 0;
    uint64_t pending_updates_ = 0, total_updates_ = 0;
    size_t actions_ = 0, marks_ = 0;
    bool finished_ = false, full_ = false;
};

// What the session and the API say once a recording is full.
std::string recording_full_message();

// A variable, event, failure key, selection sequence or gauge as a scenario
// names it: by name where the host has one, else by number.
std::string scenario_variable_name(int token);
std::string scenario_event_name(uint32_t id);
std::string scenario_failure_name(int key);
std::string scenario_sequence_name(int seq);  // "none" for 0

}  // namespace gh
