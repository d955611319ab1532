// A panel file loaded, updated, clicked, described and drawn: the text comes
// from the fuzzer, and so do the number of updates, a few sim variables, a
// click, a drag and day or night. Backgrounds named by the file are looked
// for in this target's own folder, which holds one small bitmap (back.bmp).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "describe/describe.h"
#include "cli/panel_options.h"
#include "draw/render.h"
#include "fuzz_support.h"
#include "panel/panel.h"
#include "panel/panel_file.h"

namespace {

// Drawing is the slow part, by far: one input in eight is drawn, and only
// panels of at most this many pixels in all (the unit tests draw large ones).
constexpr int64_t kMostPixelsDrawn = int64_t(1) << 18;

std::string small_bitmap() {
    // 24 bits, 8 x 6, bottom-up.
    std::string b = "BM";
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += char(v >> (8 * i)); };
    auto u16 = [&](uint32_t v) { for (int i = 0; i < 2; ++i) b += char(v >> (8 * i)); };
    u32(14 + 40 + 8 * 6 * 3);
    u32(0);
    u32(54);
    u32(40), u32(8), u32(6), u16(1), u16(24), u32(0), u32(0), u32(2835), u32(2835), u32(0), u32(0);
    for (int i = 0; i < 8 * 6; ++i) b += char(i * 5), b += char(200 - i), b += char(i * 3);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        std::string d = fuzz::work_dir("panel");
        fuzz::write_file(d + "/back.bmp", small_bitmap());
        return d;
    }();
    FuzzedDataProvider in(data, size);
    const int updates = in.ConsumeIntegralInRange<int>(0, 3);
    const bool night = in.ConsumeBool();
    const bool draw = in.ConsumeIntegralInRange<int>(0, 7) == 0;
    const int var = in.ConsumeIntegralInRange<int>(0, 400);
    const double value = in.ConsumeFloatingPoint<double>();
    const int click_x = in.ConsumeIntegral<int32_t>(), click_y = in.ConsumeIntegral<int32_t>();
    const int drag_x = in.ConsumeIntegralInRange<int32_t>(-100000, 100000);
    const int drag_y = in.ConsumeIntegralInRange<int32_t>(-100000, 100000);
    // The simulator creates only the windows that [Window Titles] reaches: most inputs get
    // titles for their first windows, so that their sections are read.
    const bool add_titles = in.ConsumeIntegralInRange<int>(0, 3) != 0;
    std::string text = in.ConsumeRemainingBytesAsString();
    if (add_titles) text += "\n[Window Titles]\nwindow00=A\nwindow01=B\nwindow02=C\nwindow03=D\n";

    std::string error;
    std::optional<gh::PanelConfig> config = gh::parse_panel_text(text, dir + "/panel.cfg", &error);
    if (!config) return 0;
    gh::Panel panel;
    panel.add_gauge_dir(fuzz::gauge_dir());
    for (const auto& module : fuzz::modules()) panel.add_module(module);
    if (!panel.load(*config, &error)) {
        if (error.empty() || error.find('\n') != std::string::npos) {
            std::fprintf(stderr, "not a one-line message: [%s]\n", error.c_str());
            std::abort();
        }
        return 0;
    }
    panel.sim().set(var, value);
    for (int i = 0; i < updates; ++i) panel.update();

    int wx = 0, wy = 0, gx = 0, gy = 0;
    const int window = panel.window_at(click_x, click_y, &wx, &wy);
    if (window >= 0)
        if (gh::GaugeInstance* g = panel.instance_at(window, wx, wy, &gx, &gy)) {
            panel.click(*g, gx, gy);
            panel.drag(*g, gx, gy, drag_x, drag_y, 3);
            panel.hold(*g, gx, gy, 2);
            panel.update();
        }
    gh::describe_panel_state_text(panel, -1);

    int64_t pixels = 0;
    for (const gh::PanelWindow& w : panel.windows()) pixels += int64_t(w.width) * w.height;
    if (draw && pixels <= kMostPixelsDrawn) gh::render_screen(panel, gh::render_options_for(panel, night));
    return 0;
}
