// The scenario reader and runner on any text, with the two modules loaded
// once. The file stands where the committed scenarios do relative to the
// panels, so that "panel ../../panels/tarvo/panel.cfg" finds the real panel
// file; its backgrounds are small stand-ins of the same proportions, since
// decoding the real ones would take most of the fuzzer's time.
// Scenarios that ask for more than 100 updates at once, or to render, are
// skipped: each runs as long as it asks, and the fuzzer would spend its time
// there (the panel target draws, the unit tests and scenarios run long).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "scenario/scenario.h"
#include "fuzz_support.h"

namespace {

// A plain 24-bit bitmap file.
std::string bitmap(int width, int height) {
    std::string b = "BM";
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += char(v >> (8 * i)); };
    auto u16 = [&](uint32_t v) { for (int i = 0; i < 2; ++i) b += char(v >> (8 * i)); };
    const uint32_t stride = (uint32_t(width) * 3 + 3) / 4 * 4;
    u32(54 + stride * uint32_t(height)), u32(0), u32(54);
    u32(40), u32(uint32_t(width)), u32(uint32_t(height)), u16(1), u16(24), u32(0), u32(0), u32(2835), u32(2835), u32(0), u32(0);
    for (uint32_t i = 0; i < stride * uint32_t(height); ++i) b += char(40 + i % 7);
    return b;
}

bool asks_for_long_runs(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            if (word == "render") return true;
            if (word == "update") {
                std::string count;
                if (words >> count && count.size() > 2) return true;
            }
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        const std::string work = fuzz::work_dir("scenario");
        std::filesystem::create_directories(work + "/tests/scenarios");
        std::error_code ec;
        if (std::filesystem::is_symlink(work + "/panels", ec)) std::filesystem::remove(work + "/panels", ec);
        std::filesystem::create_directories(work + "/panels/tarvo");
        std::filesystem::create_symlink(std::string(TARVO_SOURCE_DIR) + "/panels/tarvo/panel.cfg",
                                        work + "/panels/tarvo/panel.cfg", ec);
        fuzz::write_file(work + "/panels/tarvo/panel_main.bmp", bitmap(160, 100));
        fuzz::write_file(work + "/panels/tarvo/panel_sub.bmp", bitmap(60, 40));
        std::filesystem::create_symlink(std::string(TARVO_SOURCE_DIR) + "/tests/scenarios/two_windows.cfg",
                                        work + "/tests/scenarios/two_windows.cfg", ec);
        return work + "/tests/scenarios";
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (asks_for_long_runs(text)) return 0;
    const std::string path = folder + "/fuzz.scn";
    fuzz::write_file(path, text);
    gh::ScenarioOptions options;
    options.output_dir = folder;
    options.gauge_dirs = {fuzz::gauge_dir()};
    options.modules = fuzz::modules();
    std::string transcript;
    const int status = gh::run_scenario(path, options, &transcript);
    if (status < 0 || status > 2 || transcript.empty()) std::abort();
    return 0;
}
