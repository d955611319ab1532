// A few threads kept for the drawing of frames: one job run over many items (the gauges that
// changed), the calling thread taking part. Which thread draws an item does not matter to the
// pixels: every item's work touches only its own buffers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace gh {

class Workers {
  public:
    // helpers: the threads besides the caller's; 0 runs everything on the caller's.
    explicit Workers(unsigned helpers);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Calls job(i) for every i in [0, count) and returns when all have returned.
    template <typename Job>
    void run(size_t count, const Job& job) {
        run(count, [](const void* context, size_t i) { (*static_cast<const Job*>(context))(i); }, &job);
    }

    // The workers every panel's drawing shares: as many helpers as this machine has cores
    // besides the caller's, at most 7. Made on first use and kept for the whole run (never
    // destroyed: its threads end with the process).
    static Workers& shared();

  private:
    using Call = void (*)(const void* context, size_t item);
    void run(size_t count, Call call, const void* context);
    void serve();
    // Takes and does items of run `round` while there are any.
    void take_items(uint32_t round, Call call, const void* context, size_t count);

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    // The current run, set under the mutex. A helper that wakes late, when its run is over or
    // another has begun, can take nothing: items are taken from `next_`, which holds the run's
    // number beside the next item's index.
    Call call_ = nullptr;
    const void* context_ = nullptr;
    size_t count_ = 0;
    uint32_t round_ = 0;
    bool stop_ = false;
    std::atomic<uint64_t> next_{0};
    std::atomic<size_t> finished_{0};  // items done in the current run
    std::vector<std::thread> threads_;
};

}  // namespace gh
