// The reference of gauge modules for panel designers: one Markdown card per
// gauge with pictures, an index of every gauge, and a page of the host
// numbers the gauges use.
//
// A card shows the gauge at the default state and in each of its states:
// each icon state (reached through its variable where one of a few values
// gives it: the default, 0 to num_icons - 1, the variable's travel), each
// needle at the first, middle and last point of its calibration table, each
// slider at both ends of its variable's travel, each highlight of a string;
// and the gauge under each failure it reacts to. Then its size, its click
// areas drawn over its picture and listed (box, cursor, tooltip, event or
// mouse function, with what a click at the top, middle and bottom of the
// box does), the variables it reads, the events it sends, its failure
// reactions, its elements and its parameter text.
//
// Every picture is made on a fresh host, the gauge alone at its own size, so
// that the reference does not depend on the order of the gauges.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "draw/raster.h"

namespace gh {

struct ReferenceFile {
    std::string path;   // relative to the reference's folder, '/' separated
    std::string text;   // Markdown
    Image picture;      // PNG files: the pixels
    bool is_picture = false;
};

struct ReferenceOptions {
    std::vector<std::string> gauge_dirs;  // beside each module's own folder
    // Called before each gauge ("Tarvo5!SWland", 1, 20), for progress.
    std::function<void(const std::string& gauge, int index, int count)> progress;
    // Pages written beside the reference, as links on its index: title and
    // path ("Commands", "commands.md").
    std::vector<std::pair<std::string, std::string>> other_pages;
    // The site that flies a gauge alone in the browser (docs/web.md), as each
    // card links it: ADDRESS?gauge=Module!Gauge. Empty: no link.
    std::string site;
};

// The site as ./build.sh makes it (build/web), from a card in docs/reference.
constexpr const char* kReferenceSite = "../../../build/web/index.html";

// The reference of the modules, in a fixed order; false with *error when a
// module or a gauge cannot be loaded or placed.
bool build_reference(const std::vector<std::string>& module_paths, const ReferenceOptions& options,
                     std::vector<ReferenceFile>* files, std::string* error);

}  // namespace gh
