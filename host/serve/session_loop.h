// The session's thread in the live preview's server: the work the network
// thread hands it (each request's handling), run in rounds between the
// real-time ticks, and what it publishes after each round (serve/stream.h).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <iterator>
#include <mutex>

#include "os/process.h"
#include "os/sockets.h"
#include "serve/session.h"
#include "serve/stream.h"

namespace gh {

using Clock = std::chrono::steady_clock;

// A round of long requests (steps of many updates) makes way for the tick
// once it runs this far past it.
constexpr auto kLongestRoundPastTick = std::chrono::milliseconds(250);

// Work handed to the session's thread, and the revision it last published.
class SessionLoop {
  public:
    SessionLoop(SocketWaker& waker, StreamHub& hub) : waker_(waker), hub_(hub) {}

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
            publish(session, false);  // at once: a click's frame does not wait for the tick
            if (Clock::now() >= until || session.early_tick_wanted()) return;
        }
    }

    // What the session shows now, to the waiting requests and the streams.
    // `update`: after the session's updates (the state goes out with them).
    void publish(Session& session, bool update = true) {
        hub_.publish(session, update);
        if (revision_.exchange(session.revision()) != session.revision()) waker_.wake();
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
    StreamHub& hub_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::atomic<uint64_t> revision_{0};
    bool closed_ = false;
};


// Runs the session in real time on this thread until a stop is asked for:
// kUpdatesPerSecond ticks a second (taken early where the session asks, for
// pointer input, edits and a linked simulator's values, at most one period
// ahead of their times), the watch of its files every second, and the work
// `loop` is handed between them.
void run_in_real_time(Session& session, SessionLoop& loop);

}  // namespace gh
