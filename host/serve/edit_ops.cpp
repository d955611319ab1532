/*
 * Turns the JSON of an edit request into PanelEdit values, checking form and types only; whether a
 * section or gauge exists is not decided here. parse_edit_ops accepts one operation or a list and
 * gives each to its own OpReader. The reader finds the operation's name, holds the fields against
 * its row in op_forms(), and only then reads the values. The first fault ends the parse with a
 * message. The same rows supply the field lists in those messages and in edit_op_forms().
 */
#include "serve/edit_ops.h"

#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/name_match.h"
#include "serve/json_body.h"

namespace gh {
namespace {

// "op" and "serial" are accepted with every operation, so they stand in no row. A new operation
// needs a row and also a case in OpReader::read, which copies the fields into the PanelEdit.
struct OpForm {
    PanelEdit::Op op;
    std::vector<const char*> required;
    std::vector<const char*> optional;
};

// One row per operation: the fields it must have and those it may.
const std::vector<OpForm>& op_forms() {
    static const std::vector<OpForm> forms = {
        {PanelEdit::Op::Move, {"section", "gauge", "x", "y"}, {}},
        {PanelEdit::Op::Resize, {"section", "gauge", "w", "h"}, {}},
        {PanelEdit::Op::Add, {"section", "name", "x", "y"}, {"w", "h", "parameter", "placeholder"}},
        {PanelEdit::Op::Remove, {"section", "gauge"}, {}},
        {PanelEdit::Op::Set, {"section", "key", "value"}, {}},
        {PanelEdit::Op::AddWindow, {"title"}, {}},  // and the window keys
        {PanelEdit::Op::RemoveWindow, {"section"}, {}},
        {PanelEdit::Op::CloseGap, {}, {}},
        {PanelEdit::Op::SetLine, {"section", "gauge", "text"}, {}},
        {PanelEdit::Op::Align, {"section", "gauges", "edge"}, {}},
        {PanelEdit::Op::Distribute, {"section", "gauges", "axis"}, {}},
        {PanelEdit::Op::SameSize, {"section", "gauges", "measure"}, {}},
        {PanelEdit::Op::CopyTo, {"section", "gauge", "to"}, {"x", "y"}},
        {PanelEdit::Op::MoveTo, {"section", "gauge", "to"}, {"x", "y"}},
    };
    return forms;
}

// Optional fields go in brackets, and sep turns from a space into a comma after the first field,
// so copy_to reads "copy_to: section, gauge, to, [x], [y]".
std::string form_text(const OpForm& f) {
    std::string out = std::string(edit_op_name(f.op)) + ":";
    const char* sep = " ";
    for (const char* r : f.required) {
        out += sep + std::string(r);
        sep = ", ";
    }
    for (const char* o : f.optional) {
        out += sep + std::string("[") + o + "]";
        sep = ", ";
    }
    if (f.op == PanelEdit::Op::AddWindow) out += ", and any of a window's keys";
    return out;
}

// Holds the JSON by reference, so the value must outlive the reader. Since j_ is const, operator[]
// cannot add a missing key and must not be asked for one: the helpers below may be called only for
// fields known to be present.
class OpReader {
  public:
    explicit OpReader(const nlohmann::json& j) : j_(j) {}

