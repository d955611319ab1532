/*
 * Turns a panel and the host's tables into the JSON the preview page works from, in two steps. The
 * constructor walks the placed gauges' records, gathers the tokens they read in tokens_ and leaves
 * the finished object in description_. add_live later reads the panel as it stands at that moment
 * and writes into the caller's object, taking nothing from the constructor but tokens_. The live
 * values are therefore keyed by the same tokens the description lists, with the panel lights added
 * on both sides.
 */
#include "describe/page_view.h"

#include <algorithm>

#include "describe/describe.h"
#include "describe/host_numbers.h"
#include "panel/gauge_uses.h"
#include "sim/sim_state.h"

namespace gh {
namespace {

// Null marks a bit that has no word here; the loop that writes a click box's flags relies on it to
// leave such bits out.
const char* kind_of_flag(uint32_t bit) {
    switch (bit) {
        case MOUSE_LEFTSINGLE: return "leftsingle";
        case MOUSE_LEFTDRAG: return "leftdrag";
        case MOUSE_LEFTRELEASE: return "leftrelease";
        case MOUSE_DOWN_REPEAT: return "down_repeat";
        case MOUSE_MOVE: return "move";
        default: return nullptr;
    }
}

Json pair_json(int a, int b) {
    Json j = Json::array();
    j.push(a);
    j.push(b);
    return j;
}

// A negative id has to be stopped before the cast, since -1 would turn into resource number
// 4294967295. The callers must take null as "no bitmap".
const ModuleBitmap* bitmap_of(const GaugeInstance& g, ID id) {
    return id >= 0 ? g.module->bitmap(static_cast<uint32_t>(id)) : nullptr;
}

}  // namespace

PageView::PageView(const Panel* panel_or_null, uint64_t generation, const std::string& panel_path) {
    Json j = Json::object();
    j.set("generation", generation);
    j.set("panel", panel_path);
    // Without a panel the object ends here: the page finds the generation and the path, but none
    // of the keys set below, and tokens_ stays empty.
    if (!panel_or_null) {
        description_ = std::move(j);
        return;
    }
    const Panel& panel = *panel_or_null;
    // What each placed gauge's records name, read once.
    std::vector<GaugeUses> uses;
    // uses grows in step with panel.instances(), so uses[i] belongs to instance i; the lists of
    // readers below depend on that. A token is kept where it first appears: gauges that read 5, 7
    // and then 7, 3 leave 5, 7, 3 in tokens_.
    for (const auto& g : panel.instances()) {
        uses.push_back(gauge_uses(*g->header));
        for (int t : uses.back().variables)
            if (std::find(tokens_.begin(), tokens_.end(), t) == tokens_.end()) tokens_.push_back(t);
    }
    Json screen = Json::object();
    screen.set("width", panel.screen().width);
    screen.set("height", panel.screen().height);
    screen.set("given", panel.screen_given().has_value());
    j.set("screen", screen);

    // The 2D windows; the sections of the virtual cockpit are no windows of the screen.
    Json windows = Json::array();
    // i has to stay the position in the panel's full window list, because screen_origin and
    // main_window count the virtual cockpit's sections too. That is why they are skipped inside
    // the loop and not filtered out before it.
    for (size_t i = 0; i < panel.windows().size(); ++i) {
        const PanelWindow& w = panel.windows()[i];
        if (w.vcockpit()) continue;
        PIXPOINT o = panel.screen_origin(static_cast<int>(i));
        Json wj = Json::object();
        wj.set("number", w.number);
        wj.set("section", w.config.label());
        wj.set("ident", w.ident);
        wj.set("title", w.config.title);
        wj.set("main", static_cast<int>(i) == panel.main_window());
        wj.set("box", describe_box(o.x, o.y, w.width, w.height));
        windows.push(wj);
    }
    j.set("windows", windows);

    // Variables the placed gauges read, in the order of the host's table,
    // then any the host gives no meaning.
    const std::vector<int>& tokens = tokens_;
    std::vector<int> ordered;
    // The outer loop over the host's table sets the order: with rows 1, 2, 3 and tokens 3, 1 the
    // result is 1, 3. The second loop then appends the tokens without a row, in the order they
    // were gathered.
    for (const HostVariable& v : host_variables())
        for (int t : tokens)
            if (t == v.token) ordered.push_back(t);
    for (int t : tokens)
        if (!find_variable(t)) ordered.push_back(t);
    // The page has a switch for the panel lights whatever the gauges read, so their variable needs
    // a row here. If no gauge reads it, its read_by list comes out empty.
    if (std::find(ordered.begin(), ordered.end(), static_cast<int>(kVarPanelLights)) == ordered.end())
        ordered.push_back(kVarPanelLights);
    Json variables = Json::array();
    for (int token : ordered) {
        const HostVariable* v = find_variable(token);
        Json vj = Json::object();
        vj.set("token", token);
        // A token without a row is named after its number, such as token_900. That text is a
        // temporary which lives to the end of this statement, so the pointer to it must not be
        // kept any longer.
        vj.set("name", v ? v->name : ("token_" + std::to_string(token)).c_str());
        vj.set("unit", v ? v->unit : "");
        vj.set("meaning", v ? v->meaning : "a variable this host gives no meaning (reads 0 until set)");
        // A token the host gives no meaning: 0 to 100 in any step.
        vj.set("low", v ? v->low : 0);
        vj.set("high", v ? v->high : 100);
        vj.set("step", v ? v->step : 0);
        Json readers = Json::array();
        for (size_t i = 0; i < uses.size(); ++i)
            if (std::find(uses[i].variables.begin(), uses[i].variables.end(), token) != uses[i].variables.end())
                readers.push(panel.instances()[i]->name);
        vj.set("read_by", readers);
        variables.push(vj);
    }
    j.set("variables", variables);
    // What the page's own controls stand for: the variable of its panel
    // lights switch, and the CSS cursor of each cursor a mouse box names.
    j.set("panel_lights_token", kVarPanelLights);
    Json cursors = Json::object();
    for (const CursorRow& c : cursor_rows()) {
        Json cj = Json::object();
        cj.set("css", c.css);
        cj.set("pressed", c.css_pressed);
        cursors.set(c.name, cj);
    }
    j.set("cursors", cursors);
    // And what the page spells out: the updates of a second, the names of
    // position=, and the keys the editor's form offers for a 2D window (its
    // title first) and for a section of the virtual cockpit.
    j.set("updates_per_second", kUpdatesPerSecond);
    Json positions = Json::array();
    for (const char* name : kWindowPositions) positions.push(name);
    j.set("window_positions", positions);
    Json window_keys = Json::object();
    // A row's offered is a mask, so a key offered for both kinds of section lands in both lists.
    // The title is no match from the rows: it is put in by hand, ahead of them, for the 2D window
    // alone.
    for (bool vcockpit : {false, true}) {
        Json keys = Json::array();
        if (!vcockpit) keys.push("title");
        for (const PanelKeyRow& row : panel_keys())
            if (row.offered & (vcockpit ? kVCockpitSection : kWindowSection)) keys.push(row.name);
        window_keys.set(vcockpit ? "vcockpit" : "window", keys);
    }
    j.set("window_keys", window_keys);

    // Failure keys: the host's, then any other an element names.
    std::vector<int> keys;
    // The host's keys come first and in its own order; a key that just an element names follows
    // once, and is shown below as key_ and its number if the host has no name for it.
    for (const FailureKeyName& f : failure_key_names()) keys.push_back(f.key);
    for (const GaugeUses& u : uses)
        for (int key : u.failure_keys)
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    Json failures = Json::array();
    for (int key : keys) {
        Json fj = Json::object();
        fj.set("key", key);
        const char* name = failure_key_name(key);
        fj.set("name", name ? name : ("key_" + std::to_string(key)).c_str());
        Json acts = Json::array();
        // Asks the elements of all placed gauges who names this key. A failure list may be null
        // and otherwise ends at the entry with key 0, so a list without that end would be read
        // past its last record.
        for (const auto& g : panel.instances())
            for (const ElementState& e : g->elements)
                for (const FAILURE_RECORD* f = e.element->failure_systems; f && f->key != 0; ++f)
                    if (f->key == key) acts.push(g->name + " " + element_ref(e));
        fj.set("acts_on", acts);
        failures.push(fj);
    }
    j.set("failures", failures);

    Json selections = Json::array();
    // 0 stands for nothing selected and is put in front by hand, so that the page can offer it
    // along with the sequences of the cycle.
    selections.push(0);
    for (int seq : selection_cycle()) selections.push(seq);
    j.set("selections", selections);

    Json events = Json::array();
    for (const EventRow& row : event_table()) {
        Json ej = Json::object();
        ej.set("id", row.id);
        ej.set("name", row.name);
        events.push(ej);
    }
    j.set("events", events);

    Json gauges = Json::array();
    // Two measures meet in this object. The box is in screen pixels, the window's origin plus the
    // gauge's place in it, while regions, children, needles and elements stay in gauge pixels. The
    // page gets from one to the other through native: a box 200 wide with a native width of 100
    // means a scale of 2.
    for (size_t index = 0; index < panel.instances().size(); ++index) {
        const GaugeInstance& g = *panel.instances()[index];
        PIXPOINT o = panel.screen_origin(g.window);
        Json gj = Json::object();
        gj.set("index", static_cast<uint64_t>(index));
        gj.set("name", g.name);
        gj.set("window", panel.windows()[g.window].number);
        gj.set("line", g.placement.line);
        gj.set("box", describe_box(o.x + g.px, o.y + g.py, g.pw, g.ph));  // screen pixels
        gj.set("native", pair_json(g.native_w, g.native_h));        // gauge pixels
        Json regions = Json::array();
        for (const MouseRegion& r : g.mouse.regions) {
            Json rj = Json::object();
            rj.set("box", describe_box(r.box.x, r.box.y, r.box.size_x, r.box.size_y));
            rj.set("tooltip", r.help_id);
            rj.set("tooltip_text", r.help_id ? help_text_json(r.help_id) : Json(nullptr));
            rj.set("parent", r.parent);
            regions.push(rj);
        }
        gj.set("regions", regions);
        Json children = Json::array();
        for (const MouseChild& c : g.mouse.children) {
            const MOUSERECT* rect = c.rect;
            // A child acts only inside its region.
            const PIXBOX& rb = g.mouse.regions[static_cast<size_t>(c.region)].box;
            // Cuts the child to its region. A child at x 10 and 50 wide in a region at 0 and 40
            // wide runs from 10 to min(60, 40) = 40, so its active box is 30 wide. Where the two
            // do not meet the difference is negative, and is raised to 0 when the box is written.
            int x0 = std::max(c.box.x, rb.x), y0 = std::max(c.box.y, rb.y);
            int x1 = std::min(c.box.x + c.box.size_x, rb.x + rb.size_x);
            int y1 = std::min(c.box.y + c.box.size_y, rb.y + rb.size_y);
            Json cj = Json::object();
            cj.set("box", describe_box(c.box.x, c.box.y, c.box.size_x, c.box.size_y));
            cj.set("active", describe_box(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)));
            cj.set("region", c.region);
            cj.set("cursor", cursor_name(rect->cursor));
            Json flags = Json::array();
            // The bit doubles from 1 until it is shifted out of the 32 bits and becomes 0, which
            // ends the loop. The words therefore come out from the lowest bit to the highest.
            for (uint32_t bit = 1; bit; bit <<= 1)
                if ((static_cast<uint32_t>(rect->mouse_flags) & bit) && kind_of_flag(bit)) flags.push(kind_of_flag(bit));
            cj.set("flags", flags);
            // Event 0 means that the box sends none. In that case event is null and event_name is
            // not set at all, whereas an event the host does not know has its number and a null
            // name.
            if (rect->event_id != 0) {
                cj.set("event", rect->event_id);
                const EventRow* row = find_event(static_cast<uint32_t>(rect->event_id));
                cj.set("event_name", row ? Json(row->name) : Json(nullptr));
            } else {
                cj.set("event", nullptr);
            }
            cj.set("function", rect->mouse_function != nullptr);
            children.push(cj);
        }
        gj.set("children", children);
        Json needles = Json::array();
        Json elements = Json::array();
        for (const ElementState& s : g.elements) {
            const ELEMENT_HEADER* e = s.element;
            // The type decides which record really starts at this header, so the cast holds good
            // only behind this test. Needles leave the loop early and go to their own list, with
            // their position as the pivot; they have no entry in elements.
            if (e->element_type == ELEMENT_TYPE_NEEDLE) {
                auto* n = reinterpret_cast<const ELEMENT_NEEDLE*>(e);
                Json nj = Json::object();
                nj.set("ref", element_ref(s));
                nj.set("pivot", pair_json(e->position.x, e->position.y));
                Json points = Json::array();
                // A missing table gives no points, and a long one is cut after 64: of 100 points
                // the page gets the first 64.
                for (UINT32 i = 0; n->nonlinearity_table && i < n->nonlinearity_table_size && i < 64; ++i) {
                    const NONLINEARITY& p = n->nonlinearity_table[i];
                    Json pj = Json::object();
                    pj.set("x", p.pt.x);
                    pj.set("y", p.pt.y);
                    pj.set("value", p.value);
                    points.push(pj);
                }
                nj.set("points", points);
                needles.push(nj);
                continue;
            }
            // A string has no bitmap and takes the size of its text box. Other kinds take the
            // bitmap of resource_id, which for an icon is the one of state 0; if the module has
            // none, the box stays 0 by 0.
            int w = 0, h = 0;
            if (e->element_type == ELEMENT_TYPE_STRING) {
                auto* str = reinterpret_cast<const ELEMENT_STRING*>(e);
                w = str->box_size.x;
                h = str->box_size.y;
            } else if (const ModuleBitmap* b = bitmap_of(g, e->resource_id)) {
                w = b->width;
                h = b->height;
            }
            Json ej = Json::object();
            // The element's own index is written out because the array leaves out needles, so a
            // place in the array does not tell which element it is.
            ej.set("index", s.index);
            ej.set("ref", element_ref(s));
            ej.set("box", describe_box(e->position.x, e->position.y, w, h));  // a slider's at offset 0
            elements.push(ej);
        }
        gj.set("needles", needles);
        gj.set("elements", elements);
        gauges.push(gj);
    }
    j.set("gauges", gauges);
    description_ = std::move(j);
}

