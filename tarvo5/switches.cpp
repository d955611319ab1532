// The twelve two-position toggle switches. Each is a wholly black base that
// gives the gauge its extent, one two-state icon over it showing the host
// variable (0 lever down, 1 lever up), and one click box whose event the host
// performs itself. No switch has code of its own.
//
// Bitmap families: A 261 base, 262/263 lever leaning left; B 352 base,
// 354/355 mirrored; C 308 base, 310/311 blue tip; D 368 base (57 x 95),
// 370/371 lever seen head-on.
#include "tarvo5.h"

// ---- SWland: landing light, family A

constinit ELEMENT_ICON SWland_lever = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = 262,  // state 0 lever down, state 1 (263) lever up
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWland_header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var = {.id = 14},
    .num_icons = 2,
};
constinit PELEMENT_HEADER SWland_base_children[] = {&SWland_lever.header, nullptr};

constinit ELEMENT_STATIC_IMAGE SWland_base = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 261,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWland_header,
        .next_element = SWland_base_children,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWland_elements[] = {&SWland_base.header, nullptr};

constinit MOUSERECT SWland_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = 43838,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {10, 10, 50, 50}, .cursor = CURSOR_HAND, .help_id = 0,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = 65751},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR SWland_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "SWland",
    .elements_list = SWland_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 50,
    .mouse_rect = SWland_mouse,
};

// ---- SWnav: navigation lights, family A

constinit ELEMENT_ICON SWnav_lever = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = 262,  // state 0 lever down, state 1 (263) lever up
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWnav_header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var = {.id = 619},
    .num_icons = 2,
};
constinit PELEMENT_HEADER SWnav_base_children[] = {&SWnav_lever.header, nullptr};

constinit ELEMENT_STATIC_IMAGE SWnav_base = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 261,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWnav_header,
        .next_element = SWnav_base_children,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWnav_elements[] = {&SWnav_base.header, nullptr};

constinit MOUSERECT SWnav_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = 43839,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {10, 10, 50, 50}, .cursor = CURSOR_HAND, .help_id = 0,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = 66379},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR SWnav_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "SWnav",
    .elements_list = SWnav_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 50,
    .mouse_rect = SWnav_mouse,
};

// ---- SWstrobe: strobe lights, family A

constinit ELEMENT_ICON SWstrobe_lever = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = 262,  // state 0 lever down, state 1 (263) lever up
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWstrobe_header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var = {.id = 11},
    .num_icons = 2,
};
constinit PELEMENT_HEADER SWstrobe_base_children[] = {&SWstrobe_lever.header, nullptr};

constinit ELEMENT_STATIC_IMAGE SWstrobe_base = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 261,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWstrobe_header,
        .next_element = SWstrobe_base_children,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWstrobe_elements[] = {&SWstrobe_base.header, nullptr};

constinit MOUSERECT SWstrobe_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = 43842,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {10, 10, 50, 50}, .cursor = CURSOR_HAND, .help_id = 0,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = 65560},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR SWstrobe_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "SWstrobe",
    .elements_list = SWstrobe_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 50,
    .mouse_rect = SWstrobe_mouse,
};

// ---- SWpitotheat: pitot heat, family A

constinit ELEMENT_ICON SWpitotheat_lever = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = 262,  // state 0 lever down, state 1 (263) lever up
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWpitotheat_header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var = {.id = 13},
    .num_icons = 2,
};
constinit PELEMENT_HEADER SWpitotheat_base_children[] = {&SWpitotheat_lever.header, nullptr};

constinit ELEMENT_STATIC_IMAGE SWpitotheat_base = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 261,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWpitotheat_header,
        .next_element = SWpitotheat_base_children,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWpitotheat_elements[] = {&SWpitotheat_base.header, nullptr};

constinit MOUSERECT SWpitotheat_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = 43863,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {10, 10, 50, 50}, .cursor = CURSOR_HAND, .help_id = 0,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = 65858},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR SWpitotheat_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "SWpitotheat",
    .elements_list = SWpitotheat_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 50,
    .mouse_rect = SWpitotheat_mouse,
};

// ---- SWbeacon: beacon light, family A

constinit ELEMENT_ICON SWbeacon_lever = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = 262,  // state 0 lever down, state 1 (263) lever up
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWbeacon_header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var = {.id = 368},
    .num_icons = 2,
};
constinit PELEMENT_HEADER SWbeacon_base_children[] = {&SWbeacon_lever.header, nullptr};

constinit ELEMENT_STATIC_IMAGE SWbeacon_base = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 261,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWbeacon_header,
        .next_element = SWbeacon_base_children,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWbeacon_elements[] = {&SWbeacon_base.header, nullptr};

constinit MOUSERECT SWbeacon_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = 43837,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {10, 10, 50, 50}, .cursor = CURSOR_HAND, .help_id = 0,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = 66239},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR SWbeacon_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "SWbeacon",
    .elements_list = SWbeacon_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 50,
    .mouse_rect = SWbeacon_mouse,
};

// ---- SWavionics: avionics, family B

constinit ELEMENT_ICON SWavionics_lever = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = 354,  // state 0 lever down, state 1 (355) lever up
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWavionics_header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var = {.id = 740},
    .num_icons = 2,
};
constinit PELEMENT_HEADER SWavionics_base_children[] = {&SWavionics_lever.header, nullptr};

constinit ELEMENT_STATIC_IMAGE SWavionics_base = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 352,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWavionics_header,
        .next_element = SWavionics_base_children,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWavionics_elements[] = {&SWavionics_base.header, nullptr};

