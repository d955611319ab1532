#include "serve/session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/paths.h"
#include "describe/describe.h"
#include "draw/png.h"
#include "draw/render.h"
#include "os/files.h"
#include "os/library.h"
#include "os/process.h"
#include "panel/gauge_uses.h"
#include "sim/sim_state.h"

namespace gh {
namespace {

// FNV-1a over the bytes of what the page shows.
struct Signature {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void add(const T& v) {
        bytes(&v, sizeof v);
    }
    void add(const std::string& s) {
        add(s.size());
        bytes(s.data(), s.size());
    }
};

FileStamp stamp_of(const std::string& path) {
    namespace fs = std::filesystem;
    std::string prefix;
    fs::path p = fs::path(folder_to_list(folder_of(path), &prefix)) / file_name(path);
    std::error_code ec;
    FileStamp s;
    if (!fs::is_regular_file(p, ec)) return s;
    auto time = fs::last_write_time(p, ec);
    if (ec) return s;
    s.exists = true;
    s.stamp = static_cast<int64_t>(time.time_since_epoch().count());
    s.size = static_cast<uint64_t>(fs::file_size(p, ec));
    return s;
}

const char* kind_of_flag(uint32_t bit) {
    switch (bit) {
        case MOUSE_LEFTSINGLE: return "leftsingle";
        case MOUSE_LEFTDRAG: return "leftdrag";
        case MOUSE_LEFTRELEASE: return "leftrelease";
        case MOUSE_DOWN_REPEAT: return "down_repeat";
        case MOUSE_MOVE: return "move";
        default: return nullptr;
    }
}

Json pair_json(int a, int b) {
    Json j = Json::array();
    j.push(a);
    j.push(b);
    return j;
}

const ModuleBitmap* bitmap_of(const GaugeInstance& g, ID id) {
    return id >= 0 ? g.module->bitmap(static_cast<uint32_t>(id)) : nullptr;
}

// A path as a recording names it: absolute, in forward slashes.
std::string absolute_path(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().generic_string();
}

}  // namespace

Session::Session(std::string panel_path, std::vector<std::string> gauge_dirs)
    : panel_path_(std::move(panel_path)), gauge_dirs_(std::move(gauge_dirs)) {
    if (gauge_dirs_.empty()) gauge_dirs_ = Panel::default_gauge_dirs();
    namespace fs = std::filesystem;
    std::error_code ec;
    static int sessions = 0;
    fs::path folder = fs::temp_directory_path(ec) /
                      ("gaugehost-serve-" + std::to_string(process_id()) + "-" + std::to_string(++sessions));
    fs::remove_all(folder, ec);
    if (fs::create_directories(folder, ec)) copies_ = folder.string();
}

Session::~Session() {
    panel_.reset();
    if (!copies_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(copies_, ec);
    }
}

namespace {

// A private copy of a file, made through a temporary file beside it.
bool copy_file_to(const std::string& from, const std::string& to) {
    std::string ignored;
    auto bytes = read_file_bytes(from, &ignored);
    if (!bytes || !make_folder(folder_of(to), &ignored)) return false;
    return write_file_bytes(to, bytes->data(), bytes->size(), nullptr);
}

}  // namespace

std::unique_ptr<Panel> Session::load(const PanelConfig& config, std::string* error, const std::string& reuse,
                                     std::string* folder_used) {
    // Each module runs from a copy in a folder of this load's own, so that
    // the .gau (natively also its .so) stays free to be built anew while the
    // preview runs (Windows locks a loaded DLL's file), and a file rewritten
    // or cut short in place never changes code that is loaded. `reuse`: the
    // folder of an earlier load, whose copies are taken again as they are.
    modules_.clear();
    auto panel = std::make_unique<Panel>();
    for (const std::string& dir : gauge_dirs_) panel->add_gauge_dir(dir);
    panel->set_screen(screen_);
    std::string folder = reuse;
    if (folder.empty() && !copies_.empty()) folder = copies_ + "/load-" + std::to_string(++loads_);
    const std::string native = native_module_dir();
    const std::string native_copies = folder.empty() || native.empty() ? "" : folder + "/native";
    names_.clear();
    for (const PanelWindowConfig& w : config.windows)
        for (const GaugePlacement& p : w.gauges) {
            // The module the panel would load, found the way it finds it.
            auto [path, dir] = panel->module_file(p.module, config.folder);
            if (path.empty() || std::find(modules_.begin(), modules_.end(), path) != modules_.end()) continue;
            modules_.push_back(path);
            // The copy keeps the file's own name and subfolder, so the panel
            // finds it first under the same name; a name that climbs out of
            // its folder ("..") runs from where it is.
            std::string relative = path.substr(dir.size() + 1);
            if (folder.empty() || ("/" + relative + "/").find("/../") != std::string::npos) continue;
            std::string copy = folder + "/" + relative;
            if (reuse.empty()) copy_file_to(path, copy);
            names_.push_back({copy, path});
            if (native_copies.empty()) continue;
            std::string code = find_file_nocase(native, file_name(native_code_path(path, native)));
            if (code.empty()) continue;
            std::string code_copy = native_copies + "/" + file_name(code);
            if (reuse.empty()) copy_file_to(code, code_copy);
            names_.push_back({code_copy, code});
        }
    if (!folder.empty()) names_.push_back({native_copies, native});
    if (!folder.empty()) panel->search_first(folder, native_copies);
    bool loaded = panel->load(config, error);
    if (!loaded) {
        *error = user_names(*error);
        return nullptr;
    }
    *folder_used = folder;
    return panel;
}

std::string Session::user_names(std::string text) const {
    // The copies by the names of the files they were made from, the longest first.
    for (const auto& [copy, original] : names_) {
        if (copy.empty()) continue;
        for (size_t at = 0; (at = text.find(copy, at)) != std::string::npos; at += original.size())
            text.replace(at, copy.size(), original);
    }
    // A list of the folders searched leaves out the copies' own.
    for (size_t at; !copies_.empty() && (at = text.find(" " + copies_)) != std::string::npos;) {
        size_t end = text.find_first_of(" ),;", at + 1);
        text.erase(at, (end == std::string::npos ? text.size() : end) - at);
    }
    return text;
}

void Session::forget_loads_but(const std::string& keep) {
    // Folders of loads that no panel runs from any more.
    if (copies_.empty()) return;
    std::error_code ec;
    std::vector<std::filesystem::path> old;
    for (auto it = std::filesystem::directory_iterator(copies_, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        if (it->path().string() != keep) old.push_back(it->path());
    for (const auto& path : old) std::filesystem::remove_all(path, ec);
}

bool Session::open(std::string* error) {
    std::string why;
    auto bytes = read_file_bytes(panel_path_, &why, kMaxPanelFileBytes);
    if (!bytes) {
        read_panel_file(panel_path_, error);  // says why
        return false;
    }
    history_.start(std::string(bytes->begin(), bytes->end()));
    auto config = parse_panel_text(history_.text(), panel_path_, error);
    if (!config) return false;
    std::string folder;
    auto panel = load(*config, error, "", &folder);
    if (!panel) return false;
    sim_kept_ = panel->sim();
    adopt(std::move(panel), *config, folder);
    shown_serial_ = history_.serial();
    return true;
}

void Session::adopt(std::unique_ptr<Panel> fresh, const PanelConfig& config, const std::string& folder) {
    // What the load skipped or guessed stays on the page until the file is
    // put right.
    messages_.clear();
    for (const Diagnostic& d : fresh->diagnostics()) messages_.push_back(user_names(d.text()));
    fresh->sim() = sim_kept_;
    if (panel_ == nullptr && recording() && generation_ > 0)
        recorder_->comment("the panel was loaded anew here (a file changed on disk): its gauges started afresh");
    panel_ = std::move(fresh);
    last_good_ = config;
    good_folder_ = folder;
    forget_loads_but(good_folder_);
    held_ticks_ = 0;
    ++generation_;
    run_updates(1);  // every element shows its value
    watch(config);
    changed();
}

void Session::watch(const PanelConfig& config) {
    std::vector<WatchedFile> files;
    auto add = [&](const std::string& path, bool module) {
        for (const WatchedFile& f : files)
            if (f.path == path) return;
        // A file already watched keeps the stamp it had before this load, so
        // that a change made while loading still counts.
        for (const WatchedFile& f : watched_)
            if (f.path == path) {
                files.push_back(f);
                return;
            }
        WatchedFile f;
        f.path = path;
        f.module = module;
        f.seen = stamp_of(path);
        files.push_back(f);
    };
    add(config.path, false);
    for (const std::string& alias : config.alias_files) add(alias, false);
    for (const PanelWindowConfig& w : config.windows)
        if (!w.file_path.empty()) add(w.file_path, false);
    for (const std::string& module : modules_) {
        add(module, true);
        if (std::string code = native_code_path(module); !code.empty()) add(code, true);
    }
    watched_ = std::move(files);
}

void Session::refresh_panel_stamp() {
    // The file as this session wrote it is no change from outside.
    for (WatchedFile& f : watched_)
        if (f.path == panel_path_) {
            f.seen = stamp_of(f.path);
            f.pending = false;
        }
}

void Session::watch_files() {
    // A file counts as changed once it looks the same on two looks in a
    // row: one still being written (or copied) waits for the next look.
    bool changed_on_disk = false, settled = true;
    for (WatchedFile& f : watched_) {
        FileStamp s = stamp_of(f.path);
        if (s == f.seen) {
            f.pending = false;
            continue;
        }
        changed_on_disk = true;
        if (!f.pending || !(s == f.pending_stamp)) {
            f.pending = true;
            f.pending_stamp = s;
            settled = false;
        }
    }
    if (!changed_on_disk || !settled) return;
    for (WatchedFile& f : watched_)
        if (f.pending) {
            if (f.module) catalog_.reset();  // the gauge picker reads the modules anew
            f.seen = f.pending_stamp;
            f.pending = false;
        }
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
    show_text();
}

void Session::show_text() {
    std::string error;
    auto config = parse_panel_text(history_.text(), panel_path_, &error);
    if (!config) {
        messages_ = {error, panel_ ? "the panel stays as it was" : "no panel is loaded"};
        changed();
        return;
    }
    // The old panel goes first, so that its modules are unloaded. What the
    // user changed stays: the sim state, and each window opened or closed,
    // unless the file now says otherwise for it.
    struct WindowRecord {
        int number;  // by its section: two windows may share one ident
        bool vcockpit;
        bool visible, file_visible;
    };
    std::vector<WindowRecord> windows;
    if (panel_) {
        sim_kept_ = panel_->sim();
        for (const PanelWindow& w : panel_->windows())
            windows.push_back({w.number, w.vcockpit(), w.visible, w.config.visible});
    }
    panel_.reset();
    auto load_keeping_windows = [&](const PanelConfig& c, std::string* why, const std::string& reuse, std::string* folder) {
        auto p = load(c, why, reuse, folder);
        if (p)
            for (PanelWindow& w : p->windows())
                for (const WindowRecord& r : windows)
                    if (r.number == w.number && r.vcockpit == w.vcockpit() && r.file_visible == w.config.visible)
                        w.visible = r.visible;
        return p;
    };

    std::string folder;
    if (auto fresh = load_keeping_windows(*config, &error, "", &folder)) {
        adopt(std::move(fresh), *config, folder);
        shown_serial_ = history_.serial();
        return;
    }
    std::vector<std::string> messages = {error};
    // The last good panel comes back with the modules it ran, from their copies.
    std::string again;
    std::unique_ptr<Panel> good =
        last_good_ ? load_keeping_windows(*last_good_, &again, good_folder_, &folder) : nullptr;
    if (good) {
        PanelConfig good_config = *last_good_;
        adopt(std::move(good), good_config, folder);
        messages.push_back("the last good panel stays");
    } else {
        forget_loads_but(good_folder_);
        if (!again.empty()) messages.push_back(again);
        messages.push_back("no panel is loaded");
    }
    // Whatever the new file names is watched too: adding a missing
    // background should bring the next try.
    for (const PanelWindowConfig& w : config->windows) {
        if (w.file_path.empty()) continue;
        bool known = false;
        for (const WatchedFile& f : watched_) known = known || f.path == w.file_path;
        if (!known) {
            WatchedFile f;
            f.path = w.file_path;
            f.seen = stamp_of(w.file_path);
            watched_.push_back(f);
        }
    }
    messages_ = messages;
    changed();
}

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

void Session::step(int updates) {
    run_updates(updates);
    changed();
}

void Session::set_paused(bool on) {
    paused_ = on;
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
        if (recording()) recorder_->set(token, value);
        panel_->sim().hold(token, value);
    }
    changed();
}

void Session::release_variable(int token) {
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

EventRecord Session::perform_event(uint32_t id, int32_t value) {
    EventRecord r{id, value, "no panel is loaded"};
    if (panel_) {
        if (recording()) recorder_->event(id, value);
        r = panel_->sim().perform(id, value);
    }
    changed();
    return r;
}

bool Session::set_window(uint32_t ident, bool open) {
    if (!panel_) return false;
    const PanelWindow* w = panel_->window_by_ident(ident);
    if (!w) return false;
    if (recording()) recorder_->window(std::to_string(ident), open);
    if (w->visible != open) panel_->toggle_window(ident);
    changed();
    return true;
}

GaugeInstance* Session::gauge_at(int x, int y, int window, int* gx, int* gy) const {
    // x, y in screen pixels; window: the index of the window they are in, or
    // -1 for the topmost open one there.
    if (window < 0) {
        return panel_->instance_at_screen(x, y, gx, gy);
    }
    // A page of the window alone: its gauges, open on the screen or not.
    PIXPOINT o = panel_->screen_origin(window);
    const int wx = x - o.x, wy = y - o.y;
    const PanelWindow& w = panel_->windows()[static_cast<size_t>(window)];
    if (wx < 0 || wy < 0 || wx >= w.width || wy >= w.height) return nullptr;
    return panel_->instance_at(window, wx, wy, gx, gy, true);
}

bool Session::has_window(int number) const { return panel_ && panel_->window_index(number) >= 0; }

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

bool Session::set_window_section(int number, bool open) {
    if (!panel_) return false;
    const int index = panel_->window_index(number);
    if (index < 0) return false;
    PanelWindow& w = panel_->windows()[static_cast<size_t>(index)];
    // A recording names the window as scenarios do: by its ident, or by this
    // section where another window has the same ident.
    if (recording() && w.visible != open) recorder_->window(panel_->window_reference(w), open);
    w.visible = open;
    changed();
    return true;
}

void Session::set_screen(const std::optional<ScreenSize>& screen) {
    screen_ = screen;
    if (panel_) panel_->set_screen(screen);
    ++generation_;  // the page reads the windows' and gauges' places anew
    changed();
}

bool Session::start_replay(const std::string& path, const FlightOptions& options, Diagnostic* problem) {
    auto replay = std::make_shared<FlightReplay>();
    if (!replay->open(path, options, problem)) return false;
    for (const Diagnostic& d : replay->warnings()) messages_.push_back(d.text());
    replay_ = replay;
    sim_kept_.set_driver(replay_);
    if (panel_) {
        panel_->sim().set_driver(replay_);
        replay_->apply(panel_->sim());
    }
    changed();
    return true;
}

bool Session::seek(double seconds) {
    if (!replay_) return false;
    const int64_t updates = flight_updates(seconds);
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
    changed();
    return true;
}

std::string Session::recording_text(const std::string& folder) const {
    if (!recorder_) return "";
    if (folder.empty()) return recorder_->text();
    const std::filesystem::path base = absolute_path(folder);
    return recorder_->text([&](const std::string& path) {
        std::string relative = std::filesystem::path(path).lexically_relative(base).generic_string();
        return relative.empty() ? path : relative;
    });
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

void Session::apply_move(int x, int y) {
    moved_this_tick_ = true;
    if (recording()) recorder_->move(x, y);
    last_move_actions_ = panel_->move_to(x, y);
}

void Session::take_waiting_move() {
    if (!waiting_move_) return;
    auto [x, y] = *waiting_move_;
    waiting_move_.reset();
    if (panel_ && panel_->pressed_gauge()) apply_move(x, y);
}

PointerAnswer Session::pointer(int x, int y, PointerAction action, int window) {
    PointerAnswer answer;
    if (!panel_) return answer;
    // A window's own pixels (a page of that window alone) as screen pixels.
    int index = -1;
    if (window >= 0) {
        index = panel_->window_index(window);
        if (index < 0) return answer;
        PIXPOINT o = panel_->screen_origin(index);
        x += o.x;
        y += o.y;
    }
    if (action == PointerAction::Move) {
        // A move without a press does nothing; of the rest, one per tick.
        if (panel_->pressed_gauge()) {
            if (moved_this_tick_) {
                waiting_move_ = {x, y};
            } else {
                apply_move(x, y);
                answer.actions = std::move(last_move_actions_);
            }
        }
    } else {
        last_move_actions_.clear();
        take_waiting_move();
        answer.actions = std::move(last_move_actions_);
        std::vector<HostAction> more;
        if (action == PointerAction::Press) {
            if (recording()) recorder_->press(*panel_, x, y);
            if (index < 0) {
                more = panel_->press_at(x, y);
            } else {
                // The window's own gauges, open on the screen or not.
                if (panel_->pressed_gauge()) more = panel_->release(0, 0);
                int gx = 0, gy = 0;
                if (GaugeInstance* g = gauge_at(x, y, index, &gx, &gy))
                    for (HostAction& h : panel_->press(*g, gx, gy)) more.push_back(std::move(h));
            }
            held_ticks_ = 0;
        } else if (panel_->pressed_gauge()) {
            if (recording()) recorder_->release(x, y);
            more = panel_->release_at(x, y);
        }
        for (HostAction& h : more) answer.actions.push_back(std::move(h));
    }
    // What lies under the pointer now.
    int hx = 0, hy = 0;
    if (GaugeInstance* g = gauge_at(x, y, index, &hx, &hy)) {
        MouseHit hit = hit_test(g->mouse, hx, hy);
        answer.gauge = g->name;
        answer.gauge_x = hx;
        answer.gauge_y = hy;
        answer.tooltip = hit.tooltip;
        answer.cursor = hit.cursor;
    }
    if (const MouseChild* child = panel_->pressed_child()) {
        answer.cursor = child->rect->cursor;
        answer.pressed = panel_->pressed_gauge()->name;
    }
    // What the pointer did shows with the next update: the server runs it
    // now rather than at its time.
    if (!answer.actions.empty() && !paused_) early_tick_ = true;
    changed();
    return answer;
}

bool Session::take_early_tick() {
    const bool wanted = early_tick_;
    early_tick_ = false;
    return wanted;
}

uint64_t Session::screen_signature() const {
    Signature s;
    s.add(generation_);
    s.add(night_);
    if (!panel_) return s.h;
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
    }
    if (replay_) s.add(replay_->position());
    return s.h;
}

void Session::changed() {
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
    if (panel_ && png_frame_ != frame_) {
        RenderOptions options = render_options_for(*panel_, night_);
        png_ = encode_png(render_screen(*panel_, options));
        png_frame_ = frame_;
    }
    return png_;
}

Json Session::state() const { return describe_state_with_warnings(*panel_, -1); }

std::vector<int> Session::tokens_read() const {
    std::vector<int> tokens;
    if (!panel_) return tokens;
    for (const auto& g : panel_->instances())
        for (const ElementState& e : g->elements)
            for (int t : element_variables(*e.element))
                if (std::find(tokens.begin(), tokens.end(), t) == tokens.end()) tokens.push_back(t);
    return tokens;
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
    Json messages = Json::array();
    for (const std::string& m : messages_) messages.push(m);
    j.set("messages", messages);
    j.set("edit", edit_status());
    Json recording = Json::object();
    recording.set("on", this->recording());
    recording.set("kept", recorder_ != nullptr);  // a recording to fetch
    recording.set("actions", static_cast<uint64_t>(recorder_ ? recorder_->actions() : 0));
    recording.set("marks", static_cast<uint64_t>(recorder_ ? recorder_->marks() : 0));
    recording.set("updates", recorder_ ? recorder_->total_updates() : 0);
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
    if (!panel_) return j;
    const SimState& sim = panel_->sim();
    Json held = Json::array();
    for (int token : sim.held_tokens())
        if (!(replay_ && replay_->drives(token))) held.push(token);
    j.set("held", held);
    Json replayed = Json::array();
    if (replay_)
        for (int token : replay_->tokens()) replayed.push(token);
    j.set("replayed", replayed);
    j.set("pressed", panel_->pressed_gauge() ? Json(panel_->pressed_gauge()->name) : Json(nullptr));
    j.set("selection", sim.selection());
    Json failures = Json::array();
    for (int key : sim.failures()) failures.push(key);
    j.set("failures", failures);
    Json windows = Json::array();
    for (const PanelWindow& w : panel_->windows()) {
        if (w.vcockpit()) continue;
        Json wj = Json::object();
        wj.set("number", w.number);
        wj.set("ident", w.ident);
        wj.set("visible", w.visible);
        windows.push(wj);
    }
    j.set("windows", windows);
    Json variables = Json::object();
    for (int token : tokens_read()) variables.set(std::to_string(token), sim.get(token));
    variables.set(std::to_string(kVarPanelLights), sim.get(kVarPanelLights));
    j.set("variables", variables);
    const auto& log = sim.event_log();  // only its newest entries are read
    size_t first = log.size() > static_cast<size_t>(kNewestEvents) ? log.size() - kNewestEvents : 0;
    Json events = Json::array();
    for (size_t i = log.size(); i-- > first;) {  // newest first
        const EventRecord& r = log[i];
        Json e = Json::object();
        e.set("number", static_cast<uint64_t>(i + 1));
        e.set("id", r.id);
        e.set("value", r.value);
        e.set("effect", r.effect);
        events.push(e);
    }
    j.set("events", events);
    j.set("event_count", static_cast<uint64_t>(log.size()));
    return j;
}

Json Session::description() const {
    Json j = Json::object();
    j.set("generation", generation_);
    j.set("panel", panel_path_);
    if (!panel_) return j;
    const Panel& panel = *panel_;
    Json screen = Json::object();
    screen.set("width", panel.screen().width);
    screen.set("height", panel.screen().height);
    screen.set("given", panel.screen_given().has_value());
    j.set("screen", screen);

    // The 2D windows; the sections of the virtual cockpit are no windows of the screen.
    Json windows = Json::array();
    for (size_t i = 0; i < panel.windows().size(); ++i) {
        const PanelWindow& w = panel.windows()[i];
        if (w.vcockpit()) continue;
        PIXPOINT o = panel.screen_origin(static_cast<int>(i));
        Json wj = Json::object();
        wj.set("number", w.number);
        wj.set("section", w.config.label());
        wj.set("ident", w.ident);
        wj.set("title", w.config.title);
        wj.set("main", static_cast<int>(i) == panel.main_window());
        wj.set("box", describe_box(o.x, o.y, w.width, w.height));
        windows.push(wj);
    }
    j.set("windows", windows);

    // Variables the placed gauges read, in the order of the host's table,
    // then any the host gives no meaning.
    std::vector<int> tokens = tokens_read();
    std::vector<int> ordered;
    for (const HostVariable& v : host_variables())
        for (int t : tokens)
            if (t == v.token) ordered.push_back(t);
    for (int t : tokens)
        if (!find_variable(t)) ordered.push_back(t);
    if (std::find(ordered.begin(), ordered.end(), static_cast<int>(kVarPanelLights)) == ordered.end())
        ordered.push_back(kVarPanelLights);
    Json variables = Json::array();
    for (int token : ordered) {
        const HostVariable* v = find_variable(token);
        Json vj = Json::object();
        vj.set("token", token);
        vj.set("name", v ? v->name : ("token_" + std::to_string(token)).c_str());
        vj.set("unit", v ? v->unit : "");
        vj.set("meaning", v ? v->meaning : "a variable this host gives no meaning (reads 0 until set)");
        // A token the host gives no meaning: 0 to 100 in any step.
        vj.set("low", v ? v->low : 0);
        vj.set("high", v ? v->high : 100);
        vj.set("step", v ? v->step : 0);
        Json readers = Json::array();
        for (const auto& g : panel.instances()) {
            bool reads = false;
            for (const ElementState& e : g->elements) {
                const std::vector<int> mine = element_variables(*e.element);
                reads = reads || std::find(mine.begin(), mine.end(), token) != mine.end();
            }
            if (reads) readers.push(g->name);
        }
        vj.set("read_by", readers);
        variables.push(vj);
    }
    j.set("variables", variables);
    // What the page's own controls stand for: the variable of its panel
    // lights switch, and the CSS cursor of each cursor a mouse box names.
    j.set("panel_lights_token", kVarPanelLights);
    Json cursors = Json::object();
    for (const CursorRow& c : cursor_rows()) {
        Json cj = Json::object();
        cj.set("css", c.css);
        cj.set("pressed", c.css_pressed);
        cursors.set(c.name, cj);
    }
    j.set("cursors", cursors);

    // Failure keys: the host's, then any other an element names.
    std::vector<int> keys;
    for (const FailureKeyName& f : failure_key_names()) keys.push_back(f.key);
    for (const auto& g : panel.instances())
        for (const ElementState& e : g->elements)
            for (const FAILURE_RECORD* f = e.element->failure_systems; f && f->key != 0; ++f)
                if (std::find(keys.begin(), keys.end(), static_cast<int>(f->key)) == keys.end())
                    keys.push_back(f->key);
    Json failures = Json::array();
    for (int key : keys) {
        Json fj = Json::object();
        fj.set("key", key);
        const char* name = failure_key_name(key);
        fj.set("name", name ? name : ("key_" + std::to_string(key)).c_str());
        Json acts = Json::array();
        for (const auto& g : panel.instances())
            for (const ElementState& e : g->elements)
                for (const FAILURE_RECORD* f = e.element->failure_systems; f && f->key != 0; ++f)
                    if (f->key == key) acts.push(g->name + " " + element_ref(e));
        fj.set("acts_on", acts);
        failures.push(fj);
    }
    j.set("failures", failures);

    Json selections = Json::array();
    selections.push(0);
    for (int seq : selection_cycle()) selections.push(seq);
    j.set("selections", selections);

    Json events = Json::array();
    for (const EventRow& row : event_table()) {
        Json ej = Json::object();
        ej.set("id", row.id);
        ej.set("name", row.name);
        events.push(ej);
    }
    j.set("events", events);

    Json gauges = Json::array();
    for (size_t index = 0; index < panel.instances().size(); ++index) {
        const GaugeInstance& g = *panel.instances()[index];
        PIXPOINT o = panel.screen_origin(g.window);
        Json gj = Json::object();
        gj.set("index", static_cast<uint64_t>(index));
        gj.set("name", g.name);
        gj.set("window", panel.windows()[g.window].number);
        gj.set("line", g.placement.line);
        gj.set("box", describe_box(o.x + g.px, o.y + g.py, g.pw, g.ph));  // screen pixels
        gj.set("native", pair_json(g.native_w, g.native_h));        // gauge pixels
        Json regions = Json::array();
        for (const MouseRegion& r : g.mouse.regions) {
            Json rj = Json::object();
            rj.set("box", describe_box(r.box.x, r.box.y, r.box.size_x, r.box.size_y));
            rj.set("tooltip", r.help_id);
            const char* text = r.help_id ? help_text(r.help_id) : nullptr;
            rj.set("tooltip_text", text ? Json(text) : Json(nullptr));
            rj.set("parent", r.parent);
            regions.push(rj);
        }
        gj.set("regions", regions);
        Json children = Json::array();
        for (const MouseChild& c : g.mouse.children) {
            const MOUSERECT* rect = c.rect;
            // A child acts only inside its region.
            const PIXBOX& rb = g.mouse.regions[static_cast<size_t>(c.region)].box;
            int x0 = std::max(c.box.x, rb.x), y0 = std::max(c.box.y, rb.y);
            int x1 = std::min(c.box.x + c.box.size_x, rb.x + rb.size_x);
            int y1 = std::min(c.box.y + c.box.size_y, rb.y + rb.size_y);
            Json cj = Json::object();
            cj.set("box", describe_box(c.box.x, c.box.y, c.box.size_x, c.box.size_y));
            cj.set("active", describe_box(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)));
            cj.set("region", c.region);
            cj.set("cursor", cursor_name(rect->cursor));
            Json flags = Json::array();
            for (uint32_t bit = 1; bit; bit <<= 1)
                if ((static_cast<uint32_t>(rect->mouse_flags) & bit) && kind_of_flag(bit)) flags.push(kind_of_flag(bit));
            cj.set("flags", flags);
            if (rect->event_id != 0) {
                cj.set("event", rect->event_id);
                const EventRow* row = find_event(static_cast<uint32_t>(rect->event_id));
                cj.set("event_name", row ? Json(row->name) : Json(nullptr));
            } else {
                cj.set("event", nullptr);
            }
            cj.set("function", rect->mouse_function != nullptr);
            children.push(cj);
        }
        gj.set("children", children);
        Json needles = Json::array();
        Json elements = Json::array();
        for (const ElementState& s : g.elements) {
            const ELEMENT_HEADER* e = s.element;
            if (e->element_type == ELEMENT_TYPE_NEEDLE) {
                auto* n = reinterpret_cast<const ELEMENT_NEEDLE*>(e);
                Json nj = Json::object();
                nj.set("ref", element_ref(s));
                nj.set("pivot", pair_json(e->position.x, e->position.y));
                Json points = Json::array();
                for (UINT32 i = 0; n->nonlinearity_table && i < n->nonlinearity_table_size && i < 64; ++i) {
                    const NONLINEARITY& p = n->nonlinearity_table[i];
                    Json pj = Json::object();
                    pj.set("x", p.pt.x);
                    pj.set("y", p.pt.y);
                    pj.set("value", p.value);
                    points.push(pj);
                }
                nj.set("points", points);
                needles.push(nj);
                continue;
            }
            int w = 0, h = 0;
            if (e->element_type == ELEMENT_TYPE_STRING) {
                auto* str = reinterpret_cast<const ELEMENT_STRING*>(e);
                w = str->box_size.x;
                h = str->box_size.y;
            } else if (const ModuleBitmap* b = bitmap_of(g, e->resource_id)) {
                w = b->width;
                h = b->height;
            }
            Json ej = Json::object();
            ej.set("index", s.index);
            ej.set("ref", element_ref(s));
            ej.set("box", describe_box(e->position.x, e->position.y, w, h));  // a slider's at offset 0
            elements.push(ej);
        }
        gj.set("needles", needles);
        gj.set("elements", elements);
        gauges.push(gj);
    }
    j.set("gauges", gauges);
    return j;
}

}  // namespace gh
