/*
 * Turns client text into a JSON value or a short complaint, and renders values briefly for use in
 * other messages.
 */
#include "serve/json_body.h"

#include "base/json.h"
#include "base/quote.h"

namespace gh {

JsonRead read_json_text(const std::string& text, nlohmann::json* out, std::string* error) {
    // Both failure paths leave *out as it was, since it is assigned only after a parse that
    // succeeds.
    if (std::string problem = json_text_problem(text); !problem.empty()) {
        *error = problem;
        return JsonRead::Refused;
    }
    try {
        *out = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 5: ..."
        std::string what = e.what();
        size_t at = what.find("] ");
        if (at != std::string::npos) what = what.substr(at + 2);
        // The complaint ends with the token last read, which may be a whole long string.
        const std::string last_read = "last read: ";
        // Only the token is clipped, so the line and column ahead of it survive.
        if (size_t token = what.find(last_read); token != std::string::npos)
            what = what.substr(0, token + last_read.size()) + clipped(what.substr(token + last_read.size()));
        *error = what;
        return JsonRead::NotJson;
    }
    return JsonRead::Ok;
}

std::string quoted_value(const nlohmann::json& v) {
    if (!v.is_structured()) return clipped(v.dump());
    std::string out = v.is_array() ? "[" : "{";
    // Stopping once the text passes kQuotedBytes keeps a huge array cheap; the final clip trims
    // the overshoot.
    for (auto it = v.begin(); it != v.end() && out.size() <= kQuotedBytes; ++it) {
        if (it != v.begin()) out += ",";
        if (v.is_object()) out += json_quote(clipped(it.key())) + ":";
        // {"a":[1,2],"b":3} gives {"a":[...],"b":3}; an empty inner array also shows as [...].
        out += it->is_array() ? "[...]" : it->is_object() ? "{...}" : clipped(it->dump());
    }
    return clipped(out + (v.is_array() ? "]" : "}"));
}

}  // namespace gh
