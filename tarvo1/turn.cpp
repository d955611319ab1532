// The turn coordinator: an airplane symbol banked by the turn rate, the
// inclinometer ball moved by the sideslip, and a flag window.
#include <iterator>

#include "tarvo1.h"

// ---- Turn

// Airplane symbol, pivot (150,144). Positive turn rates are right turns; 546
// is a standard-rate turn and puts a wing on the standard-rate mark, 900 is
// the stop. There is no point for 0: the inner points lie 21 degrees above
// and below the horizontal, symmetrically.
constinit NONLINEARITY Turn_needle_table[] = {
    {.pt = {205, 76}, .value = -900, .degrees = 0},   // right and up, 51 degrees
    {.pt = {237, 110}, .value = -546, .degrees = 0},  // right and up, 21 degrees
    {.pt = {240, 178}, .value = 546, .degrees = 0},   // right and down, 21 degrees
    {.pt = {213, 220}, .value = 900, .degrees = 0},   // right and down, 50 degrees
};

// The turn rate as it comes, held at the stops of the indication.
FLOAT64 FSAPI Turn_needle_cb(ELEMENT_NEEDLE* needle) {
    return limit_to_dial(needle->source_var.var_value.n, -900, 900);
}

// The flag variable passes through untouched: not truncated, not bounded.
FLOAT64 FSAPI Turn_flag_cb(ELEMENT_ICON* flag) { return flag->source_var.var_value.n; }

// The face only names the turn coordinator failure; the airplane symbol
// freezes under it and drops to zero when the panel loses power.
constinit FAILURE_RECORD Turn_face_failures[] = {
    {.key = FAIL_GAUGE_TURN_COORDINATOR, .action = FAIL_ACTION_NONE},
    {.key = FAIL_NONE, .action = FAIL_ACTION_NONE},
};
constinit FAILURE_RECORD Turn_needle_failures[] = {
    {.key = FAIL_GAUGE_TURN_COORDINATOR, .action = FAIL_ACTION_FREEZE},
    {.key = FAIL_SYSTEM_ELECTRICAL_PANELS, .action = FAIL_ACTION_ZERO},
    {.key = FAIL_NONE, .action = FAIL_ACTION_NONE},
};

// Drawn last, over the ball and the flag: the right wing passes over the
// flag window. The symbol turns about the middle of its wing line.
constinit ELEMENT_NEEDLE Turn_needle = {
    .header = {
        .element_type = ELEMENT_TYPE_NEEDLE,
        .resource_id = tarvo1_bitmap::kTurnAirplane,
        .position = {150, 144},
        .ofs = {89, 17},
        .gauge_header = &Turn_header,
        .next_element = nullptr,
        .failure_systems = Turn_needle_failures,
        .image_flags = IMAGE_USE_LUMINOUS | IMAGE_BILINEAR_COLOR | IMAGE_USE_ERASE | IMAGE_USE_TRANSPARENCY,
    },
    .source_var = {.id = kVarTurnRate},
    .nonlinearity_table = Turn_needle_table,
    .nonlinearity_table_size = std::size(Turn_needle_table),
    .max_degrees_per_tick = 6,
    .update_cb = Turn_needle_cb,
};
constinit PELEMENT_HEADER Turn_ball_children[] = {&Turn_needle.header, nullptr};

// One variable drives the ball both ways, so it runs along a straight line
// that drops one pixel for every nine to the right. At 0 it sits between the
// tube's reference lines.
constinit ELEMENT_SLIDER Turn_ball = {
    .header = {
        .element_type = ELEMENT_TYPE_SLIDER,
        .resource_id = tarvo1_bitmap::kTurnBall,
        .position = {138, 200},
        .gauge_header = &Turn_header,
        .next_element = Turn_ball_children,
        .image_flags = IMAGE_USE_LUMINOUS | IMAGE_BILINEAR_COLOR | IMAGE_USE_ERASE | IMAGE_USE_TRANSPARENCY,
    },
    .source_var_x = {.id = kVarTurnBall},
    .scale_x = 0.5625,
    .source_var_y = {.id = kVarTurnBall},
    .scale_y = 0.0625,
};
constinit PELEMENT_HEADER Turn_flag_children[] = {&Turn_ball.header, nullptr};

// Two states over one bitmap: state 0 shows the dark window 259; state 1
// would be 260, which the module does not carry. The window has no pure
// black, so it is drawn without transparency.
constinit ELEMENT_ICON Turn_flag = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = tarvo1_bitmap::kTurnFlag,
        .position = {197, 126},
        .gauge_header = &Turn_header,
        .next_element = Turn_flag_children,
        .image_flags = IMAGE_USE_LUMINOUS | IMAGE_USE_ERASE,
    },
    .source_var = {.id = kVarTurnFlag},
    .num_icons = 2,
    .update_cb = Turn_flag_cb,
};
constinit PELEMENT_HEADER Turn_face_children[] = {&Turn_flag.header, nullptr};

constinit ELEMENT_STATIC_IMAGE Turn_face = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = tarvo1_bitmap::kTurnFace,
        .position = {0, 0},
        .gauge_header = &Turn_header,
        .next_element = Turn_face_children,
        .failure_systems = Turn_face_failures,
        .image_flags = IMAGE_USE_LUMINOUS | IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER Turn_elements[] = {&Turn_face.header, nullptr};

// No mouse action: the list only gives the gauge its tooltip.
constinit MOUSERECT Turn_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE,
     .help_id = kHelpTurnCoordinator},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR Turn_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "Turn",
    .elements_list = Turn_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 115,
    .mouse_rect = Turn_mouse,
};
