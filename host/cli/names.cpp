/*
 * Turns the host's numbers for variables, events, failures, help texts and sequences into labels
 * for people and values for JSON. Each function makes one lookup by number and keeps nothing. An
 * unknown number is no error: a label still shows the number, followed by "(unknown)".
 */
#include "cli/names.h"

#include "panel/sim_state.h"

namespace gh {

std::string variable_label(int token) {
    const HostVariable* v = find_variable(token);
    if (!v) return std::to_string(token) + " (unknown)";
    return std::to_string(token) + " " + v->name + " (" + v->unit + ")";
}

std::string event_label(uint32_t id) {
    const EventRow* row = find_event(id);
    return std::to_string(id) + " " + (row ? event_keyword(*row) : std::string("(unknown)"));
}

std::string failure_label(int key) {
    const char* name = failure_key_name(key);
    return std::to_string(key) + " " + (name ? name : "(unknown)");
}

std::string help_label(int id) {
    // 0 means no help text, so it is answered before the lookup and does not read as unknown.
    if (id == 0) return "0 none";
    const char* text = help_text(id);
    return std::to_string(id) + " " + (text ? text : "(unknown)");
}

std::string sequence_label(int seq) {
    // As in help_label, 0 is the valid "no sequence" and must not reach the lookup.
    if (seq == 0) return "0 none";
    const char* name = sequence_name(seq);
    return std::to_string(seq) + " " + (name ? name : "(unknown)");
}

Json variable_name_json(int token) {
    const HostVariable* v = find_variable(token);
    return v ? Json(v->name) : Json(nullptr);
}

// Sets all three keys even for an unknown token, with null for name and unit, so a reader of the
// JSON finds the same keys in either case.
void set_variable(Json& j, const std::string& key, const std::string& name_key, const std::string& unit_key,
                  int token) {
    const HostVariable* v = find_variable(token);
    j.set(key, token);
    j.set(name_key, v ? Json(v->name) : Json(nullptr));
    j.set(unit_key, v ? Json(v->unit) : Json(nullptr));
}

Json event_name_json(uint32_t id) {
    const EventRow* row = find_event(id);
    return row ? Json(event_keyword(*row)) : Json(nullptr);
}

Json failure_name_json(int key) { return Json(failure_key_name(key)); }
Json help_text_json(int id) { return Json(help_text(id)); }
Json sequence_name_json(int seq) { return Json(sequence_name(seq)); }

}  // namespace gh
