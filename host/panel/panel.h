// The panel system in miniature: windows with their gauge instances, the sim
// source behind them (the aircraft model unless another stands in), and the
// service handler through which the modules call the host
// (trigger_key_event, panel_window_toggle).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "panel/display.h"
#include "module/dib.h"
#include "module/module_loader.h"
#include "os/files.h"
#include "panel/mouse.h"
#include "panel/panel_file.h"
#include "panel/screen.h"
#include "module/services.h"
#include "sim/sim_state.h"

namespace gh {

struct GaugeInstance {
    int window = 0;            // index into Panel::windows()
    GaugePlacement placement;
    std::string name;          // "Tarvo5!SWland": the module's file and the gauge's own names
    Module* module = nullptr;
    GAUGEHDR* header = nullptr;
    std::vector<char> parameter;  // NUL-terminated text handed over in `parameters`; empty: none
    int native_w = 0, native_h = 0;  // the root bitmap
    int px = 0, py = 0, pw = 0, ph = 0;  // where it stands on its window, pixels
    std::vector<ElementState> elements;
    MouseMap mouse;
    int updates = 0;
};

// A gauge the load could not place: its module or gauge is missing, or the
// module's records will not do. Its window keeps the place it would take.
struct SkippedGauge {
    int window = 0;            // index into Panel::windows()
    GaugePlacement placement;
    std::string name;          // as the file writes it: "Cessna!Airspeed"
    std::string why;           // "module Cessna.gau not found"
    std::string label;         // what its placeholder says under the name: "missing", "HTML gauge"
    int px = 0, py = 0, pw = 0, ph = 0;  // where it would stand on its window, pixels
};

// A panel window: what its section says, where it stands, whether it is open.
// A [VCockpitNN] section is one too, drawn at its pixel_size; it is never
// open on the 2D screen and has no ident.
struct PanelWindow {
    PanelWindowConfig config;
    int number = 0;             // NN of [WindowNN]
    uint32_t ident = 0;         // its ident=, or NN where it has none
    bool visible = false;
    // When it was last opened, counted per panel (0: open from the start, or never opened):
    // the screen stacks the windows by it, then by the file's zorder (panel.cpp).
    uint64_t opened = 0;
    int width = 0, height = 0;  // pixels: as large as it is drawn on the screen (panel/screen.h)
    int own_width = 0, own_height = 0;  // its own pixels: the background's, or its size_mm
    int units_x = 0, units_y = 0;       // its size in window units (size_mm, or what stands in)
    PIXPOINT origin{};          // where it stands on the screen
    double scale_x = 1, scale_y = 1;  // pixels per window unit
    // The background bitmap (config.file_path) gives the window its size; its pixels are
    // decoded when the window is first drawn. false: Background_color fills the window.
    bool has_background = false;
    bool vcockpit() const { return config.vcockpit; }
};

// What the drawing keeps between frames of a panel (host/draw's cached layers). The panel
// owns it and it ends with the panel, so a panel loaded anew starts with nothing cached.
class PanelDrawCache {
  public:
    virtual ~PanelDrawCache() = default;
};

// What a mouse action made the host do.
struct HostAction {
    std::string text;
    bool is_event = false;   // an event performed (by the host or a mouse function)
    uint32_t event_id = 0;
    int32_t value = 0;
};

enum class PointerAction { Press, Move, Release };

// What a pointer event did and what lies under it.
struct PointerHit {
    std::vector<HostAction> actions;
    // Under the pointer: the topmost gauge (nullptr: none), its pixel there
    // and its mouse map there (the tooltip of the region, the child).
    GaugeInstance* gauge = nullptr;
    int gauge_x = 0, gauge_y = 0;
    MouseHit mouse;
    // A move or release: the gauge that held the pointer (nullptr: none)
    // and the pointer in its pixels, outside its box too.
    GaugeInstance* held = nullptr;
    int held_x = 0, held_y = 0;
    // The cursor: the pressed child's while a press holds, else the one under the pointer.
    ENUM cursor = CURSOR_NONE;
};

// The most gauges one panel places: real panels place a few dozen, and each
// instance holds its element states and mouse map.
inline constexpr size_t kMaxPlacedGauges = 4096;

class Panel : public ServiceHandler {
  public:
    Panel();
    ~Panel() override;
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // Folders searched for MODULE.gau after the panel file's own, in order;
    // the default folders follow them.
    void add_gauge_dir(const std::string& dir) { gauge_dirs_.push_back(dir); }
    // A module loaded already, used for the gauges of its name instead of a
    // fresh load; panels that share it share its records.
    void add_module(std::shared_ptr<Module> module) { modules_.push_back(std::move(module)); }
    static std::vector<std::string> default_gauge_dirs();
    // A folder searched before all others: the live preview runs modules
    // from copies there, and (natively) their code from copies in native_dir.
    void search_first(const std::string& dir, const std::string& native_dir = "") {
        first_dir_ = dir;
        first_native_dir_ = native_dir;
    }
    // Every folder searched: the one searched first, the panel file's, the
    // added ones, the defaults.
    std::vector<std::string> module_search_dirs() const;
    // The file that a module name ("Tarvo5", "Avionics\\tarvo1") names for a
    // panel file in `panel_folder`, letter case aside, and the folder it was
    // found in; both empty if none.
    std::pair<std::string, std::string> module_file(const std::string& name, const std::string& panel_folder) const;

