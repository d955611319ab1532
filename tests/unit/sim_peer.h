// A scripted simulator for the link's tests: replies as the simulator
// sends them, and a peer on a loopback port that hands each request it
// receives to the test's script.
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "os/sockets.h"
#include "simlink/protocol.h"

namespace simpeer {

using namespace gh::simlink;
using Bytes = std::vector<uint8_t>;

// Low byte first whatever the host's byte order: 0x0409 becomes 09 04 00 00.
inline void put(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The double's bits are copied into an integer first, because shifts work only on integers.
inline void put_real(Bytes& b, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof v);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}
// The leading size word counts the header as well as the body, so a reader can find where the next
// reply starts.
inline Bytes reply(Reply type, const Bytes& body) {
    Bytes b;
    put(b, static_cast<uint32_t>(kReplyHeaderBytes + body.size()));
    put(b, kDefaultProtocol);
    put(b, static_cast<uint32_t>(type));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Bytes open_reply() { return reply(Reply::Open, Bytes(kOpenBodyBytes, 0)); }
// Seven words come before the values, the last of them the value count: two values make a body of
// 28 + 16 = 44 bytes.
inline Bytes data_reply(uint32_t request, const std::vector<double>& values) {
    Bytes body;
    for (uint32_t v : {request, 0u, request, 1u, 1u, 1u, static_cast<uint32_t>(values.size())}) put(body, v);
    for (double v : values) put_real(body, v);
    return reply(Reply::SimObjectData, body);
}
// The text field has a fixed width, padded with zeros; the title must not be longer than
// kString256Bytes, as the copy takes its whole length.
inline Bytes title_reply(const std::string& title) {
    Bytes body;
    for (uint32_t v : {2u, 0u, 2u, 1u, 1u, 1u, 1u}) put(body, v);
    Bytes text(kString256Bytes, 0);
    std::memcpy(text.data(), title.data(), title.size());
    body.insert(body.end(), text.begin(), text.end());
    return reply(Reply::SimObjectData, body);
}
inline Bytes exception_reply(uint32_t code, uint32_t send_id) {
    Bytes body;
    for (uint32_t v : {code, send_id, 1u}) put(body, v);
    return reply(Reply::Exception, body);
}

// A request the peer received.
struct Received {
    // The call number is kept with kRequestMark already cleared.
    uint32_t call, send_id;
    Bytes body;
    std::string text(size_t at) const { return text_at(body.data() + at, kString256Bytes); }
};

// The simulator's side: listens on 127.0.0.1, takes one connection at a
// time, hands each whole request to `answer` (which returns what to send
// back) and sends what a test pushes.
class ScriptedPeer {
  public:
    // Runs on the peer's thread, which reads it without the lock, so set it before a client
    // connects. Left empty, requests are recorded but get no reply.
    std::function<Bytes(const Received&)> answer;

    // Port 0 lets the system pick a free port, reported through port_. The thread starts last
    // because run() uses listener_ at once.
    ScriptedPeer() {
        std::string error;
        bool in_use = false;
        EXPECT_TRUE(gh::start_sockets(&error));
        listener_ = gh::listen_on("127.0.0.1", 0, &port_, &in_use, &error);
        EXPECT_NE(listener_, gh::kNoSocket) << error;
        thread_ = std::thread([this] { run(); });
    }
    // The thread must end before the listener closes, since run() waits on it.
    ~ScriptedPeer() {
        stop_ = true;
        thread_.join();
        gh::close_socket(listener_);
    }
    int port() const { return port_; }
    // Only queues the bytes; run() sends them. With no client connected they stay in out_ for the
    // next one.
    void send(const Bytes& b) {
        std::lock_guard<std::mutex> lock(mutex_);
        out_.insert(out_.end(), b.begin(), b.end());
    }
    // Without a connection the flag stays set, and the next one accepted is closed.
    void drop() { drop_ = true; }
    void refuse_connections(bool on) { refusing_ = on; }
    std::vector<Received> received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    int accepted() const { return accepted_; }

  private:
    void run() {
        gh::Socket s = gh::kNoSocket;
        Bytes in;
        while (!stop_) {
            if (drop_ && s != gh::kNoSocket) {
                gh::close_socket(s);
                s = gh::kNoSocket;
                drop_ = false;
            }
            std::vector<gh::SocketWatch> w = {{listener_, true}};
            if (s != gh::kNoSocket) w.push_back({s, true});
            // The short timeout lets the loop notice stop_, drop_ and newly queued bytes while the
            // sockets are quiet.
            gh::wait_for_sockets(w, 10);
            if (w[0].readable && !refusing_) {
                bool local = false;
                gh::Socket c = gh::accept_connection(listener_, &local);
                if (c != gh::kNoSocket) {
                    // A new client replaces the old one, and half a request left from the old
                    // stream must not be joined to the new.
                    gh::close_socket(s);
                    s = c;
                    in.clear();
                    ++accepted_;
                }
            }
            if (s == gh::kNoSocket) continue;
            char chunk[4096];
            long n = gh::receive_some(s, chunk, sizeof chunk);
            if (n == 0 || n == gh::kSocketFailed) {
                gh::close_socket(s);
                s = gh::kNoSocket;
                continue;
            }
            if (n > 0) in.insert(in.end(), chunk, chunk + n);
            // A read may end inside a request or hold several: with 40 bytes in hand and a size
            // word of 24, one is taken and 16 wait.
            while (in.size() >= kRequestHeaderBytes && in.size() >= word_at(in.data())) {
                uint32_t size = word_at(in.data());
                Received r{word_at(in.data() + 8) & ~kRequestMark, word_at(in.data() + 12),
                           Bytes(in.begin() + kRequestHeaderBytes, in.begin() + size)};
                in.erase(in.begin(), in.begin() + size);
                // Called before the lock is taken, so the script may itself call send() or
                // received(), which lock the same mutex.
                Bytes back = answer ? answer(r) : Bytes();
                std::lock_guard<std::mutex> lock(mutex_);
                // Recorded and answered under one lock: once a test sees the request, its reply is
                // already queued ahead of later send() calls.
                received_.push_back(r);
                out_.insert(out_.end(), back.begin(), back.end());
            }
            std::lock_guard<std::mutex> lock(mutex_);
            while (!out_.empty()) {
                long sent = gh::send_some(s, reinterpret_cast<const char*>(out_.data()), out_.size());
                // What the socket did not take stays queued for the next turn.
                if (sent <= 0) break;
                out_.erase(out_.begin(), out_.begin() + sent);
            }
        }
        gh::close_socket(s);
    }

    gh::Socket listener_ = gh::kNoSocket;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false}, drop_{false}, refusing_{false};
    std::atomic<int> accepted_{0};
    mutable std::mutex mutex_;
    Bytes out_;
    std::vector<Received> received_;
};

// Waits up to five seconds for `done`.
inline bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, as the loop ends with a sleep.
    return done();
}

}  // namespace simpeer
