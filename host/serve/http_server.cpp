// The live preview's HTTP server. Two threads: the caller's owns the session
// and runs it in real time, and calls the modules; the network thread owns
// every connection. The network thread reads each request whole (holding it
// to the limits of http_request.h), hands it to the session's thread, and
// writes the answer when it comes back; it never waits on one client, so no
// client, however slow, stalled or many, keeps the others waiting.
//
// Per connection: one request at a time, in the order sent (requests sent
// ahead of their answers wait in the connection's buffer); a request must
// arrive whole, head and body, within kRequestDeadline of its first byte, and
// a connection with no request under way closes after kIdleLimit; an answer
// that the client stops taking closes the connection after kStallLimit, or
// sooner when the connections are all taken and another client comes.
// A request that waits for a change holds no thread: at most kMaxWaitingRequests
// wait at once (one more is answered at once), each for kLongestWait at most,
// and one whose client has gone or closed its side is answered at once.
//
// A page's push stream (GET /api/stream) is an answer that does not end: the
// network thread sends it what the session's thread publishes
// (serve/stream.h), a batch at a time, the next once the page has taken the
// last; at most kMaxStreams at once, a comment every kHeartbeat when there
// is nothing to send, and closed like any answer that the client stops
// taking.
//
// Beyond this machine (--bind), a request from another machine needs the
// access key (serve/access_key.h): 403 without it.
#include "serve/http_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "base/json.h"
#include "os/files.h"
#include "os/process.h"
#include "os/sockets.h"
#include "serve/access_key.h"
#include "serve/devices.h"
#include "serve/api.h"
#include "serve/http_request.h"
#include "serve/session.h"
#include "serve/session_loop.h"
#include "serve/stream.h"

namespace gh {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLongestWait = std::chrono::seconds(kLongestWaitSeconds);
constexpr auto kHeartbeat = std::chrono::seconds(kHeartbeatSeconds);
constexpr auto kIdleLimit = std::chrono::seconds(kIdleSeconds);
constexpr auto kRequestDeadline = std::chrono::seconds(kRequestSeconds);
constexpr auto kStallLimit = std::chrono::seconds(kStallSeconds);
constexpr auto kLingerLimit = std::chrono::seconds(1);  // reading what a closing client still sends
constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kQuoteBytes = 100;  // of a refused header's value, in a message

std::string quoted_start(const std::string& text) {
    return json_quote(text.size() > kQuoteBytes ? text.substr(0, kQuoteBytes) + "..." : text);
}

ApiReply error_answer(int status, const std::string& message) {
    ApiReply r;
    r.status = status;
    r.body = "{\"error\":" + json_quote(message) + "}\n";
    return r;
}

struct Connection {
    enum class State {
        Reading,  // the next request's bytes (or none yet)
        Working,  // its answer is being made on the session's thread
        Waiting,  // a request that waits for a change
        Streaming,  // a push stream: its events go out until the client leaves
        Closing,  // the last answer goes out, then the connection ends
    };
    Socket socket = kNoSocket;
    State state = State::Reading;
    std::string in;    // bytes read that are not yet a handled request
    std::string out;   // answer bytes still to send
    size_t sent = 0;   // of `out`
    bool peer_done = false;   // the client has sent all it will
    bool keep_alive = true;   // for the request under way
    bool head_only = false;   // HEAD: the answer without its body
    bool continue_sent = false;
    Clock::time_point idle_since, request_since, stalled_since, closing_since, wait_until;
    bool request_started = false;
    uint64_t since = 0;       // Waiting: the revision the request waits to pass
    ApiRequest request;
    bool shut = false;        // Closing: sending shut down
    bool from_this_machine = false;
    bool set_cookie = false;  // the answer under way sets the access key's cookie
    // Streaming: what the page has been sent, the shared events queued after
    // `out`, and when bytes last went out.
    StreamPlace place;
    std::deque<StreamBytes> chunks;
    size_t chunk_sent = 0;
    Clock::time_point last_event;
};

// Bytes still to go out on the connection.
bool pending(const Connection& c) { return c.sent < c.out.size() || !c.chunks.empty(); }

// The network thread: every connection, from accept to close.
class Network {
  public:
    Network(Socket listener, const OwnOrigin& own, const AccessKey& key, const DeviceAddress& devices,
            SessionLoop& loop, Session& session, StreamHub& hub, SocketWaker& waker)
        : listener_(listener), own_(own), key_(key), devices_(devices), loop_(loop), session_(session), hub_(hub),
          waker_(waker) {}

