// Gauges of this family; each gauge is its records, leaves first, header last.
#include "tarvo1.h"

// ---- ManFF


constinit ELEMENT_STATIC_IMAGE ManFF_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 273,
        .position = {0, 0},
        .gauge_header = &ManFF_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER ManFF_elements[] = {&ManFF_background.header, nullptr};

constinit MOUSERECT ManFF_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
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
