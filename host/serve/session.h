// The live preview's panel: loaded from its file, updated in real time,
// driven by pointer events in screen pixels and by the side panel, and
// loaded anew when one of its files changes on disk.
//
// Real time: the loop calls tick() kUpdatesPerSecond times a second; each
// tick runs `speed` updates (fractions carry over) unless paused. A paused
// panel takes input, and shows it at the next update (step).
//
// Pointer: a press goes to the gauge under the pointer on the topmost open
// window; while pressed, moves and the release go to the pressed gauge, in
// its pixels wherever the pointer is. At most one move goes through per tick:
// a move that follows another in the same tick waits for the next one (the
// newest replacing it), or for a press or release, which take it first. A
// press held on a repeating child repeats after kRepeatDelayTicks, then every
// kRepeatEveryTicks.
//
// Variables set here are held, as `--set` and a scenario's `set` hold them,
// until released. A replayed flight (scenario/flight.h) drives its columns
// as the updates run; seek moves it.
//
// Recording (scenario/recorder.h): from the press of Record on, everything
// the session does is kept as a scenario file, which `gaugehost run`
// replays to the same transcript and picture; Mark adds expectations for
// what gauges show.
//
// Reload (serve/reloader.h keeps the copies, the watch and the last good
// load): when a file the panel was read from changes, the panel is loaded
// anew, with new instances (and new modules where a module's files
// changed), keeping the sim state, the night setting and the windows the
// user opened or closed. A panel file that no longer reads leaves the panel
// as it is; one that reads but leaves nothing to show brings back the last
// good panel, from the copies it ran; either way messages() says what is
// wrong until a load succeeds. A load that succeeds shows its warnings there
// (a gauge skipped, a value guessed), as the simulator would load such a
// file.
//
// Editing: the panel shown is read from the session's text of the panel
// file, which edits change (serve/edit_history.h keeps every step to undo and
// redo) and save() writes back. While the text holds unsaved edits a change of
// the file on disk does not replace them: changed_on_disk() says so, and
// save() refuses unless forced, or revert() takes the file as it is on disk
// (a step that can be undone too). Without unsaved edits, a change on disk is
// what is shown, as before.
//
// The text is held lexed, with the config read from it (panel/panel_source.h):
// an edit reads the lines once, and the panel, the layout and lint take that
// reading; an undo, redo, revert or reload reads the text anew.
//
// Counters for the page: revision() grows with every change that the page
// shows, frame() with every change of the screen's pixels, generation() with
// every load.
//
// Only one thread calls a session.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "describe/page_view.h"
#include "draw/layers.h"
#include "draw/raster.h"
#include "os/files.h"
#include "panel/panel.h"
#include "panel/panel_edit.h"
#include "panel/panel_file.h"
#include "panel/panel_source.h"
#include "scenario/flight.h"
#include "scenario/recorder.h"
#include "serve/edit_history.h"
#include "serve/gauge_catalog.h"
#include "serve/reloader.h"
#include "simlink/live_source.h"

namespace gh {

constexpr int kRepeatDelayTicks = kUpdatesPerSecond / 2;  // half a second
constexpr int kRepeatEveryTicks = 3;                      // then six a second
constexpr int kMaxStepUpdates = 10000;
constexpr double kMinSpeed = 0.125, kMaxSpeed = 8;
constexpr double kMarkToleranceDeg = 0.5;  // Mark's needle angles, unless told

struct PointerAnswer {
    std::vector<HostAction> actions;
    // Under the pointer: the gauge (empty: none), its pixel, the tooltip of
    // the region there and the cursor (the pressed child's while pressed).
    std::string gauge;
    int gauge_x = 0, gauge_y = 0;
    ID tooltip = 0;
    ENUM cursor = CURSOR_NONE;
    std::string pressed;  // the gauge that holds the pointer; empty: none
};

class Session {
  public:
    Session(std::string panel_path, std::vector<std::string> gauge_dirs);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The first load; false with *error when the panel does not load.
    bool open(std::string* error);

    void tick();
    // Whether pointer input changed what the gauges read, or an edit (undo,
    // redo) the panel, since the last call: the real-time loop then runs the
    // next tick at once.
    bool take_early_tick();
    bool early_tick_wanted() const { return early_tick_; }
    // Looks at the watched files; loads the panel anew when one changed.
    void watch_files();
    void reload();

    bool has_panel() const { return panel_ != nullptr; }
    const Panel* panel() const { return panel_.get(); }  // null while none is loaded
    const std::vector<std::string>& messages() const { return messages_; }
    // Grows whenever messages() changes (GET /api/live carries it and the
    // counts; GET /api/messages the list).
    uint64_t messages_serial() const { return messages_serial_; }
    const std::string& panel_path() const { return panel_path_; }

