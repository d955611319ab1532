/*
 * Describes a panel's current state as JSON, and as plain text made from that JSON.
 * describe_panel_state gathers the windows, the source's values, the placed gauges and the skipped
 * ones; describe_panel_state_text reads the result back by key, mostly without testing for null,
 * so a key renamed or dropped in one must change in the other. The text goes back to the panel
 * just for what the JSON lacks, the depth of each element, and must walk the gauges in the same
 * order to match them up.
 */
#include "describe/describe.h"

#include <cstdio>
#include <vector>

#include "base/numbers.h"
#include "describe/host_numbers.h"

namespace gh {

// The order x, y, width, height is fixed: the text description reads the four by position.
Json describe_box(int x, int y, int w, int h) {
    Json box = Json::array();
    box.push(x);
    box.push(y);
    box.push(w);
    box.push(h);
    return box;
}

namespace {

// Where a gauge stands: "window": NN, or "vcockpit": NN on a virtual cockpit's section.
void set_section(Json* j, const PanelWindow& w) { j->set(w.vcockpit() ? "vcockpit" : "window", w.number); }

// set_section writes exactly one of the two keys, so where "vcockpit" is absent "window" is there
// to be read.
std::string section_label(const Json& j) {
    if (const Json* vc = j.find("vcockpit")) return window_label(static_cast<int>(vc->as_int()), "VCockpit");
    return window_label(static_cast<int>(j.find("window")->as_int()));
}

// The action's number is the index into the words: 2 gives "zero", 4 gives "cover". A number
// outside 0 to 4 gives "other" and does not reach the array.
const char* failure_action_word(ENUM action) {
    static const char* const names[] = {"none", "freeze", "zero", "no_draw", "cover"};
    return action >= 0 && action <= 4 ? names[action] : "other";
}

// The text of one element's description: which values it shows, in this order.
std::string element_text(const Json& e) {
    // "kind", "ref" and "drawn" are set for every element, so they are read without a test. The
    // other keys depend on the element's kind.
    const std::string& kind = e.find("kind")->as_string();
    std::string out = e.find("ref")->as_string();
    auto has = [&](const char* key) { return e.find(key) != nullptr; };
    // A string element has a value in the JSON too, but here its text stands for it further on.
    if (has("value") && kind != "string") out += " value " + format_double(e.find("value")->as_double());
    if (has("angle_deg")) out += " angle " + fixed(e.find("angle_deg")->as_double(), 2);
    if (has("goal_deg")) out += " goal " + fixed(e.find("goal_deg")->as_double(), 2);
    if (has("state")) out += " state " + std::to_string(e.find("state")->as_int());
    // Worth a word just when the bitmap is lacking; a state that has one adds nothing.
    if (has("has_bitmap") && !e.find("has_bitmap")->as_bool()) out += " (no bitmap)";
    if (const Json* off = e.find("offset"))
        out += " offset " + std::to_string((*off)[0].as_int()) + "," + std::to_string((*off)[1].as_int());
    if (has("text")) out += " text \"" + e.find("text")->as_string() + "\"";
    // The key is absent for kinds other than strings, and null for a string with nothing
    // highlighted. Both cases leave the part out.
    if (const Json* h = e.find("highlight"); h && !h->is_null())
        out += " highlight " + std::to_string((*h)[0].as_int()) + ".." + std::to_string((*h)[1].as_int());
    if (!e.find("drawn")->as_bool()) out += " hidden";
    if (const Json* f = e.find("failure"))
        out += " failure " + failure_label(static_cast<int>(f->find("key")->as_int())) + " (" +
               f->find("action")->as_string() + ")";
    // The variables it reads, each once.
    std::vector<int> tokens;
    // Absent keys and token 0 are passed over, and a token keeps the place where it was first met:
    // 5, 0, 7, 5 leaves 5, 7. The search is linear, which suits the few variables of one element.
    auto add = [&](const Json* token) {
        if (!token || token->as_int() == 0) return;
        int t = static_cast<int>(token->as_int());
        for (int seen : tokens)
            if (seen == t) return;
        tokens.push_back(t);
    };
    add(e.find("variable"));
    add(e.find("variable_x"));
    add(e.find("variable_y"));
    if (const Json* list = e.find("variables"))
        for (const Json& token : list->items()) add(&token);
    for (size_t i = 0; i < tokens.size(); ++i) out += (i == 0 ? ", reads " : ", ") + variable_label(tokens[i]);
    return out;
}

}  // namespace

Json describe_diagnostic(const Diagnostic& d) {
    Json j = Json::object();
    j.set("file", d.file);
    j.set("line", d.line);
    j.set("severity", d.severity_word());
    j.set("what", d.what);
    return j;
}

// Sets the keys common to all elements first, then those of the element's kind; a kind without a
// case below keeps the common ones alone. A new key shows in the text only once element_text looks
// for it.
Json describe_element_state(const ElementState& s) {
    Json j = Json::object();
    const ELEMENT_HEADER* e = s.element;
    j.set("index", s.index);
    j.set("kind", kind_word(e->element_type));
    j.set("ref", element_ref(s));
    j.set("drawn", s.drawn);
    // Failure key 0 means that no failure is tied to the element. The "failure" key is then left
    // out, not set to null, and element_text relies on that.
    if (s.failure_key != 0) {
        Json f = Json::object();
        f.set("key", s.failure_key);
        f.set("name", failure_name_json(s.failure_key));
        f.set("action", failure_action_word(s.failure_action));
        j.set("failure", f);
    }
    // element_type tells which larger structure begins at this header, so each cast below holds
    // only inside its own case.
    switch (e->element_type) {
        case ELEMENT_TYPE_NEEDLE:
            set_variable(j, "variable", "variable_name", "unit", reinterpret_cast<const ELEMENT_NEEDLE*>(e)->source_var.id);
            j.set("value", s.value);
            j.set("angle_deg", s.angle_deg);
            j.set("goal_deg", s.angle_goal_deg);
            break;
        case ELEMENT_TYPE_ICON:
            set_variable(j, "variable", "variable_name", "unit", reinterpret_cast<const ELEMENT_ICON*>(e)->source_var.id);
            j.set("value", s.value);
            j.set("state", s.icon_state);
            j.set("has_bitmap", s.icon_has_bitmap);
            break;
        case ELEMENT_TYPE_SLIDER: {
            auto* slider = reinterpret_cast<const ELEMENT_SLIDER*>(e);
            set_variable(j, "variable_x", "variable_x_name", "unit_x", slider->source_var_x.id);
            set_variable(j, "variable_y", "variable_y_name", "unit_y", slider->source_var_y.id);
            j.set("value", s.value);
            j.set("value_y", s.value_y);
            Json off = Json::array();
            off.push(s.offset_x);
            off.push(s.offset_y);
            j.set("offset", off);
            break;
        }
        case ELEMENT_TYPE_STRING: {
            Json tokens = Json::array(), names = Json::array();
            // Entries with id 0 are listed as well, so that position i means the same entry in
            // "variables" and "variable_names". The text description drops the zeros later.
            for (const MODULE_VAR& v : reinterpret_cast<const ELEMENT_STRING*>(e)->source_var) {
                tokens.push(v.id);
                names.push(variable_name_json(v.id));
            }
            j.set("variables", tokens);
            j.set("variable_names", names);
            j.set("value", s.value);
            j.set("text", s.text);
            // A negative first position means no highlight. The key is set to null then, so every
            // string element has it.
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

// The warnings are those of the whole panel: only_window narrows the state but not this list.
Json describe_state_with_warnings(const Panel& panel, int only_window) {
    Json state = describe_panel_state(panel, only_window);
    Json list = Json::array();
    for (const Diagnostic& d : panel.diagnostics()) list.push(describe_diagnostic(d));
    state.set("warnings", list);
    return state;
}

// only_window is a position in panel.windows(), not the NN of a section; a negative value takes
// all. It narrows "gauges" and "missing", while windows, virtual cockpits, failures and variables
// are listed in full.
Json describe_panel_state(const Panel& panel, int only_window) {
    Json j = Json::object();
    Json windows = Json::array();
    Json vcockpits = Json::array();
    Json screen = Json::object();
    screen.set("width", panel.screen().width);
    screen.set("height", panel.screen().height);
    j.set("screen", screen);
    for (size_t i = 0; i < panel.windows().size(); ++i) {
        const PanelWindow& w = panel.windows()[i];
        // Virtual cockpits share the panel's window list but get a list of their own here with
        // fewer keys; the continue keeps them out of "windows".
        if (w.vcockpit()) {
            Json vj = Json::object();
            vj.set("number", w.number);
            vj.set("width", w.width);
            vj.set("height", w.height);
            Json background = Json::array();
            // The cast makes each colour byte go in as a plain integer, 0 to 255.
            for (uint8_t c : w.config.background) background.push(static_cast<int>(c));
            vj.set("background", background);
            vcockpits.push(vj);
            continue;
        }
        Json wj = Json::object();
        wj.set("number", w.number);
        wj.set("title", w.config.title);
        wj.set("ident", w.ident);
        wj.set("visible", w.visible);
        wj.set("width", w.width);
        wj.set("height", w.height);
        // i runs over all sections, virtual cockpits included, so it can be compared with
        // main_window(). A position in the "windows" list could not, once a virtual cockpit stands
        // before the main window.
        wj.set("main", static_cast<int>(i) == panel.main_window());
        wj.set("box", describe_box(w.origin.x, w.origin.y, w.width, w.height));  // on the screen
        windows.push(wj);
    }
    // Every list is there, empty where the file has none, so that a reader
    // finds the same keys in every state.
    j.set("windows", windows);
    j.set("vcockpits", vcockpits);
    j.set("selection", panel.source().selection());
    j.set("selection_name", sequence_name_json(panel.source().selection()));
    Json failures = Json::array(), failure_names = Json::array();
    // Both lists grow in the same pass, so a key and its name share a position.
    for (int key : panel.source().failures()) {
        failures.push(key);
        failure_names.push(failure_name_json(key));
    }
    j.set("failures", failures);
    j.set("failure_names", failure_names);
    // Every variable the host gives meaning to, by name, as the source has it
    // now (the model, a replayed flight or the simulator).
    Json variables = Json::object();
    // Keyed by name, not token; the text description looks the values up by the same names from
    // host_variables().
    for (const HostVariable& v : host_variables()) variables.set(v.name, panel.source().get(v.token));
    j.set("variables", variables);
    Json gauges = Json::array();
    for (const auto& g : panel.instances()) {
        // describe_panel_state_text repeats this test to pair instances with entries, so the two
        // must stay alike.
        if (only_window >= 0 && g->window != only_window) continue;
        Json gj = Json::object();
        set_section(&gj, panel.windows()[g->window]);
        gj.set("gauge", g->name);
        gj.set("line", g->placement.line);
        gj.set("box", describe_box(g->px, g->py, g->pw, g->ph));
        // An empty parameter becomes null. Otherwise the string is built up to the first zero
        // byte, so the stored characters must end in one.
        gj.set("parameter", g->parameter.empty() ? Json(nullptr) : Json(std::string(g->parameter.data())));
        gj.set("updates", g->updates);
        Json elements = Json::array();
        // Pushed in the order of g->elements, with no element left out; the text description pairs
        // them by index.
        for (const ElementState& s : g->elements) elements.push(describe_element_state(s));
        gj.set("elements", elements);
        gauges.push(gj);
    }
    j.set("gauges", gauges);
    // The gauges the load skipped.
    Json missing = Json::array();
    // Skipped gauges are no instances, so they have a list of their own, with the reason in place
    // of parameter and elements.
    for (const SkippedGauge& s : panel.skipped()) {
        if (only_window >= 0 && s.window != only_window) continue;
        Json mj = Json::object();
        set_section(&mj, panel.windows()[s.window]);
        mj.set("gauge", s.name);
        mj.set("line", s.placement.line);
        mj.set("box", describe_box(s.px, s.py, s.pw, s.ph));
        mj.set("why", s.why);
        mj.set("label", s.label);  // what its placeholder says: "missing", "HTML gauge"
        missing.push(mj);
    }
    j.set("missing", missing);
    return j;
}

std::string describe_panel_state_text(const Panel& panel, int only_window) {
    const Json state = describe_panel_state(panel, only_window);
    const int selection = static_cast<int>(state.find("selection")->as_int());
    // Selection 0 is written as a bare 0, since there is no sequence to label.
    std::string out = "selection " + (selection == 0 ? std::string("0") : sequence_label(selection)) + ", failures";
    const Json& failures = *state.find("failures");
    if (failures.size() == 0) out += " none";
    for (size_t i = 0; i < failures.size(); ++i)
        out += (i == 0 ? " " : ", ") + failure_label(static_cast<int>(failures[i].as_int()));
    out += "\n";
    const Json& variables = *state.find("variables");
    out += "variables";
    // The first variable is told by its address: it gets a space before it, the others a comma.
    // This works because v is a reference into the list that host_variables() returns, so the loop
    // must not copy its elements.
    for (const HostVariable& v : host_variables())
        out += std::string(&v == &host_variables().front() ? " " : ", ") + v.name + " " +
               format_double(variables.find(v.name)->as_double());
    out += "\n";
    for (const Json& w : state.find("windows")->items()) {
        const std::string& title = w.find("title")->as_string();
        out += window_label(static_cast<int>(w.find("number")->as_int())) + " " + (title.empty() ? "(no title)" : title) +
               ", ident " + std::to_string(w.find("ident")->as_int()) + ", " + std::to_string(w.find("width")->as_int()) +
               "x" + std::to_string(w.find("height")->as_int()) + ", " + (w.find("visible")->as_bool() ? "open" : "closed") +
               "\n";
    }
    if (const Json* vcockpits = state.find("vcockpits"))
        for (const Json& v : vcockpits->items()) {
            // Three entries are read by position, so the background must have at least that many.
            const Json& bg = *v.find("background");
            out += window_label(static_cast<int>(v.find("number")->as_int()), "VCockpit") + " virtual cockpit, " +
                   std::to_string(v.find("width")->as_int()) + "x" + std::to_string(v.find("height")->as_int()) +
                   ", background " + std::to_string(bg[0].as_int()) + "," + std::to_string(bg[1].as_int()) + "," +
                   std::to_string(bg[2].as_int()) + "\n";
        }
    // The gauges in the description stand in the panel's order; the depth of
    // each element comes from the tree.
    size_t k = 0;
    // k is the position in the JSON's "gauges" and moves on only for instances that pass the
    // filter. With instances in windows 0, 1, 0 and only_window 0, the first and third are paired
    // with entries 0 and 1.
    for (const auto& g : panel.instances()) {
        if (only_window >= 0 && g->window != only_window) continue;
        const Json& gj = state.find("gauges")->items()[k++];
        const Json& box = *gj.find("box");
        const Json& parameter = *gj.find("parameter");
        out += section_label(gj) + " " + gj.find("gauge")->as_string() + " at " +
               std::to_string(box[0].as_int()) + "," + std::to_string(box[1].as_int()) + " size " +
               std::to_string(box[2].as_int()) + "x" + std::to_string(box[3].as_int()) +
               (parameter.is_null() ? "" : " parameter " + parameter.as_string()) + "\n";
        const Json& elements = *gj.find("elements");
        // Two spaces for each level, after two for the gauge: depth 0 is indented by 2, depth 2 by
        // 6.
        for (size_t i = 0; i < g->elements.size(); ++i)
            out += "  " + std::string(static_cast<size_t>(g->elements[i].depth) * 2, ' ') + element_text(elements[i]) + "\n";
    }
    // Skipped gauges come after all placed ones, whatever their line in the panel file, and are
    // already filtered by only_window.
    if (const Json* missing = state.find("missing"))
        for (const Json& m : missing->items()) {
            const Json& box = *m.find("box");
            out += section_label(m) + " " + m.find("gauge")->as_string() + " at " + std::to_string(box[0].as_int()) + "," +
                   std::to_string(box[1].as_int()) + " size " + std::to_string(box[2].as_int()) + "x" +
                   std::to_string(box[3].as_int()) + " " + m.find("label")->as_string() + ": " +
                   m.find("why")->as_string() + "\n";
        }
    return out;
}

// Reads the lights from the panel's source at the moment of the call, so it belongs after the
// updates whose state is to be drawn. Any value other than 0 counts as on.
RenderOptions render_options_for(const Panel& panel, bool night) {
    RenderOptions options;
    options.night = night;
    options.panel_lights_on = panel.source().get(kVarPanelLights) != 0;
    return options;
}

}  // namespace gh
