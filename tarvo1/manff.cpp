// The dual manifold pressure (left half) and fuel flow (right half) gauge:
// two needles of one picture about one pivot, (150,150).
#include <iterator>

#include "tarvo1.h"

// ---- ManFF

// Inches of mercury, up the left half from the bottom; about 31 degrees a step.
constinit NONLINEARITY ManFF_mp_table[] = {
    {.pt = {125, 267}, .value = 10, .degrees = 0},  // -167.9 degrees from straight up
    {.pt = {67, 239}, .value = 15, .degrees = 0},   // -137.0
    {.pt = {28, 185}, .value = 20, .degrees = 0},   // -106.0
    {.pt = {28, 115}, .value = 25, .degrees = 0},   // -74.0
    {.pt = {65, 58}, .value = 30, .degrees = 0},    // -42.7
    {.pt = {126, 31}, .value = 35, .degrees = 0},   // -11.4
};

// US gallons per hour, down the right half from the top; about 25 degrees a step.
constinit NONLINEARITY ManFF_ff_table[] = {
    {.pt = {224, 43}, .value = 4, .degrees = 0},    // 34.7 degrees from straight up
    {.pt = {261, 86}, .value = 8, .degrees = 0},    // 60.0
    {.pt = {276, 138}, .value = 12, .degrees = 0},  // 84.6
    {.pt = {268, 194}, .value = 16, .degrees = 0},  // 110.4
    {.pt = {238, 240}, .value = 20, .degrees = 0},  // 135.6
    {.pt = {192, 270}, .value = 24, .degrees = 0},  // 160.7
};

// Pounds per square foot to inches of mercury, one multiplication.
FLOAT64 FSAPI ManFF_mp_cb(ELEMENT_NEEDLE* needle) {
    const FLOAT64 pressure_inhg = needle->source_var.var_value.n * units::kInHgPerPsf;
    return limit_to_dial(pressure_inhg, 10, 35);
}

// Pounds per hour to gallons per hour at 6 pounds a gallon, one division.
FLOAT64 FSAPI ManFF_ff_cb(ELEMENT_NEEDLE* needle) {
    const FLOAT64 flow_gph = needle->source_var.var_value.n / units::kFuelPoundsPerGallon;
    return limit_to_dial(flow_gph, 4, 24);
}

// Drawn over the fuel flow needle: its dark tail lies over the other's.
constinit ELEMENT_NEEDLE ManFF_mp_needle = {
    .header = {
        .element_type = ELEMENT_TYPE_NEEDLE,
        .resource_id = tarvo1_bitmap::kManFFPointer,
        .position = {150, 150},
        .ofs = {10, 10},  // on the blade's centre line, inside the dark tail
        .gauge_header = &ManFF_header,
        .next_element = nullptr,
        .image_flags = IMAGE_USE_LUMINOUS | IMAGE_USE_ERASE | IMAGE_USE_TRANSPARENCY,
    },
    .source_var = {.id = kVarManifoldPressurePsf},
    .nonlinearity_table = ManFF_mp_table,
    .nonlinearity_table_size = std::size(ManFF_mp_table),
    .max_degrees_per_tick = 6,
    .update_cb = ManFF_mp_cb,
};
constinit PELEMENT_HEADER ManFF_ff_children[] = {&ManFF_mp_needle.header, nullptr};

constinit ELEMENT_NEEDLE ManFF_ff_needle = {
    .header = {
        .element_type = ELEMENT_TYPE_NEEDLE,
        .resource_id = tarvo1_bitmap::kManFFPointer,
        .position = {150, 150},
        .ofs = {10, 10},
        .gauge_header = &ManFF_header,
        .next_element = ManFF_ff_children,
        .image_flags = IMAGE_USE_LUMINOUS | IMAGE_USE_ERASE | IMAGE_USE_TRANSPARENCY,
    },
    .source_var = {.id = kVarFuelFlowPph},
    .nonlinearity_table = ManFF_ff_table,
    .nonlinearity_table_size = std::size(ManFF_ff_table),
    .max_degrees_per_tick = 6,
    .update_cb = ManFF_ff_cb,
};
constinit PELEMENT_HEADER ManFF_face_children[] = {&ManFF_ff_needle.header, nullptr};

constinit ELEMENT_STATIC_IMAGE ManFF_face = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = tarvo1_bitmap::kManFFFace,
        .position = {0, 0},
        .gauge_header = &ManFF_header,
        .next_element = ManFF_face_children,
        .image_flags = IMAGE_USE_LUMINOUS | IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER ManFF_elements[] = {&ManFF_face.header, nullptr};

// A tooltip per half and none over the 20-pixel strip down the divider
// (columns 140 to 159); no clicks.
constinit MOUSERECT ManFF_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 140, 300}, .cursor = CURSOR_NONE,
     .help_id = kHelpManifoldPressure},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {160, 0, 140, 300}, .cursor = CURSOR_NONE,
     .help_id = kHelpFuelFlow},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR ManFF_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "ManFF",
    .elements_list = ManFF_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 115,
    .mouse_rect = ManFF_mouse,
};
