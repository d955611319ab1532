// What a panel designer gets wrong that the simulator loads without a word,
// found in a panel file and the panel loaded from it:
//   - a gauge that reaches outside its window, or lies over another;
//   - a parameter text of numbers alone ("160 120"): a comma went missing;
//   - gaps in the gauge numbering of a window;
//   - two windows with one ident (a toggle finds only the first);
//   - a window button (Tarvo5!SWToggle) whose parameter is no window's ident,
//     and two of one module asking for different windows: the module keeps
//     one number, which the last one placed sets for all;
//   - sections and window keys the format does not know, with the nearest
//     known name.
// The load's own warnings (missing modules, gauge names not in a module with
// the nearest names, ...) are the panel's diagnostics; lint adds these.
#pragma once

#include <vector>

#include "panel/diagnostic.h"
#include "panel/panel.h"
#include "panel/panel_file.h"

namespace gh {

// panel: what was loaded from config, or nullptr when nothing could be; the
// checks that need placed gauges are then left out. In line order.
std::vector<Diagnostic> lint_panel(const PanelConfig& config, const Panel* panel);

// Everything lint says of one file: the load's diagnostics (or the reader's
// where nothing loaded) and lint_panel's, in line order. A file with no 2D
// window and nothing to draw, whose sections are all the format's
// ([VARIATION], [VPaintingNN], [Color], logic [VCockpitNN] sections, ...), is
// a part of an aircraft the simulator reads: a note, not an error.
std::vector<Diagnostic> lint_findings(const PanelConfig& config, const Panel* panel);

// What a finding is, for lint's JSON and its --strict: "fault" (of the file),
// "not run here" (what the simulator runs and this host does not), "note" or "error".
const char* finding_kind(const Diagnostic& d);

// Whether a module's gauge is a window button: its parameter text is the
// ident of the window it shows and hides (Tarvo5!SWToggle), letter case aside.
bool window_button_gauge(const std::string& module, const std::string& gauge);

}  // namespace gh
