/*
 * Reads a loaded module's tables and structures into JSON, and lays such JSON out as indented
 * text. A module's description holds one per gauge, and each gauge's holds its element trees and
 * its mouse list. Element trees are built by a walk that closes an element once its last child has
 * been read. Callbacks and routines appear as present or absent, or as a comparison, never as
 * addresses. Lists taken from the module are cut at a fixed length, so a list whose end is not
 * found still stops. The text form works on the finished JSON alone and knows nothing of gauges.
 */
#include "describe/inspect.h"

#include <cstring>
#include <set>

#include "describe/host_numbers.h"
#include "module/element_tree.h"
#include "panel/mouse.h"

namespace gh {
namespace {

constexpr int kMaxDepth = kMaxElementDepth;  // inspect notes a deeper tree
constexpr int kMaxListLength = 256;  // failure, highlight and mouse lists are short

Json point(const PIXPOINT& p) {
    Json j = Json::array();
    j.push(p.x);
    j.push(p.y);
    return j;
}

// Null and empty are kept apart: no list gives JSON null, while a list that starts with its end
// entry gives []. The entry with key 0 ends the list and is not shown. A list that reaches
// kMaxListLength is cut there without a note.
Json failure_list(const FAILURE_RECORD* list) {
    if (!list) return nullptr;
    Json j = Json::array();
    for (int i = 0; i < kMaxListLength && list[i].key != 0; ++i) {
        Json entry = Json::object();
        entry.set("key", list[i].key);
        entry.set("key_name", failure_name_json(list[i].key));
        entry.set("action", failure_action_name(list[i].action));
        j.push(std::move(entry));
    }
    return j;
}

// Ends at seq_id 0, with the same difference between null and [] as failure_list.
Json highlight_list(const SEQ_REC* list) {
    if (!list) return nullptr;
    Json j = Json::array();
    for (int i = 0; i < kMaxListLength && list[i].seq_id != 0; ++i) {
        Json entry = Json::object();
        entry.set("seq_id", list[i].seq_id);
        entry.set("seq_name", sequence_name_json(list[i].seq_id));
        entry.set("first_char", list[i].first_char);
        entry.set("last_char", list[i].last_char);
        j.push(std::move(entry));
    }
    return j;
}

// The length comes from `size`, not from an end entry, and a null table gives [] rather than null.
// The caller also shows the size as declared, so a table of 300 points appears as "table_size" 300
// with 256 entries under "table".
Json calibration(const NONLINEARITY* table, UINT32 size) {
    Json j = Json::array();
    for (UINT32 i = 0; table && i < size && i < static_cast<UINT32>(kMaxListLength); ++i) {
        Json entry = Json::object();
        entry.set("pt", point(table[i].pt));
        entry.set("value", table[i].value);
        entry.set("degrees", table[i].degrees);
        j.push(std::move(entry));
    }
    return j;
}

// The id is held in 64 bits so that a negative one can be seen and reported as absent. Cast first,
// -1 would be looked up as 4294967295.
Json bitmap_ref(const Module& module, int64_t id) {
    Json j = Json::object();
    j.set("bitmap", id);
    j.set("present", id >= 0 && module.bitmap(static_cast<uint32_t>(id)) != nullptr);
    return j;
}

// The element's own fields, its children aside.
Json describe_element(const Module& module, const GAUGEHDR& gauge, const ELEMENT_HEADER* e) {
    Json j = Json::object();
    j.set("kind", element_kind_name(e->element_type));
    j.set("resource_id", e->resource_id);
    j.set("position", point(e->position));
    j.set("ofs", point(e->ofs));
    j.set("image_flags", Json::hex(static_cast<uint32_t>(e->image_flags), 4));
    // False when the element points back to some other gauge header than the one being described.
    j.set("own_gauge", e->gauge_header == &gauge);
    j.set("failures", failure_list(e->failure_systems));
    // element_type alone decides which structure the header is read as, so each cast must stay
    // under its own case. The kinds without a case show only the common fields and, below, their
    // bitmap.
    switch (e->element_type) {
        case ELEMENT_TYPE_NEEDLE: {
            auto* n = reinterpret_cast<const ELEMENT_NEEDLE*>(e);
            set_variable(j, "variable", "variable_name", "unit", n->source_var.id);
            // Only whether there is a callback is shown; its address would change between loads
            // and make two descriptions differ.
            j.set("update_cb", n->update_cb != nullptr);
            j.set("max_degrees_per_tick", n->max_degrees_per_tick);
            j.set("table_size", n->nonlinearity_table_size);
            j.set("table", calibration(n->nonlinearity_table, n->nonlinearity_table_size));
            break;
        }
        case ELEMENT_TYPE_STRING: {
            auto* s = reinterpret_cast<const ELEMENT_STRING*>(e);
            Json vars = Json::array();
            Json names = Json::array();
            // The two lists run in step: the name at an index belongs to the variable at the same
            // index. The loop covers the whole fixed array, so slots the string does not use are
            // listed as well.
            for (const MODULE_VAR& v : s->source_var) {
                vars.push(v.id);
                names.push(variable_name_json(v.id));
            }
            j.set("variables", std::move(vars));
            j.set("variable_names", std::move(names));
            j.set("update_cb", s->update_cb != nullptr);
            j.set("box_size", point(s->box_size));
            j.set("num_chars", s->num_chars);
            j.set("fore_color", Json::hex(s->fore_color, 8));
            j.set("back_color", Json::hex(s->back_color, 8));
            j.set("hilite_color", Json::hex(s->hilite_color, 8));
            // A name that fills the whole array has no terminating zero, so the length is bounded
            // by the array's size.
            j.set("font_name", std::string(s->font_name, strnlen(s->font_name, sizeof s->font_name)));
            j.set("font_weight", s->font_weight);
            j.set("font_charset", s->font_charset);
            j.set("draw_text_flags", Json::hex(s->draw_text_flags, 2));
            j.set("char_height", s->char_height);
            j.set("hilite_list", highlight_list(s->hilite_list));
            break;
        }
        case ELEMENT_TYPE_SLIDER: {
            auto* s = reinterpret_cast<const ELEMENT_SLIDER*>(e);
            // The two axes need keys of their own, since a second "variable" would clash with the
            // first. "update_cb" is one answer for both: true if either axis has a callback.
            set_variable(j, "variable_x", "variable_x_name", "unit_x", s->source_var_x.id);
            j.set("scale_x", s->scale_x);
            set_variable(j, "variable_y", "variable_y_name", "unit_y", s->source_var_y.id);
            j.set("scale_y", s->scale_y);
            j.set("update_cb", s->update_x_cb != nullptr || s->update_y_cb != nullptr);
            break;
        }
        case ELEMENT_TYPE_ICON: {
            auto* i = reinterpret_cast<const ELEMENT_ICON*>(e);
            set_variable(j, "variable", "variable_name", "unit", i->source_var.id);
            j.set("update_cb", i->update_cb != nullptr);
            j.set("switch_type", i->switch_type);
            j.set("num_icons", i->num_icons);
            Json states = Json::array();
            // State k uses the bitmap numbered resource_id + k: with resource_id 100 and three
            // icons, the states are 100, 101 and 102. A count of zero or less gives an empty list,
            // and a large one is cut, though "num_icons" still shows the count as declared.
            for (int k = 0; k < i->num_icons && k < kMaxListLength; ++k) states.push(bitmap_ref(module, e->resource_id + k));
            j.set("states", std::move(states));
            break;
        }
        default:
            break;
    }
    // An icon has already reported a bitmap for each state, and a string gets no bitmap key at
    // all.
    if (e->element_type != ELEMENT_TYPE_STRING && e->element_type != ELEMENT_TYPE_ICON)
        j.set("bitmap_present", module.bitmap(static_cast<uint32_t>(e->resource_id)) != nullptr);
    return j;
}

// The tree under `root`, each element with its children; below kMaxDepth
// levels a note stands in for the children.
Json describe_tree(const Module& module, const GAUGEHDR& gauge, PELEMENT_HEADER root) {
    // An element whose children are still being read. They are gathered beside it and put in when
    // it is closed, which makes "children" its last key, there even when the list is empty.
    struct Open {
        Json element;
        Json children = Json::array();
    };
    std::vector<Open> open;  // the element being read at each depth, the root first
    Json tree;
    // Takes the deepest open element, gives it its children and hands it to its parent, or makes
    // it the result if it has none. It is moved out before pop_back destroys its slot, and after
    // the pop back() is the parent.
    auto close_one = [&] {
        Open done = std::move(open.back());
        open.pop_back();
        done.element.set("children", std::move(done.children));
        if (open.empty())
            tree = std::move(done.element);
        else
            open.back().children.push(std::move(done.element));
    };
    // The walk gives each element with its depth, and on arrival everything open at that depth or
    // below is finished. For a root with children A and B: A opens at depth 1; at B two are open,
    // so A is closed into the root before B opens. After the walk, B and then the root are closed.
    // So `open` holds exactly the path from the root to the current element.
    for_each_element(root, [&](PELEMENT_HEADER e, int depth) {
        while (static_cast<int>(open.size()) > depth) close_one();
        open.push_back({describe_element(module, gauge, e)});
        // Depths count from 0, so the last level described is kMaxDepth - 1. An element there gets
        // the note only if it really has a child; a leaf at that level keeps an empty list. Skip
        // then keeps the walk out of the children the note stands for.
        if (depth + 1 >= kMaxDepth && e->next_element && e->next_element[0]) {
            open.back().children.push("(tree deeper than " + std::to_string(kMaxDepth) + " levels)");
            return ElementWalk::Skip;
        }
        return ElementWalk::Descend;
    });
    while (!open.empty()) close_one();
    return tree;
}

// A gauge without a mouse list gives null, not [].
Json mouse_list(const MOUSERECT* list) {
    Json j = Json::array();
    if (!list) return nullptr;
    for (int i = 0; i < kMaxListLength; ++i) {
        const MOUSERECT& r = list[i];
        Json entry = Json::object();
        entry.set("type", mouse_rect_type_name(r.rect_type));
        Json box = Json::array();
        box.push(r.relative_box.x);
        box.push(r.relative_box.y);
        box.push(r.relative_box.size_x);
        box.push(r.relative_box.size_y);
        entry.set("box", std::move(box));
        entry.set("cursor", r.cursor);
        entry.set("cursor_name", cursor_name(r.cursor));
        entry.set("help_id", r.help_id);
        entry.set("help", help_text_json(r.help_id));
        entry.set("mouse_flags", Json::hex(static_cast<uint32_t>(r.mouse_flags), 8));
        entry.set("event_id", r.event_id);
        // Looked up by the unsigned form of the id, as event ids are 32-bit unsigned; an id the
        // host does not know gives a null name.
        entry.set("event_name", event_name_json(static_cast<uint32_t>(r.event_id)));
        entry.set("mouse_function", r.mouse_function != nullptr);
        j.push(std::move(entry));
        // The test comes after the push, so the end entry is itself part of the output, unlike in
        // the failure and highlight lists. A last entry that is not "EOL" means the list was cut
        // at kMaxListLength.
        if (r.rect_type == MOUSE_RECT_EOL) break;
    }
    return j;
}

}  // namespace

// A type outside the list becomes "unknown" and its number is not shown anywhere else in the
// element's description.
const char* element_kind_name(ENUM t) {
    switch (t) {
        case ELEMENT_TYPE_STATIC_IMAGE: return "static_image";
        case ELEMENT_TYPE_NEEDLE: return "needle";
        case ELEMENT_TYPE_STRING: return "string";
        case ELEMENT_TYPE_SLIDER: return "slider";
        case ELEMENT_TYPE_ICON: return "icon";
        case ELEMENT_TYPE_MOVING_IMAGE: return "moving_image";
        case ELEMENT_TYPE_SPRITE: return "sprite";
        default: return "unknown";
    }
}

const char* mouse_rect_type_name(ENUM t) {
    switch (t) {
        case MOUSE_RECT_EOL: return "EOL";
        case MOUSE_RECT_PARENT: return "PARENT";
        case MOUSE_RECT_CHILD: return "CHILD";
        case MOUSE_RECT_END_PARENT: return "END_PARENT";
        case MOUSE_RECT_USER: return "USER";
        default: return "unknown";
    }
}

// Maps the action to the end of its constant's name; a value not listed gives "unknown", so the
// entry is still shown.
const char* failure_action_name(ENUM a) {
    switch (a) {
        case FAIL_ACTION_NONE: return "NONE";
        case FAIL_ACTION_FREEZE: return "FREEZE";
        case FAIL_ACTION_ZERO: return "ZERO";
        case FAIL_ACTION_NO_DRAW: return "NO_DRAW";
        case FAIL_ACTION_COVER: return "COVER";
        default: return "unknown";
    }
}

// "routines" is "standard" only if all seven routines are set and equal those of the module's
// first gauge. The first gauge is compared with itself, so for it, and for a module with one
// gauge, the word says only that none of the seven is null. One routine that differs or is null is
// enough for "differ".
Json describe_gauge(const Module& module, const GAUGEHDR& g) {
    const GAUGEHDR* first = module.gauges().empty() ? nullptr : module.gauges().front();
    Json j = Json::object();
    j.set("name", g.gauge_name);
    j.set("version", g.gauge_header_version);
    j.set("size_x_mm", g.size_x_mm);
    // Routines are compared, not printed: their addresses differ from one load to the next.
    bool standard = first && g.query_routine == first->query_routine && g.install_routine == first->install_routine &&
                    g.initialize_routine == first->initialize_routine && g.update_routine == first->update_routine &&
                    g.generate_routine == first->generate_routine && g.draw_routine == first->draw_routine &&
                    g.kill_routine == first->kill_routine && g.query_routine && g.install_routine &&
                    g.initialize_routine && g.update_routine && g.generate_routine && g.draw_routine && g.kill_routine;
    j.set("routines", standard ? "standard" : "differ");
    j.set("gauge_callback", g.gauge_callback != nullptr);
    j.set("user_data", g.user_data);
    j.set("parameters", g.parameters);
    j.set("usage", g.usage);
    Json roots = Json::array();
    // The list of roots ends at a null pointer, and a gauge without a list gets an empty
    // "elements".
    for (int k = 0; g.elements_list && k < kMaxListLength && g.elements_list[k]; ++k)
        roots.push(describe_tree(module, g, g.elements_list[k]));
    j.set("elements", std::move(roots));
    j.set("mouse", mouse_list(g.mouse_rect));
    return j;
}

Json describe_module(const Module& module) {
    Json j = Json::object();
    j.set("module", module.name());
    // The linkage is read at once and without a test, so the module passed in must have one.
    const GAUGESLINKAGE* l = module.linkage();
    Json linkage = Json::object();
    linkage.set("ModuleID", Json::hex(static_cast<uint32_t>(l->ModuleID), 2));
    linkage.set("ModuleInit", l->ModuleInit != nullptr);
    linkage.set("ModuleDeinit", l->ModuleDeinit != nullptr);
    linkage.set("ModuleFlags", l->ModuleFlags);
    linkage.set("ModuleStatus", l->ModuleStatus);
    linkage.set("ModuleVersion", l->ModuleVersion);
    j.set("linkage", std::move(linkage));
    Json names = Json::array();
    // The names come in the table's order, which is also the order of "gauges" below, so an index
    // means the same gauge in both.
    for (GAUGEHDR* g : module.gauges()) names.push(g->gauge_name);
    j.set("gauge_table", std::move(names));
    Json gauges = Json::array();
    for (GAUGEHDR* g : module.gauges()) gauges.push(describe_gauge(module, *g));
    j.set("gauges", std::move(gauges));
    Json bitmaps = Json::array();
    for (const ModuleBitmap& b : module.bitmaps()) {
        Json entry = Json::object();
        entry.set("id", b.id);
        entry.set("width", b.width);
        entry.set("height", b.height);
        entry.set("bits_per_pixel", b.bits_per_pixel);
        entry.set("palette_entries", b.palette_entries);
        entry.set("language", Json::hex(b.language, 4));
        bitmaps.push(std::move(entry));
    }
    j.set("bitmaps", std::move(bitmaps));
    if (module.has_version()) {
        const VersionInfo& v = module.version();
        auto four = [](const uint16_t* p) {
            return std::to_string(p[0]) + "." + std::to_string(p[1]) + "." + std::to_string(p[2]) + "." +
                   std::to_string(p[3]);
        };
        Json version = Json::object();
        version.set("file_version", four(v.file_version));
        version.set("product_version", four(v.product_version));
        version.set("file_flags_mask", Json::hex(v.flags_mask, 2));
        version.set("file_flags", Json::hex(v.flags, 2));
        version.set("file_os", Json::hex(v.os, 5));
        version.set("file_type", v.type);
        version.set("file_subtype", v.subtype);
        version.set("file_date", static_cast<unsigned long long>(v.date));
        version.set("string_block", v.string_block);
        Json strings = Json::object();
        for (const auto& [key, value] : v.strings) strings.set(key, value);
        version.set("strings", std::move(strings));
        Json translations = Json::array();
        // Each translation is a pair, the language in hex and then the code page as a plain
        // number.
        for (const auto& [language, code_page] : v.translations) {
            Json t = Json::array();
            t.push(Json::hex(language, 4));
            t.push(code_page);
            translations.push(std::move(t));
        }
        version.set("translations", std::move(translations));
        j.set("version", std::move(version));
    } else {
        // The key is set in either case, so a module without version data shows null and not a
        // missing key.
        j.set("version", nullptr);
    }
    return j;
}

namespace {
void text_to(std::string& out, const Json& v, int depth, const std::string& key);

// Strings are written bare, without the quotes and escapes JSON would give them; other values are
// written as JSON.
std::string scalar(const Json& v) {
    if (v.kind() == Json::Kind::String) return v.as_string();
    return v.dump(-1);
}

// True for what fits on one line: a plain value, or an array with no array or object in it. A
// position such as [10, 20] stays on one line, and so does an empty array. An object never does,
// even an empty one.
bool is_scalar(const Json& v) {
    if (v.kind() == Json::Kind::Object) return false;
    if (v.kind() == Json::Kind::Array) {
        for (const Json& item : v.items())
            if (item.kind() == Json::Kind::Array || item.kind() == Json::Kind::Object) return false;
    }
    return true;
}

// Writes one value and calls itself for what is inside, two spaces deeper per level. {"a": {"b":
// 1}} gives "a:" and under it "  b: 1". Items of a list that needs several lines have no key, so
// they get "- 0", "- 1" and so on in its place.
void text_to(std::string& out, const Json& v, int depth, const std::string& key) {
    std::string pad(static_cast<size_t>(depth * 2), ' ');
    if (is_scalar(v)) {
        // An array is dumped whole, so strings inside it keep their quotes, while a string on its
        // own goes through scalar and loses them.
        out += pad + key + (key.empty() ? "" : ": ") + (v.kind() == Json::Kind::Array ? v.dump(-1) : scalar(v)) + "\n";
        return;
    }
    if (!key.empty()) out += pad + key + ":\n";
    // Without a key no heading line was written, so the contents stay at this depth; otherwise the
    // whole text would be indented under nothing.
    int inner = key.empty() ? depth : depth + 1;
    if (v.kind() == Json::Kind::Object) {
        for (const auto& [k, member] : v.members()) text_to(out, member, inner, k);
    } else {
        for (size_t i = 0; i < v.size(); ++i) text_to(out, v[i], inner, "- " + std::to_string(i));
    }
}
}  // namespace

// The empty key marks the outermost value, which has no name: its members start at the left
// margin.
std::string describe_as_text(const Json& value) {
    std::string out;
    text_to(out, value, 0, "");
    return out;
}

}  // namespace gh
