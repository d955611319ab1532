// Needle pivots and calibration points, read from the modules' own gauge
// records (linked into the art from the modules' sources): every scale mark
// is derived from these numbers, never placed by eye.
#pragma once

#include <cmath>
#include <numbers>
#include <span>

#include "gauges.h"
#include "needle_calibration.h"

namespace art {

struct Dial {
    const char* name;
    int module;                 // 5 for Tarvo5, 1 for tarvo1
    int face_id;                // bitmap the points lie on: the gauge's root
    int pivot_x, pivot_y;       // the needle's `position`
    std::span<const NONLINEARITY> points;
    const ELEMENT_NEEDLE* needle;  // the record itself
};

// One needle each, found in its gauge by the host variable it shows.
const Dial& fuel_dial();               // Tarvo5 fuelL (fuelR's table is the same)
const Dial& suction_dial();            // Tarvo5 Succion
const Dial& turn_dial();               // tarvo1 Turn
const Dial& manifold_dial();           // tarvo1 ManFF, left half
const Dial& fuel_flow_dial();          // tarvo1 ManFF, right half
const Dial& cht_dial();                // tarvo1 Engine
const Dial& oil_temp_dial();
const Dial& amps_dial();
const Dial& oil_press_dial();
const Dial& egt_dial();                // tarvo1 Egt
// All ten, in this order.
std::span<const Dial* const> all_dials();

// Angle of a point seen from the pivot, degrees clockwise from straight up.
inline double angle_to(const Dial& d, double x, double y) {
    return std::atan2(x - d.pivot_x, -(y - d.pivot_y)) * 180.0 / std::numbers::pi;
}
inline double angle_of(const Dial& d, const NONLINEARITY& p) { return angle_to(d, p.pt.x, p.pt.y); }

// Direction of the needle for a reading, as the host turns it: between two
// table points in proportion between their directions, held at the ends.
inline double angle_for(const Dial& d, double value) {
    return needle_calibration::angle_for(d.points.data(), d.points.size(), value,
                                         [&d](const NONLINEARITY& p) { return angle_of(d, p); });
}

}  // namespace art
