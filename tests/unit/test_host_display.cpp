// The display rules on the modules' own records: needle calibration, turn
// rate, failure actions, icon states, slider offsets, strings and highlights;
// and placed instances through the panel.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/numbers.h"
#include "panel/display.h"
#include "panel/panel.h"
#include "sim/sim_state.h"
#include "tarvo5_bitmaps.h"
#include "test_support.h"

namespace {

// A gauge's display state with the module its bitmaps come from. The states live in this list and
// not in the module's records, so two Placed of one gauge move independently. References taken by
// first() point into the vector and hold only while it keeps its storage.
struct Placed {
    gh::Module* module;
    std::vector<gh::ElementState> elements;
};

Placed elements_of(gh::Module& m, const char* gauge) {
    GAUGEHDR* g = m.gauge(gauge);
    EXPECT_NE(g, nullptr) << gauge;
    return {&m, gh::collect_elements(root_of(g))};
}

// Finds the nth element of a kind, counted from 1 by kind_ordinal, so first(p,
// ELEMENT_TYPE_NEEDLE, 2) is the gauge's second needle. When there is none, the test is marked
// failed and the root is returned, because a reference has to name something.
gh::ElementState& first(Placed& p, ENUM kind, int nth = 1) {
    for (gh::ElementState& s : p.elements)
        if (s.element->element_type == kind && s.kind_ordinal == nth) return s;
    ADD_FAILURE() << "no element of kind " << kind;
    return p.elements[0];
}

// The cast holds only for a needle's record: pass a state that first() picked with
// ELEMENT_TYPE_NEEDLE.
const ELEMENT_NEEDLE& needle_of(const gh::ElementState& s) {
    return *reinterpret_cast<const ELEMENT_NEEDLE*>(s.element);
}

TEST(HostDisplay, NeedleAngleFromTheCalibrationTable) {
    Placed fuel = elements_of(tarvo5(), "fuelL");
    const ELEMENT_NEEDLE& n = needle_of(first(fuel, ELEMENT_TYPE_NEEDLE));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* label;
        double value;
        double angle_deg;
    };
    // Between two table points the angle is linear: 5 lies midway between 0 and 10, so (-44.0398 -
    // 22.1355) / 2 = -33.0877. A straight line from 20 to 40 would give 31.80 at 35; the 32.2665
    // expected needs the table's point between them. Outside the table the nearest end holds, and
    // NaN takes the low end.
    const Row rows[] = {
        {"exact E", 0, -44.0398},       {"exact 1/4", 10, -22.1355},  {"exact 1/2", 20, 0},
        {"exact F", 40, 42.3974},       {"interpolated 5", 5, -33.0877}, {"interpolated 35", 35, 32.2665},
        {"held below", -5, -44.0398},   {"held above", 45, 42.3974},  {"held NaN", nan, -44.0398},
    };
    for (const Row& r : rows) EXPECT_NEAR(gh::needle_angle_for(n, r.value), r.angle_deg, 1e-4) << r.label;
}

TEST(HostDisplay, CalibrationAnglesUnwrapClockwise) {
    // The manifold pressure scale runs from the bottom up the left half:
    // -167.9 to -11.4 degrees; the fuel flow scale from 34.7 to 160.7.
    Placed manff = elements_of(tarvo1(), "ManFF");
    // Both scales have to grow strictly from point to point. A table angle left wrapped at a full
    // turn would drop below the one before it, and a needle interpolated across that gap would
    // sweep the wrong way round.
    for (int nth : {1, 2}) {
        std::vector<double> a = gh::calibration_angles(needle_of(first(manff, ELEMENT_TYPE_NEEDLE, nth)));
        ASSERT_EQ(a.size(), 6u);
        for (size_t i = 1; i < a.size(); ++i) EXPECT_GT(a[i], a[i - 1]);
    }
    std::vector<double> mp = gh::calibration_angles(needle_of(first(manff, ELEMENT_TYPE_NEEDLE, 2)));
    EXPECT_NEAR(mp.front(), -167.9, 0.05);
    EXPECT_NEAR(mp.back(), -11.4, 0.05);
}

