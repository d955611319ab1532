// Gauges of this family; each gauge is its records, leaves first, header last.
#include "tarvo1.h"

// ---- Egt


constinit ELEMENT_STATIC_IMAGE Egt_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 321,
        .position = {0, 0},
        .gauge_header = &Egt_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER Egt_elements[] = {&Egt_background.header, nullptr};

constinit MOUSERECT Egt_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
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
