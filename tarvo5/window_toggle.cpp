// Gauges of this family; each gauge is its records, leaves first, header last.
#include "tarvo5.h"

// ---- SWToggle


constinit ELEMENT_STATIC_IMAGE SWToggle_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 373,
        .position = {0, 0},
        .gauge_header = &SWToggle_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWToggle_elements[] = {&SWToggle_background.header, nullptr};

constinit MOUSERECT SWToggle_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR SWToggle_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "SWToggle",
    .elements_list = SWToggle_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 30,
    .mouse_rect = SWToggle_mouse,
};
