// Numbers as people write them in panel files, options and scenarios, and as
// the host prints them. The same text gives the same number, and the same
// number the same text, on every platform.
#pragma once

#include <string>

namespace gh {

// A whole number: decimal with an optional sign, or hexadecimal after 0x.
// A leading zero is still decimal ("010" is ten). Nothing else may stand in
// the text, spaces included; false when it is not a number or does not fit.
bool parse_integer(const std::string& text, long long* value);
// A finite decimal number as strtod reads it ("12.5", "-3", "1e3"); "nan",
// "inf" and a value too large for a double ("1e400") are refused: the one
// reader of numbers in flights, options, scenarios and request bodies.
bool parse_number(const std::string& text, double* value);

// Fixed-point text of a value with `decimals` places, halves away from zero:
// the same bytes on every platform ("nan", "inf" and "-inf" for those).
std::string fixed(double v, int decimals);

}  // namespace gh
