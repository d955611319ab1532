// A frame with every needle moving, on the calling thread, as a plain program
// that builds natively and for WebAssembly (run under node, whose build draws
// on one thread): the default panel updated and its screen drawn, frames
// times after a warm-up. Prints milliseconds per frame (median of the runs).
//   tarvo_frame_bench [FRAMES [RUNS]]    (natively)
//   node frame_bench.js [FRAMES [RUNS]]  (build/wasm)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw/render.h"
#include "needle_driver.h"
#include "panel/panel.h"
#include "panel/panel_file.h"

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::string error;
    auto config = gh::read_panel_file(std::string(TARVO_SOURCE_DIR) + "/panels/tarvo/panel.cfg", &error);
    gh::Panel panel;
    panel.add_gauge_dir(TARVO_WIN32_DIR);
    if (!config || !panel.load(*config, &error) || !panel.skipped().empty()) {
        std::fprintf(stderr, "frame_bench: the default panel does not load whole: %s\n", error.c_str());
        return 1;
    }
    panel.update();
    bench::NeedleDriver driver(panel);
    gh::screen_frame(panel, gh::RenderOptions{});
    for (int i = 0; i < 10; ++i) {  // warm-up: every layer cached once
        driver.step(panel);
        gh::screen_frame(panel, gh::RenderOptions{});
    }
    std::vector<double> per_frame_ms;
    for (int run = 0; run < runs; ++run) {
        double drawn_ms = 0;
        for (int i = 0; i < frames; ++i) {
            const std::vector<double> before = bench::needle_angles(panel);
            driver.step(panel);
            if (const std::string standing = bench::needles_standing(panel, before); !standing.empty()) {
                std::fprintf(stderr, "frame_bench: needles that did not turn:%s\n", standing.c_str());
                return 1;
            }
            const auto start = std::chrono::steady_clock::now();
            const gh::Image& screen = gh::screen_frame(panel, gh::RenderOptions{});
            drawn_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (screen.width() == 0) return 1;
        }
        per_frame_ms.push_back(drawn_ms / frames);
    }
    std::sort(per_frame_ms.begin(), per_frame_ms.end());
    std::printf("frame with every needle moving: %.3f ms (median of %d runs of %d frames; %zu needle variables)\n",
                per_frame_ms[per_frame_ms.size() / 2], runs, frames, driver.tokens.size());
    return 0;
}
