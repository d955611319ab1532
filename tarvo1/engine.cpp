// Gauges of this family; each gauge is its records, leaves first, header last.
#include "tarvo1.h"

// ---- Engine


constinit ELEMENT_STATIC_IMAGE Engine_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 305,
        .position = {0, 0},
        .gauge_header = &Engine_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER Engine_elements[] = {&Engine_background.header, nullptr};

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
