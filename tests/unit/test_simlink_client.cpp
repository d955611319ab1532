// The link against a scripted simulator in the test process, on a loopback
// port: open, definitions, data in the host's units, the title, events,
// exceptions reported once, and a link lost and found again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "sim_peer.h"
#include "simlink/protocol.h"
#include "sim/sim_state.h"
#include "simlink/sim_link.h"

namespace {

using namespace gh::simlink;
using namespace simpeer;

// Host tokens that the options below tie to the datums. kB and kC take the same datum through
// different conversions, so a value stored under the wrong token shows.
constexpr int kA = 101, kB = 102, kC = 103;
// The one event with a mapping in these options; 0x10002 stands for an unmapped event further
// down.
constexpr uint32_t kEventLights = 0x10001;

// Options that point the link at the peer's own port. Retries wait from 20 to 80 ms, and a peer
// that is silent for 600 ms counts as lost, so a test that lasts longer than that has to send
// heartbeats.
gh::SimLinkOptions options_for(const ScriptedPeer& peer) {
    gh::SimLinkOptions o;
    o.host = "127.0.0.1";
    o.port = peer.port();
    // Two host variables from one datum (B and C), as the clock's parts share the local time.
    o.datums = {{"ALPHA", "feet", {kA}}, {"BETA", "seconds", {kB, kC}}};
    o.events = {{kEventLights, "LANDING_LIGHTS_TOGGLE"}};
    // With the values 10 and 120 that the peer sends, kA reads 20, kB reads 240 and kC reads 120 /
    // 60 = 2.
    o.to_host = [](int token, double v) { return token == kC ? v / 60 : v * 2; };
    o.first_retry_ms = 20;
    o.most_retry_ms = 80;
    o.silence_ms = 600;
    return o;
}

// Answers open; the values once the value request comes, the title once its request does.
Bytes simulator(const Received& r) {
    if (r.call == static_cast<uint32_t>(Call::Open)) return open_reply();
    // The first word of the body is the request id: 1 asks for the values, answered in the order
    // of the datums, and the other request is for the title.
    if (r.call == static_cast<uint32_t>(Call::RequestDataOnSimObject))
        return word_at(r.body.data()) == 1 ? data_reply(1, {10, 120}) : title_reply("Tarvo Trainer");
    // No bytes means no answer; definitions, event mappings and the subscription go unanswered.
    return {};
}

TEST(SimLinkClient, OpensDefinesAndReadsTheUserAircraftInTheHostsUnits) {
    ScriptedPeer peer;
    peer.answer = simulator;
    // Declared after the peer, so it is destroyed first and the peer outlives the link that talks
    // to it.
    gh::SimLink link(options_for(peer));
    std::string error;
    ASSERT_TRUE(link.start(&error)) << error;
    ASSERT_TRUE(link.wait_for_full(5000));
    // The serial records which values the caller has seen. The first call takes them and moves it
    // on, so the second call with the same serial returns false.
    uint64_t serial = 0;
    std::map<int, double> values;
    ASSERT_TRUE(link.take_values(&serial, &values));
    EXPECT_EQ(values, (std::map<int, double>{{kA, 20}, {kB, 240}, {kC, 2}}));
    EXPECT_FALSE(link.take_values(&serial, &values));  // nothing newer
    gh::SourceStatus s = link.status();
    EXPECT_EQ(s.kind, "simulator");
    EXPECT_EQ(s.state, "live");
    EXPECT_EQ(s.title, "Tarvo Trainer");
    EXPECT_EQ(s.address, "127.0.0.1:" + std::to_string(peer.port()));

    // What was asked, in order: open, each datum, the title, both requests,
    // the events and the heartbeat.
    std::vector<Received> got = peer.received();
    // Each message becomes one line of text, so the whole conversation is compared at once. In a
    // definition the name starts after a 4-byte id and the unit 256 bytes later, at 260.
    std::vector<std::string> asked;
    for (const Received& r : got) {
        switch (static_cast<Call>(r.call)) {
            case Call::Open: asked.push_back("open " + r.text(0)); break;
            case Call::AddToDataDefinition: asked.push_back("define " + r.text(4) + " " + r.text(260)); break;
            case Call::RequestDataOnSimObject:
                asked.push_back("request " + std::to_string(word_at(r.body.data() + 12)) + " " +
                                std::to_string(word_at(r.body.data() + 16)));
                break;
            case Call::MapClientEventToSimEvent: asked.push_back("map " + r.text(4)); break;
            case Call::SubscribeToSystemEvent: asked.push_back("subscribe " + r.text(4)); break;
            // A call not expected here still leaves a line, so it breaks the comparison instead of
            // passing unseen.
            default: asked.push_back("call " + std::to_string(r.call));
        }
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"open gaugehost", "define ALPHA feet", "define BETA seconds",
                                               "define TITLE ", "request 3 1", "request 4 1",
                                               "map LANDING_LIGHTS_TOGGLE", "subscribe 1sec"}));
    // Send ids must rise by one without gaps, because an exception names the message it refuses by
    // this id.
    for (size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i].send_id, got[i - 1].send_id + 1);
}

