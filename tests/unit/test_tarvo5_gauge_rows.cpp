// What each of Tarvo5's look-alike gauges holds, field by field, read from the
// module's own records: the twelve toggle switches, the three engine levers
// and the two fuel gauges share one structure each and differ only in the
// values pinned here, one line per gauge.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tarvo5_bitmaps.h"
#include "test_support.h"

namespace {

namespace b5 = tarvo5_bitmap;

// Returns null after reporting the missing name, so callers have to check the pointer before they
// use it; the record tests do that with ASSERT_NE.
GAUGEHDR* gauge_named(const char* name) {
    GAUGEHDR* found = tarvo5().gauge(name);
    if (found == nullptr) ADD_FAILURE() << "no gauge " << name;
    return found;
}

// The single child of an element, or null (with a failure) if it has not
// exactly one.
PELEMENT_HEADER only_child(PELEMENT_HEADER parent) {
    // A child list ends with a null pointer, and a leaf may have no list at all. The order of the
    // tests matters: entry 1 is read only once entry 0 is known to be a child, since nothing has
    // to follow the ending null.
    if (parent->next_element == nullptr || parent->next_element[0] == nullptr ||
        parent->next_element[1] != nullptr) {
        ADD_FAILURE() << "element " << parent->resource_id << " has not exactly one child";
        return nullptr;
    }
    return parent->next_element[0];
}

// The mouse list's record types, up to and including its end.
std::vector<ENUM> mouse_types(const GAUGEHDR* gauge) {
    std::vector<ENUM> types;
    // The limit of 16 ends the walk if a list has lost its EOL. The 16 types collected then match
    // none of the short lists expected here, so the caller's comparison fails.
    for (PMOUSERECT rect = gauge->mouse_rect; rect != nullptr && types.size() < 16; ++rect) {
        types.push_back(rect->rect_type);
        if (rect->rect_type == MOUSE_RECT_EOL) break;
    }
    return types;
}

bool same_box(const PIXBOX& a, const PIXBOX& b) {
    return a.x == b.x && a.y == b.y && a.size_x == b.size_x && a.size_y == b.size_y;
}

// ---------------------------------------------------------------- switches

struct SwitchCase {
    // One row holds everything in which a switch may differ from the others. What all of them
    // share, such as the two icon states and the shape of the mouse list, is written once in the
    // test itself.
    const char* gauge;
    ID tooltip;
    ID32 event;
    ID variable;
    ID base_bitmap;   // the wholly black static image
    ID lever_bitmap;  // icon state 0; state 1 is the next bitmap
    UINT32 size_x_mm;
    PIXBOX click_box;
};

// GoogleTest finds this function by the argument's type and uses it in its messages. Without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.gauge; }

class SwitchRecords : public testing::TestWithParam<SwitchCase> {};

// The checks follow the records from the header to the root image, its one child and then the
// mouse list. A wrong value is an EXPECT, so the rest is still compared; a wrong structure is an
// ASSERT, because the lines after it would read the wrong kind of record.
TEST_P(SwitchRecords, HoldTheirNameTooltipEventVariableBitmapsWidthAndClickBox) {
    const SwitchCase& c = GetParam();
    GAUGEHDR* gauge = gauge_named(c.gauge);
    ASSERT_NE(gauge, nullptr);
    EXPECT_STREQ(gauge->gauge_name, c.gauge);
    EXPECT_EQ(gauge->size_x_mm, c.size_x_mm);

    PELEMENT_HEADER base = root_of(gauge);
    ASSERT_EQ(base->element_type, ELEMENT_TYPE_STATIC_IMAGE);
    EXPECT_EQ(base->resource_id, c.base_bitmap);
    PELEMENT_HEADER child = only_child(base);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->element_type, ELEMENT_TYPE_ICON);
    // The cast is sound only because the element type was asserted just before: the header is the
    // common first part, and its type says which struct follows.
    const auto* lever = reinterpret_cast<const ELEMENT_ICON*>(child);
    EXPECT_EQ(lever->header.resource_id, c.lever_bitmap);
    EXPECT_EQ(lever->source_var.id, c.variable);
    EXPECT_EQ(lever->num_icons, 2);
    // The lever is the end of the tree, so the whole switch consists of two elements.
    EXPECT_EQ(lever->header.next_element, nullptr);

