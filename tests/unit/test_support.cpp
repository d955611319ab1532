/*
 * Gives the tests their output folders, the two gauge modules, a loaded panel and panel texts with
 * window titles. Each module is loaded on first use into a slot that lives as long as the process,
 * so later calls return the same object and tests share its state. The panel is built anew at each
 * call and belongs to the caller.
 */
#include "test_support.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "panel/panel.h"
#include "panel/panel_file.h"

std::string test_output_folder(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(TARVO_BINARY_DIR) / "test-output" / name;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder.generic_string();
}

namespace {
gh::Module& load_once(std::unique_ptr<gh::Module>& slot, const char* file) {
    if (!slot) {
        std::string error;
        slot = gh::load_module(module_path(file), &error);
        // Callers get a reference, so there is no empty result to return and the process stops
        // here.
        if (!slot) {
            std::fprintf(stderr, "cannot load %s: %s\n", file, error.c_str());
            std::abort();
        }
    }
    return *slot;
}
std::unique_ptr<gh::Module> loaded_tarvo5, loaded_tarvo1;
}  // namespace

gh::Module& tarvo5() { return load_once(loaded_tarvo5, "Tarvo5.gau"); }
gh::Module& tarvo1() { return load_once(loaded_tarvo1, "tarvo1.gau"); }

PELEMENT_HEADER root_of(const GAUGEHDR* gauge) { return gauge->elements_list[0]; }

std::unique_ptr<gh::Panel> load_default_panel() {
    std::string error;
    auto config = gh::read_panel_file(std::string(TARVO_SOURCE_DIR) + "/panels/tarvo/panel.cfg", &error);
    EXPECT_TRUE(config) << error;
    auto panel = std::make_unique<gh::Panel>();
    panel->add_gauge_dir(gauge_dir());
    // The check of config keeps a failed read from being dereferenced; the panel is returned even
    // after a failure.
    EXPECT_TRUE(config && panel->load(*config, &error)) << error;
    return panel;
}

std::string titled(const std::string& text) {
    int highest = -1;
    for (size_t at = 0; (at = text.find('[', at)) != std::string::npos; ++at) {
        std::string name;
        for (size_t i = at + 1; i < text.size() && text[i] != ']' && text[i] != '\n'; ++i)
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        // Only "window" followed by nothing but digits counts: "window02" gives 2, while "window
        // titles" is passed over.
        if (name.rfind("window", 0) != 0 || name.size() == 6 || name.find_first_not_of("0123456789", 6) != std::string::npos)
            continue;
        highest = std::max(highest, std::stoi(name.substr(6)));
    }
    std::string out = text;
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += "[Window Titles]\n";
    // Gaps are titled too: a highest of 2 writes window00, window01 and window02, and -1 writes
    // none.
    for (int n = 0; n <= highest; ++n) out += "window" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "=Title\n";
    return out;
}