TEST(SimLinkClient, EventsGoToTheSimulatorAndUnmappedOnesAreNotSent) {
    ScriptedPeer peer;
    peer.answer = simulator;
    gh::SimLink link(options_for(peer));
    std::string error;
    ASSERT_TRUE(link.start(&error)) << error;
    ASSERT_TRUE(link.wait_for_full(5000));
    // Refused at once, with false, and nothing goes out: the loop at the end would find the wrong
    // event id if it did.
    EXPECT_FALSE(link.send_event(0x10002, 0));  // no counterpart
    EXPECT_TRUE(link.send_event(kEventLights, 7));
    // The message arrives on the peer's side some time after send_event returns, so the test polls
    // for it.
    ASSERT_TRUE(eventually([&] {
        for (const Received& r : peer.received())
            if (r.call == static_cast<uint32_t>(Call::TransmitClientEvent)) return true;
        return false;
    }));
    for (const Received& r : peer.received()) {
        if (r.call != static_cast<uint32_t>(Call::TransmitClientEvent)) continue;
        // The body starts with the object, the event id and the value, one 4-byte word each.
        EXPECT_EQ(word_at(r.body.data()), kObjectUser);
        EXPECT_EQ(word_at(r.body.data() + 4), kEventLights);
        EXPECT_EQ(word_at(r.body.data() + 8), 7u);
    }
}

TEST(SimLinkClient, AnExceptionIsReportedOnceWithWhatItNames) {
    ScriptedPeer peer;
    uint32_t beta_send_id = 0;
    // Refuses the definition of BETA by its own send id, which is how the link can tell which
    // variable the exception is about. The rest is answered as usual, except that the values carry
    // one number.
    peer.answer = [&](const Received& r) {
        if (r.call == static_cast<uint32_t>(Call::AddToDataDefinition) && r.text(4) == "BETA") {
            beta_send_id = r.send_id;
            // Twice: the second is not reported again.
            return exception_reply(7, r.send_id) + exception_reply(7, r.send_id);
        }
        // BETA refused: the values carry ALPHA alone.
        if (r.call == static_cast<uint32_t>(Call::RequestDataOnSimObject))
            return word_at(r.body.data()) == 1 ? data_reply(1, {5}) : title_reply("T");
        return simulator(r);
    };
    // The mutex and the list are declared before the link, so they still exist if it reports while
    // shutting down. The lock allows for a report from another thread.
    std::mutex mutex;
    std::vector<std::string> reports;
    gh::SimLinkOptions o = options_for(peer);
    o.report = [&](const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        reports.push_back(text);
    };
    gh::SimLink link(o);
    std::string error;
    ASSERT_TRUE(link.start(&error)) << error;
    ASSERT_TRUE(link.wait_for_full(5000));
    uint64_t serial = 0;
    std::map<int, double> values;
    ASSERT_TRUE(link.take_values(&serial, &values));
    // The single value 5 goes to ALPHA and reads 10. kB and kC are absent, not 0, since their
    // datum was refused.
    EXPECT_EQ(values, (std::map<int, double>{{kA, 10}}));
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "the simulator refused the variable BETA (seconds): name unrecognized (exception 7), at its field 1");
    EXPECT_NE(beta_send_id, 0u);
}

// One way to lose the link: lose acts on the peer, and why is the exact problem text the status
// must then show.
struct LossCase {
    const char* id;
    std::function<void(ScriptedPeer&)> lose;
    const char* why;
};