    // Loads what the simulator would: a window or gauge that cannot be used is
    // skipped with a warning. False only when nothing is left to show (the
    // error is in *error and in diagnostics()).
    bool load(const PanelConfig& config, std::string* error);
    // A window of its own for gauges placed without a panel file. -1 with
    // *error when it cannot be drawn; what it guessed goes to diagnostics().
    int add_window(const PanelWindowConfig& config, std::string* error);
    GaugeInstance* place(int window, const GaugePlacement& placement, const std::string& where, std::string* error);
    // A placed gauge stands elsewhere or at another size (an edit's move or
    // resize, the line the same): its box follows and it runs on. False, the
    // gauge as it was, when the new box is beyond the drawing limit.
    bool move_gauge(GaugeInstance& g, const GaugePlacement& placement, std::string* error);

    // What the reading and the load found, in line order.
    const std::vector<Diagnostic>& diagnostics() const { return diagnostics_.list(); }
    const std::vector<SkippedGauge>& skipped() const { return skipped_; }
    const std::vector<std::shared_ptr<Module>>& modules() const { return modules_; }
    // True when a gauge was skipped because its module was not found.
    bool module_missing() const { return module_missing_; }
    // Every file the panel was read from: the panel file (and the files whose
    // alias= led to it), the background bitmaps, the modules (natively also
    // their builds). A command writes over none of them.
    std::vector<InputFile> input_files() const;

    // One update of the simulation and of every gauge: the gauges read the
    // variables (refresh_gauges), then the simulation moves on a tick.
    void update();
    void refresh_gauges();

