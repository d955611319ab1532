// Records, constants and callback types of the panel system's classic C gauge
// interface, as the host lays them out on 32-bit x86 Windows.
//
// Field names: where this project has its own name for a field, that name is
// used and the host's published name is given beside it ("host: ..."), so a
// reader who knows the host's declarations finds every field. Fields that the
// host owns keep the host's names.
//
// Layout: the host packs these records at 4 bytes (doubles on 4-byte
// boundaries). The 32-bit build checks every size and the offsets that matter
// at the end of this file. The native (64-bit Linux) build uses the natural
// layout: it only ever talks to our own stand-in host, built from this header.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define FSAPI __stdcall
#else
#define FSAPI
#endif

#if defined(__i386__) || defined(_M_IX86)
#define TARVO_HOST_LAYOUT 1
#pragma pack(push, 4)
#else
#define TARVO_HOST_LAYOUT 0
#endif

extern "C" {

// Widths of the host's scalar types.
typedef int32_t ID;
typedef int32_t ENUM;
typedef int32_t FLAGS;
typedef int32_t BOOL32;  // host: BOOL
typedef int32_t SINT32;
typedef int32_t PIXEL;
typedef uint32_t UINT32;
typedef uint32_t FLAGS32;
typedef uint32_t ID32;
typedef uint32_t ERR;
typedef uint32_t VAR32;
typedef int16_t SINT16;
typedef uint16_t UINT16;
typedef uint8_t UINT8;
typedef float FLOAT32;
typedef double FLOAT64;
typedef uint32_t COLORREF32;  // host: COLORREF, 0x00BBGGRR
typedef void* PVOID;
typedef char* PSTRINGZ;

struct GAUGEHDR;
struct ELEMENT_HEADER;
struct ELEMENT_NEEDLE;
struct ELEMENT_STRING;
struct ELEMENT_SLIDER;
struct ELEMENT_ICON;
struct MOUSERECT;
typedef GAUGEHDR* PGAUGEHDR;
typedef ELEMENT_HEADER* PELEMENT_HEADER;
typedef PELEMENT_HEADER* PPELEMENT_HEADER;
typedef MOUSERECT* PMOUSERECT;

// ---------------------------------------------------------------- small types

struct PIXPOINT {
    PIXEL x;
    PIXEL y;
};
typedef PIXPOINT* PPIXPOINT;

struct PIXBOX {
    PIXEL x;
    PIXEL y;
    PIXEL size_x;
    PIXEL size_y;
};

// Host image handles; the modules only ever leave them null.
typedef PVOID PIMAGE;
struct IMAGE_SET {
    PIMAGE final;
    PIMAGE source;
    PIMAGE reserved1;
    PIMAGE reserved2;
};
typedef IMAGE_SET* PIMAGE_SET;

union UNIVERSAL_VAR {
    FLOAT64 n;
    BOOL32 b;
    ENUM e;
    FLAGS f;
    PVOID p;
    VAR32 d;
    VAR32 o;
};

// A binding to a host variable. A declaration sets `id` only.
struct MODULE_VAR {
    ENUM id;                 // host variable token (GAUGE_TOKEN); 0 = none
    PVOID var_ptr;           // host
    ENUM var_type;           // host (VAR_TYPE)
    UNIVERSAL_VAR var_value; // host: the current value, read by callbacks
    UNIVERSAL_VAR var_old;   // host
};
typedef MODULE_VAR* PMODULE_VAR;

typedef FLOAT64(FSAPI* PMODULE_VAR_CB)(PMODULE_VAR);
typedef FLOAT64(FSAPI* PFN_FLOAT64)(FLOAT64);

// One point of a needle's calibration table.
struct NONLINEARITY {
    PIXPOINT pt;     // a point on the face, gauge pixels
    FLOAT64 value;   // the reading at which the needle points at pt
    FLOAT64 degrees; // 0 in every entry: the angle follows from pt
};
typedef NONLINEARITY* PNONLINEARITY;

// Failure reaction; a list ends at the first entry with key 0.
struct FAILURE_RECORD {
    ENUM key;       // host failure key (FAILURE_KEY)
    ENUM action;    // FAIL_ACTION_*
    PVOID reserved; // host (FS2004: bInit)
};
typedef FAILURE_RECORD* PFAILURE_RECORD;

// Highlight entry of a string; a list ends at the first entry with seq_id 0.
struct SEQ_REC {
    SINT32 seq_id;
    SINT32 first_char; // host: sel_str; first highlighted position, from 0
    SINT32 last_char;  // host: sel_end; last highlighted position, included
};
typedef SEQ_REC* PSEQ_REC;

// What the host hands a mouse function as its first argument: it starts with
// the point relative to the child's box, so a function that takes a PIXPOINT*
// reads the point.
struct MOUSECALLBACK {
    PIXPOINT relative_point;
    PVOID user_data; // the gauge header
    PMOUSERECT mouse;
    PIXPOINT screen_point;
    PVOID reserved;
};

// ---------------------------------------------------------------- callbacks

typedef FLOAT64(FSAPI* PNEEDLE_UPDATE_CALLBACK)(ELEMENT_NEEDLE*);
typedef FLOAT64(FSAPI* PSTRING_UPDATE_CALLBACK)(ELEMENT_STRING*);
typedef FLOAT64(FSAPI* PSLIDER_UPDATE_CALLBACK)(ELEMENT_SLIDER*);
typedef FLOAT64(FSAPI* PICON_UPDATE_CALLBACK)(ELEMENT_ICON*);

typedef void(FSAPI* PGAUGE_CALLBACK)(PGAUGEHDR gauge, SINT32 service_id, UINT32 extra_data);
typedef BOOL32(FSAPI* PMOUSE_FUNCTION)(PPIXPOINT relative_point, FLAGS32 mouse_flags);

typedef void(FSAPI* PQUERY_ROUTINE)(void);
typedef void(FSAPI* PINSTALL_ROUTINE)(PVOID resource_file_handle);
typedef void(FSAPI* PINITIALIZE_ROUTINE)(void);
typedef void(FSAPI* PUPDATE_ROUTINE)(void);
typedef void(FSAPI* PGENERATE_ROUTINE)(UINT32 phase);
typedef void(FSAPI* PDRAW_ROUTINE)(void);
typedef void(FSAPI* PKILL_ROUTINE)(void);
typedef void(FSAPI* PMODULE_ROUTINE)(void);

// ---------------------------------------------------------------- elements

struct ELEMENT_HEADER {
    ENUM element_type;        // ELEMENT_TYPE_*
    ID resource_id;           // bitmap id; -1 in a string
    PIXPOINT position;        // gauge pixels; a needle's pivot on the face
    PIXPOINT previous_position; // host
    PIXPOINT ofs;             // a needle's pivot in its bitmap
    PGAUGEHDR gauge_header;   // the element's own gauge
    PELEMENT_HEADER previous_element; // host: set to the parent
    PPELEMENT_HEADER next_element;    // children, NULL-ended, or NULL
    PFAILURE_RECORD failure_systems;
    FLAGS image_flags;        // IMAGE_*
    FLAGS aircraft_special_instrumentation; // ASI_*
    FLAGS reserved;
};

struct ELEMENT_STATIC_IMAGE {
    ELEMENT_HEADER header;
    IMAGE_SET image_data; // host
    PIMAGE save_buffer;   // host
    PVOID hdc;            // host
    PVOID hbmp;           // host
    PVOID reserved1;
    PVOID reserved2;
};

struct ELEMENT_NEEDLE {
    ELEMENT_HEADER header;
    MODULE_VAR source_var;
    PMODULE_VAR_CB source_var_cb; // older hosts' callback slot; NULL
    PFN_FLOAT64 display_value_fn;
    PFN_FLOAT64 angle_fn;
    PFN_FLOAT64 lag_fn;
    PIXPOINT reference;
    PNONLINEARITY nonlinearity_table;
    UINT32 nonlinearity_table_size; // number of entries
    SINT32 max_degrees_per_tick;
    FLOAT64 readout_goal; // host
    FLOAT64 theta_goal;   // host
    FLOAT64 theta;        // host
    PIXPOINT reference_old;
    PIXPOINT o0;
    PIXPOINT o1;
    PIXPOINT o2;
    PIXPOINT o3;
    IMAGE_SET needle_data;
    PIMAGE texture_data;
    UINT32 texture_handle;
    PIMAGE save_buffer;
    PIXPOINT save_position;
    PNEEDLE_UPDATE_CALLBACK update_cb;
    PIXPOINT save_size;
};

struct ELEMENT_STRING {
    ELEMENT_HEADER header;
    MODULE_VAR source_var[3];
    FLOAT64 save_var[3];             // host
    PMODULE_VAR_CB source_var_cb[3]; // NULL
    PFN_FLOAT64 source_fn;           // NULL
    char* text_buffer;      // host: string; the host's buffer, written by update_cb
    char* string_old;       // host
    PIXPOINT box_size;      // host: img_size; width and height of the text box
    PIMAGE string_data;     // host
    PIMAGE save_buffer;     // host
    COLORREF32 fore_color;  // host: fg_color
    COLORREF32 back_color;  // host: bg_color
    COLORREF32 hilite_color;
    PVOID hdc;              // host
    PVOID hfont;            // host
    PVOID reserved1;
    PVOID hbmp;             // host
    PVOID reserved2;
    PVOID hbrush;           // host
    PVOID reserved3;
    char font_name[32];
    SINT32 font_weight;
    UINT8 font_charset;
    UINT32 draw_text_flags; // DrawText DT_* flags
    UINT16 num_chars;       // host: max_string_length
    UINT16 char_width;      // host
    SINT16 sel_str;         // host
    SINT16 sel_end;         // host
    PSEQ_REC hilite_list;   // host: seq
    SINT32 save_global_seq; // host
    SINT32 char_height;     // font size, 0 = the host's default
    PSTRING_UPDATE_CALLBACK update_cb;
    BOOL32 use_user_color;  // host
    COLORREF32 user_color;  // host
};

struct ELEMENT_SLIDER {
    ELEMENT_HEADER header;
    MODULE_VAR source_var_x;
    PMODULE_VAR_CB source_var_x_cb;
    FLOAT64 scale_x; // pixels across per unit
    PFN_FLOAT64 lag_fn_x;
    MODULE_VAR source_var_y;
    PMODULE_VAR_CB source_var_y_cb;
    FLOAT64 scale_y; // pixels down per unit
    PFN_FLOAT64 lag_fn_y;
    IMAGE_SET slider_data; // host
    PIMAGE save_buffer;    // host
    PSLIDER_UPDATE_CALLBACK update_x_cb;
    PSLIDER_UPDATE_CALLBACK update_y_cb;
    FLOAT64 previous_x; // host
    FLOAT64 previous_y; // host
};

struct ELEMENT_ICON {
    ELEMENT_HEADER header;
    MODULE_VAR source_var;
    PMODULE_VAR_CB source_var_cb;
    SINT32 switch_type; // ICON_SWITCH_TYPE_*
    SINT32 switch_count;
    FLOAT64 scale;
    SINT32 offset;
    SINT32 num_icons;   // number of states
    SINT32 cur_icon;    // host
    SINT32 dst_icon;    // host
    PIMAGE_SET picon_data; // host
    PIMAGE save_buffer; // host
    PICON_UPDATE_CALLBACK update_cb;
    ID reserved1;
};

// ---------------------------------------------------------------- mouse

struct MOUSERECT {
    ENUM rect_type;       // MOUSE_RECT_*
    PIXBOX relative_box;  // relative to the enclosing region
    ENUM cursor;          // CURSOR_*
    ID help_id;           // tooltip of a region; 0 = none
    FLAGS mouse_flags;    // MOUSE_* actions a child reacts to
    ID event_id;          // host event performed; 0 = none
    PMOUSE_FUNCTION mouse_function;
    PVOID api_data;       // host
};

// ---------------------------------------------------------------- gauge header

struct GAUGEHDR {
    UINT32 gauge_header_version;
    const char* gauge_name;
    PPELEMENT_HEADER elements_list; // one root element, then NULL
    PQUERY_ROUTINE query_routine;
    PINSTALL_ROUTINE install_routine;
    PINITIALIZE_ROUTINE initialize_routine;
    PUPDATE_ROUTINE update_routine;
    PGENERATE_ROUTINE generate_routine;
    PDRAW_ROUTINE draw_routine;
    PKILL_ROUTINE kill_routine;
    PVOID reserved1;    // host (older hosts: resource file handle)
    UINT32 size_x_mm;   // default width
    UINT32 size_y_mm;
    FLOAT32 x_adjust;   // host
    FLOAT32 y_adjust;   // host
    PVOID reserved2;    // host
    PVOID reserved3;    // host
    PIXPOINT position;  // host: placement
    PVOID reserved4;
    PMOUSERECT mouse_rect;
    PGAUGE_CALLBACK gauge_callback;
    UINT32 user_data;
    char* parameters;   // host: the placed instance's parameter text
    const char* usage;
    SINT32 reserved5;
    PVOID reserved6;
    PIXPOINT size;      // host
    FLOAT64 user_area[10];
    FLAGS32 flags;      // GAUGE_FLAG_*
    PVOID reserved7;
};

// ---------------------------------------------------------------- linkage

// The prefix that starts every module's linkage record, the host's service
// table included.
#define TARVO_LINKAGE_PREFIX                                                     \
    ID ModuleID;                                                                 \
    PMODULE_ROUTINE ModuleInit;                                                  \
    PMODULE_ROUTINE ModuleDeinit;                                                \
    FLAGS32 ModuleFlags;                                                         \
    UINT32 ModuleStatus; /* host: ModulePriority */                              \
    UINT32 ModuleVersion;

// Exported as "Linkage". The gauge table is held inside the record and ends
// at the first NULL entry.
struct GAUGESLINKAGE {
    TARVO_LINKAGE_PREFIX
    PGAUGEHDR gauge_header_ptr[];
};

struct GAUGESIMPORT_ENTRY {
    ID fnID;
    PVOID fnptr;
};

// Exported as "ImportTable": the host writes its service table's address
// into PANELSentry.fnptr before it calls anything of the module.
struct GAUGESIMPORT {
    GAUGESIMPORT_ENTRY PANELSentry; // fnID 0x0F
    GAUGESIMPORT_ENTRY nullentry;   // fnID 0
};

// The host's service table (sizeof 328, the earlier of the host's two
// versions). Only the entries that a module or our stand-in host uses have
// types; the others are opaque words.
struct PANELS {
    TARVO_LINKAGE_PREFIX
    PVOID reserved1[5];                                    // words 6-10
    BOOL32(FSAPI* is_panel_window_visible_ident)(UINT32 panel_id);
    ENUM(FSAPI* tooltip_units_getset)(int action, ENUM type);
    PVOID reserved7[11];                                   // words 13-23
    void(FSAPI* element_list_query)(PELEMENT_HEADER element);
    void(FSAPI* element_list_install)(PELEMENT_HEADER element, PVOID resource_file_handle);
    void(FSAPI* element_list_initialize)(PELEMENT_HEADER element);
    void(FSAPI* element_list_update)(PELEMENT_HEADER element);
    void(FSAPI* element_list_generate)(PELEMENT_HEADER element, UINT32 phase);
    void(FSAPI* element_list_plot)(PELEMENT_HEADER element);
    void(FSAPI* element_list_erase)(PELEMENT_HEADER element);
    void(FSAPI* element_list_kill)(PELEMENT_HEADER element);
    void(FSAPI* mouse_list_install)(PMOUSERECT rect, PGAUGEHDR gauge, PPIXPOINT size);
    void(FSAPI* mouse_list_register)(PMOUSERECT rect, PGAUGEHDR gauge);
    void(FSAPI* mouse_list_unregister)(PMOUSERECT rect, PGAUGEHDR gauge);
    BOOL32(FSAPI* panel_window_toggle)(UINT32 panel_id);
    ERR(FSAPI* trigger_key_event)(ID32 event_id, UINT32 value);
    void(FSAPI* register_var_by_name)(PVOID var, ENUM var_type, PSTRINGZ name);
    void(FSAPI* initialize_var)(PMODULE_VAR var);
    void(FSAPI* initialize_var_by_name)(PMODULE_VAR var, PSTRINGZ name);
    void(FSAPI* lookup_var)(PMODULE_VAR var);
    void(FSAPI* unregister_var_by_name)(PSTRINGZ name);
    void(FSAPI* unregister_all_named_vars)(void);
    PVOID reserved43[2];                                   // words 43-44
    PVOID panel_window_close_ident;                        // word 45
    PVOID panel_window_open_ident;                         // word 46
    PVOID reserved47[4];                                   // words 47-50
    PVOID check_named_variable;                            // word 51
    PVOID reserved52[29];                                  // words 52-80
    PVOID unregister_key_event_handler;                    // word 81
};
typedef PANELS* PPANELS;

}  // extern "C"

