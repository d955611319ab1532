// JSON that a client sends (request bodies, `gaugehost edit`'s operations),
// parsed so that no text can crash the host: nesting and numbers are checked
// before the parser runs (json_text_problem), and messages quote a value
// flat and clipped, never as a dump of all it holds.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "base/quote.h"

namespace gh {

enum class JsonRead { Ok, NotJson, Refused };
// NotJson: *error is the parser's complaint ("parse error at line 1, ...");
// Refused: *error says what is wrong ("'x' is not a number: 1e400").
JsonRead read_json_text(const std::string& text, nlohmann::json* out, std::string* error);
// A value as a message quotes it: a number, word or string as JSON, an array
// or object one level deep ("[1,2,[...]]"), clipped to kQuotedBytes.
std::string quoted_value(const nlohmann::json& v);

}  // namespace gh
