// The mapping rows (sim/sim_tables.cpp) as the link asks for them: one datum
// per simulator variable and unit, filling every host variable mapped to it.
#include "sim/sim_state.h"
#include "simlink/live_source.h"
#include "simlink/sim_link.h"

namespace gh {

// Merges by a linear search on name and unit, keeping the order of first appearance. Two host
// variables with the same simulator name and unit give one datum with two tokens; with different
// units they give two datums.
std::vector<LinkDatum> mapped_datums() {
    std::vector<LinkDatum> datums;
    for (const HostVariable& v : host_variables()) {
        if (v.sim_name.empty()) continue;
        LinkDatum* found = nullptr;
        for (LinkDatum& d : datums)
            if (d.name == v.sim_name && d.unit == v.sim_unit) found = &d;
        if (!found) {
            datums.push_back({v.sim_name, v.sim_unit, {}});
            // Taken after the push_back, which may move the elements; the pointer is not kept past
            // this variable.
            found = &datums.back();
        }
        found->tokens.push_back(v.token);
    }
    return datums;
}

std::vector<LinkEvent> mapped_events() {
    std::vector<LinkEvent> events;
    for (const EventRow& e : event_table())
        if (!e.sim_event.empty()) events.push_back({e.id, e.sim_event});
    return events;
}

// A token without a row passes its value through unscaled.
double mapped_to_host(int token, double sim_value) {
    const HostVariable* row = find_variable(token);
    return row ? sim_value_to_host(*row, sim_value) : sim_value;
}

SimLinkOptions mapped_link_options(const std::string& host, int port, uint32_t protocol) {
    SimLinkOptions o;
    o.host = host;
    o.port = port;
    o.protocol = protocol;
    o.datums = mapped_datums();
    o.events = mapped_events();
    o.to_host = mapped_to_host;
    return o;
}

// Like mapped_to_host() in the other direction: an id without a row keeps its value.
int32_t mapped_event_value(uint32_t id, int32_t host_value) {
    const EventRow* row = find_event(id);
    return row ? event_value_to_sim(*row, host_value) : host_value;
}

}  // namespace gh
