#include "panel/panel.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/geometry.h"
#include "module/dib.h"
#include "module/platform.h"

namespace gh {
namespace {

// A background's header first, so that one beyond the drawing limit is
// refused before its pixels are decoded.
std::optional<Dib> read_background(const std::string& path, const std::string& where, int number,
                                   std::string* error) {
    std::optional<std::vector<uint8_t>> bytes = read_file_bytes(path, error);
    if (!bytes) return std::nullopt;
    std::string bmp_error;
    std::optional<Dib> dib = check_bmp_file(*bytes, &bmp_error);
    if (dib && !drawable_size(dib->width, dib->height)) {
        *error = where + "[Window" + std::to_string(number) + "] is " + pixel_size_text(dib->width, dib->height) +
                 ", more than this host draws (" + drawing_limit_text() + "): background " + path;
        return std::nullopt;
    }
    if (dib) dib = decode_bmp_file(*bytes, &bmp_error);
    if (!dib) *error = path + ": " + bmp_error;
    return dib;
}

}  // namespace

Panel::Panel() {
    previous_handler_ = service_handler();
    set_service_handler(this);
}

Panel::~Panel() {
    for (auto& g : instances_) {
        gauge_service(*g, PANEL_SERVICE_PRE_KILL);
        gauge_service(*g, PANEL_SERVICE_POST_KILL);
    }
    set_service_handler(previous_handler_ == this ? nullptr : previous_handler_);
}

std::vector<std::string> Panel::default_gauge_dirs() {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("TARVO_GAUGE_DIR"); env && *env) dirs.push_back(env);
    std::string here = program_folder();
    dirs.push_back(here);
    dirs.push_back(here + "/../win32");  // the native build beside the 32-bit one
    return dirs;
}

Module* Panel::find_module(const std::string& name, std::string* error) {
    for (auto& m : modules_)
        if (m->name() == name) return m.get();
    std::vector<std::string> dirs = gauge_dirs_.empty() ? default_gauge_dirs() : gauge_dirs_;
    for (const std::string& dir : dirs) {
        std::string path = dir + "/" + name + ".gau";
        if (!file_exists(path)) continue;
        std::string load_error;
        auto module = load_module(path, &load_error);
        if (!module) {
            *error = load_error;
            return nullptr;
        }
        modules_.push_back(std::move(module));
        return modules_.back().get();
    }
    *error = "module " + name + ".gau not found (searched";
    for (const std::string& dir : dirs) *error += " " + dir;
    *error += "; --gauges DIR names another folder)";
    return nullptr;
}

int Panel::add_window(const PanelWindowConfig& config, std::string* error) {
    PanelWindow w;
    w.config = config;
    w.number = config.number;
    w.ident = config.has_ident ? config.ident : static_cast<uint32_t>(config.number);
    w.visible = config.visible;
    w.width = config.size_mm_x;
    w.height = config.size_mm_y;
    const std::string where = where_prefix_ + std::to_string(config.line) + ": ";
    if (!config.file_path.empty()) {
        if (file_exists(config.file_path)) {
            auto dib = read_background(config.file_path, where, config.number, error);
            if (!dib) return -1;
            w.width = dib->width;
            w.height = dib->height;
            w.background = std::move(*dib);
        } else {
            std::fprintf(stderr, "gaugehost: note: background %s not found; [Window%02d] uses its Background_color\n",
                         config.file_path.c_str(), config.number);
        }
    }
    int size_y = config.size_mm_y;
    if (size_y == 0) {
        if (!w.background) {
            *error = where_prefix_ + std::to_string(config.size_mm_line) +
                     ": size_mm needs a height (width,height) where the window has no background bitmap";
            return -1;
        }
        size_y = static_cast<int>(std::round(static_cast<double>(config.size_mm_x) * w.height / w.width));
        if (size_y < 1) size_y = 1;
    } else if (!w.background) {
        w.height = size_y;
    }
    if (!drawable_size(w.width, w.height)) {
        *error = where + "[Window" + std::to_string(config.number) + "] is " + pixel_size_text(w.width, w.height) +
                 ", more than this host draws (" + drawing_limit_text() + ")";
        return -1;
    }
    w.scale_x = static_cast<double>(w.width) / config.size_mm_x;
    w.scale_y = static_cast<double>(w.height) / size_y;
    windows_.push_back(std::move(w));
    return static_cast<int>(windows_.size()) - 1;
}

