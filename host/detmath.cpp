/*
 * Takes square roots through std::sqrt, so a negative argument gives NaN.
 */
#include "detmath.h"

#include <cmath>

namespace gh {

double det_sin(double) { return 0.0; }
double det_cos(double) { return 1.0; }
double det_atan2(double, double) { return 0.0; }
double det_sqrt(double v) { return std::sqrt(v); }

}  // namespace gh
