#include "serve/ranges.h"

#include "gauges.h"

namespace gh {

const std::vector<VariableRange>& variable_ranges() {
    // Rankine is Fahrenheit + 459.67; a pound per square foot is 1/144 psi
    // and 1/70.73 inHg; a gallon of fuel weighs 6 pounds.
    static const std::vector<VariableRange> rows = {
        // token                    low       high     step
        {kVarClockHours,            0,        23,      1},
        {kVarClockMinutes,          0,        59,      1},
        {kVarClockSeconds,          0,        59,      1},
        {kVarPanelLights,           0,        1,       1},
        {kVarStrobeLights,          0,        1,       1},
        {kVarPitotHeat,             0,        1,       1},
        {kVarLandingLight,          0,        1,       1},
        {kVarTurnBall,              -64,      64,      1},
        {kVarTurnRate,              -1000,    1000,    1},      // 900: the stop
        {kVarThrottleLever,         0,        16383,   1},
        {kVarPropellerLever,        0,        16383,   1},
        {kVarMixtureLever,          0,        16383,   1},
        {kVarTurnFlag,              0,        1,       1},
        {kVarRightTankFuelGal,      0,        45,      0.1},    // the gauge reads to 40
        {kVarLeftTankFuelGal,       0,        45,      0.1},
        {kVarFlapHandle,            0,        16384,   1},
        {kVarBusVolts,              0,        32,      0.01},
        {kVarAmmeter,               -800,     800,     0.01},   // 655.35: full charge
        {kVarSuctionInHg,           0,        10,      0.1},    // the dial: 2 to 8
        {kVarMasterBattery,         0,        1,       1},
        {kVarMasterAlternator,      0,        1,       1},
        {kVarFuelPump,              0,        1,       1},
        {kVarBeaconLight,           0,        1,       1},
        {kVarTaxiLight,             0,        1,       1},
        {kVarManifoldPressurePsf,   0,        2600,    1},      // 10 to 35 inHg on the dial
        {kVarEgtRankine,            800,      2300,    1},      // 500 to 1700 F
        {kVarChtRankine,            491.67,   1000,    1},      // 50 to 250 C
        {kVarOilTempRankine,        459.67,   800,     1},      // 0 to 125 C
        {kVarOilPressurePsf,        0,        16000,   1},      // 0 to 100 psi
        {kVarFuelFlowPph,           0,        180,     0.1},    // 4 to 24 gal/h
        {kVarNavLights,             0,        1,       1},
        {kVarAvionicsMaster,        0,        1,       1},
        {kVarGps,                   0,        1,       1},
    };
    return rows;
}

VariableRange variable_range(int token) {
    for (const VariableRange& row : variable_ranges())
        if (row.token == token) return row;
    return {token, 0, 100, 0};
}

}  // namespace gh