bool Panel::load(const PanelConfig& config, std::string* error) {
    where_prefix_ = config.path + ":";
    for (const PanelWindowConfig& wc : config.windows) {
        int index = add_window(wc, error);
        if (index < 0) return false;
        for (const GaugePlacement& p : wc.gauges) {
            std::string where = config.path + ":" + std::to_string(p.line);
            if (!place(index, p, where, error)) return false;
        }
    }
    return true;
}

GaugeInstance* Panel::place(int window, const GaugePlacement& p, const std::string& where, std::string* error) {
    if (instances_.size() >= kMaxPlacedGauges) {
        *error = where + ": more than " + std::to_string(kMaxPlacedGauges) + " gauges, more than this host places";
        return nullptr;
    }
    std::string module_error;
    Module* module = find_module(p.module, &module_error);
    if (!module) {
        *error = where + ": " + module_error;
        return nullptr;
    }
    GAUGEHDR* header = module->gauge(p.gauge);
    if (!header) {
        *error = where + ": module " + p.module + " has no gauge '" + p.gauge + "'";
        return nullptr;
    }
    if (!header->elements_list || !header->elements_list[0]) {
        *error = where + ": gauge " + p.gauge + " has no root element";
        return nullptr;
    }
    auto g = std::make_unique<GaugeInstance>();
    g->window = window;
    g->placement = p;
    g->name = p.module + "!" + p.gauge;
    g->module = module;
    g->header = header;
    if (!p.parameter.empty()) {
        g->parameter.assign(p.parameter.begin(), p.parameter.end());
        g->parameter.push_back('\0');
    }
    ELEMENT_HEADER* root = header->elements_list[0];
    const ModuleBitmap* root_bitmap =
        root->resource_id >= 0 ? module->bitmap(static_cast<uint32_t>(root->resource_id)) : nullptr;
    if (!root_bitmap) {
        *error = where + ": gauge " + p.gauge + ": root bitmap " + std::to_string(root->resource_id) + " is missing";
        return nullptr;
    }
    g->native_w = root_bitmap->width;
    g->native_h = root_bitmap->height;
    // The gauge is drawn at its root bitmap's size: that canvas is drawn too.
    if (!drawable_size(g->native_w, g->native_h)) {
        *error = where + ": gauge " + p.gauge + ": root bitmap " + std::to_string(root->resource_id) + " is " +
                 pixel_size_text(g->native_w, g->native_h) + ", more than this host draws (" + drawing_limit_text() + ")";
        return nullptr;
    }
    const PanelWindow& w = windows_[window];
    // Every size and position in 64 bits, checked against the drawing limit
    // after its scaling.
    std::optional<int64_t> px = scaled_pixels(p.x, w.scale_x), py = scaled_pixels(p.y, w.scale_y);
    if (!px || !py || !drawable_position(*px, *py)) {
        *error = where + ": " + p.gauge + " at " + std::to_string(p.x) + "," + std::to_string(p.y) +
                 " stands beyond this host's drawing limit (" + std::to_string(kMaxDrawSide) +
                 " pixels from the window's origin)";
        return nullptr;
    }
    // Without a width the gauge takes its default width, size_x_mm in window
    // units; without a height it keeps the root bitmap's proportions.
    int64_t width_units = p.w ? *p.w : static_cast<int64_t>(header->size_x_mm);
    std::optional<int64_t> pw = width_units > 0 ? scaled_pixels(width_units, w.scale_x) : g->native_w;
    std::optional<int64_t> ph;
    if (p.h)
        ph = scaled_pixels(*p.h, w.scale_y);
    else if (pw)  // at most 2^40 pixels: the product stays exact enough and finite
        ph = static_cast<int64_t>(std::round(static_cast<double>(*pw) * g->native_h / g->native_w));
    if (pw && *pw <= 0) pw = 1;
    if (ph && *ph <= 0) ph = 1;
    if (!pw || !ph || !drawable_size(*pw, *ph)) {
        *error = where + ": " + p.gauge + " would be " +
                 (pw && ph ? pixel_size_text(*pw, *ph) : std::string("too many pixels")) +
                 ", more than this host draws (" + drawing_limit_text() + ")";
        return nullptr;
    }
    g->px = static_cast<int>(*px);
    g->py = static_cast<int>(*py);
    g->pw = static_cast<int>(*pw);
    g->ph = static_cast<int>(*ph);
    g->elements = collect_elements(root);
    std::string mouse_error;
    if (header->mouse_rect && !build_mouse_map(header->mouse_rect, g->native_w, g->native_h, &g->mouse, &mouse_error)) {
        *error = where + ": gauge " + p.gauge + ": mouse list: " + mouse_error;
        return nullptr;
    }
    instances_.push_back(std::move(g));
    GaugeInstance& placed = *instances_.back();
    for (SINT32 service : {PANEL_SERVICE_PRE_QUERY, PANEL_SERVICE_POST_QUERY, PANEL_SERVICE_PRE_INSTALL,
                           PANEL_SERVICE_POST_INSTALL, PANEL_SERVICE_PRE_INITIALIZE, PANEL_SERVICE_POST_INITIALIZE})
        gauge_service(placed, service);
    return &placed;
}

