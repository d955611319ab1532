/*
 * Holds the simulated panel's variables, selection and event log, and moves them on by events and
 * by ticks. Variables live in a flat array with a set flag for each token, or in a map for tokens
 * outside its range. An event is looked up in a table, changes a variable or the selection, and is
 * logged with its outcome. A tick runs the aircraft model, then the clock, then a driver if there
 * is one.
 */
#include "sim/sim_state.h"

#include <cmath>

#include "base/json.h"
#include "sim/aircraft.h"

namespace gh {
namespace {

// Whole-number reading of a clock variable; anything unusual counts as 0.
int clock_field(double v) {
    // Written as a negated range test so that NaN fails it too; the upper bound keeps the cast
    // within int.
    if (!(v >= 0 && v < 1e6)) return 0;
    return static_cast<int>(v);
}

// "14 landing_light = 1": the token, its name where the host has one, the value.
std::string var_text(int token, double value) {
    const HostVariable* v = find_variable(token);
    return std::to_string(token) + (v ? std::string(" ") + v->name : std::string()) + " = " + format_double(value);
}

}  // namespace

// Going through set() also marks each default as set, so variables() lists it. operating_point()
// in the aircraft model reads its defaults from a state built here.
SimState::SimState() {
    for (const HostVariable& row : host_variables()) set(row.token, row.default_value);
}

double SimState::get_outside(int token) const {
    auto it = outside_.find(token);
    return it == outside_.end() ? 0.0 : it->second;
}

void SimState::set(int token, double value) {
    if (token >= 0 && token < kFlatTokens) {
        flat_[static_cast<size_t>(token)] = value;
        flat_set_[static_cast<size_t>(token)] = true;
    } else {
        outside_[token] = value;
    }
    // Writing the seconds, even with the same value, starts a full second again.
    if (token == kVarClockSeconds) sub_second_ticks_ = 0;
}

std::map<int, double> SimState::variables() const {
    std::map<int, double> all(outside_);
    for (int token = 0; token < kFlatTokens; ++token)
        if (flat_set_[static_cast<size_t>(token)]) all[token] = flat_[static_cast<size_t>(token)];
    return all;
}

void SimState::step_selection(int direction) {
    const std::vector<int>& cycle = selection_cycle();
    int n = static_cast<int>(cycle.size());
    // Adding n + 1 keeps the remainder from going negative. With four entries, stepping on from
    // the last gives (3 + 1 + 1 + 5) % 5 - 1 = -1, none; stepping back from none gives (-1 + 1 - 1
    // + 5) % 5 - 1 = 3, the last. A selection not in the cycle counts as none.
    int index = -1;  // -1: nothing selected
    for (int i = 0; i < n; ++i)
        if (cycle[i] == selection_) index = i;
    // The cycle is none, 23, 24, 25, 26, none, ...
    index = (index + 1 + direction + (n + 1)) % (n + 1) - 1;
    selection_ = index < 0 ? 0 : cycle[index];
}

const EventRecord& SimState::perform(uint32_t id, int32_t value) {
    EventRecord record{id, value, ""};
    const EventRow* row = find_event(id);
    if (!row) {
        record.effect = "unknown event, ignored";
        return log(std::move(record));
    }
    int h = clock_field(get(kVarClockHours));
    int m = clock_field(get(kVarClockMinutes));
    switch (row->kind) {
        case EventKind::Flip:
            set(row->variable, get(row->variable) != 0 ? 0.0 : 1.0);
            break;
        case EventKind::SetToValue:
            set(row->variable, static_cast<double>(value));
            break;
        case EventKind::Step: {
            double v = get(row->variable) + row->step;
            if (v < row->low) v = row->low;
            if (v > row->high) v = row->high;
            set(row->variable, v);
            break;
        }
        // Adding 23 rather than taking 1 away keeps hour 0 from going negative: it becomes 23.
        case EventKind::ClockHourDown: set(kVarClockHours, (h + 23) % 24); break;
        case EventKind::ClockHourUp: set(kVarClockHours, (h + 1) % 24); break;
        case EventKind::ClockMinuteDown: set(kVarClockMinutes, (m + 59) % 60); break;
        case EventKind::ClockMinuteUp: set(kVarClockMinutes, (m + 1) % 60); break;
        case EventKind::ClockSecondsReset: set(kVarClockSeconds, 0); break;
        case EventKind::SelectPrevious: step_selection(-1); break;
        case EventKind::SelectNext: step_selection(+1); break;
    }
    // The variable is read back after the change, so a clamped step logs the value it ended at.
    if (row->variable != 0)
        record.effect = std::string(row->name) + ": " + var_text(row->variable, get(row->variable));
    else
        record.effect = std::string(row->name) + ": selection " + std::to_string(selection_);
    return log(std::move(record));
}

const EventRecord& SimState::log(EventRecord record) {
    event_log_.push_back(std::move(record));
    if (event_log_.size() > kEventLogEntries) {
        event_log_.pop_front();
        ++events_dropped_;
    }
    return event_log_.back();
}

void SimState::set_clock(double hours, double minutes, double seconds, int ticks) {
    set(kVarClockHours, hours);
    set(kVarClockMinutes, minutes);
    set(kVarClockSeconds, seconds);
    // Must come after the seconds are set, since set() zeroes this count.
    sub_second_ticks_ = ticks >= 0 && ticks < kUpdatesPerSecond ? ticks : 0;
}

void SimState::tick() {
    // Freezing stops only the aircraft; the clock and the driver still run.
    if (!frozen_) advance_aircraft(*this);
    advance_clock();
    if (driver_) driver_->drive(*this);
}

void SimState::advance_clock() {
    if (++sub_second_ticks_ < kUpdatesPerSecond) return;
    sub_second_ticks_ = 0;
    int h = clock_field(get(kVarClockHours));
    int m = clock_field(get(kVarClockMinutes));
    int s = clock_field(get(kVarClockSeconds)) + 1;
    if (s >= 60) {
        s = 0;
        if (++m >= 60) {
            m = 0;
            h = (h + 1) % 24;
        }
    }
    flat_[kVarClockHours] = h;
    flat_[kVarClockMinutes] = m;
    flat_[kVarClockSeconds] = s;
}

}  // namespace gh