    // Asserting the complete list first also proves that records 0 and 1 exist and are the region
    // and the click box read below.
    ASSERT_EQ(mouse_types(gauge), (std::vector<ENUM>{MOUSE_RECT_PARENT, MOUSE_RECT_CHILD, MOUSE_RECT_END_PARENT,
                                                     MOUSE_RECT_EOL}));
    const MOUSERECT& region = gauge->mouse_rect[0];
    const MOUSERECT& click = gauge->mouse_rect[1];
    EXPECT_EQ(region.help_id, c.tooltip);
    // The table keeps the event as an ID32, while the mouse record stores an ID, so the value is
    // brought to the record's type for the comparison. The null function checked next means that
    // the click works through this event alone.
    EXPECT_EQ(click.event_id, static_cast<ID>(c.event));
    EXPECT_EQ(click.mouse_function, nullptr);
    EXPECT_TRUE(same_box(click.relative_box, c.click_box))
        << click.relative_box.x << ", " << click.relative_box.y << ", " << click.relative_box.size_x << ", "
        << click.relative_box.size_y;
}

// The rows must stand in the order of the module's gauge table, because the test that collects all
// switches compares the two lists in order. Six switches use the A bitmaps, three B, two C and one
// D. The C and D switches are 30 wide instead of 50, and only SWfuelp has a click box of its own.
const SwitchCase kSwitchCases[] = {
    // gauge, tooltip, event, variable, base and lever bitmaps, default width, click box
    {"SWland", kHelpLandingLight, kEventLandingLightsToggle, kVarLandingLight, b5::kSwitchABase, b5::kSwitchALever, 50, {10, 10, 50, 50}},
    {"SWnav", kHelpNavLights, kEventNavLightsToggle, kVarNavLights, b5::kSwitchABase, b5::kSwitchALever, 50, {10, 10, 50, 50}},
    {"SWstrobe", kHelpStrobeLights, kEventStrobesToggle, kVarStrobeLights, b5::kSwitchABase, b5::kSwitchALever, 50, {10, 10, 50, 50}},
    {"SWpitotheat", kHelpPitotHeat, kEventPitotHeatToggle, kVarPitotHeat, b5::kSwitchABase, b5::kSwitchALever, 50, {10, 10, 50, 50}},
    {"SWbeacon", kHelpBeacon, kEventBeaconToggle, kVarBeaconLight, b5::kSwitchABase, b5::kSwitchALever, 50, {10, 10, 50, 50}},
    {"SWavionics", kHelpAvionicsMaster, kEventAvionicsMasterToggle, kVarAvionicsMaster, b5::kSwitchBBase, b5::kSwitchBLever, 50, {10, 10, 50, 50}},
    {"SWgps", kHelpGps, kEventGpsToggle, kVarGps, b5::kSwitchBBase, b5::kSwitchBLever, 50, {10, 10, 50, 50}},
    {"SWtaxi", kHelpTaxiLight, kEventTaxiLightsToggle, kVarTaxiLight, b5::kSwitchABase, b5::kSwitchALever, 50, {10, 10, 50, 50}},
    {"SWpanellight", kHelpPanelLights, kEventPanelLightsToggle, kVarPanelLights, b5::kSwitchBBase, b5::kSwitchBLever, 50, {10, 10, 50, 50}},
    {"SWmasterA", kHelpMasterBattery, kEventMasterBatteryToggle, kVarMasterBattery, b5::kSwitchCBase, b5::kSwitchCLever, 30, {10, 10, 50, 50}},
    {"SWmasterB", kHelpMasterAlternator, kEventMasterAlternatorToggle, kVarMasterAlternator, b5::kSwitchCBase, b5::kSwitchCLever, 30,
     {10, 10, 50, 50}},
    {"SWfuelp", kHelpFuelPump, kEventFuelPumpToggle, kVarFuelPump, b5::kSwitchDBase, b5::kSwitchDLever, 30, {5, 5, 50, 80}},
};
INSTANTIATE_TEST_SUITE_P(Tarvo5, SwitchRecords, testing::ValuesIn(kSwitchCases),
                         [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.gauge); });

