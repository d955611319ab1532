// The panel against a source of its own: a stand-in that serves fixed
// variables and records the events sent shows that the gauges read, and the
// mouse and the modules send, through the source alone, never the model.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

#include "panel/panel.h"
#include "sim/sim_source.h"
#include "test_support.h"

namespace {

class FakeSource : public gh::SimSource {
  public:
    double get(int token) const override {
        auto it = variables.find(token);
        return it == variables.end() ? 0.0 : it->second;
    }
    const gh::EventRecord& perform(uint32_t id, int32_t value) override {
        sent.push_back({id, value, "recorded"});
        return sent.back();
    }
    const std::set<int>& failures() const override { return failed_keys; }
    int selection() const override { return 0; }
    void tick() override { ++ticks; }

    std::map<int, double> variables;
    std::set<int> failed_keys;
    std::deque<gh::EventRecord> sent;  // a deque: perform hands back a reference into it
    int ticks = 0;
};

const gh::ElementState* first_of_kind(const gh::GaugeInstance& g, ENUM kind) {
    for (const gh::ElementState& s : g.elements)
        if (s.element->element_type == kind) return &s;
    return nullptr;
}

int hidden_elements(const gh::GaugeInstance& g) {
    int n = 0;
    for (const gh::ElementState& s : g.elements) n += s.failure_action == FAIL_ACTION_NO_DRAW;
    return n;
}

TEST(SimSource, ThePanelReadsAndSendsThroughTheSourceAlone) {
    gh::Panel panel;
    panel.add_gauge_dir(gauge_dir());
    std::string error;
    gh::PanelWindowConfig window;
    window.size_mm_x = 400;
    window.size_mm_y = 400;
    ASSERT_EQ(panel.add_window(window, &error), 0) << error;
    gh::GaugeInstance* land = panel.place(0, {0, 1, "Tarvo5", "SWland", 0, 0, {}, {}, ""}, "t:1", &error);
    gh::GaugeInstance* throttle = panel.place(0, {1, 2, "Tarvo5", "Acelerador", 100, 0, {}, {}, ""}, "t:2", &error);
    gh::GaugeInstance* clock = panel.place(0, {2, 3, "Tarvo5", "Clock", 200, 0, {}, {}, ""}, "t:3", &error);
    ASSERT_TRUE(land && throttle && clock) << error;

    FakeSource fake;
    fake.variables = {{kVarLandingLight, 1}, {kVarThrottleLever, kLeverFull}};
    fake.failed_keys = {FAIL_SYSTEM_ELECTRICAL_PANELS};  // the clock's face goes dark
    panel.set_source(&fake);
    const gh::SimState model_before = panel.sim();
    ASSERT_EQ(model_before.get(kVarLandingLight), 0);  // the model would show the switch off

    panel.update();
    EXPECT_EQ(fake.ticks, 1);
    const gh::ElementState* lamp = first_of_kind(*land, ELEMENT_TYPE_ICON);
    const gh::ElementState* knob = first_of_kind(*throttle, ELEMENT_TYPE_SLIDER);
    ASSERT_TRUE(lamp && knob);
    EXPECT_EQ(lamp->icon_state, 1);
    EXPECT_EQ(knob->value, kLeverFull);
    EXPECT_EQ(hidden_elements(*clock), 2);  // both of its texts

    // The switch's box sends its event from the host; the lever's mouse
    // function sends its own through the service table.
    panel.click(*land, 30, 30);
    panel.click(*throttle, 30, 15);  // the top row of the lever area: full
    ASSERT_EQ(fake.sent.size(), 2u);
    EXPECT_EQ(fake.sent[0].id, static_cast<uint32_t>(kEventLandingLightsToggle));
    EXPECT_EQ(fake.sent[1].id, static_cast<uint32_t>(kEventThrottleSet));
    EXPECT_EQ(fake.sent[1].value, kLeverFull);

    // The model saw none of it.
    EXPECT_TRUE(panel.sim().event_log().empty());
    EXPECT_EQ(panel.sim().variables(), model_before.variables());
    EXPECT_EQ(panel.sim().clock_ticks(), model_before.clock_ticks());

    // Without a source of its own the panel reads the model again.
    panel.set_source(nullptr);
    EXPECT_EQ(&panel.source(), static_cast<gh::SimSource*>(&panel.sim()));
    panel.update();
    EXPECT_EQ(lamp->icon_state, 0);
    EXPECT_EQ(hidden_elements(*clock), 0);
}

}  // namespace
