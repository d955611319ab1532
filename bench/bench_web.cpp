// A frame of the site's page with every needle and lever moving, through the
// page's C API natively (web/page_api.h), as bench/site.mjs measures it in
// the browser: each frame sets every variable that is not an on/off switch
// or the clock on a wave of its own, runs one tick and takes the screen's
// changed tiles. bench/site.mjs runs this on one core beside the browser's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "web/page_api.h"

namespace {

struct Moving {
    int token;
    double low, high;
};

void BM_WebPageFrameNeedlesMoving(benchmark::State& state) {
    TarvoPage* page = tarvo_page_open((std::string(TARVO_SOURCE_DIR) + "/panels/tarvo/panel.cfg").c_str(), TARVO_WIN32_DIR);
    if (!page) {
        state.SkipWithError(tarvo_page_last_error());
        return;
    }
    tarvo_page_call(page, "GET", "/api/panel", nullptr, 0);
    const nlohmann::json desc = nlohmann::json::parse(std::string(tarvo_page_answer(page), tarvo_page_answer_size(page)));
    std::vector<Moving> moving;
    for (const auto& v : desc["variables"]) {
        const std::string name = v["name"];
        const double low = v["low"], high = v["high"];
        if (high - low > 1 && name != "clock_hours" && name != "clock_minutes" && name != "clock_seconds")
            moving.push_back({v["token"].get<int>(), low, high});
    }
    uint32_t count = 0;
    tarvo_page_tiles(page, -1, &count);
    long t = 0;
    char body[96];
    for (auto _ : state) {
        ++t;
        for (size_t i = 0; i < moving.size(); ++i) {
            const Moving& m = moving[i];
            const double value = m.low + (m.high - m.low) * (0.5 + 0.45 * std::sin(t * 0.3 + static_cast<double>(i)));
            const int n = std::snprintf(body, sizeof body, "{\"token\":%d,\"value\":%.6f}", m.token, value);
            tarvo_page_call(page, "POST", "/api/set", body, static_cast<uint32_t>(n));
        }
        tarvo_page_tick(page);
        benchmark::DoNotOptimize(tarvo_page_tiles(page, -1, &count));
    }
    state.counters["variables"] = static_cast<double>(moving.size());
    tarvo_page_close(page);
}
BENCHMARK(BM_WebPageFrameNeedlesMoving)->Unit(benchmark::kMillisecond);

}  // namespace
