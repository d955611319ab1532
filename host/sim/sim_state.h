// The simulator's state as the panel system sees it: variables by token,
// the events that change them, failures in force, the selection sequence, a
// clock that starts at a fixed time so that every run repeats, and the
// aircraft model (aircraft.h) that each tick advances. It is the panel's
// source of variables and events (sim_source.h) unless another stands in.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gauges.h"
#include "sim/sim_source.h"

namespace gh {

// What one event does to the state.
enum class EventKind {
    Flip,         // a switch: the variable becomes 1 - its value (0 or 1)
    SetToValue,   // a lever: the variable takes the event's value
    Step,         // flaps: the variable moves by `step`, held within [low, high]
    ClockHourDown,
    ClockHourUp,
    ClockMinuteDown,
    ClockMinuteUp,
    ClockSecondsReset,
    SelectPrevious,  // the voltmeter's halves step the selection sequence
    SelectNext,
};

// What value a mapped event carries to the simulator.
enum class SimEventValue {
    None,   // nothing: a toggle or a step (sent as 0)
    Lever,  // the host's lever travel, 0 to kLeverFull, scaled to 0 to kSimLeverFull
};

// The host's turn rate in a standard-rate turn (3 degrees a second), and the
// ammeter's full charge in amperes (units::kAmmeterFullScale in host units).
constexpr double kTurnRateStandard = 546;
constexpr double kAmmeterFullScaleAmps = 60;

// The simulator's lever events (THROTTLE_SET and its kind) take 0 to this.
constexpr int32_t kSimLeverFull = 16383;

// One row of the event table.
struct EventRow {
    uint32_t id;
    const char* name;
    EventKind kind;
    int variable;   // token changed, or 0
    double step;    // Step only
    double low, high;
    // The simulator's event of the same effect, as its client protocol names
    // it ("LANDING_LIGHTS_TOGGLE"); empty: the simulator has none, and a link
    // logs the event as not mapped.
    std::string sim_event;
    SimEventValue sim_value = SimEventValue::None;
};
// The value the simulator's event takes for a host event's value.
int32_t event_value_to_sim(const EventRow& row, int32_t host_value);

const std::vector<EventRow>& event_table();
const EventRow* find_event(uint32_t id);
// Events by keyword: the name with '_' for ' ' ("landing_lights_toggle").
std::string event_keyword(const EventRow& row);
const EventRow* find_event(const std::string& keyword);

// How a simulator's value, read in the row's sim_unit, becomes the host's.
enum class SimConversion {
    None,          // no counterpart: the value stays the host's own
    Switch,        // a bool: anything but 0 is 1
    Scale,         // the host's value is the simulator's times sim_scale / sim_scale_per
    ClockHours,    // seconds since midnight: the whole hours, 0 to 23
    ClockMinutes,  // seconds since midnight: the minutes of the hour
    ClockSeconds,  // seconds since midnight: the whole seconds of the minute
};

// A variable the sim state gives meaning to: one row per variable, which
// the sim state (the value at start), `vars`, the preview's sliders, the
// reference and the aircraft model read.
struct HostVariable {
    int token;
    const char* name;     // as options and scenarios write it: "left_tank_fuel_gal"
    std::string unit;     // the unit the host delivers
    double default_value;
    // The range the preview's slider offers, from below a dial's first mark to
    // past its last, and the slider's step; where `travel` is set, the range
    // is what the variable sweeps in use, and the reference draws an element
    // at both of its ends.
    double low, high, step;
    bool travel;
    std::string meaning;
    // The simulator's variable of the same meaning as its client protocol
    // names it ("LIGHT LANDING", "GENERAL ENG THROTTLE LEVER POSITION:1"),
    // the unit the host asks it in ("bool", "percent"), and how that value
    // becomes the host's. An empty name: the simulator has no counterpart.
    std::string sim_name;
    std::string sim_unit;
    SimConversion sim_conversion = SimConversion::None;
    double sim_scale = 1;      // Scale only: the host's value for sim_scale_per
    double sim_scale_per = 1;  // of the simulator's
};
// The host's value of a variable for the simulator's value in the row's unit;
// a value that is not a number reads 0.
double sim_value_to_host(const HostVariable& row, double sim_value);
// The name of a conversion as the reference writes it ("scale", "clock hours").
const char* sim_conversion_name(SimConversion conversion);
const std::vector<HostVariable>& host_variables();
const HostVariable* find_variable(int token);  // nullptr for a token the host gives no meaning
const HostVariable* find_variable(const std::string& name);
// The row of a variable with a travel; nullptr if none.
const HostVariable* find_travel(int token);

// Failure keys by name ("electrical_panels" for 20).
struct FailureKeyName {
    int key;
    const char* name;
};
const std::vector<FailureKeyName>& failure_key_names();
const char* failure_key_name(int key);          // nullptr if unknown
int find_failure_key(const std::string& name);  // 0 if unknown

// What each tooltip of the gauges says, in our words ("landing light
// switch" for 43838).
struct HelpText {
    int id;
    const char* text;
};
const std::vector<HelpText>& help_texts();
const char* help_text(int id);  // nullptr if unknown

// Selection sequences by name ("clock_hours" for 24).
struct SequenceName {
    int seq;
    const char* name;
};
const std::vector<SequenceName>& sequence_names();
const char* sequence_name(int seq);  // nullptr if unknown

// The selection sequences the voltmeter's halves step through, in order;
// 0 (nothing selected) stands before the first.
const std::vector<int>& selection_cycle();

// Updates per simulated second: the clock's seconds advance once every
// kUpdatesPerSecond updates.
constexpr int kUpdatesPerSecond = 18;
// The most updates one command asks for: --updates N, a scenario's update N.
constexpr int kMostUpdatesAsked = 1000000;

class SimState;

// What drives variables from outside as the updates go by (a replayed
// flight): it runs at the end of every tick, after the aircraft model and the
// clock, and pins what it drives with hold(). Copies of a sim state share it.
class SimDriver {
  public:
    virtual ~SimDriver() = default;
    virtual void drive(SimState& sim) = 0;
};

class SimState final : public SimSource {
  public:
    SimState();  // the default flight state

