// SWToggle: an invisible 50 x 50 button that shows or hides one host panel
// window. The window comes from the placed instance's parameter text, read at
// pre-install into the one module-wide `toggle_window_id`.
#include <cstdint>

#include "tarvo5.h"

// One for the whole loaded module, not one per placed instance: every
// instance toggles the window of the last pre-installed instance that had
// parameter text. Nothing resets it.
constinit int32_t toggle_window_id = 0;

// ---- SWToggle

namespace {

// The classic atoi rules, byte by byte: white space of the C locale, one
// optional sign, decimal digits. The value wraps modulo 2^32; the arithmetic
// is unsigned so that wrapping is defined, and the conversion to int32_t at
// the end is the two's-complement one.
int32_t decimal_value(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || (*p >= 0x09 && *p <= 0x0D)) ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10u + static_cast<uint32_t>(*p - '0');
        ++p;
    }
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

}  // namespace

void FSAPI SWToggle_gauge_cb(PGAUGEHDR gauge, SINT32 service_id, UINT32 /*extra_data*/) {
    if (service_id != PANEL_SERVICE_PRE_INSTALL) return;
    if (gauge == nullptr) return;
    if (gauge->parameters == nullptr) return;
    if (gauge->parameters[0] == '\0') return;
    // Stored whatever the value, 0 included.
    toggle_window_id = decimal_value(gauge->parameters);
}

// The host passes a MOUSECALLBACK whose first member is the point; neither the
// point nor the flags matter here.
BOOL32 FSAPI SWToggle_mouse_cb(PPIXPOINT /*relative_point*/, FLAGS32 /*mouse_flags*/) {
    // The identifier goes out as its 32 bits: -5 reaches the host as 0xFFFFFFFB.
    return panels::panel_window_toggle(static_cast<UINT32>(toggle_window_id));
}

constinit ELEMENT_STATIC_IMAGE SWToggle_base = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = tarvo5_bitmap::kWindowToggleBase,  // 50 x 50, wholly black: draws nothing
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWToggle_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWToggle_elements[] = {&SWToggle_base.header, nullptr};

constinit MOUSERECT SWToggle_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = HELP_NONE,
     .mouse_flags = MOUSE_NONE},
    // 49 x 49: pixels 0 to 48, one short of the bitmap at the right and bottom.
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {0, 0, 49, 49}, .cursor = CURSOR_HAND, .help_id = HELP_NONE,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = kEventNone, .mouse_function = SWToggle_mouse_cb},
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
    .gauge_callback = SWToggle_gauge_cb,
};