    // x, y: screen pixels; or, with `window` (a window's number), that
    // window's own pixels, for a page that shows it alone: a press goes to
    // its gauges whether it is open on the screen or not.
    PointerAnswer pointer(int x, int y, PointerAction action, int window = -1);
    bool has_window(int number) const;
    // Why the panel shows no [WindowNN] of that number, after "the panel" (panel_file.h).
    std::string missing_window(int number) const;
    void set_variable(int token, double value);  // held until released
    void release_variable(int token);
    void set_failure(int key, bool on);
    void select(int seq);
    EventRecord perform_event(uint32_t id, int32_t value);
    void set_night(bool on);
    void set_paused(bool on);
    void set_speed(double factor);
    void step(int updates);
    bool set_window(uint32_t ident, bool open);  // false: no window with that ident
    bool set_window_section(int number, bool open);  // [WindowNN] by NN; false: none
    // The simulator's screen the panel is drawn on (panel/screen.h); nullopt:
    // the main panel's size. Kept across loads.
    void set_screen(const std::optional<ScreenSize>& screen);
    const std::optional<ScreenSize>& screen_given() const { return screen_; }

    // Every panel the session loads reads the simulator of the link (which
    // must outlive the session) and sends its events there.
    void link_simulator(SimLink& link);
    // The link has new values: the next tick comes at once (unless paused).
    void link_values_came() {
        if (!paused_) early_tick_ = true;
    }

    // A flight replayed from its start as the updates run; false with
    // *problem when the file will not replay (its warnings go to messages()).
    bool start_replay(const std::string& path, const FlightOptions& options, Diagnostic* problem);
    const FlightReplay* replay() const { return replay_.get(); }
    bool seek(double seconds);  // false: no flight is replayed

    // Recording. Starting needs a panel (false otherwise); starting again
    // begins a new recording, stopping keeps the last one for
    // recording_text(). The `panel` line names the panel file by its
    // absolute path, or relative to `folder` where one is given.
    bool set_recording(bool on);
    bool recording() const { return recorder_ != nullptr && !recorder_->finished(); }
    const ScenarioRecorder* recorder() const { return recorder_.get(); }
    std::string recording_text(const std::string& folder = "") const;
    // The same, held once while the recording and the folder stay as they
    // are, so that every answer that carries it shares one copy.
    std::shared_ptr<const std::string> recording_body(const std::string& folder = "");
    // Expectations for what the named gauges (or all) show now; false with
    // *error when not recording, a gauge is not placed or the recording is
    // full (kMaxRecordingBytes: then messages() says so too).
    bool mark(const std::vector<std::string>& gauges, double tolerance_deg, std::string* error);

    bool paused() const { return paused_; }
    bool night() const { return night_; }
    double speed() const { return speed_; }
    uint64_t revision() const { return revision_; }
    uint64_t frame() const { return frame_; }
    uint64_t generation() const { return generation_; }
    uint64_t updates() const { return updates_; }

    // The picture of the current frame, drawn now: the screen (window < 0),
    // or the window of that number alone, open or not; *changed: the
    // rectangles that may differ from it at the last call for the same
    // picture (all of it at the first). Null while there is no panel or no
    // such window.
    const Image* picture(int window, std::vector<Rect>* changed);
    // Nobody shows that window alone any more: what its picture holds goes,
    // unless the screen shows it.
    void release_picture(int window);
    // The screen of the current frame as PNG, drawn once per frame; the last
    // good one while there is no panel; empty before the first.
    const std::vector<uint8_t>& screen_png();
    // The same as one body that every answer of the frame shares (empty: none).
    std::shared_ptr<const std::string> screen_png_body();
    // What `state --json` prints. Needs a panel.
    Json state() const;
    // What changes as the panel runs: counters, controls, variables the
    // gauges read, failures, selection, windows, newest events, messages.
    Json live() const;
    // What changes only with a load (describe/page_view.h), built once per load.
    const Json& description() const;

    // Editing (serve/session_edit.cpp). An edit applies a list of edits as one
    // step; false with *error when one is refused, nothing then changed.
    // *too_large: refused because the text would grow past kMaxPanelFileBytes.
    // *stale: refused because an edit carries a serial and what it names was
    // changed since by another edit (moved, resized, renumbered, removed).
    bool edit(const std::vector<PanelEdit>& edits, std::vector<EditOutcome>* outcomes, std::string* error,
              bool* too_large = nullptr, bool* stale = nullptr);
    bool undo();  // false: nothing to undo
    bool redo();
    enum class SaveResult { Saved, ChangedOnDisk, ReadOnly, Failed };
    // Writes the text to the panel file (the file as it was kept as FILE.bak),
    // unless the file changed on disk since it was read or saved, or is
    // read-only, and not forced. Saved: *error is a warning (the file has
    // other names) or "".
    SaveResult save(bool force, std::string* error);
    // The file as it is on disk becomes the text, as a step of its own.
    // *too_large: the file on disk is past kMaxPanelFileBytes.
    bool revert(std::string* error, bool* too_large = nullptr);
    const EditHistory& history() const { return history_; }
    const PanelSource& source() const { return source_; }  // the history's text, lexed
    bool changed_on_disk() const { return changed_on_disk_; }
    // What the page shows of the editing: unsaved edits, steps to undo and
    // redo, a change on disk.
    Json edit_status() const;
    // The file's window sections and gauge lines as the editor edits them:
    // keys as written, sizes and positions in window units, where they stand.
    Json layout() const;
    // What `gaugehost lint` finds in the text, with the load's warnings.
    Json lint() const;
    // The gauges of the modules the panel's search path finds (built when
    // first asked for, anew when a module changes on disk).
    const GaugeCatalog& catalog();
    // One window (or VC section) alone, as PNG; empty with *error when the
    // panel has no such window.
    std::vector<uint8_t> window_png(const std::string& section, std::string* error);
    // The bitmaps of the panel's folder that a window's file= may name.
    std::vector<std::string> backgrounds() const;
    EditContext edit_context();

