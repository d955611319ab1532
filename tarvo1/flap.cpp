// The flap handle: three pictures over an invisible canvas, and two click
// areas that ask the host to move the flaps.
#include "tarvo1.h"

// ---- Flap

// Host handle positions 0, kFlapNotch (8192) and kFlapHandleDown (16384) show
// the handle up, at the middle and down. The value is truncated toward zero;
// only a truncation of exactly one of the two picks the middle or the down
// picture, everything else, a value between two positions included, shows the
// handle up.
FLOAT64 FSAPI Flap_icon_cb(ELEMENT_ICON* handle) {
    const FLOAT64 position = handle->source_var.var_value.n;
    // Converting a double whose truncation an int32_t cannot hold is undefined,
    // so NaN, the infinities and every value out of that range stop here; none
    // of them truncates to a position.
    if (!(position > -2147483649.0 && position < 2147483648.0)) return 0;
    switch (static_cast<int32_t>(position)) {
        case kFlapNotch: return 1;
        case kFlapHandleDown: return 2;
        default: return 0;
    }
}

// States 0, 1, 2: bitmaps 290, 291, 292.
constinit ELEMENT_ICON Flap_handle = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = tarvo1_bitmap::kFlapUp,
        .position = {0, 0},
        .gauge_header = &Flap_header,
        .next_element = nullptr,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var = {.id = kVarFlapHandle},
    .num_icons = 3,
    .update_cb = Flap_icon_cb,
};
constinit PELEMENT_HEADER Flap_canvas_children[] = {&Flap_handle.header, nullptr};

// All pure black: it only gives the gauge its size. The handle is the one
// picture of the module that is not luminous.
constinit ELEMENT_STATIC_IMAGE Flap_canvas = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = tarvo1_bitmap::kFlapBase,
        .position = {0, 0},
        .gauge_header = &Flap_header,
        .next_element = Flap_canvas_children,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER Flap_elements[] = {&Flap_canvas.header, nullptr};

// The upper box covers rows 0 to 79, where the knob sits when the handle is
// up, and points down; the lower box covers rows 81 to 180, where the knob
// sits when it is down, and points up. Row 80 belongs to neither. The host
// performs the events; the picture follows the variable at the next update.
constinit MOUSERECT Flap_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE,
     .help_id = kHelpFlapHandle},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {0, 0, 135, 80}, .cursor = CURSOR_DOWNARROW,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = kEventFlapsDownNotch},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {0, 81, 135, 100}, .cursor = CURSOR_UPARROW,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = kEventFlapsUpNotch},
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