// ---------------------------------------------------------------- constants

enum : ENUM {
    ELEMENT_TYPE_STATIC_IMAGE = 0,
    ELEMENT_TYPE_NEEDLE = 1,
    ELEMENT_TYPE_STRING = 2,
    ELEMENT_TYPE_SLIDER = 3,
    ELEMENT_TYPE_ICON = 4,
    ELEMENT_TYPE_MOVING_IMAGE = 5,
    ELEMENT_TYPE_SPRITE = 6,
};

// Image flags set by a module.
enum : FLAGS {
    IMAGE_USE_TRANSPARENCY = 0x1,
    IMAGE_USE_ERASE = 0x2,
    IMAGE_USE_BRIGHT = 0x4,
    IMAGE_ERASE_ON_FAILURE = 0x8,
    IMAGE_NO_STATIC_BLENDING = 0x10,
    IMAGE_CREATE_DIBSECTION = 0x20,
    IMAGE_BILINEAR_GRAY = 0x40,
    IMAGE_BILINEAR_COLOR = 0x80,
    IMAGE_PRESERVE_COLOR_IN_HUD = 0x100,
    IMAGE_CONTAINS_NO_MASK = 0x200,
    IMAGE_SPRITE_FORCE_TRANS = 0x400,
    IMAGE_BLT_MASK_ONLY = 0x800,
    IMAGE_CONTAINS_MASK = 0x1000,
    IMAGE_USE_ALPHA = 0x2000,
    IMAGE_USE_LUMINOUS = 0x4000,
    IMAGE_USE_LUMINOUS_PARTIAL = 0x8000,
};

