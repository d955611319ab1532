// The engine cluster: cylinder-head temperature, oil temperature, ammeter and
// oil pressure on one 400 x 400 panel, under a cover image that hides the
// inner part of every needle.
#include <iterator>

#include "tarvo1.h"

// ---- Engine

// Each table lies on the ticks of its arc (nine ticks, centred on straight up
// above the pivot); the comments give the angle from straight up, clockwise.

// Degrees Celsius, pivot (95,145): ticks 1, 3, 5, 7, 9.
constinit NONLINEARITY Engine_cht_table[] = {
    {.pt = {26, 56}, .value = 50, .degrees = 0},    // -37.8
    {.pt = {57, 40}, .value = 100, .degrees = 0},   // -19.9
    {.pt = {95, 32}, .value = 150, .degrees = 0},   // 0
    {.pt = {136, 39}, .value = 200, .degrees = 0},  // 21.1
    {.pt = {165, 57}, .value = 250, .degrees = 0},  // 38.5
};

// Degrees Celsius, pivot (295,145): ticks 1, 3, 5, 6, 7, 9. Not linear: 0 to
// 50 spans the left half of the arc, 50 to 100 only 20 degrees.
constinit NONLINEARITY Engine_oiltemp_table[] = {
    {.pt = {226, 56}, .value = 0, .degrees = 0},    // -37.8
    {.pt = {256, 40}, .value = 25, .degrees = 0},   // -20.4
    {.pt = {295, 32}, .value = 50, .degrees = 0},   // 0
    {.pt = {316, 33}, .value = 75, .degrees = 0},   // 10.6
    {.pt = {335, 37}, .value = 100, .degrees = 0},  // 20.3
    {.pt = {365, 57}, .value = 125, .degrees = 0},  // 38.5
};

// Full discharge to full charge, pivot (95,345): ticks 1, 5, 9.
constinit NONLINEARITY Engine_amps_table[] = {
    {.pt = {27, 255}, .value = -1, .degrees = 0},  // -37.1
    {.pt = {95, 231}, .value = 0, .degrees = 0},   // 0
    {.pt = {166, 256}, .value = 1, .degrees = 0},  // 38.6
};

// Pounds per square inch, pivot (295,345): ticks 1, 3, 5, 7, 9.
constinit NONLINEARITY Engine_oilpress_table[] = {
    {.pt = {226, 256}, .value = 0, .degrees = 0},    // -37.8
    {.pt = {257, 238}, .value = 25, .degrees = 0},   // -19.6
    {.pt = {295, 232}, .value = 50, .degrees = 0},   // 0
    {.pt = {336, 239}, .value = 75, .degrees = 0},   // 21.1
    {.pt = {366, 257}, .value = 100, .degrees = 0},  // 38.9
};

// Degrees Rankine to Celsius in three steps, each rounded to a double:
// Fahrenheit, then less 32, then times the double nearest 5/9 (a
// multiplication, not a division by 1.8). The order and the constant decide
// the last bit: 851.67 comes out as 199.99999999999997.
FLOAT64 FSAPI Engine_cht_cb(ELEMENT_NEEDLE* needle) {
    FLOAT64 temp_c = needle->source_var.var_value.n - units::kRankineAtZeroFahrenheit;
    temp_c = temp_c - units::kFahrenheitAtZeroCelsius;
    temp_c = temp_c * units::kCelsiusPerFahrenheit;
    return limit_to_dial(temp_c, 50, 250);
}

FLOAT64 FSAPI Engine_oiltemp_cb(ELEMENT_NEEDLE* needle) {
    FLOAT64 temp_c = needle->source_var.var_value.n - units::kRankineAtZeroFahrenheit;
    temp_c = temp_c - units::kFahrenheitAtZeroCelsius;
    temp_c = temp_c * units::kCelsiusPerFahrenheit;
    return limit_to_dial(temp_c, 0, 125);
}

// The host's ammeter value, 655.35 at full scale, times the double equal to
// 100/65535 (1/655.35).
FLOAT64 FSAPI Engine_amps_cb(ELEMENT_NEEDLE* needle) {
    const FLOAT64 charge = needle->source_var.var_value.n * units::kAmmeterShareOfFullScale;
    return limit_to_dial(charge, -1, 1);
}

// Pounds per square foot to pounds per square inch, one division.
FLOAT64 FSAPI Engine_oilpress_cb(ELEMENT_NEEDLE* needle) {
    const FLOAT64 pressure_psi = needle->source_var.var_value.n / units::kSquareInchesPerSquareFoot;
    return limit_to_dial(pressure_psi, 0, 100);
}

// One list for all four needles: no panel power or an engine failure takes
// each of them to zero.
constinit FAILURE_RECORD Engine_failures[] = {
    {.key = FAIL_SYSTEM_ELECTRICAL_PANELS, .action = FAIL_ACTION_ZERO},
    {.key = FAIL_SYSTEM_ENGINE, .action = FAIL_ACTION_ZERO},
    {.key = FAIL_NONE, .action = FAIL_ACTION_NONE},
};