// Updates until the needle stands at its goal; how many it took.
int updates_to_goal(Placed& p, gh::SimState& sim) {
    gh::ElementState& s = first(p, ELEMENT_TYPE_NEEDLE);
    int n = 0;
    do {
        gh::update_elements(p.elements, sim, *p.module);
        ++n;
    } while (s.angle_deg != s.angle_goal_deg && n < 1000);
    return n;
}

TEST(HostDisplay, NeedleRate) {
    struct Row {
        const char* gauge;
        int token;
        double from, to;
        int updates;
    };
    // The counts follow from a limit of 6 degrees an update. From E to F the fuel needle sweeps
    // 42.3974 + 44.0398 = 86.4 degrees: 14 full steps make 84, and a fifteenth covers the rest.
    // From 20 to 21 it has only about 2.2 degrees to go, so one update is enough.
    const Row rows[] = {
        {"fuelL", kVarLeftTankFuelGal, 0, 40, 15},
        {"fuelL", kVarLeftTankFuelGal, 40, 0, 15},
        {"Succion", kVarSuctionInHg, 2, 8, 13},
        {"Succion", kVarSuctionInHg, 8, 2, 13},
        {"fuelL", kVarLeftTankFuelGal, 20, 21, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.gauge);
        // Each row needs fresh element states: only a needle that has never been updated jumps
        // straight to its goal, and one kept from the row before would travel there.
        Placed p = elements_of(tarvo5(), r.gauge);
        gh::SimState sim;
        sim.set(r.token, r.from);
        EXPECT_EQ(updates_to_goal(p, sim), 1);  // the first update stands at the goal
        sim.set(r.token, r.to);
        EXPECT_EQ(updates_to_goal(p, sim), r.updates);
    }
}

TEST(HostDisplay, FailureActions) {
    gh::SimState sim;
    Placed fuel = elements_of(tarvo5(), "fuelL");
    gh::ElementState& needle = first(fuel, ELEMENT_TYPE_NEEDLE);
    sim.set(kVarLeftTankFuelGal, 30);
    gh::update_elements(fuel.elements, sim, tarvo5());
    // This was the needle's first update, so it already stands at the angle for 30 and is not on
    // its way there.
    double at_30 = needle.angle_deg;

    // FREEZE: the fuel indicators' failure keeps what the needle showed,
    // whatever the tank does.
    sim.fail(FAIL_GAUGE_FUEL_INDICATORS);
    sim.set(kVarLeftTankFuelGal, 0);
    // Thirty updates are more than the 12 or so a working needle would need from 30 down to 0, so
    // a freeze that only slowed the needle would show.
    for (int i = 0; i < 30; ++i) gh::update_elements(fuel.elements, sim, tarvo5());
    EXPECT_EQ(needle.angle_deg, at_30);
    EXPECT_EQ(needle.value, 30);
    EXPECT_EQ(needle.failure_action, FAIL_ACTION_FREEZE);

    // Both failures: the list holds the panels' first, and the first entry wins.
    sim.fail(FAIL_SYSTEM_ELECTRICAL_PANELS);
    // A value other than 0 and 30 tells the two actions apart: FREEZE would leave 30, a working
    // needle would read 40, and only ZERO gives 0.
    sim.set(kVarLeftTankFuelGal, 40);
    gh::update_elements(fuel.elements, sim, tarvo5());
    EXPECT_EQ(needle.failure_action, FAIL_ACTION_ZERO);
    EXPECT_EQ(needle.value, 0);
    sim.restore(FAIL_GAUGE_FUEL_INDICATORS);
    sim.restore(FAIL_SYSTEM_ELECTRICAL_PANELS);

    // ZERO passes 0 through the callback: the suction needle shows 2.
    Placed suction = elements_of(tarvo5(), "Succion");
    // This failure stays set through the clock's first update below, which relies on it; it is
    // restored only after the NO_DRAW checks.
    sim.fail(FAIL_SYSTEM_ELECTRICAL_PANELS);
    gh::update_elements(suction.elements, sim, tarvo5());
    EXPECT_EQ(first(suction, ELEMENT_TYPE_NEEDLE).value, 2);

    // NO_DRAW hides the clock's texts; the face stays.
    Placed clock = elements_of(tarvo5(), "Clock");
    gh::update_elements(clock.elements, sim, tarvo5());
    // Element 0 is the root of the walk, here the clock's face.
    EXPECT_TRUE(clock.elements[0].drawn);
    EXPECT_FALSE(first(clock, ELEMENT_TYPE_STRING, 1).drawn);
    EXPECT_FALSE(first(clock, ELEMENT_TYPE_STRING, 2).drawn);
    sim.restore(FAIL_SYSTEM_ELECTRICAL_PANELS);
    // Whether an element is drawn is decided anew at each update, so a restored system brings the
    // text back without a reset.
    gh::update_elements(clock.elements, sim, tarvo5());
    EXPECT_TRUE(first(clock, ELEMENT_TYPE_STRING, 2).drawn);
}

