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
// that the client stops taking closes the connection after kStallLimit.
// A request that waits for a change holds no thread: at most kMaxWaiting
// wait at once (one more is answered at once), each for kLongestWait at most,
// and one whose client has gone or closed its side is answered at once.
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
#include "module/platform.h"
#include "serve/api.h"
#include "serve/http_request.h"
#include "serve/platform.h"
#include "serve/session.h"

namespace gh {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLongestWait = std::chrono::seconds(kLongestWaitSeconds);
constexpr int kMaxWaiting = 32;
constexpr int kMaxConnections = 128;
constexpr auto kIdleLimit = std::chrono::seconds(5);
constexpr auto kRequestDeadline = std::chrono::seconds(kRequestSeconds);
constexpr auto kStallLimit = std::chrono::seconds(10);
constexpr auto kLingerLimit = std::chrono::seconds(1);  // reading what a closing client still sends
constexpr auto kLongestRoundPastTick = std::chrono::milliseconds(250);
constexpr auto kMostCatchUp = std::chrono::seconds(5);  // of ticks missed; beyond (a suspended machine) they are dropped
constexpr auto kWatchEvery = std::chrono::seconds(1);
constexpr auto kTrimEvery = std::chrono::seconds(10);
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

// Work handed to the session's thread, and the revision it last published.
class Loop {
  public:
    explicit Loop(SocketWaker& waker) : waker_(waker) {}

    // From the network thread: `work` runs on the session's thread. False
    // once the loop takes no more.
    bool post(std::function<void()> work) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (closed_) return false;
            tasks_.push_back(std::move(work));
        }
        wake_.notify_one();
        return true;
    }

    // On the session's thread: runs what comes in until `until` (or a stop
    // is asked for), and returns then even when more is waiting: the
    // caller's real-time tick is due. What has come in by the time a round
    // starts runs as one round, so that requests sent together see one
    // frame (one picture of the screen made for all of them).
    void serve_until(Clock::time_point until, Session& session) {
        for (;;) {
            std::deque<std::function<void()>> round;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait_until(lock, until, [&] { return !tasks_.empty() || stop_requested(); });
                if (tasks_.empty() || stop_requested()) return;
                round.swap(tasks_);
            }
            for (auto it = round.begin(); it != round.end(); ++it) {
                // A round of long requests (steps of many updates) makes way
                // for the tick; what is left runs first in the next round.
                if (Clock::now() >= until + kLongestRoundPastTick) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    tasks_.insert(tasks_.begin(), std::make_move_iterator(it), std::make_move_iterator(round.end()));
                    break;
                }
                (*it)();
            }
            publish(session.revision());
            if (Clock::now() >= until) return;
        }
    }

    void publish(uint64_t revision) {
        if (revision_.exchange(revision) != revision) waker_.wake();
    }
    uint64_t revision() const { return revision_.load(); }

    // Takes no more work, and drops what has not run.
    void close() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        tasks_.clear();
    }

  private:
    SocketWaker& waker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::atomic<uint64_t> revision_{0};
    bool closed_ = false;
};