constinit MOUSERECT SWavionics_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = 43791,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {10, 10, 50, 50}, .cursor = CURSOR_HAND, .help_id = 0,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = 66293},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR SWavionics_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "SWavionics",
    .elements_list = SWavionics_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 50,
    .mouse_rect = SWavionics_mouse,
};

// ---- SWgps: GPS, family B

constinit ELEMENT_ICON SWgps_lever = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = 354,  // state 0 lever down, state 1 (355) lever up
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWgps_header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var = {.id = 848},
    .num_icons = 2,
};
constinit PELEMENT_HEADER SWgps_base_children[] = {&SWgps_lever.header, nullptr};

constinit ELEMENT_STATIC_IMAGE SWgps_base = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 352,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWgps_header,
        .next_element = SWgps_base_children,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWgps_elements[] = {&SWgps_base.header, nullptr};

constinit MOUSERECT SWgps_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = 43853,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {10, 10, 50, 50}, .cursor = CURSOR_HAND, .help_id = 0,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = 66375},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR SWgps_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "SWgps",
    .elements_list = SWgps_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 50,
    .mouse_rect = SWgps_mouse,
};

// ---- SWtaxi: taxi light, family A

constinit ELEMENT_ICON SWtaxi_lever = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = 262,  // state 0 lever down, state 1 (263) lever up
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWtaxi_header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var = {.id = 369},
    .num_icons = 2,
};
constinit PELEMENT_HEADER SWtaxi_base_children[] = {&SWtaxi_lever.header, nullptr};

constinit ELEMENT_STATIC_IMAGE SWtaxi_base = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 261,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWtaxi_header,
        .next_element = SWtaxi_base_children,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWtaxi_elements[] = {&SWtaxi_base.header, nullptr};

constinit MOUSERECT SWtaxi_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = 43843,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {10, 10, 50, 50}, .cursor = CURSOR_HAND, .help_id = 0,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = 66240},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR SWtaxi_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "SWtaxi",
    .elements_list = SWtaxi_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 50,
    .mouse_rect = SWtaxi_mouse,
};

// ---- SWpanellight: panel lights, family B

constinit ELEMENT_ICON SWpanellight_lever = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = 354,  // state 0 lever down, state 1 (355) lever up
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWpanellight_header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var = {.id = 10},
    .num_icons = 2,
};
constinit PELEMENT_HEADER SWpanellight_base_children[] = {&SWpanellight_lever.header, nullptr};

constinit ELEMENT_STATIC_IMAGE SWpanellight_base = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 352,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWpanellight_header,
        .next_element = SWpanellight_base_children,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWpanellight_elements[] = {&SWpanellight_base.header, nullptr};

constinit MOUSERECT SWpanellight_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = 43840,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {10, 10, 50, 50}, .cursor = CURSOR_HAND, .help_id = 0,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = 65750},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR SWpanellight_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "SWpanellight",
    .elements_list = SWpanellight_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 50,
    .mouse_rect = SWpanellight_mouse,
};

// ---- SWmasterA: master switch A, family C

constinit ELEMENT_ICON SWmasterA_lever = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = 310,  // state 0 lever down, state 1 (311) lever up
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWmasterA_header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var = {.id = 363},
    .num_icons = 2,
};
constinit PELEMENT_HEADER SWmasterA_base_children[] = {&SWmasterA_lever.header, nullptr};

constinit ELEMENT_STATIC_IMAGE SWmasterA_base = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 308,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWmasterA_header,
        .next_element = SWmasterA_base_children,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWmasterA_elements[] = {&SWmasterA_base.header, nullptr};

constinit MOUSERECT SWmasterA_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = 43780,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {10, 10, 50, 50}, .cursor = CURSOR_HAND, .help_id = 0,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = 66242},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR SWmasterA_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "SWmasterA",
    .elements_list = SWmasterA_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 30,
    .mouse_rect = SWmasterA_mouse,
};

// ---- SWmasterB: master switch B, family C

constinit ELEMENT_ICON SWmasterB_lever = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = 310,  // state 0 lever down, state 1 (311) lever up
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWmasterB_header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var = {.id = 364},
    .num_icons = 2,
};
constinit PELEMENT_HEADER SWmasterB_base_children[] = {&SWmasterB_lever.header, nullptr};

constinit ELEMENT_STATIC_IMAGE SWmasterB_base = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 308,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWmasterB_header,
        .next_element = SWmasterB_base_children,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWmasterB_elements[] = {&SWmasterB_base.header, nullptr};

constinit MOUSERECT SWmasterB_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = 43795,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {10, 10, 50, 50}, .cursor = CURSOR_HAND, .help_id = 0,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = 66241},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR SWmasterB_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "SWmasterB",
    .elements_list = SWmasterB_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 30,
    .mouse_rect = SWmasterB_mouse,
};

// ---- SWfuelp: fuel pump, family D

constinit ELEMENT_ICON SWfuelp_lever = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = 370,  // state 0 lever down, state 1 (371) lever up
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWfuelp_header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var = {.id = 367},
    .num_icons = 2,
};
constinit PELEMENT_HEADER SWfuelp_base_children[] = {&SWfuelp_lever.header, nullptr};

constinit ELEMENT_STATIC_IMAGE SWfuelp_base = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 368,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SWfuelp_header,
        .next_element = SWfuelp_base_children,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWfuelp_elements[] = {&SWfuelp_base.header, nullptr};

constinit MOUSERECT SWfuelp_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE, .help_id = 43879,
     .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = {5, 5, 50, 80}, .cursor = CURSOR_HAND, .help_id = 0,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = 66237},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

constinit GAUGEHDR SWfuelp_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = "SWfuelp",
    .elements_list = SWfuelp_elements,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = 30,
    .mouse_rect = SWfuelp_mouse,
};
