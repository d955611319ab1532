// The deterministic trigonometry: exact where the answer is a representable constant, and
// within 1e-15 of the C library elsewhere. The same table runs in the native and the Win32 build.
#include "base/detmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using gh::kPi;

// One row of the table. The function pointer lets sine and cosine cases share a single loop.
struct ExactCase {
    const char* id;
    double (*fn)(double);
    double arg;
    double expected;
};

// EXPECT_EQ allows no rounding at all, though it does treat 0.0 and -0.0 as equal. At a peak such
// as 3 * kPi / 2 the curve is flat, so the tiny error in the argument vanishes and exactly -1 can
// be asked for.
TEST(DetMath, ExactValues) {
    const ExactCase cases[] = {
        {"sin 0", gh::det_sin, 0.0, 0.0},
        {"sin pi/2", gh::det_sin, kPi / 2, 1.0},
        {"sin -pi/2", gh::det_sin, -kPi / 2, -1.0},
        {"sin 3pi/2", gh::det_sin, 3 * kPi / 2, -1.0},
        {"cos 0", gh::det_cos, 0.0, 1.0},
        {"cos pi", gh::det_cos, kPi, -1.0},
        {"cos -pi", gh::det_cos, -kPi, -1.0},
        {"cos 2pi", gh::det_cos, 2 * kPi, 1.0},
        // The double nearest pi/2 (or pi) is not the true angle: the residue is what libm gives.
        {"cos pi/2", gh::det_cos, kPi / 2, 6.123233995736766e-17},
        {"sin pi", gh::det_sin, kPi, 1.2246467991473532e-16},
    };
    for (const ExactCase& c : cases) EXPECT_EQ(c.fn(c.arg), c.expected) << c.id;
}

// Arguments go y first, then x. The "-x axis, -0" case expects +pi, where std::atan2 gives -pi for
// a negative zero. In "far +y" the quotient 1e300 / 1e-300 is beyond a double's range, yet the
// answer must still be exactly kPi / 2.
TEST(DetMath, Atan2ExactValues) {
    struct Case {
        const char* id;
        double y, x, expected;
    } const cases[] = {
        {"+x axis", 0.0, 1.0, 0.0},      {"+y axis", 1.0, 0.0, kPi / 2},
        {"-y axis", -1.0, 0.0, -kPi / 2}, {"-x axis", 0.0, -1.0, kPi},
        {"-x axis, -0", -0.0, -2.0, kPi},  {"diagonal", 3.0, 3.0, kPi / 4},
        {"both zero", 0.0, 0.0, 0.0},     {"far +y", 1e300, 1e-300, kPi / 2},
    };
    for (const Case& c : cases) EXPECT_EQ(gh::det_atan2(c.y, c.x), c.expected) << c.id;
    // NaN is unequal even to itself, so it cannot go in the table above.
    EXPECT_TRUE(std::isnan(gh::det_atan2(std::numeric_limits<double>::quiet_NaN(), 1.0)));
}

TEST(DetMath, CloseToLibm) {
    // The largest argument, 1000.5, is about 159 full turns, so the reduction to one turn is
    // tested as well as the curve.
    const double args[] = {1e-9, 0.001, 0.1, 0.5, 0.7853981633974483, 1.0, 1.5, 2.0, 2.5,
                           3.0, 3.5, 4.7, 6.0, 6.283185307179586, 10.0, 31.4, 100.0, 1000.5};
    for (double a : args)
        for (double x : {a, -a}) {
            // The tolerance is absolute: strict near 1, where it is about nine steps of a double,
            // but loose for a result as small as 1e-9.
            EXPECT_NEAR(gh::det_sin(x), std::sin(x), 1e-15) << "sin " << x;
            EXPECT_NEAR(gh::det_cos(x), std::cos(x), 1e-15) << "cos " << x;
        }
    // Zero is left out because at y = -0.0 with a negative x the two functions differ by design of
    // the table above. 0.41 and 0.42 lie on either side of tan(pi/8), about 0.4142.
    const double coords[] = {-7.0, -1.0, -0.3, -1e-6, 1e-6, 0.2, 0.41, 0.42, 1.0, 2.4, 5.0, 1e5};
    for (double y : coords)
        for (double x : coords) EXPECT_NEAR(gh::det_atan2(y, x), std::atan2(y, x), 1e-15) << y << ", " << x;
    // IEEE 754 square roots are correctly rounded, so equality can be demanded here instead of a
    // tolerance.
    for (double v : {0.0, 0.25, 2.0, 3.0, 1e10}) EXPECT_EQ(gh::det_sqrt(v), std::sqrt(v)) << v;
}

// Going through radians would miss these values: the cosine of 90 * kPi / 180 is about 6.1e-17,
// not 0. Angles below 0 and from 360 up must land on the same exact values, as 450 does on those
// of 90.
TEST(DetMath, DegreesOnTheQuarterTurnsAreExact) {
    struct Case {
        double deg, s, c;
    } const cases[] = {
        {0, 0, 1}, {90, 1, 0}, {180, 0, -1}, {270, -1, 0}, {-90, -1, 0}, {360, 0, 1}, {450, 1, 0},
    };
    for (const Case& c : cases) {
        // 9 is no possible sine or cosine, so an output that was never written fails the checks.
        double s = 9, co = 9;
        gh::det_sincos_deg(c.deg, &s, &co);
        EXPECT_EQ(s, c.s) << c.deg;
        EXPECT_EQ(co, c.c) << c.deg;
    }
    for (double deg : {1.0, 30.0, 45.0, 123.4, -200.0, 719.0}) {
        double s = 0, c = 0;
        gh::det_sincos_deg(deg, &s, &c);
        EXPECT_NEAR(s, std::sin(deg * kPi / 180), 1e-15) << deg;
        EXPECT_NEAR(c, std::cos(deg * kPi / 180), 1e-15) << deg;
    }
}

}  // namespace
