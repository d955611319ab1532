// The tools a panel designer reads: host numbers by name, what gauges use,
// warnings for options without effect, overlays, picture differences and
// animated PNGs.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "describe/inspect.h"
#include "describe/host_numbers.h"
#include "cli/option_warnings.h"
#include "draw/apng.h"
#include "draw/image_diff.h"
#include "draw/overlay.h"
#include "draw/png.h"
#include "draw/png_read.h"
#include "draw/render.h"
#include "panel/gauge_uses.h"
#include "panel/panel.h"
#include "test_support.h"

namespace {

// ---- names

TEST(HostNames, EveryTooltipOfTheModulesHasItsTextOnce) {
    // insert() reports false in `second` when the id is already in the set, which is how a
    // duplicate shows.
    std::set<int> rows;
    for (const gh::HelpText& h : gh::help_texts()) EXPECT_TRUE(rows.insert(h.id).second) << "help id twice: " << h.id;
    // A gauge without mouse records has a null table; otherwise the table runs up to its
    // MOUSE_RECT_EOL entry. A help id of 0 means no tooltip and needs no text.
    for (gh::Module* m : {&tarvo5(), &tarvo1()})
        for (GAUGEHDR* gauge : m->gauges())
            for (const MOUSERECT* r = gauge->mouse_rect; r && r->rect_type != MOUSE_RECT_EOL; ++r)
                if (r->help_id != 0) { EXPECT_NE(gh::help_text(r->help_id), nullptr) << gauge->gauge_name << " " << r->help_id; }
}

TEST(HostNames, LabelsPutTheNameBesideTheNumber) {
    // The labels are made while the table is built, and the loop below just compares them. An
    // unknown number keeps its digits and is marked, so nothing the reader was given gets lost; a
    // tooltip of 0 is "none", not unknown.
    struct Case {
        const char* id;
        std::string got, want;
    } cases[] = {
        {"variable", gh::variable_label(kVarLeftTankFuelGal), "304 left_tank_fuel_gal (gal)"},
        {"unknown variable", gh::variable_label(999), "999 (unknown)"},
        {"event", gh::event_label(kEventLandingLightsToggle), "65751 landing_lights_toggle"},
        {"unknown event", gh::event_label(12345), "12345 (unknown)"},
        {"failure", gh::failure_label(FAIL_SYSTEM_ELECTRICAL_PANELS), "20 electrical_panels"},
        {"tooltip", gh::help_label(kHelpLandingLight), "43838 landing light switch"},
        {"no tooltip", gh::help_label(0), "0 none"},
        {"sequence", gh::sequence_label(kSeqClockMinutes), "25 clock_minutes"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.id;
}

// inspect keeps every number and adds the names beside it.
TEST(HostNames, InspectAddsNamesBesideTheNumbers) {
    const gh::Json fuel = gh::describe_gauge(tarvo5(), *tarvo5().gauge("fuelL"));
    // The needle is the first child of the gauge's first element, since the description keeps the
    // elements as a tree.
    const gh::Json& needle = fuel.find("elements")->items()[0].find("children")->items()[0];
    EXPECT_EQ(needle.find("variable")->as_int(), kVarLeftTankFuelGal);
    EXPECT_EQ(needle.find("variable_name")->as_string(), "left_tank_fuel_gal");
    EXPECT_EQ(needle.find("unit")->as_string(), "gal");
    const gh::Json& failure = needle.find("failures")->items()[0];
    EXPECT_EQ(failure.find("key_name")->as_string(), "electrical_panels");

    const gh::Json land = gh::describe_gauge(tarvo5(), *tarvo5().gauge("SWland"));
    const gh::Json& region = land.find("mouse")->items()[0];
    EXPECT_EQ(region.find("help_id")->as_int(), kHelpLandingLight);
    EXPECT_EQ(region.find("help")->as_string(), "landing light switch");
    // The region carries a tooltip but no event. The key is still present, with a null value; if
    // it were left out, there would be nothing here to ask is_null().
    EXPECT_TRUE(region.find("event_name")->is_null());
    const gh::Json& box = land.find("mouse")->items()[1];
    EXPECT_EQ(box.find("event_name")->as_string(), "landing_lights_toggle");
    EXPECT_EQ(box.find("cursor_name")->as_string(), "hand");
}

// ---- what gauges use

TEST(GaugeUses, ReadFromTheRecords) {
    // The lists are compared as vectors, so their order counts as well as their content.
    struct Case {
        const char* gauge;
        std::vector<int> variables;
        std::vector<uint32_t> events;
        std::vector<int> keys, sequences;
    } cases[] = {
        {"SWland", {kVarLandingLight}, {kEventLandingLightsToggle}, {}, {}},
        {"fuelL", {kVarLeftTankFuelGal}, {}, {FAIL_SYSTEM_ELECTRICAL_PANELS, FAIL_GAUGE_FUEL_INDICATORS}, {}},
        {"Clock",
         {kVarBusVolts, kVarClockSeconds, kVarClockMinutes, kVarClockHours},
         {kEventSelectPrevious, kEventSelectNext, kEventClockHoursDown, kEventClockHoursUp, kEventClockMinutesDown,
          kEventClockMinutesUp, kEventClockSecondsZero},
         {FAIL_SYSTEM_ELECTRICAL_PANELS},
         {kSeqVoltage, kSeqClockHours, kSeqClockMinutes, kSeqClockSeconds}},
        // A slider that reads one variable on both axes names it once; its
        // mouse function's events are code, not records.
        {"Acelerador", {kVarThrottleLever}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // The uses come from the gauge's own record in the module; no panel is made and nothing is
        // placed.
        const gh::GaugeUses uses = gh::gauge_uses(*tarvo5().gauge(c.gauge));
        EXPECT_EQ(uses.variables, c.variables) << c.gauge;
        EXPECT_EQ(uses.events, c.events) << c.gauge;
        EXPECT_EQ(uses.failure_keys, c.keys) << c.gauge;
        EXPECT_EQ(uses.sequences, c.sequences) << c.gauge;
    }
}

// ---- warnings

struct FuelPanel {
    // A panel with fuelL as its one gauge. An option therefore has an effect in the tests below
    // only if fuelL, or the drawing itself, takes notice of it.
    gh::Panel panel;
    FuelPanel() {
        panel.add_gauge_dir(gauge_dir());
        gh::PanelWindowConfig w;
        w.size_mm_x = 800;
        w.size_mm_y = 600;
        std::string error;
        // The checks are EXPECT because a constructor can't use ASSERT, so a failure here is
        // reported and the test goes on.
        EXPECT_EQ(panel.add_window(w, &error), 0) << error;
        gh::GaugePlacement fuel{0, 1, "Tarvo5", "fuelL", 0, 0, 302, 302, ""};
        EXPECT_NE(panel.place(0, fuel, "t:1", &error), nullptr) << error;
    }
};

TEST(OptionWarnings, NameOptionsThatChangeNothingOnThePanel) {
    // The cases name just the options they set, and the rest keep their defaults. Most come in
    // pairs, one with an effect and one without: panel_lights, for example, is read by no gauge
    // here, so it gives a warning by day but none at night, when it lights the drawing.
    FuelPanel p;
    struct Case {
        const char* id;
        gh::PanelOptions options;
        std::vector<std::string> warnings;
    } cases[] = {
        {"read variable", {.sets = {{kVarLeftTankFuelGal, 40}}}, {}},
        {"unread variable",
         {.sets = {{kVarLandingLight, 1}}},
         {"--set 14 landing_light (on/off): no placed gauge reads it"}},
        {"unknown token", {.sets = {{999, 1}}}, {"--set 999 (unknown): no placed gauge reads it"}},
        {"panel lights at night light the drawing", {.sets = {{kVarPanelLights, 1}}, .night = true}, {}},
        {"panel lights by day",
         {.sets = {{kVarPanelLights, 1}}},
         {"--set 10 panel_lights (on/off): no placed gauge reads it"}},
        {"failure reacted to", {.fails = {FAIL_GAUGE_FUEL_INDICATORS}}, {}},
        {"failure nobody reacts to",
         {.fails = {FAIL_GAUGE_TURN_COORDINATOR}},
         {"--fail 18 turn_coordinator: no placed element reacts to it"}},
        {"no selection", {.select = 0}, {}},
        {"selection nobody highlights",
         {.select = kSeqClockHours},
         {"--select 24 clock_hours: no placed string highlights it"}},
    };
    for (const Case& c : cases) EXPECT_EQ(gh::unread_option_warnings(p.panel, c.options), c.warnings) << c.id;
    // The gauge is named with its module, the same form that mouse and pointer tests use to find
    // one.
    EXPECT_EQ(gh::gauges_reading(p.panel, kVarLeftTankFuelGal), std::vector<std::string>{"Tarvo5!fuelL"});
}

// ---- overlays

TEST(Overlay, MouseBoxesAndRegionsAreDrawnWhereTheyAct) {
    gh::Panel panel;
    panel.add_gauge_dir(gauge_dir());
    gh::PanelWindowConfig w;
    w.size_mm_x = 200;
    w.size_mm_y = 200;
    std::string error;
    ASSERT_EQ(panel.add_window(w, &error), 0) << error;
    gh::GaugePlacement land{0, 1, "Tarvo5", "SWland", 20, 30, 75, 73, ""};
    ASSERT_NE(panel.place(0, land, "t:1", &error), nullptr) << error;
    panel.update();
    // The picture starts black and the panel is not drawn into it, so any other colour comes from
    // the overlay. At scale 1.0 a point in the gauge is found by adding the placement's 20, 30.
    gh::Image picture(200, 200, gh::Rgba{0, 0, 0, 255});
    gh::OverlayStyle style;
    style.numbered = true;
    gh::draw_window_overlay(picture, panel, 0, 1.0, gh::OverlayKind::Mouse, style);
    // The region is the whole gauge (75 x 73 at 20, 30): its outline is
    // yellow; the click box (10, 10, 50 x 50) is outlined in cyan and filled.
    const gh::Rgba region_edge = picture.at(20 + 40, 30 + 72);
    EXPECT_GT(region_edge.r, 200);
    EXPECT_GT(region_edge.g, 200);
    EXPECT_LT(region_edge.b, 50);
    // The box starts at 10 and is 50 wide, so 59 is its last column.
    const gh::Rgba box_edge = picture.at(20 + 59, 30 + 30);
    EXPECT_LT(box_edge.r, 50);
    EXPECT_GT(box_edge.b, 200);
    const gh::Rgba box_inside = picture.at(20 + 40, 30 + 20);
    // The fill lets the picture show through: over black its blue must be visible, yet stay far
    // below that of the outline.
    EXPECT_GT(box_inside.b, 20);
    EXPECT_LT(box_inside.b, 100);
    // Nothing outside the gauge, and nothing between the box and the region's edge.
    EXPECT_EQ(picture.at(10, 10), (gh::Rgba{0, 0, 0, 255}));
    // 65, 65 lies beyond the box, which ends at 59, and inside the region's edge at 74 and 72.
    EXPECT_EQ(picture.at(20 + 65, 30 + 65), (gh::Rgba{0, 0, 0, 255}));
}

TEST(Overlay, CalibrationMarksThePivotAndEachPoint) {
    gh::Panel panel;
    panel.add_gauge_dir(gauge_dir());
    gh::PanelWindowConfig w;
    // Window, gauge and picture are all 302 across and the scale is 1.0, so positions from the
    // gauge's records serve as picture coordinates unchanged.
    w.size_mm_x = 302;
    w.size_mm_y = 302;
    std::string error;
    ASSERT_EQ(panel.add_window(w, &error), 0) << error;
    gh::GaugePlacement fuel{0, 1, "Tarvo5", "fuelL", 0, 0, 302, 302, ""};
    gh::GaugeInstance* g = panel.place(0, fuel, "t:1", &error);
    ASSERT_NE(g, nullptr) << error;
    panel.update();
    gh::Image picture(302, 302, gh::Rgba{0, 0, 0, 255});
    gh::draw_window_overlay(picture, panel, 0, 1.0, gh::OverlayKind::Calibration, gh::OverlayStyle{});
    // The placed gauge lists its elements flat, and the needle is the second. The cast checks
    // nothing: if the gauge's elements were reordered, this index would have to follow.
    const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(g->elements[1].element);
    const PIXPOINT pivot = needle->header.position;
    // Four pixels to the right of the centre, on the arm of the cross.
    EXPECT_GT(picture.at(pivot.x + 4, pivot.y).g, 200) << "the pivot's cross";
    // The points are read from the gauge's own table, so the test follows a changed calibration
    // without new numbers.
    for (UINT32 i = 0; i < needle->nonlinearity_table_size; ++i) {
        const PIXPOINT pt = needle->nonlinearity_table[i].pt;
        const gh::Rgba mark = picture.at(pt.x, pt.y);
        EXPECT_GT(mark.r, 200) << "point " << i;
        EXPECT_GT(mark.b, 150) << "point " << i;
    }
}

// ---- differences

TEST(ImageDifference, MarksChangedPixelsAndTheirBox) {
    gh::Image a(20, 10, gh::Rgba{10, 20, 30, 255});
    // A copy, so that the two pixels set below are the whole difference.
    gh::Image b = a;
    b.at(5, 4) = gh::Rgba{200, 0, 0, 255};
    b.at(12, 6) = gh::Rgba{10, 20, 31, 255};  // one unit of one channel is a change
    const gh::ImageDifference d = gh::difference(a, b);
    EXPECT_EQ(d.changed, 2);
    EXPECT_EQ(d.left, 5);
    EXPECT_EQ(d.top, 4);
    // Both ends count: columns 5 to 12 make 12 - 5 + 1 = 8, and rows 4 to 6 make 3.
    EXPECT_EQ(d.width, 8);
    EXPECT_EQ(d.height, 3);
    EXPECT_EQ(d.picture.at(5, 4), (gh::Rgba{255, 0, 255, 255}));
    EXPECT_EQ(d.picture.at(12, 6), (gh::Rgba{255, 0, 255, 255}));
    EXPECT_EQ(d.picture.at(2, 1), (gh::Rgba{255, 230, 0, 255})) << "the box, three pixels out";
    // This pixel lies inside the box but did not change. Its source colour has unequal channels,
    // so equal ones show that it was turned grey.
    const gh::Rgba same = d.picture.at(8, 5);
    EXPECT_EQ(same.r, same.g) << "unchanged pixels are grey";

    EXPECT_EQ(gh::difference(a, a).changed, 0);
    // A pixel only one picture has is a change.
    const gh::ImageDifference sized = gh::difference(a, gh::Image(20, 12, gh::Rgba{10, 20, 30, 255}));
    // The second picture has two more rows of 20 pixels, which makes 40 changes, the first of them
    // in row 10.
    EXPECT_EQ(sized.changed, 40);
    EXPECT_EQ(sized.top, 10);
}

// ---- animated PNG

uint32_t be32(const std::vector<uint8_t>& d, size_t at) {
    // PNG stores its numbers with the high byte first. The bytes are widened to unsigned before
    // the shift, since a byte of 128 or more shifted by 24 as an int would run into the sign bit.
    // Four bytes must be present from `at`.
    return uint32_t{d[at]} << 24 | uint32_t{d[at + 1]} << 16 | uint32_t{d[at + 2]} << 8 | d[at + 3];
}

TEST(Apng, FramesAreTheBoxesThatChanged) {
    gh::Image first(16, 8, gh::Rgba{0, 0, 255, 255});
    gh::Image second = first;
    // The two pixels are opposite corners of the box that the second frame should hold: columns 3
    // to 6 and rows 2 to 5.
    second.at(3, 2) = second.at(6, 5) = gh::Rgba{255, 0, 0, 255};
    gh::ApngWriter apng;
    std::string error;
    ASSERT_TRUE(apng.add(first, 100, &error)) << error;
    ASSERT_TRUE(apng.add(second, 100, &error)) << error;
    apng.set_last_delay(1000);
    // The refused frame must also leave nothing behind; the frame count and the list of chunks
    // below would show it.
    EXPECT_FALSE(apng.add(gh::Image(8, 8), 100, &error)) << "a frame of another size";
    const std::vector<uint8_t> file = apng.bytes();

    // Chunks in order, each with a good CRC; frame controls and frame data
    // share one sequence.
    std::vector<std::string> types;
    std::vector<std::vector<uint8_t>> fctl;
    // Skips the signature of 8 bytes that opens a PNG file.
    size_t at = 8;
    // A chunk has 12 bytes around its data: 4 for the length, 4 for the type and 4 for the CRC.
    while (at + 12 <= file.size()) {
        const uint32_t length = be32(file, at);
        // Stops the test before a wrong length could make the reads below run past the end of the
        // file.
        ASSERT_LE(at + 12 + length, file.size());
        const std::string type(file.begin() + at + 4, file.begin() + at + 8);
        // The CRC covers the type and the data but not the length field, so it starts at byte 4
        // and takes 4 bytes more than the data.
        EXPECT_EQ(gh::png_crc32(&file[at + 4], length + 4), be32(file, at + 8 + length)) << type;
        types.push_back(type);
        if (type == "fcTL") fctl.emplace_back(file.begin() + at + 8, file.begin() + at + 8 + length);
        if (type == "acTL") { EXPECT_EQ(be32(file, at + 8), 2u) << "two frames"; }
        // The two fcTL chunks take the numbers 0 and 1, which leaves 2 for the fdAT. The first
        // frame's IDAT carries no number.
        if (type == "fdAT") { EXPECT_EQ(be32(file, at + 8), 2u) << "its sequence number"; }
        at += 12 + length;
    }
    // The chunks must fill the file exactly, with no stray bytes after the last one.
    EXPECT_EQ(at, file.size());
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "acTL", "fcTL", "IDAT", "fcTL", "fdAT", "IEND"}));
    ASSERT_EQ(fctl.size(), 2u);
    // sequence, width, height, x, y
    EXPECT_EQ(be32(fctl[0], 0), 0u);
    EXPECT_EQ(be32(fctl[0], 4), 16u);
    EXPECT_EQ(be32(fctl[1], 0), 1u);
    // The second frame is just the changed box: 6 - 3 + 1 = 4 wide and as many high, placed at 3,
    // 2.
    EXPECT_EQ(be32(fctl[1], 4), 4u);
    EXPECT_EQ(be32(fctl[1], 8), 4u);
    EXPECT_EQ(be32(fctl[1], 12), 3u);
    EXPECT_EQ(be32(fctl[1], 16), 2u);
    // Bytes 20 and 21 hold the delay's numerator, where 1000 has replaced the 100 given to add().
    EXPECT_EQ(fctl[1][20] << 8 | fctl[1][21], 1000) << "the last frame is held";

    // A reader without animation shows the first frame.
    const std::string path = "apng-test.png";  // in the tests' working folder
    ASSERT_TRUE(apng.write(path, &error)) << error;
    std::optional<gh::Image> back = gh::read_png(path, &error);
    ASSERT_TRUE(back) << error;
    // Comparing hashes covers the whole picture, and the first frame differs from the second, so
    // reading the wrong one would show.
    EXPECT_EQ(gh::pixel_hash(*back), gh::pixel_hash(first));
    // Reached only if the file was written and read back; after a failed ASSERT it stays in the
    // folder and can be looked at.
    std::remove(path.c_str());
}

}  // namespace
