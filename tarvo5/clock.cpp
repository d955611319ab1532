// Clock: a digital voltmeter and clock. Two text fields in the "Quartz" font
// over a grey-green display window: the bus voltage with two decimals and the
// time as hours:minutes:seconds. Failure 20 blanks both texts.
//
// The host supplies each string's text buffer, at least 32 bytes of it. Both
// callbacks write at most 31 characters and the NUL: a longer voltage text
// (a huge value prints hundreds of digits) is cut after 31 characters. Every
// text of the gauge's working range, up to "255:255:255", stays whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tarvo5.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include "native_platform.h"
#endif

// ---- Clock

namespace {

constexpr size_t kTextBufferBytes = 32;

// Truncated toward zero to 64 bits, then the low 8 bits (two's complement for
// negative values): -1 gives 255, 256 gives 0. NaN and values outside the
// 64-bit range give 0; the range test comes before the conversion, whose
// result would otherwise be undefined. Both bounds are exact doubles.
int time_field(FLOAT64 value) {
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return 0;
    const int64_t whole = static_cast<int64_t>(value);
    return static_cast<int>(static_cast<uint64_t>(whole) & 0xFFu);
}

}  // namespace

// "%05.2f" of the bus voltage: 0 gives 00.00, -5 gives -5.00, 100 gives 100.00.
// snprintf cuts the text after 31 characters and always ends it with the NUL.
FLOAT64 FSAPI Clock_volts_cb(ELEMENT_STRING* string) {
    const FLOAT64 volts = string->source_var[0].var_value.n;
    std::snprintf(string->text_buffer, kTextBufferBytes, "%05.2f", volts);
    return volts;
}

// Bindings run from seconds (0) to hours (2). The result is the seconds field.
FLOAT64 FSAPI Clock_time_cb(ELEMENT_STRING* string) {
    const int seconds = time_field(string->source_var[0].var_value.n);
    const int minutes = time_field(string->source_var[1].var_value.n);
    const int hours = time_field(string->source_var[2].var_value.n);
    // wsprintfA takes no size: each field is 0..255, so the text is at most
    // "255:255:255", 11 characters and the NUL, well inside the 32 bytes.
    wsprintfA(string->text_buffer, "%02d:%02d:%02d", hours, minutes, seconds);
    return seconds;
}

// The voltage selection highlights the whole voltage text.
constinit SEQ_REC Clock_volts_hilite[] = {
    {.seq_id = kSeqVoltage, .first_char = 0, .last_char = 6},
    {.seq_id = kSeqNone, .first_char = 0, .last_char = 0},
};

// The hours, minutes and seconds selections: "hh", "mm" and "ss" of "hh:mm:ss".
constinit SEQ_REC Clock_time_hilite[] = {
    {.seq_id = kSeqClockHours, .first_char = 0, .last_char = 1},
    {.seq_id = kSeqClockMinutes, .first_char = 3, .last_char = 4},
    {.seq_id = kSeqClockSeconds, .first_char = 6, .last_char = 7},
    {.seq_id = kSeqNone, .first_char = 0, .last_char = 0},
};

// One list for both texts: failure 20 stops drawing them.
constinit FAILURE_RECORD Clock_text_failures[] = {
    {.key = FAIL_SYSTEM_ELECTRICAL_PANELS, .action = FAIL_ACTION_NO_DRAW},
    {.key = FAIL_NONE, .action = FAIL_ACTION_NONE},
};

// Near-black (10, 10, 10) digits stay visible; the pure black box behind them
// is transparent, so the display window shows through.
constinit ELEMENT_STRING Clock_volts = {
    .header = {
        .element_type = ELEMENT_TYPE_STRING,
        .resource_id = -1,
        .position = {75, 74},
        .ofs = {0, 0},
        .gauge_header = &Clock_header,
        .failure_systems = Clock_text_failures,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE | IMAGE_USE_BRIGHT,
    },
    .source_var = {{.id = kVarBusVolts}, {.id = kVarNone}, {.id = kVarNone}},
    .text_buffer = nullptr,
    .box_size = {160, 60},
    .fore_color = 0x000A0A0A,
    .back_color = 0x00000000,
    .hilite_color = 0x00FFFFFF,
    .font_name = "Quartz",
    .font_weight = FW_NORMAL_WEIGHT,
    .font_charset = DEFAULT_CHARSET_CODE,
    .draw_text_flags = DT_CENTER_FLAG | DT_VCENTER_FLAG | DT_SINGLELINE_FLAG,
    .num_chars = 5,
    .hilite_list = Clock_volts_hilite,
    .update_cb = Clock_volts_cb,
};