void Panel::gauge_service(GaugeInstance& g, SINT32 service_id) {
    if (!g.header->gauge_callback) return;
    // Every instance of a gauge shares the module's one header: the instance's
    // own text stands in `parameters` for the length of its call.
    g.header->parameters = g.parameter.empty() ? nullptr : g.parameter.data();
    g.header->gauge_callback(g.header, service_id, 0);
    g.header->parameters = nullptr;
}

void Panel::update() {
    for (auto& g : instances_) {
        gauge_service(*g, PANEL_SERVICE_PRE_UPDATE);
        update_elements(g->elements, sim_, *g->module);
        ++g->updates;
        gauge_service(*g, PANEL_SERVICE_POST_UPDATE);
    }
    sim_.tick();
}

int Panel::window_index(int number) const {
    for (size_t i = 0; i < windows_.size(); ++i)
        if (windows_[i].config.number == number) return static_cast<int>(i);
    return -1;
}

bool Panel::window_visible(int index) const {
    return index >= 0 && index < static_cast<int>(windows_.size()) && windows_[index].visible;
}

const PanelWindow* Panel::window_by_ident(uint32_t ident) const {
    for (const PanelWindow& w : windows_)
        if (w.ident == ident) return &w;
    return nullptr;
}

bool Panel::toggle_window(uint32_t ident) {
    for (PanelWindow& w : windows_)
        if (w.ident == ident) {
            w.visible = !w.visible;
            return true;
        }
    return false;
}

GaugeInstance* Panel::find_instance(const std::string& ref) const {
    std::string name = ref;
    int nth = 1;
    size_t hash = ref.find('#');
    if (hash != std::string::npos) {
        name = ref.substr(0, hash);
        nth = std::atoi(ref.c_str() + hash + 1);
        if (nth < 1) return nullptr;
    }
    int seen = 0;
    for (const auto& g : instances_)
        if (g->name == name || g->placement.gauge == name)
            if (++seen == nth) return g.get();
    return nullptr;
}

PIXPOINT Panel::screen_origin(int window) const {
    if (window <= 0 || windows_.empty()) return {0, 0};
    const PanelWindow& w = windows_[window];
    int screen_w = windows_[0].width, screen_h = windows_[0].height;
    int column = w.config.position % 3, row = w.config.position / 3;
    int x = column == 0 ? 0 : column == 1 ? (screen_w - w.width) / 2 : screen_w - w.width;
    int y = row == 0 ? 0 : row == 1 ? (screen_h - w.height) / 2 : screen_h - w.height;
    return {x, y};
}

int Panel::window_at(int x, int y, int* wx, int* wy) const {
    // The first window lies at the bottom; later open windows over it.
    for (int i = static_cast<int>(windows_.size()) - 1; i >= 0; --i) {
        if (!window_visible(i)) continue;
        PIXPOINT o = screen_origin(i);
        const int64_t rx = int64_t(x) - o.x, ry = int64_t(y) - o.y;
        if (rx >= 0 && ry >= 0 && rx < windows_[i].width && ry < windows_[i].height) {
            *wx = static_cast<int>(rx);
            *wy = static_cast<int>(ry);
            return i;
        }
    }
    return -1;
}

GaugeInstance* Panel::instance_at(int window, int x, int y, int* gx, int* gy) const {
    if (!window_visible(window)) return nullptr;  // a closed window takes no clicks
    for (auto it = instances_.rbegin(); it != instances_.rend(); ++it) {
        const GaugeInstance& g = **it;
        if (g.window != window) continue;
        const int64_t rx = int64_t(x) - g.px, ry = int64_t(y) - g.py;
        if (rx < 0 || ry < 0 || rx >= g.pw || ry >= g.ph) continue;
        // Window pixels to gauge pixels: the gauge is drawn scaled to its box.
        *gx = static_cast<int>(rx * g.native_w / g.pw);
        *gy = static_cast<int>(ry * g.native_h / g.ph);
        return it->get();
    }
    return nullptr;
}

