/*
 * Keeps one connection to the simulator on a thread of its own. run() repeats session() with
 * growing pauses until stop(); session() connects, sends the open, queues the whole setup once
 * that is answered, then loops over sending, receiving and a silence check. handle() turns the
 * other replies into values, the title and reports. Other threads meet this one through fields
 * guarded by mutex_, and the waker cuts its socket waits short. The report and value callbacks run
 * on the link's thread with the mutex released.
 */
#include "simlink/sim_link.h"

#include <chrono>
#include <iterator>

#include "base/numbers.h"

namespace gh {

using namespace simlink;

namespace {

// The link's data: definition and request ids of the values and the title.
constexpr uint32_t kValuesDefinition = 1, kTitleDefinition = 2;
constexpr uint32_t kValuesRequest = 1, kTitleRequest = 2;
constexpr size_t kReadChunkBytes = 16 << 10;
// Bounds each socket wait, so the deadlines in session() are looked at about this often even when
// nothing arrives.
constexpr int kWaitSliceMs = 100;
// The most exception reports kept (each is reported once).
constexpr size_t kMostReports = 64;
// The most requests whose names are kept for the exceptions that answer them.
constexpr size_t kMostNamedRequests = 1024;

// Timeouts and rates use this clock because it does not jump when the system time is set; the wall
// clock only stamps when the link was lost.
double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// Splits at the last colon, so a bracketed IPv6 host keeps the colons of its own. The outputs are
// written only on success.
bool parse_sim_address(const std::string& text, std::string* host, int* port, std::string* error) {
    size_t colon = text.rfind(':');
    std::string h = colon == std::string::npos ? "" : text.substr(0, colon);
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    long long n = 0;
    // Without a colon h is empty, and the first test ends the check before colon + 1 is used.
    if (h.empty() || colon + 1 >= text.size() || !parse_integer(text.substr(colon + 1), &n) || n < 1 || n > 65535) {
        *error = "--sim expects HOST:PORT (a port 1 to 65535), got '" + text + "'";
        return false;
    }
    *host = h;
    *port = static_cast<int>(n);
    return true;
}

SimLink::SimLink(SimLinkOptions options) : options_(std::move(options)) {
    // Filled before the thread exists and given no new ids later, so maps_event() and
    // sim_event_name() read it without the mutex.
    for (const LinkEvent& e : options_.events) event_names_[e.id] = e.sim_event;
    status_.kind = "simulator";
    status_.state = "connecting";
    status_.address = options_.host + ":" + std::to_string(options_.port);
    datum_refused_.assign(options_.datums.size(), false);
}

SimLink::~SimLink() { stop(); }

bool SimLink::start(std::string* error) {
    // Checked here because open_request() uses the protocol as a table index.
    if (options_.protocol < kFirstProtocol || options_.protocol > kLastProtocol) {
        *error = "protocol version " + std::to_string(options_.protocol) + " is not one the host speaks (" +
                 std::to_string(kFirstProtocol) + " to " + std::to_string(kLastProtocol) + ")";
        return false;
    }
    // Both must be ready before the thread starts, since it waits on the waker from its first
    // session.
    if (!start_sockets(error) || !waker_.open(error)) return false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void SimLink::stop() {
    // True for a link that was not started or is already joined, so the destructor may follow an
    // explicit stop().
    if (!thread_.joinable()) return;
    // Set before the wake, so that the woken thread finds it.
    stopping_ = true;
    waker_.wake();
    thread_.join();
}

SourceStatus SimLink::status() const {
    std::lock_guard<std::mutex> lock(mutex_);
    SourceStatus s = status_;
    if (s.state == "live") {
        // The replies of the last second, counted now.
        double now = steady_seconds();
        size_t n = 0;
        // Old times are dropped only when a new data reply comes in, so they have to be skipped
        // here for the rate to fall to zero when data stops.
        for (double t : data_times_)
            if (t > now - 1) ++n;
        s.data_per_second = static_cast<double>(n);
    }
    return s;
}

bool SimLink::take_values(uint64_t* serial, std::map<int, double>* values) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // An unchanged serial leaves the caller's map as it is and spares the copy.
    if (values_serial_ == *serial) return false;
    *serial = values_serial_;
    *values = values_;
    return true;
}

bool SimLink::full() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return have_values_ && have_title_;
}

bool SimLink::wait_for_full(int timeout_ms) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested again at each notification, as state changes notify too; the result
    // is false if the time runs out first.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [this] { return have_values_ && have_title_; });
}

