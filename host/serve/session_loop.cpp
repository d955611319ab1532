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
        auto until = std::min(next_tick, next_watch);
        // An update wanted early waits only until the rule below lets it run.
        if (session.early_tick_wanted()) until = std::min(until, next_tick - period);
        loop.serve_until(until, session);
        auto now = Clock::now();
        // Every tick that is due runs, so that a request that took long
        // (a step of many updates) leaves the rate of updates as it was.
        if (now - next_tick > kMostCatchUp) next_tick = now;  // fell far behind: start afresh
        // Pointer input that changed a variable, an edit, or new values from
        // a linked simulator: the tick that is due next runs now, and the
        // one after it at its own time, so that the rate of updates stays as
        // it is. The ticks run at most one period ahead of their times: a
        // change that comes while they are is kept for the moment they are
        // not, so it shows within one period, and never later.
        const bool early = session.early_tick_wanted() && next_tick - now <= period;
        if (early || now >= next_tick) session.take_early_tick();  // the tick shows it
        bool ticked = false;  // the state goes out once per update
        if (early) {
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
