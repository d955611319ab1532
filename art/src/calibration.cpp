/*
 * Looks up ten needle records in the modules' gauge tables and presents them as Dials for the code
 * that places scale marks. Each accessor keeps its Dial in a local static, so the lookup runs on
 * the first call and later calls return the same object. If a gauge or needle is not found, the
 * exception leaves that static unset and the next call tries again.
 */
#include "calibration.h"

#include <stdexcept>
#include <string>

#include "module_records.h"

namespace art {
namespace {

// The needle of `gauge_name` bound to `variable`, with its pivot and table.
Dial dial_of(const char* name, int module, const char* gauge_name, ID variable) {
    const GAUGEHDR& gauge = module_gauge(module, gauge_name);
    const ELEMENT_NEEDLE& needle = needle_bound_to(gauge, variable);
    // The pivot is copied, but points and needle refer into the record itself, so a Dial relies on
    // the module's tables staying in place.
    return {
        .name = name,
        .module = module,
        .face_id = gauge.elements_list[0]->resource_id,
        .pivot_x = needle.header.position.x,
        .pivot_y = needle.header.position.y,
        .points = {needle.nonlinearity_table, needle.nonlinearity_table_size},
        .needle = &needle,
    };
}

}  // namespace

const Dial& fuel_dial() {
    static const Dial d = dial_of("fuel", 5, "fuelL", kVarLeftTankFuelGal);
    return d;
}
const Dial& suction_dial() {
    static const Dial d = dial_of("suction", 5, "Succion", kVarSuctionInHg);
    return d;
}
const Dial& turn_dial() {
    static const Dial d = dial_of("turn", 1, "Turn", kVarTurnRate);
    return d;
}
const Dial& manifold_dial() {
    static const Dial d = dial_of("manifold pressure", 1, "ManFF", kVarManifoldPressurePsf);
    return d;
}
// Shares its gauge with manifold_dial; the variable alone tells the two needles apart.
const Dial& fuel_flow_dial() {
    static const Dial d = dial_of("fuel flow", 1, "ManFF", kVarFuelFlowPph);
    return d;
}
const Dial& cht_dial() {
    static const Dial d = dial_of("cylinder head temperature", 1, "Engine", kVarChtRankine);
    return d;
}
const Dial& oil_temp_dial() {
    static const Dial d = dial_of("oil temperature", 1, "Engine", kVarOilTempRankine);
    return d;
}
const Dial& amps_dial() {
    static const Dial d = dial_of("ammeter", 1, "Engine", kVarAmmeter);
    return d;
}
const Dial& oil_press_dial() {
    static const Dial d = dial_of("oil pressure", 1, "Engine", kVarOilPressurePsf);
    return d;
}
const Dial& egt_dial() {
    static const Dial d = dial_of("exhaust gas temperature", 1, "Egt", kVarEgtRankine);
    return d;
}

std::span<const Dial* const> all_dials() {
    // Building this list forces all ten lookups. It stores addresses of the accessors' statics,
    // which live until the program ends, so the span stays valid.
    static const Dial* const dials[] = {&fuel_dial(),     &suction_dial(),  &turn_dial(),      &manifold_dial(),
                                        &fuel_flow_dial(), &cht_dial(),     &oil_temp_dial(),  &amps_dial(),
                                        &oil_press_dial(), &egt_dial()};
    return dials;
}

}  // namespace art
