#include "draw/render.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "module/dib.h"
#include "draw/text.h"

namespace gh {
namespace {

// Night light: the panel lights' warm glow on luminous elements, and the
// bluish darkness of everything unlit.
constexpr double kLitR = 1.0, kLitG = 0.80, kLitB = 0.55;
constexpr double kDarkR = 0.30, kDarkG = 0.30, kDarkB = 0.36;

struct Light {
    double r = 1, g = 1, b = 1;
    bool plain() const { return r == 1 && g == 1 && b == 1; }
};

Light light_for(FLAGS image_flags, const RenderOptions& options) {
    if (!options.night) return {};
    if (image_flags & IMAGE_USE_LUMINOUS) {
        if (options.panel_lights_on) return {kLitR, kLitG, kLitB};
        return {kDarkR, kDarkG, kDarkB};
    }
    if (image_flags & IMAGE_USE_BRIGHT) return {};
    return {kDarkR, kDarkG, kDarkB};
}

Image element_image(const Module& module, ID id, FLAGS flags, const Light& light) {
    std::shared_ptr<const Dib> bitmap = id >= 0 ? module.pixels(static_cast<uint32_t>(id)) : nullptr;
    if (!bitmap) return Image();
    Image img = image_from_dib(*bitmap, (flags & IMAGE_USE_TRANSPARENCY) != 0);
    if (!light.plain()) tint(img, light.r, light.g, light.b);
    return img;
}

Rgba colour(COLORREF32 c, const Light& light, bool transparent_black) {
    Rgba out{static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
             static_cast<uint8_t>((c >> 16) & 0xFF), 255};
    if (transparent_black && out.r == 0 && out.g == 0 && out.b == 0) out.a = 0;
    if (!light.plain() && out.a) {
        Image one(1, 1, out);
        tint(one, light.r, light.g, light.b);
        out = one.at(0, 0);
    }
    return out;
}

}  // namespace

Image render_gauge(const GaugeInstance& g, const RenderOptions& options) {
    Image canvas(g.native_w, g.native_h);
    for (const ElementState& s : g.elements) {
        if (!s.drawn) continue;
        const ELEMENT_HEADER* e = s.element;
        Light light = light_for(e->image_flags, options);
        switch (e->element_type) {
            case ELEMENT_TYPE_STATIC_IMAGE:
                blit(canvas, element_image(*g.module, e->resource_id, e->image_flags, light), e->position.x,
                     e->position.y);
                break;
            case ELEMENT_TYPE_ICON:
                if (s.icon_has_bitmap)
                    blit(canvas, element_image(*g.module, e->resource_id + s.icon_state, e->image_flags, light),
                         e->position.x, e->position.y);
                break;
            case ELEMENT_TYPE_SLIDER:
                blit(canvas, element_image(*g.module, e->resource_id, e->image_flags, light),
                     e->position.x + s.offset_x, e->position.y + s.offset_y);
                break;
            case ELEMENT_TYPE_NEEDLE: {
                Image needle = element_image(*g.module, e->resource_id, e->image_flags, light);
                blit_rotated(canvas, needle, e->position.x, e->position.y, e->ofs.x, e->ofs.y, s.angle_deg, true);
                break;
            }
            case ELEMENT_TYPE_STRING: {
                auto* str = reinterpret_cast<const ELEMENT_STRING*>(e);
                bool transparent = (e->image_flags & IMAGE_USE_TRANSPARENCY) != 0;
                TextStyle style;
                style.font_name = std::string(str->font_name, strnlen(str->font_name, sizeof str->font_name));
                style.weight = str->font_weight;
                style.char_height = str->char_height;
                style.num_chars = str->num_chars;
                style.fore = colour(str->fore_color, light, false);
                style.back = colour(str->back_color, light, transparent);
                style.hilite = colour(str->hilite_color, light, false);
                style.draw_text_flags = str->draw_text_flags;
                draw_text(canvas, e->position.x, e->position.y, str->box_size.x, str->box_size.y, s.text,
                          s.hilite_first, s.hilite_last, style);
                break;
            }
            default:
                break;
        }
    }
    return canvas;
}

Image render_window(const Panel& panel, int window, const RenderOptions& options) {
    const PanelWindow& w = panel.windows()[window];
    const uint8_t* bg = w.config.background;
    Image out(w.width, w.height, Rgba{bg[0], bg[1], bg[2], 255});
    if (w.background) out = image_from_dib(*w.background, false);
    if (options.night) tint(out, kDarkR, kDarkG, kDarkB);
    for (const auto& g : panel.instances()) {
        if (g->window != window) continue;
        // Only the part of the gauge's box that lies on the window is drawn.
        const int x0 = std::max(0, -g->px), y0 = std::max(0, -g->py);
        const int x1 = std::min(g->pw, out.width() - g->px), y1 = std::min(g->ph, out.height() - g->py);
        if (x1 <= x0 || y1 <= y0) continue;
        const Image img = resize_part(render_gauge(*g, options), g->pw, g->ph, x0, y0, x1 - x0, y1 - y0);
        blit(out, img, g->px + x0, g->py + y0);
    }
    return out;
}

Image render_screen(const Panel& panel, const RenderOptions& options) {
    if (panel.windows().empty()) return Image();
    Image screen = render_window(panel, 0, options);
    for (size_t i = 1; i < panel.windows().size(); ++i) {
        if (!panel.window_visible(static_cast<int>(i))) continue;
        PIXPOINT origin = panel.screen_origin(static_cast<int>(i));
        blit(screen, render_window(panel, static_cast<int>(i), options), origin.x, origin.y);
    }
    return screen;
}

}  // namespace gh
