// Cost of what the host does for every element at every update: the value
// callbacks of both modules, called through their records.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "module/module_loader.h"

namespace {

// Times single update callbacks by calling them straight through the element records, with no host
// update around them. Each benchmark walks down from a gauge's root element, copies the record it
// finds, writes a changing input into the copy and passes that copy to the callback. Modules load
// on first use and stay loaded, and this happens before the timed loop starts. A module that fails
// to load ends the process.
gh::Module& module(const char* file) {
    static std::unique_ptr<gh::Module> loaded[2];
    // The first letter picks the slot, case included: "Tarvo5.gau" takes 0, "tarvo1.gau" takes 1.
    // A further name would share a slot and get whichever module was loaded there first.
    std::unique_ptr<gh::Module>& slot = loaded[file[0] == 'T' ? 0 : 1];
    if (!slot) {
        std::string error;
        slot = gh::load_module(std::string(TARVO_WIN32_DIR) + "/" + file, &error);
        if (!slot) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
    }
    return *slot;
}

// Follows the first child alone. The argument must not be null, so in a nested chain every level
// but the last has to exist.
ELEMENT_HEADER* child(ELEMENT_HEADER* e) { return e->next_element ? e->next_element[0] : nullptr; }

void BM_FuelNeedle(benchmark::State& state) {
    auto* needle = reinterpret_cast<ELEMENT_NEEDLE*>(child(module("Tarvo5.gau").gauge("fuelL")->elements_list[0]));
    // Test values go into this copy, never into the module's own record.
    ELEMENT_NEEDLE copy = *needle;
    double v = 0;
    for (auto _ : state) {
        copy.source_var.var_value.n = v;
        benchmark::DoNotOptimize(needle->update_cb(&copy));
        // After a first pass from 0, the input sweeps -5 to 50 in steps of 0.25.
        v = v < 50 ? v + 0.25 : -5;
    }
}
BENCHMARK(BM_FuelNeedle);

void BM_EngineCht(benchmark::State& state) {
    auto* needle = reinterpret_cast<ELEMENT_NEEDLE*>(
        child(child(child(child(module("tarvo1.gau").gauge("Engine")->elements_list[0])))));
    ELEMENT_NEEDLE copy = *needle;
    double v = 500;
    for (auto _ : state) {
        copy.source_var.var_value.n = v;
        benchmark::DoNotOptimize(needle->update_cb(&copy));
        v = v < 1200 ? v + 0.5 : 500;
    }
}
BENCHMARK(BM_EngineCht);

// The two text callbacks format text at every update: the costliest callbacks.
void BM_ClockStrings(benchmark::State& state) {
    ELEMENT_HEADER* face = module("Tarvo5.gau").gauge("Clock")->elements_list[0];
    auto* volts = reinterpret_cast<ELEMENT_STRING*>(face->next_element[0]);
    auto* time = reinterpret_cast<ELEMENT_STRING*>(face->next_element[1]);
    char volts_text[32], time_text[32];
    ELEMENT_STRING v = *volts, t = *time;
    // The callbacks write through text_buffer, so the copies need storage before the first call.
    v.text_buffer = volts_text;
    t.text_buffer = time_text;
    double seconds = 0;
    for (auto _ : state) {
        v.source_var[0].var_value.n = 28.0 + seconds / 100.0;
        t.source_var[0].var_value.n = seconds;
        t.source_var[1].var_value.n = 5;
        t.source_var[2].var_value.n = 14;
        // Both callbacks run in one iteration: the reported time is their sum.
        benchmark::DoNotOptimize(volts->update_cb(&v));
        benchmark::DoNotOptimize(time->update_cb(&t));
        seconds = seconds < 59 ? seconds + 1 : 0;
    }
}
BENCHMARK(BM_ClockStrings);

}  // namespace
