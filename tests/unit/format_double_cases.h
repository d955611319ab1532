// The edge cases of gh::format_double, each with the text that C++17's
// std::to_chars writes for it natively (shortest digits that read back the
// same; plain or with an exponent, whichever is shorter, plain on a tie).
// Read by the native unit test and by the WebAssembly build's check
// (tests/wasm/format_double_cases.cpp), whose C++ library has no to_chars
// for doubles.
#pragma once

#include <limits>

namespace format_double_cases {

struct Case {
    double value;
    const char* text;
};

inline constexpr Case kCases[] = {
    {0.0, "0"},
    {-0.0, "-0"},
    {0.1, "0.1"},
    {0.3, "0.3"},
    {1e5, "1e+05"},
    {-1e5, "-1e+05"},
    {123456.0, "123456"},
    {1e-7, "1e-07"},
    {5e-324, "5e-324"},
    {2.2250738585072014e-308, "2.2250738585072014e-308"},
    {1.7976931348623157e308, "1.7976931348623157e+308"},
    {1e21, "1e+21"},
    {1e22, "1e+22"},
    {1e15, "1e+15"},
    {1e16, "1e+16"},
    {1e17, "1e+17"},
    {123456789012345680.0, "123456789012345680"},
    {0.001, "0.001"},
    {0.0001, "1e-04"},
    {1.5e-5, "1.5e-05"},
    {100.0, "100"},
    {1000000.0, "1e+06"},
    {1234567.0, "1234567"},
    {12345678.9, "12345678.9"},
    {9007199254740993.0, "9007199254740992"},
    {4.35, "4.35"},
    {29.9212, "29.9212"},
    {0.125, "0.125"},
    {-273.15, "-273.15"},
    {100.0/3.0, "33.333333333333336"},
    {2.0/3.0, "0.6666666666666666"},
    {1e100, "1e+100"},
    {1.0e-10, "1e-10"},
    {65536.0, "65536"},
    {16384.0, "16384"},
    {0.05, "0.05"},
    {360.0, "360"},
    {1e+23, "1e+23"},
    {8.41e21, "8.41e+21"},
    {5e-7, "5e-07"},
    {-135848108212021104.0, "-135848108212021104"},
    {9223372036854775808.0, "9223372036854775808"},
    {std::numeric_limits<double>::quiet_NaN(), "nan"},
    {-std::numeric_limits<double>::infinity(), "-inf"},
    {std::numeric_limits<double>::infinity(), "inf"},
    {std::numeric_limits<double>::denorm_min() * 3, "1.5e-323"},
    {std::numeric_limits<double>::epsilon(), "2.220446049250313e-16"},
};

}  // namespace format_double_cases