void PageView::add_live(const Panel& panel, const std::vector<int>& replayed, Json* live) const {
    const SimState& sim = panel.sim();
    Json held = Json::array();
    // A variable the replay drives is named under replayed and kept out of held, even when the
    // simulation counts it among its held ones.
    for (int token : sim.held_tokens())
        if (std::find(replayed.begin(), replayed.end(), token) == replayed.end()) held.push(token);
    live->set("held", held);
    Json replayed_json = Json::array();
    for (int token : replayed) replayed_json.push(token);
    live->set("replayed", replayed_json);
    live->set("pressed", panel.pressed_gauge() ? Json(panel.pressed_gauge()->name) : Json(nullptr));
    live->set("selection", sim.selection());
    Json failures = Json::array();
    for (int key : sim.failures()) failures.push(key);
    live->set("failures", failures);
    Json windows = Json::array();
    for (const PanelWindow& w : panel.windows()) {
        if (w.vcockpit()) continue;
        Json wj = Json::object();
        wj.set("number", w.number);
        wj.set("ident", w.ident);
        wj.set("visible", w.visible);
        windows.push(wj);
    }
    live->set("windows", windows);
    Json variables = Json::object();
    // What the gauges read: the model, or a linked simulator's values.
    const SimSource& source = panel.source();
    for (int token : tokens_) variables.set(std::to_string(token), source.get(token));
    variables.set(std::to_string(kVarPanelLights), source.get(kVarPanelLights));
    live->set("variables", variables);
    const auto& log = sim.event_log();  // only its newest entries are read
    // Start of the newest entries: with 100 events and room for 40 it is 60, so entries 99 down to
    // 60 are written. With 40 or fewer it is 0, and the test before it keeps the unsigned
    // difference from wrapping.
    size_t first = log.size() > static_cast<size_t>(kNewestEvents) ? log.size() - kNewestEvents : 0;
    Json events = Json::array();
    // The comparison is made before the decrement, so the body sees size - 1 down to first and an
    // empty log never enters it. The number written is the place in the whole log counted from 1,
    // so an event keeps it while entries are added behind it.
    for (size_t i = log.size(); i-- > first;) {  // newest first
        const EventRecord& r = log[i];
        Json e = Json::object();
        e.set("number", static_cast<uint64_t>(i + 1));
        e.set("id", r.id);
        e.set("value", r.value);
        e.set("effect", r.effect);
        events.push(e);
    }
    live->set("events", events);
    live->set("event_count", static_cast<uint64_t>(log.size()));
}

}  // namespace gh
