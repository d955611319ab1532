/*
 * Works out what each element of a gauge shows from the simulator's current values.
 * collect_elements flattens the module's element tree into a list of ElementState, parents before
 * children, and update_elements then goes over that list on each tick. The module's records hold
 * the source variables and callbacks, while angles, offsets, text and failure state are kept in
 * the ElementState. An update depends on the one before it, since needles move on from their last
 * angle and frozen elements keep their last result. The remaining functions name elements and find
 * them again by name.
 */
#include "panel/display.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/detmath.h"
#include "base/numbers.h"
#include "module/element_tree.h"
#include "module/module_loader.h"
#include "needle_calibration.h"
#include "sim/sim_source.h"

namespace gh {
namespace {

// Bounds every walk over a module's list, so one that lacks its closing zero entry is left after
// 256 entries. Calibration tables are cut at the same length.
constexpr int kMaxListLength = 256;

double radians_to_degrees(double r) { return r * 180.0 / kPi; }

// A calibration point's angle seen from the needle's pivot, from straight
// up, clockwise, before unwrapping.
double point_angle_deg(const ELEMENT_NEEDLE& needle, const NONLINEARITY& point) {
    double dx = point.pt.x - needle.header.position.x;
    double dy = point.pt.y - needle.header.position.y;
    // Screen y grows downward, hence -dy. With dx and dy relative to the pivot, a point at (0,
    // -10) gives 0 degrees, (10, 0) gives 90 and (-10, 0) gives -90.
    return radians_to_degrees(det_atan2(dx, -dy));
}

size_t calibration_size(const ELEMENT_NEEDLE& needle) {
    if (!needle.nonlinearity_table) return 0;
    return std::min<size_t>(needle.nonlinearity_table_size, kMaxListLength);
}

// The first entry of the list whose failure is in force.
const FAILURE_RECORD* failure_in_force(const FAILURE_RECORD* list, const SimSource& sim) {
    if (!list) return nullptr;
    for (int i = 0; i < kMaxListLength && list[i].key != 0; ++i)
        if (sim.failed(list[i].key)) return &list[i];
    return nullptr;
}

// A variable with id 0 is bound to nothing in the simulator and keeps the value it holds, unless a
// zero failure clears it.
void refresh(MODULE_VAR& var, const SimSource& sim, bool zero) {
    if (zero)
        var.var_value.n = 0;
    else if (var.id != 0)
        var.var_value.n = sim.get(var.id);
}

int round_to_pixel(double v) {
    // Written as a negated comparison so that NaN, which fails every comparison, also gives 0. The
    // limit keeps the cast within int, where a larger value would be undefined behaviour.
    if (!(std::fabs(v) < 1e9)) return 0;
    return static_cast<int>(std::round(v));
}

// The order matters: the failure is settled first, then the source variables are refreshed, then
// the module's callback runs and may read them, and what is drawn is derived last.
void update_one(ElementState& s, const SimSource& sim, bool any_failure, const Module& module) {
    ELEMENT_HEADER* e = s.element;
    // With no failure in force (the usual case) the element's list is not read at all.
    const FAILURE_RECORD* failure = any_failure ? failure_in_force(e->failure_systems, sim) : nullptr;
    s.failure_action = failure ? failure->action : FAIL_ACTION_NONE;
    s.failure_key = failure ? failure->key : 0;
    bool zero = s.failure_action == FAIL_ACTION_ZERO;
    // An element frozen before its first update goes on and computes once, since it has nothing to
    // keep yet.
    if (s.failure_action == FAIL_ACTION_FREEZE && s.updated) return;  // keeps what it showed

    switch (e->element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE:
            break;
        case ELEMENT_TYPE_NEEDLE: {
            auto* n = reinterpret_cast<ELEMENT_NEEDLE*>(e);
            refresh(n->source_var, sim, zero);
            s.value = n->update_cb ? n->update_cb(n) : n->source_var.var_value.n;
            s.angle_goal_deg = needle_angle_for(*n, s.calibration_deg, s.value);
            // The first update puts the needle straight on its goal instead of sweeping from the
            // initial angle. A limit of 0 or less means no limit.
            if (!s.updated || n->max_degrees_per_tick <= 0) {
                s.angle_deg = s.angle_goal_deg;
            } else {
                double step = n->max_degrees_per_tick;
                double delta = s.angle_goal_deg - s.angle_deg;
                // With a step of 6, a needle at 10 degrees and a goal of 25 goes to 16, 22 and
                // then exactly 25, without overshooting.
                if (delta > step)
                    s.angle_deg += step;
                else if (delta < -step)
                    s.angle_deg -= step;
                else
                    s.angle_deg = s.angle_goal_deg;
            }
            break;
        }
        case ELEMENT_TYPE_ICON: {
            auto* icon = reinterpret_cast<ELEMENT_ICON*>(e);
            refresh(icon->source_var, sim, zero);
            s.value = icon->update_cb ? icon->update_cb(icon) : icon->source_var.var_value.n;
            // 2.9 gives state 2 and -0.5 gives 0. NaN and values too large for the cast give -1,
            // which never has a bitmap.
            s.icon_state = (s.value > -1e9 && s.value < 1e9) ? static_cast<int>(s.value) : -1;  // toward zero
            if (s.icon_state != s.icon_looked_up) {  // the module's bitmaps do not change
                // The range is checked before the lookup, so a state past num_icons cannot pick up
                // a bitmap of another element: with resource_id 100 and 3 icons, only 100 to 102
                // are asked for.
                s.icon_has_bitmap = s.icon_state >= 0 && s.icon_state < icon->num_icons &&
                                    module.bitmap(static_cast<uint32_t>(e->resource_id + s.icon_state)) != nullptr;
                s.icon_looked_up = s.icon_state;
            }
            break;
        }
        case ELEMENT_TYPE_SLIDER: {
            auto* slider = reinterpret_cast<ELEMENT_SLIDER*>(e);
            refresh(slider->source_var_x, sim, zero);
            refresh(slider->source_var_y, sim, zero);
            s.value = slider->update_x_cb ? slider->update_x_cb(slider) : slider->source_var_x.var_value.n;
            s.value_y = slider->update_y_cb ? slider->update_y_cb(slider) : slider->source_var_y.var_value.n;
            // Value times scale in whole pixels: 12.4 at a scale of 2 is 24.8, so 25.
            s.offset_x = round_to_pixel(s.value * slider->scale_x);
            s.offset_y = round_to_pixel(s.value_y * slider->scale_y);
            break;
        }
        case ELEMENT_TYPE_STRING: {
            auto* str = reinterpret_cast<ELEMENT_STRING*>(e);
            for (MODULE_VAR& var : str->source_var) refresh(var, sim, zero);
            // Cleared on each update, so a callback that writes nothing leaves an empty text and
            // not the previous one.
            s.buffer.fill(0);
            str->text_buffer = s.buffer.data();
            s.value = str->update_cb ? str->update_cb(str) : 0.0;
            // Every instance of the gauge shares the record: the buffer is
            // handed over for the length of the call only.
            str->text_buffer = nullptr;
            // The callback may have filled the buffer to its end; this zero makes the assign below
            // stop inside it.
            s.buffer[kTextBufferBytes - 1] = 0;
            s.text.assign(s.buffer.data());
            s.hilite_first = s.hilite_last = -1;
            // Selection 0 means that nothing is selected, and seq_id 0 ends the list, so the two
            // must not be matched with each other.
            if (str->hilite_list && sim.selection() != 0)
                for (int i = 0; i < kMaxListLength && str->hilite_list[i].seq_id != 0; ++i)
                    if (str->hilite_list[i].seq_id == sim.selection()) {
                        // The range is clipped to the text: 1 to 5 in "123" becomes 1 to 2. For an
                        // empty text last_char is -1, the range is empty and both ends stay -1.
                        int last_char = static_cast<int>(s.text.size()) - 1;
                        int first = str->hilite_list[i].first_char, last = str->hilite_list[i].last_char;
                        if (first < 0) first = 0;
                        if (last > last_char) last = last_char;
                        if (first <= last) {
                            s.hilite_first = first;
                            s.hilite_last = last;
                        }
                        // The first entry for the selection decides, even when its clipped range
                        // is empty.
                        break;
                    }
            break;
        }
        default:
            break;
    }
    // Set only after a full computation; the freeze check and the needle's first jump depend on
    // it.
    s.updated = true;
}

}  // namespace

std::vector<ElementState> collect_elements(ELEMENT_HEADER* root) {
    std::vector<ElementState> out;
    // The index of the element last seen at each depth: a child's parent.
    int last_at_depth[kMaxElementDepth + 1] = {};
    for_each_element(root, [&](PELEMENT_HEADER e, int depth) {
        ElementState s;
        s.element = e;
        s.index = static_cast<int>(out.size());
        // Relies on the walk visiting a parent before its children. Depths 0, 1, 1, 2 give the
        // parents -1, 0, 0, 2.
        s.parent = depth == 0 ? -1 : last_at_depth[depth - 1];
        s.depth = depth;
        for (const ElementState& other : out)
            if (other.element->element_type == e->element_type) ++s.kind_ordinal;
        // Computed once here, so that an update does not repeat the arctangents for each point.
        if (e->element_type == ELEMENT_TYPE_NEEDLE)
            s.calibration_deg = calibration_angles(*reinterpret_cast<const ELEMENT_NEEDLE*>(e));
        last_at_depth[depth] = s.index;
        out.push_back(std::move(s));
    });
    return out;
}

std::vector<double> calibration_angles(const ELEMENT_NEEDLE& needle) {
    std::vector<double> angles;
    for (size_t i = 0; i < calibration_size(needle); ++i) {
        double a = point_angle_deg(needle, needle.nonlinearity_table[i]);
        // Each angle is unwrapped against the one before it, so the order of the table decides
        // which way the needle turns.
        if (!angles.empty()) a = needle_calibration::unwrapped_clockwise(angles.back(), a);
        angles.push_back(a);
    }
    return angles;
}

// Recomputes the calibration on each call; update_one uses the overload that takes the stored
// angles.
double needle_angle_for(const ELEMENT_NEEDLE& needle, double value) {
    return needle_angle_for(needle, calibration_angles(needle), value);
}

double needle_angle_for(const ELEMENT_NEEDLE& needle, const std::vector<double>& angles, double value) {
    // The angles are unwrapped already, so the shared rule takes them as they stand.
    const NONLINEARITY* table = needle.nonlinearity_table;
    return needle_calibration::angle_for(table, angles.size(), value, [&](const NONLINEARITY& point) {
        // The point's address gives its index, which works only while the shared rule passes
        // references into this very table and not copies.
        return angles[static_cast<size_t>(&point - table)];
    });
}

void update_elements(std::vector<ElementState>& elements, const SimSource& sim, const Module& module) {
    const bool any_failure = sim.any_failure();
    for (ElementState& s : elements) {
        update_one(s, sim, any_failure, module);
        // Parents stand earlier in the list, so their drawn flag is already that of this tick, and
        // a hidden element hides everything below it. Hidden elements are still updated.
        bool parent_drawn = s.parent < 0 || elements[s.parent].drawn;
        s.drawn = parent_drawn && s.failure_action != FAIL_ACTION_NO_DRAW;
    }
}

// parse_element_ref compares against these words, so changing one changes the references that
// users can type.
const char* kind_word(ENUM element_type) {
    switch (element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE: return "static";
        case ELEMENT_TYPE_NEEDLE: return "needle";
        case ELEMENT_TYPE_STRING: return "string";
        case ELEMENT_TYPE_SLIDER: return "slider";
        case ELEMENT_TYPE_ICON: return "icon";
        default: return "other";
    }
}

std::string element_ref(const ElementState& s) {
    return std::string(kind_word(s.element->element_type)) + "#" + std::to_string(s.kind_ordinal);
}

// Accepts a plain index such as "3", or a kind with its ordinal such as "needle#2"; "needle" alone
// means "needle#1". What matches no element gives -1.
int parse_element_ref(const std::vector<ElementState>& elements, const std::string& ref) {
    long long n = 0;
    if (!ref.empty() && ref[0] >= '0' && ref[0] <= '9')
        return parse_integer(ref, &n) && n < static_cast<long long>(elements.size()) ? static_cast<int>(n) : -1;
    const size_t hash = ref.find('#');
    // Without a '#' hash is npos, and substr then takes the whole reference as the kind.
    const std::string kind = ref.substr(0, hash);
    long long nth = 1;
    if (hash != std::string::npos && !parse_integer(ref.substr(hash + 1), &nth)) return -1;
    for (const ElementState& s : elements)
        if (kind == kind_word(s.element->element_type) && s.kind_ordinal == nth) return s.index;
    return -1;
}

}  // namespace gh