TEST(Tarvo5GaugeRows, EverySwitchOfTheModuleIsPinned) {
    // A switch: a static image with one two-state icon bound to a variable.
    std::vector<std::string> switches;
    // Switches are recognised by structure, not by name, so one added to the module without a row
    // in the table makes the lists differ. Gauges whose root has no child are passed over.
    for (GAUGEHDR* gauge : tarvo5().gauges()) {
        PELEMENT_HEADER root = root_of(gauge);
        if (root->next_element == nullptr || root->next_element[0] == nullptr) continue;
        PELEMENT_HEADER child = root->next_element[0];
        if (child->element_type != ELEMENT_TYPE_ICON) continue;
        const auto* icon = reinterpret_cast<const ELEMENT_ICON*>(child);
        // Two states alone are not enough: an icon bound to no variable shows a fixed picture and
        // is no switch.
        if (icon->num_icons == 2 && icon->source_var.id != kVarNone) switches.push_back(gauge->gauge_name);
    }
    std::vector<std::string> pinned;
    for (const SwitchCase& c : kSwitchCases) pinned.push_back(c.gauge);
    EXPECT_EQ(switches, pinned);
}

// ---------------------------------------------------------------- levers

struct LeverCase {
    const char* gauge;
    // A single variable is enough because the knob's x and y are both driven by it; the test
    // compares it with both bindings.
    ID variable;            // both axes of the knob
    ID background_bitmap;
    ID knob_bitmap;
    UINT32 size_x_mm;
};

void PrintTo(const LeverCase& c, std::ostream* os) { *os << c.gauge; }

class LeverRecords : public testing::TestWithParam<LeverCase> {};

// The three levers share the knob's position, the tooltip and the click box, so these stand as
// constants in the test and a change to one of them has to be made in all three gauges.
TEST_P(LeverRecords, HoldTheirNameVariableBitmapsWidthTooltipAndClickBox) {
    const LeverCase& c = GetParam();
    GAUGEHDR* gauge = gauge_named(c.gauge);
    ASSERT_NE(gauge, nullptr);
    EXPECT_STREQ(gauge->gauge_name, c.gauge);
    EXPECT_EQ(gauge->size_x_mm, c.size_x_mm);

    PELEMENT_HEADER background = root_of(gauge);
    ASSERT_EQ(background->element_type, ELEMENT_TYPE_STATIC_IMAGE);
    EXPECT_EQ(background->resource_id, c.background_bitmap);
    PELEMENT_HEADER child = only_child(background);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->element_type, ELEMENT_TYPE_SLIDER);
    const auto* knob = reinterpret_cast<const ELEMENT_SLIDER*>(child);
    EXPECT_EQ(knob->header.resource_id, c.knob_bitmap);
    EXPECT_EQ(knob->header.position.x, 4);
    EXPECT_EQ(knob->header.position.y, 32);
    EXPECT_EQ(knob->source_var_x.id, c.variable);
    EXPECT_EQ(knob->source_var_y.id, c.variable);

    ASSERT_EQ(mouse_types(gauge), (std::vector<ENUM>{MOUSE_RECT_PARENT, MOUSE_RECT_CHILD, MOUSE_RECT_END_PARENT,
                                                     MOUSE_RECT_EOL}));
    EXPECT_EQ(gauge->mouse_rect[0].help_id, kHelpEngineLever);
    const MOUSERECT& click = gauge->mouse_rect[1];
    // The reverse of a switch: the box names no event but a function, since the value to send
    // depends on where in the box the mouse is.
    EXPECT_EQ(click.event_id, kEventNone);
    EXPECT_NE(click.mouse_function, nullptr);
    // The drag flag is needed as well as the click, so that the function is also called while the
    // knob is being pulled.
    EXPECT_EQ(click.mouse_flags, static_cast<FLAGS>(MOUSE_LEFTSINGLE | MOUSE_LEFTDRAG));
    // The box is 60 wide and 70 high, so a point inside it has a relative y from 0 to 69, whatever
    // the box's own offset of 5 and 15.
    EXPECT_TRUE(same_box(click.relative_box, PIXBOX{5, 15, 60, 70}));
}