void Panel::act(GaugeInstance& g, const MouseChild& child, PIXPOINT relative, FLAGS32 flags) {
    const MOUSERECT* rect = child.rect;
    if (rect->event_id != 0) {
        const EventRecord& r = sim_.perform(static_cast<uint32_t>(rect->event_id), 0);
        actions_.push_back({"event " + std::to_string(r.id) + ": " + r.effect, true, r.id, r.value});
    } else if (rect->mouse_function) {
        MOUSECALLBACK cb{};
        cb.relative_point = relative;
        cb.user_data = g.header;
        cb.mouse = const_cast<MOUSERECT*>(rect);
        cb.screen_point = {clamp_to_int(int64_t(g.px) + relative.x + child.box.x),
                           clamp_to_int(int64_t(g.py) + relative.y + child.box.y)};
        BOOL32 result = rect->mouse_function(reinterpret_cast<PPIXPOINT>(&cb), flags);
        actions_.push_back({"mouse function (" + std::to_string(relative.x) + ", " + std::to_string(relative.y) +
                            ") returned " + std::to_string(result)});
    }
}

std::vector<HostAction> Panel::click(GaugeInstance& g, int x, int y) {
    actions_.clear();
    if (!window_visible(g.window)) return {{"the window is closed"}};
    MouseHit hit = hit_test(g.mouse, x, y);
    if (hit.child && (static_cast<uint32_t>(hit.child->rect->mouse_flags) & MOUSE_LEFTSINGLE))
        act(g, *hit.child, hit.relative, MOUSE_LEFTSINGLE);
    return std::move(actions_);
}

std::vector<HostAction> Panel::drag(GaugeInstance& g, int x0, int y0, int x1, int y1, int steps) {
    actions_.clear();
    if (!window_visible(g.window)) return {{"the window is closed"}};
    MouseHit hit = hit_test(g.mouse, x0, y0);
    const MouseChild* captured = hit.child;
    if (!captured) return std::move(actions_);
    uint32_t flags = static_cast<uint32_t>(captured->rect->mouse_flags);
    if (flags & MOUSE_LEFTSINGLE) act(g, *captured, hit.relative, MOUSE_LEFTSINGLE);
    // The pressed child keeps the pointer for the whole drag: every report
    // goes to it, relative to its box, wherever the pointer has gone.
    if (steps < 1) steps = 1;
    auto relative = [&](int64_t x, int64_t y) {
        return PIXPOINT{clamp_to_int(x - captured->box.x), clamp_to_int(y - captured->box.y)};
    };
    for (int k = 1; k <= steps; ++k) {
        const int64_t x = x0 + (int64_t(x1) - x0) * k / steps;
        const int64_t y = y0 + (int64_t(y1) - y0) * k / steps;
        if (flags & MOUSE_LEFTDRAG) act(g, *captured, relative(x, y), MOUSE_LEFTDRAG);
    }
    if (flags & MOUSE_LEFTRELEASE) act(g, *captured, relative(x1, y1), MOUSE_LEFTRELEASE);
    return std::move(actions_);
}

std::vector<HostAction> Panel::hold(GaugeInstance& g, int x, int y, int repeats) {
    actions_.clear();
    if (!window_visible(g.window)) return {{"the window is closed"}};
    MouseHit hit = hit_test(g.mouse, x, y);
    if (!hit.child) return std::move(actions_);
    uint32_t flags = static_cast<uint32_t>(hit.child->rect->mouse_flags);
    if (flags & MOUSE_LEFTSINGLE) act(g, *hit.child, hit.relative, MOUSE_LEFTSINGLE);
    for (int r = 0; r < repeats; ++r)
        if (flags & MOUSE_DOWN_REPEAT) act(g, *hit.child, hit.relative, MOUSE_DOWN_REPEAT);
    return std::move(actions_);
}

BOOL32 Panel::panel_window_toggle(UINT32 panel_id) {
    bool found = toggle_window(panel_id);
    const PanelWindow* w = window_by_ident(panel_id);
    actions_.push_back({"panel_window_toggle " + std::to_string(panel_id) + ": " +
                        (found ? window_label(w->number) + " " + (w->visible ? "shown" : "hidden")
                               : std::string("no window with that ident"))});
    return found ? 1 : 0;
}

ERR Panel::trigger_key_event(ID32 event_id, UINT32 value) {
    const EventRecord& r = sim_.perform(event_id, static_cast<int32_t>(value));
    actions_.push_back({"trigger_key_event " + std::to_string(r.id) + " " + std::to_string(r.value) + ": " + r.effect,
                        true, r.id, r.value});
    return 0;
}

BOOL32 Panel::is_panel_window_visible_ident(UINT32 panel_id) {
    const PanelWindow* w = window_by_ident(panel_id);
    return w && w->visible ? 1 : 0;
}

}  // namespace gh
