/*
 * Pairs the host's numbers with their names, out to labels and JSON and back in from the text of
 * options. Going out, a table lookup that finds nothing still leaves a usable result: the label
 * says "(unknown)" and the JSON name is null. Coming in, text that reads as an integer is taken as
 * the number without asking whether the tables know it, and other text must match a name. A
 * refused parse returns false and, where the caller gave a place for it, a message with the
 * nearest names.
 */
#include "describe/host_numbers.h"

#include "base/name_match.h"
#include "base/numbers.h"
#include "sim/sim_state.h"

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

// Zero is answered before the lookup, so it reads as "none" rather than as an unknown id.
std::string help_label(int id) {
    if (id == 0) return "0 none";
    const char* text = help_text(id);
    return std::to_string(id) + " " + (text ? text : "(unknown)");
}

std::string sequence_label(int seq) {
    if (seq == 0) return "0 none";
    const char* name = sequence_name(seq);
    return std::to_string(seq) + " " + (name ? name : "(unknown)");
}

Json variable_name_json(int token) {
    const HostVariable* v = find_variable(token);
    return v ? Json(v->name) : Json(nullptr);
}

// The three keys are set whether or not the token is known, so a reader finds the same keys either
// way and tests the name for null.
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

// The lookup's pointer goes straight into Json, so the null for an unknown number depends on Json
// taking a null char pointer as JSON null. Zero has no case of its own here, unlike in the labels.
Json failure_name_json(int key) { return Json(failure_key_name(key)); }
Json help_text_json(int id) { return Json(help_text(id)); }
Json sequence_name_json(int seq) { return Json(sequence_name(seq)); }

namespace {

// "unknown variable 'landing_lite' (nearest: landing_light)".
std::string unknown_name(const char* what, const std::string& text, const std::vector<std::string>& names) {
    std::string message = std::string("unknown ") + what + " '" + text + "'";
    std::vector<std::string> near = nearest_names(text, names);
    if (!near.empty()) message += " (nearest: " + names_list(near) + ")";
    return message;
}

// A positive 32-bit number, or what `by_name` finds (0 for nothing).
template <class Lookup>
bool number_or_name(const std::string& text, long long most, int* out, Lookup by_name, const char* what,
                    const std::vector<std::string>& names, std::string* why) {
    long long n = 0;
    // The number form is tried first and is final: "0" is refused here and never looked up as a
    // name.
    if (parse_integer(text, &n)) {
        if (n <= 0 || n > most) {
            if (why) *why = std::string("a ") + what + " is a number from 1 to " + std::to_string(most) + ", got '" + text + "'";
            return false;
        }
        *out = static_cast<int>(n);
        return true;
    }
    int found = by_name(text);
    if (found == 0) {
        if (why) *why = unknown_name(what, text, names);
        return false;
    }
    *out = found;
    return true;
}

std::vector<std::string> variable_names() {
    std::vector<std::string> names;
    for (const HostVariable& v : host_variables()) names.push_back(v.name);
    return names;
}

std::vector<std::string> failure_names() {
    std::vector<std::string> names;
    for (const FailureKeyName& f : failure_key_names()) names.push_back(f.name);
    return names;
}

}  // namespace

// The list of names is built before the call, so it is made only when there is a message to put it
// in.
bool parse_token(const std::string& text, int* token, std::string* why) {
    return number_or_name(
        text, 0x7FFFFFFF, token,
        [](const std::string& name) {
            const HostVariable* v = find_variable(name);
            return v ? v->token : 0;
        },
        "variable", why ? variable_names() : std::vector<std::string>{}, why);
}

// Splits at the first '=': "304=40" gives "304" and "40", and a second '=' would stay in the
// value. The token goes through a local, so *token changes only when both halves are good.
bool parse_token_value(const std::string& text, int* token, double* value, std::string* why) {
    size_t eq = text.find('=');
    if (eq == std::string::npos) {
        if (why) *why = "expected TOKEN=VALUE, e.g. 304=40 or left_tank_fuel_gal=40, got '" + text + "'";
        return false;
    }
    int t = 0;
    if (!parse_token(text.substr(0, eq), &t, why)) return false;
    const std::string number = text.substr(eq + 1);
    if (!parse_number(number, value)) {
        if (why) *why = "not a number: '" + number + "'";
        return false;
    }
    *token = t;
    return true;
}

bool parse_failure_key(const std::string& text, int* key, std::string* why) {
    return number_or_name(text, 0x7FFFFFFF, key, find_failure_key, "failure key",
                          why ? failure_names() : std::vector<std::string>{}, why);
}

// Does not share number_or_name because 0 is an accepted id here and the range goes up to
// 4294967295, past what an int holds. A null row, not a zero, marks a name that was not found.
bool parse_event_id(const std::string& text, uint32_t* id, std::string* why) {
    long long n = 0;
    if (parse_integer(text, &n)) {
        if (n < 0 || n > 0xFFFFFFFFLL) {
            if (why) *why = "an event id is a number from 0 to 4294967295, got '" + text + "'";
            return false;
        }
        *id = static_cast<uint32_t>(n);
        return true;
    }
    const EventRow* row = find_event(text);
    if (!row) {
        if (why) {
            std::vector<std::string> names;
            for (const EventRow& r : event_table()) names.push_back(event_keyword(r));
            *why = unknown_name("event", text, names);
        }
        return false;
    }
    *id = row->id;
    return true;
}

bool parse_sequence(const std::string& text, int* seq, std::string* why) {
    long long n = 0;
    if (parse_integer(text, &n)) {
        if (n < 0 || n > 0x7FFFFFFF) {
            if (why) *why = "a selection sequence is 0 (none) or a number up to 2147483647, got '" + text + "'";
            return false;
        }
        *seq = static_cast<int>(n);
        return true;
    }
    // The word is handled apart from the table, which is why it is also put by hand into the list
    // of names for the message below.
    if (text == "none") {
        *seq = 0;
        return true;
    }
    for (const SequenceName& row : sequence_names())
        if (text == row.name) {
            *seq = row.seq;
            return true;
        }
    if (why) {
        std::vector<std::string> names = {"none"};
        for (const SequenceName& row : sequence_names()) names.push_back(row.name);
        *why = unknown_name("selection sequence", text, names);
    }
    return false;
}

// Only words a warning; the value is not changed. Both ends count as inside, so with a range of 0
// to 16383 the value 16383 gives "" and 16384 gives the message. A NaN fails both comparisons and
// is reported too.
std::string value_outside_range(int token, double value) {
    const HostVariable* travel = find_travel(token);
    if (!travel || (value >= travel->low && value <= travel->high)) return "";
    return format_double(value) + " is outside its range, " + format_double(travel->low) + " to " +
           format_double(travel->high) + " (set all the same)";
}

}  // namespace gh
