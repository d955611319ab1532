/*
 * Checks the gauge records of a loaded module with GoogleTest expectations: the gauge table,
 * headers, element trees, bitmaps, needle tables, failure and highlight lists, and mouse
 * rectangles. The element checks go through walk, which flattens a gauge's tree into Placed
 * entries and stops at a repeated element or a list without an end. The box checks go through
 * placed_boxes, which turns a mouse list into rectangles in gauge pixels. Checks that cover a
 * whole module hand walk one shared seen set, so an element that stands in two gauges is reported
 * too. A failed ASSERT leaves just the function it stands in, and so protects the reads that
 * follow it there.
 */
#include "record_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

#include "module/element_tree.h"

namespace record_checks {

namespace {

// The fallback matters because building a std::string from a null pointer is undefined, and this
// name goes into failure messages before a check has proved that the gauge has one.
std::string name_of(const GAUGEHDR* gauge) { return gauge->gauge_name ? gauge->gauge_name : "(unnamed gauge)"; }

bool zero_box(const PIXBOX& box) { return box.x == 0 && box.y == 0 && box.size_x == 0 && box.size_y == 0; }

// Box inside outer, both in gauge pixels; a box of negative size is never inside.
bool inside(const PIXBOX& box, const PIXBOX& outer) {
    // Edges may touch: in an outer box 100 wide at x 0, a box one pixel wide passes at x 99 (99 +
    // 1 <= 100) and fails at x 100. A box of size zero on the edge still counts as inside.
    return box.size_x >= 0 && box.size_y >= 0 && box.x >= outer.x && box.y >= outer.y &&
           box.x + box.size_x <= outer.x + outer.size_x && box.y + box.size_y <= outer.y + outer.size_y;
}

// Takes the bitmap as an outer box with its corner at (0, 0). Callers test a single point by
// passing a size of 1 x 1, which demands that the point is a real pixel of the bitmap.
bool inside(int x, int y, int w, int h, const gh::Dib& area) { return inside(PIXBOX{x, y, w, h}, {0, 0, area.width, area.height}); }

// Clockwise angle from straight up above the pivot, in degrees (y grows down).
double clockwise_angle(PIXPOINT pivot, PIXPOINT point) {
    // The arguments are swapped against the usual atan2(y, x), which puts zero at straight up.
    // With the pivot at (50, 50), the point (80, 50) gives atan2(30, 0) = 90, (50, 80) gives 180
    // and (20, 50) gives -90. The result jumps from 180 to just above -180 at straight down.
    return std::atan2(point.x - pivot.x, pivot.y - point.y) * 180.0 / std::numbers::pi;
}

// Boxes in gauge pixels: a nested region's box as it stands, a child's box
// moved by its region's corner.
struct PlacedBox {
    // Index in the mouse list plus one, counted over all record types, so an END_PARENT also uses
    // up a number. Overhang entries are matched against this number.
    int record;  // 1-based, as the lists are read
    bool child;
    PIXBOX box;     // gauge pixels
    PIXBOX region;  // the enclosing region, gauge pixels; the whole gauge for the outermost
};

// Replays the list with a stack of open regions. The outermost region takes the whole gauge in
// place of its own box, and is not returned itself. A child at {5, 5, 10, 10} in a nested region
// at {10, 20, 30, 40} comes out as {15, 25, 10, 10}. Malformed nesting is tolerated here, since
// check_mouse_list_form reports it: an END_PARENT with nothing open is ignored, and a child
// outside every region is measured against the whole gauge.
std::vector<PlacedBox> placed_boxes(const GAUGEHDR* gauge, const PIXBOX& whole) {
    std::vector<PlacedBox> boxes;
    std::vector<PIXBOX> regions;
    // The count limit comes first in the condition, so a list without an EOL record is not read
    // beyond kMaxMouseRecords.
    for (int i = 0; i < kMaxMouseRecords && gauge->mouse_rect[i].rect_type != MOUSE_RECT_EOL; ++i) {
        const MOUSERECT& rect = gauge->mouse_rect[i];
        const PIXBOX enclosing = regions.empty() ? whole : regions.back();
        if (rect.rect_type == MOUSE_RECT_PARENT) {
            const PIXBOX region = regions.empty() ? whole : rect.relative_box;
            if (!regions.empty()) boxes.push_back({i + 1, false, region, enclosing});
            regions.push_back(region);
        } else if (rect.rect_type == MOUSE_RECT_END_PARENT && !regions.empty()) {
            regions.pop_back();
        } else if (rect.rect_type == MOUSE_RECT_CHILD) {
            const PIXBOX& r = rect.relative_box;
            boxes.push_back({i + 1, true, {enclosing.x + r.x, enclosing.y + r.y, r.size_x, r.size_y}, enclosing});
        }
    }
    return boxes;
}

// Checks one needle's table of values and points on the face. A failed ASSERT ends the check of
// this needle only, and check_calibrations goes on to the next one.
void check_calibration(const gh::Module& module, const GAUGEHDR* gauge, const ELEMENT_NEEDLE* needle) {
    SCOPED_TRACE(name_of(gauge) + " needle on variable " + std::to_string(needle->source_var.id));
    std::shared_ptr<const gh::Dib> face = face_of(module, gauge);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(needle->max_degrees_per_tick, 6);
    ASSERT_NE(needle->update_cb, nullptr);
    ASSERT_NE(needle->nonlinearity_table, nullptr);
    const UINT32 n = needle->nonlinearity_table_size;
    ASSERT_GE(n, 2u);
    // Both bounds are asserted before the loop, as n decides how far the table is read. Two
    // entries are the least that give a turn to measure.
    ASSERT_LE(n, 6u);
    const NONLINEARITY* table = needle->nonlinearity_table;
    const PIXPOINT pivot = needle->header.position;
    double sweep_degrees = 0;
    for (UINT32 i = 0; i < n; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        // The angles are worked out from the points around the pivot, so the degrees field has to
        // stay 0 in each entry.
        EXPECT_EQ(table[i].degrees, 0);
        EXPECT_TRUE(inside(table[i].pt.x, table[i].pt.y, 1, 1, *face)) << "lies off the face";
        if (i == 0) continue;
        EXPECT_LT(table[i - 1].value, table[i].value);
        // Because clockwise_angle wraps at straight down, this also forbids a scale that crosses
        // that direction: going from 170 to 190 degrees would read as 170 to -170 and fail.
        EXPECT_LT(clockwise_angle(pivot, table[i - 1].pt), clockwise_angle(pivot, table[i].pt)) << "turns back";
        const double ax = table[i - 1].pt.x - pivot.x, ay = table[i - 1].pt.y - pivot.y;
        const double bx = table[i].pt.x - pivot.x, by = table[i].pt.y - pivot.y;
        // with y downward a positive cross product is a clockwise turn
        const double step = std::atan2(ax * by - ay * bx, ax * bx + ay * by) * 180 / std::numbers::pi;
        EXPECT_GT(step, 0) << "not clockwise";
        sweep_degrees += step;
    }
    EXPECT_LT(sweep_degrees, 360);
}

}  // namespace

// Returns the elements with their depths in the order for_each_element visits them. The caller
// owns seen: passing the same set for several gauges finds elements shared between them, while a
// fresh set finds repeats within one gauge only. After a failure the elements collected so far are
// still returned, so callers must not take the list as complete.
std::vector<Placed> walk(const GAUGEHDR* gauge, std::set<PELEMENT_HEADER>* seen) {
    const std::string name = name_of(gauge);
    std::vector<Placed> found;
    gh::for_each_element(root_of(gauge), [&](PELEMENT_HEADER element, int depth) {
        // The insert is both the test and the record. It also breaks cycles, since an element that
        // leads back to an ancestor is caught on its second visit.
        if (!seen->insert(element).second) {
            ADD_FAILURE() << name << ": an element is reached twice (it stands in two lists)";
            return gh::ElementWalk::Stop;
        }
        if (found.size() == kMaxElementsPerGauge) {
            ADD_FAILURE() << name << ": the tree does not end";
            return gh::ElementWalk::Stop;
        }
        found.push_back({element, depth});
        if (!element->next_element) return gh::ElementWalk::Descend;
        // Applies only to an element that has children; a leaf at exactly kMaxDepth passes here
        // and is left to the stricter depth test in check_trees.
        if (depth >= kMaxDepth) {
            ADD_FAILURE() << name << ": the tree does not end (deeper than " << kMaxDepth << ")";
            return gh::ElementWalk::Stop;
        }
        // Counts the children before the walk descends, so a list with no NULL within kMaxChildren
        // stops the walk instead of being followed into whatever lies behind it.
        size_t i = 0;
        while (i < kMaxChildren && element->next_element[i]) ++i;
        if (i == kMaxChildren) {
            ADD_FAILURE() << name << ": a child list has no terminator";
            return gh::ElementWalk::Stop;
        }
        EXPECT_NE(i, 0u) << name << ": an empty child list should be NULL";
        return gh::ElementWalk::Descend;
    });
    return found;
}

// Uses a new set on each call, so the same gauge can be listed repeatedly without its elements
// counting as seen.
std::vector<Placed> elements_of(const GAUGEHDR* gauge) {
    std::set<PELEMENT_HEADER> seen;
    return walk(gauge, &seen);
}

// An element that two gauges share would be listed once for each of them, paired with the gauge it
// was reached from.
std::vector<GaugeElement> elements_of_type(const gh::Module& module, ENUM element_type) {
    std::vector<GaugeElement> found;
    for (GAUGEHDR* gauge : module.gauges())
        for (const Placed& placed : elements_of(gauge))
            if (placed.element->element_type == element_type) found.push_back({gauge, placed.element});
    return found;
}

std::shared_ptr<const gh::Dib> dib(const gh::Module& module, uint32_t id) {
    return module.pixels(id);
}

// The face is the bitmap of the root element. Its width and height serve as the gauge's pixel size
// in the position and mouse checks.
std::shared_ptr<const gh::Dib> face_of(const gh::Module& module, const GAUGEHDR* gauge) {
    return dib(module, static_cast<uint32_t>(root_of(gauge)->resource_id));
}

// An icon uses consecutive ids, one per state: resource_id 200 with num_icons 3 gives 200, 201 and
// 202. Strings give an empty list, as they have no bitmap of their own. The cast relies on the
// common header standing at the start of ELEMENT_ICON.
std::vector<uint32_t> bitmaps_shown_by(const ELEMENT_HEADER* element) {
    std::vector<uint32_t> ids;
    if (element->element_type == ELEMENT_TYPE_STRING) return ids;
    int states = 1;
    if (element->element_type == ELEMENT_TYPE_ICON) states = reinterpret_cast<const ELEMENT_ICON*>(element)->num_icons;
    for (int s = 0; s < states; ++s) ids.push_back(static_cast<uint32_t>(element->resource_id + s));
    return ids;
}

// ---------------------------------------------------------------- headers

void check_gauge_table(const gh::Module& module, const std::vector<std::string>& names) {
    const GAUGESLINKAGE* linkage = module.linkage();
    ASSERT_NE(linkage, nullptr);
    for (size_t i = 0; i < names.size(); ++i) {
        // Must be an ASSERT: the table ends at its first null pointer, so going on after one would
        // read past the end, both in this loop and at index names.size() below.
        ASSERT_NE(linkage->gauge_header_ptr[i], nullptr) << "table ends early at " << i;
        EXPECT_STREQ(linkage->gauge_header_ptr[i]->gauge_name, names[i].c_str()) << "position " << i + 1;
    }
    EXPECT_EQ(linkage->gauge_header_ptr[names.size()], nullptr) << "the table goes on after " << names.size();
    std::vector<std::string> listed;
    for (GAUGEHDR* gauge : module.gauges()) listed.push_back(name_of(gauge));
    // Compares order as well as content, so the module's own listing has to agree with the raw
    // table.
    EXPECT_EQ(listed, names);
}

// Compares the routine pointers of each gauge with those of the first, so all gauges must share
// one set. Apart from query_routine, these pointers may be null, as long as they are null in every
// gauge.
void check_headers(const gh::Module& module, const HeaderFacts& facts) {
    const std::vector<GAUGEHDR*> gauges = module.gauges();
    ASSERT_FALSE(gauges.empty());
    const GAUGEHDR* first = gauges[0];
    std::set<std::string> names;
    for (const GAUGEHDR* gauge : gauges) {
        ASSERT_NE(gauge->gauge_name, nullptr);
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
        const bool has_callback = facts.gauges_with_callback.count(gauge->gauge_name) > 0;
        EXPECT_EQ(gauge->gauge_callback != nullptr, has_callback)
            << (has_callback ? "the gauge callback is missing" : "a gauge callback where there should be none");
        ASSERT_NE(gauge->elements_list, nullptr);
        // The list pointer and its first entry are asserted before index 1 is read; a null first
        // entry would already be the end of the list.
        ASSERT_NE(gauge->elements_list[0], nullptr);
        EXPECT_EQ(gauge->elements_list[1], nullptr) << "more than one root";
    }
    // Catches a name in the facts that matches no gauge. The loop above would never look it up,
    // and the expected callback would go unchecked.
    for (const std::string& name : facts.gauges_with_callback)
        EXPECT_TRUE(names.count(name)) << "no gauge " << name << " to carry the callback";
}

// ---------------------------------------------------------------- trees

void check_trees(const gh::Module& module, const TreeFacts& facts) {
    // Lives across all gauges on purpose: an element that hangs in two gauges' trees fails at the
    // second one.
    std::set<PELEMENT_HEADER> seen;
    for (GAUGEHDR* gauge : module.gauges()) {
        SCOPED_TRACE(name_of(gauge));
        const std::vector<Placed> placed = walk(gauge, &seen);
        ASSERT_FALSE(placed.empty());
        for (size_t i = 0; i < placed.size(); ++i) {
            const ELEMENT_HEADER& element = *placed[i].element;
            const int depth = placed[i].depth;
            SCOPED_TRACE("element " + std::to_string(i) + " (bitmap " + std::to_string(element.resource_id) + ")");
            EXPECT_LT(depth, kMaxDepth) << "tree does not end";
            EXPECT_EQ(element.gauge_header, gauge);
            EXPECT_EQ(element.previous_element, nullptr);
            EXPECT_TRUE(facts.element_types.count(element.element_type)) << "type " << element.element_type;
            // The root, and only the root, is a static image at the origin.
            EXPECT_EQ(element.element_type == ELEMENT_TYPE_STATIC_IMAGE, depth == 0);
            if (depth == 0) {
                EXPECT_EQ(element.position.x, 0);
                EXPECT_EQ(element.position.y, 0);
            }
            // Holds in both directions: a string must have resource_id -1, and anything else must
            // not.
            EXPECT_EQ(element.element_type == ELEMENT_TYPE_STRING, element.resource_id == -1);
            if (element.element_type != ELEMENT_TYPE_NEEDLE) {
                EXPECT_EQ(element.ofs.x, 0);
                EXPECT_EQ(element.ofs.y, 0);
            }
            EXPECT_EQ(element.aircraft_special_instrumentation, 0);
            EXPECT_NE(element.image_flags, 0);
            // All the required bits must be set, and further bits are allowed. With required flags
            // 5, an element with 7 passes (7 & 5 = 5) and one with 4 fails.
            EXPECT_EQ(element.image_flags & facts.flags_on_every_element, facts.flags_on_every_element);
            if (depth > 0) {
                EXPECT_EQ(element.image_flags & facts.flags_on_every_child, facts.flags_on_every_child);
            }
        }
    }
}

// ---------------------------------------------------------------- bitmaps

void check_bitmaps(const gh::Module& module, const BitmapFacts& facts) {
    // Gathered over the whole module before any comparison, since a bitmap may be shown by several
    // gauges. The gauge names only serve the failure message.
    std::map<uint32_t, std::vector<std::string>> shown;  // id -> the gauges that show it
    std::set<PELEMENT_HEADER> seen;
    for (GAUGEHDR* gauge : module.gauges())
        for (const Placed& placed : walk(gauge, &seen))
            for (uint32_t id : bitmaps_shown_by(placed.element)) shown[id].push_back(name_of(gauge));

    // These ids are known gaps: an element must refer to each, and the module must not carry it. A
    // gap that gets filled, or that nothing shows any more, therefore fails until the facts are
    // updated.
    for (uint32_t id : facts.missing) {
        EXPECT_EQ(shown.count(id), 1u) << "no element shows bitmap " << id;
        EXPECT_EQ(module.bitmap(id), nullptr) << "the module carries bitmap " << id;
    }
    std::set<uint32_t> carried;
    for (const gh::ModuleBitmap& bitmap : module.bitmaps()) {
        carried.insert(bitmap.id);
        EXPECT_EQ(bitmap.language, facts.language) << bitmap.id;
        EXPECT_TRUE(shown.count(bitmap.id)) << "bitmap " << bitmap.id << " is spare";
    }
    // Counts distinct ids, because carried is a set; two bitmaps under the same id add one.
    EXPECT_EQ(carried.size(), facts.carried);
    std::set<uint32_t> expected;
    for (const auto& [id, users] : shown) {
        if (facts.missing.count(id)) continue;
        expected.insert(id);
        // users.at(0) is always there, as an id enters the map only together with a gauge name.
        // The lookups above use count rather than [] and so add no empty entries.
        EXPECT_TRUE(carried.count(id)) << "bitmap " << id << " is missing, used by " << users.at(0);
    }
    EXPECT_EQ(carried, expected);
}

void check_elements_stand_inside(const gh::Module& module) {
    std::set<PELEMENT_HEADER> seen;
    for (GAUGEHDR* gauge : module.gauges()) {
        SCOPED_TRACE(name_of(gauge));
        std::shared_ptr<const gh::Dib> face = face_of(module, gauge);
        ASSERT_NE(face, nullptr);
        for (const Placed& p : walk(gauge, &seen)) {
            const ELEMENT_HEADER* e = p.element;
            if (e->element_type == ELEMENT_TYPE_STRING) continue;
            SCOPED_TRACE("bitmap " + std::to_string(e->resource_id));
            std::shared_ptr<const gh::Dib> own = dib(module, static_cast<uint32_t>(e->resource_id));
            // Needed before the switch, which reads the size of this bitmap. A failure here ends
            // the check for the remaining gauges as well.
            ASSERT_NE(own, nullptr);
            switch (e->element_type) {
                case ELEMENT_TYPE_NEEDLE:
                    EXPECT_TRUE(inside(e->position.x, e->position.y, 1, 1, *face)) << "pivot off the face";
                    // A needle has two pivots to test: position is a point on the face, ofs is the
                    // matching point within the needle's own bitmap.
                    EXPECT_TRUE(inside(e->ofs.x, e->ofs.y, 1, 1, *own)) << "pivot off the needle";
                    break;
                case ELEMENT_TYPE_ICON:
                    for (uint32_t id : bitmaps_shown_by(e)) {
                        std::shared_ptr<const gh::Dib> state = dib(module, id);
                        if (!state) continue;  // a missing state fails check_bitmaps
                        EXPECT_TRUE(inside(e->position.x, e->position.y, state->width, state->height, *face))
                            << "state bitmap " << id;
                    }
                    break;
                case ELEMENT_TYPE_SLIDER:
                    EXPECT_TRUE(inside(e->position.x, e->position.y, own->width, own->height, *face));
                    break;
                default:
                    // Compares the pointers, not the pixels, so it relies on the module handing
                    // out the same Dib for the same id.
                    EXPECT_EQ(own, face);
            }
        }
    }
}

// A cover image is an icon that never changes: one state, no source variable and no update
// callback. It lies at the gauge's corner and must be as wide as the face; its height is not
// compared.
void check_cover_image(const gh::Module& module, const GAUGEHDR* gauge, const ELEMENT_ICON* icon) {
    SCOPED_TRACE(name_of(gauge) + " cover image, bitmap " + std::to_string(icon->header.resource_id));
    EXPECT_EQ(icon->source_var.id, 0);
    EXPECT_EQ(icon->num_icons, 1);
    EXPECT_EQ(icon->update_cb, nullptr);
    EXPECT_EQ(icon->header.position.x, 0);
    EXPECT_EQ(icon->header.position.y, 0);
    EXPECT_EQ(icon->header.next_element, nullptr) << "a cover image is drawn last";
    std::shared_ptr<const gh::Dib> face = face_of(module, gauge);
    std::shared_ptr<const gh::Dib> cover = dib(module, static_cast<uint32_t>(icon->header.resource_id));
    ASSERT_NE(face, nullptr);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->width, face->width);
}