    // The aircraft model, which the commands set up (held values, failures,
    // selection, a replayed flight as its driver).
    SimState& sim() { return sim_; }
    const SimState& sim() const { return sim_; }
    // What the gauges read and the mouse and the modules' events go to: the
    // model, or the source given to set_source (nullptr: the model again),
    // which the panel does not own and which must outlive its use here.
    SimSource& source() { return *source_; }
    const SimSource& source() const { return *source_; }
    void set_source(SimSource* source) { source_ = source ? source : &sim_; }
    std::vector<PanelWindow>& windows() { return windows_; }
    const std::vector<PanelWindow>& windows() const { return windows_; }
    int window_index(int number) const;     // [WindowNN] by NN; -1 if none
    int vcockpit_index(int number) const;   // [VCockpitNN] by NN; -1 if none
    // Whether there is a 2D window: the 2D windows come first in windows().
    bool has_2d_window() const { return !windows_.empty() && !windows_[0].vcockpit(); }
    // The simulator's screen (panel/screen.h): its size, given or taken from
    // the main panel; changing it sizes and places the windows and their
    // gauges anew.
    void set_screen(const std::optional<ScreenSize>& screen);
    const std::optional<ScreenSize>& screen_given() const { return screen_given_; }
    ScreenSize screen() const { return layout_.screen; }
    int main_window() const { return layout_.main; }  // index into windows(); -1: none
    // The open windows as the screen shows them, bottom first (into *shown, which keeps
    // its memory from call to call).
    void screen_windows(std::vector<int>* shown) const;
    std::vector<int> screen_windows() const;
    bool window_visible(int index) const;
    const PanelWindow* window_by_ident(uint32_t ident) const;  // nullptr if none
    // A window as scenarios name it: its ident, or where another window
    // shares that ident, its section ("[Window02]").
    std::string window_reference(const PanelWindow& w) const;
    // Shows or hides the window with this ident; false if there is none.
    bool toggle_window(uint32_t ident);
    // Opens a window (an open one too) on top of every other, or closes it.
    void set_window_open(PanelWindow& w, bool open);
    // A window of an earlier load keeps its place: later opens go above it.
    void note_opened(uint64_t opened) { open_count_ = std::max(open_count_, opened); }
    std::vector<std::unique_ptr<GaugeInstance>>& instances() { return instances_; }
    const std::vector<std::unique_ptr<GaugeInstance>>& instances() const { return instances_; }

    // Finds "SWland", "SWland#2" (second instance), "Tarvo5!SWland".
    GaugeInstance* find_instance(const std::string& ref) const;
    // Where a window stands on the screen.
    PIXPOINT screen_origin(int window) const;
    // The topmost open window under a screen pixel, and the pixel on it; -1 if none.
    int window_at(int x, int y, int* wx, int* wy) const;
    // The topmost gauge of a visible window (closed_too: of any window) under a window pixel.
    GaugeInstance* instance_at(int window, int x, int y, int* gx, int* gy, bool closed_too = false) const;

    // Pointer input, one event at a time, in gauge pixels; each returns the
    // actions taken. A press takes the child under the pointer (a click for a
    // MOUSE_LEFTSINGLE child); until the release that child keeps the pointer:
    // every move is a drag report to it (MOUSE_LEFTDRAG), relative to its box
    // and unclipped wherever the pointer goes, a repeat reaches it where it
    // repeats (MOUSE_DOWN_REPEAT) and the release ends the press
    // (MOUSE_LEFTRELEASE). Moves and repeats without a press do nothing.
    std::vector<HostAction> press(GaugeInstance& g, int x, int y);
    std::vector<HostAction> move(int x, int y);
    std::vector<HostAction> repeat();
    std::vector<HostAction> release(int x, int y);
    // The gauge and child that the last press took; nullptr when none.
    GaugeInstance* pressed_gauge() const { return pressed_.gauge; }
    const MouseChild* pressed_child() const { return pressed_.child; }

    // Pointer input as the live preview and the scenarios' screen commands
    // take it, hit-tested once: window -1, screen pixels, where a press goes
    // to the gauge under the pointer on the topmost open window; or a
    // window's index, its own pixels, where a press goes to its gauges open
    // on the screen or not (a page of that window alone). A press while
    // another holds first ends that one; while pressed, moves and the
    // release go to the pressed gauge, in its pixels wherever the pointer
    // is. Moves and releases without a press do nothing.
    PointerHit pointer(int window, PointerAction action, int x, int y);
    // What lies under the pointer, doing nothing.
    PointerHit hit(int window, int x, int y) const;

    // A name that find_instance takes for this instance: the shortest
    // ("SWland", "SWland#2"), or its full name, numbered from its second
    // instance on ("Tarvo5!fuelL", "Tarvo5!fuelL#2").
    enum class RefForm { Shortest, FullName };
    std::string instance_ref(const GaugeInstance& g, RefForm form = RefForm::Shortest) const;
    // Every gauge starts afresh, as just placed: the next refresh puts each
    // needle at its goal and shows a frozen element's value once.
    void restart_gauges();

