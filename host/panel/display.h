// The display rules: what each element of a placed gauge shows after an
// update. The host refreshes every binding from the sim source, calls the
// element's value callback, applies the element's failure list and resolves
// the result by kind:
// - needle: the angle of each calibration point seen from the pivot, linear
//   in value between neighbouring points and held at the ends; the angles are
//   unwrapped so that the sweep runs clockwise through the table. The first
//   update puts the needle at its goal; after that it turns at most
//   max_degrees_per_tick per update.
// - icon: the value truncated toward zero is the state; a state outside
//   0..num_icons-1, or one whose bitmap the module lacks, draws nothing.
// - slider: value x scale on each axis, rounded to the nearest pixel (halves
//   away from zero).
// - string: the text that the callback wrote into the host's 32-byte buffer,
//   highlighted by the entry of the current selection sequence.
// Failures: the first entry of the list whose key is in force wins. FREEZE
// keeps everything the element showed; ZERO gives every binding 0 and passes
// it through the value callback; NO_DRAW hides the element and its children.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "gauges.h"

namespace gh {

class SimSource;
class Module;

// The host's text buffer for a string element: 32 bytes, NUL included.
constexpr size_t kTextBufferBytes = 32;

struct ElementState {
    ELEMENT_HEADER* element = nullptr;
    int index = 0;          // preorder index, 0 = root
    int parent = -1;
    int depth = 0;
    int kind_ordinal = 1;   // 1 for the first element of its kind, 2 for the second...

    bool updated = false;   // has had its first update
    double value = 0;       // the element's value (a slider: the x axis)
    double value_y = 0;     // a slider's y axis
    double angle_goal_deg = 0;
    double angle_deg = 0;   // a needle: from straight up, clockwise positive
    int icon_state = 0;
    bool icon_has_bitmap = false;
    int offset_x = 0, offset_y = 0;  // a slider, pixels
    std::array<char, kTextBufferBytes> buffer{};
    std::string text;
    int hilite_first = -1, hilite_last = -1;  // -1: no highlight
    bool drawn = true;
    ENUM failure_action = FAIL_ACTION_NONE;   // in force at the last update
    ENUM failure_key = 0;

    std::vector<double> calibration_deg;  // a needle: its calibration angles, measured once
    int icon_looked_up = -1;              // an icon: the state whose bitmap was last looked for
};

// Element states in preorder of the tree below root, each needle with its
// calibration angles.
std::vector<ElementState> collect_elements(ELEMENT_HEADER* root);

// Angles of a needle's calibration points, unwrapped clockwise.
std::vector<double> calibration_angles(const ELEMENT_NEEDLE& needle);
// The needle's goal angle for a value, from its calibration angles.
double needle_angle_for(const ELEMENT_NEEDLE& needle, const std::vector<double>& angles, double value);
double needle_angle_for(const ELEMENT_NEEDLE& needle, double value);

// One update of every element of a placed gauge. It allocates nothing (a
// text longer than any before it excepted).
void update_elements(std::vector<ElementState>& elements, const SimSource& sim, const Module& module);

const char* kind_word(ENUM element_type);  // "static", "needle", "string", "slider", "icon"

// An element as people name it: its kind and its place among the gauge's
// elements of that kind, "needle#2" for the second needle.
std::string element_ref(const ElementState& s);
// The index of the element that `ref` names: "needle#2", a kind alone for its
// first ("needle"), or an index in tree order ("0": the root); -1 for none.
int parse_element_ref(const std::vector<ElementState>& elements, const std::string& ref);


}  // namespace gh
