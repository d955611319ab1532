/*
 * Builds a running panel from a parsed panel file and drives it: windows, gauges from loaded
 * modules, updates, the pointer and the services that gauges call. load makes the windows first
 * and places the gauges after, because a gauge's pixel box comes from its window's scale; a new
 * screen goes through lay_out and fit_gauges to work the boxes out again. The pointer calls share
 * pressed_, which press fills, move and repeat use and release clears. They also share actions_,
 * to which host services called by a mouse function add their own lines. The panel is the service
 * handler from its construction to its destruction.
 */
#include "panel/panel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/quote.h"
#include "base/geometry.h"
#include "base/name_match.h"
#include "base/paths.h"
#include "module/dib.h"
#include "os/files.h"
#include "os/library.h"

namespace gh {
namespace {

// The placeholder of a skipped gauge whose line gives no width: a square of
// this many window units.
constexpr int kPlaceholderUnits = 100;

// A module's name as the host tells modules apart: letter case and the kind of slash aside.
std::string module_key(const std::string& name) {
    // "Sub\Tarvo5" and "sub/tarvo5" give the same key, so they share one entry among the loaded
    // modules and among the failures.
    std::string key = ascii_lower(name);
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}

// "lines 12, 14 and 20": the lines of the gauges one warning stands for, the first
// kListedLines of them.
constexpr size_t kListedLines = 20;
std::string lines_text(const std::vector<int>& lines) {
    std::string text = "lines ";
    const size_t shown = std::min(lines.size(), kListedLines);
    for (size_t i = 0; i < shown; ++i) {
        // The closing " and " stands before the last line only when the whole list is shown. With
        // 21 lines the first 20 are parted by commas and "and 1 more" follows.
        if (i > 0) text += i + 1 == shown && shown == lines.size() ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    if (shown < lines.size()) text += " and " + std::to_string(lines.size() - shown) + " more";
    return text;
}

}  // namespace

Panel::Panel() {
    // The handler before this one is kept and put back by the destructor, so panels nest: the one
    // built last must be the first to go.
    previous_handler_ = service_handler();
    set_service_handler(this);
}

Panel::~Panel() {
    // The kill services run while this panel is still the service handler and its modules are
    // still loaded, since a gauge's callback may call the host.
    for (auto& g : instances_) {
        gauge_service(*g, PANEL_SERVICE_PRE_KILL);
        gauge_service(*g, PANEL_SERVICE_POST_KILL);
    }
    // A saved handler equal to this panel would point at a dead object after this line, so none is
    // set in that case.
    set_service_handler(previous_handler_ == this ? nullptr : previous_handler_);
}

// The order is the search order: a folder from the environment goes before those around the
// program, and an empty variable counts as unset.
std::vector<std::string> Panel::default_gauge_dirs() {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("TARVO_GAUGE_DIR"); env && *env) dirs.push_back(env);
    std::string here = program_folder();
    dirs.push_back(here);
    dirs.push_back(here + "/../Gauges");  // a release: Tools/ beside Gauges/
    dirs.push_back(here + "/../win32");   // the native build beside the 32-bit one
    return dirs;
}

std::vector<std::string> Panel::module_search_dirs() const {
    std::vector<std::string> dirs;
    if (!first_dir_.empty()) dirs.push_back(first_dir_);
    if (!panel_folder_.empty()) dirs.push_back(panel_folder_);
    for (const std::string& d : gauge_dirs_) dirs.push_back(d);
    for (const std::string& d : default_gauge_dirs()) dirs.push_back(d);
    // Only the first mention of a folder stays, which keeps its rank in the search and stops the
    // error text of place from naming it twice.
    std::vector<std::string> unique;
    for (const std::string& d : dirs)
        if (std::find(unique.begin(), unique.end(), d) == unique.end()) unique.push_back(d);
    return unique;
}

// Finds a module's file without loading it, and returns it with the folder it was in; both are
// empty when no folder has it. The panel folder is the caller's, so this also works for a panel
// other than the one loaded.
std::pair<std::string, std::string> Panel::module_file(const std::string& name, const std::string& panel_folder) const {
    std::vector<std::string> dirs;
    if (!panel_folder.empty()) dirs.push_back(panel_folder);
    for (const std::string& d : gauge_dirs_) dirs.push_back(d);
    for (const std::string& d : default_gauge_dirs()) dirs.push_back(d);
    for (const std::string& dir : dirs) {
        std::string path = find_file_nocase(dir, name + ".gau");
        if (!path.empty()) return {path, dir};
    }
    return {};
}

Module* Panel::find_module(const std::string& name, std::string* error, bool* not_found) {
    // One module per name, letter case and the kind of slash aside; and one
    // per file, however it is spelt.
    std::string key = module_key(name);
    *not_found = false;
    // Successes and failures are both remembered by key. A module that failed once gives the same
    // text and the same not_found flag again, without another search or another attempt to load
    // it.
    if (auto it = module_by_name_.find(key); it != module_by_name_.end()) return it->second;
    if (auto it = module_failures_.find(key); it != module_failures_.end()) {
        *error = it->second.first;
        *not_found = it->second.second;
        return nullptr;
    }
    for (const std::string& dir : module_search_dirs()) {
        // listings_ is set only while load runs; a gauge placed later looks in the folders
        // themselves.
        std::string path = listings_ ? listings_->find_file_nocase(dir, name + ".gau") : find_file_nocase(dir, name + ".gau");
        if (path.empty()) continue;
        // A name not seen before can still lead to a file that is already loaded. It then gets the
        // existing module, and the new key is stored beside the old one.
        for (auto& m : modules_)
            if (m->path() == path) return module_by_name_[key] = m.get();
        // The first file found decides. If it does not load, the search ends there, so a copy in a
        // later folder never stands in for it.
        std::string load_error;
        auto module = load_module(path, &load_error, dir == first_dir_ ? first_native_dir_ : std::string());
        if (!module) {
            module_failures_[key] = {load_error, false};
            *error = load_error;
            return nullptr;
        }
        modules_.push_back(std::move(module));
        return module_by_name_[key] = modules_.back().get();
    }
    *error = "module " + clipped(name) + ".gau not found";
    module_failures_[key] = {*error, true};
    *not_found = true;
    return nullptr;
}

// Returns the window's index in windows_, or -1 with *error set and nothing added. w.width and
// w.height are pixels, while size_x and size_y are the units that gauge positions are given in.
int Panel::add_window(const PanelWindowConfig& config, std::string* error) {
    PanelWindow w;
    w.config = config;
    w.number = config.number;
    w.ident = config.has_ident ? config.ident : static_cast<uint32_t>(config.number);
    // A virtual cockpit section is never visible, so window_visible is false for it and pointing
    // at the screen does not find it.
    w.visible = config.visible && !config.vcockpit;
    w.width = config.size_mm_x;
    w.height = config.size_mm_y;
    int size_x = config.size_mm_x, size_y = config.size_mm_y;
    if (config.vcockpit) {
        w.width = config.pixel_size_x;
        w.height = config.pixel_size_y;
    } else if (!config.file_path.empty()) {
        // A background that is absent or unreadable costs a warning and not the window:
        // has_background stays false and the sizes come from the panel file.
        if (file_exists(config.file_path)) {
            std::string bmp_error;
            auto dib = read_bmp_file_header(config.file_path, &bmp_error);
            if (dib) {
                w.width = dib->width;
                w.height = dib->height;
                w.has_background = true;
            } else {
                warn(config.line, config.label() + ": background " + config.file + " cannot be read (" + bmp_error +
                                      "); Background_color stands in");
            }
        } else {
            warn(config.line, config.label() + ": background " + config.file + " not found; Background_color stands in");
        }
    }
    if (!config.vcockpit && size_x == 0) {
        if (!w.has_background) {
            *error = "has no size_mm and no background to take it from";
            return -1;
        }
        // Units and pixels are then the same, so both scales start at 1.
        size_x = w.width;
        size_y = w.height;
        warn(config.line, config.label() + " has no size_mm; the background's " + std::to_string(w.width) + " x " +
                              std::to_string(w.height) + " pixels are its units");
    }
    if (size_y == 0) {
        if (w.has_background) {
            // The units take the bitmap's proportions: 200 units across a bitmap of 800 x 400 give
            // 100 units of height, and both scales come to 4.
            size_y = static_cast<int>(std::round(static_cast<double>(size_x) * w.height / w.width));
        } else {
            // The window's proportions on the 4:3 screen the panel files of
            // the format were drawn for: window_size's where given, else the
            // whole screen's.
            double ratio = 3.0 / 4.0;
            // window_size holds fractions of a screen 4 wide and 3 high. With 0.5 and 0.25 the
            // ratio is 0.75 / 2 = 0.375, so 400 units of width give 150 of height.
            if (config.has_window_size) ratio = config.window_size[1] * 3.0 / (config.window_size[0] * 4.0);
            size_y = static_cast<int>(std::round(size_x * ratio));
            warn(config.size_mm_line, config.label() + ": size_mm gives no height and there is no background; " +
                                          std::to_string(size_y) + " (" +
                                          (config.has_window_size ? "from window_size" : "three quarters of the width") +
                                          ") stands in");
            w.height = size_y;
        }
        // A very flat background can round to no height at all, and scale_y divides by this value
        // below.
        if (size_y < 1) size_y = 1;
    } else if (!w.has_background && !config.vcockpit) {
        w.height = size_y;
    }
    // Checked before the window is added. past_drawing_limit_ tells load_listed that the refusal
    // is a limit of this host and not a fault of the file.
    if (!drawable_size(w.width, w.height)) {
        *error = "would be " + pixel_size_text(w.width, w.height) + ", more than this host draws (" +
                 drawing_limit_text() + ")";
        past_drawing_limit_ = true;
        return -1;
    }
    // The screen then gives the window the size it is drawn at (lay_out).
    w.own_width = w.width;
    w.own_height = w.height;
    w.units_x = size_x;
    w.units_y = size_y;
    // Pixels per unit, kept apart for the two axes: 800 pixels over 400 units give 2.0. lay_out
    // overwrites width, height and scales but not own_width, own_height and the units, so it can
    // start afresh each time.
    w.scale_x = static_cast<double>(w.width) / size_x;
    w.scale_y = static_cast<double>(w.height) / size_y;
    const bool two_d = !config.vcockpit;
    windows_.push_back(std::move(w));
    // After the push, because lay_out works on windows_ and a new 2D window can change where the
    // others stand.
    if (two_d) lay_out();
    return static_cast<int>(windows_.size()) - 1;
}

// Works on a panel that is already loaded: gauges in place get new boxes through lay_out and
// fit_gauges.
void Panel::set_screen(const std::optional<ScreenSize>& screen) {
    screen_given_ = screen;
    lay_out();
}

void Panel::lay_out() {
    std::vector<ScreenWindow> placed;
    // lay_out_screen sees 2D windows only, so its indexes differ from those of windows_ as soon as
    // a cockpit section stands between them. This list translates them back.
    std::vector<size_t> index;  // of each 2D window in windows_
    for (size_t i = 0; i < windows_.size(); ++i) {
        const PanelWindow& w = windows_[i];
        if (w.vcockpit()) continue;
        ScreenWindow s;
        s.own_width = w.own_width;
        s.own_height = w.own_height;
        s.main_ident = w.ident == 0;
        // Taken from the file and not from w.visible, so opening or closing a window later does
        // not change the layout.
        s.opens = w.config.visible;
        s.position = w.config.position;
        s.has_window_pos = w.config.has_window_pos;
        s.has_window_size = w.config.has_window_size;
        std::copy(w.config.window_pos, w.config.window_pos + 2, s.window_pos);
        std::copy(w.config.window_size, w.config.window_size + 2, s.window_size);
        placed.push_back(s);
        index.push_back(i);
    }
    ScreenLayout layout = lay_out_screen(placed, screen_given_);
    layout_.screen = layout.screen;
    layout_.main = layout.main < 0 ? -1 : static_cast<int>(index[static_cast<size_t>(layout.main)]);
    // The boxes are numbered by lay_out_screen's list and not by windows_. They go into each
    // window's origin and size below, and layout_ keeps just the screen and the main window.
    layout_.boxes.clear();
    for (size_t k = 0; k < index.size(); ++k) {
        PanelWindow& w = windows_[index[k]];
        const ScreenBox& b = layout.boxes[k];
        w.origin = {b.x, b.y};
        // The origin is already stored by now. Gauge boxes are relative to their window, so a
        // window that moves without changing size needs nothing more.
        if (w.width == b.width && w.height == b.height) continue;
        // The background is drawn at the window's size on the screen, the gauges with it.
        w.width = b.width;
        w.height = b.height;
        w.scale_x = static_cast<double>(w.width) / w.units_x;
        w.scale_y = static_cast<double>(w.height) / w.units_y;
        // Must follow the new scales, which fit_gauges reads.
        fit_gauges(static_cast<int>(index[k]));
    }
}

// Fills a list that the caller owns, so its storage can serve again from one call to the next.
void Panel::screen_windows(std::vector<int>* shown) const {
    // As the simulator stacks them: the main panel at the bottom, then the
    // windows open from the start by their zorder= (the higher on top) and
    // file order, then the windows opened since in the order they were
    // opened, the last on top.
    shown->clear();
    if (layout_.main >= 0 && windows_[static_cast<size_t>(layout_.main)].visible) shown->push_back(layout_.main);
    // Marks where the main panel ends, so that the sort below leaves it at the bottom whatever its
    // zorder is.
    const size_t first = shown->size();
    for (size_t i = 0; i < windows_.size(); ++i)
        if (static_cast<int>(i) != layout_.main && !windows_[i].vcockpit() && windows_[i].visible)
            shown->push_back(static_cast<int>(i));
    std::stable_sort(shown->begin() + static_cast<long>(first), shown->end(), [&](int a, int b) {
        const PanelWindow& x = windows_[static_cast<size_t>(a)];
        const PanelWindow& y = windows_[static_cast<size_t>(b)];
        // set_window_open gives each opening a number of its own, so zorder is compared only
        // between windows it has not opened. The stable sort then leaves equal ones in file order.
        if (x.opened != y.opened) return x.opened < y.opened;
        return x.config.zorder < y.config.zorder;
    });
}

void Panel::set_window_open(PanelWindow& w, bool open) {
    w.visible = open;
    // A window opened again gets a higher number than before and comes back on top. Closing leaves
    // the number alone, as a hidden window is not in the stack.
    if (open) w.opened = ++open_count_;
}

std::vector<int> Panel::screen_windows() const {
    std::vector<int> shown;
    screen_windows(&shown);
    return shown;
}

void Panel::warn(int line, const std::string& what) {
    diagnostics_.add({Diagnostic::Severity::Warning, panel_path_, line, what});
}

void Panel::warn_not_run(int line, const std::string& what) {
    Diagnostic d{Diagnostic::Severity::Warning, panel_path_, line, what};
    // finding_kind reports such a warning as "not run here" instead of "fault".
    d.not_run_here = true;
    diagnostics_.add(d);
}

// A panel path of "panel" without a folder is taken to be no file and is left out. A background is
// listed by its path even when it could not be read, and a path may come up more than once.
std::vector<InputFile> Panel::input_files() const {
    std::vector<InputFile> files;
    if (!panel_folder_.empty() || panel_path_ != "panel") files.push_back({panel_path_, "the panel file"});
    for (const std::string& alias : alias_files_) files.push_back({alias, "the panel file"});
    for (const PanelWindow& w : windows_)
        if (!w.config.file_path.empty()) files.push_back({w.config.file_path, "a background bitmap"});
    for (const auto& m : modules_) {
        files.push_back({m->path(), "a module"});
        if (std::string code = native_code_path(m->path()); !code.empty()) files.push_back({code, "a module's native build"});
    }
    return files;
}

bool Panel::load(const PanelConfig& config, std::string* error) {
    // The module folders are listed once for all the names the panel looks up.
    FolderListings listings;
    // listings is a local, so the pointer has to be cleared again before returning; find_module
    // tests it on later calls too. The work sits in load_listed so that its early returns also
    // pass through here.
    listings_ = &listings;
    const bool loaded = load_listed(config, error);
    listings_ = nullptr;
    return loaded;
}

bool Panel::load_listed(const PanelConfig& config, std::string* error) {
    alias_files_ = config.alias_files;
    panel_path_ = config.path;
    panel_folder_ = config.folder;
    // The reader's diagnostics go in before the panel's own, and an error among them ends the load
    // before a window is made.
    diagnostics_.add_bounded(config.diagnostics);
    for (const Diagnostic& d : config.diagnostics)
        if (d.severity == Diagnostic::Severity::Error) {
            *error = d.text();
            return false;
        }
    // Every window before any gauge, so that the screen sizes each window once: the 2D
    // windows first, then the virtual cockpit's sections.
    std::vector<std::pair<int, const PanelWindowConfig*>> made;
    // windows_ therefore holds the 2D windows first, and an index in it need not match the order
    // of the sections in the file.
    for (bool vcockpit : {false, true})
        for (const PanelWindowConfig& wc : config.windows) {
            if (wc.vcockpit != vcockpit) continue;
            std::string why;
            // add_window sets this flag but never clears it, so a refusal of an earlier window
            // would colour the next one.
            past_drawing_limit_ = false;
            int index = add_window(wc, &why);
            if (index < 0) {
                // The gauges of a skipped window are neither placed nor reported singly; this
                // warning gives their number.
                size_t n = wc.gauges.size();
                const std::string what = wc.label() + " " + why + "; skipped" +
                                         (n == 0 ? std::string() : " with its " + std::to_string(n) + (n == 1 ? " gauge" : " gauges"));
                if (past_drawing_limit_)
                    warn_not_run(wc.line, what);
                else
                    warn(wc.line, what);
                continue;
            }
            // The index stays right because windows_ only grows during a load, and the pointer
            // because config outlives this function.
            made.emplace_back(index, &wc);
        }
    // A gauge skipped for its module, or for being an HTML gauge, shares one warning with
    // the others skipped for the same cause.
    struct Cause {
        std::string why;
        std::vector<const GaugePlacement*> gauges;
        bool not_run_here = false;  // an HTML or XML gauge, a module not on this machine
    };
    std::vector<Cause> causes;
    std::map<std::string, size_t> cause_index;
    // The first gauge with a key sets the text and the flag, and later ones only join its list.
    // Three gauges from one absent module end up as one cause, and so as one warning with three
    // line numbers.
    auto group = [&](const std::string& key, const std::string& why, const GaugePlacement& p, bool not_run_here) {
        auto [it, fresh] = cause_index.emplace(key, causes.size());
        if (fresh) causes.push_back({why, {}, not_run_here});
        causes[it->second].gauges.push_back(&p);
    };
    for (const auto& [index, wc] : made)
        for (const GaugePlacement& p : wc->gauges) {
            if (p.html) {
                add_skipped(index, p, "not run by this host", "HTML gauge");
                // The empty key cannot meet a module's, since those begin with "module ".
                group("", "", p, true);
                continue;
            }
            std::string why;
            bool module_not_found = false, module_failed = false;
            // module_failed parts two cases: a fault of the module is shared by its other gauges
            // and is grouped, while a fault of this gauge, such as an unknown name, is reported at
            // once at its own line.
            if (place_gauge(index, p, &why, &module_not_found, &module_failed)) continue;
            // A folder (or .cab) of the module's name beside the panel holds XML gauges, which have no module.
            if (module_not_found) {
                const std::string here = panel_folder_.empty() ? "." : panel_folder_;
                // For module "Clock" and gauge "Dial" this looks for Clock/Dial.xml and then
                // Clock.cab; without a gauge name it looks for Clock/Clock.xml.
                if (!find_file_nocase(here, p.module + "/" + (p.gauge.empty() ? p.module : p.gauge) + ".xml").empty() ||
                    !find_file_nocase(here, p.module + ".cab").empty())
                    why = clipped(p.module) + " is an XML gauge, which this host does not run";
                else
                    module_missing_ = true;  // where modules are looked for is then worth saying
            }
            add_skipped(index, p, why, "missing");
            if (module_failed)
                group("module " + module_key(p.module), why, p, module_not_found);
            else
                warn(p.line, (p.key.empty() ? std::string() : p.key + ": ") + why + "; " + clipped(placement_name(p)) + " is skipped");
        }
    for (const Cause& c : causes) {
        const GaugePlacement& first = *c.gauges.front();
        const size_t n = c.gauges.size();
        const bool html = first.html;
        // A shared warning stands at the line of the first gauge of its cause.
        auto say = [&](const std::string& what) { c.not_run_here ? warn_not_run(first.line, what) : warn(first.line, what); };
        if (n == 1) {
            say((first.key.empty() ? std::string() : first.key + ": ") +
                (html ? clipped(first.module) + " is an HTML gauge, which this host does not run; a placeholder stands in"
                      : c.why + "; " + clipped(placement_name(first)) + " is skipped"));
            continue;
        }
        std::vector<int> lines;
        for (const GaugePlacement* p : c.gauges) lines.push_back(p->line);
        say((html ? std::to_string(n) + " HTML gauges, which this host does not run, stand as placeholders"
                  : c.why + "; the " + std::to_string(n) + " gauges placed from it are skipped") +
            " (" + lines_text(lines) + ")");
    }
    diagnostics_.finish(panel_path_);
    // A load with some windows skipped still succeeds; it fails when none is left.
    if (windows_.empty()) {
        Diagnostic d{Diagnostic::Severity::Error, config.path, 0, "nothing to show: every window section was skipped"};
        diagnostics_.add(d);
        *error = d.text();
        return false;
    }
    return true;
}

// The box is worked out from the placement's units and not from earlier pixels, so calling this
// again after each change of screen adds up no rounding.
SkippedGauge Panel::skipped_box(SkippedGauge s) const {
    // Where the line gives no size the box is a square of kPlaceholderUnits.
    const PanelWindow& w = windows_[static_cast<size_t>(s.window)];
    const GaugePlacement& p = s.placement;
    // With w = 60 and no h the box is 60 x 60 units, at a scale of 1.5 on both axes 90 x 90
    // pixels.
    int units_w = p.w ? *p.w : kPlaceholderUnits;
    int units_h = p.h ? *p.h : units_w;
    // Far off or huge, it is drawn where it would stand as far as the
    // drawing limit goes.
    auto held = [](std::optional<int64_t> v) { return clamp_to_int(v ? std::clamp<int64_t>(*v, -kMaxDrawSide, kMaxDrawSide) : 0); };
    s.px = held(scaled_pixels(p.x, w.scale_x));
    s.py = held(scaled_pixels(p.y, w.scale_y));
    s.pw = std::max(1, held(scaled_pixels(units_w, w.scale_x)));
    s.ph = std::max(1, held(scaled_pixels(units_h, w.scale_y)));
    return s;
}

void Panel::add_skipped(int window, const GaugePlacement& p, const std::string& why, const std::string& label) {
    SkippedGauge s;
    s.window = window;
    s.placement = p;
    s.name = placement_name(p);
    s.why = why;
    s.label = label;
    skipped_.push_back(skipped_box(s));
}

// Places one gauge on its own and leaves the telling to the caller: unlike load it adds no warning
// and no placeholder. The folders searched are named only when the module was not found.
GaugeInstance* Panel::place(int window, const GaugePlacement& p, const std::string& where, std::string* error) {
    std::string why;
    bool module_not_found = false;
    GaugeInstance* g = place_gauge(window, p, &why, &module_not_found);
    if (g) return g;
    *error = where + ": " + why;
    if (module_not_found) {
        *error += " (searched";
        for (const std::string& dir : module_search_dirs()) *error += " " + dir;
        *error += "; --gauges DIR names another folder)";
    }
    return nullptr;
}

// Writes the box into g after the last check, so a refusal leaves the old box whole; fit_gauges
// relies on this.
bool Panel::gauge_box(GaugeInstance& g, const PanelWindow& w, std::string* error) const {
    const GaugePlacement& p = g.placement;
    const std::string gauge_name = g.header->gauge_name ? g.header->gauge_name : "";
    // Every size and position in 64 bits, checked against the drawing limit
    // after its scaling.
    std::optional<int64_t> px = scaled_pixels(p.x, w.scale_x), py = scaled_pixels(p.y, w.scale_y);
    if (!px || !py || !drawable_position(*px, *py)) {
        *error = gauge_name + " at " + std::to_string(p.x) + "," + std::to_string(p.y) +
                 " stands beyond this host's drawing limit (" + std::to_string(kMaxDrawSide) +
                 " pixels from the window's origin)";
        return false;
    }
    // Without a width the gauge takes its default width, size_x_mm in window
    // units; without a height it keeps the root bitmap's proportions.
    int64_t width_units = p.w ? *p.w : static_cast<int64_t>(g.header->size_x_mm);
    // A default width of 60 units at scale 2 gives 120 pixels. When neither the line nor the
    // header gives a width, the root bitmap's width in pixels is taken unscaled.
    std::optional<int64_t> pw = width_units > 0 ? scaled_pixels(width_units, w.scale_x) : g.native_w;
    std::optional<int64_t> ph;
    if (p.h)
        ph = scaled_pixels(*p.h, w.scale_y);
    else if (pw)  // at most 2^40 pixels: the product stays exact enough and finite
        ph = static_cast<int64_t>(std::round(static_cast<double>(*pw) * g.native_h / g.native_w));
    // A small scale can round a side down to nothing. One pixel is kept, so that instance_at can
    // divide by the box's sides.
    if (pw && *pw <= 0) pw = 1;
    if (ph && *ph <= 0) ph = 1;
    if (!pw || !ph || !drawable_size(*pw, *ph)) {
        *error = gauge_name + " would be " +
                 (pw && ph ? pixel_size_text(*pw, *ph) : std::string("too many pixels")) +
                 ", more than this host draws (" + drawing_limit_text() + ")";
        return false;
    }
    g.px = static_cast<int>(*px);
    g.py = static_cast<int>(*py);
    g.pw = static_cast<int>(*pw);
    g.ph = static_cast<int>(*ph);
    return true;
}

bool Panel::move_gauge(GaugeInstance& g, const GaugePlacement& p, std::string* error) {
    // gauge_box needs no more than the placement, the header and the bitmap's size, so just those
    // are filled in. The gauge stays in its window.
    GaugeInstance moved;  // the box worked out aside: a refusal leaves the gauge as it was
    moved.placement = p;
    moved.header = g.header;
    moved.native_w = g.native_w;
    moved.native_h = g.native_h;
    PanelWindow& w = windows_[static_cast<size_t>(g.window)];
    if (!gauge_box(moved, w, error)) return false;
    g.placement = p;
    g.px = moved.px;
    g.py = moved.py;
    g.pw = moved.pw;
    g.ph = moved.ph;
    // The window's copy of the file's placements follows the move. The entry is found by its line,
    // so p must carry the line of the gauge it moves.
    for (GaugePlacement& q : w.config.gauges)
        if (q.line == p.line) q = p;
    return true;
}

void Panel::fit_gauges(int window) {
    const PanelWindow& w = windows_[static_cast<size_t>(window)];
    // Each box comes from the units in the placement, so a screen that shrinks and grows again
    // brings back the same boxes.
    for (auto& g : instances_) {
        if (g->window != window) continue;
        // A screen that would make a gauge larger than the host draws leaves it as it stood.
        std::string error;
        gauge_box(*g, w, &error);
    }
    for (SkippedGauge& s : skipped_)
        if (s.window == window) s = skipped_box(s);
}

// Returns the placed gauge, or nullptr with *error set and no gauge added. A module loaded on the
// way stays loaded for later gauges.
GaugeInstance* Panel::place_gauge(int window, const GaugePlacement& p, std::string* error, bool* module_not_found,
                                  bool* module_failed) {
    if (module_failed) *module_failed = false;
    // This return comes before find_module, so *module_not_found is not written; callers set it to
    // false beforehand.
    if (instances_.size() >= kMaxPlacedGauges) {
        *error = "more than " + std::to_string(kMaxPlacedGauges) + " gauges, more than this host places";
        return nullptr;
    }
    std::string module_error;
    Module* module = find_module(p.module, &module_error, module_not_found);
    if (!module) {
        *error = module_error;
        if (module_failed) *module_failed = true;
        return nullptr;
    }
    GAUGEHDR* header = nullptr;
    if (p.gauge.empty()) {
        // A bare module name places the module's first gauge.
        std::vector<GAUGEHDR*> table = module->gauges();
        if (table.empty()) {
            *error = "module " + module->name() + " has no gauges";
            return nullptr;
        }
        header = table[0];
    } else {
        header = module->gauge(p.gauge);
    }
    if (!header) {
        *error = "module " + p.module + " has no gauge " + quoted(p.gauge);
        std::vector<std::string> names;
        // Gauges without a name cannot be suggested and are left out.
        for (GAUGEHDR* h : module->gauges())
            if (h->gauge_name) names.push_back(h->gauge_name);
        std::vector<std::string> near = nearest_names(p.gauge, names);
        if (!near.empty()) *error += " (nearest: " + names_list(near) + ")";
        return nullptr;
    }
    std::string gauge_name = header->gauge_name ? header->gauge_name : "";
    // The first entry of the list is the root, which gives the gauge its bitmap size and its tree
    // of elements.
    if (!header->elements_list || !header->elements_list[0]) {
        *error = "gauge " + gauge_name + " has no root element";
        return nullptr;
    }
    auto g = std::make_unique<GaugeInstance>();
    g->window = window;
    g->placement = p;
    g->name = module->name() + "!" + gauge_name;
    g->module = module;
    g->header = header;
    if (!p.parameter.empty()) {
        // A copy of its own that can be written to and ends in a NUL, since the header hands it to
        // the gauge as a plain text pointer. Without a parameter the vector stays empty and
        // gauge_service passes null.
        g->parameter.assign(p.parameter.begin(), p.parameter.end());
        g->parameter.push_back('\0');
    }
    ELEMENT_HEADER* root = header->elements_list[0];
    // A negative id is caught before the cast, which would turn -1 into 4294967295.
    const ModuleBitmap* root_bitmap =
        root->resource_id >= 0 ? module->bitmap(static_cast<uint32_t>(root->resource_id)) : nullptr;
    if (!root_bitmap) {
        *error = "gauge " + gauge_name + ": root bitmap " + std::to_string(root->resource_id) + " is missing";
        return nullptr;
    }
    g->native_w = root_bitmap->width;
    g->native_h = root_bitmap->height;
    // The gauge is drawn at its root bitmap's size: that canvas is drawn too.
    if (!drawable_size(g->native_w, g->native_h)) {
        *error = "gauge " + gauge_name + ": root bitmap " + std::to_string(root->resource_id) + " is " +
                 pixel_size_text(g->native_w, g->native_h) + ", more than this host draws (" + drawing_limit_text() + ")";
        return nullptr;
    }
    // Needs native_w and native_h from above, for a gauge whose line gives no size.
    if (!gauge_box(*g, windows_[static_cast<size_t>(window)], error)) return nullptr;
    g->elements = collect_elements(root);
    std::string mouse_error;
    // A gauge without a mouse list keeps an empty map and is placed all the same.
    if (header->mouse_rect && !build_mouse_map(header->mouse_rect, g->native_w, g->native_h, &g->mouse, &mouse_error)) {
        *error = "gauge " + gauge_name + ": mouse list: " + mouse_error;
        return nullptr;
    }
    // The vector holds owning pointers, so a GaugeInstance keeps its address when more are added.
    // pressed_ and the results of hit point at gauges and depend on that.
    instances_.push_back(std::move(g));
    GaugeInstance& placed = *instances_.back();
    // Query, install and initialize, each PRE before its POST, run once per placement and only
    // after the gauge is in the panel.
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
    // Cleared at once, so that one instance's text is not seen by the next instance of the same
    // gauge. A mouse function called from act finds null here.
    g.header->parameters = nullptr;
}

void Panel::update() {
    // The source advances after the gauges are refreshed, so the first update shows the state it
    // started in.
    refresh_gauges();
    source_->tick();
}

void Panel::refresh_gauges() {
    for (auto& g : instances_) {
        // PRE_UPDATE comes before the elements are read, so a gauge can prepare what its element
        // callbacks show in the same update.
        gauge_service(*g, PANEL_SERVICE_PRE_UPDATE);
        update_elements(g->elements, *source_, *g->module);
        ++g->updates;
        gauge_service(*g, PANEL_SERVICE_POST_UPDATE);
    }
}

// Looks for the number in the section's name and not for the ident. Cockpit sections are numbered
// on their own, so the same number can exist in vcockpit_index as well.
int Panel::window_index(int number) const {
    for (size_t i = 0; i < windows_.size(); ++i)
        if (!windows_[i].vcockpit() && windows_[i].config.number == number) return static_cast<int>(i);
    return -1;
}

int Panel::vcockpit_index(int number) const {
    for (size_t i = 0; i < windows_.size(); ++i)
        if (windows_[i].vcockpit() && windows_[i].config.number == number) return static_cast<int>(i);
    return -1;
}

bool Panel::window_visible(int index) const {
    // An index outside the list, such as the -1 of a failed lookup, counts as not visible.
    return index >= 0 && index < static_cast<int>(windows_.size()) && windows_[index].visible;
}

const PanelWindow* Panel::window_by_ident(uint32_t ident) const {
    // With a shared ident the first window in the list is the one found, here and in
    // toggle_window.
    for (const PanelWindow& w : windows_)
        if (!w.vcockpit() && w.ident == ident) return &w;
    return nullptr;
}

std::string Panel::window_reference(const PanelWindow& w) const {
    // An ident that another 2D window shares would not say which one is meant, so the window's
    // label is given instead.
    for (const PanelWindow& other : windows_)
        if (&other != &w && !other.vcockpit() && other.ident == w.ident) return window_label(w.number);
    return std::to_string(w.ident);
}

bool Panel::toggle_window(uint32_t ident) {
    for (PanelWindow& w : windows_)
        if (!w.vcockpit() && w.ident == ident) {
            set_window_open(w, !w.visible);
            return true;
        }
    return false;
}

// Takes the gauge's name alone, module!gauge, or the name as placed, with "#2" for the second
// match in placement order. Letter case counts. A number below 1 or text that is no number, which
// atoi reads as 0, finds nothing.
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
    // A gauge that fits by several of its names still counts once, as the tests are joined into
    // one condition.
    for (const auto& g : instances_)
        if (g->name == name || g->placement.gauge == name || placement_name(g->placement) == name ||
            (g->header->gauge_name && name == g->header->gauge_name))
            if (++seen == nth) return g.get();
    return nullptr;
}

