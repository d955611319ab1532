// The benchmarks' main: Google Benchmark's own table, then every figure as a ratio to
// BM_FrameCopy (a plain copy of one 1600 x 1000 frame) and to the simulator's update
// (1 / kUpdatesPerSecond s), as a Markdown table. With repetitions the medians are used.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sim/sim_state.h"

namespace {

constexpr double kUpdateSeconds = 1.0 / gh::kUpdatesPerSecond;
constexpr int kUpdateMs = 1000 / gh::kUpdatesPerSecond;  // as the table's header says it, rounded down

// Keeps the usual console output by calling the base class first, and gathers one figure per
// benchmark name until Finalize prints them in order of first appearance.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Other aggregates, such as the mean and the standard deviation, are dropped so that
            // they can't overwrite a time.
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            // The run name carries no aggregate suffix, so a median finds the figure its
            // repetitions made.
            const std::string name = run.run_name.str();
            // The adjusted time is per iteration in the run's own unit: 2.5 in milliseconds is
            // divided by 1000 to give 0.0025 s.
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            Figure* figure = find(name);
            if (!figure) {
                figures_.push_back({name, seconds, median});
            } else if (median || !figure->median) {
                figure->seconds = seconds;
                figure->median = median;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        // Null when a filter left the copy out; the ratio column then stays empty.
        const Figure* copy = find("BM_FrameCopy");
        std::printf("\n| Benchmark | Time | × BM_FrameCopy | Share of a %d ms update |\n|---|---:|---:|---:|\n", kUpdateMs);
        for (const Figure& f : figures_) {
            char ratio[32] = "";
            if (copy) std::snprintf(ratio, sizeof ratio, "%.3g", f.seconds / copy->seconds);
            std::printf("| `%s` | %s | %s | %.3g %% |\n", f.name.c_str(), readable(f.seconds).c_str(), ratio,
                        100.0 * f.seconds / kUpdateSeconds);
        }
    }

  private:
    struct Figure {
        std::string name;
        double seconds;
        bool median;
    };

    // The pointer holds only until the next push_back into figures_, which may move the elements.
    Figure* find(const std::string& name) {
        for (Figure& f : figures_)
            if (f.name == name) return &f;
        return nullptr;
    }

    // Three significant digits in the largest fitting unit: 0.0025 s gives "2.5 ms".
    static std::string readable(double seconds) {
        char text[32];
        if (seconds >= 1e-3)
            std::snprintf(text, sizeof text, "%.3g ms", seconds * 1e3);
        else if (seconds >= 1e-6)
            std::snprintf(text, sizeof text, "%.3g µs", seconds * 1e6);
        else
            std::snprintf(text, sizeof text, "%.3g ns", seconds * 1e9);
        return text;
    }

    std::vector<Figure> figures_;
};

}  // namespace

int main(int argc, char** argv) {
    // Initialize takes the library's flags out of argv, so what remains for the next check is
    // unknown to it.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
