// A long flight: a table of a million rows (one an update: 15 hours) checked
// and replayed through the sim state to its end, and then sought back to the
// middle. The memory it takes is measured here, beside the time: what the
// replay holds (FlightReplay::memory_bytes) and how far the process's peak
// resident size grew, both of which stay the same whatever the file's length.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/json.h"
#include "sim/sim_state.h"
#include "scenario/flight.h"

namespace {

constexpr int64_t kFlightRows = 1000000;

long peak_resident_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // KiB on Linux
}

// Written for each run, in the system's temporary folder, and removed after it.
std::string write_long_flight() {
    const std::string p = (std::filesystem::temp_directory_path() / "tarvo-bench-long-flight.csv").string();
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) return "";
    std::fputs("time,throttle_lever,mixture_lever,egt_rankine,cht_rankine,turn_rate,turn_ball\n", f);
    for (int64_t k = 0; k < kFlightRows; ++k) {
        const double x = static_cast<double>(k % 16384);
        std::string row = gh::format_double(gh::flight_seconds(k)) + "," + gh::format_double(x) + ",12288," +
                          gh::format_double(1500 + x / 50) + ",800," + gh::format_double(x / 30 - 273) + ",0\n";
        std::fputs(row.c_str(), f);
    }
    return std::fclose(f) == 0 ? p : "";
}

void BM_LongFlightReplay(benchmark::State& state) {
    const std::string path = write_long_flight();
    if (path.empty()) {
        state.SkipWithError("cannot write the flight table");
        return;
    }
    const long resident_before = peak_resident_kib();
    size_t held_bytes = 0;
    for (auto _ : state) {
        auto replay = std::make_shared<gh::FlightReplay>();
        gh::Diagnostic problem;
        if (!replay->open(path, {}, &problem)) {
            state.SkipWithError(problem.text().c_str());
            return;
        }
        gh::SimState sim;
        replay->apply(sim);
        sim.set_driver(replay);
        for (int64_t k = 1; k < kFlightRows; ++k) sim.tick();
        replay->seek(kFlightRows / 2);  // back to the middle
        replay->apply(sim);
        benchmark::DoNotOptimize(sim.get(kVarEgtRankine));
        held_bytes = replay->memory_bytes();
    }
    state.counters["rows"] = static_cast<double>(kFlightRows);
    state.counters["replay_KiB"] = static_cast<double>(held_bytes) / 1024;
    state.counters["peak_growth_KiB"] = static_cast<double>(peak_resident_kib() - resident_before);
    std::filesystem::remove(path);
}
BENCHMARK(BM_LongFlightReplay)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
