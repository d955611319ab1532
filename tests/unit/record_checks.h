// Record invariants that hold for every gauge module, written once: each
// check walks a loaded module and takes what differs between modules (the
// gauge names, the bitmaps allowed to be missing, the mouse boxes allowed to
// overhang, ...) as data. Failures name the gauge, and the element or mouse
// record, at fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace record_checks {

// Bounds that no gauge reaches, so that a list that never ends or loops
// fails instead of hanging.
inline constexpr int kMaxDepth = 8;                 // element tree depth
inline constexpr size_t kMaxElementsPerGauge = 16;  // elements in one gauge's tree
inline constexpr size_t kMaxChildren = 16;          // entries of one child list
inline constexpr int kMaxMouseRecords = 32;         // records of one mouse list
inline constexpr int kMaxFailureRecords = 8;        // entries of one failure list
inline constexpr int kMaxHighlightRecords = 8;      // entries of one highlight list

struct Placed {
    PELEMENT_HEADER element;
    int depth;  // 0 for the root
};

// A gauge's elements, parents before children, each list in its order.
// Stops, with a failure, at anything that would not end: a tree deeper than
// kMaxDepth or larger than kMaxElementsPerGauge, a child list without its
// terminator, an element already in *seen (a cycle, or an element in two
// lists). An empty child list (rather than NULL) fails too.
std::vector<Placed> walk(const GAUGEHDR* gauge, std::set<PELEMENT_HEADER>* seen);
// The same with a set of its own.
std::vector<Placed> elements_of(const GAUGEHDR* gauge);

// One element of a module with the gauge it stands in.
struct GaugeElement {
    GAUGEHDR* gauge;
    PELEMENT_HEADER element;
};
// Every element of the given type in the module, in table and tree order.
std::vector<GaugeElement> elements_of_type(const gh::Module& module, ENUM element_type);

// The bitmap of that id, or null.
std::shared_ptr<const gh::Dib> dib(const gh::Module& module, uint32_t id);
// A gauge's face: its root element's bitmap (null if the module lacks it).
std::shared_ptr<const gh::Dib> face_of(const gh::Module& module, const GAUGEHDR* gauge);

// The bitmap ids an element shows: one, or one per icon state; none for a
// string.
std::vector<uint32_t> bitmaps_shown_by(const ELEMENT_HEADER* element);

// The gauge table holds exactly these gauges, in this order, then NULL.
void check_gauge_table(const gh::Module& module, const std::vector<std::string>& names);

// Every header: its own name, version 700, the same seven routines as the
// first, a default width of 30 to 120 mm, a mouse list, one root element, no
// parameters, usage or user data; a gauge callback exactly in the gauges
// named here.
struct HeaderFacts {
    std::set<std::string> gauges_with_callback;
};
void check_headers(const gh::Module& module, const HeaderFacts& facts);

// Every tree ends and every element stands in one list of its own gauge; the
// root, and only the root, is a static image at the origin; a string and
// only a string has no bitmap; only a needle has a pivot offset; the host's
// fields are left alone.
struct TreeFacts {
    std::set<ENUM> element_types;  // the types the module uses
    FLAGS flags_on_every_element;  // image flags every element sets
    FLAGS flags_on_every_child;    // and every element but the root
};
void check_trees(const gh::Module& module, const TreeFacts& facts);

// Every bitmap an element shows, icon states included, is in the module
// (but for the ids listed as missing, which an element shows and the module
// does not carry), and no bitmap of the module is left unshown.
struct BitmapFacts {
    size_t carried;                // how many bitmaps the module carries
    std::set<uint32_t> missing;    // shown, but not carried
    uint32_t language = 0x0409u;   // of every bitmap
};
void check_bitmaps(const gh::Module& module, const BitmapFacts& facts);

// Where elements stand: needle pivots on the face and inside the needle's
// own bitmap; every icon state and every slider at rest inside the face; a
// static image is the face itself.
void check_elements_stand_inside(const gh::Module& module);

// A cover image (an icon bound to no variable): one state, no callback, at
// the origin, as wide as the face, drawn last.
void check_cover_image(const gh::Module& module, const GAUGEHDR* gauge, const ELEMENT_ICON* icon);

// Every gauge has a face, and every needle: at most 6 degrees a tick, a
// callback, a calibration of 2 to 6 entries with degrees 0, points on the
// face, values strictly rising, each step a clockwise turn about the pivot
// (y downward), less than a full turn in all, and the angle from straight up
// rising (the sweep does not cross the bottom).
void check_calibrations(const gh::Module& module);

// Failure lists end within kMaxFailureRecords at a key 0 record with action
// none and nothing reserved, hold at least one entry, and name only the
// actions from lowest_action to FAIL_ACTION_NO_DRAW. Strings leave the
// text buffer to the host, end their font name, and have a highlight list
// that ends, each entry's positions in order.
struct FailureFacts {
    ENUM lowest_action = FAIL_ACTION_FREEZE;
};
void check_failure_and_highlight_lists(const gh::Module& module, const FailureFacts& facts);

// A mouse box allowed to reach past its region or gauge as the gauges are
// drawn, with how far to the right; record counts from 1, as lists are read.
struct Overhang {
    std::string gauge;
    int record;
    int past_region_x, past_gauge_x;
};
struct MouseFacts {
    bool mouse_functions = true;      // false: children perform events only
    std::vector<Overhang> overhangs;  // every box not listed lies inside
};

// Form: the outermost region first with the whole gauge's empty box,
// brackets that pair, at most two regions deep, its END_PARENT last but one
// and EOL last; nested regions have a box and a tooltip; children have a box,
// a cursor, the left button, no tooltip, and an event or a mouse function;
// brackets and EOL carry nothing else.
void check_mouse_list_form(const gh::Module& module, const MouseFacts& facts);
// Nested regions and children inside their region and the gauge's face, but
// for the listed overhangs, which are exactly as large as listed.
void check_mouse_boxes(const gh::Module& module, const MouseFacts& facts);
// No two children of one list overlap.
void check_mouse_children_apart(const gh::Module& module);

}  // namespace record_checks
