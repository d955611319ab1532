// Left and right fuel quantity gauges: a dial from E to F, one needle held to
// 0..40 by its value callback, and a cover image over the needle's hub. Each
// gauge has its own calibration table and failure list, with the same values.
#include <cmath>

#include "tarvo5.h"

// ---- fuelL: left tank, variable 304

// Marks E, 1/4, 1/2, 3/4, F around the pivot (145, 210), left to right.
constinit NONLINEARITY fuelL_calibration[] = {
    {.pt = {57, 119}, .value = 0, .degrees = 0},
    {.pt = {97, 92}, .value = 10, .degrees = 0},
    {.pt = {145, 84}, .value = 20, .degrees = 0},
    {.pt = {193, 92}, .value = 30, .degrees = 0},
    {.pt = {229, 118}, .value = 40, .degrees = 0},
};

// Failure 20 drops the needle to E; failure 10 freezes it.
constinit FAILURE_RECORD fuelL_needle_failures[] = {
    {.key = FAIL_SYSTEM_ELECTRICAL_PANELS, .action = FAIL_ACTION_ZERO},
    {.key = FAIL_GAUGE_FUEL_INDICATORS, .action = FAIL_ACTION_FREEZE},
    {.key = FAIL_NONE, .action = FAIL_ACTION_NONE},
};

// The upper test comes first, so NaN gives the lower bound.
FLOAT64 FSAPI fuelL_needle_cb(ELEMENT_NEEDLE* needle) {
    const FLOAT64 v = needle->source_var.var_value.n;
    if (v > 40) return 40;
    if (v < 0 || std::isnan(v)) return 0;
    return v;
}

constinit ELEMENT_ICON fuelL_cover = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = 274,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &fuelL_header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE | IMAGE_USE_LUMINOUS,
    },
    .source_var = {.id = 0},
    .num_icons = 1,
};
constinit PELEMENT_HEADER fuelL_needle_children[] = {&fuelL_cover.header, nullptr};

constinit ELEMENT_NEEDLE fuelL_needle = {
    .header = {
        .element_type = ELEMENT_TYPE_NEEDLE,
        .resource_id = 273,
        .position = {145, 210},
        .ofs = {8, 5},
        .gauge_header = &fuelL_header,
        .next_element = fuelL_needle_children,
        .failure_systems = fuelL_needle_failures,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE | IMAGE_USE_LUMINOUS,
    },
    .source_var = {.id = 304},
    .nonlinearity_table = fuelL_calibration,
    .nonlinearity_table_size = 5,
    .max_degrees_per_tick = 6,
    .update_cb = fuelL_needle_cb,
};
constinit PELEMENT_HEADER fuelL_face_children[] = {&fuelL_needle.header, nullptr};

constinit ELEMENT_STATIC_IMAGE fuelL_face = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 272,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &fuelL_header,
        .next_element = fuelL_face_children,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_LUMINOUS,
    },
};
constinit PELEMENT_HEADER fuelL_elements[] = {&fuelL_face.header, nullptr};

// The outer region has no tooltip; the inner one, the whole dial, has the gauge's.
constinit MOUSERECT fuelL_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = 0,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 302, 302}, .cursor = CURSOR_NONE, .help_id = 43817,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR fuelL_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "fuelL",
    .elements_list = fuelL_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 70,
    .mouse_rect = fuelL_mouse,
};

// ---- fuelR: right tank, variable 303

constinit NONLINEARITY fuelR_calibration[] = {
    {.pt = {57, 119}, .value = 0, .degrees = 0},
    {.pt = {97, 92}, .value = 10, .degrees = 0},
    {.pt = {145, 84}, .value = 20, .degrees = 0},
    {.pt = {193, 92}, .value = 30, .degrees = 0},
    {.pt = {229, 118}, .value = 40, .degrees = 0},
};

constinit FAILURE_RECORD fuelR_needle_failures[] = {
    {.key = FAIL_SYSTEM_ELECTRICAL_PANELS, .action = FAIL_ACTION_ZERO},
    {.key = FAIL_GAUGE_FUEL_INDICATORS, .action = FAIL_ACTION_FREEZE},
    {.key = FAIL_NONE, .action = FAIL_ACTION_NONE},
};

FLOAT64 FSAPI fuelR_needle_cb(ELEMENT_NEEDLE* needle) {
    const FLOAT64 v = needle->source_var.var_value.n;
    if (v > 40) return 40;
    if (v < 0 || std::isnan(v)) return 0;
    return v;
}

constinit ELEMENT_ICON fuelR_cover = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = 274,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &fuelR_header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE | IMAGE_USE_LUMINOUS,
    },
    .source_var = {.id = 0},
    .num_icons = 1,
};
constinit PELEMENT_HEADER fuelR_needle_children[] = {&fuelR_cover.header, nullptr};

constinit ELEMENT_NEEDLE fuelR_needle = {
    .header = {
        .element_type = ELEMENT_TYPE_NEEDLE,
        .resource_id = 273,
        .position = {145, 210},
        .ofs = {8, 5},
        .gauge_header = &fuelR_header,
        .next_element = fuelR_needle_children,
        .failure_systems = fuelR_needle_failures,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE | IMAGE_USE_LUMINOUS,
    },
    .source_var = {.id = 303},
    .nonlinearity_table = fuelR_calibration,
    .nonlinearity_table_size = 5,
    .max_degrees_per_tick = 6,
    .update_cb = fuelR_needle_cb,
};
constinit PELEMENT_HEADER fuelR_face_children[] = {&fuelR_needle.header, nullptr};

constinit ELEMENT_STATIC_IMAGE fuelR_face = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 272,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &fuelR_header,
        .next_element = fuelR_face_children,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_LUMINOUS,
    },
};
constinit PELEMENT_HEADER fuelR_elements[] = {&fuelR_face.header, nullptr};

constinit MOUSERECT fuelR_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = 0,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 302, 302}, .cursor = CURSOR_NONE, .help_id = 43818,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR fuelR_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "fuelR",
    .elements_list = fuelR_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 70,
    .mouse_rect = fuelR_mouse,
};
