// Gauges of this family; each gauge is its records, leaves first, header last.
#include "tarvo1.h"

// ---- Turn


constinit ELEMENT_STATIC_IMAGE Turn_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 257,
        .position = {0, 0},
        .gauge_header = &Turn_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER Turn_elements[] = {&Turn_background.header, nullptr};

constinit MOUSERECT Turn_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR Turn_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "Turn",
    .elements_list = Turn_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 115,
    .mouse_rect = Turn_mouse,
};
