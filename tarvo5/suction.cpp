// Succion: the suction gauge, inches of mercury. One needle held to 2..8 by
// its value callback, a two-point calibration at the ends of the scale arc.
// No tooltip and no mouse input.
#include <iterator>

#include "tarvo5.h"

// ---- Succion

// The ends of the scale arc around the pivot (152, 190), left then right.
constinit NONLINEARITY Succion_calibration[] = {
    {.pt = {71, 92}, .value = 2, .degrees = 0},
    {.pt = {220, 92}, .value = 8, .degrees = 0},
};

// Failure 20 drops the needle to zero.
constinit FAILURE_RECORD Succion_needle_failures[] = {
    {.key = FAIL_SYSTEM_ELECTRICAL_PANELS, .action = FAIL_ACTION_ZERO},
    {.key = FAIL_NONE, .action = FAIL_ACTION_NONE},
};

// The upper test comes first, so NaN gives the lower bound.
FLOAT64 FSAPI Succion_needle_cb(ELEMENT_NEEDLE* needle) {
    return limit_to_dial(needle->source_var.var_value.n, 2, 8);
}

constinit ELEMENT_NEEDLE Succion_needle = {
    .header = {
        .element_type = ELEMENT_TYPE_NEEDLE,
        .resource_id = tarvo5_bitmap::kSuctionPointer,
        .position = {152, 190},
        .ofs = {1, 12},
        .gauge_header = &Succion_header,
        .failure_systems = Succion_needle_failures,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE | IMAGE_USE_LUMINOUS,
    },
    .source_var = {.id = kVarSuctionInHg},
    .nonlinearity_table = Succion_calibration,
    .nonlinearity_table_size = std::size(Succion_calibration),
    .max_degrees_per_tick = 6,
    .update_cb = Succion_needle_cb,
};
constinit PELEMENT_HEADER Succion_face_children[] = {&Succion_needle.header, nullptr};

constinit ELEMENT_STATIC_IMAGE Succion_face = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = tarvo5_bitmap::kSuctionFace,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &Succion_header,
        .next_element = Succion_face_children,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_LUMINOUS,
    },
};
constinit PELEMENT_HEADER Succion_elements[] = {&Succion_face.header, nullptr};

constinit MOUSERECT Succion_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = HELP_NONE,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR Succion_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "Succion",
    .elements_list = Succion_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 70,
    .mouse_rect = Succion_mouse,
};
