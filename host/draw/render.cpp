/*
 * Draws single gauges with layers that live for one call, while windows, the screen and their
 * change lists go through the PanelLayers tied to the panel.
 */
#include "draw/render.h"

#include "draw/layers.h"

namespace gh {

Image render_gauge(const GaugeInstance& g, const RenderOptions& options) {
    ElementBitmaps bitmaps;
    GaugeLayers layers;
    // When plan returns false nothing is drawn, and the canvas is returned as plan left it.
    if (layers.plan(g, LightMode{options.night, options.panel_lights_on}, false)) layers.draw(g, bitmaps);
    return layers.canvas();
}

const Image& window_frame(const Panel& panel, int window, const RenderOptions& options) {
    return PanelLayers::of(panel).window(panel, window, options);
}

const Image& screen_frame(const Panel& panel, const RenderOptions& options) {
    return PanelLayers::of(panel).screen(panel, options);
}

Image render_window(const Panel& panel, int window, const RenderOptions& options) {
    // Returning by value copies the kept picture, so the result stays valid when the panel is
    // drawn again.
    return window_frame(panel, window, options);
}

Image render_screen(const Panel& panel, const RenderOptions& options) { return screen_frame(panel, options); }

std::vector<Rect> take_screen_changes(const Panel& panel) { return PanelLayers::of(panel).take_screen_changes(); }

std::vector<Rect> take_window_changes(const Panel& panel, int window) {
    return PanelLayers::of(panel).take_window_changes(window);
}

void forget_layers(const Panel& panel) { panel.set_draw_cache(nullptr); }

void forget_window_layers(const Panel& panel, int window) {
    // The cast gives null for an absent cache as well as for one of another type, so the call then
    // does nothing.
    if (auto* layers = dynamic_cast<PanelLayers*>(panel.draw_cache())) layers->forget_window(panel, window);
}

size_t kept_gauge_layers(const Panel& panel) {
    const auto* layers = dynamic_cast<const PanelLayers*>(panel.draw_cache());
    return layers ? layers->gauge_layers() : 0;
}

}  // namespace gh
