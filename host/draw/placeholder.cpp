#include "draw/placeholder.h"

#include <algorithm>

#include "base/paths.h"
#include "draw/text.h"

namespace gh {
namespace {

constexpr Rgba kFill{90, 24, 24, 170};      // over the background, which shows through
constexpr Rgba kBorder{235, 90, 80, 255};
constexpr Rgba kInk{255, 236, 228, 255};

void fill(Image& img, int x0, int y0, int x1, int y1, const Rgba& colour) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, img.width());
    y1 = std::min(y1, img.height());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) blend_over(img.at(x, y), colour);
}

void draw_line(Image& img, int x, int y, int w, int h, const std::string& text) {
    TextStyle style;
    style.font_name = kLabelFace;
    style.fore = style.hilite = kInk;
    style.draw_text_flags = kDtCenter | kDtVCenter | kDtSingleLine;
    draw_text(img, x, y, w, h, text, -1, -1, style);
}

}  // namespace

void draw_skipped_gauges(Image& out, const Panel& panel, int window) {
    for (const SkippedGauge& s : panel.skipped()) {
        if (s.window != window) continue;
        int x1 = s.px + s.pw, y1 = s.py + s.ph;
        fill(out, s.px, s.py, x1, y1, kFill);
        int border = std::clamp(std::min(s.pw, s.ph) / 40, 1, 4);
        fill(out, s.px, s.py, x1, s.py + border, kBorder);
        fill(out, s.px, y1 - border, x1, y1, kBorder);
        fill(out, s.px, s.py + border, s.px + border, y1 - border, kBorder);
        fill(out, x1 - border, s.py + border, x1, y1 - border, kBorder);
        // Two lines about the middle: the name, then "missing" (or what it is); each at most
        // 24 pixels high and no wider than the box.
        int margin = border + 2;
        int line_h = std::clamp(s.ph / 5, 6, 24);
        int text_w = s.pw - 2 * margin;
        int mid = s.py + s.ph / 2;
        // An HTML gauge by its page's file name: its folders and query would not fit.
        const std::string name = s.placement.html ? file_name(s.name.substr(0, s.name.find('?'))) : s.name;
        draw_line(out, s.px + margin, mid - line_h, text_w, line_h, name);
        draw_line(out, s.px + margin, mid, text_w, line_h, s.label.empty() ? "missing" : s.label);
    }
}

}  // namespace gh