  private:
    void adopt(std::unique_ptr<Panel> fresh, const PanelConfig& config, KeptDrawing kept = {});
    // Loads the panel from the session's text of its file; keep_drawing: the
    // new panel goes on from the old one's drawing (draw/layers.h).
    void show_text(bool keep_drawing = false);
    // The history's text becomes the source, read anew (its backgrounds too).
    void take_text();
    void show_edit();  // the text after an edit, undo or redo
    // An edit that only moved or resized placed gauges, done to the panel
    // shown (from the text before it): the instances run on where they now
    // stand. False: the panel is to be loaded anew.
    bool move_in_place(const PanelChanges& changes, const PanelConfig& before, uint64_t shown_before);
    // The gauge lines' identities carried from the text before a change to the
    // text after it (by the lines' origins where an edit gives them, else by
    // section and key), and what the change touched, under the new serial.
    void follow_gauges(const PanelConfig& before, const PanelConfig& after, const std::vector<int>* origins);
    // Whether an edit made on an older serial still names what it named then.
    bool still_current(const PanelEdit& edit, std::string* error) const;
    // The file as it was before this session's first save: kept as FILE.bak
    // (earlier backups move up to FILE.bak.1 ...). False with *error when it cannot be kept.
    bool keep_backups(const std::string& disk, const WriteRules& rules, std::string* error);
    void run_updates(int count);
    void changed();
    void messages_changed();  // after every change to messages_
    uint64_t screen_signature() const;
    uint64_t page_signature() const;
    const PageView& page_view() const;
    struct WaitingMove {
        int window;  // index, or -1: screen pixels
        int x, y;
    };
    std::vector<HostAction> apply_move(const WaitingMove& m);
    std::vector<HostAction> take_waiting_move();

    std::string panel_path_;
    Reloader reloader_;
    std::unique_ptr<Panel> panel_;
    std::vector<std::string> messages_;
    uint64_t messages_serial_ = 1;
    uint64_t message_warnings_ = 0;  // of messages_, those that are warnings
    SimState sim_kept_;  // the sim state while there is no panel
    EditHistory history_;
    PanelSource source_;  // the history's text, lexed and read
    bool changed_on_disk_ = false;
    uint64_t shown_serial_ = 0;  // the text's serial that the panel was loaded from
    std::map<int, uint64_t> gauge_ids_;  // line of the text -> the identity of the gauge line there
    uint64_t next_gauge_id_ = 1;
    // What each change of the text touched: "window:0", "window:0/gauge:3" (by number), or all of it.
    struct Touch {
        uint64_t serial = 0;  // the text's serial after the change
        bool all = false;
        std::set<std::string> names;
    };
    std::deque<Touch> touches_;
    bool backed_up_ = false;  // this session has kept the file as it was before its first save
    std::unique_ptr<GaugeCatalog> catalog_;

    std::optional<ScreenSize> screen_;
    bool paused_ = false;
    bool night_ = false;
    double speed_ = 1;
    double update_credit_ = 0;
    int held_ticks_ = 0;
    uint64_t updates_ = 0;
    bool moved_this_tick_ = false;
    bool early_tick_ = false;
    std::optional<WaitingMove> waiting_move_;  // a move for the next tick

    std::shared_ptr<FlightReplay> replay_;
    std::unique_ptr<LiveSource> live_;  // with a linked simulator
    std::string replay_path_;
    FileStamp replay_stamp_;         // the flight's file when its replay started
    bool told_flight_changed_ = false;
    std::string flight_changed_message() const;
    std::unique_ptr<ScenarioRecorder> recorder_;
    uint64_t recording_serial_ = 0;  // grows with every recording started
    bool told_recording_full_ = false;  // messages() says the recording is full

    uint64_t revision_ = 1, frame_ = 1, generation_ = 0;
    uint64_t screen_signature_ = 0, page_signature_ = 0;
    uint64_t png_frame_ = 0;
    mutable std::unique_ptr<PageView> page_view_;
    mutable uint64_t page_view_generation_ = 0;
    mutable bool page_view_loaded_ = false;
    std::vector<uint8_t> png_;
    std::shared_ptr<const std::string> png_body_;
    uint64_t png_body_frame_ = 0;
    // The last recording_body() and what it was made from.
    std::shared_ptr<const std::string> recording_body_;
    struct RecordingBodyKey {
        uint64_t serial = 0;  // of the recording
        uint64_t bytes = 0, updates = 0;
        bool finished = false;
        std::string folder;
        bool operator==(const RecordingBodyKey&) const = default;
    } recording_body_key_;
};

}  // namespace gh
