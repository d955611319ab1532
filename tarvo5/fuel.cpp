// Gauges of this family; each gauge is its records, leaves first, header last.
#include "tarvo5.h"

// ---- fuelL


constinit ELEMENT_STATIC_IMAGE fuelL_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 272,
        .position = {0, 0},
        .gauge_header = &fuelL_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER fuelL_elements[] = {&fuelL_background.header, nullptr};

constinit MOUSERECT fuelL_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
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

// ---- fuelR


constinit ELEMENT_STATIC_IMAGE fuelR_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 272,
        .position = {0, 0},
        .gauge_header = &fuelR_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER fuelR_elements[] = {&fuelR_background.header, nullptr};

constinit MOUSERECT fuelR_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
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