// Image flags the host sets on its own.
enum : uint32_t {
    IMAGE_HIDDEN_TREE = 0x02000000u,
    IMAGE_NO_STRETCH = 0x08000000u,
    IMAGE_HUD_COLOR_MAP = 0x10000000u,
    IMAGE_NO_TRANSLATION = 0x20000000u,
    IMAGE_HIDDEN = 0x40000000u,
    IMAGE_ON_SCREEN = 0x80000000u,
};

enum : ENUM {
    FAIL_ACTION_NONE = 0,
    FAIL_ACTION_FREEZE = 1,
    FAIL_ACTION_ZERO = 2,
    FAIL_ACTION_NO_DRAW = 3,
    FAIL_ACTION_COVER = 4,
};

enum : ENUM {
    FAIL_NONE = 0,
    FAIL_SYSTEM_ELECTRICAL = 1,
    FAIL_SYSTEM_ENGINE = 2,
    FAIL_SYSTEM_PITOT_STATIC = 3,
    FAIL_SYSTEM_VACUUM = 4,
    FAIL_GAUGE_ADF = 5,
    FAIL_GAUGE_AIRSPEED = 6,
    FAIL_GAUGE_ALTIMETER = 7,
    FAIL_GAUGE_ATTITUDE = 8,
    FAIL_GAUGE_COMMUNICATIONS = 9,
    FAIL_GAUGE_FUEL_INDICATORS = 10,
    FAIL_GAUGE_GYRO_HEADING = 11,
    FAIL_GAUGE_MAGNETIC_COMPASS = 12,
    FAIL_GAUGE_NAVIGATION = 13,
    FAIL_GAUGE_NAV_VOR1 = 14,
    FAIL_GAUGE_NAV_VOR2 = 15,
    FAIL_GAUGE_NAV_BOTH = 16,
    FAIL_GAUGE_TRANSPONDER = 17,
    FAIL_GAUGE_TURN_COORDINATOR = 18,
    FAIL_GAUGE_VERTICAL_SPEED = 19,
    FAIL_SYSTEM_ELECTRICAL_PANELS = 20,
    FAIL_SYSTEM_ELECTRICAL_AVIONICS = 21,
};

