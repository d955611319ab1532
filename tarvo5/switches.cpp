// The twelve two-position toggle switches. Each is a wholly black base that
// gives the gauge its extent, one two-state icon over it showing the host
// variable (0 lever down, 1 lever up), and one click box whose event the host
// performs itself. No switch has code of its own, a failure list or a
// callback: the switches differ only in the values of their row below, and
// every switch's records are built from its row.
#include <iterator>

#include "tarvo5.h"

namespace {

// A family's bitmaps: the base, and the lever's state 0; state 1 is the next id.
struct SwitchBitmaps {
    ID base;
    ID lever;
};
constexpr SwitchBitmaps kFamilyA = {tarvo5_bitmap::kSwitchABase, tarvo5_bitmap::kSwitchALever};  // lever leaning left
constexpr SwitchBitmaps kFamilyB = {tarvo5_bitmap::kSwitchBBase, tarvo5_bitmap::kSwitchBLever};  // family A mirrored
constexpr SwitchBitmaps kFamilyC = {tarvo5_bitmap::kSwitchCBase, tarvo5_bitmap::kSwitchCLever};  // family A with a blue tip
constexpr SwitchBitmaps kFamilyD = {tarvo5_bitmap::kSwitchDBase, tarvo5_bitmap::kSwitchDLever};  // 57 x 95, lever seen head-on

constexpr PIXBOX kLeverBox = {10, 10, 50, 50};       // the 75 x 73 families
constexpr PIXBOX kHeadOnLeverBox = {5, 5, 50, 80};   // family D

using enum Switch;

struct SwitchRow {
    Switch gauge;  // the row's place in the table
    const char* gauge_name;
    SwitchBitmaps bitmaps;
    ID variable;  // shown by the lever
    ID32 event;   // performed on a click in the box
    ID tooltip;   // of the gauge's region
    PIXBOX click_box;
    UINT32 size_x_mm;
};

constexpr SwitchRow kSwitches[] = {
    // gauge       name            family    variable              event                         tooltip                click box        mm
    {SWland,       "SWland",       kFamilyA, kVarLandingLight,     kEventLandingLightsToggle,    kHelpLandingLight,     kLeverBox,       50},
    {SWnav,        "SWnav",        kFamilyA, kVarNavLights,        kEventNavLightsToggle,        kHelpNavLights,        kLeverBox,       50},
    {SWstrobe,     "SWstrobe",     kFamilyA, kVarStrobeLights,     kEventStrobesToggle,          kHelpStrobeLights,     kLeverBox,       50},
    {SWpitotheat,  "SWpitotheat",  kFamilyA, kVarPitotHeat,        kEventPitotHeatToggle,        kHelpPitotHeat,        kLeverBox,       50},
    {SWbeacon,     "SWbeacon",     kFamilyA, kVarBeaconLight,      kEventBeaconToggle,           kHelpBeacon,           kLeverBox,       50},
    {SWavionics,   "SWavionics",   kFamilyB, kVarAvionicsMaster,   kEventAvionicsMasterToggle,   kHelpAvionicsMaster,   kLeverBox,       50},
    {SWgps,        "SWgps",        kFamilyB, kVarGps,              kEventGpsToggle,              kHelpGps,              kLeverBox,       50},
    {SWtaxi,       "SWtaxi",       kFamilyA, kVarTaxiLight,        kEventTaxiLightsToggle,       kHelpTaxiLight,        kLeverBox,       50},
    {SWpanellight, "SWpanellight", kFamilyB, kVarPanelLights,      kEventPanelLightsToggle,      kHelpPanelLights,      kLeverBox,       50},
    {SWmasterA,    "SWmasterA",    kFamilyC, kVarMasterBattery,    kEventMasterBatteryToggle,    kHelpMasterBattery,    kLeverBox,       30},
    {SWmasterB,    "SWmasterB",    kFamilyC, kVarMasterAlternator, kEventMasterAlternatorToggle, kHelpMasterAlternator, kLeverBox,       30},
    {SWfuelp,      "SWfuelp",      kFamilyD, kVarFuelPump,         kEventFuelPumpToggle,         kHelpFuelPump,         kHeadOnLeverBox, 30},
};

consteval bool rows_stand_in_their_place() {
    for (size_t i = 0; i < std::size(kSwitches); ++i)
        if (static_cast<size_t>(kSwitches[i].gauge) != i) return false;
    return true;
}
static_assert(rows_stand_in_their_place(), "kSwitches must list the switches in the order of enum Switch");

constexpr const SwitchRow& row_of(Switch gauge) { return kSwitches[static_cast<size_t>(gauge)]; }

template <Switch row>
constinit ELEMENT_ICON switch_lever = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = row_of(row).bitmaps.lever,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SwitchGauge<row>::header,
        .image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE,
    },
    .source_var = {.id = row_of(row).variable},
    .num_icons = 2,
};
template <Switch row>
constinit PELEMENT_HEADER switch_base_children[] = {&switch_lever<row>.header, nullptr};

template <Switch row>
constinit ELEMENT_STATIC_IMAGE switch_base = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = row_of(row).bitmaps.base,
        .position = {0, 0},
        .ofs = {0, 0},
        .gauge_header = &SwitchGauge<row>::header,
        .next_element = switch_base_children<row>,
        .image_flags = IMAGE_USE_TRANSPARENCY,
    },
};
template <Switch row>
constinit PELEMENT_HEADER switch_elements[] = {&switch_base<row>.header, nullptr};

template <Switch row>
constinit MOUSERECT switch_mouse[] = {
    {.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE,
     .help_id = row_of(row).tooltip, .mouse_flags = MOUSE_NONE},
    {.rect_type = MOUSE_RECT_CHILD, .relative_box = row_of(row).click_box, .cursor = CURSOR_HAND, .help_id = HELP_NONE,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = row_of(row).event},
    {.rect_type = MOUSE_RECT_END_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

}  // namespace

template <Switch row>
constinit GAUGEHDR SwitchGauge<row>::header = {
    .gauge_header_version = GAUGE_HEADER_VERSION_FS700,
    .gauge_name = row_of(row).gauge_name,
    .elements_list = switch_elements<row>,
    TARVO_STANDARD_ROUTINES,
    .size_x_mm = row_of(row).size_x_mm,
    .mouse_rect = switch_mouse<row>,
};

// The records of every row, for the gauge table (declared in tarvo5.h).
template struct SwitchGauge<Switch::SWland>;
template struct SwitchGauge<Switch::SWnav>;
template struct SwitchGauge<Switch::SWstrobe>;
template struct SwitchGauge<Switch::SWpitotheat>;
template struct SwitchGauge<Switch::SWbeacon>;
template struct SwitchGauge<Switch::SWavionics>;
template struct SwitchGauge<Switch::SWgps>;
template struct SwitchGauge<Switch::SWtaxi>;
template struct SwitchGauge<Switch::SWpanellight>;
template struct SwitchGauge<Switch::SWmasterA>;
template struct SwitchGauge<Switch::SWmasterB>;
template struct SwitchGauge<Switch::SWfuelp>;
