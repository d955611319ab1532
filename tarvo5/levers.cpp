// The throttle, propeller and mixture levers. The knob is a slider that the
// host moves from the lever variable; a click or drag in the lever area turns
// the pointer row into a lever value 0..16383 sent with the lever's event.
// The host tells a mouse function nothing of its gauge, so each lever has its
// own function, alike but for the event.
#include <cstdint>

#include "tarvo5.h"

namespace {

// The pointer row times 273, held as a signed 16-bit number (the low 16 bits
// of the product, two's complement), bounded to 0..16383 and turned upside
// down: the top row gives 16383, row 60 gives 3, rows 61 and below give 0.
// The product is taken in unsigned 32-bit arithmetic so that no y overflows.
UINT32 lever_value(PIXEL y) {
    const uint16_t low_bits = static_cast<uint16_t>(static_cast<uint32_t>(y) * 273u);
    int32_t p = static_cast<int16_t>(low_bits);
    if (p < 0) p = 0;
    if (p > 16383) p = 16383;
    return static_cast<UINT32>(16383 - p);
}

}  // namespace

// ---- Acelerador: throttle lever, black knob, variable 128

BOOL32 FSAPI Acelerador_mouse_cb(PPIXPOINT relative_point, FLAGS32 /*mouse_flags*/) {
    panels::trigger_key_event(65820, lever_value(relative_point->y));
    return 0;
}

// Both axes follow the lever: at 16383 the knob stands about 2 pixels left
// and 12 pixels up of its place at 0.
constinit ELEMENT_SLIDER Acelerador_knob = {
    .header = {
        .element_type = ELEMENT_TYPE_SLIDER,
        .resource_id = 289,
        .position = {4, 32},
        .ofs = {0, 0},
        .gauge_header = &Acelerador_header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var_x = {.id = 128},
    .scale_x = -0.0001209,
    .source_var_y = {.id = 128},
    .scale_y = -0.0007257,
};
constinit PELEMENT_HEADER Acelerador_background_children[] = {&Acelerador_knob.header, nullptr};

constinit ELEMENT_STATIC_IMAGE Acelerador_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 288,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &Acelerador_header,
        .next_element = Acelerador_background_children,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER Acelerador_elements[] = {&Acelerador_background.header, nullptr};

constinit MOUSERECT Acelerador_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = 43808,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {5, 15, 60, 70}, .cursor = CURSOR_HAND, .help_id = 0,
     .mouse_flags = MOUSE_LEFTSINGLE | MOUSE_LEFTDRAG, .event_id = 0, .mouse_function = Acelerador_mouse_cb},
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

// ---- Prop: propeller lever, blue knob, variable 129

BOOL32 FSAPI Prop_mouse_cb(PPIXPOINT relative_point, FLAGS32 /*mouse_flags*/) {
    panels::trigger_key_event(65767, lever_value(relative_point->y));
    return 0;
}

// Both axes follow the lever: at 16383 the knob stands about 2 pixels left
// and 12 pixels up of its place at 0.
constinit ELEMENT_SLIDER Prop_knob = {
    .header = {
        .element_type = ELEMENT_TYPE_SLIDER,
        .resource_id = 292,
        .position = {4, 32},
        .ofs = {0, 0},
        .gauge_header = &Prop_header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var_x = {.id = 129},
    .scale_x = -0.0001209,
    .source_var_y = {.id = 129},
    .scale_y = -0.0007257,
};
constinit PELEMENT_HEADER Prop_background_children[] = {&Prop_knob.header, nullptr};

constinit ELEMENT_STATIC_IMAGE Prop_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 291,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &Prop_header,
        .next_element = Prop_background_children,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER Prop_elements[] = {&Prop_background.header, nullptr};

constinit MOUSERECT Prop_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = 43808,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {5, 15, 60, 70}, .cursor = CURSOR_HAND, .help_id = 0,
     .mouse_flags = MOUSE_LEFTSINGLE | MOUSE_LEFTDRAG, .event_id = 0, .mouse_function = Prop_mouse_cb},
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

// ---- Mescla: mixture lever, red knob, variable 130

BOOL32 FSAPI Mescla_mouse_cb(PPIXPOINT relative_point, FLAGS32 /*mouse_flags*/) {
    panels::trigger_key_event(65919, lever_value(relative_point->y));
    return 0;
}

// Both axes follow the lever: at 16383 the knob stands about 2 pixels left
// and 12 pixels up of its place at 0.
constinit ELEMENT_SLIDER Mescla_knob = {
    .header = {
        .element_type = ELEMENT_TYPE_SLIDER,
        .resource_id = 295,
        .position = {4, 32},
        .ofs = {0, 0},
        .gauge_header = &Mescla_header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var_x = {.id = 130},
    .scale_x = -0.0001209,
    .source_var_y = {.id = 130},
    .scale_y = -0.0007257,
};
constinit PELEMENT_HEADER Mescla_background_children[] = {&Mescla_knob.header, nullptr};

constinit ELEMENT_STATIC_IMAGE Mescla_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 294,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &Mescla_header,
        .next_element = Mescla_background_children,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER Mescla_elements[] = {&Mescla_background.header, nullptr};

constinit MOUSERECT Mescla_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = 43808,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {5, 15, 60, 70}, .cursor = CURSOR_HAND, .help_id = 0,
     .mouse_flags = MOUSE_LEFTSINGLE | MOUSE_LEFTDRAG, .event_id = 0, .mouse_function = Mescla_mouse_cb},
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
