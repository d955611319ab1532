#include "serve/session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/paths.h"
#include "describe/describe.h"
#include "serve/platform.h"
#include "serve/ranges.h"
#include "draw/png.h"
#include "draw/render.h"
#include "module/platform.h"
#include "panel/gauge_uses.h"
#include "panel/sim_state.h"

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

struct FileStamp {
    bool exists = false;
    int64_t stamp = 0;
    uint64_t size = 0;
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

int floor_div(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<int>(q);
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

std::unique_ptr<Panel> Session::load(const PanelConfig& config, std::string* error) {
    // Each module runs from a copy in the session's own folder, so that the
    // .gau stays free to be built anew while the preview runs (Windows locks
    // a loaded DLL's file).
    modules_.clear();
    auto panel = std::make_unique<Panel>();
    for (const std::string& dir : gauge_dirs_) panel->add_gauge_dir(dir);
    std::vector<std::pair<std::string, std::string>> copied;  // copy, original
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
            if (copies_.empty() || ("/" + relative + "/").find("/../") != std::string::npos) continue;
            std::string copy = copies_ + "/" + relative;
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(copy).parent_path(), ec);
            std::string ignored;
            auto bytes = read_file_bytes(path, &ignored);
            if (bytes && write_file_bytes(copy, bytes->data(), bytes->size(), nullptr)) copied.push_back({copy, path});
        }
    if (!copies_.empty()) panel->search_first(copies_);
    if (panel->load(config, error)) return panel;
    // Messages name the modules as the user knows them.
    for (const auto& [copy, original] : copied)
        for (size_t at; (at = error->find(copy)) != std::string::npos;) error->replace(at, copy.size(), original);
    for (size_t at; !copies_.empty() && (at = error->find(" " + copies_)) != std::string::npos;)
        error->erase(at, copies_.size() + 1);
    return nullptr;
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
    auto panel = load(*config, error);
    if (!panel) return false;
    sim_kept_ = panel->sim();
    adopt(std::move(panel), *config);
    shown_serial_ = history_.serial();
    return true;
}

void Session::adopt(std::unique_ptr<Panel> fresh, const PanelConfig& config) {
    // What the load skipped or guessed stays on the page until the file is
    // put right.
    messages_.clear();
    for (const Diagnostic& d : fresh->diagnostics()) messages_.push_back(d.text());
    fresh->sim() = sim_kept_;
    panel_ = std::move(fresh);
    last_good_ = config;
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
        FileStamp s = stamp_of(path);
        files.push_back({path, module, s.exists, s.stamp, s.size});
    };
    add(config.path, false);
    for (const PanelWindowConfig& w : config.windows)
        if (!w.file_path.empty()) add(w.file_path, false);
    for (const std::string& module : modules_) {
        add(module, true);
        std::string native = native_module_dir();
        if (!native.empty()) add(native + "/" + file_stem(module) + ".so", true);
    }
    watched_ = std::move(files);
}

void Session::refresh_panel_stamp() {
    // The file as this session wrote it is no change from outside.
    for (WatchedFile& f : watched_)
        if (f.path == panel_path_) {
            FileStamp s = stamp_of(f.path);
            f.exists = s.exists;
            f.stamp = s.stamp;
            f.size = s.size;
        }
}

