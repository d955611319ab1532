#include "serve/session_loop.h"

namespace gh {
namespace {

constexpr auto kMostCatchUp = std::chrono::seconds(5);  // of ticks missed; beyond (a suspended machine) they are dropped
constexpr auto kWatchEvery = std::chrono::seconds(1);
constexpr auto kTrimEvery = std::chrono::seconds(10);

}  // namespace

void run_in_real_time(Session& session, SessionLoop& loop) {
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
        // Pointer input that changed a variable, or an edit: the tick that is due next
        // runs now, and the one after it at its own time, so that the rate
        // of updates stays as it is. Only one tick is ever taken early.
        bool ticked = false;  // the state goes out once per update
        if (session.take_early_tick() && next_tick - now <= period) {
            session.tick();
            next_tick += period;
            ticked = true;
        }
        while (now >= next_tick) {
            session.tick();
            next_tick += period;
            ticked = true;
        }
        if (now >= next_watch) {
            session.watch_files();
            next_watch = now + kWatchEvery;
        }
        if (now >= next_trim) {
            release_free_memory();
            next_trim = now + kTrimEvery;
        }
        loop.publish(session, ticked);
    }
}

}  // namespace gh
