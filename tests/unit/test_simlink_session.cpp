// The live preview linked to a scripted simulator: the gauges read its
// aircraft, a click on the landing light switch sends its event and the
// simulator's answer flips the switch, and a lost link comes back without a
// restart of the session.
#include <gtest/gtest.h>

#include <map>

#include "serve/session.h"
#include "sim/sim_state.h"
#include "sim_peer.h"
#include "simlink/sim_link.h"
#include "test_support.h"

namespace {

using namespace simpeer;

// The simulator's aircraft: a value per datum name, sent in the link's order.
struct Aircraft {
    std::mutex mutex;
    std::map<std::string, double> values = {{"LIGHT LANDING", 0}, {"FUEL TANK LEFT MAIN QUANTITY", 20},
                                            {"LOCAL TIME", 3723}};
    std::vector<uint32_t> events;
    Bytes data() {
        std::vector<double> v;
        for (const gh::LinkDatum& d : gh::mapped_datums()) v.push_back(values.count(d.name) ? values[d.name] : 0);
        return data_reply(1, v);
    }
    Bytes answer(const Received& r) {
        std::lock_guard<std::mutex> lock(mutex);
        switch (static_cast<Call>(r.call)) {
            case Call::Open: return open_reply();
            case Call::RequestDataOnSimObject: return word_at(r.body.data()) == 1 ? data() : title_reply("Tarvo Trainer");
            case Call::TransmitClientEvent:
                events.push_back(word_at(r.body.data() + 4));
                if (events.back() == kEventLandingLightsToggle) {
                    values["LIGHT LANDING"] = 1 - values["LIGHT LANDING"];
                    return data();
                }
                return {};
            default: return {};
        }
    }
};

TEST(SimLinkSession, ThePreviewFliesTheLinkedSimulator) {
    Aircraft aircraft;
    ScriptedPeer peer;
    peer.answer = [&](const Received& r) { return aircraft.answer(r); };
    gh::SimLinkOptions o = gh::mapped_link_options("127.0.0.1", peer.port(), kDefaultProtocol);
    o.first_retry_ms = 20;
    o.most_retry_ms = 80;
    gh::SimLink link(o);
    std::string error;
    ASSERT_TRUE(link.start(&error)) << error;

    gh::Session session(std::string(TARVO_SOURCE_DIR) + "/panels/tarvo/panel.cfg", {gauge_dir()});
    ASSERT_TRUE(session.open(&error)) << error;
    session.link_simulator(link);
    ASSERT_TRUE(link.wait_for_full(5000));
    session.tick();
    // What the gauges read.
    auto var = [&](int token) { return session.panel()->source().get(token); };
    auto link_state = [&] { return session.live().find("link")->find("state")->as_string(); };
    EXPECT_EQ(link_state(), "live");
    EXPECT_EQ(session.live().find("link")->find("title")->as_string(), "Tarvo Trainer");
    EXPECT_EQ(var(kVarLeftTankFuelGal), 20);
    EXPECT_EQ(var(kVarLandingLight), 0);
    EXPECT_EQ(var(kVarClockHours), 1);
    EXPECT_EQ(var(kVarClockMinutes), 2);
    EXPECT_EQ(var(kVarClockSeconds), 3);

    // A click in the middle of the switch.
    int x = -1, y = -1;
    for (const gh::Json& g : session.description().find("gauges")->items())
        if (g.find("name")->as_string() == "Tarvo5!SWland") {
            const gh::Json& box = *g.find("box");
            x = static_cast<int>(box[0].as_int() + box[2].as_int() / 2);
            y = static_cast<int>(box[1].as_int() + box[3].as_int() / 2);
        }
    ASSERT_GE(x, 0);
    session.pointer(x, y, gh::PointerAction::Press);
    session.pointer(x, y, gh::PointerAction::Release);
    ASSERT_TRUE(eventually([&] {
        session.tick();
        return var(kVarLandingLight) == 1;
    }));
    {
        std::lock_guard<std::mutex> lock(aircraft.mutex);
        EXPECT_EQ(aircraft.events, std::vector<uint32_t>{kEventLandingLightsToggle});
    }
    EXPECT_EQ((*session.live().find("events"))[0].find("effect")->as_string(),
              "sent to the simulator as LANDING_LIGHTS_TOGGLE");

    // Lost: the page says so and the gauges keep the last values; then live again.
    peer.refuse_connections(true);
    peer.drop();
    ASSERT_TRUE(eventually([&] { return link_state() == "lost"; }));
    EXPECT_FALSE(session.live().find("link")->find("lost_since")->is_null());
    session.tick();
    EXPECT_EQ(var(kVarLandingLight), 1);
    peer.refuse_connections(false);
    EXPECT_TRUE(eventually([&] { return link_state() == "live"; }));
    EXPECT_EQ(link.connections(), 2u);
}

}  // namespace
