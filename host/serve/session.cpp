#include "serve/session.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/paths.h"
#include "describe/describe.h"
#include "draw/layers.h"
#include "draw/png.h"
#include "draw/render.h"
#include "os/files.h"
#include "os/library.h"
#include "os/process.h"
#include "sim/sim_state.h"

namespace gh {
namespace {

// FNV-1a over the bytes of what the page shows.
struct Signature {
    // The running hash; each byte is mixed in by xor and then a multiplication, so the order of
    // the bytes counts.
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Hashes the bytes of the value itself, so it suits only types without padding and without
    // contents behind a pointer. A pointer is hashed as an address, by identity.
    template <class T>
    void add(const T& v) {
        bytes(&v, sizeof v);
    }
    // The length goes in first, so that "ab" then "c" differs from "a" then "bc". Strings must
    // come here and not to the template, which would hash the object's pointers and not its text.
    void add(const std::string& s) {
        add(s.size());
        bytes(s.data(), s.size());
    }
};

// A path as a recording names it: absolute, in forward slashes.
std::string absolute_path(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    // lexically_normal folds "a/../b" into "b" by the text alone, without asking the disk.
    return ec ? path : p.lexically_normal().generic_string();
}

}  // namespace

Session::Session(std::string panel_path, std::vector<std::string> gauge_dirs)
    : panel_path_(std::move(panel_path)), reloader_(std::move(gauge_dirs)) {}

Session::~Session() { panel_.reset(); }

bool Session::open(std::string* error) {
    std::string why;
    auto bytes = read_file_bytes(panel_path_, &why, kMaxPanelFileBytes);
    if (!bytes) {
        read_panel_file(panel_path_, error);  // says why
        return false;
    }
    history_.start(std::string(bytes->begin(), bytes->end()));
    take_text();
    auto config = usable_panel_config(source_.config(), error);
    if (!config) return false;
    auto panel = reloader_.load(*config, screen_, error);
    if (!panel) return false;
    sim_kept_ = panel->sim();
    adopt(std::move(panel), *config);
    shown_serial_ = history_.serial();
    return true;
}

void Session::adopt(std::unique_ptr<Panel> fresh, const PanelConfig& config, KeptDrawing kept) {
    // What the load skipped or guessed stays on the page until the file is
    // put right.
    messages_.clear();
    for (const Diagnostic& d : fresh->diagnostics()) messages_.push_back(reloader_.user_names(d.text()));
    if (told_flight_changed_) messages_.push_back(flight_changed_message());
    messages_changed();
    fresh->sim() = sim_kept_;
    if (panel_ == nullptr && recording() && generation_ > 0)
        recorder_->comment("the panel was loaded anew here (a file changed on disk): its gauges started afresh");
    panel_ = std::move(fresh);
    if (live_) {
        live_->set_model(&panel_->sim());
        panel_->set_source(live_.get());
    }
    PanelLayers::go_on(std::move(kept), *panel_);  // what did not change is not drawn again
    reloader_.adopt(config, *panel_);
    held_ticks_ = 0;
    ++generation_;
    run_updates(1);  // every element shows its value
    changed();
}

void Session::watch_files() {
    // The flight was read whole when its replay started and goes on as read;
    // a file rewritten meanwhile is said once.
    if (replay_ && !told_flight_changed_ && stamp_of(replay_path_) != replay_stamp_) {
        told_flight_changed_ = true;
        messages_.push_back(flight_changed_message());
        messages_changed();
        changed();
    }
    bool module_changed = false;
    if (!reloader_.look(&module_changed)) return;
    if (module_changed) catalog_.reset();  // the gauge picker reads the modules anew
    reload();
}

void Session::reload() {
    // The panel file: what is on disk is shown unless the text holds unsaved
    // edits, which then stay.
    std::string why;
    auto bytes = read_file_bytes(panel_path_, &why, kMaxPanelFileBytes);
    if (!bytes && !history_.dirty()) {
        std::string error;
        read_panel_file(panel_path_, &error);
        messages_ = {error, panel_ ? "the panel stays as it was" : "no panel is loaded"};
        messages_changed();
        changed();
        return;
    }
    std::string disk = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    if (disk != history_.disk() || !bytes) {
        if (history_.dirty())
            changed_on_disk_ = true;
        else
            history_.take_disk(disk);
    }
    take_text();
    show_text();
}

void Session::show_text(bool keep_drawing) {
    std::string error;
    auto config = usable_panel_config(source_.config(), &error);
    if (!config) {
        messages_ = {error, panel_ ? "the panel stays as it was" : "no panel is loaded"};
        messages_changed();
        changed();
        return;
    }
    // The old panel goes first, so that the modules that are loaded anew are
    // unloaded. What the user changed stays: the sim state, and each window
    // opened or closed, unless the file now says otherwise for it.
    struct WindowRecord {
        int number;  // by its section: two windows may share one ident
        bool vcockpit;
        bool visible, file_visible;
        uint64_t opened;
    };
    std::vector<WindowRecord> windows;
    KeptDrawing kept;
    if (panel_) {
        // An edit changed only the text: the drawing of what it left as it
        // was goes on. A file changed on disk (a background) is drawn anew.
        if (keep_drawing) kept = PanelLayers::keep(*panel_);
        sim_kept_ = panel_->sim();
        for (const PanelWindow& w : panel_->windows())
            windows.push_back({w.number, w.vcockpit(), w.visible, w.config.visible, w.opened});
    }
    panel_.reset();
    auto keep_windows = [&](std::unique_ptr<Panel> p) {
        if (p)
            for (PanelWindow& w : p->windows())
                for (const WindowRecord& r : windows)
                    if (r.number == w.number && r.vcockpit == w.vcockpit() && r.file_visible == w.config.visible) {
                        // Opened again in the order they were opened, so that they stack as they did.
                        w.visible = r.visible;
                        w.opened = r.opened;
                        p->note_opened(r.opened);
                    }
        return p;
    };

    if (auto fresh = keep_windows(reloader_.load(*config, screen_, &error))) {
        adopt(std::move(fresh), *config, std::move(kept));
        shown_serial_ = history_.serial();
        return;
    }
    std::vector<std::string> messages = {error};
    // The last good panel comes back with the modules it ran, from their copies.
    std::string again;
    if (auto good = keep_windows(reloader_.load_last_good(screen_, &again))) {
        const PanelConfig good_config = reloader_.last_good();
        adopt(std::move(good), good_config, std::move(kept));
        messages.push_back("the last good panel stays");
    } else {
        if (!again.empty()) messages.push_back(again);
        messages.push_back("no panel is loaded");
    }
    reloader_.failed(*config);
    messages_ = messages;
    messages_changed();
    changed();
}

// The one place that advances the panel, so updates_ and the recording stay in step with it. A
// count of 0 does no update.
void Session::run_updates(int count) {
    if (!panel_) return;
    for (int i = 0; i < count; ++i) {
        panel_->update();
        ++updates_;
    }
    if (recording()) recorder_->updates(static_cast<uint64_t>(count));
    // Nothing here reads the service log; a long-running host keeps it short.
    clear_service_calls();
}

void Session::tick() {
    moved_this_tick_ = false;
    if (live_) live_->take();  // the newest values, for this update's gauges
    take_waiting_move();
    if (panel_ && panel_->pressed_child()) {
        ++held_ticks_;
        int past = held_ticks_ - kRepeatDelayTicks;
        if (past >= 0 && past % kRepeatEveryTicks == 0) {
            // Only a repeating child takes repeats: the others' are not written.
            if (recording() && (static_cast<uint32_t>(panel_->pressed_child()->rect->mouse_flags) & MOUSE_DOWN_REPEAT))
                recorder_->repeat();
            panel_->repeat();
        }
    }
    if (!paused_) {
        update_credit_ += speed_;
        int count = static_cast<int>(update_credit_);
        update_credit_ -= count;
        run_updates(count);
    }
    changed();
}

// Runs updates at once whether paused or not, since only tick() looks at paused_.
void Session::step(int updates) {
    run_updates(updates);
    changed();
}

void Session::set_paused(bool on) {
    paused_ = on;
    // Drops the fraction of an update still owed, so going on after a pause starts from a whole
    // one.
    update_credit_ = 0;
    if (recording()) recorder_->paused(on);
    changed();
}

void Session::set_speed(double factor) {
    speed_ = factor;
    if (recording()) recorder_->speed(factor);
    changed();
}

void Session::set_night(bool on) {
    night_ = on;
    if (recording()) recorder_->night(on);
    changed();
}

void Session::set_variable(int token, double value) {
    if (panel_) {
        // Written down before it is applied, as with the other user actions, and only when there
        // is a panel to take it.
        if (recording()) recorder_->set(token, value);
        panel_->sim().hold(token, value);
    }
    changed();
}

void Session::release_variable(int token) {
    // Values that a replay drives count as held too, but are not the user's to let go. A token
    // that is not held is passed over and leaves no line in the recording.
    if (panel_ && panel_->sim().held(token) && !(replay_ && replay_->drives(token))) {
        if (recording()) recorder_->release_variable(token);
        panel_->sim().release(token);
    }
    changed();
}

void Session::set_failure(int key, bool on) {
    if (panel_) {
        if (recording()) recorder_->failure(key, on);
        if (on)
            panel_->sim().fail(key);
        else
            panel_->sim().restore(key);
    }
    changed();
}

void Session::select(int seq) {
    if (panel_) {
        if (recording()) recorder_->select(seq);
        panel_->sim().select(seq);
    }
    changed();
}

void Session::link_simulator(SimLink& link) {
    live_ = std::make_unique<LiveSource>(link, panel_ ? &panel_->sim() : &sim_kept_);
    if (panel_) panel_->set_source(live_.get());
}

EventRecord Session::perform_event(uint32_t id, int32_t value) {
    EventRecord r{id, value, "no panel is loaded"};
    if (panel_) {
        if (recording()) recorder_->event(id, value);
        r = panel_->source().perform(id, value);
    }
    changed();
    return r;
}

bool Session::set_window(uint32_t ident, bool open) {
    if (!panel_) return false;
    const PanelWindow* w = panel_->window_by_ident(ident);
    if (!w) return false;
    if (recording()) recorder_->window(std::to_string(ident), open);
    // Opening an open window brings it to the top.
    panel_->set_window_open(panel_->windows()[static_cast<size_t>(w - panel_->windows().data())], open);
    changed();
    return true;
}

bool Session::has_window(int number) const { return panel_ && panel_->window_index(number) >= 0; }

std::string Session::missing_window(int number) const { return missing_window_text(source_.config(), number); }

// The picture of the whole screen, or of one window by its section number, with the areas that
// changed. nullptr and no areas when there is no panel or no such window. The frame is drawn
// before its changes are taken, so the list belongs to the picture returned.
const Image* Session::picture(int window, std::vector<Rect>* changed) {
    changed->clear();
    if (!panel_) return nullptr;
    const RenderOptions options = render_options_for(*panel_, night_);
    if (window < 0) {
        const Image& screen = screen_frame(*panel_, options);
        *changed = take_screen_changes(*panel_);
        return &screen;
    }
    const int index = panel_->window_index(window);
    if (index < 0) return nullptr;
    const Image& picture = window_frame(*panel_, index, options);
    *changed = take_window_changes(*panel_, index);
    return &picture;
}

void Session::release_picture(int window) {
    if (!panel_ || window < 0) return;
    const int index = panel_->window_index(window);
    if (index >= 0) forget_window_layers(*panel_, index);
}

bool Session::set_window_section(int number, bool open) {
    if (!panel_) return false;
    const int index = panel_->window_index(number);
    if (index < 0) return false;
    PanelWindow& w = panel_->windows()[static_cast<size_t>(index)];
    // A recording names the window as scenarios do: by its ident, or by this
    // section where another window has the same ident.
    if (recording() && w.visible != open) recorder_->window(panel_->window_reference(w), open);
    panel_->set_window_open(w, open);
    changed();
    return true;
}

void Session::set_screen(const std::optional<ScreenSize>& screen) {
    // Kept for later loads as well: load() hands it to each new panel.
    screen_ = screen;
    if (panel_) panel_->set_screen(screen);
    ++generation_;  // the page reads the windows' and gauges' places anew
    changed();
}

bool Session::start_replay(const std::string& path, const FlightOptions& options, Diagnostic* problem) {
    auto replay = std::make_shared<FlightReplay>();
    if (!replay->open(path, options, problem)) return false;
    for (const Diagnostic& d : replay->warnings()) messages_.push_back(d.text());
    messages_changed();
    replay_ = replay;
    replay_path_ = path;
    replay_stamp_ = stamp_of(path);
    told_flight_changed_ = false;
    sim_kept_.set_driver(replay_);
    if (panel_) {
        panel_->sim().set_driver(replay_);
        replay_->apply(panel_->sim());
    }
    changed();
    return true;
}

std::string Session::flight_changed_message() const {
    return "the flight " + replay_path_ +
           " changed on disk: the replay goes on with the flight as it was read (start the server again to read it anew)";
}

bool Session::seek(double seconds) {
    if (!replay_) return false;
    // Within the flight: past its last row there is nothing to replay.
    const int64_t updates = flight_updates(std::clamp(seconds, 0.0, std::max(0.0, replay_->duration())));
    if (recording()) recorder_->seek(updates);
    replay_->seek(updates);
    if (panel_) replay_->apply(panel_->sim());
    changed();
    return true;
}

bool Session::set_recording(bool on) {
    if (!on) {
        if (recording()) {
            const Image screen = render_screen(*panel_, render_options_for(*panel_, night_));
            recorder_->finish(night_, pixel_hash(screen));
        }
        changed();
        return true;
    }
    if (!panel_) return false;
    // The recording starts with nothing pressed and with the gauges as a
    // fresh host's stand: started afresh and shown.
    waiting_move_.reset();
    if (panel_->pressed_gauge()) panel_->release(0, 0);
    panel_->restart_gauges();
    panel_->refresh_gauges();
    RecordingStart start;
    start.panel_path = absolute_path(panel_path_);
    start.night = night_;
    start.replay = replay_.get();
    if (replay_) start.replay_path = absolute_path(replay_->path());
    recorder_ = std::make_unique<ScenarioRecorder>(*panel_, start);
    told_recording_full_ = false;
    ++recording_serial_;
    changed();
    return true;
}

std::string Session::recording_text(const std::string& folder) const {
    if (!recorder_) return "";
    if (folder.empty()) return recorder_->text();
    const std::filesystem::path base = absolute_path(folder);
    return recorder_->text([&](const std::string& path) {
        // From /work/tests, /work/panels/a.cfg becomes ../panels/a.cfg. When no relative form
        // exists, as between two drives, the result is empty and the absolute path stays.
        std::string relative = std::filesystem::path(path).lexically_relative(base).generic_string();
        return relative.empty() ? path : relative;
    });
}

std::shared_ptr<const std::string> Session::recording_body(const std::string& folder) {
    if (!recorder_) return std::make_shared<const std::string>();
    const RecordingBodyKey key{recording_serial_, recorder_->bytes(), recorder_->total_updates(), recorder_->finished(),
                               folder};
    if (!recording_body_ || !(key == recording_body_key_)) {
        recording_body_.reset();  // the old copy goes before the new one is made
        recording_body_ = std::make_shared<const std::string>(recording_text(folder));
        recording_body_key_ = key;
    }
    return recording_body_;
}

bool Session::mark(const std::vector<std::string>& gauges, double tolerance_deg, std::string* error) {
    if (!recording() || !panel_) {
        *error = "not recording: Record first";
        return false;
    }
    bool ok = recorder_->mark(*panel_, gauges, tolerance_deg, error);
    changed();
    return ok;
}

std::vector<HostAction> Session::apply_move(const WaitingMove& m) {
    moved_this_tick_ = true;
    if (recording()) {
        // Recorded in screen pixels, as `move to` takes them.
        const PIXPOINT o = m.window < 0 ? PIXPOINT{0, 0} : panel_->screen_origin(m.window);
        recorder_->move(m.x + o.x, m.y + o.y);
    }
    return panel_->pointer(m.window, PointerAction::Move, m.x, m.y).actions;
}

std::vector<HostAction> Session::take_waiting_move() {
    if (!waiting_move_) return {};
    WaitingMove m = *waiting_move_;
    waiting_move_.reset();
    if (panel_ && panel_->pressed_gauge()) return apply_move(m);
    return {};
}

PointerAnswer Session::pointer(int x, int y, PointerAction action, int window) {
    PointerAnswer answer;
    if (!panel_) return answer;
    // window: a window's own pixels (a page of that window alone).
    int index = -1;
    if (window >= 0) {
        index = panel_->window_index(window);
        if (index < 0) return answer;
    }
    const PIXPOINT o = index < 0 ? PIXPOINT{0, 0} : panel_->screen_origin(index);
    const int screen_x = x + o.x, screen_y = y + o.y;  // as a recording writes them
    PointerHit hit;
    if (action == PointerAction::Move) {
        // A move without a press does nothing; of the rest, one per tick.
        if (panel_->pressed_gauge() && moved_this_tick_) {
            waiting_move_ = WaitingMove{index, x, y};
            hit = panel_->hit(index, x, y);
        } else if (panel_->pressed_gauge()) {
            moved_this_tick_ = true;
            if (recording()) recorder_->move(screen_x, screen_y);
            hit = panel_->pointer(index, PointerAction::Move, x, y);
        } else {
            hit = panel_->hit(index, x, y);
        }
        answer.actions = std::move(hit.actions);
    } else {
        answer.actions = take_waiting_move();
        if (action == PointerAction::Press) {
            // A recording presses at the screen pixel: from a window's page,
            // its note names what the screen has there.
            PointerHit on_screen;
            if (recording() && index >= 0) on_screen = panel_->hit(-1, screen_x, screen_y);
            hit = panel_->pointer(index, PointerAction::Press, x, y);
            const PointerHit& noted = index < 0 ? hit : on_screen;
            if (recording()) recorder_->press(*panel_, screen_x, screen_y, noted.gauge, noted.gauge_x, noted.gauge_y);
            held_ticks_ = 0;
        } else if (panel_->pressed_gauge()) {
            if (recording()) recorder_->release(screen_x, screen_y);
            hit = panel_->pointer(index, PointerAction::Release, x, y);
        } else {
            hit = panel_->hit(index, x, y);
        }
        for (HostAction& h : hit.actions) answer.actions.push_back(std::move(h));
    }
    if (hit.gauge) {
        answer.gauge = hit.gauge->name;
        answer.gauge_x = hit.gauge_x;
        answer.gauge_y = hit.gauge_y;
        answer.tooltip = hit.mouse.tooltip;
    }
    answer.cursor = hit.cursor;
    if (panel_->pressed_child()) answer.pressed = panel_->pressed_gauge()->name;
    // What the pointer did shows with the next update: the server runs it
    // now rather than at its time. Linked, its events show once the
    // simulator's values come back (link_values_came), and the one early
    // update is kept for them.
    if (!answer.actions.empty() && !paused_ && !live_) early_tick_ = true;
    changed();
    return answer;
}

// Reading the wish also clears it, so one pointer action brings one early tick.
bool Session::take_early_tick() {
    const bool wanted = early_tick_;
    early_tick_ = false;
    return wanted;
}

// Hashes what the picture depends on, not the variables behind it: a value that moves no needle
// leaves the hash, and so frame_, as it was. generation_ stands for a new load or screen size.
uint64_t Session::screen_signature() const {
    Signature s;
    s.add(generation_);
    s.add(night_);
    if (!panel_) return s.h;
    // Taken as on or off, so any two values other than zero give the same hash.
    s.add(panel_->sim().get(kVarPanelLights) != 0);
    for (const PanelWindow& w : panel_->windows()) s.add(w.visible);
    for (const auto& g : panel_->instances())
        for (const ElementState& e : g->elements) {
            s.add(e.drawn);
            s.add(e.angle_deg);
            s.add(e.icon_state);
            s.add(e.icon_has_bitmap);
            s.add(e.offset_x);
            s.add(e.offset_y);
            s.add(e.text);
            s.add(e.hilite_first);
            s.add(e.hilite_last);
        }
    return s.h;
}

uint64_t Session::page_signature() const {
    Signature s;
    s.add(screen_signature_);
    s.add(history_.serial());
    s.add(history_.dirty());
    s.add(changed_on_disk_);
    s.add(paused_);
    s.add(speed_);
    s.add(updates_);
    for (const std::string& m : messages_) s.add(m);
    if (!panel_) return s.h;
    const SimState& sim = panel_->sim();
    for (const auto& [token, value] : sim.variables()) {
        s.add(token);
        s.add(value);
    }
    for (int key : sim.failures()) s.add(key);
    s.add(sim.selection());
    // The newest event, not only the count: a bounded log stops growing.
    const auto& log = sim.event_log();
    s.add(log.size());
    if (!log.empty()) {
        s.add(log.back().id);
        s.add(log.back().value);
        s.add(log.back().effect);
    }
    s.add(panel_->pressed_gauge());
    for (int token : sim.held_tokens()) s.add(token);
    s.add(recording());
    if (recorder_) {
        s.add(recorder_->actions());
        s.add(recorder_->marks());
        s.add(recorder_->finished());
        s.add(recorder_->full());
    }
    if (replay_) s.add(replay_->position());
    return s.h;
}

void Session::changed() {
    // A recording that fills up says so once, where the page shows messages.
    if (recorder_ && recorder_->full() && !told_recording_full_) {
        messages_.push_back(recording_full_message());
        messages_changed();
        told_recording_full_ = true;
    }
    uint64_t screen = screen_signature();
    if (screen != screen_signature_) {
        screen_signature_ = screen;
        ++frame_;
    }
    uint64_t page = page_signature();
    if (page != page_signature_) {
        page_signature_ = page;
        ++revision_;
    }
}

const std::vector<uint8_t>& Session::screen_png() {
    // Rendered and encoded once per frame_, however many ask. Without a panel the last picture is
    // returned, or empty bytes if there was none.
    if (panel_ && png_frame_ != frame_) {
        RenderOptions options = render_options_for(*panel_, night_);
        png_ = encode_png(render_screen(*panel_, options));
        png_frame_ = frame_;
    }
    return png_;
}

std::shared_ptr<const std::string> Session::screen_png_body() {
    const std::vector<uint8_t>& png = screen_png();
    if (!png_body_ || png_body_frame_ != png_frame_ || png_body_->size() != png.size()) {
        png_body_.reset();
        png_body_ = std::make_shared<const std::string>(png.begin(), png.end());
        png_body_frame_ = png_frame_;
    }
    return png_body_;
}

// Precondition: a panel is loaded, since panel_ is used directly.
Json Session::state() const { return describe_state_with_warnings(*panel_, -1); }

const PageView& Session::page_view() const {
    // Built once per load (and screen), for every page and view.
    if (!page_view_ || page_view_generation_ != generation_ || page_view_loaded_ != (panel_ != nullptr)) {
        page_view_ = std::make_unique<PageView>(panel_.get(), generation_, panel_path_);
        // The window sections no title reaches, so that a page asked for one says why it is not there.
        Json not_created = Json::array();
        for (const PanelWindowConfig& w : source_.config().not_created) {
            Json o = Json::object();
            o.set("number", w.number);
            o.set("section", w.section);
            o.set("why", "not created: " + source_.config().not_created_why);
            not_created.push(o);
        }
        page_view_->describe("not_created", not_created);
        page_view_generation_ = generation_;
        page_view_loaded_ = panel_ != nullptr;
    }
    return *page_view_;
}

const Json& Session::description() const { return page_view().description(); }

void Session::messages_changed() {
    ++messages_serial_;
    message_warnings_ = 0;
    for (const std::string& m : messages_) message_warnings_ += m.find(" warning: ") != std::string::npos;
}

Json Session::live() const {
    Json j = Json::object();
    j.set("revision", revision_);
    j.set("frame", frame_);
    j.set("generation", generation_);
    j.set("loaded", panel_ != nullptr);
    j.set("paused", paused_);
    j.set("speed", speed_);
    j.set("night", night_);
    j.set("updates", updates_);
    Json messages = Json::object();
    messages.set("count", static_cast<uint64_t>(messages_.size()));
    messages.set("warnings", message_warnings_);
    messages.set("serial", messages_serial_);
    j.set("messages", messages);
    j.set("edit", edit_status());
    Json recording = Json::object();
    recording.set("on", this->recording());
    recording.set("kept", recorder_ != nullptr);  // a recording to fetch
    recording.set("actions", static_cast<uint64_t>(recorder_ ? recorder_->actions() : 0));
    recording.set("marks", static_cast<uint64_t>(recorder_ ? recorder_->marks() : 0));
    recording.set("updates", recorder_ ? recorder_->total_updates() : 0);
    recording.set("full", recorder_ != nullptr && recorder_->full());
    j.set("recording", recording);
    if (replay_) {
        Json r = Json::object();
        r.set("file", file_name(replay_->path()));
        r.set("rows", replay_->rows());
        r.set("seconds", flight_seconds(replay_->position()));  // into the flight
        r.set("duration", replay_->duration());
        r.set("interpolate", replay_->options().interpolate);
        j.set("replay", r);
    } else {
        j.set("replay", nullptr);
    }
    if (live_) {
        const SourceStatus s = live_->status();
        Json link = Json::object();
        link.set("state", s.state);
        link.set("address", s.address);
        link.set("data_per_second", s.data_per_second);
        link.set("lost_since", s.state == "lost" ? Json(s.lost_since) : Json());
        link.set("title", s.title);
        link.set("problem", s.problem);
        j.set("link", link);
    }
    if (!panel_) return j;
    std::vector<int> replayed;
    if (replay_) replayed = replay_->tokens();
    page_view().add_live(*panel_, replayed, &j);
    return j;
}

}  // namespace gh
