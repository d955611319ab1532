// Cost of the panel host's work per simulator update: one update of every
// gauge, and the screen drawn after it (unchanged, with every needle moved,
// and with every cache cold), its PNG, and the same for panels with four and
// nine times the gauges (sixteen would make the main window larger than the
// host draws). BM_FrameCopy, a plain copy of one 1600 x 1000
// RGBA frame, is the yardstick the table divides by.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "draw/png.h"
#include "draw/raster.h"
#include "draw/render.h"
#include "panel/panel.h"
#include "panel/panel_file.h"
#include "needle_driver.h"

using bench::NeedleDriver;
using bench::needle_angles;
using bench::needles_standing;

namespace {

constexpr int kFrameWidth = 1600, kFrameHeight = 1000;

gh::PanelConfig default_config() {
    std::string error;
    auto config = gh::read_panel_file(std::string(TARVO_SOURCE_DIR) + "/panels/tarvo/panel.cfg", &error);
    if (!config) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    return *config;
}

// The default panel with every window `side` times as wide and as high and
// its gauges repeated in each of the side x side tiles: side * side times the
// gauges. The larger windows are filled with their Background_color.
gh::PanelConfig tiled_config(int side) {
    gh::PanelConfig config = default_config();
    if (side == 1) return config;
    for (gh::PanelWindowConfig& w : config.windows) {
        std::vector<gh::GaugePlacement> one = w.gauges;
        w.gauges.clear();
        for (int ty = 0; ty < side; ++ty)
            for (int tx = 0; tx < side; ++tx)
                for (gh::GaugePlacement p : one) {
                    p.x += tx * w.size_mm_x;
                    p.y += ty * w.size_mm_y;
                    p.number = static_cast<int>(w.gauges.size());
                    w.gauges.push_back(p);
                }
        w.file.clear();
        w.file_path.clear();
        w.size_mm_x *= side;
        w.size_mm_y *= side;
    }
    return config;
}

std::unique_ptr<gh::Panel> load_panel(int side) {
    std::string error;
    auto panel = std::make_unique<gh::Panel>();
    panel->add_gauge_dir(TARVO_WIN32_DIR);
    if (!panel->load(tiled_config(side), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    // A window the host refuses would be skipped with a warning: the figures
    // would then be those of a smaller panel.
    if (!panel->skipped().empty() || panel->windows().size() != default_config().windows.size()) {
        std::fprintf(stderr, "the panel tiled %d x %d does not load whole\n", side, side);
        for (const gh::Diagnostic& d : panel->diagnostics()) std::fprintf(stderr, "%s\n", d.text().c_str());
        std::exit(1);
    }
    panel->update();
    return panel;
}

// One panel per size, loaded once and kept for the whole run.
gh::Panel& panel_of(int gauges_factor) {
    static std::map<int, std::unique_ptr<gh::Panel>> panels;
    auto& slot = panels[gauges_factor];
    if (!slot) slot = load_panel(gauges_factor == 9 ? 3 : gauges_factor == 4 ? 2 : 1);
    return *slot;
}

// One driver per panel, kept across runs so that every step changes the setting.
NeedleDriver& driver_of(gh::Panel& panel) {
    static std::map<gh::Panel*, std::unique_ptr<NeedleDriver>> drivers;
    auto& slot = drivers[&panel];
    if (!slot) slot = std::make_unique<NeedleDriver>(panel);
    return *slot;
}

void BM_FrameCopy(benchmark::State& state) {
    std::vector<uint8_t> from(size_t{kFrameWidth} * kFrameHeight * 4, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(from.size()));
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMicrosecond);

void BM_PanelUpdate(benchmark::State& state) {
    gh::Panel& panel = panel_of(static_cast<int>(state.range(0)));
    for (auto _ : state) panel.update();
    state.counters["gauges"] = static_cast<double>(panel.instances().size());
}
BENCHMARK(BM_PanelUpdate)->Arg(1)->Arg(4)->Arg(9)->Unit(benchmark::kMicrosecond);

// A screen drawn after one in which nothing changed, copied into the caller's frame.
void BM_RenderUnchanged(benchmark::State& state) {
    gh::Panel& panel = panel_of(static_cast<int>(state.range(0)));
    gh::Image screen = gh::screen_frame(panel, gh::RenderOptions{});
    for (auto _ : state) {
        screen = gh::screen_frame(panel, gh::RenderOptions{});
        benchmark::DoNotOptimize(screen.pixels().data());
    }
}
BENCHMARK(BM_RenderUnchanged)->Arg(1)->Arg(4)->Arg(9)->Unit(benchmark::kMillisecond);

// Pixels in which two frames of one size differ.
uint64_t changed_pixels(const gh::Image& a, const gh::Image& b) {
    uint64_t n = 0;
    for (size_t i = 0; i < a.pixels().size() && i < b.pixels().size(); ++i) n += !(a.pixels()[i] == b.pixels()[i]);
    return n;
}

// A screen in which every needle of the panel turned since the last one.
void BM_RenderNeedlesMove(benchmark::State& state) {
    gh::Panel& panel = panel_of(static_cast<int>(state.range(0)));
    NeedleDriver& driver = driver_of(panel);
    gh::Image screen = gh::screen_frame(panel, gh::RenderOptions{});
    gh::Image last = screen;
    uint64_t operations = 0, changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<double> before = needle_angles(panel);
        driver.step(panel);
        if (const std::string standing = needles_standing(panel, before); !standing.empty()) {
            state.SkipWithError(("needles that did not turn:" + standing).c_str());
            break;
        }
        gh::count_pixels(true);
        state.ResumeTiming();
        screen = gh::screen_frame(panel, gh::RenderOptions{});
        benchmark::DoNotOptimize(screen.pixels().data());
        state.PauseTiming();
        operations += gh::pixel_counts().total();
        gh::count_pixels(false);
        changed += changed_pixels(last, screen);
        last = screen;
        state.ResumeTiming();
    }
    // The raster's pixel operations (its calls' areas) per pixel of the screen that changed.
    if (changed > 0) state.counters["ops_per_changed_pixel"] = static_cast<double>(operations) / changed;
}
BENCHMARK(BM_RenderNeedlesMove)->Arg(1)->Arg(4)->Arg(9)->Unit(benchmark::kMillisecond);

// A screen drawn from nothing (every cached layer dropped): what a first render costs.
void BM_RenderFull(benchmark::State& state) {
    gh::Panel& panel = panel_of(static_cast<int>(state.range(0)));
    gh::Image screen = gh::screen_frame(panel, gh::RenderOptions{});
    for (auto _ : state) {
        gh::forget_layers(panel);
        screen = gh::screen_frame(panel, gh::RenderOptions{});
        benchmark::DoNotOptimize(screen.pixels().data());
    }
}
BENCHMARK(BM_RenderFull)->Arg(1)->Unit(benchmark::kMillisecond);

// The default screen as a PNG file's bytes.
void BM_PngEncode(benchmark::State& state) {
    const gh::Image screen = gh::render_screen(panel_of(1), gh::RenderOptions{});
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> png = gh::encode_png(screen);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
