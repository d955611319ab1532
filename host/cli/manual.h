// The manual's pages written from the host's rows: the commands and their
// options (the command table), the preview's API (its routes), the commands
// of scenario files, the sections and keys of panel files and the limits
// (from their constants). `gaugehost doc` writes them beside the gauge
// cards, and the `reference` test checks them as it checks the cards.
#pragma once

#include <string>
#include <vector>

namespace gh {

struct ManualPage {
    std::string title;  // "Commands"
    std::string path;   // relative to the reference's folder: "commands.md"
    std::string text;
};
std::vector<ManualPage> manual_pages();

}  // namespace gh
