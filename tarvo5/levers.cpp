// The throttle, propeller and mixture levers. The knob is a slider that the
// host moves from the lever variable; a click or drag in the lever area turns
// the pointer row into a lever value 0..kLeverFull sent with the lever's event.
// The three differ only in the values of their row below. The host tells a
// mouse function nothing of its gauge, so each lever has its own function,
// with one body, that differs only in the event it sends.
#include <cstdint>
#include <iterator>

#include "tarvo5.h"

namespace {

// The pointer row times 273, held as a signed 16-bit number (the low 16 bits
// of the product, two's complement), bounded to 0..kLeverFull (16383) and
// turned upside down: the top row gives 16383, row 60 gives 3, rows 61 and
// below give 0.
// The product is taken in unsigned 32-bit arithmetic so that no y overflows.
UINT32 lever_value(PIXEL y) {
    const uint16_t low_bits = static_cast<uint16_t>(static_cast<uint32_t>(y) * 273u);
    int32_t p = static_cast<int16_t>(low_bits);
    if (p < 0) p = 0;
    if (p > kLeverFull) p = kLeverFull;
    return static_cast<UINT32>(kLeverFull - p);
}

// Sends the lever value of the pointer row with the lever's event.
BOOL32 send_lever_value(ID32 event, const PIXPOINT* relative_point) {
    panels::trigger_key_event(event, lever_value(relative_point->y));
    return 0;
}

}  // namespace

BOOL32 FSAPI Acelerador_mouse_cb(PPIXPOINT relative_point, FLAGS32 /*mouse_flags*/) {
    return send_lever_value(kEventThrottleSet, relative_point);
}
BOOL32 FSAPI Prop_mouse_cb(PPIXPOINT relative_point, FLAGS32 /*mouse_flags*/) {
    return send_lever_value(kEventPropellerSet, relative_point);
}
BOOL32 FSAPI Mescla_mouse_cb(PPIXPOINT relative_point, FLAGS32 /*mouse_flags*/) {
    return send_lever_value(kEventMixtureSet, relative_point);
}

namespace {

using enum Lever;

struct LeverRow {
    Lever gauge;  // the row's place in the table
    const char* gauge_name;
    ID variable;  // 0 to kLeverFull, moves the knob on both axes
    PMOUSE_FUNCTION mouse_function;  // sends the lever's event with the value of a click or drag
    ID background_bitmap;
    ID knob_bitmap;
    UINT32 size_x_mm;
};

constexpr LeverRow kLevers[] = {
    // gauge     name          variable            mouse function       background                     knob                          mm
    {Acelerador, "Acelerador", kVarThrottleLever,  Acelerador_mouse_cb, tarvo5_bitmap::kThrottlePlate, tarvo5_bitmap::kThrottleKnob, 70},
    {Prop,       "Prop",       kVarPropellerLever, Prop_mouse_cb,       tarvo5_bitmap::kPropPlate,     tarvo5_bitmap::kPropKnob,     50},
    {Mescla,     "Mescla",     kVarMixtureLever,   Mescla_mouse_cb,     tarvo5_bitmap::kMixturePlate,  tarvo5_bitmap::kMixtureKnob,  70},
};

consteval bool rows_stand_in_their_place() {
    for (size_t i = 0; i < std::size(kLevers); ++i)
        if (static_cast<size_t>(kLevers[i].gauge) != i) return false;
    return true;
}
static_assert(rows_stand_in_their_place(), "kLevers must list the levers in the order of enum Lever");

constexpr const LeverRow& row_of(Lever gauge) { return kLevers[static_cast<size_t>(gauge)]; }

// Both axes follow the lever: at kLeverFull the knob stands about 2 pixels left
// and 12 pixels up of its place at 0.
template <Lever row>
constinit ELEMENT_SLIDER lever_knob = {
    .header = {
        .element_type = ELEMENT_TYPE_SLIDER,
        .resource_id = row_of(row).knob_bitmap,
        .position = {4, 32},
        .ofs = {0, 0},
        .gauge_header = &LeverGauge<row>::header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var_x = {.id = row_of(row).variable},
    .scale_x = -0.0001209,
    .source_var_y = {.id = row_of(row).variable},
    .scale_y = -0.0007257,
};
template <Lever row>
constinit PELEMENT_HEADER lever_background_children[] = {&lever_knob<row>.header, nullptr};

template <Lever row>
constinit ELEMENT_STATIC_IMAGE lever_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = row_of(row).background_bitmap,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &LeverGauge<row>::header,
        .next_element = lever_background_children<row>,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
template <Lever row>
constinit PELEMENT_HEADER lever_elements[] = {&lever_background<row>.header, nullptr};

template <Lever row>
constinit MOUSERECT lever_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = kHelpEngineLever,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {5, 15, 60, 70}, .cursor = CURSOR_HAND, .help_id = HELP_NONE,
     .mouse_flags = MOUSE_LEFTSINGLE | MOUSE_LEFTDRAG, .event_id = kEventNone,
     .mouse_function = row_of(row).mouse_function},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

}  // namespace

template <Lever row>
constinit GAUGEHDR LeverGauge<row>::header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = row_of(row).gauge_name,
    .elements_list = lever_elements<row>,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = row_of(row).size_x_mm,
    .mouse_rect = lever_mouse<row>,
};

// The records of every row, for the gauge table (declared in tarvo5.h).
template struct LeverGauge<Lever::Acelerador>;
template struct LeverGauge<Lever::Prop>;
template struct LeverGauge<Lever::Mescla>;
