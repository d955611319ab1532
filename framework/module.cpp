/*
 * Forwards the host's calls on a gauge module back to the host's own panel services. A standard
 * gauge routine takes the root element of the module's first gauge and passes it to a panels::
 * wrapper, which calls through the table address held in ImportTable. The host must therefore
 * store that address before any routine or wrapper runs.
 */
#include "module.h"

#if defined(_WIN32)
#include <windows.h>
#endif

extern "C" {
// constinit makes this a load-time constant, so no start-up code can later overwrite a pointer the
// host has stored.
constinit GAUGESIMPORT ImportTable = {
    .PANELSentry = {.fnID = PANELS_MODULE_ID, .fnptr = nullptr},
    .nullentry = {.fnID = 0, .fnptr = nullptr},
};
}

namespace {

// The cast is unchecked: fnptr must be non-null and point to a table laid out as PANELS.
PPANELS service_table() { return static_cast<PPANELS>(ImportTable.PANELSentry.fnptr); }

// The first gauge's root element, read afresh at every call.
PELEMENT_HEADER first_gauge_root() { return gauge_table[0]->elements_list[0]; }

}  // namespace

namespace panels {
void element_list_query(PELEMENT_HEADER element) { service_table()->element_list_query(element); }
void element_list_install(PELEMENT_HEADER element, PVOID resource_file_handle) {
    service_table()->element_list_install(element, resource_file_handle);
}
void element_list_initialize(PELEMENT_HEADER element) { service_table()->element_list_initialize(element); }
void element_list_update(PELEMENT_HEADER element) { service_table()->element_list_update(element); }
void element_list_generate(PELEMENT_HEADER element, UINT32 phase) {
    service_table()->element_list_generate(element, phase);
}
void element_list_plot(PELEMENT_HEADER element) { service_table()->element_list_plot(element); }
void element_list_kill(PELEMENT_HEADER element) { service_table()->element_list_kill(element); }
BOOL32 panel_window_toggle(UINT32 panel_id) { return service_table()->panel_window_toggle(panel_id); }
ERR trigger_key_event(ID32 event_id, UINT32 value) { return service_table()->trigger_key_event(event_id, value); }
}  // namespace panels

// Needs a gauge table with at least one gauge, whose elements_list is set.
void FSAPI gauge_query_routine(void) { panels::element_list_query(first_gauge_root()); }
void FSAPI gauge_install_routine(PVOID resource_file_handle) {
    panels::element_list_install(first_gauge_root(), resource_file_handle);
}
void FSAPI gauge_initialize_routine(void) { panels::element_list_initialize(first_gauge_root()); }
void FSAPI gauge_update_routine(void) { panels::element_list_update(first_gauge_root()); }
void FSAPI gauge_generate_routine(UINT32 phase) { panels::element_list_generate(first_gauge_root(), phase); }
void FSAPI gauge_draw_routine(void) { panels::element_list_plot(first_gauge_root()); }
void FSAPI gauge_kill_routine(void) { panels::element_list_kill(first_gauge_root()); }

// Empty, but gauge_linkage stores the addresses of both functions in the Linkage record, so they
// must stay defined.
void FSAPI module_init(void) {}
void FSAPI module_deinit(void) {}

#if defined(_WIN32)
// Returning FALSE on process attach would make the DLL load fail.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
