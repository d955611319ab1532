/*
 * Runs one job over a range of item indexes on the calling thread and a set of waiting helper
 * threads. A run is published under the mutex with a new round number; then the caller and the
 * helpers claim indexes from one atomic until none is left. The caller sleeps until the number of
 * finished items reaches the total. The run fields describe a single job, so runs on one object
 * must follow one another, not overlap.
 */
#include "draw/workers.h"

#include <algorithm>

namespace gh {

Workers::Workers(unsigned helpers) {
    for (unsigned i = 0; i < helpers; ++i) threads_.emplace_back([this] { serve(); });
}

Workers::~Workers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

Workers& Workers::shared() {
    static Workers* const workers = [] {
        const unsigned cores = std::thread::hardware_concurrency();
        return new Workers(cores > 1 ? std::min(cores - 1, 7u) : 0u);
    }();
    return *workers;
}

void Workers::take_items(uint32_t round, Call call, const void* context, size_t count) {
    uint64_t next = next_.load();
    for (;;) {
        // The low 32 bits are the index and the high 32 the round: item 5 of round 3 is
        // 0x300000005.
        const size_t index = static_cast<size_t>(next & 0xFFFFFFFFu);
        if (static_cast<uint32_t>(next >> 32) != round || index >= count) return;
        if (!next_.compare_exchange_weak(next, next + 1)) continue;  // next is reloaded
        call(context, index);
        if (finished_.fetch_add(1) + 1 == count) {
            // Taking the mutex keeps this notice from falling between the caller's test of
            // finished_ and its sleep, which would leave it waiting.
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_all();
        }
        next = next_.load();
    }
}

void Workers::serve() {
    uint32_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || round_ != seen; });
        if (stop_) return;
        seen = round_;
        const Call call = call_;
        const void* const context = context_;
        const size_t count = count_;
        lock.unlock();
        take_items(seen, call, context, count);
        lock.lock();
    }
}

void Workers::run(size_t count, Call call, const void* context) {
    if (threads_.empty() || count < 2) {
        for (size_t i = 0; i < count; ++i) call(context, i);
        return;
    }
    uint32_t round = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        round = ++round_;
        call_ = call;
        context_ = context;
        count_ = count;
        finished_ = 0;
        next_ = static_cast<uint64_t>(round) << 32;
    }
    wake_.notify_all();
    take_items(round, call, context, count);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return finished_.load() == count; });
}

}  // namespace gh