    // The same events in sequence: a click presses and releases, a drag
    // presses, moves in `steps` even steps and releases at the end, a hold
    // presses, repeats and releases.
    std::vector<HostAction> click(GaugeInstance& g, int x, int y);
    std::vector<HostAction> drag(GaugeInstance& g, int x0, int y0, int x1, int y1, int steps);
    std::vector<HostAction> hold(GaugeInstance& g, int x, int y, int repeats);

    // The gauge callback of an instance, with its parameter text in `parameters`.
    void gauge_service(GaugeInstance& g, SINT32 service_id);

    // The drawing's cache of this panel; nullptr until something is drawn. Setting another
    // hands back the one it replaces.
    PanelDrawCache* draw_cache() const { return draw_cache_.get(); }
    std::unique_ptr<PanelDrawCache> set_draw_cache(std::unique_ptr<PanelDrawCache> cache) const {
        std::swap(cache, draw_cache_);
        return cache;
    }

    // Service handler.
    BOOL32 panel_window_toggle(UINT32 panel_id) override;
    ERR trigger_key_event(ID32 event_id, UINT32 value) override;
    BOOL32 is_panel_window_visible_ident(UINT32 panel_id) override;

  private:
    bool load_listed(const PanelConfig& config, std::string* error);
    Module* find_module(const std::string& name, std::string* error, bool* not_found);
    // module_failed: the gauge's module is not found or does not load.
    GaugeInstance* place_gauge(int window, const GaugePlacement& p, std::string* why, bool* module_not_found,
                               bool* module_failed = nullptr);
    // Where a gauge stands on its window (px, py, pw, ph) at the window's scale; false, with
    // *error, beyond the drawing limit.
    bool gauge_box(GaugeInstance& g, const PanelWindow& w, std::string* error) const;
    SkippedGauge skipped_box(SkippedGauge s) const;
    void add_skipped(int window, const GaugePlacement& p, const std::string& why, const std::string& label);
    void lay_out();
    void fit_gauges(int window);
    void warn(int line, const std::string& what);
    // A warning of what the simulator runs and this host does not (diagnostic.h).
    void warn_not_run(int line, const std::string& what);
    bool past_drawing_limit_ = false;  // the last add_window refused a size past the drawing limit
    void act(GaugeInstance& g, const MouseChild& child, PIXPOINT relative, FLAGS32 flags);

    SimState sim_;
    SimSource* source_ = &sim_;
    std::vector<std::string> gauge_dirs_;
    std::vector<std::shared_ptr<Module>> modules_;
    std::map<std::string, Module*> module_by_name_;          // lower-case name as written
    std::map<std::string, std::pair<std::string, bool>> module_failures_;  // lower-case name: why, not found
    std::vector<PanelWindow> windows_;
    std::optional<ScreenSize> screen_given_;
    ScreenLayout layout_;
    std::vector<std::unique_ptr<GaugeInstance>> instances_;
    std::vector<HostAction> actions_;
    std::vector<SkippedGauge> skipped_;
    DiagnosticSink diagnostics_;
    bool module_missing_ = false;
    uint64_t open_count_ = 0;           // windows opened so far (PanelWindow::opened)
    std::string panel_path_ = "panel";  // the panel file, for diagnostics
    std::vector<std::string> alias_files_;  // the files whose [fltsim] alias= led to it
    std::string panel_folder_;          // its folder, searched first for modules
    std::string first_dir_;             // searched before the panel's folder
    std::string first_native_dir_;      // the native code of the modules found there
    FolderListings* listings_ = nullptr;  // while a load runs: the folders listed once for it
    struct Press {
        GaugeInstance* gauge = nullptr;
        const MouseChild* child = nullptr;
        PIXPOINT relative{};  // the last point, relative to the child's box
    } pressed_;
    ServiceHandler* previous_handler_ = nullptr;
    mutable std::unique_ptr<PanelDrawCache> draw_cache_;  // last: it goes first
};

}  // namespace gh