bool SimLink::maps_event(uint32_t id) const { return event_names_.count(id) != 0; }

const std::string& SimLink::sim_event_name(uint32_t id) const {
    // Gives the returned reference something lasting to point to when the id is not mapped.
    static const std::string none;
    auto it = event_names_.find(id);
    return it == event_names_.end() ? none : it->second;
}

bool SimLink::send_event(uint32_t id, int32_t value) {
    if (!maps_event(id)) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // At the limit the oldest waiting event makes room for the newest. Events given while
        // there is no connection wait here and go out after the next open.
        if (events_.size() >= kMaxQueuedEvents) events_.pop_front();
        events_.emplace_back(id, value);
    }
    waker_.wake();
    return true;
}

void SimLink::set_state(const char* state, const std::string& problem) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::string(state) == "lost" && status_.state != "lost") lost_at_ = wall_seconds();
    status_.state = state;
    status_.lost_since = status_.state == "lost" ? lost_at_ : 0;
    // An empty problem keeps the previous one, so the reason for a loss still shows while the link
    // is connecting again.
    if (!problem.empty()) status_.problem = problem;
    changed_.notify_all();
}

// Keys last across connections. Send ids restart with each one and the setup runs in the same
// order, so a setup request refused again after a reconnect is not reported again. Once
// kMostReports keys are held, new ones are dropped, status text included.
void SimLink::report_once(const std::string& key, const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& k : reported_)
            if (k == key) return;
        if (reported_.size() >= kMostReports) return;
        reported_.push_back(key);
        status_.problem = text;
    }
    // Called after the mutex is released, so the callback may ask for status() without a deadlock.
    if (options_.report) options_.report(text);
}

// True when the whole time has passed, false when the link is stopping. A wake for a queued event
// is drained and the rest of the time is waited out.
bool SimLink::wait_stop(int ms) {
    double until = steady_seconds() + ms / 1000.0;
    while (!stopping_) {
        double left = until - steady_seconds();
        if (left <= 0) return true;
        std::vector<SocketWatch> watch = {{waker_.socket(), true}};
        // Rounded up, so that 0.4 ms left waits 1 ms and does not spin on a zero timeout.
        wait_for_sockets(watch, static_cast<int>(left * 1000) + 1);
        if (watch[0].readable) waker_.drain();
    }
    return false;
}

uint32_t SimLink::queue(std::vector<uint8_t> request, const std::string& what) {
    // The send id is the request's fourth word. The bytes only join out_ here; session() does the
    // sending.
    uint32_t id = word_at(request.data() + 12);
    out_.insert(out_.end(), request.begin(), request.end());
    // The trim below relies on sent_ running in order of send id: the setup's entries come first,
    // and the one right after them belongs to the oldest event kept. With 200 setup requests, the
    // 1025th name pushes out the entry at position 200, counted from 0.
    if (!what.empty()) sent_[id] = what;
    // What the newest requests named, for their exceptions: the setup's and
    // the last events'.
    while (sent_.size() > kMostNamedRequests) sent_.erase(std::next(sent_.begin(), static_cast<long>(setup_requests_)));
    return id;
}

