// The aircraft behind the panel: a single-engine piston aircraft standing on
// the ground, advanced once per update (1 / kUpdatesPerSecond s) by the sim state's tick.
//
// Rules:
// - The engine runs while the mixture is above its cut-off end and either
//   tank holds fuel; it starts again as soon as both are put right.
// - Each engine value follows its goal (the steady state for the controls as
//   they stand) as a first-order lag: x += (goal - x) * share, with one share
//   of the gap per update for each variable. Stopped, the goals are the air
//   outside: ambient pressure and temperature, no flow, no oil pressure, no
//   suction.
// - The goal curves pass through the default state (sim_tables.cpp's values at
//   the default lever and switch positions): there every goal is the value the
//   variable already has, so the default state stands still, bit for bit.
// - The electrics follow the switches at once: master A is the battery, master
//   B the alternator, which needs the battery for its field and a running
//   engine to turn it.
// - Both tanks feed the engine, half each while both hold fuel; a tank never
//   goes below 0.
// - A variable the user holds (SimState::hold) keeps its value, and the model
//   reads it as it stands; a frozen state is not advanced at all.
// - Only + - * / and sqrt, so that every build gives the same bits.
#pragma once

#include "sim/sim_state.h"

namespace gh {

// Where the engine's values settle for the controls as they stand.
struct EngineGoals {
    bool running = false;
    double rpm = 0;
    double manifold_pressure_psf = 0;
    double fuel_flow_pph = 0;
    double egt_rankine = 0;
    double cht_rankine = 0;
    double oil_temp_rankine = 0;
    double oil_pressure_psf = 0;
    double suction_inhg = 0;
};
EngineGoals engine_goals(const SimState& sim);

// The bus and the ammeter for the switches as they stand.
struct Electrics {
    double load_amps = 0;  // what the switched-on loads draw
    double bus_volts = 0;
    double ammeter = 0;    // host units: 655.35 is full charge, minus a discharge
};
Electrics electrics(const SimState& sim, bool engine_running);

// Takes `gallons` from the two tanks: half from each while both hold fuel,
// the rest from the other when one runs short; never below 0.
void burn_fuel(double gallons, double* left_gal, double* right_gal);

// One update of the aircraft: every variable it drives and the user does not
// hold moves one step.
void advance_aircraft(SimState& sim);

}  // namespace gh