// The host's own numbers that the gauges of these modules use: variable
// tokens, events, tooltips and selection sequences. The host gives each its
// meaning; the unit in a name is the unit the host delivers. Every module
// record and every part of the stand-in host names them from here.

// Variable tokens (MODULE_VAR id).
enum : ID {
    kVarNone = 0,                  // bound to nothing: the value stays 0
    kVarClockHours = 3,
    kVarClockMinutes = 4,
    kVarClockSeconds = 5,
    kVarPanelLights = 10,
    kVarStrobeLights = 11,
    kVarPitotHeat = 13,
    kVarLandingLight = 14,
    kVarTurnBall = 69,             // the ball's sideslip deflection
    kVarTurnRate = 70,             // 546 is a standard-rate turn, 900 the stop
    kVarThrottleLever = 128,       // 0 to kLeverFull
    kVarPropellerLever = 129,      // 0 to kLeverFull
    kVarMixtureLever = 130,        // 0 to kLeverFull
    kVarTurnFlag = 279,
    kVarRightTankFuelGal = 303,
    kVarLeftTankFuelGal = 304,
    kVarFlapHandle = 328,          // 0, kFlapNotch, kFlapHandleDown: up, middle, down
    kVarBusVolts = 336,
    kVarAmmeter = 352,             // 655.35 is full charge
    kVarSuctionInHg = 353,
    kVarMasterBattery = 363,       // master switch A
    kVarMasterAlternator = 364,    // master switch B
    kVarFuelPump = 367,
    kVarBeaconLight = 368,
    kVarTaxiLight = 369,
    kVarManifoldPressurePsf = 391,
    kVarEgtRankine = 413,
    kVarChtRankine = 415,
    kVarOilTempRankine = 416,
    kVarOilPressurePsf = 418,
    kVarFuelFlowPph = 421,
    kVarNavLights = 619,
    kVarAvionicsMaster = 740,
    kVarGps = 848,
};

