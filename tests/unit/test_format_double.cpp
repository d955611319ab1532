// gh::format_double writes doubles as std::to_chars does, through fmt on
// every platform: the table of edge cases, and random doubles of every
// magnitude against the native to_chars.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "base/json.h"
#include "format_double_cases.h"

namespace {

TEST(FormatDouble, EdgeCasesAsTheTableHasThem) {
    for (const auto& c : format_double_cases::kCases) EXPECT_EQ(gh::format_double(c.value), c.text) << c.text;
}

std::string native_text(double v) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

TEST(FormatDouble, EdgeCasesAsToCharsWritesThem) {
    for (const auto& c : format_double_cases::kCases)
        if (std::isfinite(c.value)) {
            EXPECT_EQ(native_text(c.value), c.text);
        }
}

TEST(FormatDouble, RandomBitsAsToCharsWritesThem) {
    std::mt19937_64 random(20270104);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        const uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        ASSERT_EQ(gh::format_double(v), native_text(v));
        ++checked;
    }
    // Values as the host writes them: few digits, around a unit.
    for (int i = 0; i < 200000; ++i) {
        const double v = std::ldexp(static_cast<double>(random() % 100000), static_cast<int>(random() % 40) - 30);
        ASSERT_EQ(gh::format_double(v), native_text(v));
        ASSERT_EQ(gh::format_double(std::round(v * 1000) / 1000), native_text(std::round(v * 1000) / 1000));
        ++checked;
    }
    EXPECT_GT(checked, 300000);
}

}  // namespace
