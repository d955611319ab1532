// The aircraft behind the panel: the default state stands still, the engine
// and the electrics answer the controls, the tanks drain and never go below
// 0, and what the user holds stays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/aircraft.h"
#include "sim/sim_state.h"
#include "units.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool is_clock(int token) { return token == kVarClockHours || token == kVarClockMinutes || token == kVarClockSeconds; }
bool is_tank(int token) { return token == kVarLeftTankFuelGal || token == kVarRightTankFuelGal; }

// The table's defaults are the model's steady state: a minute of updates
// leaves every variable as it was, bit for bit, but the clock and the fuel.
TEST(Aircraft, TheDefaultStateStandsStill) {
    gh::SimState sim;
    for (int i = 0; i < 60 * gh::kUpdatesPerSecond; ++i) sim.tick();
    for (const gh::HostVariable& v : gh::host_variables()) {
        if (is_clock(v.token) || is_tank(v.token)) continue;
        EXPECT_EQ(sim.get(v.token), v.default_value) << v.name;
    }
    EXPECT_LT(sim.get(kVarLeftTankFuelGal), 32);
}

TEST(Aircraft, TheDefaultGoalsAreTheDefaults) {
    gh::SimState sim;
    gh::EngineGoals g = gh::engine_goals(sim);
    EXPECT_TRUE(g.running);
    EXPECT_EQ(g.manifold_pressure_psf, sim.get(kVarManifoldPressurePsf));
    EXPECT_EQ(g.fuel_flow_pph, sim.get(kVarFuelFlowPph));
    EXPECT_EQ(g.egt_rankine, sim.get(kVarEgtRankine));
    EXPECT_EQ(g.cht_rankine, sim.get(kVarChtRankine));
    EXPECT_EQ(g.oil_temp_rankine, sim.get(kVarOilTempRankine));
    EXPECT_EQ(g.oil_pressure_psf, sim.get(kVarOilPressurePsf));
    EXPECT_EQ(g.suction_inhg, sim.get(kVarSuctionInHg));
    gh::Electrics e = gh::electrics(sim, true);
    EXPECT_EQ(e.bus_volts, sim.get(kVarBusVolts));
    EXPECT_EQ(e.ammeter, sim.get(kVarAmmeter));
}

// The engine runs while the mixture is above its cut-off end and a tank holds
// fuel; stopped, its goals are the air outside.
TEST(Aircraft, WhenTheEngineRuns) {
    const struct {
        double mixture, left, right;
        bool running;
    } rows[] = {
        {12288, 32, 28, true},
        {0, 32, 28, false},       // cut-off
        {1023, 32, 28, false},    // the last sixteenth of the lever
        {1024, 32, 28, true},
        {kNaN, 32, 28, false},    // an unusual lever counts as 0
        {12288, 0, 28, true},     // one tank is enough
        {12288, 0, 0, false},     // both dry
        {12288, -1, kNaN, false}, // nothing usable
    };
    for (const auto& r : rows) {
        gh::SimState sim;
        sim.set(kVarMixtureLever, r.mixture);
        sim.set(kVarLeftTankFuelGal, r.left);
        sim.set(kVarRightTankFuelGal, r.right);
        gh::EngineGoals g = gh::engine_goals(sim);
        EXPECT_EQ(g.running, r.running) << r.mixture << " " << r.left << " " << r.right;
        if (!r.running) {
            EXPECT_NEAR(g.manifold_pressure_psf * units::kInHgPerPsf, 29.92, 0.01);  // the air outside, in inHg
            EXPECT_EQ(g.fuel_flow_pph, 0);
            EXPECT_EQ(g.oil_pressure_psf, 0);
            EXPECT_EQ(g.suction_inhg, 0);
            EXPECT_NEAR(g.egt_rankine - units::kRankineAtZeroFahrenheit, 59, 0.01);  // 15 C
        }
    }
}

