// Number text shared by panel files, options and scenarios.
#include <gtest/gtest.h>

#include <string>

#include "base/numbers.h"

namespace {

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
    EXPECT_FALSE(gh::parse_number("1e400", &v));
    EXPECT_FALSE(gh::parse_number("12.5kg", &v));
    EXPECT_FALSE(gh::parse_number("", &v));
}

}  // namespace