// The travel the host gives its levers and the flap handle.
inline constexpr SINT32 kLeverFull = 16383;              // a lever: 0 (closed, coarse, lean) to kLeverFull
inline constexpr SINT32 kFlapNotch = 8192;               // the flap handle moves a notch at a time:
inline constexpr SINT32 kFlapHandleDown = 2 * kFlapNotch;  // 0 up, kFlapNotch the middle, kFlapHandleDown down

// Events (MOUSERECT event_id, trigger_key_event).
enum : ID32 {
    kEventNone = 0,                // a child that performs no event
    kEventStrobesToggle = 65560,
    kEventClockHoursDown = 65657,
    kEventClockHoursUp = 65658,
    kEventClockMinutesDown = 65659,
    kEventClockMinutesUp = 65660,
    kEventClockSecondsZero = 65661,
    kEventPanelLightsToggle = 65750,
    kEventLandingLightsToggle = 65751,
    kEventFlapsUpNotch = 65758,
    kEventFlapsDownNotch = 65759,
    kEventPropellerSet = 65767,
    kEventSelectNext = 65789,
    kEventSelectPrevious = 65790,
    kEventThrottleSet = 65820,
    kEventPitotHeatToggle = 65858,
    kEventMixtureSet = 65919,
    kEventFuelPumpToggle = 66237,
    kEventBeaconToggle = 66239,
    kEventTaxiLightsToggle = 66240,
    kEventMasterAlternatorToggle = 66241,
    kEventMasterBatteryToggle = 66242,
    kEventAvionicsMasterToggle = 66293,
    kEventGpsToggle = 66375,
    kEventNavLightsToggle = 66379,
};

// Tooltips (MOUSERECT help_id of a region).
enum : ID {
    kHelpMasterBattery = 43780,
    kHelpAvionicsMaster = 43791,
    kHelpMasterAlternator = 43795,
    kHelpClock = 43798,
    kHelpEgt = 43805,
    kHelpEngineLever = 43808,      // throttle, propeller and mixture alike
    kHelpFuelFlow = 43816,
    kHelpLeftFuel = 43817,
    kHelpRightFuel = 43818,
    kHelpBeacon = 43837,
    kHelpLandingLight = 43838,
    kHelpNavLights = 43839,
    kHelpPanelLights = 43840,
    kHelpStrobeLights = 43842,
    kHelpTaxiLight = 43843,
    kHelpManifoldPressure = 43846,
    kHelpGps = 43853,
    kHelpPitotHeat = 43863,
    kHelpVoltmeter = 43872,
    kHelpFuelPump = 43879,
    kHelpTurnCoordinator = 43889,
    kHelpFlapHandle = 40981,
    kHelpClockTime = 40983,
};

// Selection sequences (SEQ_REC seq_id) that the voltmeter and clock highlight.
enum : SINT32 {
    kSeqNone = 0,                  // selects nothing; ends a highlight list
    kSeqVoltage = 23,
    kSeqClockHours = 24,
    kSeqClockMinutes = 25,
    kSeqClockSeconds = 26,
};

enum : SINT32 {
    PANEL_SERVICE_PRE_QUERY = 0,
    PANEL_SERVICE_POST_QUERY = 1,
    PANEL_SERVICE_PRE_INSTALL = 2,
    PANEL_SERVICE_POST_INSTALL = 3,
    PANEL_SERVICE_PRE_INITIALIZE = 4,
    PANEL_SERVICE_POST_INITIALIZE = 5,
    PANEL_SERVICE_PRE_UPDATE = 6,
    PANEL_SERVICE_POST_UPDATE = 7,
    PANEL_SERVICE_PRE_GENERATE = 8,
    PANEL_SERVICE_POST_GENERATE = 9,
    PANEL_SERVICE_PRE_DRAW = 10,
    PANEL_SERVICE_POST_DRAW = 11,
    PANEL_SERVICE_PRE_KILL = 12,
    PANEL_SERVICE_POST_KILL = 13,
    PANEL_SERVICE_CONNECT_TO_WINDOW = 14,
    PANEL_SERVICE_DISCONNECT = 15,
    PANEL_SERVICE_PANEL_OPEN = 16,
    PANEL_SERVICE_PANEL_CLOSE = 17,
};

