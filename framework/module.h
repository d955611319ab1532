// The glue every gauge module carries: the exported records, the binding to
// the host's service table, the seven standard gauge routines and the module
// init and deinit routines. Each module links its own copy of module.cpp and
// defines `Linkage` (with its own gauge table, made by gauge_linkage below)
// itself.
#pragma once

#include <cstddef>

#include "gauges.h"

#if defined(_WIN32)
#define TARVO_EXPORT
#else
#define TARVO_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// Defined by module.cpp: {0x0F, NULL}, {0, NULL} until the host fills it.
TARVO_EXPORT extern GAUGESIMPORT ImportTable;
}

// The seven standard gauge routines. Whichever gauge the host calls them for,
// they act on the root element of the first gauge of the module's table.
void FSAPI gauge_query_routine(void);
void FSAPI gauge_install_routine(PVOID resource_file_handle);
void FSAPI gauge_initialize_routine(void);
void FSAPI gauge_update_routine(void);
void FSAPI gauge_generate_routine(UINT32 phase);
void FSAPI gauge_draw_routine(void);
void FSAPI gauge_kill_routine(void);

void FSAPI module_init(void);
void FSAPI module_deinit(void);

// The binding: each reads the service table's address from ImportTable at the
// moment of the call and hands arguments and result through unchanged.
namespace panels {
void element_list_query(PELEMENT_HEADER element);
void element_list_install(PELEMENT_HEADER element, PVOID resource_file_handle);
void element_list_initialize(PELEMENT_HEADER element);
void element_list_update(PELEMENT_HEADER element);
void element_list_generate(PELEMENT_HEADER element, UINT32 phase);
void element_list_plot(PELEMENT_HEADER element);
void element_list_kill(PELEMENT_HEADER element);
BOOL32 panel_window_toggle(UINT32 panel_id);
ERR trigger_key_event(ID32 event_id, UINT32 value);
}  // namespace panels

// Limits a reading to the first and last value of its needle's calibration.
// The upper test comes first; the lower test is written so that a NaN passes
// it, so a value that is not a number shows the lower bound. The bounds
// themselves come back unchanged.
constexpr FLOAT64 limit_to_dial(FLOAT64 reading, FLOAT64 lower, FLOAT64 upper) {
    if (reading > upper) return upper;
    if (!(reading >= lower)) return lower;
    return reading;
}

// The routine fields of a gauge header: the same seven in every header.
#define TARVO_STANDARD_ROUTINES                           \
    .query_routine = gauge_query_routine,                 \
    .install_routine = gauge_install_routine,             \
    .initialize_routine = gauge_initialize_routine,       \
    .update_routine = gauge_update_routine,               \
    .generate_routine = gauge_generate_routine,           \
    .draw_routine = gauge_draw_routine,                   \
    .kill_routine = gauge_kill_routine

// The exported "Linkage" record as a module defines it: the prefix, then the
// gauge table with its NULL end, `entries` pointers in all. The host reads it
// as a GAUGESLINKAGE, whose table is a flexible array member; standard C++
// gives such a member no initialiser, so the module's record is this type of
// the same bytes, its table sized by its initialiser.
template <size_t entries>
struct GaugesLinkage {
    TARVO_LINKAGE_PREFIX
    PGAUGEHDR gauge_header_ptr[entries];
};

// The linkage record of a module whose gauge table lists `gauges`, in order:
// gauge module id, the module's init and deinit routines, no flags, status or
// version, and the table with its NULL end added. The module's gauge table
// file defines `Linkage` with it:
//   extern "C" TARVO_EXPORT constinit auto Linkage = gauge_linkage({&a, &b});
template <size_t count>
constexpr GaugesLinkage<count + 1> gauge_linkage(PGAUGEHDR const (&gauges)[count]) {
    static_assert(offsetof(GaugesLinkage<count + 1>, gauge_header_ptr) == offsetof(GAUGESLINKAGE, gauge_header_ptr));
    static_assert(sizeof(GaugesLinkage<count + 1>) ==
                  offsetof(GAUGESLINKAGE, gauge_header_ptr) + (count + 1) * sizeof(PGAUGEHDR));
    GaugesLinkage<count + 1> linkage = {
        .ModuleID = GAUGE_MODULE_ID,
        .ModuleInit = module_init,
        .ModuleDeinit = module_deinit,
        .ModuleFlags = 0,
        .ModuleStatus = 0,
        .ModuleVersion = 0,
        .gauge_header_ptr = {},
    };
    for (size_t i = 0; i < count; ++i) linkage.gauge_header_ptr[i] = gauges[i];
    return linkage;
}

// The gauge table inside the module's `Linkage`, for the standard routines:
// defined beside `Linkage` by the module's gauge table file.
extern PGAUGEHDR* const gauge_table;
