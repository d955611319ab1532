// What `state` shows of a panel: its windows, the selection and failures, and
// per placed gauge each element as the last update left it. The JSON is the
// one description; the text form is a view of the same values, for people.
#pragma once

#include <string>

#include "base/json.h"
#include "draw/render.h"
#include "panel/display.h"
#include "panel/panel.h"

namespace gh {

// A box as JSON: [x, y, w, h].
Json describe_box(int x, int y, int w, int h);
// One element: index, kind, ref ("needle#2"), drawn, the failure acting on it,
// and by kind its value, needle angle and goal, icon state and whether the
// module has its bitmap, slider offset, text and highlighted range.
Json describe_element_state(const ElementState& e);

// The whole panel; only_window >= 0: that window's gauges only. Every key is
// there in every state: the screen, the windows (each with its box on the
// screen), the sections of a virtual cockpit ("vcockpits") and the gauges the
// load skipped ("missing"), empty lists where the panel has none.
Json describe_panel_state(const Panel& panel, int only_window);
std::string describe_panel_state_text(const Panel& panel, int only_window);

// A diagnostic of a panel file: file, line, severity, what.
Json describe_diagnostic(const Diagnostic& d);

// What `state --json` prints (and the live preview serves): the panel's state
// with the warnings of its load in "warnings".
Json describe_state_with_warnings(const Panel& panel, int only_window);

// What the drawing needs of the sim state: day or night, and at night the
// panel lights.
RenderOptions render_options_for(const Panel& panel, bool night);

}  // namespace gh
