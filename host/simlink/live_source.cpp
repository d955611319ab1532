/*
 * Answers a read in a fixed order: the value the model holds, then the last one taken from the
 * link, then the model's own. take() copies only when the link's serial has moved and erases
 * nothing, so values outlast a lost connection. perform() sends mapped events to the link and
 * leaves the selection steps to the model.
 */
#include "simlink/live_source.h"

namespace gh {

LiveSource::LiveSource(SimLink& link, SimState* model) : link_(link), model_(model) {}

double LiveSource::get(int token) const {
    if (model_->held(token)) return model_->get(token);
    // Negative tokens fail this test too and go to the map, just as take() files them.
    if (token >= 0 && token < kFlatTokens) {
        size_t i = static_cast<size_t>(token);
        return has_[i] ? live_[i] : model_->get(token);
    }
    auto it = outside_.find(token);
    return it != outside_.end() ? it->second : model_->get(token);
}

void LiveSource::take() {
    if (!link_.take_values(&serial_, &latest_)) return;
    for (const auto& [token, value] : latest_) {
        if (token >= 0 && token < kFlatTokens) {
            live_[static_cast<size_t>(token)] = value;
            has_[static_cast<size_t>(token)] = true;
        } else {
            outside_[token] = value;
        }
    }
}

void LiveSource::tick() {
    model_->tick();
    take();
}

const EventRecord& LiveSource::perform(uint32_t id, int32_t value) {
    const EventRow* row = find_event(id);
    if (link_.maps_event(id)) {
        int32_t sent = mapped_event_value(id, value);
        link_.send_event(id, sent);
        std::string effect = "sent to the simulator as " + link_.sim_event_name(id);
        if (sent != 0) effect += " " + std::to_string(sent);
        // The record keeps the host's value; the effect text shows the scaled one, and omits it
        // when zero.
        return model_->log({id, value, effect});
    }
    if (row && (row->kind == EventKind::SelectPrevious || row->kind == EventKind::SelectNext))
        return model_->perform(id, value);
    return model_->log({id, value, row ? "not mapped to the simulator, ignored" : "unknown event, ignored"});
}

}  // namespace gh
