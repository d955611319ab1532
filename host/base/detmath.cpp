#include "base/detmath.h"

#include <cmath>

namespace gh {
namespace {

// pi/2 in three pieces of 33, 33 and 53 bits, so k * piece is exact for |k| < 2^20
// (Cody-Waite reduction).
constexpr double kPio2Part1 = 1.5707963267341256;
constexpr double kPio2Part2 = 6.077100506303966e-11;
constexpr double kPio2Part3 = 2.0222662487959506e-21;
constexpr double kTwoOverPi = 0.6366197723675814;

// pi, pi/2 and pi/4 as the nearest double plus the rest.
constexpr double kPiHi = 3.141592653589793;
constexpr double kPiLo = 1.2246467991473532e-16;
constexpr double kPio2Hi = 1.5707963267948966;
constexpr double kPio2Lo = 6.123233995736766e-17;
constexpr double kPio4Hi = 0.7853981633974483;
constexpr double kPio4Lo = 3.061616997868383e-17;
constexpr double kTanPiOver8 = 0.41421356237309503;
constexpr double kPiOver180 = 0.017453292519943295;

constexpr double inv_factorial(int n) {
    double f = 1.0;
    for (int i = 2; i <= n; ++i) f *= i;  // exact up to 22!, one rounding per step after
    return 1.0 / f;
}

// Signed Taylor coefficients, highest power first, evaluated by Horner's rule in r^2.
// sin(r) = r + r^3 * (-1/3! + r^2/5! - ... + r^20/23!)
constexpr double kSinCoeffs[] = {
    -inv_factorial(23), inv_factorial(21), -inv_factorial(19), inv_factorial(17),
    -inv_factorial(15), inv_factorial(13), -inv_factorial(11), inv_factorial(9),
    -inv_factorial(7),  inv_factorial(5),  -inv_factorial(3),
};
// cos(r) = 1 - r^2/2 + r^4 * (1/4! - r^2/6! + ... + r^20/24!)
constexpr double kCosCoeffs[] = {
    inv_factorial(24), -inv_factorial(22), inv_factorial(20), -inv_factorial(18),
    inv_factorial(16), -inv_factorial(14), inv_factorial(12), -inv_factorial(10),
    inv_factorial(8),  -inv_factorial(6),  inv_factorial(4),
};
// atan(v) = v + v^3 * (-1/3 + v^2/5 - ... + v^26/29), for |v| <= 0.2
constexpr double kAtanCoeffs[] = {
    1.0 / 29, -1.0 / 27, 1.0 / 25, -1.0 / 23, 1.0 / 21, -1.0 / 19, 1.0 / 17,
    -1.0 / 15, 1.0 / 13, -1.0 / 11, 1.0 / 9, -1.0 / 7, 1.0 / 5, -1.0 / 3,
};

template <size_t N>
double horner(const double (&coeffs)[N], double z) {
    double p = coeffs[0];
    for (size_t i = 1; i < N; ++i) p = coeffs[i] + z * p;
    return p;
}

double sin_kernel(double r) {  // |r| <= about pi/4
    const double z = r * r;
    return r + r * z * horner(kSinCoeffs, z);
}

double cos_kernel(double r) {  // |r| <= about pi/4
    const double z = r * r;
    const double q = horner(kCosCoeffs, z);
    const double half_z = 0.5 * z;
    const double w = 1.0 - half_z;
    // What rounding 1 - z/2 lost is added back with the small terms.
    return w + (((1.0 - w) - half_z) + z * z * q);
}

double atan_series(double v) {  // |v| <= 0.2
    const double z = v * v;
    return v + v * z * horner(kAtanCoeffs, z);
}

// atan(t) for 0 <= t <= 1.
double atan_unit(double t) {
    if (t > kTanPiOver8) {
        // atan(t) = pi/4 + atan((t - 1) / (t + 1)), the new argument in [-0.42, 0]
        const double u = (t - 1.0) / (t + 1.0);
        const double h = u / (1.0 + std::sqrt(1.0 + u * u));  // atan(u) = 2 atan(h), |h| <= 0.2
        return kPio4Hi + (2.0 * atan_series(h) + kPio4Lo);
    }
    const double h = t / (1.0 + std::sqrt(1.0 + t * t));
    return 2.0 * atan_series(h);
}

void sincos_quadrant(int quadrant, double r, double* s, double* c) {
    const double sr = sin_kernel(r), cr = cos_kernel(r);
    switch (quadrant & 3) {
        case 0: *s = sr; *c = cr; break;
        case 1: *s = cr; *c = -sr; break;
        case 2: *s = -sr; *c = -cr; break;
        default: *s = -cr; *c = sr; break;
    }
}

// x = k * pi/2 + r with |r| <= about pi/4; returns k mod 4.
int reduce_radians(double x, double* r) {
    const double k = std::floor(x * kTwoOverPi + 0.5);
    *r = ((x - k * kPio2Part1) - k * kPio2Part2) - k * kPio2Part3;
    return static_cast<int>(k - 4.0 * std::floor(k * 0.25));
}

}  // namespace

double det_sin(double radians) {
    if (!std::isfinite(radians)) return radians - radians;  // NaN
    if (radians == 0.0) return radians;                      // keeps the sign of zero
    double r = 0.0, s = 0.0, c = 0.0;
    const int quadrant = reduce_radians(radians, &r);
    sincos_quadrant(quadrant, r, &s, &c);
    return s;
}

double det_cos(double radians) {
    if (!std::isfinite(radians)) return radians - radians;
    double r = 0.0, s = 0.0, c = 0.0;
    const int quadrant = reduce_radians(radians, &r);
    sincos_quadrant(quadrant, r, &s, &c);
    return c;
}

void det_sincos_deg(double degrees, double* sin_out, double* cos_out) {
    if (!std::isfinite(degrees)) {
        *sin_out = *cos_out = degrees - degrees;
        return;
    }
    const double k = std::floor(degrees / 90.0 + 0.5);
    const double rest_deg = degrees - 90.0 * k;  // exact for any angle a gauge uses
    const int quadrant = static_cast<int>(k - 4.0 * std::floor(k * 0.25));
    sincos_quadrant(quadrant, rest_deg * kPiOver180, sin_out, cos_out);
}

double det_atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool x_negative = std::signbit(x);
    if (ay == 0.0) return x_negative ? kPiHi : y;  // on the x axis: 0 (with y's sign) or pi
    double base = 0.0;                              // angle in [0, pi/2] for (ax, ay)
    if (std::isinf(ax) || std::isinf(ay)) {
        base = std::isinf(ax) ? (std::isinf(ay) ? kPio4Hi : 0.0) : kPio2Hi;
    } else if (ay <= ax) {
        base = atan_unit(ay / ax);
    } else {
        base = kPio2Hi - (atan_unit(ax / ay) - kPio2Lo);
    }
    if (x_negative) base = kPiHi - (base - kPiLo);
    return std::signbit(y) ? -base : base;
}

double det_sqrt(double v) { return std::sqrt(v); }

}  // namespace gh
