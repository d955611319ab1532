// Where the panel reads the simulator's variables and sends its events: the
// one door between the panel (and, through its service handler, the modules)
// and whatever flies the aircraft. The model of sim_state.h is the source
// here; a replayed flight or the live simulator can stand in for it, and the
// panel does not know which it talks to.
//
// Rules:
// - Reads are cheap and have no effect: the display rules read every binding
//   of every gauge at every update.
// - A token the source gives no meaning reads 0; an unknown event is logged
//   as ignored, never refused.
// - Time passes only by tick(): one update of the simulation (1/18 s).
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace gh {

struct EventRecord {
    uint32_t id = 0;
    int32_t value = 0;
    std::string effect;  // what the host did, for transcripts
};

// What stands behind a source, for the page and `state`: the host's own
// model (nothing linked), or a link to a simulator and how it stands.
struct SourceStatus {
    std::string kind = "model";  // "model", "simulator"
    std::string state;           // the link: "connecting", "live", "lost"
    std::string address;         // HOST:PORT
    double data_per_second = 0;  // data replies in the last second, while live
    double lost_since = 0;       // while lost: when (seconds since 1970, UTC)
    std::string title;           // the aircraft's, once known
    std::string problem;         // why it was lost, or the last report
    bool linked() const { return kind != "model"; }
};

class SimSource {
  public:
    virtual ~SimSource() = default;

    virtual double get(int token) const = 0;
    // Performs an event and returns what it did.
    virtual const EventRecord& perform(uint32_t id, int32_t value) = 0;
    // The failure keys in force.
    virtual const std::set<int>& failures() const = 0;
    bool failed(int key) const { return failures().count(key) != 0; }
    bool any_failure() const { return !failures().empty(); }
    // The selection sequence in force; 0: none.
    virtual int selection() const = 0;
    // One update of the simulation.
    virtual void tick() = 0;
    // What stands behind the source.
    virtual SourceStatus status() const { return {}; }

  protected:
    SimSource() = default;
    SimSource(const SimSource&) = default;
    SimSource& operator=(const SimSource&) = default;
};

}  // namespace gh
