// The service table that the host hands every module through ImportTable.
// Each entry records the call with its arguments, then hands it to the
// current handler (the panel system), which gives the result.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "gauges.h"

namespace gh {

struct ServiceCall {
    std::string op;               // the service's name, e.g. "trigger_key_event"
    std::vector<uint64_t> args;   // its arguments, pointers as addresses
};

// What the panel system does on each service. The defaults do nothing and
// answer 0, except panel_window_toggle, which answers the value set with
// set_panel_window_toggle_result (1 unless changed).
class ServiceHandler {
  public:
    virtual ~ServiceHandler() = default;
    virtual void element_list_query(PELEMENT_HEADER) {}
    virtual void element_list_install(PELEMENT_HEADER, PVOID) {}
    virtual void element_list_initialize(PELEMENT_HEADER) {}
    virtual void element_list_update(PELEMENT_HEADER) {}
    virtual void element_list_generate(PELEMENT_HEADER, UINT32) {}
    virtual void element_list_plot(PELEMENT_HEADER) {}
    virtual void element_list_erase(PELEMENT_HEADER) {}
    virtual void element_list_kill(PELEMENT_HEADER) {}
    virtual void mouse_list_install(PMOUSERECT, PGAUGEHDR, PPIXPOINT) {}
    virtual void mouse_list_register(PMOUSERECT, PGAUGEHDR) {}
    virtual void mouse_list_unregister(PMOUSERECT, PGAUGEHDR) {}
    virtual BOOL32 panel_window_toggle(UINT32 panel_id);
    virtual ERR trigger_key_event(ID32 event_id, UINT32 value) {
        (void)event_id;
        (void)value;
        return 0;
    }
    virtual BOOL32 is_panel_window_visible_ident(UINT32) { return 0; }
};

// The one table of this process: all calls reach the host on one thread.
PANELS* service_table();

// nullptr restores the default handler.
void set_service_handler(ServiceHandler* handler);
ServiceHandler* service_handler();

// The newest kServiceCallEntries calls, oldest first; older ones are dropped
// and counted, so that a long-running host keeps a bounded log.
inline constexpr size_t kServiceCallEntries = 4096;
const std::deque<ServiceCall>& service_calls();
uint64_t service_calls_dropped();
void clear_service_calls();  // the count of dropped calls too
void set_panel_window_toggle_result(BOOL32 result);

}  // namespace gh
