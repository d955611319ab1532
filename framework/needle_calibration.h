// How a needle's calibration table turns a value into a direction, for
// everything that reads a needle record: the panel host, which draws the
// needle, and the art generator, which places the scale marks under it.
//
// Each point's angle is seen from the pivot, in degrees from straight up,
// clockwise positive; the caller supplies it (the host with its deterministic
// arithmetic, the art with the C library's). The angles are unwrapped: each
// is turned on by whole turns until it is not below the one before, so the
// sweep runs clockwise through the table. Between two neighbouring points the
// angle is linear in the value; beyond the first or last point it is held
// there, and a NaN is held at the first.
#pragma once

#include <cstddef>

#include "gauges.h"

namespace needle_calibration {

// `angle_deg` turned on by whole turns until it is not below `previous_deg`.
constexpr double unwrapped_clockwise(double previous_deg, double angle_deg) {
    while (angle_deg < previous_deg) angle_deg += 360.0;
    return angle_deg;
}

// The direction for `value` of a table of `size` points; 0 for no points.
// point_angle_deg(const NONLINEARITY&) gives a point's angle before
// unwrapping. The first segment that holds the value decides; a segment of
// two equal values gives its first point.
template <typename PointAngle>
double angle_for(const NONLINEARITY* table, size_t size, double value, PointAngle point_angle_deg) {
    if (table == nullptr || size == 0) return 0;
    double previous = point_angle_deg(table[0]);
    if (!(value > table[0].value)) return previous;  // held at the first point (NaN too)
    const bool held_at_last = value >= table[size - 1].value;
    for (size_t i = 1; i < size; ++i) {
        const double angle = unwrapped_clockwise(previous, point_angle_deg(table[i]));
        const double v0 = table[i - 1].value, v1 = table[i].value;
        if (!held_at_last && value >= v0 && value <= v1) {
            if (v1 == v0) return previous;
            return previous + (value - v0) / (v1 - v0) * (angle - previous);
        }
        previous = angle;
    }
    return previous;  // the last point's angle
}

}  // namespace needle_calibration
