// Gauges of this family; each gauge is its records, leaves first, header last.
#include "tarvo5.h"

// ---- Clock


constinit ELEMENT_STATIC_IMAGE Clock_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 320,
        .position = {0, 0},
        .gauge_header = &Clock_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER Clock_elements[] = {&Clock_background.header, nullptr};

constinit MOUSERECT Clock_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR Clock_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "Clock",
    .elements_list = Clock_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 90,
    .mouse_rect = Clock_mouse,
};