TEST(HostDisplay, NoDrawHidesChildren) {
    // A needle with a NO_DRAW entry and a child: both hidden.
    FAILURE_RECORD hide[] = {{5, FAIL_ACTION_NO_DRAW, nullptr}, {0, 0, nullptr}};
    ELEMENT_ICON child{};
    child.header.element_type = ELEMENT_TYPE_ICON;
    child.header.resource_id = tarvo5_bitmap::kSwitchALever;
    child.num_icons = 1;
    // The states keep pointers to these records, so the records and both lists have to outlive the
    // collected elements. The child has no failure list of its own: only its parent can hide it.
    PELEMENT_HEADER children[] = {&child.header, nullptr};
    ELEMENT_ICON parent{};
    parent.header.element_type = ELEMENT_TYPE_ICON;
    parent.header.resource_id = tarvo5_bitmap::kSwitchALever;
    parent.header.failure_systems = hide;
    parent.header.next_element = children;
    parent.num_icons = 1;
    std::vector<gh::ElementState> elements = gh::collect_elements(&parent.header);
    gh::SimState sim;
    gh::update_elements(elements, sim, tarvo5());
    // Checked before the failure too, so that the false below can come only from the failure and
    // not from a missing bitmap.
    EXPECT_TRUE(elements[1].drawn);
    sim.fail(5);
    gh::update_elements(elements, sim, tarvo5());
    EXPECT_FALSE(elements[0].drawn);
    EXPECT_FALSE(elements[1].drawn);
}

TEST(HostDisplay, IconStatesAndMissingBitmaps) {
    gh::SimState sim;
    Placed turn = elements_of(tarvo1(), "Turn");
    gh::ElementState& flag = first(turn, ELEMENT_TYPE_ICON);
    Placed flap = elements_of(tarvo1(), "Flap");
    gh::ElementState& handle = first(flap, ELEMENT_TYPE_ICON);
    // State and bitmap are checked apart: a state outside the icon's range is kept as it came, not
    // clamped, and only the bitmap flag turns false. The flap handle's rows fit 8192 to a state,
    // so 4096 is half a state and is cut to 0.
    const struct {
        int token;
        double value;
        Placed* p;
        gh::ElementState* s;
        int state;
        bool has_bitmap;
    } rows[] = {
        {kVarTurnFlag, 0, &turn, &flag, 0, true},
        {kVarTurnFlag, 1, &turn, &flag, 1, false},  // the module has no bitmap 260
        {kVarTurnFlag, 2, &turn, &flag, 2, false},  // past num_icons
        {kVarTurnFlag, -1, &turn, &flag, -1, false},
        {kVarTurnFlag, 0.5, &turn, &flag, 0, true},  // toward zero
        {kVarFlapHandle, 8192, &flap, &handle, 1, true},
        {kVarFlapHandle, 16384, &flap, &handle, 2, true},
        {kVarFlapHandle, 4096, &flap, &handle, 0, true},
    };
    for (const auto& r : rows) {
        sim.set(r.token, r.value);
        gh::update_elements(r.p->elements, sim, *r.p->module);
        EXPECT_EQ(r.s->icon_state, r.state) << r.token << "=" << r.value;
        EXPECT_EQ(r.s->icon_has_bitmap, r.has_bitmap) << r.token << "=" << r.value;
    }
}