PIXPOINT Panel::screen_origin(int window) const {
    if (window < 0 || window >= static_cast<int>(windows_.size())) return {0, 0};
    return windows_[static_cast<size_t>(window)].origin;
}

int Panel::window_at(int x, int y, int* wx, int* wy) const {
    // The main panel lies at the bottom; the other open windows over it.
    const std::vector<int> shown = screen_windows();
    // From the top of the stack down: the first window under the point takes it, even where that
    // window has no gauge, so windows below are covered. *wx and *wy are written only on a hit.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        const int i = *it;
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

GaugeInstance* Panel::instance_at(int window, int x, int y, int* gx, int* gy, bool closed_too) const {
    if (!closed_too && !window_visible(window)) return nullptr;  // a closed window takes no clicks
    // Backwards, since a gauge placed later lies over an earlier one.
    for (auto it = instances_.rbegin(); it != instances_.rend(); ++it) {
        const GaugeInstance& g = **it;
        if (g.window != window) continue;
        // For a root bitmap 200 pixels wide drawn at 100, the point 99 becomes 198. As rx is below
        // pw, the result stays below the bitmap's width.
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
    // An event goes first: a box with both an event and a mouse function sends the event and does
    // not call the function.
    if (rect->event_id != 0) {
        const EventRecord& r = source_->perform(static_cast<uint32_t>(rect->event_id), 0);
        actions_.push_back({"event " + std::to_string(r.id) + ": " + r.effect, true, r.id, r.value});
    } else if (rect->mouse_function) {
        MOUSECALLBACK cb{};
        cb.relative_point = relative;
        cb.user_data = g.header;
        cb.mouse = const_cast<MOUSERECT*>(rect);
        cb.screen_point = {clamp_to_int(int64_t(g.px) + relative.x + child.box.x),
                           clamp_to_int(int64_t(g.py) + relative.y + child.box.y)};
        // The function may call the host's services, which add to actions_ themselves, so their
        // lines come before the one that tells what it returned.
        BOOL32 result = rect->mouse_function(reinterpret_cast<PPIXPOINT>(&cb), flags);
        actions_.push_back({"mouse function (" + std::to_string(relative.x) + ", " + std::to_string(relative.y) +
                            ") returned " + std::to_string(result)});
    }
}

std::vector<HostAction> Panel::press(GaugeInstance& g, int x, int y) {
    // Needed in each pointer call: the list was moved out by the one before, and services called
    // since then may have added to it.
    actions_.clear();
    pressed_ = {};
    if (!window_visible(g.window)) return {{"the window is closed"}};
    MouseHit hit = hit_test(g.mouse, x, y);
    if (!hit.child) return std::move(actions_);
    // Remembered even when the box does not react to the press itself, since it may still want the
    // drag, the repeat or the release.
    pressed_ = {&g, hit.child, hit.relative};
    if (static_cast<uint32_t>(hit.child->rect->mouse_flags) & MOUSE_LEFTSINGLE)
        act(g, *hit.child, hit.relative, MOUSE_LEFTSINGLE);
    return std::move(actions_);
}

std::vector<HostAction> Panel::move(int x, int y) {
    actions_.clear();
    if (!pressed_.child) return std::move(actions_);
    const MouseChild& child = *pressed_.child;
    // In 64 bits: a pointer far off cannot overflow.
    pressed_.relative = {clamp_to_int(int64_t(x) - child.box.x), clamp_to_int(int64_t(y) - child.box.y)};
    // The pressed box goes on receiving drags after the pointer leaves it, so the relative point
    // can be negative or beyond its size. The point is stored for boxes without drag too, because
    // repeat uses it.
    if (static_cast<uint32_t>(child.rect->mouse_flags) & MOUSE_LEFTDRAG)
        act(*pressed_.gauge, child, pressed_.relative, MOUSE_LEFTDRAG);
    return std::move(actions_);
}

// One repeat for each call, at the point of the last press or move. How often it comes is up to
// the caller.
std::vector<HostAction> Panel::repeat() {
    actions_.clear();
    if (!pressed_.child) return std::move(actions_);
    if (static_cast<uint32_t>(pressed_.child->rect->mouse_flags) & MOUSE_DOWN_REPEAT)
        act(*pressed_.gauge, *pressed_.child, pressed_.relative, MOUSE_DOWN_REPEAT);
    return std::move(actions_);
}

std::vector<HostAction> Panel::release(int x, int y) {
    actions_.clear();
    // The press is copied and cleared before the mouse function runs, so that it already finds
    // nothing pressed.
    Press was = pressed_;
    pressed_ = {};
    if (!was.child) return std::move(actions_);
    if (static_cast<uint32_t>(was.child->rect->mouse_flags) & MOUSE_LEFTRELEASE)
        act(*was.gauge, *was.child,
            {clamp_to_int(int64_t(x) - was.child->box.x), clamp_to_int(int64_t(y) - was.child->box.y)},
            MOUSE_LEFTRELEASE);
    return std::move(actions_);
}

namespace {

void append(std::vector<HostAction>& to, std::vector<HostAction> more) {
    for (HostAction& a : more) to.push_back(std::move(a));
}

int floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    // Plain division rounds toward zero and would put a pointer just left of a gauge into its
    // pixel 0. Here -1 / 3 gives -1, outside the gauge.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return clamp_to_int(q);
}

}  // namespace

PointerHit Panel::hit(int window, int x, int y) const {
    PointerHit h;
    int wx = x, wy = y;
    // A negative window means that x and y are screen pixels, where only open windows count.
    // Otherwise they are pixels of the given window, and its gauges are found even when it is
    // closed.
    if (window < 0) {
        window = window_at(x, y, &wx, &wy);
        if (window < 0) return h;
        h.gauge = instance_at(window, wx, wy, &h.gauge_x, &h.gauge_y);
    } else {
        if (window >= static_cast<int>(windows_.size())) return h;
        const PanelWindow& w = windows_[static_cast<size_t>(window)];
        if (wx < 0 || wy < 0 || wx >= w.width || wy >= w.height) return h;
        h.gauge = instance_at(window, wx, wy, &h.gauge_x, &h.gauge_y, true);
    }
    if (h.gauge) {
        h.mouse = hit_test(h.gauge->mouse, h.gauge_x, h.gauge_y);
        h.cursor = h.mouse.cursor;
    }
    // The pressed box keeps its cursor while the pointer is elsewhere.
    if (pressed_.child) h.cursor = pressed_.child->rect->cursor;
    return h;
}

PointerHit Panel::pointer(int window, PointerAction action, int x, int y) {
    // Taken before the action, so it tells what lay under the pointer before a press opened or
    // closed a window.
    PointerHit h = hit(window, x, y);
    if (action == PointerAction::Press) {
        // The old box gets its release before the new press starts, and its actions stay in front
        // in h.actions, since press clears only actions_.
        if (pressed_.gauge) h.actions = release(0, 0);  // a press without its release: the old one ends
        if (h.gauge) append(h.actions, press(*h.gauge, h.gauge_x, h.gauge_y));
    } else if (GaugeInstance* g = pressed_.gauge) {
        // The pointer in the pressed gauge's pixels: the gauge is drawn scaled to its box.
        const PIXPOINT o = screen_origin(g->window), from = window < 0 ? PIXPOINT{0, 0} : screen_origin(window);
        h.held = g;
        // At screen x 350, with the window at 100 and the gauge at 50, 100 pixels wide for a
        // bitmap of 200, this gives 200 * 200 / 100 = 400. The value is not held to the gauge, so
        // a drag can run past its edge.
        h.held_x = floor_div((int64_t(x) + from.x - o.x - g->px) * g->native_w, g->pw);
        h.held_y = floor_div((int64_t(y) + from.y - o.y - g->py) * g->native_h, g->ph);
        h.actions = action == PointerAction::Move ? move(h.held_x, h.held_y) : release(h.held_x, h.held_y);
    }
    // Set again after the action, because a press has filled pressed_ or a release has emptied it
    // since hit looked.
    h.cursor = pressed_.child ? pressed_.child->rect->cursor : h.gauge ? h.mouse.cursor : CURSOR_NONE;
    return h;
}

std::string Panel::instance_ref(const GaugeInstance& g, RefForm form) const {
    const char* own = g.header->gauge_name;
    const std::vector<std::string> names =
        form == RefForm::Shortest ? std::vector<std::string>{g.placement.gauge, own ? own : "", g.name}
                                  : std::vector<std::string>{g.name};
    // A name is returned only when find_instance leads back to this very gauge, so the text can be
    // fed back to it. For two gauges called Clock the first is "Clock" and the second "Clock#2".
    for (const std::string& name : names) {
        // find_instance cuts at the first #, so a name that holds one could not be read back.
        if (name.empty() || name.find('#') != std::string::npos) continue;
        if (find_instance(name) == &g) return name;
        for (size_t nth = 2; nth <= instances_.size(); ++nth)
            if (find_instance(name + "#" + std::to_string(nth)) == &g) return name + "#" + std::to_string(nth);
    }
    return g.name;
}

void Panel::restart_gauges() {
    for (auto& g : instances_)
        for (ElementState& s : g->elements) {
            // Keeps the element's place in the tree and the calibration angles, which are measured
            // once. The rest falls back to its defaults, and with updated false a needle goes
            // straight to its goal at the next update.
            ElementState fresh;
            fresh.element = s.element;
            fresh.index = s.index;
            fresh.parent = s.parent;
            fresh.depth = s.depth;
            fresh.kind_ordinal = s.kind_ordinal;
            fresh.calibration_deg = std::move(s.calibration_deg);
            s = std::move(fresh);
        }
}

std::vector<HostAction> Panel::click(GaugeInstance& g, int x, int y) {
    // release clears actions_, so the results are gathered in a list of their own. On a closed
    // window nothing is pressed and release adds nothing.
    std::vector<HostAction> out = press(g, x, y);
    append(out, release(x, y));
    return out;
}

std::vector<HostAction> Panel::drag(GaugeInstance& g, int x0, int y0, int x1, int y1, int steps) {
    std::vector<HostAction> out = press(g, x0, y0);
    if (steps < 1) steps = 1;
    // From 10 to 20 in 4 steps the moves go to 12, 15, 17 and 20: division rounds the steps
    // between, and the last lands exactly on the end point.
    for (int k = 1; k <= steps; ++k)
        append(out, move(clamp_to_int(x0 + (int64_t(x1) - x0) * k / steps), clamp_to_int(y0 + (int64_t(y1) - y0) * k / steps)));
    append(out, release(x1, y1));
    return out;
}

std::vector<HostAction> Panel::hold(GaugeInstance& g, int x, int y, int repeats) {
    std::vector<HostAction> out = press(g, x, y);
    // With no repeats this is the same as a click.
    for (int r = 0; r < repeats; ++r) append(out, repeat());
    append(out, release(x, y));
    return out;
}

BOOL32 Panel::panel_window_toggle(UINT32 panel_id) {
    // The toggle comes first and the lookup finds the same window, so the text tells the state
    // after it.
    bool found = toggle_window(panel_id);
    const PanelWindow* w = window_by_ident(panel_id);
    actions_.push_back({"panel_window_toggle " + std::to_string(panel_id) + ": " +
                        (found ? window_label(w->number) + " " + (w->visible ? "shown" : "hidden")
                               : std::string("no window with that ident"))});
    return found ? 1 : 0;
}

ERR Panel::trigger_key_event(ID32 event_id, UINT32 value) {
    // The cast lets a gauge send negative values through the unsigned argument: 0xFFFFFFFF reaches
    // the source as -1.
    const EventRecord& r = source_->perform(event_id, static_cast<int32_t>(value));
    actions_.push_back({"trigger_key_event " + std::to_string(r.id) + " " + std::to_string(r.value) + ": " + r.effect,
                        true, r.id, r.value});
    return 0;
}

BOOL32 Panel::is_panel_window_visible_ident(UINT32 panel_id) {
    const PanelWindow* w = window_by_ident(panel_id);
    // An ident without a window is answered as not visible, the same as a closed one.
    return w && w->visible ? 1 : 0;
}

}  // namespace gh
