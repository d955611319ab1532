/*
 * Holds the host's fixed table of tooltip texts and looks a text up by its id. help_text scans the
 * same rows that help_texts hands out whole, so a row added to the table serves both.
 */
#include "panel/help_texts.h"

namespace gh {

const std::vector<HelpText>& help_texts() {
    // Built on the first call and kept until the program ends, so the returned reference and the
    // text pointers stay valid for callers.
    static const std::vector<HelpText> rows = {
        {kHelpMasterBattery, "Master switch A (battery)"},
        {kHelpAvionicsMaster, "Avionics master switch"},
        {kHelpMasterAlternator, "Master switch B (alternator)"},
        {kHelpClock, "Clock and voltmeter"},
        {kHelpEgt, "Exhaust gas temperature"},
        {kHelpEngineLever, "Engine lever (throttle, propeller or mixture): click or drag"},
        {kHelpFuelFlow, "Fuel flow"},
        {kHelpLeftFuel, "Left tank fuel quantity"},
        {kHelpRightFuel, "Right tank fuel quantity"},
        {kHelpBeacon, "Beacon switch"},
        {kHelpLandingLight, "Landing light switch"},
        {kHelpNavLights, "Navigation lights switch"},
        {kHelpPanelLights, "Panel lights switch"},
        {kHelpStrobeLights, "Strobe lights switch"},
        {kHelpTaxiLight, "Taxi light switch"},
        {kHelpManifoldPressure, "Manifold pressure"},
        {kHelpGps, "GPS switch"},
        {kHelpPitotHeat, "Pitot heat switch"},
        {kHelpVoltmeter, "Voltmeter: the halves step the selection back and forward"},
        {kHelpFuelPump, "Fuel pump switch"},
        {kHelpTurnCoordinator, "Turn coordinator"},
        {kHelpFlapHandle, "Flap handle: upper half down a notch, lower half up a notch"},
        {kHelpClockTime, "Clock: hours and minutes down and up, seconds reset"},
    };
    return rows;
}

// The first row with the id wins; a caller has to test for nullptr before it prints the result.
const char* help_text(ID id) {
    for (const HelpText& row : help_texts())
        if (row.id == id) return row.text;
    return nullptr;
}

}  // namespace gh