    double get(int token) const override {  // unknown tokens read 0
        if (token >= 0 && token < kFlatTokens) return flat_[static_cast<size_t>(token)];
        return get_outside(token);
    }
    void set(int token, double value);
    // Every variable that has a value: the defaults and whatever was set.
    std::map<int, double> variables() const;

    // Performs an event, logs it and returns what it did.
    const EventRecord& perform(uint32_t id, int32_t value) override;
    // The newest kEventLogEntries events, oldest first; the older ones are
    // dropped and counted, so that a long-running host keeps a bounded log.
    static constexpr size_t kEventLogEntries = 4096;
    const std::deque<EventRecord>& event_log() const { return event_log_; }
    uint64_t events_dropped() const { return events_dropped_; }
    // Logs an event that another source performed (the simulator, over the
    // link), as perform logs its own.
    const EventRecord& log(EventRecord record);

    void fail(int key) { failures_.insert(key); }
    void restore(int key) { failures_.erase(key); }
    const std::set<int>& failures() const override { return failures_; }

    int selection() const override { return selection_; }
    void select(int seq) { selection_ = seq; }

    // A value the user gives: set, and kept from the aircraft model until
    // released (the model reads it as it stands and drives the rest). The
    // clock runs on from a time given so.
    void hold(int token, double value) {
        set(token, value);
        held_.insert(token);
    }
    void release(int token) { held_.erase(token); }
    bool held(int token) const { return held_.count(token) != 0; }
    const std::set<int>& held_tokens() const { return held_; }

    // Frozen: the aircraft model stands still and every variable keeps its
    // value but the clock's.
    void freeze() { frozen_ = true; }
    bool frozen() const { return frozen_; }

    // The clock as it stands: hours, minutes, seconds, and the updates
    // counted into the current second (0 to kUpdatesPerSecond - 1). Setting
    // clock_seconds starts its second afresh; set_clock gives all four.
    int clock_ticks() const { return sub_second_ticks_; }
    void set_clock(double hours, double minutes, double seconds, int ticks);

    // One update of the simulation: the aircraft moves (unless frozen), the
    // clock ticks, and the driver (if any) has its turn.
    void tick() override;

    void set_driver(std::shared_ptr<SimDriver> driver) { driver_ = std::move(driver); }
    SimDriver* driver() const { return driver_.get(); }

  private:
    void step_selection(int direction);
    void advance_clock();
    double get_outside(int token) const;

    // Tokens below kFlatTokens (every one the host gives meaning to) live in
    // a flat table, read without a search at every update; others in a map.
    static constexpr int kFlatTokens = 1024;
    std::vector<double> flat_ = std::vector<double>(kFlatTokens, 0.0);
    std::vector<bool> flat_set_ = std::vector<bool>(kFlatTokens, false);
    std::map<int, double> outside_;
    std::set<int> failures_;
    std::set<int> held_;
    bool frozen_ = false;
    int selection_ = 0;
    int sub_second_ticks_ = 0;
    std::deque<EventRecord> event_log_;
    uint64_t events_dropped_ = 0;
    std::shared_ptr<SimDriver> driver_;
};

}  // namespace gh
