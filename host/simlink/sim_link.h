// The link to a running simulator over its network client protocol
// (simlink/protocol.h): a thread of its own connects to the address given
// (and no other), opens, defines the data it wants, asks for it on the
// user's aircraft and keeps the latest values, converted to the host's
// units, for the panel to take at its next update. Events go the other way
// through a bounded queue. Nothing here blocks the caller.
//
// - Data: every datum of the mapping at every sim frame, only when one
//   changed; the aircraft's title (TITLE) every second, only when it
//   changed. The first data of both is "the first full set of values".
// - The heartbeat: the system event "1sec". A link that hears nothing (no
//   heartbeat, no data) for silence_ms is dead, however quiet the aircraft.
// - A lost link (refused, closed, quit, silent, a message the framing
//   refuses) is dropped and tried again after a wait that doubles from
//   first_retry_ms up to most_retry_ms; the values stay as they were.
// - An exception reply is reported once, naming the variable or event of
//   the request it answers.
// - Memory stays bounded whatever the peer sends: one message at most
//   (kMaxReplyBytes) is held, and at most kMaxQueuedEvents events wait.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "os/sockets.h"
#include "sim/sim_source.h"
#include "simlink/protocol.h"

namespace gh {

// One simulator variable the link asks for, and the host variables it fills.
struct LinkDatum {
    std::string name, unit;
    std::vector<int> tokens;
};
// One simulator event, under the host's event id.
struct LinkEvent {
    uint32_t id;
    std::string sim_event;
};
// Host value of `token` from the value the simulator sent.
using ToHost = double (*)(int token, double sim_value);

// The mapping rows as the link uses them (simlink/mapping.cpp).
std::vector<LinkDatum> mapped_datums();
std::vector<LinkEvent> mapped_events();
double mapped_to_host(int token, double sim_value);
struct SimLinkOptions;
// The options of a link to host:port that asks for every mapped variable and event.
SimLinkOptions mapped_link_options(const std::string& host, int port, uint32_t protocol);

struct SimLinkOptions {
    std::string host;
    int port = 0;
    uint32_t protocol = simlink::kDefaultProtocol;
    std::vector<LinkDatum> datums;
    std::vector<LinkEvent> events;
    ToHost to_host = nullptr;  // nullptr: the value as it came
    int connect_timeout_ms = 3000;
    int silence_ms = 3500;      // the heartbeat comes every second
    int first_retry_ms = 250;
    int most_retry_ms = 4000;   // at most this long between tries
    std::function<void(const std::string&)> report;  // what the link reports once (exceptions, refusals)
    std::function<void()> on_values;                 // new values came (on the link's thread)
};
// "HOST:PORT" (a name, IPv4 numbers, or [IPv6]:PORT) into the options; false
// with *error.
bool parse_sim_address(const std::string& text, std::string* host, int* port, std::string* error);

constexpr size_t kMaxQueuedEvents = 256;
constexpr uint32_t kHeartbeatClientEvent = 1;  // no host event has this id
constexpr const char* kHeartbeatEventName = "1sec";
constexpr const char* kLinkAppName = "gaugehost";

class SimLink {
  public:
    explicit SimLink(SimLinkOptions options);
    ~SimLink();
    SimLink(const SimLink&) = delete;
    SimLink& operator=(const SimLink&) = delete;

    bool start(std::string* error);
    void stop();

    SourceStatus status() const;
    // The latest values by host token, when newer than *serial (which it
    // then moves on to): false when nothing changed.
    bool take_values(uint64_t* serial, std::map<int, double>* values) const;
    bool full() const;
    // Waits until the first full set of values came; false at timeout.
    bool wait_for_full(int timeout_ms) const;
    // Sends an event to the simulator (dropped when the link is not live,
    // or the oldest dropped when kMaxQueuedEvents wait). False: no such event.
    bool send_event(uint32_t id, int32_t value);
    bool maps_event(uint32_t id) const;
    const std::string& sim_event_name(uint32_t id) const;

    // Counters, for tests and the benchmark.
    uint64_t connections() const { return connections_; }
    uint64_t refusals() const { return refusals_; }

  private:
    void run();
    bool session(std::string* why);  // one connection, until it is lost
    void handle(const uint8_t* message, const simlink::ReplyHeader& header, bool* quit, std::string* why);
    bool wait_stop(int ms);  // false when stopped
    void set_state(const char* state, const std::string& problem = "");
    void report_once(const std::string& key, const std::string& text);
    uint32_t queue(std::vector<uint8_t> request, const std::string& what);

    SimLinkOptions options_;
    std::map<uint32_t, std::string> event_names_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;

    // Under mutex_.
    SourceStatus status_;
    std::map<int, double> values_;
    uint64_t values_serial_ = 0;
    bool have_values_ = false, have_title_ = false;
    std::deque<std::pair<uint32_t, int32_t>> events_;
    std::vector<std::string> reported_;
    double lost_at_ = 0;

    // The link's thread alone.
    std::vector<uint8_t> out_;
    uint32_t next_send_id_ = 1;
    std::map<uint32_t, std::string> sent_;  // send id: what the request named
    size_t setup_requests_ = 0;             // of them, the definitions and requests made at the open
    std::vector<bool> datum_refused_;
    std::map<uint32_t, size_t> datum_of_send_;
    std::deque<double> data_times_;  // of the data replies of the last second
    std::atomic<uint64_t> connections_{0}, refusals_{0};
    SocketWaker waker_;
};

}  // namespace gh
