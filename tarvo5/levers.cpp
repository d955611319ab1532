// Gauges of this family; each gauge is its records, leaves first, header last.
#include "tarvo5.h"

// ---- Acelerador


constinit ELEMENT_STATIC_IMAGE Acelerador_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 288,
        .position = {0, 0},
        .gauge_header = &Acelerador_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER Acelerador_elements[] = {&Acelerador_background.header, nullptr};

constinit MOUSERECT Acelerador_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR Acelerador_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "Acelerador",
    .elements_list = Acelerador_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 70,
    .mouse_rect = Acelerador_mouse,
};

// ---- Prop


constinit ELEMENT_STATIC_IMAGE Prop_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 291,
        .position = {0, 0},
        .gauge_header = &Prop_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER Prop_elements[] = {&Prop_background.header, nullptr};

constinit MOUSERECT Prop_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR Prop_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "Prop",
    .elements_list = Prop_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 50,
    .mouse_rect = Prop_mouse,
};

// ---- Mescla


constinit ELEMENT_STATIC_IMAGE Mescla_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 294,
        .position = {0, 0},
        .gauge_header = &Mescla_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER Mescla_elements[] = {&Mescla_background.header, nullptr};

constinit MOUSERECT Mescla_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR Mescla_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "Mescla",
    .elements_list = Mescla_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 70,
    .mouse_rect = Mescla_mouse,
};