// ---------------------------------------------------------------- needles

void check_calibrations(const gh::Module& module) {
    std::set<PELEMENT_HEADER> seen;
    for (GAUGEHDR* gauge : module.gauges()) {
        // Every gauge has a face, needles or not.
        ASSERT_NE(face_of(module, gauge), nullptr) << name_of(gauge);
        // The cast to ELEMENT_NEEDLE is valid only behind the type test, and relies on the header
        // standing first in that struct.
        for (const Placed& placed : walk(gauge, &seen))
            if (placed.element->element_type == ELEMENT_TYPE_NEEDLE)
                check_calibration(module, gauge, reinterpret_cast<const ELEMENT_NEEDLE*>(placed.element));
    }
}

// ---------------------------------------------------------------- failure and highlight lists

void check_failure_and_highlight_lists(const gh::Module& module, const FailureFacts& facts) {
    // Both kinds of list end with a marker record, key 0 for failures and seq_id 0 for highlights,
    // and both are read only up to a fixed limit. They differ when empty: a failure list must then
    // be NULL, while a string always needs a highlight list, which may hold the marker alone.
    std::set<PELEMENT_HEADER> seen;
    for (GAUGEHDR* gauge : module.gauges())
        for (const Placed& placed : walk(gauge, &seen)) {
            SCOPED_TRACE(name_of(gauge) + " bitmap " + std::to_string(placed.element->resource_id));
            if (const FAILURE_RECORD* list = placed.element->failure_systems) {
                int entries = 0;
                for (; entries < kMaxFailureRecords && list[entries].key != 0; ++entries) {
                    EXPECT_GE(list[entries].action, facts.lowest_action) << "entry " << entries;
                    EXPECT_LE(list[entries].action, FAIL_ACTION_NO_DRAW) << "entry " << entries;
                }
                // Guards the two reads below: without a marker, entries would equal the limit and
                // list[entries] would lie beyond the records that were checked.
                ASSERT_LT(entries, kMaxFailureRecords) << "failure list does not end";
                EXPECT_GE(entries, 1) << "an empty failure list should be NULL";
                EXPECT_EQ(list[entries].action, FAIL_ACTION_NONE);
                EXPECT_EQ(list[entries].reserved, nullptr);
            }
            if (placed.element->element_type != ELEMENT_TYPE_STRING) continue;
            const auto* string = reinterpret_cast<const ELEMENT_STRING*>(placed.element);
            EXPECT_EQ(string->text_buffer, nullptr);
            // Searches within the array's own size, as strlen would run on if the name filled the
            // field without a NUL.
            EXPECT_NE(std::memchr(string->font_name, '\0', sizeof string->font_name), nullptr);
            ASSERT_NE(string->hilite_list, nullptr);
            int entries = 0;
            for (; entries < kMaxHighlightRecords && string->hilite_list[entries].seq_id != 0; ++entries) {
                EXPECT_LE(0, string->hilite_list[entries].first_char);
                EXPECT_LE(string->hilite_list[entries].first_char, string->hilite_list[entries].last_char);
            }
            ASSERT_LT(entries, kMaxHighlightRecords) << "highlight list does not end";
        }
}

