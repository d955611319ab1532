// The panel file reader on any text: a config, or one line "FILE:LINE: what".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "panel/panel_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<gh::PanelConfig> config = gh::parse_panel_text(text, "fuzz/panel.cfg", &error);
    if (!config) {
        if (error.rfind("fuzz/panel.cfg:", 0) != 0 || error.find('\n') != std::string::npos) {
            std::fprintf(stderr, "not a one-line message naming the file: [%s]\n", error.c_str());
            std::abort();
        }
        return 0;
    }
    if (config->windows.empty()) std::abort();
    return 0;
}