TEST(SimLinkClient, ALostLinkIsTriedAgainAndKeepsTheLastValues) {
    // Words are little-endian, so FF FF FF 7F announces a length of 2147483647. The unknown type
    // is a well-formed message of three words: 12 bytes long, then 4, then type 200. The silent
    // case does nothing and relies on the heartbeats staying away.
    const LossCase cases[] = {
        {"closed", [](ScriptedPeer& p) { p.drop(); }, "the simulator closed the connection"},
        {"quit", [](ScriptedPeer& p) { p.send(reply(Reply::Quit, {})); }, "the simulator quit"},
        {"oversized", [](ScriptedPeer& p) { p.send(Bytes{0xFF, 0xFF, 0xFF, 0x7F}); },
         "the simulator sent a message of 2147483647 bytes, past the limit of 65536"},
        {"unknown type", [](ScriptedPeer& p) { p.send(Bytes{12, 0, 0, 0, 4, 0, 0, 0, 200, 0, 0, 0}); },
         "the simulator sent a reply of unknown type 200"},
        {"silent", [](ScriptedPeer&) {}, "the simulator went silent (no heartbeat for 0.6 s)"},
    };
    for (const LossCase& c : cases) {
        ScriptedPeer peer;
        peer.answer = simulator;
        gh::SimLink link(options_for(peer));
        std::string error;
        ASSERT_TRUE(link.start(&error)) << error;
        ASSERT_TRUE(link.wait_for_full(5000)) << c.id;
        // Heartbeats keep a quiet link alive, but for the silent case.
        std::atomic<bool> beating{std::string(c.id) != "silent"};
        std::atomic<bool> done{false};
        // From here to the join the checks are EXPECT: an ASSERT would return with the thread
        // still joinable, and its destructor would end the process.
        std::thread heart([&] {
            while (!done) {
                if (beating) {
                    Bytes body;
                    for (uint32_t v : {kUnused, gh::kHeartbeatClientEvent, 0u}) put(body, v);
                    peer.send(reply(Reply::Event, body));
                }
                // A beat every 100 ms stays well inside the 600 ms limit, so the other cases are
                // lost for their own reason and not for silence.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        // Must come before the loss. The first retry follows after about 20 ms, and a link that
        // got through at once could be live again before the test sees it lost.
        peer.refuse_connections(true);
        c.lose(peer);
        EXPECT_TRUE(eventually([&] { return link.status().state != "live"; })) << c.id;
        EXPECT_TRUE(eventually([&] { return link.status().state == "lost"; })) << c.id;
        gh::SourceStatus s = link.status();
        EXPECT_EQ(s.problem, c.why) << c.id;
        EXPECT_GT(s.lost_since, 0) << c.id;
        EXPECT_EQ(s.title, "Tarvo Trainer") << c.id;  // kept
        uint64_t serial = 0;
        std::map<int, double> values;
        EXPECT_TRUE(link.take_values(&serial, &values));
        // The last values outlive the connection: 10 * 2 = 20 is still there while the peer
        // refuses connections.
        EXPECT_EQ(values.at(kA), 20) << c.id;
        // Back: connected and live again, without a restart.
        peer.refuse_connections(false);
        // A count of 2 shows that this is a new connection made by the same link object, not the
        // old one still reported as live.
        EXPECT_TRUE(eventually([&] { return link.connections() == 2 && link.status().state == "live"; })) << c.id;
        done = true;
        heart.join();
    }
}

TEST(SimLinkClient, TheMappingRowsBecomeOneDatumPerSimulatorVariable) {
    // The clock's three variables share the local time: one datum fills all.
    std::map<std::string, std::vector<int>> tokens;
    for (const gh::LinkDatum& d : gh::mapped_datums()) {
        // The key joins name and unit, and emplace reports false for one already present, so two
        // datums for the same variable and unit fail here.
        EXPECT_TRUE(tokens.emplace(d.name + " / " + d.unit, d.tokens).second) << d.name << " twice";
        for (int t : d.tokens) EXPECT_EQ(gh::find_variable(t)->sim_name, d.name);
    }
    EXPECT_EQ(tokens.at("LOCAL TIME / seconds"), (std::vector<int>{kVarClockHours, kVarClockMinutes, kVarClockSeconds}));
    // Counts the mapped rows and the tokens that the datums fill. Equal totals show that grouping
    // the rows has not dropped one.
    size_t mapped = 0;
    for (const gh::HostVariable& v : gh::host_variables()) mapped += !v.sim_name.empty();
    size_t filled = 0;
    for (const auto& [name, t] : tokens) filled += t.size();
    EXPECT_EQ(filled, mapped);
    // The heartbeat's client event is no host event's.
    for (const gh::EventRow& e : gh::event_table()) EXPECT_NE(e.id, gh::kHeartbeatClientEvent) << e.name;
    for (const gh::LinkEvent& e : gh::mapped_events()) EXPECT_EQ(gh::find_event(e.id)->sim_event, e.sim_event);
}

TEST(SimLinkClient, TheAddressIsHostColonPort) {
    // A null host marks text that must be refused. Ports run from 1 to 65535, and the brackets
    // around an IPv6 address are taken off, so [::1]:500 gives the host ::1.
    struct Case {
        const char* text;
        const char* host;
        int port;
    } cases[] = {
        {"127.0.0.1:500", "127.0.0.1", 500},
        {"localhost:65535", "localhost", 65535},
        {"[::1]:500", "::1", 500},
        {"127.0.0.1", nullptr, 0},
        {"127.0.0.1:0", nullptr, 0},
        {"127.0.0.1:65536", nullptr, 0},
        {":500", nullptr, 0},
        {"host:", nullptr, 0},
        {"host:5x", nullptr, 0},
    };
    for (const Case& c : cases) {
        std::string host, error;
        int port = 0;
        bool ok = gh::parse_sim_address(c.text, &host, &port, &error);
        EXPECT_EQ(ok, c.host != nullptr) << c.text;
        if (c.host) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        } else {
            // The message must quote the refused text, so that the user can see which address was
            // meant.
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
        }
    }
}

}  // namespace