    bool read(PanelEdit* e, std::string* error) {
        if (!j_.is_object()) return fail(error, "an operation is a JSON object with an \"op\"");
        auto op = j_.find("op");
        if (op == j_.end() || !op->is_string()) return fail(error, "'op' is missing: it names the operation");
        if (!edit_op_by_name(op->get<std::string>(), &e->op)) {
            std::string names;
            for (const OpForm& f : op_forms()) names += std::string(names.empty() ? "" : ", ") + edit_op_name(f.op);
            return fail(error, "unknown op " + quoted_value(*op) + " (the operations: " + names + ")");
        }
        // The pointer is used unchecked from here on, so every operation that edit_op_by_name
        // accepts must have its row in op_forms().
        const OpForm* form = nullptr;
        for (const OpForm& f : op_forms())
            if (f.op == e->op) form = &f;
        // Unknown fields are looked for before missing ones, so a misspelt "sectoin" is reported
        // under that name and not as a missing "section".
        for (auto it = j_.begin(); it != j_.end(); ++it) {
            bool known = it.key() == "op" || it.key() == "serial";
            for (const char* r : form->required) known = known || it.key() == r;
            for (const char* o : form->optional) known = known || it.key() == o;
            if (e->op == PanelEdit::Op::AddWindow && !known)
                for (const std::string& k : window_key_names(false)) known = known || k == it.key();
            if (!known) return fail(error, "unknown field '" + clipped(it.key()) + "' (" + form_text(*form) + ")");
        }
        for (const char* r : form->required)
            if (!j_.contains(r)) return fail(error, "'" + std::string(r) + "' is missing (" + form_text(*form) + ")");
        std::string why;
        if (j_.contains("serial")) {
            const nlohmann::json& v = j_["serial"];
            // Parsed whole numbers from 0 up count as unsigned in nlohmann::json; the second test
            // also lets in a signed value that is not negative. So 7 passes while -1, 7.0 and "7"
            // are refused, and the conversion below cannot wrap.
            if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<int64_t>() >= 0))
                return fail(error, "'serial' must be the text's serial the edit was made on (a whole number), got " +
                                       quoted_value(v));
            e->serial = v.get<uint64_t>();
        }
        bool ok = true;
        switch (e->op) {
            case PanelEdit::Op::Move:
                // The && chain stops at the first bad field, so why describes that one and later
                // fields are not read.
                ok = text("section", &e->section, &why) && text("gauge", &e->gauge, &why) && number("x", &e->x, &why) &&
                     number("y", &e->y, &why);
                break;
            case PanelEdit::Op::Resize: {
                int w = 0, h = 0;
                ok = text("section", &e->section, &why) && text("gauge", &e->gauge, &why) && number("w", &w, &why) &&
                     number("h", &h, &why);
                // Assigned even when a read failed, which does no harm: the false result makes the
                // caller drop this PanelEdit.
                e->w = w;
                e->h = h;
                break;
            }
            case PanelEdit::Op::Add:
                ok = text("section", &e->section, &why) && text("name", &e->name, &why) && number("x", &e->x, &why) &&
                     number("y", &e->y, &why);
                // Either size may be given alone; the one left out keeps the value the PanelEdit
                // started with. The first letter of the key picks the member, and a failed "w"
                // stops "h" from being read.
                for (const char* k : {"w", "h"})
                    if (ok && j_.contains(k)) {
                        int v = 0;
                        ok = number(k, &v, &why);
                        (k[0] == 'w' ? e->w : e->h) = v;
                    }
                if (ok && j_.contains("parameter")) {
                    std::string p;
                    // Numbers are welcome here too: a parameter of 12 is stored as the text "12".
                    ok = value_text("parameter", &p, &why);
                    e->parameter = p;
                }
                if (ok && j_.contains("placeholder")) ok = flag("placeholder", &e->placeholder, &why);
                break;
            case PanelEdit::Op::Remove: ok = text("section", &e->section, &why) && text("gauge", &e->gauge, &why); break;
            case PanelEdit::Op::Set:
                ok = text("section", &e->section, &why) && text("key", &e->key, &why);
                // "value" is required, but it may be null: then e->value is left as it was, which
                // is distinct from setting it to an empty string.
                if (ok && !j_["value"].is_null()) {
                    std::string v;
                    ok = value_text("value", &v, &why);
                    e->value = v;
                }
                break;
            case PanelEdit::Op::AddWindow:
                ok = text("title", &e->title, &why);
                // The keys in the key table's order, as the new section lists them.
                for (const std::string& k : window_key_names(false))
                    if (ok && j_.contains(k)) {
                        std::string v;
                        ok = value_text(k.c_str(), &v, &why);
                        e->keys.push_back({k, v});
                    }
                break;
            case PanelEdit::Op::RemoveWindow: ok = text("section", &e->section, &why); break;
            // It has no fields to read, so ok stays true.
            case PanelEdit::Op::CloseGap: break;
            case PanelEdit::Op::SetLine:
            case PanelEdit::Op::Align:
            case PanelEdit::Op::Distribute:
            case PanelEdit::Op::SameSize:
            case PanelEdit::Op::CopyTo:
            case PanelEdit::Op::MoveTo: ok = read_layout_op(e, &why); break;
        }
        // fail() returns false, so this stores the reason and gives the result in one expression.
        return ok || fail(error, why);
    }