const LeverCase kLeverCases[] = {
    // gauge, variable, background and knob bitmaps, default width
    {"Acelerador", kVarThrottleLever, b5::kThrottlePlate, b5::kThrottleKnob, 70},
    {"Prop", kVarPropellerLever, b5::kPropPlate, b5::kPropKnob, 50},
    {"Mescla", kVarMixtureLever, b5::kMixturePlate, b5::kMixtureKnob, 70},
};
INSTANTIATE_TEST_SUITE_P(Tarvo5, LeverRecords, testing::ValuesIn(kLeverCases),
                         [](const testing::TestParamInfo<LeverCase>& info) { return std::string(info.param.gauge); });

// The levers' records are so alike that a function copied from one row to another would pass the
// null check above, yet that lever would then act for another. Comparing all three pairs catches
// this.
TEST(Tarvo5GaugeRows, EachLeverHasAMouseFunctionOfItsOwn) {
    std::vector<PMOUSE_FUNCTION> functions;
    // A missing gauge is left out of the list, so the count asserted next fails before a function
    // is read by index.
    for (const LeverCase& c : kLeverCases)
        if (GAUGEHDR* gauge = gauge_named(c.gauge)) functions.push_back(gauge->mouse_rect[1].mouse_function);
    ASSERT_EQ(functions.size(), 3u);
    EXPECT_NE(functions[0], functions[1]);
    EXPECT_NE(functions[0], functions[2]);
    EXPECT_NE(functions[1], functions[2]);
}

// ---------------------------------------------------------------- fuel gauges

struct FuelCase {
    // The two fuel gauges differ in just these three values; face, pointer, calibration and
    // failure keys are the same and are checked as constants.
    const char* gauge;
    ID variable;
    ID tooltip;  // of the inner region, the whole dial
};

void PrintTo(const FuelCase& c, std::ostream* os) { *os << c.gauge; }

class FuelRecords : public testing::TestWithParam<FuelCase> {};

