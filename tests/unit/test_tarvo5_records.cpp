// Invariants of Tarvo5's records that catch data-entry faults: the gauge
// table, the element trees, the bitmaps they reach, the needle calibrations,
// and the form and boxes of the mouse lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kMaxDepth = 8;          // deeper than any gauge's tree
constexpr int kMaxMouseRecords = 64;  // longer than any gauge's list

std::vector<GAUGEHDR*> gauges() { return tarvo5().gauges(); }

struct Placed {
    PELEMENT_HEADER element;
    int depth;
};

// Every element of a gauge, parents first; stops at kMaxDepth so that a list
// that never ends or loops fails instead of hanging.
void walk(PELEMENT_HEADER element, int depth, std::vector<Placed>* out) {
    out->push_back({element, depth});
    if (depth >= kMaxDepth || element->next_element == nullptr) return;
    for (PPELEMENT_HEADER child = element->next_element; *child != nullptr; ++child) walk(*child, depth + 1, out);
}

std::vector<Placed> elements_of(const GAUGEHDR* gauge) {
    std::vector<Placed> all;
    walk(root_of(gauge), 0, &all);
    return all;
}

// The pixel size of a gauge: its root bitmap's.
struct Size {
    int width = 0, height = 0;
};
Size gauge_size(const GAUGEHDR* gauge) {
    const gh::ModuleBitmap* bitmap = tarvo5().bitmap(static_cast<uint32_t>(root_of(gauge)->resource_id));
    if (bitmap == nullptr) return {};
    return {bitmap->dib.width, bitmap->dib.height};
}

TEST(Tarvo5Records, GaugeTableHoldsTheTwentyGaugesInOrder) {
    const char* const kOrder[] = {"SWland",   "SWnav",     "SWstrobe",  "SWpitotheat", "SWbeacon",
                                  "SWavionics", "SWgps",   "SWtaxi",    "fuelL",       "fuelR",
                                  "Acelerador", "Prop",    "Mescla",    "SWpanellight", "Clock",
                                  "Succion",  "SWmasterA", "SWmasterB", "SWfuelp",     "SWToggle"};
    const GAUGESLINKAGE* linkage = tarvo5().linkage();
    for (size_t i = 0; i < std::size(kOrder); ++i) {
        ASSERT_NE(linkage->gauge_header_ptr[i], nullptr) << "table ends early at " << i;
        EXPECT_STREQ(linkage->gauge_header_ptr[i]->gauge_name, kOrder[i]) << "position " << i + 1;
    }
    EXPECT_EQ(linkage->gauge_header_ptr[std::size(kOrder)], nullptr);
}

TEST(Tarvo5Records, EveryHeaderNamesTheSameSevenRoutinesAndItsOwnRecords) {
    const GAUGEHDR* first = gauges().at(0);
    std::set<std::string> names;
    for (const GAUGEHDR* gauge : gauges()) {
        SCOPED_TRACE(gauge->gauge_name);
        EXPECT_TRUE(names.insert(gauge->gauge_name).second) << "name used twice";
        EXPECT_EQ(gauge->gauge_header_version, 700u);
        EXPECT_NE(gauge->query_routine, nullptr);
        EXPECT_EQ(gauge->query_routine, first->query_routine);
        EXPECT_EQ(gauge->install_routine, first->install_routine);
        EXPECT_EQ(gauge->initialize_routine, first->initialize_routine);
        EXPECT_EQ(gauge->update_routine, first->update_routine);
        EXPECT_EQ(gauge->generate_routine, first->generate_routine);
        EXPECT_EQ(gauge->draw_routine, first->draw_routine);
        EXPECT_EQ(gauge->kill_routine, first->kill_routine);
        EXPECT_GE(gauge->size_x_mm, 30u);
        EXPECT_LE(gauge->size_x_mm, 120u);
        EXPECT_NE(gauge->mouse_rect, nullptr);
        EXPECT_EQ(gauge->parameters, nullptr);
        EXPECT_EQ(gauge->usage, nullptr);
        EXPECT_EQ(gauge->user_data, 0u);
        EXPECT_EQ(gauge->gauge_callback != nullptr, std::strcmp(gauge->gauge_name, "SWToggle") == 0);
        ASSERT_NE(gauge->elements_list, nullptr);
        ASSERT_NE(gauge->elements_list[0], nullptr);
        EXPECT_EQ(gauge->elements_list[1], nullptr) << "more than one root";
    }
}

