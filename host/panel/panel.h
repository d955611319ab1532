// The panel system in miniature: windows with their gauge instances, the sim
// state behind them, and the service handler through which the modules call
// the host (trigger_key_event, panel_window_toggle).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panel/display.h"
#include "module/dib.h"
#include "module/module_loader.h"
#include "panel/mouse.h"
#include "panel/panel_file.h"
#include "module/services.h"
#include "panel/sim_state.h"

namespace gh {

struct GaugeInstance {
    int window = 0;            // index into Panel::windows()
    GaugePlacement placement;
    std::string name;          // "Tarvo5!SWland"
    Module* module = nullptr;
    GAUGEHDR* header = nullptr;
    std::vector<char> parameter;  // NUL-terminated text handed over in `parameters`; empty: none
    int native_w = 0, native_h = 0;  // the root bitmap
    int px = 0, py = 0, pw = 0, ph = 0;  // where it stands on its window, pixels
    std::vector<ElementState> elements;
    MouseMap mouse;
    int updates = 0;
};

// A panel window: what its section says, where it stands, whether it is open.
struct PanelWindow {
    PanelWindowConfig config;
    int number = 0;             // NN of [WindowNN]
    uint32_t ident = 0;         // its ident=, or NN where it has none
    bool visible = false;
    int width = 0, height = 0;  // pixels
    double scale_x = 1, scale_y = 1;  // pixels per window unit
    std::optional<Dib> background;  // decoded once; none: Background_color fills it
};

// What a mouse action made the host do.
struct HostAction {
    std::string text;
    bool is_event = false;   // an event performed (by the host or a mouse function)
    uint32_t event_id = 0;
    int32_t value = 0;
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

    // Folders searched for MODULE.gau, in order.
    void add_gauge_dir(const std::string& dir) { gauge_dirs_.push_back(dir); }
    // A module loaded already, used for the gauges of its name instead of a
    // fresh load; panels that share it share its records.
    void add_module(std::shared_ptr<Module> module) { modules_.push_back(std::move(module)); }
    static std::vector<std::string> default_gauge_dirs();

    bool load(const PanelConfig& config, std::string* error);
    // A window of its own for gauges placed without a panel file.
    int add_window(const PanelWindowConfig& config, std::string* error);
    GaugeInstance* place(int window, const GaugePlacement& placement, const std::string& where, std::string* error);

    // One update of the simulation and of every gauge.
    void update();

    SimState& sim() { return sim_; }
    const SimState& sim() const { return sim_; }
    std::vector<PanelWindow>& windows() { return windows_; }
    const std::vector<PanelWindow>& windows() const { return windows_; }
    int window_index(int number) const;  // by NN; -1 if none
    bool window_visible(int index) const;
    const PanelWindow* window_by_ident(uint32_t ident) const;  // nullptr if none
    // Shows or hides the window with this ident; false if there is none.
    bool toggle_window(uint32_t ident);
    std::vector<std::unique_ptr<GaugeInstance>>& instances() { return instances_; }
    const std::vector<std::unique_ptr<GaugeInstance>>& instances() const { return instances_; }

    // Finds "SWland", "SWland#2" (second instance), "Tarvo5!SWland".
    GaugeInstance* find_instance(const std::string& ref) const;
    // Where a window stands on the screen: the first window at (0, 0), the
    // others placed over it by their position= (0 top left ... 8 bottom right).
    PIXPOINT screen_origin(int window) const;
    // The topmost open window under a screen pixel, and the pixel on it; -1 if none.
    int window_at(int x, int y, int* wx, int* wy) const;
    // The topmost gauge of a visible window under a window pixel.
    GaugeInstance* instance_at(int window, int x, int y, int* gx, int* gy) const;

    // Mouse input on a gauge, in gauge pixels. Each returns the actions taken.
    std::vector<HostAction> click(GaugeInstance& g, int x, int y);
    std::vector<HostAction> drag(GaugeInstance& g, int x0, int y0, int x1, int y1, int steps);
    std::vector<HostAction> hold(GaugeInstance& g, int x, int y, int repeats);

    // The gauge callback of an instance, with its parameter text in `parameters`.
    void gauge_service(GaugeInstance& g, SINT32 service_id);

    // Service handler.
    BOOL32 panel_window_toggle(UINT32 panel_id) override;
    ERR trigger_key_event(ID32 event_id, UINT32 value) override;
    BOOL32 is_panel_window_visible_ident(UINT32 panel_id) override;

  private:
    Module* find_module(const std::string& name, std::string* error);
    void act(GaugeInstance& g, const MouseChild& child, PIXPOINT relative, FLAGS32 flags);

    SimState sim_;
    std::vector<std::string> gauge_dirs_;
    std::vector<std::shared_ptr<Module>> modules_;
    std::vector<PanelWindow> windows_;
    std::vector<std::unique_ptr<GaugeInstance>> instances_;
    std::vector<HostAction> actions_;
    std::string where_prefix_ = "panel:";  // "FILE:" of the panel file, for errors
    ServiceHandler* previous_handler_ = nullptr;
};

}  // namespace gh
