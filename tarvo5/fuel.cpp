// Left and right fuel quantity gauges: a dial from E to F, one needle held to
// 0..40 by its value callback, and a cover image over the needle's hub. The
// two differ only in the values of their row below (variable, value callback,
// tooltip); each gauge has its own calibration table and failure list, with
// the same values.
#include <iterator>

#include "tarvo5.h"

namespace {

// The upper test comes first, so NaN gives the lower bound.
FLOAT64 needle_on_dial(const ELEMENT_NEEDLE* needle) {
    return limit_to_dial(needle->source_var.var_value.n, 0, 40);
}

}  // namespace

// Each gauge has a value callback of its own, with one body.
FLOAT64 FSAPI fuelL_needle_cb(ELEMENT_NEEDLE* needle) { return needle_on_dial(needle); }
FLOAT64 FSAPI fuelR_needle_cb(ELEMENT_NEEDLE* needle) { return needle_on_dial(needle); }

namespace {

using enum Fuel;

struct FuelRow {
    Fuel gauge;  // the row's place in the table
    const char* gauge_name;
    ID variable;  // the tank's quantity, gallons
    PNEEDLE_UPDATE_CALLBACK value_cb;
    ID tooltip;   // of the inner region, the whole dial
};

constexpr FuelRow kFuelGauges[] = {
    // gauge   name     variable              value callback   tooltip
    {fuelL,    "fuelL", kVarLeftTankFuelGal,  fuelL_needle_cb, kHelpLeftFuel},
    {fuelR,    "fuelR", kVarRightTankFuelGal, fuelR_needle_cb, kHelpRightFuel},
};

consteval bool rows_stand_in_their_place() {
    for (size_t i = 0; i < std::size(kFuelGauges); ++i)
        if (static_cast<size_t>(kFuelGauges[i].gauge) != i) return false;
    return true;
}
static_assert(rows_stand_in_their_place(), "kFuelGauges must list the gauges in the order of enum Fuel");

constexpr const FuelRow& row_of(Fuel gauge) { return kFuelGauges[static_cast<size_t>(gauge)]; }

// Marks E, 1/4, 1/2, 3/4, F around the pivot (145, 210), left to right.
template <Fuel row>
constinit NONLINEARITY fuel_calibration[] = {
    {.pt = {57, 119}, .value = 0, .degrees = 0},
    {.pt = {97, 92}, .value = 10, .degrees = 0},
    {.pt = {145, 84}, .value = 20, .degrees = 0},
    {.pt = {193, 92}, .value = 30, .degrees = 0},
    {.pt = {229, 118}, .value = 40, .degrees = 0},
};

// Failure 20 drops the needle to E; failure 10 freezes it.
template <Fuel row>
constinit FAILURE_RECORD fuel_needle_failures[] = {
    {.key = FAIL_SYSTEM_ELECTRICAL_PANELS, .action = FAIL_ACTION_ZERO},
    {.key = FAIL_GAUGE_FUEL_INDICATORS, .action = FAIL_ACTION_FREEZE},
    {.key = FAIL_NONE, .action = FAIL_ACTION_NONE},
};

template <Fuel row>
constinit ELEMENT_ICON fuel_cover = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = tarvo5_bitmap::kFuelPlate,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &FuelGauge<row>::header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE | IMAGE_USE_LUMINOUS,
    },
    .source_var = {.id = kVarNone},
    .num_icons = 1,
};
template <Fuel row>
constinit PELEMENT_HEADER fuel_needle_children[] = {&fuel_cover<row>.header, nullptr};

template <Fuel row>
constinit ELEMENT_NEEDLE fuel_needle = {
    .header = {
        .element_type = ELEMENT_TYPE_NEEDLE,
        .resource_id = tarvo5_bitmap::kFuelPointer,
        .position = {145, 210},
        .ofs = {8, 5},
        .gauge_header = &FuelGauge<row>::header,
        .next_element = fuel_needle_children<row>,
        .failure_systems = fuel_needle_failures<row>,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE | IMAGE_USE_LUMINOUS,
    },
    .source_var = {.id = row_of(row).variable},
    .nonlinearity_table = fuel_calibration<row>,
    .nonlinearity_table_size = std::size(fuel_calibration<row>),
    .max_degrees_per_tick = 6,
    .update_cb = row_of(row).value_cb,
};
template <Fuel row>
constinit PELEMENT_HEADER fuel_face_children[] = {&fuel_needle<row>.header, nullptr};

template <Fuel row>
constinit ELEMENT_STATIC_IMAGE fuel_face = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = tarvo5_bitmap::kFuelFace,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &FuelGauge<row>::header,
        .next_element = fuel_face_children<row>,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_LUMINOUS,
    },
};
template <Fuel row>
constinit PELEMENT_HEADER fuel_elements[] = {&fuel_face<row>.header, nullptr};

// The outer region has no tooltip; the inner one, the whole dial, has the gauge's.
template <Fuel row>
constinit MOUSERECT fuel_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = HELP_NONE,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 302, 302}, .cursor = CURSOR_NONE,
     .help_id = row_of(row).tooltip, .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

}  // namespace

template <Fuel row>
constinit GAUGEHDR FuelGauge<row>::header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = row_of(row).gauge_name,
    .elements_list = fuel_elements<row>,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 70,
    .mouse_rect = fuel_mouse<row>,
};

// The records of every row, for the gauge table (declared in tarvo5.h).
template struct FuelGauge<Fuel::fuelL>;
template struct FuelGauge<Fuel::fuelR>;