TEST(Tarvo5Records, TreesEndAndEveryElementBelongsToItsOwnGauge) {
    std::set<PELEMENT_HEADER> seen;
    for (GAUGEHDR* gauge : gauges()) {
        SCOPED_TRACE(gauge->gauge_name);
        for (const Placed& placed : elements_of(gauge)) {
            const ELEMENT_HEADER& element = *placed.element;
            EXPECT_LT(placed.depth, kMaxDepth) << "tree does not end";
            EXPECT_TRUE(seen.insert(placed.element).second) << "element stands in two lists";
            EXPECT_EQ(element.gauge_header, gauge);
            EXPECT_EQ(element.previous_element, nullptr);
            EXPECT_GE(element.element_type, ELEMENT_TYPE_STATIC_IMAGE);
            EXPECT_LE(element.element_type, ELEMENT_TYPE_ICON);
            // The root, and only the root, is a static image at the origin.
            EXPECT_EQ(element.element_type == ELEMENT_TYPE_STATIC_IMAGE, placed.depth == 0);
            if (placed.depth == 0) {
                EXPECT_EQ(element.position.x, 0);
                EXPECT_EQ(element.position.y, 0);
            }
            EXPECT_EQ(element.element_type == ELEMENT_TYPE_STRING, element.resource_id == -1);
            if (element.element_type != ELEMENT_TYPE_NEEDLE) {
                EXPECT_EQ(element.ofs.x, 0);
                EXPECT_EQ(element.ofs.y, 0);
            }
            EXPECT_EQ(element.aircraft_special_instrumentation, 0);
            // Every element but the roots draws with erase, and all use transparency.
            EXPECT_TRUE(element.image_flags & IMAGE_USE_TRANSPARENCY);
            if (placed.depth > 0) {
                EXPECT_TRUE(element.image_flags & IMAGE_USE_ERASE);
            }
        }
    }
}

// Every bitmap an element names, with the further states of an icon.
std::map<uint32_t, std::vector<std::string>> bitmaps_reached() {
    std::map<uint32_t, std::vector<std::string>> reached;
    for (GAUGEHDR* gauge : gauges())
        for (const Placed& placed : elements_of(gauge)) {
            const ELEMENT_HEADER& element = *placed.element;
            if (element.element_type == ELEMENT_TYPE_STRING) continue;
            int states = 1;
            if (element.element_type == ELEMENT_TYPE_ICON)
                states = reinterpret_cast<const ELEMENT_ICON*>(placed.element)->num_icons;
            for (int state = 0; state < states; ++state)
                reached[static_cast<uint32_t>(element.resource_id + state)].push_back(gauge->gauge_name);
        }
    return reached;
}

TEST(Tarvo5Records, ElementsReachEveryBitmapOfTheModuleAndNoOther) {
    const auto reached = bitmaps_reached();
    std::set<uint32_t> carried;
    for (const gh::ModuleBitmap& bitmap : tarvo5().bitmaps()) {
        carried.insert(bitmap.id);
        EXPECT_EQ(bitmap.language, 0x0409u) << bitmap.id;
        EXPECT_TRUE(reached.count(bitmap.id)) << "bitmap " << bitmap.id << " is spare";
    }
    EXPECT_EQ(carried.size(), 25u);
    for (const auto& [id, users] : reached)
        EXPECT_TRUE(carried.count(id)) << "bitmap " << id << " is missing, used by " << users.at(0);
}

TEST(Tarvo5Records, IconStatesAndCoverImages) {
    for (GAUGEHDR* gauge : gauges())
        for (const Placed& placed : elements_of(gauge)) {
            if (placed.element->element_type != ELEMENT_TYPE_ICON) continue;
            SCOPED_TRACE(gauge->gauge_name);
            const auto* icon = reinterpret_cast<const ELEMENT_ICON*>(placed.element);
            EXPECT_EQ(icon->update_cb, nullptr);
            if (icon->source_var.id == 0) {
                // A cover image: one state, over the whole face, drawn last.
                EXPECT_EQ(icon->num_icons, 1);
                EXPECT_EQ(icon->header.next_element, nullptr);
                const gh::ModuleBitmap* cover = tarvo5().bitmap(static_cast<uint32_t>(icon->header.resource_id));
                ASSERT_NE(cover, nullptr);
                EXPECT_EQ(cover->dib.width, gauge_size(gauge).width);
            } else {
                // A switch: lever down for 0, up for 1, as big as its base.
                EXPECT_EQ(icon->num_icons, 2);
                for (int state = 0; state < 2; ++state) {
                    const gh::ModuleBitmap* lever =
                        tarvo5().bitmap(static_cast<uint32_t>(icon->header.resource_id + state));
                    ASSERT_NE(lever, nullptr);
                    EXPECT_EQ(lever->dib.width, gauge_size(gauge).width);
                    EXPECT_EQ(lever->dib.height, gauge_size(gauge).height);
                }
            }
        }
}

