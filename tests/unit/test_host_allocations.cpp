// What runs at every simulator update allocates nothing once it is warm: an update of every
// gauge, and a frame drawn from the panel's cached layers. Counted by replacing the global
// operator new of this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "cli/panel_options.h"
#include "draw/render.h"
#include "panel/panel.h"
#include "panel/panel_file.h"
#include "test_support.h"
#include "describe/describe.h"

// The replacements below pair malloc with free throughout; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return ::operator new(size, nothrow); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::unique_ptr<gh::Panel> default_panel() {
    auto panel = load_default_panel();
    return panel;
}

// Allocations made by f.
template <typename F>
long allocations_of(F&& f) {
    allocations = 0;
    counting = true;
    f();
    counting = false;
    return allocations.load();
}

// One step of a changing flight: needles, a switch, a lever and the voltmeter's text move.
void step(gh::Panel& panel, int i) {
    panel.sim().set(kVarLeftTankFuelGal, 10 + i % 2 * 20);
    panel.sim().set(kVarSuctionInHg, 3 + i % 3);
    panel.sim().set(kVarLandingLight, i % 2);
    panel.sim().set(kVarThrottleLever, i % 2 ? 16383 : 0);
    panel.sim().set(kVarBusVolts, 27.5 + i % 2);
    panel.update();
}

TEST(HostAllocations, AnUpdateAllocatesNothing) {
    auto panel = default_panel();
    for (int i = 0; i < 4; ++i) step(*panel, i);
    // Two simulated seconds: the clock's text changes too.
    EXPECT_EQ(allocations_of([&] {
                  for (int i = 0; i < 2 * gh::kUpdatesPerSecond; ++i) step(*panel, i);
              }),
              0);
}

TEST(HostAllocations, AFrameFromWarmLayersAllocatesNothing) {
    auto panel = default_panel();
    // The steps are the only change, so the warm-up frames meet every one.
    panel->sim().freeze();
    const gh::RenderOptions options = gh::render_options_for(*panel, false);
    for (int i = 0; i < 6; ++i) {
        step(*panel, i);
        gh::screen_frame(*panel, options);
    }
    EXPECT_EQ(allocations_of([&] {
                  for (int i = 0; i < 6; ++i) {
                      step(*panel, i);
                      gh::screen_frame(*panel, options);
                  }
              }),
              0);
    EXPECT_EQ(allocations_of([&] { gh::screen_frame(*panel, options); }), 0);  // nothing changed
    // A copy of the frame of its own is what a caller pays for: the count sees it.
    EXPECT_GT(allocations_of([&] { gh::render_screen(*panel, options); }), 0);
}

}  // namespace