// Drawn last, over all four needles: bands with an arch under each window,
// transparent elsewhere, so only the outer part of each needle shows. One
// state and no variable: it always shows 309.
constinit ELEMENT_ICON Engine_cover = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = tarvo1_bitmap::kEngineCover,
        .position = {0, 0},
        .gauge_header = &Engine_header,
        .next_element = nullptr,
        .image_flags = IMAGE_USE_LUMINOUS | IMAGE_USE_ERASE | IMAGE_USE_TRANSPARENCY,
    },
    .source_var = {.id = kVarNone},
    .num_icons = 1,
};
constinit PELEMENT_HEADER Engine_cht_children[] = {&Engine_cover.header, nullptr};

// The four needles share bitmap 307, a white bar turning about (2,5), and
// stack face, oil pressure, ammeter, oil temperature, cylinder-head
// temperature, each the child of the one before.
constinit ELEMENT_NEEDLE Engine_cht_needle = {
    .header = {
        .element_type = ELEMENT_TYPE_NEEDLE,
        .resource_id = tarvo1_bitmap::kEngineNeedle,
        .position = {95, 145},
        .ofs = {2, 5},
        .gauge_header = &Engine_header,
        .next_element = Engine_cht_children,
        .failure_systems = Engine_failures,
        .image_flags = IMAGE_USE_LUMINOUS | IMAGE_USE_ERASE | IMAGE_USE_TRANSPARENCY,
    },
    .source_var = {.id = kVarChtRankine},
    .nonlinearity_table = Engine_cht_table,
    .nonlinearity_table_size = std::size(Engine_cht_table),
    .max_degrees_per_tick = 6,
    .update_cb = Engine_cht_cb,
};
constinit PELEMENT_HEADER Engine_oiltemp_children[] = {&Engine_cht_needle.header, nullptr};

constinit ELEMENT_NEEDLE Engine_oiltemp_needle = {
    .header = {
        .element_type = ELEMENT_TYPE_NEEDLE,
        .resource_id = tarvo1_bitmap::kEngineNeedle,
        .position = {295, 145},
        .ofs = {2, 5},
        .gauge_header = &Engine_header,
        .next_element = Engine_oiltemp_children,
        .failure_systems = Engine_failures,
        .image_flags = IMAGE_USE_LUMINOUS | IMAGE_USE_ERASE | IMAGE_USE_TRANSPARENCY,
    },
    .source_var = {.id = kVarOilTempRankine},
    .nonlinearity_table = Engine_oiltemp_table,
    .nonlinearity_table_size = std::size(Engine_oiltemp_table),
    .max_degrees_per_tick = 6,
    .update_cb = Engine_oiltemp_cb,
};
constinit PELEMENT_HEADER Engine_amps_children[] = {&Engine_oiltemp_needle.header, nullptr};

constinit ELEMENT_NEEDLE Engine_amps_needle = {
    .header = {
        .element_type = ELEMENT_TYPE_NEEDLE,
        .resource_id = tarvo1_bitmap::kEngineNeedle,
        .position = {95, 345},
        .ofs = {2, 5},
        .gauge_header = &Engine_header,
        .next_element = Engine_amps_children,
        .failure_systems = Engine_failures,
        .image_flags = IMAGE_USE_LUMINOUS | IMAGE_USE_ERASE | IMAGE_USE_TRANSPARENCY,
    },
    .source_var = {.id = kVarAmmeter},
    .nonlinearity_table = Engine_amps_table,
    .nonlinearity_table_size = std::size(Engine_amps_table),
    .max_degrees_per_tick = 6,
    .update_cb = Engine_amps_cb,
};
constinit PELEMENT_HEADER Engine_oilpress_children[] = {&Engine_amps_needle.header, nullptr};

constinit ELEMENT_NEEDLE Engine_oilpress_needle = {
    .header = {
        .element_type = ELEMENT_TYPE_NEEDLE,
        .resource_id = tarvo1_bitmap::kEngineNeedle,
        .position = {295, 345},
        .ofs = {2, 5},
        .gauge_header = &Engine_header,
        .next_element = Engine_oilpress_children,
        .failure_systems = Engine_failures,
        .image_flags = IMAGE_USE_LUMINOUS | IMAGE_USE_ERASE | IMAGE_USE_TRANSPARENCY,
    },
    .source_var = {.id = kVarOilPressurePsf},
    .nonlinearity_table = Engine_oilpress_table,
    .nonlinearity_table_size = std::size(Engine_oilpress_table),
    .max_degrees_per_tick = 6,
    .update_cb = Engine_oilpress_cb,
};
constinit PELEMENT_HEADER Engine_face_children[] = {&Engine_oilpress_needle.header, nullptr};

// Fully opaque: four dial windows in a 2 x 2 grid.
constinit ELEMENT_STATIC_IMAGE Engine_face = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = tarvo1_bitmap::kEngineFace,
        .position = {0, 0},
        .gauge_header = &Engine_header,
        .next_element = Engine_face_children,
        .image_flags = IMAGE_USE_LUMINOUS | IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER Engine_elements[] = {&Engine_face.header, nullptr};

// The outermost region alone, without tooltip: the list gives the gauge nothing.
constinit MOUSERECT Engine_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR Engine_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "Engine",
    .elements_list = Engine_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 120,
    .mouse_rect = Engine_mouse,
};
