// Invariants of tarvo1's declarations that catch slips in data entry without
// restating the records: trees that end and stay in their gauge, bitmaps that
// exist, calibrations that rise and turn clockwise, mouse lists of the right
// form inside their gauge.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

constexpr size_t kMaxElementsPerGauge = 16;
constexpr size_t kMaxListRecords = 32;

struct Placed {
    PELEMENT_HEADER element;
    size_t depth;  // 0 for the root
};

// Walks a gauge's tree, parents before children, and stops (with a failure)
// at anything that would not end: a missing terminator, a cycle, an element
// in two lists.
std::vector<Placed> walk(const GAUGEHDR* gauge, std::set<PELEMENT_HEADER>* seen) {
    std::vector<Placed> found;
    std::vector<Placed> pending = {{root_of(gauge), 0}};
    while (!pending.empty()) {
        Placed p = pending.back();
        pending.pop_back();
        if (!seen->insert(p.element).second) {
            ADD_FAILURE() << gauge->gauge_name << ": an element is reached twice";
            return found;
        }
        if (found.size() == kMaxElementsPerGauge) {
            ADD_FAILURE() << gauge->gauge_name << ": the tree does not end";
            return found;
        }
        found.push_back(p);
        if (!p.element->next_element) continue;
        std::vector<Placed> children;
        size_t i = 0;
        for (; i < kMaxElementsPerGauge && p.element->next_element[i]; ++i)
            children.push_back({p.element->next_element[i], p.depth + 1});
        if (i == kMaxElementsPerGauge) {
            ADD_FAILURE() << gauge->gauge_name << ": a child list has no terminator";
            return found;
        }
        EXPECT_FALSE(children.empty()) << gauge->gauge_name << ": an empty child list should be NULL";
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return found;
}

// The bitmap ids an element shows: one, or one per icon state.
std::vector<uint32_t> bitmaps_shown_by(const ELEMENT_HEADER* e) {
    std::vector<uint32_t> ids;
    int states = 1;
    if (e->element_type == ELEMENT_TYPE_ICON) states = reinterpret_cast<const ELEMENT_ICON*>(e)->num_icons;
    for (int s = 0; s < states; ++s) ids.push_back(static_cast<uint32_t>(e->resource_id + s));
    return ids;
}

const gh::Dib* dib(uint32_t id) {
    const gh::ModuleBitmap* b = tarvo1().bitmap(id);
    return b ? &b->dib : nullptr;
}

bool inside(int x, int y, int w, int h, const gh::Dib& area) {
    return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= area.width && y + h <= area.height;
}

TEST(Tarvo1Records, GaugeTableNamesTheFiveInOrder) {
    std::vector<std::string> names;
    for (GAUGEHDR* g : tarvo1().gauges()) names.push_back(g->gauge_name);
    EXPECT_EQ(names, (std::vector<std::string>{"Turn", "ManFF", "Flap", "Engine", "Egt"}));
    EXPECT_EQ(tarvo1().linkage()->gauge_header_ptr[5], nullptr);
}

TEST(Tarvo1Records, HeadersAreAlikeButForTheirOwnParts) {
    auto gauges = tarvo1().gauges();
    ASSERT_FALSE(gauges.empty());
    const GAUGEHDR* first = gauges[0];
    for (const GAUGEHDR* g : gauges) {
        SCOPED_TRACE(g->gauge_name);
        EXPECT_EQ(g->gauge_header_version, 700u);
        EXPECT_EQ(g->query_routine, first->query_routine);
        EXPECT_EQ(g->install_routine, first->install_routine);
        EXPECT_EQ(g->initialize_routine, first->initialize_routine);
        EXPECT_EQ(g->update_routine, first->update_routine);
        EXPECT_EQ(g->generate_routine, first->generate_routine);
        EXPECT_EQ(g->draw_routine, first->draw_routine);
        EXPECT_EQ(g->kill_routine, first->kill_routine);
        EXPECT_NE(g->query_routine, nullptr);
        EXPECT_EQ(g->gauge_callback, nullptr) << "tarvo1 has no gauge callback";
        EXPECT_EQ(g->user_data, 0u);
        EXPECT_EQ(g->usage, nullptr);
        EXPECT_GE(g->size_x_mm, 30u);
        EXPECT_LE(g->size_x_mm, 120u);
        EXPECT_NE(g->mouse_rect, nullptr);
        ASSERT_NE(g->elements_list, nullptr);
        EXPECT_NE(g->elements_list[0], nullptr);
        EXPECT_EQ(g->elements_list[1], nullptr) << "one root element";
    }
}

// Each tree ends, every element belongs to exactly one list of its own gauge,
// the root is the one static image and sits at the origin, and (in this
// module) every list holds a single child, so each gauge is one chain.
TEST(Tarvo1Records, ElementTreesEndAndStayInTheirGauge) {
    std::set<PELEMENT_HEADER> seen;
    for (GAUGEHDR* g : tarvo1().gauges()) {
        SCOPED_TRACE(g->gauge_name);
        auto placed = walk(g, &seen);
        ASSERT_FALSE(placed.empty());
        EXPECT_EQ(placed[0].element->element_type, ELEMENT_TYPE_STATIC_IMAGE);
        EXPECT_EQ(placed[0].element->position.x, 0);
        EXPECT_EQ(placed[0].element->position.y, 0);
        for (size_t i = 0; i < placed.size(); ++i) {
            const ELEMENT_HEADER* e = placed[i].element;
            SCOPED_TRACE("element " + std::to_string(i));
            EXPECT_EQ(e->gauge_header, g);
            EXPECT_EQ(placed[i].depth, i) << "a chain of single children";
            if (i > 0) {
                EXPECT_NE(e->element_type, ELEMENT_TYPE_STATIC_IMAGE);
            }
            EXPECT_TRUE(e->element_type == ELEMENT_TYPE_STATIC_IMAGE || e->element_type == ELEMENT_TYPE_NEEDLE ||
                        e->element_type == ELEMENT_TYPE_SLIDER || e->element_type == ELEMENT_TYPE_ICON);
            EXPECT_NE(e->image_flags, 0);
            EXPECT_EQ(e->aircraft_special_instrumentation, 0);
        }
    }
}

// Every bitmap that an element shows, icon states included, is in the module,
// except 260: the Turn flag's second state, which the module does not carry.
// And no bitmap of the module is left unshown.
TEST(Tarvo1Records, EveryBitmapShownExistsAndNoneIsSpare) {
    std::set<uint32_t> shown;
    std::set<PELEMENT_HEADER> seen;
    for (GAUGEHDR* g : tarvo1().gauges())
        for (const Placed& p : walk(g, &seen))
            for (uint32_t id : bitmaps_shown_by(p.element)) shown.insert(id);

    EXPECT_EQ(shown.count(260), 1u) << "the flag declares a second state";
    EXPECT_EQ(tarvo1().bitmap(260), nullptr) << "the module carries no bitmap 260";
    std::set<uint32_t> carried;
    for (const gh::ModuleBitmap& b : tarvo1().bitmaps()) carried.insert(b.id);
    std::set<uint32_t> expected = shown;
    expected.erase(260);
    EXPECT_EQ(carried, expected);
    EXPECT_EQ(carried.size(), 16u);
}

// Where elements stand: icons and the ball at rest inside the gauge's root
// bitmap, needle pivots on the face and inside their own bitmap, cover images
// a one-state, unbound picture as wide as the face at the origin.
TEST(Tarvo1Records, ElementsStandInsideTheirGauge) {
    std::set<PELEMENT_HEADER> seen;
    for (GAUGEHDR* g : tarvo1().gauges()) {
        SCOPED_TRACE(g->gauge_name);
        const gh::Dib* face = dib(root_of(g)->resource_id);
        ASSERT_NE(face, nullptr);
        for (const Placed& p : walk(g, &seen)) {
            const ELEMENT_HEADER* e = p.element;
            SCOPED_TRACE("bitmap " + std::to_string(e->resource_id));
            const gh::Dib* own = dib(e->resource_id);
            ASSERT_NE(own, nullptr);
            switch (e->element_type) {
                case ELEMENT_TYPE_NEEDLE:
                    EXPECT_TRUE(inside(e->position.x, e->position.y, 1, 1, *face)) << "pivot off the face";
                    EXPECT_TRUE(inside(e->ofs.x, e->ofs.y, 1, 1, *own)) << "pivot off the needle";
                    break;
                case ELEMENT_TYPE_ICON: {
                    const auto* icon = reinterpret_cast<const ELEMENT_ICON*>(e);
                    for (uint32_t id : bitmaps_shown_by(e)) {
                        const gh::Dib* state = dib(id);
                        if (!state) continue;  // 260, checked above
                        EXPECT_TRUE(inside(e->position.x, e->position.y, state->width, state->height, *face))
                            << "state bitmap " << id;
                    }
                    if (icon->source_var.id == 0) {
                        EXPECT_EQ(icon->num_icons, 1);
                        EXPECT_EQ(icon->update_cb, nullptr);
                        EXPECT_EQ(e->position.x, 0);
                        EXPECT_EQ(e->position.y, 0);
                        EXPECT_EQ(own->width, face->width);
                        EXPECT_EQ(e->next_element, nullptr) << "a cover image is drawn last";
                    }
                    break;
                }
                case ELEMENT_TYPE_SLIDER:
                    EXPECT_TRUE(inside(e->position.x, e->position.y, own->width, own->height, *face));
                    break;
                default:
                    EXPECT_EQ(own, face);
            }
        }
    }
}

// Every calibration: as many entries as declared, values strictly rising,
// points on the face, and each step of the table a clockwise turn about the
// pivot (in gauge pixels, y downward), less than a full turn in all.
TEST(Tarvo1Records, CalibrationsRiseAndTurnClockwise) {
    std::set<PELEMENT_HEADER> seen;
    for (GAUGEHDR* g : tarvo1().gauges()) {
        const gh::Dib* face = dib(root_of(g)->resource_id);
        ASSERT_NE(face, nullptr);
        for (const Placed& p : walk(g, &seen)) {
            if (p.element->element_type != ELEMENT_TYPE_NEEDLE) continue;
            const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(p.element);
            SCOPED_TRACE(std::string(g->gauge_name) + " needle on " + std::to_string(needle->source_var.id));
            EXPECT_EQ(needle->max_degrees_per_tick, 6);
            const UINT32 n = needle->nonlinearity_table_size;
            ASSERT_GE(n, 2u);
            ASSERT_LE(n, 6u);
            const NONLINEARITY* table = needle->nonlinearity_table;
            const PIXPOINT pivot = p.element->position;
            double sweep_degrees = 0;
            for (UINT32 i = 0; i < n; ++i) {
                SCOPED_TRACE("entry " + std::to_string(i));
                EXPECT_EQ(table[i].degrees, 0);
                EXPECT_TRUE(inside(table[i].pt.x, table[i].pt.y, 1, 1, *face));
                if (i == 0) continue;
                EXPECT_LT(table[i - 1].value, table[i].value);
                const double ax = table[i - 1].pt.x - pivot.x, ay = table[i - 1].pt.y - pivot.y;
                const double bx = table[i].pt.x - pivot.x, by = table[i].pt.y - pivot.y;
                // with y downward a positive cross product is a clockwise turn
                const double step = std::atan2(ax * by - ay * bx, ax * bx + ay * by) * 180 / std::numbers::pi;
                EXPECT_GT(step, 0) << "not clockwise";
                sweep_degrees += step;
            }
            EXPECT_LT(sweep_degrees, 360);
        }
    }
}

// Failure lists end at their first key 0 with an all-zero record, and name
// only the host's actions.
TEST(Tarvo1Records, FailureListsEnd) {
    std::set<PELEMENT_HEADER> seen;
    for (GAUGEHDR* g : tarvo1().gauges()) {
        for (const Placed& p : walk(g, &seen)) {
            const FAILURE_RECORD* list = p.element->failure_systems;
            if (!list) continue;
            SCOPED_TRACE(std::string(g->gauge_name) + " bitmap " + std::to_string(p.element->resource_id));
            size_t i = 0;
            for (; i < 8 && list[i].key != 0; ++i) {
                EXPECT_GE(list[i].action, FAIL_ACTION_NONE);
                EXPECT_LE(list[i].action, FAIL_ACTION_NO_DRAW);
            }
            ASSERT_LT(i, 8u) << "no terminating record";
            EXPECT_GT(i, 0u) << "an empty list should be NULL";
            EXPECT_EQ(list[i].action, 0);
            EXPECT_EQ(list[i].reserved, nullptr);
        }
    }
}

// Mouse lists: the outermost region first with the whole gauge's empty box,
// brackets that pair, at most two regions deep, its END_PARENT last but one
// and a single EOL last; regions and clickable boxes inside the gauge's root
// bitmap; tooltips only on regions; each child names one event and no mouse
// function (tarvo1 has none).
TEST(Tarvo1Records, MouseListsAreWellFormed) {
    for (GAUGEHDR* g : tarvo1().gauges()) {
        SCOPED_TRACE(g->gauge_name);
        const gh::Dib* face = dib(root_of(g)->resource_id);
        ASSERT_NE(face, nullptr);
        const MOUSERECT* list = g->mouse_rect;
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list[0].rect_type, MOUSE_RECT_PARENT);
        std::vector<PIXPOINT> origins;  // of the open regions
        size_t i = 0;
        for (; i < kMaxListRecords; ++i) {
            const MOUSERECT& r = list[i];
            const PIXBOX& box = r.relative_box;
            SCOPED_TRACE("record " + std::to_string(i));
            EXPECT_EQ(r.api_data, nullptr);
            EXPECT_EQ(r.mouse_function, nullptr);
            if (r.rect_type == MOUSE_RECT_EOL) break;
            if (r.rect_type == MOUSE_RECT_CHILD) {
                ASSERT_FALSE(origins.empty()) << "a child outside every region";
                const PIXPOINT o = origins.back();
                EXPECT_TRUE(inside(o.x + box.x, o.y + box.y, box.size_x, box.size_y, *face));
                EXPECT_GT(box.size_x, 0);
                EXPECT_GT(box.size_y, 0);
                EXPECT_NE(r.cursor, CURSOR_NONE);
                EXPECT_EQ(r.help_id, 0);
                EXPECT_NE(r.mouse_flags, 0);
                EXPECT_NE(r.event_id, 0);
                continue;
            }
            EXPECT_EQ(r.cursor, CURSOR_NONE);
            EXPECT_EQ(r.mouse_flags, 0);
            EXPECT_EQ(r.event_id, 0);
            if (r.rect_type == MOUSE_RECT_PARENT) {
                if (origins.empty()) {
                    EXPECT_EQ(i, 0u) << "a second outermost region";
                    EXPECT_TRUE(box.x == 0 && box.y == 0 && box.size_x == 0 && box.size_y == 0);
                } else {
                    EXPECT_TRUE(inside(box.x, box.y, box.size_x, box.size_y, *face));
                    EXPECT_GT(box.size_x, 0);
                    EXPECT_GT(box.size_y, 0);
                    EXPECT_NE(r.help_id, 0) << "a nested region is there for its tooltip";
                }
                origins.push_back({box.x, box.y});
                EXPECT_LE(origins.size(), 2u) << "regions nest at most two deep";
            } else {
                ASSERT_EQ(r.rect_type, MOUSE_RECT_END_PARENT);
                ASSERT_FALSE(origins.empty()) << "END_PARENT without a PARENT";
                EXPECT_TRUE(box.x == 0 && box.y == 0 && box.size_x == 0 && box.size_y == 0);
                EXPECT_EQ(r.help_id, 0);
                origins.pop_back();
                if (origins.empty()) {
                    EXPECT_EQ(list[i + 1].rect_type, MOUSE_RECT_EOL) << "records after the list";
                }
            }
        }
        ASSERT_LT(i, kMaxListRecords) << "no EOL";
        EXPECT_TRUE(origins.empty()) << "an open region at EOL";
        const PIXBOX& eol = list[i].relative_box;
        EXPECT_TRUE(eol.x == 0 && eol.y == 0 && eol.size_x == 0 && eol.size_y == 0);
        EXPECT_EQ(list[i].cursor, CURSOR_NONE);
    }
}

}  // namespace