struct Connection {
    enum class State {
        Reading,  // the next request's bytes (or none yet)
        Working,  // its answer is being made on the session's thread
        Waiting,  // a request that waits for a change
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
};

// The network thread: every connection, from accept to close.
class Network {
  public:
    Network(Socket listener, const OwnOrigin& own, Loop& loop, Session& session, SocketWaker& waker)
        : listener_(listener), own_(own), loop_(loop), session_(session), waker_(waker) {}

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
                w.write = c.sent < c.out.size();
                watches.push_back(w);
                ids.push_back(id);
            }
            wait_for_sockets(watches, next_timeout_ms());
            if (watches[0].readable) waker_.drain();
            take_answers();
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
        for (auto& [id, c] : connections_) close_socket(c.socket);
        connections_.clear();
    }

    int waiting() const {
        int n = 0;
        for (const auto& [id, c] : connections_) n += c.state == Connection::State::Waiting;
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
        if (c.sent < c.out.size()) d = std::min(d, c.stalled_since + kStallLimit);
        switch (c.state) {
            case Connection::State::Reading:
                if (c.sent >= c.out.size())
                    d = std::min(d, c.request_started ? c.request_since + kRequestDeadline : c.idle_since + kIdleLimit);
                break;
            case Connection::State::Waiting: d = std::min(d, c.wait_until); break;
            case Connection::State::Closing:
                if (c.shut) d = std::min(d, c.closing_since + kLingerLimit);
                break;
            case Connection::State::Working: break;
        }
        return d;
    }

    void accept_all() {
        for (;;) {
            Socket s = accept_connection(listener_);
            if (s == kNoSocket) return;
            if (static_cast<int>(connections_.size()) >= kMaxConnections && !make_room()) {
                close_socket(s);
                continue;
            }
            Connection c;
            c.socket = s;
            c.idle_since = Clock::now();
            connections_.emplace(next_id_++, std::move(c));
        }
    }

    // At the connection limit, the one that has waited longest for a
    // request to come whole gives way.
    bool make_room() {
        auto victim = connections_.end();
        for (auto it = connections_.begin(); it != connections_.end(); ++it) {
            const Connection& c = it->second;
            if (c.state != Connection::State::Reading || c.sent < c.out.size()) continue;
            auto since = c.request_started ? c.request_since : c.idle_since;
            if (victim == connections_.end() ||
                since < (victim->second.request_started ? victim->second.request_since : victim->second.idle_since))
                victim = it;
        }
        if (victim == connections_.end()) return false;
        drop(victim->first);
        return true;
    }

    void drop(uint64_t id) {
        auto it = connections_.find(id);
        if (it == connections_.end()) return;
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
            if (c.state == Connection::State::Closing) continue;  // what a closing client still sends
            if (!c.request_started && c.state == Connection::State::Reading) {
                c.request_started = true;
                c.request_since = Clock::now();
            }
            c.in.append(buffer, static_cast<size_t>(n));
            if (c.in.size() >= limits_.head_bytes + limits_.body_bytes) break;
        }
        if (c.state == Connection::State::Closing) {
            if (c.peer_done && c.sent >= c.out.size()) drop(id);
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
        if (c.state != Connection::State::Reading || c.sent < c.out.size()) return;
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

        c.request = std::move(request);
        for (const ApiRoute& route : api_routes())
            if (route.waits_for_change && c.request.path == route.path && c.request.method == route.method) {
                uint64_t since = 0;
                if (wait_since(c.request, &since) && since > 0 && since >= loop_.revision() && !c.peer_done &&
                    waiting() < kMaxWaiting) {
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
            if (it != connections_.end() && it->second.state == Connection::State::Working)
                send_answer(id, it->second, reply);
        }
    }

    void queue_bytes(Connection& c, const std::string& bytes) {
        if (c.sent >= c.out.size()) {
            c.out.clear();
            c.sent = 0;
            c.stalled_since = Clock::now();
        }
        c.out += bytes;
    }

    void send_answer(uint64_t id, Connection& c, const ApiReply& reply) {
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + status_text(reply.status) + "\r\n";
        head += "Content-Type: " + reply.content_type + "\r\n";
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        head += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
        if (!reply.allow.empty()) head += "Allow: " + reply.allow + "\r\n";
        if (!c.keep_alive) head += "Connection: close\r\n";
        head += "\r\n";
        queue_bytes(c, head);
        if (!c.head_only) c.out += reply.body;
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
        while (c.sent < c.out.size()) {
            long n = send_some(c.socket, c.out.data() + c.sent, c.out.size() - c.sent);
            if (n == kWouldBlock) break;
            if (n == kSocketFailed) {
                drop(id);
                return;
            }
            c.sent += static_cast<size_t>(n);
            c.stalled_since = Clock::now();
        }
        if (c.sent < c.out.size()) return;
        c.out.clear();
        c.sent = 0;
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
            if (c.sent < c.out.size() && now - c.stalled_since >= kStallLimit) {
                drop(id);  // the client takes no more of its answer
                continue;
            }
            switch (c.state) {
                case Connection::State::Waiting:
                    if (revision > c.since || now >= c.wait_until) run_request(id, c);
                    break;
                case Connection::State::Reading:
                    if (c.sent < c.out.size()) break;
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
                case Connection::State::Working: break;
            }
        }
    }

    Socket listener_;
    const OwnOrigin& own_;
    Loop& loop_;
    Session& session_;
    SocketWaker& waker_;
    HttpLimits limits_;
    std::map<uint64_t, Connection> connections_;
    uint64_t next_id_ = 1;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::deque<std::pair<uint64_t, ApiReply>> answers_;
};

std::string url_for(const std::string& address, int port) {
    bool v6 = address.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
}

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
    if (address != kDefaultServeAddress)
        std::fprintf(stderr,
                     "gaugehost serve: warning: listening on %s, not only on this machine's %s: whoever "
                     "reaches that address can drive the panel (there is no password)\n",
                     address.c_str(), kDefaultServeAddress);
    std::string url = url_for(address == "0.0.0.0" ? kDefaultServeAddress : address == "::" ? "::1" : address, bound);
    std::printf("gaugehost serve: %s at %s (Ctrl-C stops it)\n", panel_path.c_str(), url.c_str());
    std::fflush(stdout);
    if (config.open && !open_in_browser(url, &error))
        std::fprintf(stderr, "gaugehost serve: cannot open the browser: %s\n", error.c_str());

    OwnOrigin own(address, bound);
    Loop loop(waker);
    loop.publish(session.revision());
    Network network(listener, own, loop, session, waker);
    std::thread network_thread([&] { network.run(); });

    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kUpdatesPerSecond));
    auto next_tick = Clock::now() + period;
    auto next_watch = Clock::now() + kWatchEvery;
    auto next_trim = Clock::now() + kTrimEvery;
    while (!stop_requested()) {
        loop.serve_until(std::min(next_tick, next_watch), session);
        auto now = Clock::now();
        // Every tick that is due runs, so that a request that took long
        // (a step of many updates) leaves the rate of updates as it was.
        if (now - next_tick > kMostCatchUp) next_tick = now;  // fell far behind: start afresh
        while (now >= next_tick) {
            session.tick();
            next_tick += period;
        }
        if (now >= next_watch) {
            session.watch_files();
            next_watch = now + kWatchEvery;
        }
        if (now >= next_trim) {
            release_free_memory();
            next_trim = now + kTrimEvery;
        }
        loop.publish(session.revision());
    }

    std::printf("gaugehost serve: stopping\n");
    std::fflush(stdout);
    loop.close();
    network.stop();
    network_thread.join();
    close_socket(listener);
    std::printf("gaugehost serve: stopped\n");
    return 0;
}

}  // namespace gh