// More throttle: more manifold pressure, fuel flow and heat; never above the
// air outside.
TEST(Aircraft, TheThrottleRaisesPressureFlowAndHeat) {
    gh::SimState sim;
    for (double propeller : {16383.0, 0.0}) {
        sim.set(kVarPropellerLever, propeller);
        for (double throttle = 0; throttle <= 16383; throttle += 4096) {
            sim.set(kVarThrottleLever, throttle);
            gh::EngineGoals lo = gh::engine_goals(sim);
            sim.set(kVarThrottleLever, throttle + 4095);
            gh::EngineGoals hi = gh::engine_goals(sim);
            EXPECT_LE(hi.manifold_pressure_psf, 2116.22);
            if (propeller > 0) {
                EXPECT_GT(hi.manifold_pressure_psf, lo.manifold_pressure_psf) << throttle;
            }
            EXPECT_GE(hi.manifold_pressure_psf, lo.manifold_pressure_psf) << throttle;  // full coarse meets the air outside
            EXPECT_GT(hi.fuel_flow_pph, lo.fuel_flow_pph) << throttle;
            EXPECT_GT(hi.egt_rankine, lo.egt_rankine) << throttle;
            EXPECT_GT(hi.cht_rankine, lo.cht_rankine) << throttle;
            EXPECT_GT(hi.oil_temp_rankine, lo.oil_temp_rankine) << throttle;
            EXPECT_GE(hi.oil_pressure_psf, lo.oil_pressure_psf) << throttle;
        }
    }
    // Full throttle: about 29 inHg and 22 gal/h.
    sim.set(kVarPropellerLever, 16383);
    sim.set(kVarThrottleLever, 16383);
    gh::EngineGoals full = gh::engine_goals(sim);
    EXPECT_NEAR(full.manifold_pressure_psf * units::kInHgPerPsf, 28.9, 0.05);
    EXPECT_NEAR(full.fuel_flow_pph / units::kFuelPoundsPerGallon, 22.6, 0.1);
}

// EGT peaks at one mixture, a third of the lever up, and falls on either
// side; the fuel flow rises all the way to full rich.
TEST(Aircraft, EgtPeaksAndFallsOnEitherSide) {
    gh::SimState sim;
    double peak_lever = 0, peak_egt = 0, last_flow = 0;
    for (double lever = 1024; lever <= 16383; lever += 64) {
        sim.set(kVarMixtureLever, lever);
        gh::EngineGoals g = gh::engine_goals(sim);
        if (g.egt_rankine > peak_egt) {
            peak_egt = g.egt_rankine;
            peak_lever = lever;
        }
        EXPECT_GT(g.fuel_flow_pph, last_flow) << lever;
        last_flow = g.fuel_flow_pph;
    }
    EXPECT_NEAR(peak_lever, 16383.0 / 3, 64);
    EXPECT_NEAR(peak_egt - units::kRankineAtZeroFahrenheit, 1430, 1);
    for (double lever : {1024.0, 16383.0}) {
        sim.set(kVarMixtureLever, lever);
        EXPECT_LT(gh::engine_goals(sim).egt_rankine, peak_egt - 40) << lever;
    }
}

// The bus and the ammeter for each pair of masters, engine running or not.
TEST(Aircraft, ElectricsFollowTheMasters) {
    const struct {
        double battery, alternator;
        bool running;
        double volts, amps;  // amps of charge (+) or discharge (-) of the default 12 A loads
    } rows[] = {
        {1, 1, true, 28, 12},    // the alternator charges
        {1, 0, true, 24, -12},   // the battery alone: 24.6 V less 0.05 ohm x 12 A
        {1, 1, false, 24, -12},  // the engine does not turn the alternator
        {0, 1, true, 0, 0},      // no battery, no field
        {0, 0, true, 0, 0},
        {0, 0, false, 0, 0},
    };
    for (const auto& r : rows) {
        gh::SimState sim;
        sim.set(kVarMasterBattery, r.battery);
        sim.set(kVarMasterAlternator, r.alternator);
        gh::Electrics e = gh::electrics(sim, r.running);
        SCOPED_TRACE(testing::Message() << r.battery << r.alternator << r.running);
        EXPECT_NEAR(e.bus_volts, r.volts, 1e-9);
        EXPECT_NEAR(e.ammeter, r.amps * units::kAmmeterFullScale / 60, 1e-9);
    }
}

