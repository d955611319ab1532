/*
 * Describes the state of a panel's windows, gauges and elements, as a Json tree or as indented
 * lines of text. The tree is built first and the text is made from it, so both report the same
 * values. Which keys an element has depends on its type, and the text writer mostly goes by which
 * keys are present. Only the nesting depth of elements is taken from the panel itself, so the text
 * walks panel and tree side by side and needs both in the same order.
 */
#include "cli/describe.h"

#include <cstdio>

#include "base/numbers.h"

namespace gh {
namespace {

// The action indexes the table, so it is checked against both ends first: 4 gives "cover", while 5
// or -1 gives "other". A new word needs the upper bound raised with it.
const char* failure_action_word(ENUM action) {
    static const char* const names[] = {"none", "freeze", "zero", "no_draw", "cover"};
    return action >= 0 && action <= 4 ? names[action] : "other";
}

// The text of one element's description: which values it shows, in this order.
std::string element_text(const Json& e) {
    // The kind, ref and drawn keys are read without a null check, because describe_element_state
    // sets them for every element. The other keys are tested first.
    const std::string& kind = e.find("kind")->as_string();
    std::string out = e.find("ref")->as_string();
    auto has = [&](const char* key) { return e.find(key) != nullptr; };
    // A string element's value is left out, as its text is shown further on.
    if (has("value") && kind != "string") out += " value " + format_double(e.find("value")->as_double());
    if (has("angle_deg")) out += " angle " + fixed(e.find("angle_deg")->as_double(), 2);
    if (has("goal_deg")) out += " goal " + fixed(e.find("goal_deg")->as_double(), 2);
    if (has("state")) out += " state " + std::to_string(e.find("state")->as_int());
    // Only a missing bitmap is worth a word; an icon that has one gets no remark.
    if (has("has_bitmap") && !e.find("has_bitmap")->as_bool()) out += " (no bitmap)";
    if (const Json* off = e.find("offset"))
        out += " offset " + std::to_string((*off)[0].as_int()) + "," + std::to_string((*off)[1].as_int());
    if (has("text")) out += " text \"" + e.find("text")->as_string() + "\"";
    // The highlight key may be there and hold null, which means nothing is highlighted, so
    // presence alone is not enough. A range from 2 to 4 reads "highlight 2..4".
    if (const Json* h = e.find("highlight"); h && !h->is_null())
        out += " highlight " + std::to_string((*h)[0].as_int()) + ".." + std::to_string((*h)[1].as_int());
    // As with bitmaps, only the exception is written: a drawn element gets no word for it.
    if (!e.find("drawn")->as_bool()) out += " hidden";
    if (const Json* f = e.find("failure")) out += " failure " + std::to_string(f->find("key")->as_int());
    return out;
}

}  // namespace

Json describe_element_state(const ElementState& s) {
    Json j = Json::object();
    const ELEMENT_HEADER* e = s.element;
    j.set("index", s.index);
    j.set("kind", kind_word(e->element_type));
    // The ordinal counts within the kind, unlike index, so the ref names an element by its type
    // and its number.
    j.set("ref", std::string(kind_word(e->element_type)) + "#" + std::to_string(s.kind_ordinal));
    j.set("drawn", s.drawn);
    // Key 0 means that no failure is tied to the element, and the failure key is then absent
    // rather than null.
    if (s.failure_key != 0) {
        Json f = Json::object();
        f.set("key", s.failure_key);
        f.set("action", failure_action_word(s.failure_action));
        j.set("failure", f);
    }
    // The state struct serves all types, so each case picks the fields that mean something for its
    // type. Types without a case keep just the common keys set above.
    switch (e->element_type) {
        case ELEMENT_TYPE_NEEDLE:
            j.set("value", s.value);
            j.set("angle_deg", s.angle_deg);
            j.set("goal_deg", s.angle_goal_deg);
            break;
        case ELEMENT_TYPE_ICON:
            j.set("value", s.value);
            j.set("state", s.icon_state);
            j.set("has_bitmap", s.icon_has_bitmap);
            break;
        case ELEMENT_TYPE_SLIDER: {
            j.set("value", s.value);
            // The second value appears in the JSON alone; the text form shows the slider's offset
            // instead.
            j.set("value_y", s.value_y);
            Json off = Json::array();
            off.push(s.offset_x);
            off.push(s.offset_y);
            j.set("offset", off);
            break;
        }
        case ELEMENT_TYPE_STRING: {
            j.set("value", s.value);
            j.set("text", s.text);
            // A negative first position means no highlight. The key is still set, to null, so
            // every string element has it.
            if (s.hilite_first >= 0) {
                Json h = Json::array();
                h.push(s.hilite_first);
                h.push(s.hilite_last);
                j.set("highlight", h);
            } else {
                j.set("highlight", nullptr);
            }
            break;
        }
        default:
            break;
    }
    return j;
}

// A negative only_window takes the gauges of every window; otherwise it is an index into
// panel.windows(). The filter touches gauges only: windows, selection and failures are listed in
// full.
Json describe_panel_state(const Panel& panel, int only_window) {
    Json j = Json::object();
    Json windows = Json::array();
    for (const PanelWindow& w : panel.windows()) {
        Json wj = Json::object();
        wj.set("number", w.number);
        wj.set("title", w.config.title);
        wj.set("ident", w.ident);
        wj.set("visible", w.visible);
        wj.set("width", w.width);
        wj.set("height", w.height);
        windows.push(wj);
    }
    j.set("windows", windows);
    j.set("selection", panel.sim().selection());
    Json failures = Json::array();
    for (int key : panel.sim().failures()) failures.push(key);
    j.set("failures", failures);
    Json gauges = Json::array();
    for (const auto& g : panel.instances()) {
        if (only_window >= 0 && g->window != only_window) continue;
        Json gj = Json::object();
        // The gauge stores the index of its window, while the output gives the window's number,
        // which need not be equal.
        gj.set("window", panel.windows()[g->window].number);
        gj.set("gauge", g->name);
        gj.set("line", g->placement.line);
        Json box = Json::array();
        box.push(g->px);
        box.push(g->py);
        box.push(g->pw);
        box.push(g->ph);
        gj.set("box", box);
        // The buffer is read as a C string, up to its first zero byte. An empty buffer becomes
        // null, which the text form leaves out.
        gj.set("parameter", g->parameter.empty() ? Json(nullptr) : Json(std::string(g->parameter.data())));
        gj.set("updates", g->updates);
        Json elements = Json::array();
        for (const ElementState& s : g->elements) elements.push(describe_element_state(s));
        gj.set("elements", elements);
        gauges.push(gj);
    }
    j.set("gauges", gauges);
    return j;
}

// Takes the same window filter as describe_panel_state and passes it on, then prints one line for
// the selection and failures, one for each window, and a block for each gauge.
std::string describe_panel_state_text(const Panel& panel, int only_window) {
    const Json state = describe_panel_state(panel, only_window);
    std::string out = "selection " + std::to_string(state.find("selection")->as_int()) + ", failures";
    const Json& failures = *state.find("failures");
    if (failures.size() == 0) out += " none";
    for (const Json& key : failures.items()) out += " " + std::to_string(key.as_int());
    out += "\n";
    for (const Json& w : state.find("windows")->items()) {
        const std::string& title = w.find("title")->as_string();
        out += window_label(static_cast<int>(w.find("number")->as_int())) + " " + (title.empty() ? "(no title)" : title) +
               ", ident " + std::to_string(w.find("ident")->as_int()) + ", " + std::to_string(w.find("width")->as_int()) +
               "x" + std::to_string(w.find("height")->as_int()) + ", " + (w.find("visible")->as_bool() ? "open" : "closed") +
               "\n";
    }
    // The gauges in the description stand in the panel's order; the depth of
    // each element comes from the tree.
    size_t k = 0;
    for (const auto& g : panel.instances()) {
        // This must be the same test as in describe_panel_state. If one skipped a gauge that the
        // other kept, k would point at another gauge's entry from there on.
        if (only_window >= 0 && g->window != only_window) continue;
        const Json& gj = state.find("gauges")->items()[k++];
        const Json& box = *gj.find("box");
        const Json& parameter = *gj.find("parameter");
        out += window_label(static_cast<int>(gj.find("window")->as_int())) + " " + gj.find("gauge")->as_string() + " at " +
               std::to_string(box[0].as_int()) + "," + std::to_string(box[1].as_int()) + " size " +
               std::to_string(box[2].as_int()) + "x" + std::to_string(box[3].as_int()) +
               (parameter.is_null() ? "" : " parameter " + parameter.as_string()) + "\n";
        const Json& elements = *gj.find("elements");
        // Elements are not filtered, so one index fits both lists. Each line is indented by two
        // spaces plus two per level: depth 2 gives six.
        for (size_t i = 0; i < g->elements.size(); ++i)
            out += "  " + std::string(static_cast<size_t>(g->elements[i].depth) * 2, ' ') + element_text(elements[i]) + "\n";
    }
    return out;
}

}  // namespace gh
