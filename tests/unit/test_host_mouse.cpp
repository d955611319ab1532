// Hit-testing: regions, children, edges, tooltips and cursors, on lists of
// our own and on the modules' own lists.
#include <gtest/gtest.h>

#include "panel/mouse.h"
#include "test_support.h"

namespace {

// Turns flat MOUSERECT arrays into a gh::MouseMap with build_mouse_map, then asks hit_test which
// region, child, tooltip and cursor belong to a pixel. The arrays are written with rect, which
// zeroes the entry first, so fields it has no parameter for stay 0. Nesting comes from order
// alone: what stands between a PARENT and its END_PARENT belongs to that region, and an EOL entry
// ends the array. A map must be built with success before it is queried, so the tests that go on
// to hit_test stop at a failed build.
MOUSERECT rect(ENUM type, PIXBOX box = {}, ENUM cursor = CURSOR_NONE, ID help = 0, FLAGS flags = 0, ID event = 0) {
    MOUSERECT r{};
    r.rect_type = type;
    r.relative_box = box;
    r.cursor = cursor;
    r.help_id = help;
    r.mouse_flags = flags;
    r.event_id = event;
    return r;
}

TEST(HostMouse, NestedRegionsChildrenAndEdges) {
    // A 100 x 80 gauge with a region at (20, 10), 50 x 40, holding a child
    // at (5, 5), 10 x 10 that reaches past nothing, and one at (45, 0),
    // 10 x 10, that reaches 5 columns past the region's right edge.
    MOUSERECT list[] = {
        rect(MOUSE_RECT_PARENT, {0, 0, 0, 0}, CURSOR_NONE, 1),
        rect(MOUSE_RECT_PARENT, {20, 10, 50, 40}, CURSOR_NONE, 2),
        rect(MOUSE_RECT_CHILD, {5, 5, 10, 10}, CURSOR_HAND, 0, MOUSE_LEFTSINGLE, 100),
        rect(MOUSE_RECT_CHILD, {45, 0, 10, 10}, CURSOR_UPARROW, 0, MOUSE_LEFTSINGLE, 101),
        rect(MOUSE_RECT_END_PARENT),
        rect(MOUSE_RECT_CHILD, {80, 60, 20, 20}, CURSOR_DOWNARROW, 0, MOUSE_LEFTSINGLE, 102),
        rect(MOUSE_RECT_END_PARENT),
        rect(MOUSE_RECT_EOL),
    };
    gh::MouseMap map;
    std::string error;
    // The outermost region's box is 0, 0, 0, 0, which stands for the full 100 x 80 passed here.
    ASSERT_TRUE(gh::build_mouse_map(list, 100, 80, &map, &error)) << error;
    struct Row {
        int x, y;
        bool inside;
        ID tooltip;
        ID event;  // 0: no child
        // Counted from the child's own corner: (34, 24) less the region's (20, 10) and the child's
        // (5, 5) gives (9, 9).
        int rel_x, rel_y;
    };
    // Boxes are half open: the region starts at column 20 and is 50 wide, so 69 is in and 70 is
    // out. The overhanging child starts at 20 + 45 = 65 and would run to 74, but from 70 on the
    // hit falls back to the outer region.
    const Row rows[] = {
        {0, 0, true, 1, 0, 0, 0},       // outer region only
        {99, 79, true, 1, 102, 19, 19}, // last pixel of the gauge, in the outer child
        {100, 0, false, 0, 0, 0, 0},    // right edge belongs to no one
        {0, 80, false, 0, 0, 0, 0},
        {20, 10, true, 2, 0, 0, 0},     // the region's first pixel
        {25, 15, true, 2, 100, 0, 0},   // the child's first pixel, relative (0, 0)
        {34, 24, true, 2, 100, 9, 9},   // its last
        {35, 24, true, 2, 0, 0, 0},     // one past: region only
        {69, 15, true, 2, 101, 4, 5},   // the overhanging child inside the region
        {70, 15, true, 1, 0, 0, 0},     // ...and past it: cut to the region
        {69, 49, true, 2, 0, 0, 0},
        {69, 50, true, 1, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
        gh::MouseHit hit = gh::hit_test(map, row.x, row.y);
        EXPECT_EQ(hit.inside, row.inside);
        EXPECT_EQ(hit.tooltip, row.tooltip);
        // 0 can stand for a missing child because the children of this list have events 100 to
        // 102.
        EXPECT_EQ(hit.child ? hit.child->rect->event_id : 0, row.event);
        if (hit.child) {
            EXPECT_EQ(hit.relative.x, row.rel_x);
            EXPECT_EQ(hit.relative.y, row.rel_y);
            EXPECT_EQ(hit.cursor, hit.child->rect->cursor);
        } else {
            EXPECT_EQ(hit.cursor, CURSOR_NONE);
        }
    }
}

TEST(HostMouse, RegionWithoutTooltipShowsItsParents) {
    MOUSERECT list[] = {
        rect(MOUSE_RECT_PARENT, {}, CURSOR_NONE, 7),
        rect(MOUSE_RECT_PARENT, {0, 0, 10, 10}, CURSOR_NONE, 0),
        rect(MOUSE_RECT_END_PARENT),
        rect(MOUSE_RECT_END_PARENT),
        rect(MOUSE_RECT_EOL),
    };
    gh::MouseMap map;
    std::string error;
    ASSERT_TRUE(gh::build_mouse_map(list, 20, 20, &map, &error));
    gh::MouseHit hit = gh::hit_test(map, 5, 5);
    // Regions are numbered from 0 in list order, so 1 is the inner one. Its help id 0 counts as no
    // tooltip, and the 7 of the region around it is taken instead.
    EXPECT_EQ(hit.region, 1);
    EXPECT_EQ(hit.tooltip, 7);
}

TEST(HostMouse, MalformedListsAreRefused) {
    // Each list is ended by EOL, so the refusal comes from the fault it was written for. In the
    // last one the type 9 sits inside a properly closed region.
    const std::vector<std::vector<MOUSERECT>> lists = {
        {rect(MOUSE_RECT_PARENT), rect(MOUSE_RECT_EOL)},                          // not closed
        {rect(MOUSE_RECT_END_PARENT), rect(MOUSE_RECT_EOL)},                      // closes nothing
        {rect(MOUSE_RECT_CHILD, {0, 0, 5, 5}), rect(MOUSE_RECT_EOL)},             // child outside regions
        {rect(MOUSE_RECT_PARENT), rect(MOUSE_RECT_END_PARENT), rect(MOUSE_RECT_PARENT),
         rect(MOUSE_RECT_END_PARENT), rect(MOUSE_RECT_EOL)},                      // two outermost regions
        {rect(MOUSE_RECT_PARENT), rect(9), rect(MOUSE_RECT_END_PARENT), rect(MOUSE_RECT_EOL)},
    };
    for (size_t i = 0; i < lists.size(); ++i) {
        // A fresh error text per list keeps the message of an earlier refusal from satisfying the
        // check below.
        gh::MouseMap map;
        std::string error;
        EXPECT_FALSE(gh::build_mouse_map(lists[i].data(), 10, 10, &map, &error)) << i;
        EXPECT_FALSE(error.empty());
    }
}

TEST(HostMouse, EveryGaugeListOfBothModulesReads) {
    for (gh::Module* m : {&tarvo5(), &tarvo1()})
        for (GAUGEHDR* g : m->gauges()) {
            // One size, 300 x 300, serves for all gauges here: the test asks whether a list's
            // structure is accepted, not where its edges fall.
            gh::MouseMap map;
            std::string error;
            EXPECT_TRUE(gh::build_mouse_map(g->mouse_rect, 300, 300, &map, &error)) << g->gauge_name << ": " << error;
        }
}

TEST(HostMouse, ClockZones) {
    GAUGEHDR* clock = tarvo5().gauge("Clock");
    ASSERT_NE(clock, nullptr);
    gh::MouseMap map;
    std::string error;
    ASSERT_TRUE(gh::build_mouse_map(clock->mouse_rect, 302, 302, &map, &error));
    // The rows stand on both sides of a boundary: 154 is the last column of "previous" and 155 the
    // first of "next"; at 235 the voltmeter region ends and the tooltip changes to the clock's.
    // Columns 80 to 104 lie in the time region but in no child, so they keep its tooltip without
    // an event.
    const struct {
        int x, y;
        ID event;
        ID tooltip;
    } rows[] = {
        {75, 74, kEventSelectPrevious, kHelpVoltmeter},
        {154, 123, kEventSelectPrevious, kHelpVoltmeter},
        {155, 74, kEventSelectNext, kHelpVoltmeter},
        {234, 100, kEventSelectNext, kHelpVoltmeter},
        {235, 100, kEventNone, kHelpClock},
        {20, 132, kEventClockHoursDown, kHelpClockTime},
        {49, 204, kEventClockHoursDown, kHelpClockTime},
        {50, 150, kEventClockHoursUp, kHelpClockTime},
        {80, 150, kEventNone, kHelpClockTime},
        {104, 150, kEventNone, kHelpClockTime},
        {105, 150, kEventClockMinutesDown, kHelpClockTime},
        {164, 150, kEventClockMinutesUp, kHelpClockTime},
        {165, 150, kEventNone, kHelpClockTime},
        {195, 150, kEventClockSecondsZero, kHelpClockTime},
        {249, 150, kEventClockSecondsZero, kHelpClockTime},
        {250, 150, kEventNone, kHelpClock},
        {254, 150, kEventNone, kHelpClock},
        {100, 205, kEventNone, kHelpClock},
    };
    for (const auto& r : rows) {
        gh::MouseHit hit = gh::hit_test(map, r.x, r.y);
        // ID{kEventNone} gives both branches of the conditional the same type.
        EXPECT_EQ(hit.child ? hit.child->rect->event_id : ID{kEventNone}, r.event) << r.x << "," << r.y;
        EXPECT_EQ(hit.tooltip, r.tooltip) << r.x << "," << r.y;
    }
}

TEST(HostMouse, CursorNames) {
    for (ENUM c : {CURSOR_NONE, CURSOR_UPARROW, CURSOR_DOWNARROW, CURSOR_HAND}) {
        // Starts at a value that is none of the four cursors, so a call that reports success
        // without writing is noticed.
        ENUM back = 99;
        ASSERT_TRUE(gh::cursor_from_name(gh::cursor_name(c), &back));
        EXPECT_EQ(back, c);
    }
}

}  // namespace
