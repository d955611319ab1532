// The panel configuration file (panel.cfg): which windows a panel has and
// which gauges stand on each, in the simulator's own format.
//
//   [Window Titles]
//   window00=Main Panel
//   [Window00]
//   file=panel_main.bmp          background, relative to the panel file
//   size_mm=1600,1000            the window's design units (a lone width: the
//                                height follows the background's proportions)
//   position=7                   where the window opens over the first: 0 top left .. 8 bottom right
//   visible=1
//   ident=10000                  a number, or MAIN_PANEL (0)
//   Background_color=16,16,16    used where there is no background bitmap
//   gauge00=Tarvo5!SWland, 100, 50, 75, 73
//   gauge01=Tarvo5!SWToggle, 10, 10, 50, 50, 10001
//
// Gauge coordinates are in the window's size_mm units; the host scales them
// to the pixels of the background bitmap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gh {

struct GaugePlacement {
    int number = 0;            // NN of gaugeNN
    int line = 0;              // where it stands in the file
    std::string module;        // file name without extension, e.g. "Tarvo5"
    std::string gauge;         // e.g. "SWland"
    int x = 0, y = 0;          // window units
    std::optional<int> w, h;   // window units; absent: the gauge's default size
    std::string parameter;     // parameter text; empty: none
};

struct PanelWindowConfig {
    int number = 0;            // NN of [WindowNN]
    int line = 0;
    std::string title;         // from [Window Titles]
    std::string file;          // background bitmap, as written
    std::string file_path;     // resolved against the panel file's folder; "" if none
    int size_mm_x = 0, size_mm_y = 0;  // 0: not given (a missing height follows the background)
    int size_mm_line = 0;
    int position = 0;          // 0 top left, 1 top centre, ... 8 bottom right
    bool visible = true;
    uint32_t ident = 0;
    bool has_ident = false;
    uint8_t background[3] = {0, 0, 0};  // r, g, b
    std::vector<GaugePlacement> gauges;  // in gaugeNN order
};

struct PanelConfig {
    std::string path;
    std::string folder;        // the panel file's folder
    std::vector<PanelWindowConfig> windows;  // in [WindowNN] order
};

// Reads a panel file of at most kMaxPanelFileBytes. On a missing or malformed
// entry returns nullopt and sets *error to "FILE:LINE: what is wrong".
inline constexpr uint64_t kMaxPanelFileBytes = uint64_t(64) << 20;
std::optional<PanelConfig> read_panel_file(const std::string& path, std::string* error);

// A window as messages and descriptions name it: "[Window07]" (two digits at least).
std::string window_label(int number);
std::optional<PanelConfig> parse_panel_text(const std::string& text, const std::string& path, std::string* error);

}  // namespace gh