void SimLink::run() {
    int retry_ms = options_.first_retry_ms;
    while (!stopping_) {
        set_state("connecting");
        std::string why;
        bool was_live = session(&why);
        if (stopping_) break;
        set_state("lost", why);
        // Only a session whose open was answered resets the pause. With a first pause of 1000 ms
        // and a limit of 8000, failed attempts wait 1000, 2000, 4000, 8000 and then 8000 again.
        if (was_live) retry_ms = options_.first_retry_ms;
        if (!wait_stop(retry_ms)) break;
        retry_ms = std::min(retry_ms * 2, options_.most_retry_ms);
    }
}

// Returns whether the simulator answered the open, which decides the next pause in run(). A return
// caused by stop() leaves why unset.
bool SimLink::session(std::string* why) {
    const uint32_t protocol = options_.protocol;
    Socket s = start_connection(options_.host, options_.port, why);
    if (s == kNoSocket) return false;
    // Closes the socket on every return below.
    struct Closer {
        Socket s;
        ~Closer() { close_socket(s); }
    } closer{s};

    // The connection's end.
    double connect_until = steady_seconds() + options_.connect_timeout_ms / 1000.0;
    for (;;) {
        if (stopping_) return false;
        std::vector<SocketWatch> watch = {{s, false, true}, {waker_.socket(), true}};
        wait_for_sockets(watch, kWaitSliceMs);
        if (watch[1].readable) waker_.drain();
        // A finished attempt shows here whether it worked or not; connection_result() tells the
        // two apart.
        if (watch[0].writable || watch[0].failed) break;
        if (steady_seconds() > connect_until) {
            *why = "no answer from " + status_.address + " within " + fixed(options_.connect_timeout_ms / 1000.0, 1) + " s";
            return false;
        }
    }
    if (std::string problem = connection_result(s); !problem.empty()) {
        *why = "cannot connect to " + status_.address + ": " + problem;
        return false;
    }

    // Nothing of the last connection may carry over: the rest of a half-sent request would break
    // the framing, and old send ids would name the wrong requests. Datums refused before get a new
    // try.
    out_.clear();
    sent_.clear();
    setup_requests_ = 0;
    datum_of_send_.clear();
    datum_refused_.assign(options_.datums.size(), false);
    next_send_id_ = 1;
    queue(open_request(protocol, next_send_id_++, kLinkAppName), "the open at protocol version " + std::to_string(protocol));
    std::vector<uint8_t> in;
    in.reserve(kReadChunkBytes);
    std::vector<uint8_t> chunk(kReadChunkBytes);
    bool opened = false;
    // Starts the silence limit now, so it also covers an open that gets no answer.
    double heard = steady_seconds();
    for (;;) {
        if (stopping_) return opened;
        // Events waiting go out once the link is open.
        if (opened) {
            // Swapped out under the mutex, so that send_event() is not held up while the requests
            // are built.
            std::deque<std::pair<uint32_t, int32_t>> events;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                events.swap(events_);
            }
            for (const auto& [id, value] : events)
                queue(transmit_client_event(protocol, next_send_id_++, id, value), "the event " + event_names_[id]);
        }
        // A send may take only part of the bytes; the rest stays at the front of out_ for the next
        // round.
        while (!out_.empty()) {
            long n = send_some(s, reinterpret_cast<const char*>(out_.data()), out_.size());
            if (n == kSocketFailed) {
                *why = "the connection to " + status_.address + " failed";
                return opened;
            }
            if (n == kWouldBlock) break;
            out_.erase(out_.begin(), out_.begin() + n);
        }
        // Writability is watched only while bytes are left over. An idle connected socket is
        // normally writable, and watching it would end each wait at once.
        std::vector<SocketWatch> watch = {{s, true, !out_.empty()}, {waker_.socket(), true}};
        wait_for_sockets(watch, kWaitSliceMs);
        if (watch[1].readable) waker_.drain();
        if (watch[0].readable || watch[0].failed) {
            long n = receive_some(s, reinterpret_cast<char*>(chunk.data()), chunk.size());
            if (n == 0 || n == kSocketFailed) {
                *why = n == 0 ? "the simulator closed the connection" : "the connection to " + status_.address + " failed";
                return opened;
            }
            if (n > 0) {
                // Any bytes count as a sign of life, not just the heartbeat.
                heard = steady_seconds();
                in.insert(in.end(), chunk.begin(), chunk.begin() + n);
                size_t at = 0;
                // Takes the whole messages and leaves a partial one in the buffer: of 100 bytes
                // holding messages of 40 and 52, the last 8 wait for more.
                for (;;) {
                    Frame f = next_frame(in.data() + at, in.size() - at, protocol);
                    if (f.status == FrameStatus::NeedMore) break;
                    // Ends the connection, because after a wrong size there is no telling where
                    // the next message starts.
                    if (f.status == FrameStatus::Refused) {
                        ++refusals_;
                        *why = "the simulator sent " + f.why;
                        report_once("refused " + f.why, *why);
                        return opened;
                    }
                    bool quit = false;
                    // The setup runs once per connection; a further open reply goes to handle(),
                    // which passes it over.
                    if (f.header.type == static_cast<uint32_t>(Reply::Open) && !opened) {
                        opened = true;
                        ++connections_;
                        // Definitions, requests, events and the heartbeat,
                        // in one go.
                        for (size_t i = 0; i < options_.datums.size(); ++i) {
                            const LinkDatum& d = options_.datums[i];
                            uint32_t id = queue(add_to_data_definition(protocol, next_send_id_++, kValuesDefinition,
                                                                       d.name, d.unit, kDataFloat64),
                                                "the variable " + d.name + " (" + d.unit + ")");
                            // Lets an exception, which names only the send id, be traced back to
                            // its datum.
                            datum_of_send_[id] = i;
                        }
                        queue(add_to_data_definition(protocol, next_send_id_++, kTitleDefinition, "TITLE", "",
                                                     kDataString256),
                              "the variable TITLE");
                        queue(request_data_on_user(protocol, next_send_id_++, kValuesRequest, kValuesDefinition,
                                                   kPeriodSimFrame, kRequestFlagChanged),
                              "the request of the values");
                        queue(request_data_on_user(protocol, next_send_id_++, kTitleRequest, kTitleDefinition,
                                                   kPeriodSecond, kRequestFlagChanged),
                              "the request of the title");
                        // The host's event id doubles as the client event id, so the transmit
                        // above can send it unchanged.
                        for (const LinkEvent& e : options_.events)
                            queue(map_client_event(protocol, next_send_id_++, e.id, e.sim_event),
                                  "the event " + e.sim_event);
                        queue(subscribe_to_system_event(protocol, next_send_id_++, kHeartbeatClientEvent,
                                                        kHeartbeatEventName),
                              std::string("the system event ") + kHeartbeatEventName);
                        // Counts the open and all of the setup, since each was queued with a name.
                        // Three datums and two events give 1 + 3 + 1 + 2 + 2 + 1 = 10 entries,
                        // which queue() then keeps from being trimmed.
                        setup_requests_ = sent_.size();
                        set_state("live");
                        {
                            // set_state() keeps an old problem when it is given none, so the last
                            // loss is cleared here.
                            std::lock_guard<std::mutex> lock(mutex_);
                            status_.problem.clear();
                        }
                    } else {
                        handle(in.data() + at, f.header, &quit, why);
                    }
                    at += f.bytes;
                    if (quit) return opened;
                }
                // Done once for the whole batch, since each erase moves the bytes that remain.
                in.erase(in.begin(), in.begin() + static_cast<long>(at));
            }
        }
        // Values and title are requested only on change, so a simulator at rest may send neither;
        // the subscribed heartbeat is what keeps this from ending a quiet connection.
        if (steady_seconds() - heard > options_.silence_ms / 1000.0) {
            *why = opened ? "the simulator went silent (no heartbeat for " + fixed(options_.silence_ms / 1000.0, 1) + " s)"
                          : "the simulator did not answer the open";
            return opened;
        }
    }
}