    // From the session's thread: an answer made.
    void answered(uint64_t id, ApiReply reply) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            answers_.push_back({id, std::move(reply)});
        }
        waker_.wake();
    }

    void stop() {
        stopping_ = true;
        waker_.wake();
    }

    void run() {
        std::vector<SocketWatch> watches;
        std::vector<uint64_t> ids;
        while (!stopping_) {
            watches.clear();
            ids.clear();
            watches.push_back({waker_.socket(), true});
            watches.push_back({listener_, true});
            for (auto& [id, c] : connections_) {
                SocketWatch w;
                w.socket = c.socket;
                // A client that sends far ahead of its answers is read no
                // further until they catch up.
                w.read = !c.peer_done && c.in.size() < limits_.head_bytes + limits_.body_bytes;
                w.write = pending(c);
                watches.push_back(w);
                ids.push_back(id);
            }
            wait_for_sockets(watches, next_timeout_ms());
            if (watches[0].readable) waker_.drain();
            take_answers();
            feed_streams();
            for (size_t i = 0; i < ids.size(); ++i) {
                auto it = connections_.find(ids[i]);
                if (it == connections_.end()) continue;
                const SocketWatch& w = watches[i + 2];
                if (w.failed && !w.readable) {
                    drop(it->first);
                    continue;
                }
                if (w.writable) write(it->first, it->second);
                if (connections_.count(ids[i]) && w.readable) read(it->first, it->second);
            }
            if (watches[1].readable) accept_all();
            check_times();
        }
        for (auto& [id, c] : connections_) {
            if (c.state == Connection::State::Streaming) hub_.unwatch(c.place.view);
            close_socket(c.socket);
        }
        connections_.clear();
    }

    int count(Connection::State state) const {
        int n = 0;
        for (const auto& [id, c] : connections_) n += c.state == state;
        return n;
    }

  private:
    int next_timeout_ms() const {
        // The nearest deadline, and at most a second (a stop is also woken).
        auto now = Clock::now(), next = now + std::chrono::seconds(1);
        for (const auto& [id, c] : connections_) next = std::min(next, deadline(c));
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
        return static_cast<int>(std::max<long long>(0, ms));
    }

    static Clock::time_point deadline(const Connection& c) {
        auto far = Clock::time_point::max();
        auto d = far;
        if (pending(c)) d = std::min(d, c.stalled_since + kStallLimit);
        switch (c.state) {
            case Connection::State::Reading:
                if (!pending(c))
                    d = std::min(d, c.request_started ? c.request_since + kRequestDeadline : c.idle_since + kIdleLimit);
                break;
            case Connection::State::Waiting: d = std::min(d, c.wait_until); break;
            case Connection::State::Closing:
                if (c.shut) d = std::min(d, c.closing_since + kLingerLimit);
                break;
            case Connection::State::Streaming:
                if (!pending(c)) d = std::min(d, c.last_event + kHeartbeat);
                break;
            case Connection::State::Working: break;
        }
        return d;
    }

    void accept_all() {
        for (;;) {
            bool from_this_machine = false;
            Socket s = accept_connection(listener_, &from_this_machine);
            if (s == kNoSocket) return;
            if (static_cast<int>(connections_.size()) >= kMaxConnections && !make_room()) {
                close_socket(s);
                continue;
            }
            Connection c;
            c.socket = s;
            c.from_this_machine = from_this_machine;
            c.idle_since = Clock::now();
            connections_.emplace(next_id_++, std::move(c));
        }
    }

    // At the connection limit one gives way, the first kind found: the one
    // whose client has longest left its answer untaken; the one that has
    // waited longest for a request to come whole; the one that has longest
    // had a request in hand with more sent ahead of its answers.
    bool make_room() {
        auto pick = [&](auto eligible, auto since) {
            auto victim = connections_.end();
            for (auto it = connections_.begin(); it != connections_.end(); ++it)
                if (eligible(it->second) && (victim == connections_.end() || since(it->second) < since(victim->second)))
                    victim = it;
            return victim;
        };
        auto victim = pick([](const Connection& c) { return pending(c); },
                           [](const Connection& c) { return c.stalled_since; });
        if (victim == connections_.end())
            victim = pick([](const Connection& c) { return c.state == Connection::State::Reading; },
                          [](const Connection& c) { return c.request_started ? c.request_since : c.idle_since; });
        if (victim == connections_.end())
            victim = pick([](const Connection& c) { return c.state == Connection::State::Working && !c.in.empty(); },
                          [](const Connection& c) { return c.request_since; });
        if (victim == connections_.end()) return false;
        drop(victim->first);
        return true;
    }

    void drop(uint64_t id) {
        auto it = connections_.find(id);
        if (it == connections_.end()) return;
        if (it->second.state == Connection::State::Streaming) hub_.unwatch(it->second.place.view);
        close_socket(it->second.socket);
        connections_.erase(it);
    }

    void read(uint64_t id, Connection& c) {
        char buffer[kReadChunk];
        for (int reads = 0; reads < 16; ++reads) {
            long n = receive_some(c.socket, buffer, sizeof buffer);
            if (n == kWouldBlock) break;
            if (n == kSocketFailed) {
                drop(id);
                return;
            }
            if (n == 0) {
                c.peer_done = true;
                break;
            }
            // What a closing client still sends; a stream's page sends nothing that counts.
            if (c.state == Connection::State::Closing || c.state == Connection::State::Streaming) continue;
            if (!c.request_started && c.state == Connection::State::Reading) {
                c.request_started = true;
                c.request_since = Clock::now();
            }
            c.in.append(buffer, static_cast<size_t>(n));
            if (c.in.size() >= limits_.head_bytes + limits_.body_bytes) break;
        }
        if (c.state == Connection::State::Streaming) {
            if (c.peer_done) drop(id);  // the page has gone
            return;
        }
        if (c.state == Connection::State::Closing) {
            if (c.peer_done && !pending(c)) drop(id);
            return;
        }
        if (c.state == Connection::State::Waiting && c.peer_done) {
            run_request(id, c);  // its client has gone: the answer comes at once
            return;
        }
        next_request(id, c);
    }

    // Takes the next request out of the buffer when the connection is free for it.
    void next_request(uint64_t id, Connection& c) {
        if (c.state != Connection::State::Reading || pending(c)) return;
        if (c.in.empty()) {
            if (c.peer_done) begin_closing(id, c);
            return;
        }
        HttpHead head;
        HeadRead r = read_head(c.in, limits_, &head);
        if (r.state == HeadState::Incomplete) {
            if (c.peer_done) begin_closing(id, c);
            return;
        }
        if (r.state == HeadState::Refused) {
            c.keep_alive = false;
            c.head_only = false;
            send_answer(id, c, error_answer(r.status, r.message));
            return;
        }
        size_t whole = r.bytes + head.content_length;
        if (c.in.size() < whole) {
            if (c.peer_done) {
                begin_closing(id, c);
            } else if (head.expect_continue && !c.continue_sent) {
                c.continue_sent = true;
                queue_bytes(c, "HTTP/1.1 100 Continue\r\n\r\n");
            }
            return;
        }
        c.keep_alive = head.keep_alive;
        c.head_only = head.method == "HEAD";
        c.continue_sent = false;
        ApiRequest request;
        request.method = head.method;
        request.path = head.path;
        request.query = head.query;
        if (const std::string* type = head.header("content-type")) request.content_type = *type;
        request.body = c.in.substr(r.bytes, head.content_length);
        c.in.erase(0, whole);
        c.request_started = !c.in.empty();
        c.request_since = Clock::now();

        // Only the user's own browser: a foreign Host is a page elsewhere
        // that had its name point here; a foreign Origin, another site's page.
        const std::string* host = head.header("host");
        if (!own_.host(*host)) {
            c.keep_alive = false;
            send_answer(id, c, error_answer(403, "this server answers only to its own address, not to Host " + quoted_start(*host)));
            return;
        }
        const std::string* origin = head.header("origin");
        if (origin && !own_.origin(*origin)) {
            c.keep_alive = false;
            send_answer(id, c, error_answer(403, "requests from another site's page are refused (Origin " + quoted_start(*origin) + ")"));
            return;
        }
        // Another machine's request: the access key, once in the query (its
        // answer sets the cookie), then as the cookie. The query's key goes
        // no further.
        bool key_given = false, key_right = false;
        for (auto it = request.query.begin(); it != request.query.end();) {
            if (it->first != "key") {
                ++it;
                continue;
            }
            key_given = true;
            key_right = key_.matches_key(it->second) || key_right;
            it = request.query.erase(it);
        }
        if (key_.asked() && !c.from_this_machine) {
            const std::string* cookie = head.header("cookie");
            if (!key_right && !(cookie && key_.matches_cookie(*cookie))) {
                c.keep_alive = false;
                send_answer(id, c, error_answer(403, key_given ? "this is not the server's access key"
                                                               : "from another machine this server wants its access key: "
                                                                 "open the address it printed (with ?key=)"));
                return;
            }
            c.set_cookie = key_right;
        }

        c.request = std::move(request);
        // Answered here: the route needs to know whether the peer is this machine.
        if (c.request.path == kDevicesPath) {
            send_answer(id, c, devices_reply(devices_, c.request, c.from_this_machine));
            return;
        }
        for (const ApiRoute& route : api_routes())
            if (route.waits_for_change && c.request.path == route.path && c.request.method == route.method) {
                uint64_t since = 0;
                if (wait_since(c.request, &since) && since > 0 && since >= loop_.revision() && !c.peer_done &&
                    count(Connection::State::Waiting) < kMaxWaitingRequests) {
                    c.state = Connection::State::Waiting;
                    c.since = since;
                    c.wait_until = Clock::now() + kLongestWait;
                    return;
                }
            }
        run_request(id, c);
    }

    // Hands the request to the session's thread.
    void run_request(uint64_t id, Connection& c) {
        c.state = Connection::State::Working;
        Session* session = &session_;
        auto request = std::make_shared<ApiRequest>(std::move(c.request));
        bool posted = loop_.post([this, id, session, request] {
            ApiReply reply;
            try {
                reply = handle_api(*session, *request);
            } catch (const std::exception& e) {
                reply = error_answer(500, std::string("the server failed on this request: ") + e.what());
            }
            answered(id, std::move(reply));
        });
        if (!posted) send_answer(id, c, error_answer(503, "the server is stopping"));
    }

    void take_answers() {
        std::deque<std::pair<uint64_t, ApiReply>> answers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            answers.swap(answers_);
        }
        for (auto& [id, reply] : answers) {
            auto it = connections_.find(id);
            if (it == connections_.end() || it->second.state != Connection::State::Working) continue;
            if (reply.stream && reply.status == 200 && !it->second.head_only)
                start_stream(id, it->second, reply);
            else
                send_answer(id, it->second, reply);
        }
    }

    void queue_bytes(Connection& c, const std::string& bytes) {
        if (!pending(c)) {
            c.out.clear();
            c.sent = 0;
            c.stalled_since = Clock::now();
        }
        c.out += bytes;
    }

    void send_answer(uint64_t id, Connection& c, const ApiReply& reply) {
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + status_text(reply.status) + "\r\n";
        head += "Content-Type: " + reply.content_type + "\r\n";
        head += "Content-Length: " + std::to_string(reply.content().size()) + "\r\n";
        head += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
        if (!reply.allow.empty()) head += "Allow: " + reply.allow + "\r\n";
        if (c.set_cookie) head += "Set-Cookie: " + key_.cookie() + "\r\n";
        c.set_cookie = false;
        if (!c.keep_alive) head += "Connection: close\r\n";
        head += "\r\n";
        queue_bytes(c, head);
        // A shared body goes out from the one copy, after the head.
        if (!c.head_only && reply.shared_body && !reply.shared_body->empty())
            c.chunks.push_back(reply.shared_body);
        else if (!c.head_only)
            c.out += reply.body;
        if (c.keep_alive) {
            c.state = Connection::State::Reading;
            c.idle_since = Clock::now();
            write(id, c);
        } else {
            begin_closing(id, c);
        }
    }

    // The connection ends once its last answer is out; the caller touches
    // `c` no more (it may be gone).
    void begin_closing(uint64_t id, Connection& c) {
        if (c.state != Connection::State::Closing) {
            c.state = Connection::State::Closing;
            c.closing_since = Clock::now();
            c.in.clear();
        }
        write(id, c);
    }

    void write(uint64_t id, Connection& c) {
        // `out`, then the shared events queued after it.
        for (;;) {
            const std::string* bytes = &c.out;
            size_t* done = &c.sent;
            if (c.sent >= c.out.size()) {
                if (c.chunks.empty()) break;
                bytes = c.chunks.front().get();
                done = &c.chunk_sent;
            }
            long n = send_some(c.socket, bytes->data() + *done, bytes->size() - *done);
            if (n == kWouldBlock) break;
            if (n == kSocketFailed) {
                drop(id);
                return;
            }
            *done += static_cast<size_t>(n);
            c.stalled_since = Clock::now();
            if (done == &c.chunk_sent && c.chunk_sent >= bytes->size()) {
                c.chunks.pop_front();
                c.chunk_sent = 0;
            }
        }
        if (pending(c)) return;
        c.out.clear();
        c.sent = 0;
        if (c.state == Connection::State::Streaming) {
            feed(id, c);
            return;
        }
        if (c.state == Connection::State::Closing) {
            // Sending ends; what the client still sends is read and dropped
            // for a moment, so that the answer is not lost to a reset.
            if (!c.shut) {
                shutdown_sending(c.socket);
                c.shut = true;
                c.closing_since = Clock::now();
            }
            if (c.peer_done) drop(id);
            return;
        }
        next_request(id, c);  // one sent ahead may be waiting
    }

    void check_times() {
        auto now = Clock::now();
        uint64_t revision = loop_.revision();
        std::vector<uint64_t> ids;
        for (const auto& [id, c] : connections_) ids.push_back(id);
        for (uint64_t id : ids) {
            auto it = connections_.find(id);
            if (it == connections_.end()) continue;
            Connection& c = it->second;
            if (pending(c) && now - c.stalled_since >= kStallLimit) {
                drop(id);  // the client takes no more of its answer
                continue;
            }
            switch (c.state) {
                case Connection::State::Waiting:
                    if (revision > c.since || now >= c.wait_until) run_request(id, c);
                    break;
                case Connection::State::Reading:
                    if (pending(c)) break;
                    if (c.request_started && now - c.request_since >= kRequestDeadline) {
                        c.keep_alive = false;
                        c.head_only = false;
                        send_answer(id, c, error_answer(408, "the request did not arrive whole within " +
                                                                 std::to_string(kRequestDeadline.count()) + " s"));
                    } else if (!c.request_started && now - c.idle_since >= kIdleLimit) {
                        drop(id);
                    }
                    break;
                case Connection::State::Closing:
                    if (c.shut && now - c.closing_since >= kLingerLimit) drop(id);
                    break;
                case Connection::State::Streaming:
                    if (!pending(c) && now - c.last_event >= kHeartbeat) {
                        queue_bytes(c, stream_message(StreamKind::Heartbeat, ""));  // the page knows the stream lives
                        c.last_event = now;
                        write(id, c);
                    }
                    break;
                case Connection::State::Working: break;
            }
        }
    }

    // The answer of GET /api/stream: its head and first bytes, then the
    // view's events for as long as the page stays.
    void start_stream(uint64_t id, Connection& c, const ApiReply& reply) {
        if (count(Connection::State::Streaming) >= kMaxStreams) {
            c.keep_alive = false;
            send_answer(id, c, error_answer(503, "at most " + std::to_string(kMaxStreams) +
                                                     " pages follow the panel at once; close one"));
            return;
        }
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + reply.content_type +
                           "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
        if (c.set_cookie) head += "Set-Cookie: " + key_.cookie() + "\r\n";
        c.set_cookie = false;
        // No length: the answer ends when the connection does.
        head += "Connection: close\r\n\r\n";
        queue_bytes(c, head + reply.content());
        c.state = Connection::State::Streaming;
        c.in.clear();
        c.place = StreamPlace{};
        c.place.view = reply.stream_view;
        c.last_event = Clock::now();
        hub_.watch(c.place.view);
        write(id, c);
    }

    // A stream with nothing left to send is given what brings its page to
    // the newest frame and state.
    void feed(uint64_t id, Connection& c) {
        std::vector<StreamBytes> batch;
        switch (hub_.catch_up(c.place, &batch)) {
            case CatchUp::WantsWhole:
                // The session's thread makes it after its next round: one is
                // started now (an empty task) rather than at the next tick.
                loop_.post([] {});
                return;
            case CatchUp::Waiting:
            case CatchUp::UpToDate: return;
            case CatchUp::Sent: break;
        }
        c.stalled_since = c.last_event = Clock::now();
        for (StreamBytes& b : batch) c.chunks.push_back(std::move(b));
        write(id, c);
    }

    void feed_streams() {
        std::vector<uint64_t> ids;
        for (const auto& [id, c] : connections_)
            if (c.state == Connection::State::Streaming && !pending(c)) ids.push_back(id);
        for (uint64_t id : ids) {
            auto it = connections_.find(id);
            if (it != connections_.end()) feed(id, it->second);
        }
    }

    Socket listener_;
    const OwnOrigin& own_;
    const AccessKey& key_;
    const DeviceAddress& devices_;
    SessionLoop& loop_;
    Session& session_;
    StreamHub& hub_;
    SocketWaker& waker_;
    HttpLimits limits_;
    std::map<uint64_t, Connection> connections_;
    uint64_t next_id_ = 1;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::deque<std::pair<uint64_t, ApiReply>> answers_;
};

}  // namespace