TEST(HostDisplay, SliderOffsetsRoundToTheNearestPixel) {
    gh::SimState sim;
    Placed lever = elements_of(tarvo5(), "Acelerador");
    Placed turn = elements_of(tarvo1(), "Turn");
    // The two axes are rounded each on its own. The throttle values 4136 and 4135 lie on either
    // side of half a pixel in x, while y stays at -3. The ball moves 36 and 4 pixels for 64, so 8
    // gives an eighth of that, 4.5 and 0.5.
    const struct {
        Placed* p;
        int token;
        double value;
        int dx, dy;
    } rows[] = {
        {&lever, kVarThrottleLever, 0, 0, 0},
        {&lever, kVarThrottleLever, 16383, -2, -12},  // -1.98, -11.89
        {&lever, kVarThrottleLever, 8192, -1, -6},    // -0.99, -5.94
        {&lever, kVarThrottleLever, 4136, -1, -3},    // -0.50004, -3.0015
        {&lever, kVarThrottleLever, 4135, 0, -3},     // -0.49992, -3.0008
        {&turn, kVarTurnBall, 64, 36, 4},             // 36, 4 exactly
        {&turn, kVarTurnBall, -64, -36, -4},
        {&turn, kVarTurnBall, 8, 5, 1},               // 4.5 and 0.5 round away from zero
    };
    for (const auto& r : rows) {
        sim.set(r.token, r.value);
        gh::update_elements(r.p->elements, sim, *r.p->module);
        gh::ElementState& s = first(*r.p, ELEMENT_TYPE_SLIDER);
        EXPECT_EQ(s.offset_x, r.dx) << r.value;
        EXPECT_EQ(s.offset_y, r.dy) << r.value;
    }
}

TEST(HostDisplay, StringsAndHighlights) {
    gh::SimState sim;
    Placed clock = elements_of(tarvo5(), "Clock");
    gh::ElementState& volts = first(clock, ELEMENT_TYPE_STRING, 1);
    gh::ElementState& time = first(clock, ELEMENT_TYPE_STRING, 2);
    // First and last are character positions, both included, and -1 means no highlight. In
    // "14:05:09" the hours are 0 to 1, the minutes 3 to 4 and the seconds 6 to 7, with the colons
    // left out. As the rows share one set of states, each also shows that the highlight before it
    // was cleared.
    const struct {
        int selection;
        int volts_first, volts_last, time_first, time_last;
    } rows[] = {
        {kSeqNone, -1, -1, -1, -1},        {kSeqVoltage, 0, 4, -1, -1},      {kSeqClockHours, -1, -1, 0, 1},
        {kSeqClockMinutes, -1, -1, 3, 4}, {kSeqClockSeconds, -1, -1, 6, 7}, {99, -1, -1, -1, -1},
    };
    for (const auto& r : rows) {
        sim.select(r.selection);
        gh::update_elements(clock.elements, sim, tarvo5());
        EXPECT_EQ(volts.text, "28.00");
        EXPECT_EQ(time.text, "14:05:09");
        EXPECT_EQ(volts.hilite_first, r.volts_first) << r.selection;
        EXPECT_EQ(volts.hilite_last, r.volts_last) << r.selection;
        EXPECT_EQ(time.hilite_first, r.time_first) << r.selection;
        EXPECT_EQ(time.hilite_last, r.time_last) << r.selection;
    }
    // Longer texts than num_chars stay within the host's 32-byte buffer.
    sim.set(kVarBusVolts, -1e20);
    gh::update_elements(clock.elements, sim, tarvo5());
    // The text has 25 characters: the sign, 21 digits, the point and two decimals. With a
    // terminator it still fits 32 bytes.
    EXPECT_EQ(volts.text, "-100000000000000000000.00");
    EXPECT_EQ(volts.buffer.size(), 32u);
}

