// Trigonometry that gives the same bits on every platform: built only from IEEE double
// + - * / and sqrt, so the native build and the Win32 build under Wine agree exactly
// (glibc's and msvcrt's sin/cos/atan2 differ in the last bit). Accuracy is within a few
// units in the last place of the true value for the arguments a gauge host meets
// (|radians| up to about 1e6).
#pragma once

namespace gh {

constexpr double kPi = 3.14159265358979323846;

double det_sin(double radians);
double det_cos(double radians);
double det_atan2(double y, double x);  // like atan2, in (-pi, pi]; atan2(-0, x < 0) gives +pi
double det_sqrt(double v);             // IEEE sqrt is correctly rounded everywhere

// Sine and cosine of an angle in degrees, reduced by whole quarter turns first, so that
// multiples of 90 degrees give exactly 0 and +-1 (needles at 0, 90, 180, 270 degrees stay on
// the pixel grid).
void det_sincos_deg(double degrees, double* sin_out, double* cos_out);

}  // namespace gh