TEST_P(FuelRecords, HoldTheirNameVariableTooltipAndTheSharedDial) {
    const FuelCase& c = GetParam();
    GAUGEHDR* gauge = gauge_named(c.gauge);
    ASSERT_NE(gauge, nullptr);
    EXPECT_STREQ(gauge->gauge_name, c.gauge);
    EXPECT_EQ(gauge->size_x_mm, 70u);

    PELEMENT_HEADER face = root_of(gauge);
    EXPECT_EQ(face->resource_id, b5::kFuelFace);
    PELEMENT_HEADER child = only_child(face);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->element_type, ELEMENT_TYPE_NEEDLE);
    auto* needle = reinterpret_cast<ELEMENT_NEEDLE*>(child);
    EXPECT_EQ(needle->header.resource_id, b5::kFuelPointer);
    EXPECT_EQ(needle->source_var.id, c.variable);
    EXPECT_EQ(needle->header.position.x, 145);
    EXPECT_EQ(needle->header.position.y, 210);
    // The size is asserted before the loop, which reads five entries and would otherwise run past
    // a shorter table.
    ASSERT_EQ(needle->nonlinearity_table_size, 5u);
    // Points are in gauge pixels, with the pivot at 145, 210. The mark for 20 stands straight
    // above the pivot at x = 145, with 0 to its left at 57 and 40 to its right at 229, so the
    // needle moves clockwise as the value rises in steps of 10.
    const struct {
        PIXEL x, y;
        double value;
    } marks[] = {{57, 119, 0}, {97, 92, 10}, {145, 84, 20}, {193, 92, 30}, {229, 118, 40}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(needle->nonlinearity_table[i].pt.x, marks[i].x) << i;
        EXPECT_EQ(needle->nonlinearity_table[i].pt.y, marks[i].y) << i;
        EXPECT_EQ(needle->nonlinearity_table[i].value, marks[i].value) << i;
    }
    // Only the keys of the first two entries are compared, and their order counts; the pointer is
    // asserted first because a needle may have no list.
    ASSERT_NE(needle->header.failure_systems, nullptr);
    EXPECT_EQ(needle->header.failure_systems[0].key, FAIL_SYSTEM_ELECTRICAL_PANELS);
    EXPECT_EQ(needle->header.failure_systems[1].key, FAIL_GAUGE_FUEL_INDICATORS);
    // The cover is a child of the needle, not of the face, which makes the gauge a chain of face,
    // needle and cover.
    PELEMENT_HEADER cover = only_child(&needle->header);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->resource_id, b5::kFuelPlate);

    // Two nested regions and no child between them: the gauge shows a tooltip but has nothing to
    // click. The outer region carries no help text, the inner one the gauge's own.
    ASSERT_EQ(mouse_types(gauge), (std::vector<ENUM>{MOUSE_RECT_PARENT, MOUSE_RECT_PARENT, MOUSE_RECT_END_PARENT,
                                                     MOUSE_RECT_END_PARENT, MOUSE_RECT_EOL}));
    EXPECT_EQ(gauge->mouse_rect[0].help_id, HELP_NONE);
    EXPECT_EQ(gauge->mouse_rect[1].help_id, c.tooltip);
    EXPECT_TRUE(same_box(gauge->mouse_rect[1].relative_box, PIXBOX{0, 0, 302, 302}));
}

const FuelCase kFuelCases[] = {
    {"fuelL", kVarLeftTankFuelGal, kHelpLeftFuel},
    {"fuelR", kVarRightTankFuelGal, kHelpRightFuel},
};
INSTANTIATE_TEST_SUITE_P(Tarvo5, FuelRecords, testing::ValuesIn(kFuelCases),
                         [](const testing::TestParamInfo<FuelCase>& info) { return std::string(info.param.gauge); });

// The earlier test shows that both gauges hold equal values; this one compares addresses, so that
// the two cannot point to one shared table. Sharing would make a change meant for one gauge alter
// the other as well.
TEST(Tarvo5GaugeRows, EachFuelGaugeHasItsOwnCalibrationAndFailureList) {
    GAUGEHDR* left = gauge_named("fuelL");
    GAUGEHDR* right = gauge_named("fuelR");
    ASSERT_TRUE(left != nullptr && right != nullptr);
    // If a face has not exactly one child, only_child reports it and returns null, which the cast
    // keeps, so the assertion below stops the test before either needle is read.
    const auto* left_needle = reinterpret_cast<const ELEMENT_NEEDLE*>(only_child(root_of(left)));
    const auto* right_needle = reinterpret_cast<const ELEMENT_NEEDLE*>(only_child(root_of(right)));
    ASSERT_TRUE(left_needle != nullptr && right_needle != nullptr);
    EXPECT_NE(left_needle->nonlinearity_table, right_needle->nonlinearity_table);
    EXPECT_NE(left_needle->header.failure_systems, right_needle->header.failure_systems);
}

}  // namespace
