// Number text shared by panel files, options and scenarios.
#include <gtest/gtest.h>

#include <string>

#include "base/json.h"
#include "base/numbers.h"

namespace {

// Feeds literal texts to the host's number readers and checks both the answer and what is left in
// the output variable. Single numbers go through parse_integer and parse_number, whole JSON texts
// through json_text_problem, which answers with an error text or an empty string, and the last
// test goes through the panel options, where a token, failure or event may be given by number or
// by name. The value is looked at after the call that should have written it, so the order of the
// lines matters.
TEST(ParseInteger, ReadsDecimalAndHexAndNothingElse) {
    struct Case {
        const char* text;
        bool ok;
        long long value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"304", true, 304},
        {"010", true, 10},  // a leading zero is not octal
        {"-7", true, -7},
        {"+7", true, 7},
        {"0x130", true, 304},
        {"0X1f", true, 31},
        {"-0x10", true, -16},
        {"9223372036854775807", true, 9223372036854775807LL},
        {"9223372036854775808", false, 0},  // does not fit
        {"", false, 0},
        {"-", false, 0},
        {"0x", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"5x", false, 0},
        {"1.5", false, 0},
        {"0b101", false, 0},
        {"08", true, 8},
    };
    for (const Case& c : cases) {
        // No row expects -12345, so a refused text that still wrote something, even 0, would show
        // in the check below.
        long long v = -12345;
        EXPECT_EQ(gh::parse_integer(c.text, &v), c.ok) << '"' << c.text << '"';
        if (c.ok) EXPECT_EQ(v, c.value) << '"' << c.text << '"';
        else EXPECT_EQ(v, -12345) << "a refused text leaves the value alone: \"" << c.text << '"';
    }
}

TEST(ParseNumber, RefusesWhatADoubleCannotHold) {
    double v = 0;
    EXPECT_TRUE(gh::parse_number("12.5", &v));
    EXPECT_EQ(v, 12.5);
    EXPECT_TRUE(gh::parse_number("1e-400", &v));  // underflow reads as (nearly) zero
    // The C library's strtod takes the nan and inf spellings and turns 1e400 into infinity, so a
    // reader built on it has to refuse these by the value it gets.
    for (const char* refused : {"1e400", "-1e400", "nan", "NaN", "-nan", "inf", "-inf", "infinity"})
        EXPECT_FALSE(gh::parse_number(refused, &v)) << refused;
    EXPECT_FALSE(gh::parse_number("12.5kg", &v));
    EXPECT_FALSE(gh::parse_number("", &v));
}

// Checked before a parser sees a body: nesting and numbers beyond a double,
// named with their field; what is not JSON is the parser's to say.
TEST(JsonTextProblem, NamesTooDeepAndTooLargeAndLeavesTheRest) {
    struct Case {
        const char* id;
        std::string text, problem;
    };
    // An empty problem means the text is let through. In the string row the escaped quote does not
    // end the string, so the bracket after it is still text and the depth stays at 1.
    const Case cases[] = {
        {"64 deep", std::string(64, '[') + std::string(64, ']'), ""},
        {"65 deep", std::string(65, '[') + std::string(65, ']'), "nested deeper than 64 levels"},
        {"brackets in a string", "[\"" + std::string(100, '[') + "\\\"[\"]", ""},
        {"1e400 in a field", R"({"a":1,"value":1e400})", "'value' is not a number: 1e400"},
        {"-1e400 in a list", R"([-1e400])", "is not a number: -1e400"},
        {"a number in a string", R"({"value":"1e400"})", ""},
        {"underflow", R"({"value":1e-400})", ""},
        {"not JSON", R"({"value":1e})", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(gh::json_text_problem(c.text), c.problem) << c.id;
}

}  // namespace

#include "cli/panel_options.h"
#include "describe/host_numbers.h"

namespace {

TEST(HostNumberNames, OptionsTakeNumbersOrNames) {
    // These variables are shared by the calls below: each EXPECT_EQ reads what the nearest
    // successful parse before it wrote, so a new call must not come between such a pair.
    int token = 0, key = 0;
    uint32_t id = 0;
    double value = 0;
    EXPECT_TRUE(gh::parse_token("left_tank_fuel_gal", &token));
    EXPECT_EQ(token, kVarLeftTankFuelGal);
    EXPECT_TRUE(gh::parse_token("010", &token));
    EXPECT_EQ(token, 10);  // decimal, not octal
    EXPECT_TRUE(gh::parse_token("99999", &token));  // a token the host gives no meaning reads 0
    EXPECT_FALSE(gh::parse_token("0", &token));
    EXPECT_FALSE(gh::parse_token("left_tank", &token));
    EXPECT_TRUE(gh::parse_token_value("right_tank_fuel_gal=12.5", &token, &value));
    EXPECT_EQ(token, kVarRightTankFuelGal);
    EXPECT_EQ(value, 12.5);
    EXPECT_FALSE(gh::parse_token_value("right_tank_fuel_gal", &token, &value));
    EXPECT_TRUE(gh::parse_failure_key("electrical_panels", &key));
    EXPECT_EQ(key, FAIL_SYSTEM_ELECTRICAL_PANELS);
    EXPECT_TRUE(gh::parse_failure_key("10", &key));
    EXPECT_EQ(key, FAIL_GAUGE_FUEL_INDICATORS);
    EXPECT_FALSE(gh::parse_failure_key("-3", &key));
    EXPECT_TRUE(gh::parse_event_id("landing_lights_toggle", &id));
    EXPECT_EQ(id, kEventLandingLightsToggle);
    EXPECT_TRUE(gh::parse_event_id("0x100d7", &id));
    EXPECT_EQ(id, kEventLandingLightsToggle);
    EXPECT_FALSE(gh::parse_event_id("landing lights toggle", &id));
}

}  // namespace