enum : UINT32 {
    GAUGE_HEADER_VERSION_FS610 = 610,
    GAUGE_HEADER_VERSION_FSNEW = 625,
    GAUGE_HEADER_VERSION_CFS1 = 650,
    GAUGE_HEADER_VERSION_FS700 = 700,
    GAUGE_HEADER_VERSION_CFS2 = 750,
    GAUGE_HEADER_VERSION_FS800 = 800,
    GAUGE_HEADER_VERSION_FS900 = 900,
    GAUGE_HEADER_VERSION_FS1000 = 1000,
};

enum : SINT32 {
    ICON_SWITCH_TYPE_SET_CUR_ICON = 0,
    ICON_SWITCH_TYPE_SET_CUR_USING_RANGE = 1,
    ICON_SWITCH_TYPE_STEP_TO = 3,
    ICON_SWITCH_TYPE_STEP_TO_USING_RANGE = 4,
};

enum : FLAGS32 {
    GAUGE_FLAG_NORMAL = 0,
    GAUGE_FLAG_HIDDEN = 1,
    GAUGE_FLAG_BLINKING = 2,
    GAUGE_FLAG_GRAYED = 4,
    GAUGE_FLAG_HILIGHTED = 8,
};

enum : FLAGS { ASI_ALT_MANUALLY_TUNABLE = 1, ASI_HEADING_MANUALLY_TUNABLE = 2 };

enum : ENUM {
    MOUSE_RECT_EOL = 0,
    MOUSE_RECT_PARENT = 1,
    MOUSE_RECT_CHILD = 2,
    MOUSE_RECT_END_PARENT = 3,
    MOUSE_RECT_USER = 4,
};

enum : ENUM {
    CURSOR_NONE = -1,
    CURSOR_NORMAL = 0,
    CURSOR_UPARROW = 1,
    CURSOR_DOWNARROW = 2,
    CURSOR_LEFTARROW = 3,
    CURSOR_RIGHTARROW = 4,
    CURSOR_HAND = 5,
    CURSOR_CROSSHAIR = 6,
    CURSOR_GRAB = 7,
};

enum : ID { HELP_NONE = 0 };

enum : uint32_t {
    MOUSE_NONE = 0,
    MOUSE_RIGHTSINGLE = 0x80000000u,
    MOUSE_MIDDLESINGLE = 0x40000000u,
    MOUSE_LEFTSINGLE = 0x20000000u,
    MOUSE_RIGHTDOUBLE = 0x10000000u,
    MOUSE_MIDDLEDOUBLE = 0x08000000u,
    MOUSE_LEFTDOUBLE = 0x04000000u,
    MOUSE_RIGHTDRAG = 0x02000000u,
    MOUSE_MIDDLEDRAG = 0x01000000u,
    MOUSE_LEFTDRAG = 0x00800000u,
    MOUSE_MOVE = 0x00400000u,
    MOUSE_DOWN_REPEAT = 0x00200000u,
    MOUSE_RIGHTRELEASE = 0x00080000u,
    MOUSE_MIDDLERELEASE = 0x00040000u,
    MOUSE_LEFTRELEASE = 0x00020000u,
    MOUSE_WHEEL_FLIP = 0x00010000u,
    MOUSE_WHEEL_SKIP = 0x00008000u,
    MOUSE_WHEEL_UP = 0x00004000u,
    MOUSE_WHEEL_DOWN = 0x00002000u,
    MOUSE_MOVE_REPEAT = 0x00001000u,
    MOUSE_LEAVE = 0x00000800u,
    MOUSE_GETALL = 0x00000400u,
    MOUSE_LEFTALL = 0x20820000u,
};

// ModuleID of every gauge module, and the id under which a module asks for
// the host's service table.
enum : ID { GAUGE_MODULE_ID = 0x13, PANELS_MODULE_ID = 0x0F };

// The text colour and DrawText flags the modules use.
enum : SINT32 { FW_NORMAL_WEIGHT = 400 };
enum : UINT8 { DEFAULT_CHARSET_CODE = 1 };
enum : UINT32 {
    DT_CENTER_FLAG = 0x1,
    DT_VCENTER_FLAG = 0x4,
    DT_SINGLELINE_FLAG = 0x20,
};

#if TARVO_HOST_LAYOUT
#pragma pack(pop)

