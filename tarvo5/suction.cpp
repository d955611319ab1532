// Gauges of this family; each gauge is its records, leaves first, header last.
#include "tarvo5.h"

// ---- Succion


constinit ELEMENT_STATIC_IMAGE Succion_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 336,
        .position = {0, 0},
        .gauge_header = &Succion_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER Succion_elements[] = {&Succion_background.header, nullptr};

constinit MOUSERECT Succion_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR Succion_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "Succion",
    .elements_list = Succion_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 70,
    .mouse_rect = Succion_mouse,
};
