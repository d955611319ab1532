// Gauges of this family; each gauge is its records, leaves first, header last.
#include "tarvo1.h"

// ---- Flap


constinit ELEMENT_STATIC_IMAGE Flap_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 288,
        .position = {0, 0},
        .gauge_header = &Flap_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER Flap_elements[] = {&Flap_background.header, nullptr};

constinit MOUSERECT Flap_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR Flap_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "Flap",
    .elements_list = Flap_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 50,
    .mouse_rect = Flap_mouse,
};
