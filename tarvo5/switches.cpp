// Gauges of this family; each gauge is its records, leaves first, header last.
#include "tarvo5.h"

// ---- SWland


constinit ELEMENT_STATIC_IMAGE SWland_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 261,
        .position = {0, 0},
        .gauge_header = &SWland_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWland_elements[] = {&SWland_background.header, nullptr};

constinit MOUSERECT SWland_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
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

// ---- SWnav


constinit ELEMENT_STATIC_IMAGE SWnav_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 261,
        .position = {0, 0},
        .gauge_header = &SWnav_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWnav_elements[] = {&SWnav_background.header, nullptr};

constinit MOUSERECT SWnav_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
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

// ---- SWstrobe


constinit ELEMENT_STATIC_IMAGE SWstrobe_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 261,
        .position = {0, 0},
        .gauge_header = &SWstrobe_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWstrobe_elements[] = {&SWstrobe_background.header, nullptr};

constinit MOUSERECT SWstrobe_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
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

// ---- SWpitotheat


constinit ELEMENT_STATIC_IMAGE SWpitotheat_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 261,
        .position = {0, 0},
        .gauge_header = &SWpitotheat_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWpitotheat_elements[] = {&SWpitotheat_background.header, nullptr};

constinit MOUSERECT SWpitotheat_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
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

// ---- SWbeacon


constinit ELEMENT_STATIC_IMAGE SWbeacon_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 261,
        .position = {0, 0},
        .gauge_header = &SWbeacon_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWbeacon_elements[] = {&SWbeacon_background.header, nullptr};

constinit MOUSERECT SWbeacon_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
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

// ---- SWavionics


constinit ELEMENT_STATIC_IMAGE SWavionics_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 352,
        .position = {0, 0},
        .gauge_header = &SWavionics_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWavionics_elements[] = {&SWavionics_background.header, nullptr};

constinit MOUSERECT SWavionics_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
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

// ---- SWgps


constinit ELEMENT_STATIC_IMAGE SWgps_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 352,
        .position = {0, 0},
        .gauge_header = &SWgps_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWgps_elements[] = {&SWgps_background.header, nullptr};

constinit MOUSERECT SWgps_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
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

// ---- SWtaxi


constinit ELEMENT_STATIC_IMAGE SWtaxi_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 261,
        .position = {0, 0},
        .gauge_header = &SWtaxi_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWtaxi_elements[] = {&SWtaxi_background.header, nullptr};

constinit MOUSERECT SWtaxi_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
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

// ---- SWpanellight


constinit ELEMENT_STATIC_IMAGE SWpanellight_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 352,
        .position = {0, 0},
        .gauge_header = &SWpanellight_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWpanellight_elements[] = {&SWpanellight_background.header, nullptr};

constinit MOUSERECT SWpanellight_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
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

// ---- SWmasterA


constinit ELEMENT_STATIC_IMAGE SWmasterA_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 308,
        .position = {0, 0},
        .gauge_header = &SWmasterA_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWmasterA_elements[] = {&SWmasterA_background.header, nullptr};

constinit MOUSERECT SWmasterA_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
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

// ---- SWmasterB


constinit ELEMENT_STATIC_IMAGE SWmasterB_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 308,
        .position = {0, 0},
        .gauge_header = &SWmasterB_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWmasterB_elements[] = {&SWmasterB_background.header, nullptr};

constinit MOUSERECT SWmasterB_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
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

// ---- SWfuelp


constinit ELEMENT_STATIC_IMAGE SWfuelp_background = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = 368,
        .position = {0, 0},
        .gauge_header = &SWfuelp_header,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
constinit PELEMENT_HEADER SWfuelp_elements[] = {&SWfuelp_background.header, nullptr};

constinit MOUSERECT SWfuelp_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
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