  private:
    // The line and layout operations: a gauge line as text, several gauges
    // laid out, a gauge taken to another window.
    bool read_layout_op(PanelEdit* e, std::string* why) {
        if (!text("section", &e->section, why)) return false;
        // The edge, axis and measure all land in e->how, to be understood together with e->op.
        // Only their being strings is checked here, not which words they are. CopyTo and MoveTo
        // leave through the default and are read below.
        switch (e->op) {
            case PanelEdit::Op::SetLine: return text("gauge", &e->gauge, why) && text("text", &e->text, why);
            case PanelEdit::Op::Align: return keys("gauges", &e->gauges, why) && text("edge", &e->how, why);
            case PanelEdit::Op::Distribute: return keys("gauges", &e->gauges, why) && text("axis", &e->how, why);
            case PanelEdit::Op::SameSize: return keys("gauges", &e->gauges, why) && text("measure", &e->how, why);
            default: break;
        }
        if (!text("gauge", &e->gauge, why) || !text("to", &e->to, why)) return false;
        // One coordinate alone is refused, since the other would have to be guessed.
        if (j_.contains("x") != j_.contains("y")) return fail(why, "give both x and y, or neither (where it stood)");
        int x = 0, y = 0;
        if (!j_.contains("x")) return true;
        if (!number("x", &x, why) || !number("y", &y, why)) return false;
        // Set only once both numbers have been read; without a position, to_x and to_y stay as the
        // PanelEdit had them.
        e->to_x = x;
        e->to_y = y;
        return true;
    }
    bool keys(const char* name, std::vector<std::string>* out, std::string* why) {
        const nlohmann::json& v = j_[name];
        if (!v.is_array()) return fail(why, "'" + std::string(name) + "' must be a list of gauge keys, got " + quoted_value(v));
        // Keys are appended in the order given. Repeated keys are kept and an empty list passes,
        // so code that uses the list must allow for both.
        for (const nlohmann::json& k : v) {
            if (!k.is_string()) return fail(why, "'" + std::string(name) + "' holds gauge keys, not " + quoted_value(k));
            out->push_back(k.get<std::string>());
        }
        return true;
    }
    bool flag(const char* name, bool* out, std::string* why) {
        const nlohmann::json& v = j_[name];
        if (!v.is_boolean()) return fail(why, "'" + std::string(name) + "' must be true or false, got " + quoted_value(v));
        *out = v.get<bool>();
        return true;
    }
    static bool fail(std::string* error, const std::string& what) {
        *error = what;
        return false;
    }
    bool text(const char* name, std::string* out, std::string* why) {
        const nlohmann::json& v = j_[name];
        if (!v.is_string()) return fail(why, "'" + std::string(name) + "' must be a string, got " + quoted_value(v));
        *out = v.get<std::string>();
        return true;
    }
    // A value as the file writes it: a string as it is, a number as its text.
    bool value_text(const char* name, std::string* out, std::string* why) {
        // Integers are tested before is_number(), which is true for them as well; sent through a
        // double, whole numbers above 2^53 could lose digits.
        const nlohmann::json& v = j_[name];
        if (v.is_string()) {
            *out = v.get<std::string>();
        } else if (v.is_number_integer()) {
            *out = quoted_value(v);
        } else if (v.is_number()) {
            *out = format_double(v.get<double>());
        } else {
            return fail(why, "'" + std::string(name) + "' must be a string or a number, got " + quoted_value(v));
        }
        return true;
    }
    bool number(const char* name, int* out, std::string* why) {
        const nlohmann::json& v = j_[name];
        // The range is compared as a double, which holds both limits of int exactly, so 2147483648
        // is refused before get<int>() could cut it down. A fraction part is refused even when
        // zero, as in 10.0; negative numbers pass.
        if (!v.is_number_integer() || v.get<double>() < -2147483648.0 || v.get<double>() > 2147483647.0)
            return fail(why, "'" + std::string(name) + "' must be a whole number of window units, got " + quoted_value(v));
        *out = v.get<int>();
        return true;
    }

    const nlohmann::json& j_;
};

}  // namespace

bool parse_edit_ops(const std::string& text, std::vector<PanelEdit>* edits, std::string* error) {
    nlohmann::json j;
    std::string why;
    switch (read_json_text(text, &j, &why)) {
        case JsonRead::Ok: break;
        case JsonRead::NotJson: *error = "not JSON: " + why; return false;
        case JsonRead::Refused: *error = why; return false;
    }
    // Cleared only after the text has parsed. When a later operation of a list fails, the earlier
    // ones are still in *edits, so callers may use it only after a true result.
    edits->clear();
    // Anything but a list is read as a single operation, so a bare number or string gets the
    // reader's message that an operation is an object.
    if (!j.is_array()) {
        PanelEdit e;
        if (!OpReader(j).read(&e, error)) {
            // The prefix needs these tests because the reader also fails when "op" is absent or
            // not a string. With a name, the message becomes "move: 'x' is missing (move: section,
            // gauge, x, y)".
            if (j.is_object() && j.contains("op") && j["op"].is_string()) *error = clipped(j["op"].get<std::string>()) + ": " + *error;
            return false;
        }
        edits->push_back(e);
        return true;
    }
    // An empty list is an error, so a true result means at least one edit.
    if (j.empty()) {
        *error = "the list holds no operation";
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        PanelEdit e;
        std::string why;
        if (!OpReader(j[i]).read(&e, &why)) {
            // Operations are counted from 1 for the user: a bad move in second place (i = 1) gives
            // "operation 2 (move): " and the reason.
            std::string op = j[i].is_object() && j[i].contains("op") && j[i]["op"].is_string()
                                 ? " (" + clipped(j[i]["op"].get<std::string>()) + ")"
                                 : "";
            *error = "operation " + std::to_string(i + 1) + op + ": " + why;
            return false;
        }
        edits->push_back(e);
    }
    return true;
}

std::vector<std::string> edit_op_forms() {
    std::vector<std::string> out;
    // One line per operation, in the order of the table.
    for (const OpForm& f : op_forms()) out.push_back(form_text(f));
    return out;
}

}  // namespace gh
