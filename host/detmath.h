// Trigonometry that gives the same bits on every platform: built only from IEEE double
// + - * / and sqrt, so the native build and the Win32 build under Wine agree exactly
// (glibc's and msvcrt's sin/cos/atan2 differ in the last bit).
#pragma once

namespace gh {

constexpr double kPi = 3.14159265358979323846;

double det_sin(double radians);
double det_cos(double radians);
double det_atan2(double y, double x);  // like atan2, in (-pi, pi]
double det_sqrt(double v);             // IEEE sqrt is correctly rounded everywhere

}  // namespace gh