int run_preview_server(const ServeConfig& config) {
    const std::string& panel_path = config.panel_path;
    const std::string& address = config.address;
    binary_stdout();

    std::string error;
    if (!start_sockets(&error)) {
        std::fprintf(stderr, "gaugehost serve: %s\n", error.c_str());
        return 1;
    }
    Session session(panel_path, config.gauge_dirs);
    session.set_screen(config.screen);
    if (!session.open(&error)) {
        std::fprintf(stderr, "gaugehost serve: %s\n", error.c_str());
        return 1;
    }
    if (!config.replay_path.empty()) {
        Diagnostic problem;
        bool replaying = session.start_replay(config.replay_path, config.replay_options, &problem);
        if (session.replay())
            for (const Diagnostic& d : session.replay()->warnings()) std::fprintf(stderr, "%s\n", d.text().c_str());
        if (!replaying) {
            std::fprintf(stderr, "%s\ngaugehost serve: the flight %s does not replay\n", problem.text().c_str(),
                         config.replay_path.c_str());
            return 1;
        }
    }

    // The link connects on its own thread: the server serves at once, and
    // the page shows the link's state.
    // New values take the next tick at once (serve/session_loop.cpp keeps
    // the rate of updates), once the loop is there to hand it to.
    std::unique_ptr<SimLink> link;
    std::atomic<SessionLoop*> values_to{nullptr};
    if (!config.sim_host.empty()) {
        SimLinkOptions o = mapped_link_options(config.sim_host, config.sim_port, config.sim_protocol);
        o.report = [](const std::string& text) { std::fprintf(stderr, "gaugehost serve: %s\n", text.c_str()); };
        o.on_values = [&values_to, &session] {
            if (SessionLoop* loop = values_to.load()) loop->post([&session] { session.link_values_came(); });
        };
        link = std::make_unique<SimLink>(o);
        if (!link->start(&error)) {
            std::fprintf(stderr, "gaugehost serve: --sim: %s\n", error.c_str());
            return 1;
        }
        session.link_simulator(*link);
    }

    install_stop_handler();
    int bound = 0;
    bool in_use = false;
    Socket listener = listen_on(address, config.port, &bound, &in_use, &error);
    if (listener == kNoSocket) {
        if (in_use)
            std::fprintf(stderr, "gaugehost serve: port %d is in use (--port N picks another, 0 any free one)\n", config.port);
        else
            std::fprintf(stderr, "gaugehost serve: cannot listen on %s port %d: %s\n", address.c_str(), config.port,
                         error.c_str());
        return 1;
    }
    SocketWaker waker;
    if (!waker.open(&error)) {
        std::fprintf(stderr, "gaugehost serve: %s\n", error.c_str());
        close_socket(listener);
        return 1;
    }
    // Beyond this machine, other machines need the key; this one's browser
    // (a loopback address) needs none.
    const bool beyond = !is_loopback_address(address);
    std::string key;
    if (beyond) {
        key = config.key.empty() ? random_key() : config.key;
        if (key.empty()) {
            std::fprintf(stderr, "gaugehost serve: the system gives no random numbers for an access key: set one "
                                 "with --key or %s\n", kKeyVariable);
            close_socket(listener);
            return 1;
        }
        std::fprintf(stderr,
                     "gaugehost serve: warning: listening on %s, beyond this machine: other machines reach the panel "
                     "with the access key in the address below\n",
                     address.c_str());
    } else if (address != kDefaultServeAddress) {
        std::fprintf(stderr, "gaugehost serve: warning: listening on %s, not only on this machine's %s\n",
                     address.c_str(), kDefaultServeAddress);
    }
    const bool wildcard = address == "0.0.0.0" || address == "::";
    std::string url = url_for(address == "0.0.0.0" ? kDefaultServeAddress : address == "::" ? "::1" : address, bound);
    // The address with the key is the one the user opens: it is printed,
    // and kept only for this machine's page (its tablets' addresses).
    std::string keyed;
    const std::string outward = beyond && wildcard ? outward_address() : std::string();
    const DeviceAddress devices = device_address(address, bound, key, outward);
    if (beyond && !wildcard) {
        url += "?key=" + key;
    } else if (beyond) {
        keyed = (outward.empty() ? url_for("THIS-MACHINE", bound) : url_for(outward, bound)) + "?key=" + key;
    }
    std::printf("gaugehost serve: %s at %s (Ctrl-C stops it)\n", panel_path.c_str(), url.c_str());
    if (!keyed.empty()) std::printf("gaugehost serve: from other machines: %s\n", keyed.c_str());
    std::fflush(stdout);
    if (config.open && !open_in_browser(url, &error))
        std::fprintf(stderr, "gaugehost serve: cannot open the browser: %s\n", error.c_str());

    OwnOrigin own(address, bound);
    const AccessKey access = beyond ? AccessKey(key, bound) : AccessKey();
    key.assign(key.size(), '\0');
    StreamHub hub([&waker] { waker.wake(); });
    SessionLoop loop(waker, hub);
    values_to = &loop;
    loop.publish(session);
    Network network(listener, own, access, devices, loop, session, hub, waker);
    std::thread network_thread([&] { network.run(); });

    run_in_real_time(session, loop);

    std::printf("gaugehost serve: stopping\n");
    std::fflush(stdout);
    values_to = nullptr;
    if (link) link->stop();
    loop.close();
    network.stop();
    network_thread.join();
    close_socket(listener);
    std::printf("gaugehost serve: stopped\n");
    return 0;
}

}  // namespace gh
