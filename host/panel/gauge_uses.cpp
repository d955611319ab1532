/*
 * Gathers the ids that one gauge's records refer to, reading the tables in place without calling
 * the gauge's code. gauge_uses goes through the elements that collect_elements returns for the
 * root and then through the mouse list, while element_variables picks the variable fields by
 * element type. Both pass ids through add_once, so the first sighting fixes an id's place in the
 * result.
 */
#include "panel/gauge_uses.h"

#include <algorithm>

#include "panel/display.h"

namespace gh {
namespace {

// Lists of the records are short; these bounds stop a list without its end.
constexpr int kMaxListLength = 256;

template <class T>
void add_once(std::vector<T>& list, T value) {
    // The linear search keeps first-seen order, which a sorted set would lose: 5, 3, 5 gives 5, 3.
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

std::vector<int> element_variables(const ELEMENT_HEADER& element) {
    std::vector<int> tokens;
    auto add = [&](const MODULE_VAR& v) {
        if (v.id != 0) add_once(tokens, static_cast<int>(v.id));
    };
    switch (element.element_type) {
        // element_type decides which larger record the header belongs to, so each cast has to
        // match its case label.
        case ELEMENT_TYPE_NEEDLE: add(reinterpret_cast<const ELEMENT_NEEDLE&>(element).source_var); break;
        case ELEMENT_TYPE_ICON: add(reinterpret_cast<const ELEMENT_ICON&>(element).source_var); break;
        case ELEMENT_TYPE_SLIDER:
            add(reinterpret_cast<const ELEMENT_SLIDER&>(element).source_var_x);
            add(reinterpret_cast<const ELEMENT_SLIDER&>(element).source_var_y);
            break;
        case ELEMENT_TYPE_STRING:
            for (const MODULE_VAR& v : reinterpret_cast<const ELEMENT_STRING&>(element).source_var) add(v);
            break;
        default:
            break;
    }
    return tokens;
}

GaugeUses gauge_uses(const GAUGEHDR& gauge) {
    GaugeUses uses;
    if (gauge.elements_list && gauge.elements_list[0]) {
        for (const ElementState& s : collect_elements(gauge.elements_list[0])) {
            const ELEMENT_HEADER& e = *s.element;
            for (int token : element_variables(e)) add_once(uses.variables, token);
            // A zero key ends the list, and a null list stops the loop before its first read.
            for (int i = 0; e.failure_systems && i < kMaxListLength && e.failure_systems[i].key != 0; ++i)
                add_once(uses.failure_keys, static_cast<int>(e.failure_systems[i].key));
            if (e.element_type == ELEMENT_TYPE_STRING) {
                const SEQ_REC* list = reinterpret_cast<const ELEMENT_STRING&>(e).hilite_list;
                for (int i = 0; list && i < kMaxListLength && list[i].seq_id != 0; ++i)
                    add_once(uses.sequences, static_cast<int>(list[i].seq_id));
            }
        }
    }
    for (int i = 0; gauge.mouse_rect && i < kMaxListLength && gauge.mouse_rect[i].rect_type != MOUSE_RECT_EOL; ++i) {
        const MOUSERECT& r = gauge.mouse_rect[i];
        // An event counts from a record of any type before the end mark, a help id from a PARENT
        // alone.
        if (r.event_id != 0) add_once(uses.events, static_cast<uint32_t>(r.event_id));
        if (r.rect_type == MOUSE_RECT_PARENT && r.help_id != 0) add_once(uses.help_ids, static_cast<int>(r.help_id));
    }
    return uses;
}

}  // namespace gh
