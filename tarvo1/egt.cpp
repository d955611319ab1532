// The exhaust gas temperature gauge: face, one needle, and a cover image that
// hides the needle's pivot end and lower part.
#include <iterator>

#include "tarvo1.h"

// ---- Egt

// Degrees Fahrenheit, pivot (143,210); the points lie about 129 pixels out,
// at the reach of the needle's tip. Angles from straight up, clockwise.
constinit NONLINEARITY Egt_needle_table[] = {
    {.pt = {49, 122}, .value = 500, .degrees = 0},    // -46.9
    {.pt = {143, 80}, .value = 1100, .degrees = 0},   // 0
    {.pt = {236, 122}, .value = 1700, .degrees = 0},  // 46.6
};

// Degrees Rankine to Fahrenheit, one subtraction. 959.67 gives 500: the
// difference, 499.99999999999994, lies just below the lower bound.
FLOAT64 FSAPI Egt_needle_cb(ELEMENT_NEEDLE* needle) {
    const FLOAT64 temp_f = needle->source_var.var_value.n - units::kRankineAtZeroFahrenheit;
    return limit_to_dial(temp_f, 500, 1700);
}

// No panel power or an engine failure takes the needle to zero.
constinit FAILURE_RECORD Egt_needle_failures[] = {
    {.key = FAIL_SYSTEM_ELECTRICAL_PANELS, .action = FAIL_ACTION_ZERO},
    {.key = FAIL_SYSTEM_ENGINE, .action = FAIL_ACTION_ZERO},
    {.key = FAIL_NONE, .action = FAIL_ACTION_NONE},
};

// The face is 13 rows taller than this cover, and black there anyway.
constinit ELEMENT_ICON Egt_cover = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = tarvo1_bitmap::kEgtLower,
        .position = {0, 0},
        .gauge_header = &Egt_header,
        .next_element = nullptr,
        .image_flags = IMAGE_USE_LUMINOUS | IMAGE_USE_ERASE | IMAGE_USE_TRANSPARENCY,
    },
    .source_var = {.id = kVarNone},
    .num_icons = 1,
};
constinit PELEMENT_HEADER Egt_needle_children[] = {&Egt_cover.header, nullptr};

// The pointer picture of ManFF, turning here about (8,5), five rows above the
// blade's centre line; the tip lies 130 pixels from the pivot.
constinit ELEMENT_NEEDLE Egt_needle = {
    .header = {
        .element_type = ELEMENT_TYPE_NEEDLE,
        .resource_id = tarvo1_bitmap::kEgtPointer,
        .position = {143, 210},
        .ofs = {8, 5},
        .gauge_header = &Egt_header,
        .next_element = Egt_needle_children,
        .failure_systems = Egt_needle_failures,
        .image_flags = IMAGE_USE_LUMINOUS | IMAGE_USE_ERASE | IMAGE_USE_TRANSPARENCY,
    },
    .source_var = {.id = kVarEgtRankine},
    .nonlinearity_table = Egt_needle_table,
    .nonlinearity_table_size = std::size(Egt_needle_table),
    .max_degrees_per_tick = 6,
    .update_cb = Egt_needle_cb,
};
constinit PELEMENT_HEADER Egt_face_children[] = {&Egt_needle.header, nullptr};

constinit ELEMENT_STATIC_IMAGE Egt_face = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = tarvo1_bitmap::kEgtFace,
        .position = {0, 0},
        .gauge_header = &Egt_header,
        .next_element = Egt_face_children,
        .image_flags = IMAGE_USE_LUMINOUS | IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER Egt_elements[] = {&Egt_face.header, nullptr};

// No mouse action: the list only gives the gauge its tooltip.
constinit MOUSERECT Egt_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE,
     .help_id = kHelpEgt},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR Egt_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "Egt",
    .elements_list = Egt_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 60,
    .mouse_rect = Egt_mouse,
};
