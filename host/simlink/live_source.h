// The panel's source while a simulator is linked (simlink/sim_link.h): the
// gauges read the simulator's values, taken from the link once per update,
// and the events that have a simulator counterpart go to it.
// - A variable the simulator does not give (no mapping row, or no value
//   yet) reads the host's model; one the user holds (set on the page, --set)
//   reads the held value. After a lost link the last values stay.
// - An event without a counterpart is logged "not mapped" and does nothing,
//   but for the selection's steps, which stay the host's own; failures and
//   the selection are the model's.
// - tick() runs the model (its clock, the values the simulator does not
//   give) and takes the link's latest values.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/sim_state.h"
#include "simlink/sim_link.h"

namespace gh {

// The value an event carries to the simulator (the mapping's scaling).
int32_t mapped_event_value(uint32_t id, int32_t host_value);

class LiveSource final : public SimSource {
  public:
    LiveSource(SimLink& link, SimState* model);
    // The model of a panel loaded anew.
    void set_model(SimState* model) { model_ = model; }

    double get(int token) const override;
    const EventRecord& perform(uint32_t id, int32_t value) override;
    const std::set<int>& failures() const override { return model_->failures(); }
    int selection() const override { return model_->selection(); }
    void tick() override;
    SourceStatus status() const override { return link_.status(); }
    // Takes the link's latest values now (tick does it too).
    void take();

  private:
    static constexpr int kFlatTokens = 1024;
    SimLink& link_;
    SimState* model_;
    uint64_t serial_ = 0;
    std::map<int, double> latest_;
    std::vector<double> live_ = std::vector<double>(kFlatTokens, 0.0);
    std::vector<bool> has_ = std::vector<bool>(kFlatTokens, false);
    std::map<int, double> outside_;  // tokens past the flat table
};

}  // namespace gh
