// What the live preview's page is told about a panel, built from the
// records (panel/gauge_uses.h) and the host's rows (describe/host_numbers.h):
//
// - the description (GET /api/panel): what changes only with a load, the
//   screen, the windows, the variables the placed gauges read with their
//   ranges and readers, failure keys and what they act on, selections,
//   events, cursors, and per gauge its place and the overlays' geometry
//   (mouse regions and children, needle calibration, element boxes). Built
//   once per load and screen (PageView), the same bytes for every view;
// - the panel's part of the live state (GET /api/live and the stream's
//   `live` event): held and replayed variables, the pressed gauge, the
//   selection, failures, the windows open, the values of the variables
//   read, the newest events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "panel/panel.h"

namespace gh {

constexpr int kNewestEvents = 40;  // of the event log, on the page

// The page's view of one panel as loaded: a panel that changes (a load, a
// new screen) needs a view of its own.
class PageView {
  public:
    // panel: null while none is loaded; generation and path name the load.
    PageView(const Panel* panel, uint64_t generation, const std::string& panel_path);

    const Json& description() const { return description_; }
    // A field the page view's owner knows and the panel does not (the windows the simulator does not create).
    void describe(const std::string& key, Json value) { description_.set(key, std::move(value)); }
    // The variables the placed gauges read, each once, in gauge and tree order.
    const std::vector<int>& tokens_read() const { return tokens_; }
    // Adds the panel's part of the live state to *live; `replayed`: the
    // variables a replayed flight drives.
    void add_live(const Panel& panel, const std::vector<int>& replayed, Json* live) const;

  private:
    std::vector<int> tokens_;
    Json description_;
};

}  // namespace gh