constinit ELEMENT_STRING Clock_time = {
    .header = {
        .element_type = ELEMENT_TYPE_STRING,
        .resource_id = -1,
        .position = {20, 132},
        .ofs = {0, 0},
        .gauge_header = &Clock_header,
        .failure_systems = Clock_text_failures,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE | IMAGE_USE_BRIGHT,
    },
    .source_var = {{.id = kVarClockSeconds}, {.id = kVarClockMinutes}, {.id = kVarClockHours}},
    .text_buffer = nullptr,
    .box_size = {250, 68},
    .fore_color = 0x000A0A0A,
    .back_color = 0x00000000,
    .hilite_color = 0x00FFFFFF,
    .font_name = "Quartz",
    .font_weight = FW_NORMAL_WEIGHT,
    .font_charset = DEFAULT_CHARSET_CODE,
    .draw_text_flags = DT_CENTER_FLAG | DT_VCENTER_FLAG | DT_SINGLELINE_FLAG,
    .num_chars = 8,
    .hilite_list = Clock_time_hilite,
    .update_cb = Clock_time_cb,
};
constinit PELEMENT_HEADER Clock_face_children[] = {&Clock_volts.header, &Clock_time.header, nullptr};

constinit ELEMENT_STATIC_IMAGE Clock_face = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = tarvo5_bitmap::kClockFace,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &Clock_header,
        .next_element = Clock_face_children,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE | IMAGE_BILINEAR_COLOR | IMAGE_USE_LUMINOUS,
    },
};
constinit PELEMENT_HEADER Clock_elements[] = {&Clock_face.header, nullptr};

// A voltage region split into two halves, and a time region with five zones
// over the hour, minute and seconds digits. The seconds zone (175, 60 wide)
// reaches five pixels past its 230-wide region.
constinit MOUSERECT Clock_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE,
     .help_id = kHelpClock, .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {75, 74, 160, 50}, .cursor = CURSOR_NONE,
     .help_id = kHelpVoltmeter, .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {0, 0, 80, 50}, .cursor = CURSOR_DOWNARROW, .help_id = HELP_NONE,
     .mouse_flags = MOUSE_LEFTSINGLE | MOUSE_DOWN_REPEAT, .event_id = kEventSelectPrevious},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {80, 0, 80, 50}, .cursor = CURSOR_UPARROW, .help_id = HELP_NONE,
     .mouse_flags = MOUSE_LEFTSINGLE | MOUSE_DOWN_REPEAT, .event_id = kEventSelectNext},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {20, 132, 230, 73}, .cursor = CURSOR_NONE,
     .help_id = kHelpClockTime, .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {0, 0, 30, 73}, .cursor = CURSOR_DOWNARROW, .help_id = HELP_NONE,
     .mouse_flags = MOUSE_LEFTSINGLE | MOUSE_DOWN_REPEAT, .event_id = kEventClockHoursDown},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {30, 0, 30, 73}, .cursor = CURSOR_UPARROW, .help_id = HELP_NONE,
     .mouse_flags = MOUSE_LEFTSINGLE | MOUSE_DOWN_REPEAT, .event_id = kEventClockHoursUp},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {85, 0, 30, 73}, .cursor = CURSOR_DOWNARROW, .help_id = HELP_NONE,
     .mouse_flags = MOUSE_LEFTSINGLE | MOUSE_DOWN_REPEAT, .event_id = kEventClockMinutesDown},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {115, 0, 30, 73}, .cursor = CURSOR_UPARROW, .help_id = HELP_NONE,
     .mouse_flags = MOUSE_LEFTSINGLE | MOUSE_DOWN_REPEAT, .event_id = kEventClockMinutesUp},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {175, 0, 60, 73}, .cursor = CURSOR_HAND, .help_id = HELP_NONE,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = kEventClockSecondsZero},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR Clock_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "Clock",
    .elements_list = Clock_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 90,
    .mouse_rect = Clock_mouse,
};
