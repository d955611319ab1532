// Invariants of tarvo1's declarations that catch slips in data entry without
// restating the records: trees that end and stay in their gauge, bitmaps that
// exist, calibrations that rise and turn clockwise, mouse lists of the right
// form inside their gauge. The checks every module shares are in
// record_checks; this file holds tarvo1's facts and what only tarvo1 has.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "record_checks.h"
#include "test_support.h"

namespace {

using namespace record_checks;

// tarvo1 has no mouse functions (every child performs an event), and no box
// reaches past its region or gauge.
const MouseFacts kMouse = {.mouse_functions = false, .overhangs = {}};

TEST(Tarvo1Records, GaugeTableNamesTheFiveInOrder) {
    check_gauge_table(tarvo1(), {"Turn", "ManFF", "Flap", "Engine", "Egt"});
}

// tarvo1 has no gauge callback.
TEST(Tarvo1Records, HeadersAreAlikeButForTheirOwnParts) { check_headers(tarvo1(), {.gauges_with_callback = {}}); }

// Each tree ends, every element belongs to exactly one list of its own gauge,
// the root is the one static image and sits at the origin, and (in this
// module) every list holds a single child, so each gauge is one chain.
TEST(Tarvo1Records, ElementTreesEndAndStayInTheirGauge) {
    check_trees(tarvo1(), {.element_types = {ELEMENT_TYPE_STATIC_IMAGE, ELEMENT_TYPE_NEEDLE, ELEMENT_TYPE_SLIDER,
                                             ELEMENT_TYPE_ICON},
                           .flags_on_every_element = 0,
                           .flags_on_every_child = 0});
    for (GAUGEHDR* g : tarvo1().gauges()) {
        SCOPED_TRACE(g->gauge_name);
        const std::vector<Placed> placed = elements_of(g);
        for (size_t i = 0; i < placed.size(); ++i)
            EXPECT_EQ(placed[i].depth, static_cast<int>(i)) << "element " << i << ": a chain of single children";
    }
}

// Every bitmap that an element shows, icon states included, is in the module,
// except 260: the Turn flag's second state, which the module does not carry.
// And no bitmap of the module is left unshown.
TEST(Tarvo1Records, EveryBitmapShownExistsAndNoneIsSpare) {
    check_bitmaps(tarvo1(), {.carried = 16, .missing = {260}});
}

// Where elements stand: icons and the ball at rest inside the gauge's root
// bitmap, needle pivots on the face and inside their own bitmap, cover images
// a one-state, unbound picture as wide as the face at the origin.
TEST(Tarvo1Records, ElementsStandInsideTheirGauge) {
    check_elements_stand_inside(tarvo1());
    for (const GaugeElement& found : elements_of_type(tarvo1(), ELEMENT_TYPE_ICON)) {
        const auto* icon = reinterpret_cast<const ELEMENT_ICON*>(found.element);
        if (icon->source_var.id == kVarNone) check_cover_image(tarvo1(), found.gauge, icon);
    }
}

// Every calibration: as many entries as declared, values strictly rising,
// points on the face, and each step of the table a clockwise turn about the
// pivot (in gauge pixels, y downward), less than a full turn in all.
TEST(Tarvo1Records, CalibrationsRiseAndTurnClockwise) { check_calibrations(tarvo1()); }

// Failure lists end at their first key 0 with an all-zero record, and name
// only the host's actions (tarvo1 lists failures with no action too).
TEST(Tarvo1Records, FailureListsEnd) {
    check_failure_and_highlight_lists(tarvo1(), {.lowest_action = FAIL_ACTION_NONE});
}

// Mouse lists: the outermost region first with the whole gauge's empty box,
// brackets that pair, at most two regions deep, its END_PARENT last but one
// and a single EOL last; regions and clickable boxes inside the gauge's root
// bitmap; tooltips only on regions; each child names one event and no mouse
// function.
TEST(Tarvo1Records, MouseListsAreWellFormed) {
    check_mouse_list_form(tarvo1(), kMouse);
    check_mouse_boxes(tarvo1(), kMouse);
    check_mouse_children_apart(tarvo1());
}

}  // namespace