void SimLink::handle(const uint8_t* m, const ReplyHeader& h, bool* quit, std::string* why) {
    const uint8_t* body = m + kReplyHeaderBytes;
    switch (static_cast<Reply>(h.type)) {
        case Reply::Quit:
            *quit = true;
            *why = "the simulator quit";
            return;
        case Reply::Exception: {
            uint32_t code = word_at(body), send_id = word_at(body + 4), index = word_at(body + 8);
            auto it = sent_.find(send_id);
            std::string what = it != sent_.end() ? it->second : "request " + std::to_string(send_id);
            auto d = datum_of_send_.find(send_id);
            // A refused datum takes no place in the data replies, so the ones after it move up;
            // the flag lets the values be matched again.
            if (d != datum_of_send_.end()) datum_refused_[d->second] = true;
            report_once("exception " + std::to_string(send_id),
                        "the simulator refused " + what + ": " + exception_name(code) +
                            (index != kUnused && index != 0 ? ", at its field " + std::to_string(index) : ""));
            return;
        }
        case Reply::SimObjectData: {
            // The count is the seventh word of the body, at 6 * 4 = 24.
            uint32_t request = word_at(body), count = word_at(body + 24);
            const uint8_t* data = body + kSimObjectDataBodyBytes;
            // Cannot wrap below zero, as next_frame() has checked for at least 40 bytes. A reply
            // of 64 bytes leaves 64 - 12 - 28 = 24, room for three values.
            size_t data_bytes = h.size - kReplyHeaderBytes - kSimObjectDataBodyBytes;
            if (request == kTitleRequest) {
                if (data_bytes < kString256Bytes) {
                    report_once("title size", "the simulator sent a title of " + std::to_string(data_bytes) + " bytes");
                    return;
                }
                std::lock_guard<std::mutex> lock(mutex_);
                status_.title = text_at(data, kString256Bytes);
                have_title_ = true;
                changed_.notify_all();
                return;
            }
            if (request != kValuesRequest) return;
            // The datums the simulator took, in order.
            std::vector<size_t> taken;
            // The values carry no names, only their order. With datum 1 of 0, 1 and 2 refused,
            // taken is {0, 2} and the second value belongs to datum 2.
            for (size_t i = 0; i < options_.datums.size(); ++i)
                if (!datum_refused_[i]) taken.push_back(i);
            // Each value is eight bytes. A mismatch drops the whole reply, since values could land
            // on the wrong variables; a count of zero is let through on the byte size alone.
            if (data_bytes < taken.size() * 8 || (count != 0 && count != taken.size())) {
                report_once("data size", "the simulator sent " + std::to_string(data_bytes) + " bytes of data for " +
                                             std::to_string(taken.size()) + " variables; the values are not taken");
                return;
            }
            double now = steady_seconds();
            // A reply whose values change nothing in the host's units (the
            // local time's fraction of a second) is no news for the panel.
            bool changed = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (size_t k = 0; k < taken.size(); ++k) {
                    double v = real64_at(data + 8 * k);
                    for (int token : options_.datums[taken[k]].tokens) {
                        double host = options_.to_host ? options_.to_host(token, v) : v;
                        auto [it, added] = values_.try_emplace(token, host);
                        if (added || !(it->second == host)) changed = true;  // NaN is news too
                        it->second = host;
                    }
                }
                // The first reply moves the serial even if it brought no value, so a waiting
                // reader sees that data has begun.
                if (changed || !have_values_) ++values_serial_;
                have_values_ = true;
                // Recorded for unchanged values too, so the rate counts replies and not changes.
                data_times_.push_back(now);
                while (!data_times_.empty() && data_times_.front() < now - 1) data_times_.pop_front();
                changed_.notify_all();
            }
            // Outside the mutex, so the callback may call take_values(), which locks it.
            if (changed && options_.on_values) options_.on_values();
            return;
        }
        default:
            return;  // the heartbeat and replies the host does not read
    }
}

}  // namespace gh