TEST(HostDisplay, PlacedInstancesShareHeadersNotState) {
    gh::Panel panel;
    panel.add_gauge_dir(gauge_dir());
    gh::PanelWindowConfig window;
    window.size_mm_x = 800;
    window.size_mm_y = 400;
    std::string error;
    ASSERT_EQ(panel.add_window(window, &error), 0) << error;
    gh::GaugePlacement a{0, 1, "Tarvo5", "fuelL", 0, 0, 302, 302, ""};
    gh::GaugePlacement b{1, 2, "Tarvo5", "fuelL", 400, 0, 151, {}, ""};
    gh::GaugeInstance* first_fuel = panel.place(0, a, "t:1", &error);
    ASSERT_NE(first_fuel, nullptr) << error;
    panel.sim().set(kVarLeftTankFuelGal, 0);
    // The update has to come before the second placement. It uses up the first needle's jump to
    // its goal, so the next update moves it by one step only, while the new instance still has its
    // jump to come.
    panel.update();
    gh::GaugeInstance* second_fuel = panel.place(0, b, "t:2", &error);
    ASSERT_NE(second_fuel, nullptr) << error;
    // Both instances point at the module's one header, so anything that differs between them, such
    // as the needle's angle, has to be kept in the instance.
    EXPECT_EQ(first_fuel->header, second_fuel->header);
    EXPECT_EQ(second_fuel->ph, 151);  // the height keeps the root bitmap's proportions
    panel.sim().set(kVarLeftTankFuelGal, 40);
    panel.update();
    // The first instance turns 6 degrees from E; the new one stands at F.
    EXPECT_NEAR(first_fuel->elements[1].angle_deg, -44.0398 + 6, 1e-4);
    EXPECT_NEAR(second_fuel->elements[1].angle_deg, 42.3974, 1e-4);

    // Unknown gauges and modules are named with the placement.
    gh::GaugePlacement bad{2, 3, "Tarvo5", "NoSuch", 0, 0, {}, {}, ""};
    EXPECT_EQ(panel.place(0, bad, "p.cfg:9", &error), nullptr);
    EXPECT_EQ(error, "p.cfg:9: module Tarvo5 has no gauge 'NoSuch'");
    gh::GaugePlacement missing{3, 4, "Nothing", "X", 0, 0, {}, {}, ""};
    EXPECT_EQ(panel.place(0, missing, "p.cfg:10", &error), nullptr);
    EXPECT_EQ(error.rfind("p.cfg:10: module Nothing.gau not found", 0), 0u) << error;
}

TEST(HostDisplay, SWToggleParameterPerInstanceAndWindowToggle) {
    gh::Panel panel;
    panel.add_gauge_dir(gauge_dir());
    std::string error;
    gh::PanelWindowConfig main_window;
    main_window.size_mm_x = 400;
    main_window.size_mm_y = 400;
    main_window.ident = 1;
    main_window.has_ident = true;
    // The second window starts as a copy, so its number, ident and visibility have to be set
    // again; it begins hidden so that the first click shows it.
    gh::PanelWindowConfig second = main_window;
    second.number = 1;
    second.ident = 10001;
    second.visible = false;
    ASSERT_EQ(panel.add_window(main_window, &error), 0);
    ASSERT_EQ(panel.add_window(second, &error), 1);
    gh::GaugePlacement with_text{0, 1, "Tarvo5", "SWToggle", 0, 0, 50, 50, "10001"};
    gh::GaugePlacement without{1, 2, "Tarvo5", "SWToggle", 100, 0, 50, 50, ""};
    gh::GaugeInstance* a = panel.place(0, with_text, "t:1", &error);
    gh::GaugeInstance* b = panel.place(0, without, "t:2", &error);
    ASSERT_TRUE(a && b) << error;
    EXPECT_EQ(a->header->parameters, nullptr);  // the text stands there only during the instance's calls
    panel.update();
    auto actions = panel.click(*b, 10, 10);  // the instance without text toggles the stored 10001
    EXPECT_TRUE(panel.window_by_ident(10001)->visible);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions.back().text, "mouse function (10, 10) returned 1");
    // The box covers 0 to 48 on each axis, so 49 misses it and 48 is its last pixel.
    panel.click(*a, 49, 49);  // past the 49 x 49 box: nothing
    EXPECT_TRUE(panel.window_by_ident(10001)->visible);
    panel.click(*a, 48, 48);
    EXPECT_FALSE(panel.window_by_ident(10001)->visible);
}

}  // namespace

