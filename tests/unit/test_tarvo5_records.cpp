// Invariants of Tarvo5's records that catch data-entry faults: the gauge
// table, the element trees, the bitmaps they reach, the needle calibrations,
// and the form and boxes of the mouse lists. The checks every module shares
// are in record_checks; this file holds Tarvo5's facts and what only Tarvo5
// has.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "record_checks.h"
#include "test_support.h"

namespace {

using namespace record_checks;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The boxes that reach past their region or gauge as the gauges are drawn,
// with how far: the clock's seconds zone past the right edge of its time
// region; each lever's click box one column past its 64-pixel background.
const MouseFacts kMouse = {
    .mouse_functions = true,
    .overhangs =
        {
            {"Clock", 11, 5, 0},
            {"Acelerador", 2, 1, 1},
            {"Prop", 2, 1, 1},
            {"Mescla", 2, 1, 1},
        },
};

TEST(Tarvo5Records, GaugeTableHoldsTheTwentyGaugesInOrder) {
    check_gauge_table(tarvo5(), {"SWland",   "SWnav",     "SWstrobe",  "SWpitotheat",  "SWbeacon",
                                 "SWavionics", "SWgps",   "SWtaxi",    "fuelL",        "fuelR",
                                 "Acelerador", "Prop",    "Mescla",    "SWpanellight", "Clock",
                                 "Succion",  "SWmasterA", "SWmasterB", "SWfuelp",      "SWToggle"});
}

TEST(Tarvo5Records, EveryHeaderNamesTheSameSevenRoutinesAndItsOwnRecords) {
    check_headers(tarvo5(), {.gauges_with_callback = {"SWToggle"}});
}

// Every element but the roots draws with erase, and all use transparency.
TEST(Tarvo5Records, TreesEndAndEveryElementBelongsToItsOwnGauge) {
    check_trees(tarvo5(), {.element_types = {ELEMENT_TYPE_STATIC_IMAGE, ELEMENT_TYPE_NEEDLE, ELEMENT_TYPE_STRING,
                                             ELEMENT_TYPE_SLIDER, ELEMENT_TYPE_ICON},
                           .flags_on_every_element = IMAGE_USE_TRANSPARENCY,
                           .flags_on_every_child = IMAGE_USE_ERASE});
}

TEST(Tarvo5Records, ElementsReachEveryBitmapOfTheModuleAndNoOther) {
    check_bitmaps(tarvo5(), {.carried = 25, .missing = {}});
}

TEST(Tarvo5Records, ElementsStandInsideTheirGauge) { check_elements_stand_inside(tarvo5()); }

TEST(Tarvo5Records, IconStatesAndCoverImages) {
    for (const GaugeElement& found : elements_of_type(tarvo5(), ELEMENT_TYPE_ICON)) {
        SCOPED_TRACE(found.gauge->gauge_name);
        const auto* icon = reinterpret_cast<const ELEMENT_ICON*>(found.element);
        EXPECT_EQ(icon->update_cb, nullptr);
        if (icon->source_var.id == kVarNone) {
            check_cover_image(tarvo5(), found.gauge, icon);
        } else {
            // A switch: lever down for 0, up for 1, as big as its base.
            EXPECT_EQ(icon->num_icons, 2);
            std::shared_ptr<const gh::Dib> base = face_of(tarvo5(), found.gauge);
            ASSERT_NE(base, nullptr);
            for (int state = 0; state < 2; ++state) {
                std::shared_ptr<const gh::Dib> lever = dib(tarvo5(), static_cast<uint32_t>(icon->header.resource_id + state));
                ASSERT_NE(lever, nullptr);
                EXPECT_EQ(lever->width, base->width);
                EXPECT_EQ(lever->height, base->height);
            }
        }
    }
}

TEST(Tarvo5Records, NeedleCalibrationsIncreaseTurnClockwiseAndBoundTheCallbacks) {
    check_calibrations(tarvo5());
    const std::vector<GaugeElement> needles = elements_of_type(tarvo5(), ELEMENT_TYPE_NEEDLE);
    for (const GaugeElement& found : needles) {
        SCOPED_TRACE(found.gauge->gauge_name);
        const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(found.element);
        ASSERT_NE(needle->update_cb, nullptr);
        ASSERT_NE(needle->nonlinearity_table, nullptr);
        const UINT32 size = needle->nonlinearity_table_size;
        ASSERT_GE(size, 2u);
        // The callback's limits are the table's ends.
        const double first = needle->nonlinearity_table[0].value, last = needle->nonlinearity_table[size - 1].value;
        ELEMENT_NEEDLE copy = *needle;
        const auto reading = [&](double v) {
            copy.source_var.var_value.n = v;
            return needle->update_cb(&copy);
        };
        EXPECT_EQ(reading(kNaN), first);
        EXPECT_EQ(reading(-kInf), first);
        EXPECT_EQ(reading(kInf), last);
        EXPECT_EQ(reading(first), first);
        EXPECT_EQ(reading(last), last);
    }
    EXPECT_EQ(needles.size(), 3u);
}

TEST(Tarvo5Records, FailureAndHighlightListsEnd) {
    check_failure_and_highlight_lists(tarvo5(), {.lowest_action = FAIL_ACTION_FREEZE});
    // Each fuel gauge has its own list; the clock's two texts share one.
    std::map<const FAILURE_RECORD*, std::vector<std::string>> failure_lists;
    for (GAUGEHDR* gauge : tarvo5().gauges())
        for (const Placed& placed : elements_of(gauge))
            if (const FAILURE_RECORD* list = placed.element->failure_systems)
                failure_lists[list].push_back(gauge->gauge_name);
    std::map<std::vector<std::string>, int> owners;
    for (const auto& [list, users] : failure_lists) ++owners[users];
    EXPECT_EQ(owners[std::vector<std::string>{"fuelL"}], 1);
    EXPECT_EQ(owners[std::vector<std::string>{"fuelR"}], 1);
    EXPECT_EQ(owners[(std::vector<std::string>{"Clock", "Clock"})], 1);
}

TEST(Tarvo5Records, LeverKnobsFollowOneVariableOnBothAxes) {
    for (const char* name : {"Acelerador", "Prop", "Mescla"}) {
        SCOPED_TRACE(name);
        const std::vector<Placed> all = elements_of(tarvo5().gauge(name));
        ASSERT_EQ(all.size(), 2u);
        ASSERT_EQ(all[1].element->element_type, ELEMENT_TYPE_SLIDER);
        const auto* knob = reinterpret_cast<const ELEMENT_SLIDER*>(all[1].element);
        EXPECT_NE(knob->source_var_x.id, 0);
        EXPECT_EQ(knob->source_var_x.id, knob->source_var_y.id);
        EXPECT_EQ(knob->scale_x, -0.0001209);
        EXPECT_EQ(knob->scale_y, -0.0007257);
        EXPECT_EQ(knob->update_x_cb, nullptr);
        EXPECT_EQ(knob->update_y_cb, nullptr);
    }
}

// ---------------------------------------------------------------- mouse lists

TEST(Tarvo5Records, MouseListsAreWellFormed) { check_mouse_list_form(tarvo5(), kMouse); }

TEST(Tarvo5Records, MouseBoxesLieInsideTheirRegionAndGauge) { check_mouse_boxes(tarvo5(), kMouse); }

TEST(Tarvo5Records, ChildrenOfOneListDoNotOverlap) { check_mouse_children_apart(tarvo5()); }

}  // namespace
