// What `state` prints: the text form is a view of the JSON description.
#include <gtest/gtest.h>

#include <string>

#include "describe/describe.h"
#include "panel/panel.h"
#include "test_support.h"

namespace {

// Builds small panels with gauges from the Tarvo5 module and checks that the printed state and the
// JSON description tell the same facts. The order matters: the gauge folder is added first, then
// the window, then the gauges placed in it, and an update runs before anything is described. The
// first test is about long texts staying whole, the second about numbers and the names shown
// beside them.
TEST(DescribeState, LongTitlesAndParametersStayWholeOnTheirOwnLines) {
    gh::Panel panel;
    panel.add_gauge_dir(gauge_dir());
    gh::PanelWindowConfig w;
    w.size_mm_x = 400;
    w.size_mm_y = 300;
    // Any cut below 300 characters would lose part of this title and fail the search for the whole
    // line.
    w.title = std::string(300, 'T');
    std::string error;
    ASSERT_EQ(panel.add_window(w, &error), 0) << error;
    // The long run of spaces shows whether white space gets folded, and "end" shows whether the
    // tail survives.
    const std::string parameter = "10001" + std::string(300, ' ') + "end";
    gh::GaugePlacement p{0, 7, "Tarvo5", "SWToggle", 10, 20, 50, 50, parameter};
    ASSERT_NE(panel.place(0, p, "test:7", &error), nullptr) << error;
    panel.update();

    const std::string text = gh::describe_panel_state_text(panel, -1);
    EXPECT_NE(text.find("[Window00] " + w.title + ", ident 0, 400x300, open\n"), std::string::npos);
    EXPECT_NE(text.find("[Window00] Tarvo5!SWToggle at 10,20 size 50x50 parameter " + parameter + "\n"),
              std::string::npos);
    EXPECT_EQ(text.back(), '\n');

    const gh::Json json = gh::describe_panel_state(panel, -1);
    EXPECT_EQ(json.find("gauges")->items()[0].find("parameter")->as_string(), parameter);
}

TEST(DescribeState, TextShowsWhatTheJsonHolds) {
    gh::Panel panel;
    panel.add_gauge_dir(gauge_dir());
    gh::PanelWindowConfig w;
    w.size_mm_x = 1600;
    w.size_mm_y = 1000;
    std::string error;
    ASSERT_EQ(panel.add_window(w, &error), 0) << error;
    // Placement order decides the JSON order: this gauge is items()[0] in the checks below.
    gh::GaugePlacement fuel{0, 1, "Tarvo5", "fuelL", 0, 0, 302, 302, ""};
    gh::GaugePlacement clock{1, 2, "Tarvo5", "Clock", 400, 0, 270, 206, ""};
    ASSERT_NE(panel.place(0, fuel, "t:1", &error), nullptr) << error;
    ASSERT_NE(panel.place(0, clock, "t:2", &error), nullptr) << error;
    // Failure, selection and held variable are set before the update, so the description below
    // shows a panel that has already run with them.
    panel.sim().fail(FAIL_SYSTEM_ELECTRICAL_PANELS);
    panel.sim().select(kSeqClockHours);
    panel.sim().hold(kVarLandingLight, 1);
    panel.update();
    const std::string text = gh::describe_panel_state_text(panel, -1);
    EXPECT_NE(text.find("selection 24 clock_hours, failures 20 electrical_panels\n"), std::string::npos) << text;
    // The failure's action is "zero", so the needle shows value 0 while still naming the variable
    // it reads. Angle and goal are equal, so it has nowhere left to move.
    EXPECT_NE(text.find("    needle#1 value 0 angle -44.04 goal -44.04 failure 20 electrical_panels (zero), reads 304 "
                        "left_tank_fuel_gal (gal)\n"),
              std::string::npos)
        << text;
    // An element without a variable names none.
    EXPECT_NE(text.find("      icon#1 value 0 state 0\n"), std::string::npos) << text;
    // A hidden string still shows what its callback wrote, and its highlight.
    EXPECT_NE(text.find("    string#2 text \"14:05:09\" highlight 0..1 hidden failure 20 electrical_panels (no_draw), "
                        "reads 5 clock_seconds (s), 4 clock_minutes (min), 3 clock_hours (h)\n"),
              std::string::npos)
        << text;

    // The JSON keeps every number and adds the names beside them.
    const gh::Json json = gh::describe_panel_state(panel, -1);
    EXPECT_EQ(json.find("selection")->as_int(), kSeqClockHours);
    EXPECT_EQ(json.find("selection_name")->as_string(), "clock_hours");
    EXPECT_EQ(json.find("failure_names")->items()[0].as_string(), "electrical_panels");
    // The number after "#" in the text is the index here: needle#1 is items()[1].
    const gh::Json& needle = json.find("gauges")->items()[0].find("elements")->items()[1];
    EXPECT_EQ(needle.find("variable")->as_int(), kVarLeftTankFuelGal);
    EXPECT_EQ(needle.find("variable_name")->as_string(), "left_tank_fuel_gal");
    EXPECT_EQ(needle.find("unit")->as_string(), "gal");
    EXPECT_EQ(needle.find("failure")->find("key")->as_int(), FAIL_SYSTEM_ELECTRICAL_PANELS);
    EXPECT_EQ(needle.find("failure")->find("name")->as_string(), "electrical_panels");
    // Every host variable by name, in the text as in the JSON.
    const gh::Json& variables = *json.find("variables");
    // Equal sizes mean that a host variable added to the table has to turn up in the description
    // too.
    EXPECT_EQ(variables.size(), gh::host_variables().size());
    EXPECT_EQ(variables.find("landing_light")->as_double(), 1);
    EXPECT_EQ(variables.find("clock_hours")->as_double(), 14);
    // These are the same 14, 5 and 9 that the clock's string shows as 14:05:09.
    EXPECT_NE(text.find("\nvariables clock_hours 14, clock_minutes 5, clock_seconds 9, "), std::string::npos) << text;
    EXPECT_NE(text.find(", landing_light 1, "), std::string::npos) << text;
    // An element without a variable has number 0 and a null name in the JSON, where the text
    // leaves the variable out.
    const gh::Json& cover = json.find("gauges")->items()[0].find("elements")->items()[2];
    EXPECT_EQ(cover.find("variable")->as_int(), 0);
    EXPECT_TRUE(cover.find("variable_name")->is_null());
}

}  // namespace