// The host's layouts, checked against its published declarations.
#define TARVO_CHECK_OFFSET(type, field, off) \
    static_assert(offsetof(type, field) == (off), #type "." #field " must be at " #off)
static_assert(sizeof(PIXPOINT) == 8);
static_assert(sizeof(PIXBOX) == 16);
static_assert(sizeof(IMAGE_SET) == 16);
static_assert(sizeof(MODULE_VAR) == 28);
TARVO_CHECK_OFFSET(MODULE_VAR, id, 0);
TARVO_CHECK_OFFSET(MODULE_VAR, var_value, 12);
TARVO_CHECK_OFFSET(MODULE_VAR, var_old, 20);
static_assert(sizeof(NONLINEARITY) == 24);
TARVO_CHECK_OFFSET(NONLINEARITY, value, 8);
TARVO_CHECK_OFFSET(NONLINEARITY, degrees, 16);
static_assert(sizeof(FAILURE_RECORD) == 12);
static_assert(sizeof(SEQ_REC) == 12);
static_assert(sizeof(MOUSECALLBACK) == 28);
TARVO_CHECK_OFFSET(MOUSECALLBACK, relative_point, 0);
TARVO_CHECK_OFFSET(MOUSECALLBACK, user_data, 8);
TARVO_CHECK_OFFSET(MOUSECALLBACK, mouse, 12);
TARVO_CHECK_OFFSET(MOUSECALLBACK, screen_point, 16);

static_assert(sizeof(ELEMENT_HEADER) == 60);
TARVO_CHECK_OFFSET(ELEMENT_HEADER, element_type, 0);
TARVO_CHECK_OFFSET(ELEMENT_HEADER, resource_id, 4);
TARVO_CHECK_OFFSET(ELEMENT_HEADER, position, 8);
TARVO_CHECK_OFFSET(ELEMENT_HEADER, previous_position, 16);
TARVO_CHECK_OFFSET(ELEMENT_HEADER, ofs, 24);
TARVO_CHECK_OFFSET(ELEMENT_HEADER, gauge_header, 32);
TARVO_CHECK_OFFSET(ELEMENT_HEADER, previous_element, 36);
TARVO_CHECK_OFFSET(ELEMENT_HEADER, next_element, 40);
TARVO_CHECK_OFFSET(ELEMENT_HEADER, failure_systems, 44);
TARVO_CHECK_OFFSET(ELEMENT_HEADER, image_flags, 48);
TARVO_CHECK_OFFSET(ELEMENT_HEADER, aircraft_special_instrumentation, 52);

static_assert(sizeof(ELEMENT_STATIC_IMAGE) == 96);

static_assert(sizeof(ELEMENT_NEEDLE) == 236);
TARVO_CHECK_OFFSET(ELEMENT_NEEDLE, source_var, 60);
TARVO_CHECK_OFFSET(ELEMENT_NEEDLE, source_var_cb, 88);
TARVO_CHECK_OFFSET(ELEMENT_NEEDLE, reference, 104);
TARVO_CHECK_OFFSET(ELEMENT_NEEDLE, nonlinearity_table, 112);
TARVO_CHECK_OFFSET(ELEMENT_NEEDLE, nonlinearity_table_size, 116);
TARVO_CHECK_OFFSET(ELEMENT_NEEDLE, max_degrees_per_tick, 120);
TARVO_CHECK_OFFSET(ELEMENT_NEEDLE, readout_goal, 124);
TARVO_CHECK_OFFSET(ELEMENT_NEEDLE, theta, 140);
TARVO_CHECK_OFFSET(ELEMENT_NEEDLE, needle_data, 188);
TARVO_CHECK_OFFSET(ELEMENT_NEEDLE, save_position, 216);
TARVO_CHECK_OFFSET(ELEMENT_NEEDLE, update_cb, 224);
TARVO_CHECK_OFFSET(ELEMENT_NEEDLE, save_size, 228);

static_assert(sizeof(ELEMENT_STRING) == 324);
TARVO_CHECK_OFFSET(ELEMENT_STRING, source_var, 60);
TARVO_CHECK_OFFSET(ELEMENT_STRING, save_var, 144);
TARVO_CHECK_OFFSET(ELEMENT_STRING, source_var_cb, 168);
TARVO_CHECK_OFFSET(ELEMENT_STRING, text_buffer, 184);
TARVO_CHECK_OFFSET(ELEMENT_STRING, box_size, 192);
TARVO_CHECK_OFFSET(ELEMENT_STRING, fore_color, 208);
TARVO_CHECK_OFFSET(ELEMENT_STRING, back_color, 212);
TARVO_CHECK_OFFSET(ELEMENT_STRING, hilite_color, 216);
TARVO_CHECK_OFFSET(ELEMENT_STRING, font_name, 248);
TARVO_CHECK_OFFSET(ELEMENT_STRING, font_weight, 280);
TARVO_CHECK_OFFSET(ELEMENT_STRING, font_charset, 284);
TARVO_CHECK_OFFSET(ELEMENT_STRING, draw_text_flags, 288);
TARVO_CHECK_OFFSET(ELEMENT_STRING, num_chars, 292);
TARVO_CHECK_OFFSET(ELEMENT_STRING, sel_str, 296);
TARVO_CHECK_OFFSET(ELEMENT_STRING, hilite_list, 300);
TARVO_CHECK_OFFSET(ELEMENT_STRING, char_height, 308);
TARVO_CHECK_OFFSET(ELEMENT_STRING, update_cb, 312);
TARVO_CHECK_OFFSET(ELEMENT_STRING, user_color, 320);

static_assert(sizeof(ELEMENT_SLIDER) == 192);
TARVO_CHECK_OFFSET(ELEMENT_SLIDER, source_var_x, 60);
TARVO_CHECK_OFFSET(ELEMENT_SLIDER, scale_x, 92);
TARVO_CHECK_OFFSET(ELEMENT_SLIDER, source_var_y, 104);
TARVO_CHECK_OFFSET(ELEMENT_SLIDER, scale_y, 136);
TARVO_CHECK_OFFSET(ELEMENT_SLIDER, slider_data, 148);
TARVO_CHECK_OFFSET(ELEMENT_SLIDER, update_x_cb, 168);
TARVO_CHECK_OFFSET(ELEMENT_SLIDER, update_y_cb, 172);
TARVO_CHECK_OFFSET(ELEMENT_SLIDER, previous_x, 176);
TARVO_CHECK_OFFSET(ELEMENT_SLIDER, previous_y, 184);

static_assert(sizeof(ELEMENT_ICON) == 140);
TARVO_CHECK_OFFSET(ELEMENT_ICON, source_var, 60);
TARVO_CHECK_OFFSET(ELEMENT_ICON, switch_type, 92);
TARVO_CHECK_OFFSET(ELEMENT_ICON, scale, 100);
TARVO_CHECK_OFFSET(ELEMENT_ICON, num_icons, 112);
TARVO_CHECK_OFFSET(ELEMENT_ICON, save_buffer, 128);
TARVO_CHECK_OFFSET(ELEMENT_ICON, update_cb, 132);

static_assert(sizeof(MOUSERECT) == 44);
TARVO_CHECK_OFFSET(MOUSERECT, relative_box, 4);
TARVO_CHECK_OFFSET(MOUSERECT, cursor, 20);
TARVO_CHECK_OFFSET(MOUSERECT, help_id, 24);
TARVO_CHECK_OFFSET(MOUSERECT, mouse_flags, 28);
TARVO_CHECK_OFFSET(MOUSERECT, event_id, 32);
TARVO_CHECK_OFFSET(MOUSERECT, mouse_function, 36);
TARVO_CHECK_OFFSET(MOUSERECT, api_data, 40);

static_assert(sizeof(GAUGEHDR) == 204);
TARVO_CHECK_OFFSET(GAUGEHDR, gauge_header_version, 0);
TARVO_CHECK_OFFSET(GAUGEHDR, gauge_name, 4);
TARVO_CHECK_OFFSET(GAUGEHDR, elements_list, 8);
TARVO_CHECK_OFFSET(GAUGEHDR, query_routine, 12);
TARVO_CHECK_OFFSET(GAUGEHDR, install_routine, 16);
TARVO_CHECK_OFFSET(GAUGEHDR, initialize_routine, 20);
TARVO_CHECK_OFFSET(GAUGEHDR, update_routine, 24);
TARVO_CHECK_OFFSET(GAUGEHDR, generate_routine, 28);
TARVO_CHECK_OFFSET(GAUGEHDR, draw_routine, 32);
TARVO_CHECK_OFFSET(GAUGEHDR, kill_routine, 36);
TARVO_CHECK_OFFSET(GAUGEHDR, size_x_mm, 44);
TARVO_CHECK_OFFSET(GAUGEHDR, size_y_mm, 48);
TARVO_CHECK_OFFSET(GAUGEHDR, x_adjust, 52);
TARVO_CHECK_OFFSET(GAUGEHDR, y_adjust, 56);
TARVO_CHECK_OFFSET(GAUGEHDR, position, 68);
TARVO_CHECK_OFFSET(GAUGEHDR, mouse_rect, 80);
TARVO_CHECK_OFFSET(GAUGEHDR, gauge_callback, 84);
TARVO_CHECK_OFFSET(GAUGEHDR, user_data, 88);
TARVO_CHECK_OFFSET(GAUGEHDR, parameters, 92);
TARVO_CHECK_OFFSET(GAUGEHDR, usage, 96);
TARVO_CHECK_OFFSET(GAUGEHDR, size, 108);
TARVO_CHECK_OFFSET(GAUGEHDR, user_area, 116);
TARVO_CHECK_OFFSET(GAUGEHDR, flags, 196);

static_assert(sizeof(GAUGESLINKAGE) == 24);
TARVO_CHECK_OFFSET(GAUGESLINKAGE, ModuleStatus, 16);
TARVO_CHECK_OFFSET(GAUGESLINKAGE, gauge_header_ptr, 24);
static_assert(sizeof(GAUGESIMPORT) == 16);
TARVO_CHECK_OFFSET(GAUGESIMPORT, nullentry, 8);

static_assert(sizeof(PANELS) == 328);
TARVO_CHECK_OFFSET(PANELS, is_panel_window_visible_ident, 44);
TARVO_CHECK_OFFSET(PANELS, element_list_query, 96);
TARVO_CHECK_OFFSET(PANELS, element_list_install, 100);
TARVO_CHECK_OFFSET(PANELS, element_list_generate, 112);
TARVO_CHECK_OFFSET(PANELS, element_list_plot, 116);
TARVO_CHECK_OFFSET(PANELS, element_list_erase, 120);
TARVO_CHECK_OFFSET(PANELS, element_list_kill, 124);
TARVO_CHECK_OFFSET(PANELS, mouse_list_install, 128);
TARVO_CHECK_OFFSET(PANELS, panel_window_toggle, 140);
TARVO_CHECK_OFFSET(PANELS, trigger_key_event, 144);
TARVO_CHECK_OFFSET(PANELS, unregister_all_named_vars, 168);
TARVO_CHECK_OFFSET(PANELS, panel_window_close_ident, 180);
TARVO_CHECK_OFFSET(PANELS, check_named_variable, 204);
TARVO_CHECK_OFFSET(PANELS, unregister_key_event_handler, 324);
#undef TARVO_CHECK_OFFSET
#endif
