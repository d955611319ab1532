// The glue every gauge module carries: the exported records, the binding to
// the host's service table, the seven standard gauge routines and the module
// init and deinit routines. Each module links its own copy of module.cpp and
// defines `Linkage` (with its own gauge table) itself.
#pragma once

#include "gauges.h"

#if defined(_WIN32)
#define TARVO_EXPORT
#else
#define TARVO_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// Defined by the module's gauge table file.
TARVO_EXPORT extern GAUGESLINKAGE Linkage;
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

// The routine fields of a gauge header: the same seven in every header.
#define TARVO_STANDARD_ROUTINES                           \
    .query_routine = gauge_query_routine,                 \
    .install_routine = gauge_install_routine,             \
    .initialize_routine = gauge_initialize_routine,       \
    .update_routine = gauge_update_routine,               \
    .generate_routine = gauge_generate_routine,           \
    .draw_routine = gauge_draw_routine,                   \
    .kill_routine = gauge_kill_routine