// Each load takes from the charge; past the alternator's output the battery
// makes up the rest and the bus falls to the battery's voltage.
TEST(Aircraft, LoadsTakeFromTheCharge) {
    gh::SimState sim;
    double last = gh::electrics(sim, true).ammeter;
    for (int token : {kVarLandingLight, kVarTaxiLight, kVarPitotHeat, kVarStrobeLights, kVarFuelPump, kVarPanelLights}) {
        sim.set(token, 1);
        gh::Electrics e = gh::electrics(sim, true);
        EXPECT_LT(e.ammeter, last) << token;
        EXPECT_EQ(e.bus_volts < 28, e.ammeter < 0) << token;
        EXPECT_GT(e.bus_volts, 23) << token;
        last = e.ammeter;
    }
    EXPECT_LT(last, 0);
}

TEST(Aircraft, BurnFuelHalfFromEachNeverBelowZero) {
    const struct {
        double gallons, left, right, left_after, right_after;
    } rows[] = {
        {1, 10, 10, 9.5, 9.5},  // half from each
        {1, 0, 10, 0, 9},       // one dry: all from the other
        {1, 10, 0, 9, 0},
        {1, 0.2, 10, 0, 9.2},   // one runs short: the rest from the other
        {1, 10, 0.2, 9.2, 0},
        {1, 0.3, 0.4, 0, 0},    // both run dry, never below 0
        {1, 0, 0, 0, 0},
        {0, 10, 10, 10, 10},
        {-1, 10, 10, 10, 10},   // no negative burn
        {kNaN, 10, 10, 10, 10},
        {1, kNaN, -3, 0, 0},    // unusual quantities count as empty
    };
    for (const auto& r : rows) {
        double left = r.left, right = r.right;
        gh::burn_fuel(r.gallons, &left, &right);
        EXPECT_DOUBLE_EQ(left, r.left_after) << r.gallons << " " << r.left << " " << r.right;
        EXPECT_DOUBLE_EQ(right, r.right_after) << r.gallons << " " << r.left << " " << r.right;
    }
}

// What the user holds stays; released, it follows its goal again; frozen,
// nothing moves but the clock.
TEST(Aircraft, HeldReleasedAndFrozen) {
    gh::SimState sim;
    sim.hold(kVarEgtRankine, 2000);
    sim.hold(kVarLeftTankFuelGal, 10);
    sim.perform(kEventMixtureSet, 0);  // the engine stops
    for (int i = 0; i < 10 * gh::kUpdatesPerSecond; ++i) sim.tick();
    EXPECT_EQ(sim.get(kVarEgtRankine), 2000);
    EXPECT_EQ(sim.get(kVarLeftTankFuelGal), 10);
    EXPECT_NEAR(sim.get(kVarManifoldPressurePsf), 2116.22, 0.01);  // the rest moves
    sim.release(kVarEgtRankine);
    sim.tick();
    EXPECT_LT(sim.get(kVarEgtRankine), 2000);

    // A value the model cannot use (NaN) takes the goal once released.
    sim.hold(kVarChtRankine, kNaN);
    sim.tick();
    EXPECT_TRUE(std::isnan(sim.get(kVarChtRankine)));
    sim.release(kVarChtRankine);
    sim.tick();
    EXPECT_NEAR(sim.get(kVarChtRankine), 518.67, 0.01);

    gh::SimState frozen;
    frozen.freeze();
    frozen.perform(kEventMixtureSet, 0);
    auto before = frozen.variables();
    for (int i = 0; i < gh::kUpdatesPerSecond; ++i) frozen.tick();
    for (const auto& [token, value] : frozen.variables()) {
        if (!is_clock(token)) {
            EXPECT_EQ(value, before[token]) << token;
        }
    }
    EXPECT_EQ(frozen.get(kVarClockSeconds), before[kVarClockSeconds] + 1);
}

}  // namespace
