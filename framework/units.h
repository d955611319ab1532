// The unit conversions between what the host delivers and what the dials
// read, each named once. The modules, the host's aircraft model and the tests
// use these: a module's arithmetic is these constants in the order its
// callback writes them, so the factors are the exact doubles the callbacks
// have always used.
#pragma once

namespace units {

// Temperatures: the host delivers degrees Rankine.
inline constexpr double kRankineAtZeroFahrenheit = 459.67;  // °F = °R - 459.67
inline constexpr double kFahrenheitAtZeroCelsius = 32;      // °C = (°F - 32) * 5/9
inline constexpr double kCelsiusPerFahrenheit = 0.5555555555555556;  // the double nearest 5/9

// Pressures: the host delivers pounds per square foot.
inline constexpr double kSquareInchesPerSquareFoot = 144;  // psi = psf / 144
inline constexpr double kPsfPerInHg = 70.7262;   // 3386.39 Pa / 47.8803 Pa
inline constexpr double kInHgPerPsf = 0.014139;  // the manifold pressure dial's factor, 1 / 70.726 to five figures

// Fuel: avgas, as the fuel flow dial reads pounds per hour.
inline constexpr double kFuelPoundsPerGallon = 6;

// The ammeter: the host delivers 655.35 units at full charge.
inline constexpr double kAmmeterFullScale = 655.35;
inline constexpr double kAmmeterShareOfFullScale = 1 / kAmmeterFullScale;  // the double equal to 100/65535
static_assert(kAmmeterShareOfFullScale == 0.0015259021896696422, "the ammeter needle's factor must keep its bits");

}  // namespace units
