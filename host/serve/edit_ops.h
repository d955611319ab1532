// Edits of a panel file as JSON, for the page, scripts and `gaugehost edit`:
// one operation or a list of them, each an object named by its "op":
//   {"op":"move","section":"Window00","gauge":"gauge07","x":600,"y":400}
//   {"op":"resize","section":…,"gauge":…,"w":…,"h":…}
//   {"op":"add","section":…,"name":"Tarvo5!SWland","x":…,"y":…[,"w":…,"h":…][,"parameter":…]}
//   {"op":"remove","section":…,"gauge":…}
//   {"op":"set","section":…,"key":"size_mm","value":"1600,1000"}   (null removes the key)
//   {"op":"add_window","title":"Radio","size_mm":"400,200","visible":"0",…}
//   {"op":"remove_window","section":…}
//   {"op":"close_gap"}   the window titles renumbered with their sections to run unbroken
// Any operation may carry "serial": the text's serial it was made on (the
// layout's); one of a gauge or section another edit has changed since is refused.
//   {"op":"set_line","section":…,"gauge":…,"text":"gauge07=Tarvo5!SWland, 600, 400"}
//   {"op":"align","section":…,"gauges":["gauge01","gauge03"],"edge":"left"}   (the first the anchor)
//   {"op":"distribute","section":…,"gauges":[…],"axis":"horizontal"}
//   {"op":"same_size","section":…,"gauges":[…],"measure":"width"}
//   {"op":"copy_to","section":…,"gauge":…,"to":"Window01"[,"x":…,"y":…]}   (move_to the same)
// An add with "placeholder":true takes a gauge of a module not found here.
// Positions and sizes are whole numbers of the window's units; a value or a
// parameter is a string or a number.
#pragma once

#include <string>
#include <vector>

#include "panel/panel_edit.h"

namespace gh {

// False with *error ("operation 2 (move): 'x' is missing") when the text is
// not such a list.
bool parse_edit_ops(const std::string& json, std::vector<PanelEdit>* edits, std::string* error);

// The fields each operation takes, for messages and --help: "move: section, gauge, x, y".
std::vector<std::string> edit_op_forms();

}  // namespace gh
