#include "sim/aircraft.h"

#include <cmath>

#include "base/detmath.h"
#include "units.h"

namespace gh {
namespace {

// ---- The air outside: a standard day at sea level.
constexpr double kAmbientPressurePsf = 2116.22;        // 29.92 inHg
constexpr double kAmbientTemperatureRankine = 518.67;  // 15 C, 59 F
using units::kPsfPerInHg;
constexpr double kPsfPerPsi = units::kSquareInchesPerSquareFoot;

// ---- Controls.
// The last sixteenth of the mixture lever's travel is the cut-off end: too
// lean to burn, the engine stops.
constexpr double kMixtureCutOff = 1.0 / 16;

// ---- Engine speed. The propeller lever sets the speed that full throttle
// reaches on the ground (the governor's setting, 2000 rpm full coarse to 2500
// rpm full fine); the throttle moves the engine from idle towards it. Speed is
// not shown on the panel: it shapes the air flow and the oil pressure.
constexpr double kIdleRpm = 700;
constexpr double kFullCoarseRpm = 2000;
constexpr double kFullFineRpm = 2500;

// ---- Manifold pressure. Closed to open throttle spans 17.8 inHg: about 11
// inHg at idle and 29 at full throttle (an inch below the air outside for the
// intake's losses), through the default 20 inHg at half throttle. A coarser
// propeller turns the engine slower, so it draws its manifold down less: 1.5
// inHg more at full coarse. Never above the air outside.
constexpr double kManifoldPsfPerThrottle = 17.8 * kPsfPerInHg;
constexpr double kManifoldPsfPerCoarse = 1.5 * kPsfPerInHg;

// ---- Mixture. The lever sets the fuel-air ratio, written as a share of the
// chemically correct mixture (0.067), where EGT peaks: 0.8 at the lean end,
// 1.4 full rich (a ratio of 0.094). The peak lies a third of the way up the
// lever; the default (three quarters) runs 25% rich, about 100 F rich of peak.
constexpr double kRichnessLeanEnd = 0.8;
constexpr double kRichnessFullRich = 1.4;

// ---- Fuel flow: in proportion to the air the engine takes in (manifold
// pressure times speed) and to the richness. At the default that is the
// default 10 gal/h; idle gives about 2.4 gal/h, full throttle 23, full throttle
// full rich 25 (past the dial's 24, as a big engine's take-off flow is).

// ---- Temperatures grow with the square root of the air flow (the heat the
// cylinders make and shed) and fall the further the mixture lies from peak,
// as the square of the distance (in degrees Rankine, which are Fahrenheit
// degrees). EGT: about 1180 F at idle, 1480 F at full throttle; at the
// default power 1430 F at peak, 1170 F full rich. CHT: about 125 C at idle,
// 235 C at full throttle, 20 C cooler full rich. Oil: about 67 C at idle, 93 C
// at full throttle.
constexpr double kEgtRankinePerSqrtAir = 300;
constexpr double kEgtRankineOffPeak = 1600;  // per (richness - 1) squared: 100 at the default
constexpr double kChtRankinePerSqrtAir = 200;
constexpr double kChtRankineOffPeak = 400;
constexpr double kOilTempRankinePerSqrtAir = 45;

// ---- Oil pressure: the pump follows the engine speed (25 psi at idle, 60 at
// the default 1600 rpm), cold oil is thicker (0.2 psi more per degree F below
// the default 80 C), and the relief valve holds it at 80 psi.
constexpr double kOilPressurePsfPerRpm = 0.0389 * kPsfPerPsi;
constexpr double kOilPressurePsfPerColdRankine = 0.2 * kPsfPerPsi;
constexpr double kOilReliefPsf = 80 * kPsfPerPsi;

// ---- Time constants, in seconds: the share of the gap to its goal that a
// value closes in one update is 1 / (seconds x updates per second).
constexpr double share_per_update(double seconds) { return 1.0 / (seconds * kUpdatesPerSecond); }
constexpr double kManifoldSeconds = 0.5;    // the intake and the engine's speed follow the throttle quickly
constexpr double kFuelFlowSeconds = 0.5;    // metered with the air
constexpr double kEgtSeconds = 5;           // the probe sits in the exhaust gas
constexpr double kChtSeconds = 90;          // the cylinder heads' metal
constexpr double kOilTempSeconds = 300;     // some 8 quarts of oil
constexpr double kOilPressureSeconds = 1;   // the pump spins up and down with the engine
constexpr double kSuctionSeconds = 1;       // the engine-driven vacuum pump, likewise
// A value this close to its goal takes it, so that a stopped engine settles
// exactly at the air outside and at 0.
constexpr double kSettled = 1e-9;

// ---- Electrics: a 24-volt system. The ammeter's full scale is 60 A (a 60 A
// alternator), so the ammeter's full scale in host units is 60 A.
constexpr double kAmmeterUnitsPerAmp = units::kAmmeterFullScale / kAmmeterFullScaleAmps;
// The battery: twelve lead-acid cells at 2.05 V at rest, 0.05 ohm inside, so
// about 24.0 V under the default loads.
constexpr double kBatteryRestVolts = 24.6;
constexpr double kBatteryOhms = 0.05;
// The alternator's output on the ground is what makes the default charge: the
// default ammeter (131.07, a fifth of full scale, 12 A) plus the default
// loads (12 A), 24 A. More loads take it from the charge; past 24 A the
// battery makes up the rest and the bus drops to the battery's voltage.

// The loads, in amperes at 28 V, while the bus has power.
constexpr double kAlwaysOnAmps = 2.0;  // engine instruments, turn coordinator gyro, relays
struct ElectricalLoad {
    int token;
    double amps;
};
constexpr ElectricalLoad kElectricalLoads[] = {
    {kVarNavLights, 2.0},        // three position lamps of about 18 W
    {kVarBeaconLight, 1.5},      // rotating beacon
    {kVarStrobeLights, 2.0},     // strobe power supply
    {kVarLandingLight, 8.9},     // a 250 W lamp
    {kVarTaxiLight, 3.6},        // a 100 W lamp
    {kVarPitotHeat, 5.0},        // pitot tube heater, about 140 W
    {kVarAvionicsMaster, 5.0},   // the radios on the avionics bus
    {kVarGps, 1.5},
    {kVarFuelPump, 2.5},         // electric boost pump
    {kVarPanelLights, 1.0},
};

// ---- Fuel: avgas at 6 pounds a gallon (as the fuel flow gauge reads it).
using units::kFuelPoundsPerGallon;
constexpr double kSecondsPerHour = 3600;
constexpr double kGallonsPerUpdatePerPph = 1.0 / (kFuelPoundsPerGallon * kSecondsPerHour * kUpdatesPerSecond);

bool on(const SimState& sim, int token) { return sim.get(token) != 0; }

// A lever as a share of its travel, 0 to 1; anything unusual counts as 0.
double lever(const SimState& sim, int token) {
    double v = sim.get(token) / kLeverFull;
    if (!(v > 0)) return 0;
    return v < 1 ? v : 1;
}

double engine_rpm(double throttle, double propeller) {
    double governed = kFullCoarseRpm + (kFullFineRpm - kFullCoarseRpm) * propeller;
    return kIdleRpm + (governed - kIdleRpm) * throttle;
}

double richness(double mixture) { return kRichnessLeanEnd + (kRichnessFullRich - kRichnessLeanEnd) * mixture; }

double off_peak(double richness_now) { return (richness_now - 1) * (richness_now - 1); }

double electrical_load_amps(const SimState& sim) {
    double amps = kAlwaysOnAmps;
    for (const ElectricalLoad& load : kElectricalLoads)
        if (on(sim, load.token)) amps += load.amps;
    return amps;
}

double battery_volts(double discharge_amps) { return kBatteryRestVolts - discharge_amps * kBatteryOhms; }

// A tank's fuel as the model counts it: anything unusual or below 0 is empty.
double usable(double gallons) { return gallons > 0 && std::isfinite(gallons) ? gallons : 0; }

// The default state and what the model makes of it: the point every goal
// curve passes through. Computed by the same functions as every update, so
// that at the default state each difference from it is exactly 0.
struct OperatingPoint {
    SimState state;
    double throttle, propeller, mixture;
    double rpm, richness, load_amps;
};

const OperatingPoint& operating_point() {
    static const OperatingPoint point = [] {
        OperatingPoint p{};
        p.throttle = lever(p.state, kVarThrottleLever);
        p.propeller = lever(p.state, kVarPropellerLever);
        p.mixture = lever(p.state, kVarMixtureLever);
        p.rpm = engine_rpm(p.throttle, p.propeller);
        p.richness = richness(p.mixture);
        p.load_amps = electrical_load_amps(p.state);
        return p;
    }();
    return point;
}

// Writes a value the model drives, unless the user holds it.
void drive(SimState& sim, int token, double value) {
    if (!sim.held(token)) sim.set(token, value);
}

// One update of a first-order lag towards `goal`.
void follow(SimState& sim, int token, double goal, double share) {
    double now = sim.get(token);
    double gap = goal - now;
    drive(sim, token, !std::isfinite(now) || std::fabs(gap) < kSettled ? goal : now + gap * share);
}

}  // namespace

EngineGoals engine_goals(const SimState& sim) {
    const OperatingPoint& d = operating_point();
    EngineGoals g;
    double mixture = lever(sim, kVarMixtureLever);
    bool fuel = usable(sim.get(kVarLeftTankFuelGal)) > 0 || usable(sim.get(kVarRightTankFuelGal)) > 0;
    g.running = mixture >= kMixtureCutOff && fuel;
    if (!g.running) {
        g.manifold_pressure_psf = kAmbientPressurePsf;
        g.egt_rankine = g.cht_rankine = g.oil_temp_rankine = kAmbientTemperatureRankine;
        return g;
    }
    const double throttle = lever(sim, kVarThrottleLever);
    const double propeller = lever(sim, kVarPropellerLever);
    g.rpm = engine_rpm(throttle, propeller);

    const double d_manifold = d.state.get(kVarManifoldPressurePsf);
    double manifold = d_manifold + kManifoldPsfPerThrottle * (throttle - d.throttle) +
                      kManifoldPsfPerCoarse * (d.propeller - propeller);
    g.manifold_pressure_psf = manifold < kAmbientPressurePsf ? manifold : kAmbientPressurePsf;

    // The air the engine takes in, and the fuel with it, as shares of the default's.
    const double air = (g.manifold_pressure_psf / d_manifold) * (g.rpm / d.rpm);
    const double rich = richness(mixture);
    g.fuel_flow_pph = d.state.get(kVarFuelFlowPph) * air * (rich / d.richness);

    const double heat = det_sqrt(air) - 1;                       // 0 at the default
    const double lean_or_rich = off_peak(rich) - off_peak(d.richness);  // 0 at the default
    g.egt_rankine = d.state.get(kVarEgtRankine) + kEgtRankinePerSqrtAir * heat - kEgtRankineOffPeak * lean_or_rich;
    g.cht_rankine = d.state.get(kVarChtRankine) + kChtRankinePerSqrtAir * heat - kChtRankineOffPeak * lean_or_rich;
    g.oil_temp_rankine = d.state.get(kVarOilTempRankine) + kOilTempRankinePerSqrtAir * heat;

    const double d_oil_temp = d.state.get(kVarOilTempRankine);
    double oil_temp = sim.get(kVarOilTempRankine);
    if (!std::isfinite(oil_temp)) oil_temp = d_oil_temp;
    double oil = d.state.get(kVarOilPressurePsf) + kOilPressurePsfPerRpm * (g.rpm - d.rpm) +
                 kOilPressurePsfPerColdRankine * (d_oil_temp - oil_temp);
    g.oil_pressure_psf = oil < 0 ? 0 : oil < kOilReliefPsf ? oil : kOilReliefPsf;

    g.suction_inhg = d.state.get(kVarSuctionInHg);  // the regulator's setting
    return g;
}

Electrics electrics(const SimState& sim, bool engine_running) {
    Electrics e;
    // Master A off: nothing has power, and the alternator has no field.
    if (!on(sim, kVarMasterBattery)) return e;
    const OperatingPoint& d = operating_point();
    e.load_amps = electrical_load_amps(sim);
    if (on(sim, kVarMasterAlternator) && engine_running) {
        // What the alternator gives beyond the loads charges the battery.
        e.ammeter = d.state.get(kVarAmmeter) + (d.load_amps - e.load_amps) * kAmmeterUnitsPerAmp;
        e.bus_volts = e.ammeter >= 0 ? d.state.get(kVarBusVolts) : battery_volts(-e.ammeter / kAmmeterUnitsPerAmp);
    } else {
        e.ammeter = -e.load_amps * kAmmeterUnitsPerAmp;
        e.bus_volts = battery_volts(e.load_amps);
    }
    return e;
}

void burn_fuel(double gallons, double* left_gal, double* right_gal) {
    double left = usable(*left_gal), right = usable(*right_gal);
    if (gallons > 0 && std::isfinite(gallons)) {
        double from_left = gallons / 2, from_right = gallons / 2;
        if (left <= 0) {
            from_left = 0;
            from_right = gallons;
        } else if (right <= 0) {
            from_left = gallons;
            from_right = 0;
        } else if (left < from_left) {
            from_right += from_left - left;
            from_left = left;
        } else if (right < from_right) {
            from_left += from_right - right;
            from_right = right;
        }
        left = left > from_left ? left - from_left : 0;
        right = right > from_right ? right - from_right : 0;
    }
    *left_gal = left;
    *right_gal = right;
}

void advance_aircraft(SimState& sim) {
    const EngineGoals goal = engine_goals(sim);

    // The fuel burnt over this update, at the flow as it stands.
    double left = sim.get(kVarLeftTankFuelGal), right = sim.get(kVarRightTankFuelGal);
    burn_fuel(sim.get(kVarFuelFlowPph) * kGallonsPerUpdatePerPph, &left, &right);
    drive(sim, kVarLeftTankFuelGal, left);
    drive(sim, kVarRightTankFuelGal, right);

    follow(sim, kVarManifoldPressurePsf, goal.manifold_pressure_psf, share_per_update(kManifoldSeconds));
    follow(sim, kVarFuelFlowPph, goal.fuel_flow_pph, share_per_update(kFuelFlowSeconds));
    follow(sim, kVarEgtRankine, goal.egt_rankine, share_per_update(kEgtSeconds));
    follow(sim, kVarChtRankine, goal.cht_rankine, share_per_update(kChtSeconds));
    follow(sim, kVarOilTempRankine, goal.oil_temp_rankine, share_per_update(kOilTempSeconds));
    follow(sim, kVarOilPressurePsf, goal.oil_pressure_psf, share_per_update(kOilPressureSeconds));
    follow(sim, kVarSuctionInHg, goal.suction_inhg, share_per_update(kSuctionSeconds));

    const Electrics e = electrics(sim, goal.running);
    drive(sim, kVarBusVolts, e.bus_volts);
    drive(sim, kVarAmmeter, e.ammeter);
}

}  // namespace gh
