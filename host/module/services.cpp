/*
 * Gives modules one process-wide function table whose entries log each call and then pass it on. A
 * wrapper stores the service's name and arguments in recorded_calls, then calls the same service
 * on current_handler and returns its answer where there is one. Changing the handler leaves the
 * table alone, so a module that already holds the table's address reaches the new handler on its
 * next call. The log, the handler pointer and the toggle result are plain globals without a lock.
 */
#include "module/services.h"

namespace gh {
namespace {

ServiceHandler default_handler;
// Never null, so the wrappers call through it without a test. It does not own the handler it
// points to.
ServiceHandler* current_handler = &default_handler;
std::deque<ServiceCall> recorded_calls;
uint64_t dropped_calls = 0;
// Read only by the base class's panel_window_toggle; a handler that overrides that method does not
// see it.
BOOL32 toggle_result = 1;

// Keeps the address alone, so the log shows which object was passed but not what it held.
uint64_t word(const void* pointer) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer)); }

void record(const char* op, std::vector<uint64_t> args) {
    recorded_calls.push_back({op, std::move(args)});
    // The new call goes in first and the oldest then leaves: with 4096 stored, the next makes
    // 4097, the front one is removed and dropped_calls rises by 1.
    if (recorded_calls.size() > kServiceCallEntries) {
        recorded_calls.pop_front();
        ++dropped_calls;
    }
}

void FSAPI query(PELEMENT_HEADER e) {
    // Every wrapper records before it forwards. If a handler calls another service from inside
    // this one, the log still lists the calls in the order they began.
    record("element_list_query", {word(e)});
    current_handler->element_list_query(e);
}
void FSAPI install(PELEMENT_HEADER e, PVOID resource_file_handle) {
    record("element_list_install", {word(e), word(resource_file_handle)});
    current_handler->element_list_install(e, resource_file_handle);
}
void FSAPI initialize(PELEMENT_HEADER e) {
    record("element_list_initialize", {word(e)});
    current_handler->element_list_initialize(e);
}
void FSAPI update(PELEMENT_HEADER e) {
    record("element_list_update", {word(e)});
    current_handler->element_list_update(e);
}
void FSAPI generate(PELEMENT_HEADER e, UINT32 phase) {
    // The phase is stored as its plain number beside the address.
    record("element_list_generate", {word(e), phase});
    current_handler->element_list_generate(e, phase);
}
void FSAPI plot(PELEMENT_HEADER e) {
    record("element_list_plot", {word(e)});
    current_handler->element_list_plot(e);
}
void FSAPI erase(PELEMENT_HEADER e) {
    record("element_list_erase", {word(e)});
    current_handler->element_list_erase(e);
}
void FSAPI kill(PELEMENT_HEADER e) {
    record("element_list_kill", {word(e)});
    current_handler->element_list_kill(e);
}
void FSAPI mouse_install(PMOUSERECT rect, PGAUGEHDR gauge, PPIXPOINT size) {
    record("mouse_list_install", {word(rect), word(gauge), word(size)});
    current_handler->mouse_list_install(rect, gauge, size);
}
void FSAPI mouse_register(PMOUSERECT rect, PGAUGEHDR gauge) {
    record("mouse_list_register", {word(rect), word(gauge)});
    current_handler->mouse_list_register(rect, gauge);
}
void FSAPI mouse_unregister(PMOUSERECT rect, PGAUGEHDR gauge) {
    record("mouse_list_unregister", {word(rect), word(gauge)});
    current_handler->mouse_list_unregister(rect, gauge);
}
BOOL32 FSAPI window_toggle(UINT32 panel_id) {
    record("panel_window_toggle", {panel_id});
    // The answer goes back to the module but is not part of the log.
    return current_handler->panel_window_toggle(panel_id);
}
ERR FSAPI key_event(ID32 event_id, UINT32 value) {
    record("trigger_key_event", {event_id, value});
    return current_handler->trigger_key_event(event_id, value);
}
BOOL32 FSAPI window_visible(UINT32 panel_id) {
    record("is_panel_window_visible_ident", {panel_id});
    return current_handler->is_panel_window_visible_ident(panel_id);
}

// The names must stay in the order in which PANELS declares its fields, as C++ requires. A field
// not named here is zero, so a new service needs both a wrapper and an entry.
PANELS table = {
    .ModuleID = PANELS_MODULE_ID,
    .is_panel_window_visible_ident = window_visible,
    .element_list_query = query,
    .element_list_install = install,
    .element_list_initialize = initialize,
    .element_list_update = update,
    .element_list_generate = generate,
    .element_list_plot = plot,
    .element_list_erase = erase,
    .element_list_kill = kill,
    .mouse_list_install = mouse_install,
    .mouse_list_register = mouse_register,
    .mouse_list_unregister = mouse_unregister,
    .panel_window_toggle = window_toggle,
    .trigger_key_event = key_event,
};

}  // namespace

// Defined here and not in the class because toggle_result is visible only in this file.
BOOL32 ServiceHandler::panel_window_toggle(UINT32) { return toggle_result; }

PANELS* service_table() { return &table; }
// The caller keeps ownership: a handler must stay alive until another one, or nullptr, is set.
void set_service_handler(ServiceHandler* handler) { current_handler = handler ? handler : &default_handler; }
ServiceHandler* service_handler() { return current_handler; }
// This is the live log and not a copy, so later calls change it and may remove its first entry.
const std::deque<ServiceCall>& service_calls() { return recorded_calls; }
uint64_t service_calls_dropped() { return dropped_calls; }
// The handler and the toggle result stay as they are.
void clear_service_calls() {
    recorded_calls.clear();
    dropped_calls = 0;
}
void set_panel_window_toggle_result(BOOL32 result) { toggle_result = result; }

}  // namespace gh
