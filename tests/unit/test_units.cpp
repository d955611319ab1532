// The unit conversions of framework/units.h against their definitions, and
// the variable table's defaults against what their rows say they mean.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/sim_state.h"
#include "units.h"

namespace {

TEST(Units, FactorsAreTheirDefinitions) {
    EXPECT_EQ(units::kSquareInchesPerSquareFoot, 12.0 * 12.0);
    EXPECT_EQ(units::kCelsiusPerFahrenheit, 5.0 / 9.0);
    EXPECT_EQ(units::kAmmeterShareOfFullScale, 100.0 / 65535);
    // Pascals per inch of mercury over pascals per pound per square foot.
    EXPECT_NEAR(units::kPsfPerInHg, 3386.389 / 47.880259, 1e-4);
    // The manifold pressure dial's factor is the same to its five figures.
    EXPECT_NEAR(units::kInHgPerPsf * units::kPsfPerInHg, 1, 1e-5);
    // 0 F is 459.67 R, and water freezes at 32 F, 491.67 R.
    EXPECT_NEAR((491.67 - units::kRankineAtZeroFahrenheit - units::kFahrenheitAtZeroCelsius) *
                    units::kCelsiusPerFahrenheit,
                0, 1e-12);
}

TEST(Units, DefaultsAreWhatTheirMeaningSays) {
    auto fahrenheit = [](double r) { return r - units::kRankineAtZeroFahrenheit; };
    auto celsius = [&](double r) { return (fahrenheit(r) - units::kFahrenheitAtZeroCelsius) * units::kCelsiusPerFahrenheit; };
    const struct {
        int token;
        double shown;        // the default in the dial's unit
        double expected;
        const char* meaning;  // as the row's meaning writes it
        double tolerance;
    } rows[] = {
        {kVarEgtRankine, fahrenheit(1789.67), 1330, "(1330 F)", 1e-9},
        {kVarChtRankine, celsius(815.67), 180, "(180 C)", 1e-9},
        {kVarOilTempRankine, celsius(635.67), 80, "(80 C)", 1e-9},
        {kVarOilPressurePsf, 8640 / units::kSquareInchesPerSquareFoot, 60, "(60 psi)", 1e-9},
        {kVarFuelFlowPph, 60 / units::kFuelPoundsPerGallon, 10, "(10 gal/h)", 1e-9},
        {kVarManifoldPressurePsf, 1414.4 * units::kInHgPerPsf, 20, "(about 20 inHg)", 0.01},
    };
    for (const auto& r : rows) {
        const gh::HostVariable* v = gh::find_variable(r.token);
        ASSERT_NE(v, nullptr) << r.token;
        SCOPED_TRACE(v->name);
        EXPECT_NE(v->meaning.find(r.meaning), std::string::npos) << v->meaning;
        EXPECT_NEAR(r.shown, r.expected, r.tolerance);
    }
    // The defaults above are the table's.
    EXPECT_EQ(gh::find_variable(kVarEgtRankine)->default_value, 1789.67);
    EXPECT_EQ(gh::find_variable(kVarChtRankine)->default_value, 815.67);
    EXPECT_EQ(gh::find_variable(kVarOilTempRankine)->default_value, 635.67);
    EXPECT_EQ(gh::find_variable(kVarOilPressurePsf)->default_value, 8640);
    EXPECT_EQ(gh::find_variable(kVarFuelFlowPph)->default_value, 60);
    EXPECT_EQ(gh::find_variable(kVarManifoldPressurePsf)->default_value, 1414.4);
}

}  // namespace
