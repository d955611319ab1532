// Host numbers with their names beside them, as people read them and as the
// JSON descriptions carry them, and read back from either form as options and
// scenarios write them: the number stays, the name and unit are added
// ("variable": 14, "variable_name": "landing_light", "unit": "on/off").
// Names come from the host's tables (sim/sim_tables.cpp); a number the host
// gives no meaning has a null name.
#pragma once

#include <cstdint>
#include <string>

#include "base/json.h"

namespace gh {

// "304 left_tank_fuel_gal (gal)"; "999 (unknown)" for a token without a name.
std::string variable_label(int token);
// "65751 landing_lights_toggle"; "12345 (unknown)".
std::string event_label(uint32_t id);
// "20 electrical_panels"; "99 (unknown)".
std::string failure_label(int key);
// "43838 landing light switch"; "0 none".
std::string help_label(int id);
// "24 clock_hours"; "0 none".
std::string sequence_label(int seq);

// Sets `key` to the token and, after it, `name_key` and `unit_key` to its
// name and unit (null when the host has none).
void set_variable(Json& j, const std::string& key, const std::string& name_key, const std::string& unit_key,
                  int token);
// The name of a variable, event, failure key, tooltip or sequence, or null.
Json variable_name_json(int token);
Json event_name_json(uint32_t id);
Json failure_name_json(int key);
Json help_text_json(int id);
Json sequence_name_json(int seq);

// Host numbers as options and scenarios write them: by number or by name.
// Where *why is given, a refusal says what is wrong and, for a name, which
// names are nearest: "unknown variable 'landing_lite' (nearest:
// landing_light)", "not a number: 'on'".
bool parse_token(const std::string& text, int* token, std::string* why = nullptr);       // 304, left_tank_fuel_gal
bool parse_token_value(const std::string& text, int* token, double* value, std::string* why = nullptr);  // 304=40
bool parse_failure_key(const std::string& text, int* key, std::string* why = nullptr);   // 20, electrical_panels
bool parse_event_id(const std::string& text, uint32_t* id, std::string* why = nullptr);  // 65751, landing_lights_toggle
bool parse_sequence(const std::string& text, int* seq, std::string* why = nullptr);      // 24, clock_hours; 0, none

// "99999 is outside its range, 0 to 16383 (set all the same)" for a value
// past a variable's known travel; "" within it, or for a variable without one.
std::string value_outside_range(int token, double value);


}  // namespace gh
