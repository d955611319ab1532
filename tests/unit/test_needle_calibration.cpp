// The one interpolation of needle calibration tables that the host and the
// art share (framework/needle_calibration.h), on tables whose point angles
// are given directly: each case is held, exact or interpolated.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <ostream>
#include <vector>

#include "needle_calibration.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A table point whose angle before unwrapping, in degrees, stands in pt.x.
NONLINEARITY point(int angle_deg, double value) { return {.pt = {angle_deg, 0}, .value = value, .degrees = 0}; }
double angle_in_x(const NONLINEARITY& p) { return p.pt.x; }

struct Case {
    const char* id;
    std::vector<NONLINEARITY> table;
    double value;
    double angle_deg;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.id; }

class NeedleCalibration : public testing::TestWithParam<Case> {};

TEST_P(NeedleCalibration, GivesTheAngleOfTheValue) {
    const Case& c = GetParam();
    EXPECT_EQ(needle_calibration::angle_for(c.table.data(), c.table.size(), c.value, angle_in_x), c.angle_deg);
}

const std::vector<NONLINEARITY> kRising = {point(-40, 0), point(0, 10), point(60, 20)};
// From lower right past the bottom to lower left: -170 is 190 once unwrapped.
const std::vector<NONLINEARITY> kAcrossTheBottom = {point(150, 0), point(-170, 10)};
// A point given more than a turn back is turned on until it is past the one
// before it: -600 is 120 after 100.
const std::vector<NONLINEARITY> kTwoTurnsBack = {point(100, 0), point(-600, 10)};
// Values that fall back: past the last value is held there even where an
// earlier segment would hold it.
const std::vector<NONLINEARITY> kFallingBack = {point(0, 0), point(100, 50), point(200, 20)};

const Case kCases[] = {
    {"held_below_the_first", kRising, -5, -40},
    {"held_nan_at_the_first", kRising, kNaN, -40},
    {"held_minus_inf_at_the_first", kRising, -std::numeric_limits<double>::infinity(), -40},
    {"exact_first", kRising, 0, -40},
    {"exact_inner", kRising, 10, 0},
    {"exact_last", kRising, 20, 60},
    {"interpolated_first_segment", kRising, 2.5, -30},
    {"interpolated_second_segment", kRising, 15, 30},
    {"held_above_the_last", kRising, 25, 60},
    {"interpolated_across_the_bottom", kAcrossTheBottom, 5, 170},
    {"held_at_the_unwrapped_last", kAcrossTheBottom, 10, 190},
    {"interpolated_two_turns_back", kTwoTurnsBack, 5, 110},
    {"held_past_a_falling_last", kFallingBack, 30, 200},
    {"single_point_held", {point(33, 7)}, 100, 33},
    {"no_points", {}, 5, 0},
};
INSTANTIATE_TEST_SUITE_P(Framework, NeedleCalibration, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.id); });

TEST(NeedleCalibrationUnwrap, TurnsOnByWholeTurnsUntilNotBelowThePrevious) {
    EXPECT_EQ(needle_calibration::unwrapped_clockwise(10, 20), 20);    // already past
    EXPECT_EQ(needle_calibration::unwrapped_clockwise(10, 10), 10);    // equal stays
    EXPECT_EQ(needle_calibration::unwrapped_clockwise(170, -170), 190);
    EXPECT_EQ(needle_calibration::unwrapped_clockwise(100, -600), 120);
}

}  // namespace