namespace {

TEST(HostPanel, WindowUnitsScaleToTheBackground) {
    // The main background is 1600 x 1000 pixels; a window of 800 units wide
    // (height from the bitmap: 500) draws each unit as two pixels.
    std::string text =
        "[Window00]\nfile=panel_main.bmp\nsize_mm=800\ngauge00=Tarvo5!SWland, 10, 20, 50, 40\n"
        "gauge01=Tarvo5!SWnav, 100, 20\n";
    std::string error;
    auto config = gh::parse_panel_text(titled(text), std::string(TARVO_SOURCE_DIR) + "/panels/tarvo/test.cfg", &error);
    ASSERT_TRUE(config) << error;
    gh::Panel panel;
    panel.add_gauge_dir(gauge_dir());
    ASSERT_TRUE(panel.load(*config, &error)) << error;
    const gh::PanelWindow& w = panel.windows()[0];
    EXPECT_EQ(w.width, 1600);
    EXPECT_EQ(w.height, 1000);
    EXPECT_EQ(w.scale_y, 2.0);
    const gh::GaugeInstance& land = *panel.instances()[0];
    EXPECT_EQ(land.px, 20);
    // Placement is scaled with the window: 10, 20, 50, 40 in units become 20, 40, 100, 80 in
    // pixels. With both sizes given, the bitmap's proportions are not used.
    EXPECT_EQ(land.py, 40);
    EXPECT_EQ(land.pw, 100);
    EXPECT_EQ(land.ph, 80);
    // Without a width: size_x_mm (50) in window units, the bitmap's proportions.
    const gh::GaugeInstance& nav = *panel.instances()[1];
    EXPECT_EQ(nav.pw, 100);
    EXPECT_EQ(nav.ph, 97);  // 100 x 73 / 75
    int gx = 0, gy = 0;
    // The point is the middle of the gauge as drawn, and the answer is in the bitmap's own pixels:
    // half of a 75 x 73 bitmap is 37.5 and 36.5, cut to 37 and 36.
    EXPECT_EQ(panel.instance_at(0, 20 + 50, 40 + 40, &gx, &gy), &land);
    EXPECT_EQ(gx, 37);
    EXPECT_EQ(gy, 36);
}

TEST(HostPanel, LoneWidthWithoutBackground) {
    // Without a bitmap to give the proportions, a lone width is warned about
    // and the height is three quarters of it (of the 4:3 screen), or follows
    // window_size's proportions on that screen.
    const struct {
        const char* text;
        int height;
    } rows[] = {
        {"[Window00]\nsize_mm=800\n", 600},
        {"[Window00]\nsize_mm=800\nwindow_size=1.0,0.5\n", 300},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        auto config = gh::parse_panel_text(titled(row.text), "x/p.cfg", nullptr);
        ASSERT_TRUE(config);
        gh::Panel panel;
        std::string error;
        ASSERT_TRUE(panel.load(*config, &error)) << error;
        EXPECT_EQ(panel.windows()[0].width, 800);
        EXPECT_EQ(panel.windows()[0].height, row.height);
        bool warned = false;
        // The loop searches the whole list, so other messages may stand beside the warning; rfind
        // from position 0 compares the start of the text only.
        for (const gh::Diagnostic& d : panel.diagnostics())
            warned = warned || d.text().rfind("x/p.cfg:2: warning: [Window00]: size_mm gives no height", 0) == 0;
        EXPECT_TRUE(warned);
    }
}

}  // namespace

namespace {

TEST(HostDisplay, FixedPointText) {
    // Halves round away from zero, so -0.5 without decimals is -1, where rounding to even would
    // give 0. A negative value that rounds to zero loses its sign: -0.004 reads 0.00, not -0.00.
    const struct {
        double v;
        int decimals;
        const char* text;
    } rows[] = {
        {42.3974, 2, "42.40"}, {-44.0398, 2, "-44.04"}, {0.004, 2, "0.00"}, {-0.004, 2, "0.00"},
        {89.67, 0, "90"},      {-0.5, 0, "-1"},         {1.05, 1, "1.1"},   {12.0001, 4, "12.0001"},
    };
    for (const auto& r : rows) EXPECT_EQ(gh::fixed(r.v, r.decimals), r.text) << r.v;
    EXPECT_EQ(gh::fixed(std::numeric_limits<double>::quiet_NaN(), 2), "nan");
}

}  // namespace