// Clockwise angle from straight up above the pivot, in degrees (y grows down).
double clockwise_angle(PIXPOINT pivot, PIXPOINT point) {
    return std::atan2(point.x - pivot.x, pivot.y - point.y) * 180.0 / 3.14159265358979323846;
}

TEST(Tarvo5Records, NeedleCalibrationsIncreaseTurnClockwiseAndBoundTheCallbacks) {
    int needles = 0;
    for (GAUGEHDR* gauge : gauges())
        for (const Placed& placed : elements_of(gauge)) {
            if (placed.element->element_type != ELEMENT_TYPE_NEEDLE) continue;
            SCOPED_TRACE(gauge->gauge_name);
            ++needles;
            const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(placed.element);
            EXPECT_EQ(needle->max_degrees_per_tick, 6);
            ASSERT_NE(needle->update_cb, nullptr);
            ASSERT_NE(needle->nonlinearity_table, nullptr);
            const UINT32 size = needle->nonlinearity_table_size;
            ASSERT_GE(size, 2u);
            ASSERT_LE(size, 6u);
            const NONLINEARITY* table = needle->nonlinearity_table;
            const Size face = gauge_size(gauge);
            for (UINT32 i = 0; i < size; ++i) {
                EXPECT_EQ(table[i].degrees, 0) << "entry " << i;
                EXPECT_TRUE(table[i].pt.x >= 0 && table[i].pt.x < face.width && table[i].pt.y >= 0 &&
                            table[i].pt.y < face.height)
                    << "entry " << i << " lies off the face";
                if (i == 0) continue;
                EXPECT_LT(table[i - 1].value, table[i].value) << "entry " << i;
                EXPECT_LT(clockwise_angle(needle->header.position, table[i - 1].pt),
                          clockwise_angle(needle->header.position, table[i].pt))
                    << "entry " << i << " turns back";
            }
            // The callback's limits are the table's ends.
            const double first = table[0].value, last = table[size - 1].value;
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
    EXPECT_EQ(needles, 3);
}

TEST(Tarvo5Records, FailureAndHighlightListsEnd) {
    std::map<const FAILURE_RECORD*, std::vector<std::string>> failure_lists;
    for (GAUGEHDR* gauge : gauges())
        for (const Placed& placed : elements_of(gauge)) {
            SCOPED_TRACE(gauge->gauge_name);
            if (const FAILURE_RECORD* list = placed.element->failure_systems) {
                failure_lists[list].push_back(gauge->gauge_name);
                int entries = 0;
                while (entries < 8 && list[entries].key != 0) {
                    EXPECT_GE(list[entries].action, FAIL_ACTION_FREEZE);
                    EXPECT_LE(list[entries].action, FAIL_ACTION_NO_DRAW);
                    ++entries;
                }
                ASSERT_LT(entries, 8) << "failure list does not end";
                EXPECT_GE(entries, 1);
                EXPECT_EQ(list[entries].action, FAIL_ACTION_NONE);
            }
            if (placed.element->element_type != ELEMENT_TYPE_STRING) continue;
            const auto* string = reinterpret_cast<const ELEMENT_STRING*>(placed.element);
            EXPECT_EQ(string->text_buffer, nullptr);
            EXPECT_NE(std::memchr(string->font_name, '\0', sizeof string->font_name), nullptr);
            ASSERT_NE(string->hilite_list, nullptr);
            int entries = 0;
            for (; entries < 8 && string->hilite_list[entries].seq_id != 0; ++entries) {
                EXPECT_LE(0, string->hilite_list[entries].first_char);
                EXPECT_LE(string->hilite_list[entries].first_char, string->hilite_list[entries].last_char);
            }
            ASSERT_LT(entries, 8) << "highlight list does not end";
        }
    // Each fuel gauge has its own list; the clock's two texts share one.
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

bool zero_box(const PIXBOX& box) { return box.x == 0 && box.y == 0 && box.size_x == 0 && box.size_y == 0; }

TEST(Tarvo5Records, MouseListsAreWellFormed) {
    for (GAUGEHDR* gauge : gauges()) {
        SCOPED_TRACE(gauge->gauge_name);
        const MOUSERECT* list = gauge->mouse_rect;
        ASSERT_NE(list, nullptr);
        int count = 0;
        while (count < kMaxMouseRecords && list[count].rect_type != MOUSE_RECT_EOL) ++count;
        ASSERT_LT(count, kMaxMouseRecords) << "list does not end with EOL";
        ASSERT_GE(count, 2);
        EXPECT_EQ(list[0].rect_type, MOUSE_RECT_PARENT);
        EXPECT_TRUE(zero_box(list[0].relative_box)) << "outermost region is not the whole gauge";
        EXPECT_EQ(list[count - 1].rect_type, MOUSE_RECT_END_PARENT);
        int depth = 0;
        for (int i = 0; i <= count; ++i) {
            const MOUSERECT& rect = list[i];
            SCOPED_TRACE("record " + std::to_string(i + 1));
            EXPECT_EQ(rect.api_data, nullptr);
            switch (rect.rect_type) {
                case MOUSE_RECT_PARENT:
                    ++depth;
                    EXPECT_LE(depth, 2) << "regions nest too deep";
                    if (i > 0) {
                        EXPECT_EQ(depth, 2) << "a second outermost region";
                    }
                    EXPECT_EQ(rect.cursor, CURSOR_NONE);
                    EXPECT_EQ(rect.mouse_flags, MOUSE_NONE);
                    EXPECT_EQ(rect.event_id, 0);
                    EXPECT_EQ(rect.mouse_function, nullptr);
                    break;
                case MOUSE_RECT_CHILD:
                    EXPECT_GE(depth, 1) << "child outside every region";
                    EXPECT_NE(rect.cursor, CURSOR_NONE);
                    EXPECT_NE(rect.cursor, CURSOR_NORMAL);
                    EXPECT_EQ(rect.help_id, 0) << "tooltips stand only on regions";
                    EXPECT_TRUE(static_cast<uint32_t>(rect.mouse_flags) & MOUSE_LEFTSINGLE);
                    EXPECT_NE(rect.event_id != 0, rect.mouse_function != nullptr) << "event or function, one of them";
                    EXPECT_GT(rect.relative_box.size_x, 0);
                    EXPECT_GT(rect.relative_box.size_y, 0);
                    break;
                case MOUSE_RECT_END_PARENT:
                case MOUSE_RECT_EOL:
                    if (rect.rect_type == MOUSE_RECT_END_PARENT) {
                        --depth;
                        EXPECT_GE(depth, 0) << "END_PARENT without its PARENT";
                        if (i < count - 1) {
                            EXPECT_GE(depth, 1) << "outermost region closes early";
                        }
                    }
                    EXPECT_TRUE(zero_box(rect.relative_box));
                    EXPECT_EQ(rect.cursor, CURSOR_NONE);
                    EXPECT_EQ(rect.help_id, 0);
                    EXPECT_EQ(rect.mouse_flags, MOUSE_NONE);
                    EXPECT_EQ(rect.event_id, 0);
                    EXPECT_EQ(rect.mouse_function, nullptr);
                    break;
                default:
                    ADD_FAILURE() << "unknown record type " << rect.rect_type;
            }
        }
        EXPECT_EQ(depth, 0) << "regions left open";
    }
}

// Boxes in gauge pixels: a nested region's box as it stands, a child's box
// moved by its region's corner.
struct PlacedBox {
    std::string gauge;
    int record;  // 1-based, as the lists are read
    bool child;
    PIXBOX box;      // gauge pixels
    PIXBOX region;   // the enclosing region, gauge pixels; the whole gauge for the outermost
};

std::vector<PlacedBox> placed_boxes(const GAUGEHDR* gauge) {
    const Size size = gauge_size(gauge);
    const PIXBOX whole = {0, 0, size.width, size.height};
    std::vector<PlacedBox> boxes;
    std::vector<PIXBOX> regions;
    for (int i = 0; i < kMaxMouseRecords && gauge->mouse_rect[i].rect_type != MOUSE_RECT_EOL; ++i) {
        const MOUSERECT& rect = gauge->mouse_rect[i];
        const PIXBOX enclosing = regions.empty() ? whole : regions.back();
        if (rect.rect_type == MOUSE_RECT_PARENT) {
            const PIXBOX region = regions.empty() ? whole : rect.relative_box;
            if (!regions.empty()) boxes.push_back({gauge->gauge_name, i + 1, false, region, enclosing});
            regions.push_back(region);
        } else if (rect.rect_type == MOUSE_RECT_END_PARENT && !regions.empty()) {
            regions.pop_back();
        } else if (rect.rect_type == MOUSE_RECT_CHILD) {
            const PIXBOX& r = rect.relative_box;
            boxes.push_back(
                {gauge->gauge_name, i + 1, true, {enclosing.x + r.x, enclosing.y + r.y, r.size_x, r.size_y}, enclosing});
        }
    }
    return boxes;
}

bool inside(const PIXBOX& box, const PIXBOX& outer) {
    return box.x >= outer.x && box.y >= outer.y && box.x + box.size_x <= outer.x + outer.size_x &&
           box.y + box.size_y <= outer.y + outer.size_y;
}

// The boxes that reach past their region or gauge as the gauges are drawn,
// with how far: the clock's seconds zone past the right edge of its time
// region; each lever's click box one column past its 64-pixel background.
struct Overhang {
    const char* gauge;
    int record;
    int past_region_x, past_gauge_x;
};
const Overhang kOverhangs[] = {
    {"Clock", 11, 5, 0},
    {"Acelerador", 2, 1, 1},
    {"Prop", 2, 1, 1},
    {"Mescla", 2, 1, 1},
};

TEST(Tarvo5Records, MouseBoxesLieInsideTheirRegionAndGauge) {
    for (const GAUGEHDR* gauge : gauges()) {
        const Size size = gauge_size(gauge);
        ASSERT_GT(size.width, 0) << gauge->gauge_name;
        const PIXBOX whole = {0, 0, size.width, size.height};
        for (const PlacedBox& placed : placed_boxes(gauge)) {
            SCOPED_TRACE(placed.gauge + " record " + std::to_string(placed.record));
            int past_region = 0, past_gauge = 0;
            for (const Overhang& overhang : kOverhangs)
                if (placed.gauge == overhang.gauge && placed.record == overhang.record) {
                    past_region = overhang.past_region_x;
                    past_gauge = overhang.past_gauge_x;
                }
            PIXBOX region = placed.region, gauge_box = whole;
            region.size_x += past_region;
            gauge_box.size_x += past_gauge;
            EXPECT_TRUE(inside(placed.box, region)) << "outside its region";
            EXPECT_TRUE(inside(placed.box, gauge_box)) << "outside the gauge's " << size.width << " x " << size.height;
            // A documented overhang is exactly as large as documented.
            if (past_region > 0) {
                const PIXBOX tight_region = placed.region;
                EXPECT_EQ(placed.box.x + placed.box.size_x - (tight_region.x + tight_region.size_x), past_region);
            }
            if (past_gauge > 0) {
                EXPECT_EQ(placed.box.x + placed.box.size_x - size.width, past_gauge);
            }
        }
    }
}

TEST(Tarvo5Records, ChildrenOfOneListDoNotOverlap) {
    for (const GAUGEHDR* gauge : gauges()) {
        std::vector<PlacedBox> children;
        for (const PlacedBox& placed : placed_boxes(gauge))
            if (placed.child) children.push_back(placed);
        for (size_t i = 0; i < children.size(); ++i)
            for (size_t j = i + 1; j < children.size(); ++j) {
                const PIXBOX &a = children[i].box, &b = children[j].box;
                const bool overlap =
                    a.x < b.x + b.size_x && b.x < a.x + a.size_x && a.y < b.y + b.size_y && b.y < a.y + a.size_y;
                EXPECT_FALSE(overlap) << gauge->gauge_name << " records " << children[i].record << " and "
                                      << children[j].record;
            }
    }
}

}  // namespace