void Session::watch_files() {
    bool changed_on_disk = false;
    for (WatchedFile& f : watched_) {
        FileStamp s = stamp_of(f.path);
        if (s.exists != f.exists || s.stamp != f.stamp || s.size != f.size) {
            changed_on_disk = true;
            if (f.module) catalog_.reset();  // the gauge picker reads the modules anew
            f.exists = s.exists;
            f.stamp = s.stamp;
            f.size = s.size;
        }
    }
    if (changed_on_disk) reload();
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
    // The old panel goes first, so that its modules are unloaded and the new
    // ones come from the files on disk. What the user changed stays: the sim
    // state, and each window opened or closed, unless the file now says
    // otherwise for it.
    struct WindowRecord {
        uint32_t ident;
        bool visible, file_visible;
    };
    std::vector<WindowRecord> windows;
    if (panel_) {
        sim_kept_ = panel_->sim();
        for (const PanelWindow& w : panel_->windows()) windows.push_back({w.ident, w.visible, w.config.visible});
    }
    panel_.reset();
    auto load_keeping_windows = [&](const PanelConfig& c, std::string* why) {
        auto p = load(c, why);
        if (p)
            for (PanelWindow& w : p->windows())
                for (const WindowRecord& r : windows)
                    if (r.ident == w.ident && r.file_visible == w.config.visible) w.visible = r.visible;
        return p;
    };

    if (auto fresh = load_keeping_windows(*config, &error)) {
        adopt(std::move(fresh), *config);
        shown_serial_ = history_.serial();
        return;
    }
    std::vector<std::string> messages = {error};
    std::string again;
    std::unique_ptr<Panel> good = last_good_ ? load_keeping_windows(*last_good_, &again) : nullptr;
    if (good) {
        PanelConfig good_config = *last_good_;
        adopt(std::move(good), good_config);
        messages.push_back("the last good panel stays");
    } else {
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
            FileStamp s = stamp_of(w.file_path);
            watched_.push_back({w.file_path, false, s.exists, s.stamp, s.size});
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
    // Nothing here reads the service log; a long-running host keeps it short.
    clear_service_calls();
}

void Session::tick() {
    if (panel_ && panel_->pressed_child()) {
        ++held_ticks_;
        int past = held_ticks_ - kRepeatDelayTicks;
        if (past >= 0 && past % kRepeatEveryTicks == 0) panel_->repeat();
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
    changed();
}

void Session::set_speed(double factor) {
    speed_ = factor;
    changed();
}

void Session::set_night(bool on) {
    night_ = on;
    changed();
}

void Session::set_variable(int token, double value) {
    if (panel_) panel_->sim().set(token, value);
    changed();
}

void Session::set_failure(int key, bool on) {
    if (panel_) {
        if (on)
            panel_->sim().fail(key);
        else
            panel_->sim().restore(key);
    }
    changed();
}

void Session::select(int seq) {
    if (panel_) panel_->sim().select(seq);
    changed();
}

EventRecord Session::perform_event(uint32_t id, int32_t value) {
    EventRecord r{id, value, "no panel is loaded"};
    if (panel_) r = panel_->sim().perform(id, value);
    changed();
    return r;
}

bool Session::set_window(uint32_t ident, bool open) {
    if (!panel_) return false;
    const PanelWindow* w = panel_->window_by_ident(ident);
    if (!w) return false;
    if (w->visible != open) panel_->toggle_window(ident);
    changed();
    return true;
}

GaugeInstance* Session::gauge_at(int x, int y, int* gx, int* gy) const {
    int wx = 0, wy = 0;
    int window = panel_->window_at(x, y, &wx, &wy);
    if (window < 0) return nullptr;
    return panel_->instance_at(window, wx, wy, gx, gy);
}

void Session::to_gauge_pixels(const GaugeInstance& g, int x, int y, int* gx, int* gy) const {
    PIXPOINT o = panel_->screen_origin(g.window);
    *gx = floor_div(static_cast<long long>(x - o.x - g.px) * g.native_w, g.pw);
    *gy = floor_div(static_cast<long long>(y - o.y - g.py) * g.native_h, g.ph);
}

PointerAnswer Session::pointer(int x, int y, PointerAction action) {
    PointerAnswer answer;
    if (!panel_) return answer;
    GaugeInstance* pressed = panel_->pressed_gauge();
    int gx = 0, gy = 0;
    if (action == PointerAction::Press) {
        if (pressed) panel_->release(0, 0);  // a press without its release: the old one ends
        GaugeInstance* g = gauge_at(x, y, &gx, &gy);
        if (g) answer.actions = panel_->press(*g, gx, gy);
        held_ticks_ = 0;
    } else if (pressed) {
        to_gauge_pixels(*pressed, x, y, &gx, &gy);
        answer.actions = action == PointerAction::Move ? panel_->move(gx, gy) : panel_->release(gx, gy);
    }
    // What lies under the pointer now.
    int hx = 0, hy = 0;
    if (GaugeInstance* g = gauge_at(x, y, &hx, &hy)) {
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
    changed();
    return answer;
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
    if (!panel_) return j;
    const SimState& sim = panel_->sim();
    j.set("pressed", panel_->pressed_gauge() ? Json(panel_->pressed_gauge()->name) : Json(nullptr));
    j.set("selection", sim.selection());
    Json failures = Json::array();
    for (int key : sim.failures()) failures.push(key);
    j.set("failures", failures);
    Json windows = Json::array();
    for (const PanelWindow& w : panel_->windows()) {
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
    screen.set("width", panel.windows().empty() ? 0 : panel.windows()[0].width);
    screen.set("height", panel.windows().empty() ? 0 : panel.windows()[0].height);
    j.set("screen", screen);

    Json windows = Json::array();
    for (size_t i = 0; i < panel.windows().size(); ++i) {
        const PanelWindow& w = panel.windows()[i];
        PIXPOINT o = panel.screen_origin(static_cast<int>(i));
        Json wj = Json::object();
        wj.set("number", w.number);
        wj.set("ident", w.ident);
        wj.set("title", w.config.title);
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
        VariableRange range = variable_range(token);
        Json vj = Json::object();
        vj.set("token", token);
        vj.set("name", v ? v->name : ("token_" + std::to_string(token)).c_str());
        vj.set("unit", v ? v->unit : "");
        vj.set("meaning", v ? v->meaning : "a variable this host gives no meaning (reads 0 until set)");
        vj.set("low", range.low);
        vj.set("high", range.high);
        vj.set("step", range.step);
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