// ---------------------------------------------------------------- mouse lists

void check_mouse_list_form(const gh::Module& module, const MouseFacts& facts) {
    // Follows the nesting with a depth counter. The sequence PARENT, CHILD, PARENT, CHILD,
    // END_PARENT, END_PARENT, EOL gives the depths 1, 1, 2, 2, 1, 0, 0. A failed ASSERT here also
    // skips the gauges that follow.
    for (GAUGEHDR* gauge : module.gauges()) {
        SCOPED_TRACE(name_of(gauge));
        const MOUSERECT* list = gauge->mouse_rect;
        ASSERT_NE(list, nullptr);
        int count = 0;
        while (count < kMaxMouseRecords && list[count].rect_type != MOUSE_RECT_EOL) ++count;
        ASSERT_LT(count, kMaxMouseRecords) << "list does not end with EOL";
        // The shortest list is the outermost region's PARENT and END_PARENT. This also makes the
        // index count - 1 below valid.
        ASSERT_GE(count, 2);
        ASSERT_EQ(list[0].rect_type, MOUSE_RECT_PARENT);
        EXPECT_TRUE(zero_box(list[0].relative_box)) << "outermost region is not the whole gauge";
        EXPECT_EQ(list[count - 1].rect_type, MOUSE_RECT_END_PARENT);
        int depth = 0;
        // Runs up to and including count, so that the EOL record is checked for empty fields as
        // well.
        for (int i = 0; i <= count; ++i) {
            const MOUSERECT& rect = list[i];
            SCOPED_TRACE("record " + std::to_string(i + 1));
            EXPECT_EQ(rect.api_data, nullptr);
            if (!facts.mouse_functions) {
                EXPECT_EQ(rect.mouse_function, nullptr) << "the module has no mouse functions";
            }
            switch (rect.rect_type) {
                case MOUSE_RECT_PARENT:
                    ++depth;
                    EXPECT_LE(depth, 2) << "regions nest too deep";
                    if (i > 0) {
                        EXPECT_EQ(depth, 2) << "a second outermost region";
                        EXPECT_GT(rect.relative_box.size_x, 0);
                        EXPECT_GT(rect.relative_box.size_y, 0);
                        EXPECT_NE(rect.help_id, 0) << "a nested region is there for its tooltip";
                    }
                    EXPECT_EQ(rect.cursor, CURSOR_NONE);
                    EXPECT_EQ(rect.mouse_flags, MOUSE_NONE);
                    EXPECT_EQ(rect.event_id, 0);
                    EXPECT_EQ(rect.mouse_function, nullptr);
                    break;
                case MOUSE_RECT_CHILD:
                    ASSERT_GE(depth, 1) << "child outside every region";
                    EXPECT_NE(rect.cursor, CURSOR_NONE);
                    EXPECT_NE(rect.cursor, CURSOR_NORMAL);
                    EXPECT_EQ(rect.help_id, 0) << "tooltips stand only on regions";
                    EXPECT_NE(rect.mouse_flags, 0);
                    EXPECT_TRUE(static_cast<uint32_t>(rect.mouse_flags) & MOUSE_LEFTSINGLE);
                    // Comparing two booleans for inequality is an exclusive or: a child with both
                    // an event and a function fails, and so does one with neither.
                    EXPECT_NE(rect.event_id != 0, rect.mouse_function != nullptr) << "event or function, one of them";
                    if (!facts.mouse_functions) {
                        EXPECT_NE(rect.event_id, 0) << "a child without its event";
                    }
                    EXPECT_GT(rect.relative_box.size_x, 0);
                    EXPECT_GT(rect.relative_box.size_y, 0);
                    break;
                case MOUSE_RECT_END_PARENT:
                case MOUSE_RECT_EOL:
                    if (rect.rect_type == MOUSE_RECT_END_PARENT) {
                        --depth;
                        ASSERT_GE(depth, 0) << "END_PARENT without its PARENT";
                        // Before the last record ahead of EOL the outermost region must still be
                        // open, so the depth may fall to 0 only there.
                        if (i < count - 1) {
                            EXPECT_GE(depth, 1) << "outermost region closes early";
                        }
                        if (depth == 0) {
                            // Index i + 1 stays within the list, because an END_PARENT stands at
                            // count - 1 at the latest and the EOL follows at count.
                            EXPECT_EQ(list[i + 1].rect_type, MOUSE_RECT_EOL) << "records after the list";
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
                    FAIL() << "unknown record type " << rect.rect_type;
            }
        }
        EXPECT_EQ(depth, 0) << "regions left open";
    }
}

// Tests each placed box against its region and against the gauge, with allowances from the facts.
// Nested regions are tested too, not just children.
void check_mouse_boxes(const gh::Module& module, const MouseFacts& facts) {
    std::vector<bool> overhang_found(facts.overhangs.size(), false);
    for (const GAUGEHDR* gauge : module.gauges()) {
        const std::string name = name_of(gauge);
        std::shared_ptr<const gh::Dib> face = face_of(module, gauge);
        ASSERT_NE(face, nullptr) << name;
        ASSERT_GT(face->width, 0) << name;
        ASSERT_GT(face->height, 0) << name;
        ASSERT_NE(gauge->mouse_rect, nullptr) << name;
        const PIXBOX whole = {0, 0, face->width, face->height};
        for (const PlacedBox& placed : placed_boxes(gauge, whole)) {
            SCOPED_TRACE(name + " record " + std::to_string(placed.record));
            int past_region = 0, past_gauge = 0;
            // An overhang is found by gauge name and record number together. Inserting a record
            // into a mouse list shifts the numbers after it, and the facts have to follow.
            for (size_t k = 0; k < facts.overhangs.size(); ++k) {
                const Overhang& overhang = facts.overhangs[k];
                if (name == overhang.gauge && placed.record == overhang.record) {
                    past_region = overhang.past_region_x;
                    past_gauge = overhang.past_gauge_x;
                    overhang_found[k] = true;
                }
            }
            // Works on copies and widens only to the right; there is no allowance to the left,
            // above or below.
            PIXBOX region = placed.region, gauge_box = whole;
            region.size_x += past_region;
            gauge_box.size_x += past_gauge;
            EXPECT_TRUE(inside(placed.box, region)) << "outside its region";
            EXPECT_TRUE(inside(placed.box, gauge_box))
                << "outside the gauge's " << face->width << " x " << face->height;
            // A listed overhang is exactly as large as listed.
            if (past_region > 0) {
                // Measured against the region before it was widened. A region at x 10, 50 wide,
                // ends at 60; a box at x 45, 20 wide, ends at 65, so the listed value must be 5.
                // Without this, a listed overhang that had shrunk would still pass.
                EXPECT_EQ(placed.box.x + placed.box.size_x - (placed.region.x + placed.region.size_x), past_region);
            }
            if (past_gauge > 0) {
                EXPECT_EQ(placed.box.x + placed.box.size_x - face->width, past_gauge);
            }
        }
    }
    // An entry that matched no box would otherwise go unnoticed and stay in the facts as a stale
    // exception.
    for (size_t k = 0; k < facts.overhangs.size(); ++k)
        EXPECT_TRUE(overhang_found[k]) << "no box " << facts.overhangs[k].gauge << " record "
                                       << facts.overhangs[k].record << " to overhang";
}

// Compares children in gauge pixels, so two of them in different regions are tested against each
// other as well. Nested regions are left out, since they naturally lie over their own children.
void check_mouse_children_apart(const gh::Module& module) {
    for (const GAUGEHDR* gauge : module.gauges()) {
        std::shared_ptr<const gh::Dib> face = face_of(module, gauge);
        ASSERT_NE(face, nullptr) << name_of(gauge);
        ASSERT_NE(gauge->mouse_rect, nullptr) << name_of(gauge);
        std::vector<PlacedBox> children;
        for (const PlacedBox& placed : placed_boxes(gauge, {0, 0, face->width, face->height}))
            if (placed.child) children.push_back(placed);
        // j starts after i, so each pair is compared once and no box is compared with itself.
        for (size_t i = 0; i < children.size(); ++i)
            for (size_t j = i + 1; j < children.size(); ++j) {
                const PIXBOX &a = children[i].box, &b = children[j].box;
                // The strict comparisons let boxes share an edge: a box from x 0, 10 wide, and one
                // starting at x 10 do not overlap, as 10 < 10 is false.
                const bool overlap =
                    a.x < b.x + b.size_x && b.x < a.x + a.size_x && a.y < b.y + b.size_y && b.y < a.y + a.size_y;
                EXPECT_FALSE(overlap) << name_of(gauge) << " records " << children[i].record << " and "
                                      << children[j].record;
            }
    }
}

}  // namespace record_checks
