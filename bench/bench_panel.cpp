// Cost of one host update of the whole default panel (every binding, value
// callback and failure list of the 25 gauges plus their instances on the
// second window), and of drawing the screen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "panel/panel.h"
#include "panel/panel_file.h"
#include "draw/render.h"

namespace {

gh::Panel& default_panel() {
    static std::unique_ptr<gh::Panel> panel;
    if (!panel) {
        std::string error;
        auto config = gh::read_panel_file(std::string(TARVO_SOURCE_DIR) + "/panels/tarvo/panel.cfg", &error);
        panel = std::make_unique<gh::Panel>();
        panel->add_gauge_dir(TARVO_WIN32_DIR);
        if (!config || !panel->load(*config, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        panel->update();
    }
    return *panel;
}

void BM_PanelUpdate(benchmark::State& state) {
    gh::Panel& panel = default_panel();
    for (auto _ : state) panel.update();
}
BENCHMARK(BM_PanelUpdate);

void BM_RenderScreen(benchmark::State& state) {
    gh::Panel& panel = default_panel();
    for (auto _ : state) benchmark::DoNotOptimize(gh::render_screen(panel, gh::RenderOptions{}));
}
BENCHMARK(BM_RenderScreen)->Unit(benchmark::kMillisecond);

}  // namespace
