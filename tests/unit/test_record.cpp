// A session of the live preview recorded through its API, then replayed by
// the scenario runner on a fresh host: the same actions, the same state and
// the same picture; Mark's expectations hold there and fail on a changed
// panel. Under Wine this runs the shipped .gau files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/json.h"
#include "scenario/recorder.h"
#include "scenario/scenario.h"
#include "serve/api.h"
#include "serve/session.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The path comes from a macro set at compile time, so the panel is found without regard to the
// working folder. It is the project's own file: a test that edits the panel must ask for a copy.
const std::string kPanel = std::string(TARVO_SOURCE_DIR) + "/panels/tarvo/panel.cfg";

// What every gauge shows, without how many updates each has had (a fresh
// host counts its own).
std::string without_update_counts(const std::string& state) {
    // getline drops the line break and the loop puts it back, so the result ends in a line break
    // even if the input did not. Filtering by whole lines needs the indented form of the JSON,
    // where the counter stands on a line of its own; in a compact dump the filter would throw away
    // its neighbours too.
    std::istringstream lines(state);
    std::string out;
    for (std::string l; std::getline(lines, l);)
        if (l.find("\"updates\": ") == std::string::npos) out += l + "\n";
    return out;
}

// A session on the project's panel, or on a copy of its folder beside the
// recording.
struct Recording {
    // Members are initialised in the order they are declared: the folder first, then the session
    // that opens a panel in it, then the reference to that session. Reordering them would use a
    // member before it exists.
    fs::path dir;
    std::unique_ptr<gh::Session> live;
    gh::Session& session;
    // Taken once, after the panel is opened. at() computes screen positions from this copy, so it
    // would not follow a gauge that moved later.
    gh::Json description;
    std::vector<std::string> answered;  // the actions the pointer requests answered, in order

    static fs::path folder(const char* name) {
        fs::path dir = fs::path(test_output_folder("recordings")) / name;
        fs::remove_all(dir);
        fs::create_directories(dir);
        return dir;
    }
    static std::string panel_for(const fs::path& dir, bool copy) {
        if (!copy) return kPanel;
        fs::copy(fs::path(kPanel).parent_path(), dir / "panel", fs::copy_options::recursive);
        return (dir / "panel" / "panel.cfg").string();
    }
    explicit Recording(const char* name, bool copy = false)
        : dir(folder(name)),
          live(std::make_unique<gh::Session>(panel_for(dir, copy), std::vector<std::string>{gauge_dir()})),
          session(*live) {
        std::string error;
        EXPECT_TRUE(session.open(&error)) << error;
        description = session.description();
    }

    // Hands the request straight to the API's handler, with no server or socket between. Any
    // status but 200 fails the test, so requests that should be refused must go to handle_api
    // directly.
    gh::ApiReply call(const char* method, const char* path, const std::string& body = "",
                      std::vector<std::pair<std::string, std::string>> query = {}) {
        gh::ApiRequest request;
        request.method = method;
        request.path = path;
        request.query = std::move(query);
        request.content_type = "application/json";
        request.body = body;
        gh::ApiReply reply = gh::handle_api(session, request);
        EXPECT_EQ(reply.status, 200) << method << " " << path << " " << body << ": " << reply.body;
        return reply;
    }
    void post(const char* path, const std::string& body) { call("POST", path, body); }

    // A pixel of a gauge (its middle), on the screen.
    std::pair<int, int> at(const std::string& name, int gx, int gy, int nth = 1) const {
        for (const gh::Json& g : description.find("gauges")->items()) {
            // The count goes down only on a gauge of the right name, since || stops at the first
            // true part. With nth 2, the first match leaves 1 and is skipped; the second leaves 0
            // and is used.
            if (g.find("name")->as_string() != name || --nth > 0) continue;
            const gh::Json& box = *g.find("box");
            const gh::Json& native = *g.find("native");
            // Adding 0.5 aims at the pixel's middle, which is then scaled from the gauge's native
            // size to its box on the screen. With a box at 100 that is 150 wide and a native width
            // of 75, gx 30 gives 100 + 30.5 * 150 / 75 = 161.
            return {static_cast<int>(box[0].as_int() + (gx + 0.5) * box[2].as_double() / native[0].as_double()),
                    static_cast<int>(box[1].as_int() + (gy + 0.5) * box[3].as_double() / native[1].as_double())};
        }
        // A wrong name fails the test but does not stop it; the caller goes on with the corner 0,
        // 0.
        ADD_FAILURE() << "no gauge " << name;
        return {0, 0};
    }
    // Sends a pointer action and appends the texts of the actions it set off to `answered`, which
    // a test can later look for in the replay's transcript.
    void pointer(const char* action, std::pair<int, int> p) {
        gh::ApiReply r = call("POST", "/api/pointer",
                              "{\"x\":" + std::to_string(p.first) + ",\"y\":" + std::to_string(p.second) +
                                  ",\"action\":\"" + action + "\"}");
        // "actions":[{"text":"..."},...]: the texts, in order.
        for (size_t at = 0; (at = r.body.find("{\"text\":\"", at)) != std::string::npos;) {
            // Nine is the length of {"text":" so `at` now stands on the first character of the
            // text. The text is taken up to the next quote, which holds as long as it has no
            // escaped quote in it.
            at += 9;
            size_t end = r.body.find('"', at);
            answered.push_back(r.body.substr(at, end - at));
        }
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) session.tick();
    }

    // The recording, the state the session shows now after it, as a
    // scenario file ready to run.
    std::string save(const std::string& file, const std::string& extra = "") {
        const std::string text = call("GET", "/api/recording.scn", "", {{"folder", dir.string()}}).content() + extra;
        const std::string path = (dir / file).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // What the session shows, as the scenario's `state json` prints it.
    std::string state_now() const {
        const gh::Json state = session.state();
        gh::Json shown = gh::Json::object();
        // The warnings are left out and the other members keep their order, because the result is
        // compared as text with what printed_state() cuts from a transcript. The line break added
        // after the dump is there for the same comparison.
        for (const auto& [key, value] : state.members())
            if (key != "warnings") shown.set(key, value);
        return without_update_counts(shown.dump(2) + "\n");
    }
};

// The status is 0 when the replay's expectations held and 1 when one of them failed; the
// transcript is what the runner printed on the way.
struct Replayed {
    int status = 0;
    std::string transcript;
};

// Uses the same gauge folder as the live session, so both sides load the same modules. Pictures
// that the scenario renders go to `out`.
Replayed run(const std::string& path, const fs::path& out) {
    gh::ScenarioOptions options;
    options.gauge_dirs = {gauge_dir()};
    options.output_dir = out.string();
    Replayed r;
    r.status = gh::run_scenario(path, options, &r.transcript);
    return r;
}

// The `state json` of a transcript: its lines after that command, unindented.
std::string printed_state(const std::string& transcript) {
    // Finds the first such command, so a scenario should print its state once. Without one the
    // result is empty, which can't equal a real state.
    size_t at = transcript.find(": state json\n");
    if (at == std::string::npos) return "";
    std::istringstream lines(transcript.substr(transcript.find('\n', at) + 1));
    std::string out;
    // The block ends at the first line that does not start with three spaces. Just those three are
    // cut off, so the JSON keeps its own indentation: a member printed with five spaces comes out
    // with two.
    for (std::string l; std::getline(lines, l) && l.rfind("   ", 0) == 0;) out += l.substr(3) + "\n";
    return without_update_counts(out);
}

// Gives the `length` characters that follow `before`, fewer if the text ends sooner, and an empty
// string if `before` is missing. Callers that depend on the full length have to check it.
std::string between(const std::string& text, const std::string& before, size_t length) {
    size_t at = text.find(before);
    return at == std::string::npos ? "" : text.substr(at + before.size(), length);
}

// Each of `wanted` in `text`, in their order.
void expect_in_order(const std::string& text, const std::vector<std::string>& wanted) {
    // The search goes on behind the last match, so a text wanted twice must occur twice; other
    // output may stand in between. ASSERT leaves this function only, and the calling test
    // continues.
    size_t from = 0;
    for (const std::string& w : wanted) {
        size_t at = text.find(w, from);
        ASSERT_NE(at, std::string::npos) << "'" << w << "' after offset " << from << " in\n" << text;
        from = at + w.size();
    }
}

TEST(Recording, ASessionRecordedThroughTheApiReplaysToTheSameActionsStateAndPicture) {
    Recording r("api");
    // A state far from a fresh host's before the press: the model has run,
    // a lever is held, a failure is in force, the sub panel is open.
    r.session.step(200);
    r.post("/api/set", R"({"token":"mixture_lever","value":2000})");
    r.post("/api/set", R"({"token":"egt_rankine","value":1500})");
    r.post("/api/release", R"({"token":"egt_rankine"})");
    r.post("/api/fail", R"({"key":"vacuum","on":true})");
    r.post("/api/window", R"({"ident":10001,"open":true})");
    r.post("/api/select", R"({"seq":24})");
    r.ticks(7);  // into the clock's second

    r.post("/api/record", R"({"on":true})");
    r.pointer("press", r.at("Tarvo5!SWland", 30, 40));
    r.ticks(2);
    r.pointer("release", r.at("Tarvo5!SWland", 30, 40));
    // A drag of the throttle, moves faster than the ticks: one per tick goes through.
    r.pointer("press", r.at("Tarvo5!Acelerador", 30, 60));
    for (int y = 55; y >= 5; y -= 5) {
        r.pointer("move", r.at("Tarvo5!Acelerador", 30, y));
        if (y % 15 == 0) r.ticks(1);
    }
    r.pointer("release", r.at("Tarvo5!Acelerador", 30, 5));
    r.post("/api/fail", R"({"key":"electrical_panels","on":true})");
    r.ticks(20);
    r.post("/api/fail", R"({"key":"electrical_panels","on":false})");
    r.post("/api/window", R"({"ident":10001,"open":false})");
    r.post("/api/event", R"({"id":"flaps_down_a_notch"})");
    r.post("/api/set", R"({"token":"turn_rate","value":546})");
    r.post("/api/pause", R"({"on":true})");
    r.post("/api/step", R"({"updates":45})");
    // Held while paused: the clock's minutes repeat on ticks, not updates.
    r.pointer("press", r.at("Tarvo5!Clock", 140, 150));
    r.ticks(gh::kRepeatDelayTicks + 2 * gh::kRepeatEveryTicks);
    r.pointer("release", r.at("Tarvo5!Clock", 140, 150));
    r.post("/api/pause", R"({"on":false})");
    r.post("/api/speed", R"({"factor":2})");
    r.post("/api/night", R"({"on":true})");
    r.post("/api/set", R"({"token":"panel_lights","value":1})");
    r.ticks(30);
    r.post("/api/mark", R"({"gauges":["Acelerador","Clock","Turn"],"tolerance":0.25})");
    r.post("/api/release", R"({"token":"mixture_lever"})");
    r.ticks(25);
    r.post("/api/mark", "{}");
    r.post("/api/record", R"({"on":false})");
    const std::string at_stop = r.state_now();
    r.ticks(5);  // after Stop: not recorded

    const std::string recorded = r.call("GET", "/api/recording.scn").content();
    for (const char* line : {"put egt_rankine ", "set mixture_lever 2000\n", "clock 14 5 20 ", "fail vacuum\n",
                             "window 10001 open\n", "select clock_hours\n", "refresh\n", "press at ", "move to ",
                             "repeat\n", "fail electrical_panels\n", "event flaps_down_a_notch\n",
                             "set turn_rate 546\n", "# paused\n", "update 45\n", "# speed 2x\n", "night on\n",
                             "expect angle Turn needle#1 ", "expect text Clock string#2 \"",
                             "expect var throttle_lever 16383\n", "expect window 10001 hidden\n",
                             "release mixture_lever\n", "render recording.png night  # the preview showed pixel_hash "})
        EXPECT_NE(recorded.find(line), std::string::npos) << line << " in\n" << recorded;

    const std::string path = r.save("api.scn", "state json\n");
    Replayed once = run(path, r.dir);
    EXPECT_EQ(once.status, 0) << once.transcript;
    EXPECT_NE(once.transcript.find("ok ("), std::string::npos);
    // The same picture: the hash the session showed at Stop.
    const std::string hash = between(recorded, "the preview showed pixel_hash ", 16);
    ASSERT_EQ(hash.size(), 16u);
    EXPECT_NE(once.transcript.find("recording.png 1600x1000 pixel_hash " + hash), std::string::npos) << once.transcript;
    // The same actions, in order, and the same state.
    expect_in_order(once.transcript, r.answered);
    EXPECT_EQ(printed_state(once.transcript), at_stop);
    // And so every time.
    EXPECT_EQ(run(path, r.dir).transcript, once.transcript);
}

TEST(Recording, AWindowThatSharesItsIdentIsRecordedByItsSection) {
    // A second sub panel with the first one's ident: the page opens it by
    // its section, and so must the replay (by the ident it would open the first).
    Recording r("twins", true);
    const fs::path cfg = r.dir / "panel" / "panel.cfg";
    std::string text;
    {
        std::ifstream in(cfg, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    text.replace(text.find("window01=Fuel Sub Panel"), 23, "window01=Fuel Sub Panel\nwindow02=Twin");
    text += "\n[Window02]\nsize_mm=300,200\nposition=0\nvisible=0\nident=10001\n";
    std::ofstream(cfg, std::ios::binary) << text;
    gh::Session session(cfg.string(), std::vector<std::string>{gauge_dir()});
    std::string error;
    ASSERT_TRUE(session.open(&error)) << error;
    ASSERT_TRUE(session.messages().empty()) << session.messages()[0];
    ASSERT_TRUE(session.set_recording(true));
    ASSERT_TRUE(session.set_window_section(2, true));
    session.tick();
    ASSERT_TRUE(session.mark({}, 0.5, &error)) << error;
    ASSERT_TRUE(session.set_recording(false));
    const std::string recorded = session.recording_text(r.dir.string());
    for (const char* line : {"window [Window02] open\n", "expect window [Window01] hidden\n",
                             "expect window [Window02] visible\n"})
        EXPECT_NE(recorded.find(line), std::string::npos) << line << " in\n" << recorded;
    const std::string path = (r.dir / "twins.scn").string();
    std::ofstream(path, std::ios::binary) << recorded;
    Replayed replayed = run(path, r.dir);
    EXPECT_EQ(replayed.status, 0) << replayed.transcript;
    const std::string hash = between(recorded, "the preview showed pixel_hash ", 16);
    EXPECT_NE(replayed.transcript.find("pixel_hash " + hash), std::string::npos) << replayed.transcript;
}

TEST(Recording, MarksHoldOnReplayAndFailWhenThePanelIsChanged) {
    Recording r("changed", true);
    r.post("/api/record", R"({"on":true})");
    r.pointer("press", r.at("Tarvo5!SWland", 30, 40));
    r.pointer("release", r.at("Tarvo5!SWland", 30, 40));
    r.pointer("press", r.at("Tarvo5!Mescla", 30, 60));
    r.pointer("move", r.at("Tarvo5!Mescla", 30, 110));
    r.pointer("release", r.at("Tarvo5!Mescla", 30, 110));
    r.session.step(90);
    r.post("/api/mark", R"({"gauges":["SWland","SWtaxi","Mescla","Egt"]})");
    r.post("/api/record", R"({"on":false})");

    // Saved beside the panel's folder, the recording names it relative to itself.
    const std::string text = r.call("GET", "/api/recording.scn", "", {{"folder", r.dir.string()}}).content();
    ASSERT_NE(text.find("panel panel/panel.cfg\n"), std::string::npos) << text;
    const std::string path = (r.dir / "marks.scn").string();
    std::ofstream(path, std::ios::binary) << text;
    Replayed same = run(path, r.dir);
    EXPECT_EQ(same.status, 0) << same.transcript;
    // Downloaded without a folder, it names the panel relative to the panel's
    // own folder (no path of this machine), and replays kept there.
    const std::string downloaded = r.call("GET", "/api/recording.scn").content();
    ASSERT_NE(downloaded.find("panel panel.cfg\n"), std::string::npos) << downloaded;
    EXPECT_EQ(downloaded.find(r.dir.string()), std::string::npos) << downloaded;
    const std::string beside = (r.dir / "panel" / "marks.scn").string();
    std::ofstream(beside, std::ios::binary) << downloaded;
    Replayed kept = run(beside, r.dir);
    EXPECT_EQ(kept.status, 0) << kept.transcript;

    // SWland and SWtaxi change places: the press lands on the taxi light.
    const fs::path cfg_path = r.dir / "panel" / "panel.cfg";
    std::string cfg;
    {
        std::ifstream in(cfg_path, std::ios::binary);
        cfg.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t land = cfg.find("Tarvo5!SWland,"), taxi = cfg.find("Tarvo5!SWtaxi,");
    ASSERT_NE(land, std::string::npos);
    ASSERT_NE(taxi, std::string::npos);
    cfg.replace(land, 14, "Tarvo5!SWtaxi,");
    cfg.replace(taxi, 14, "Tarvo5!SWland,");
    std::ofstream(cfg_path, std::ios::binary) << cfg;
    Replayed changed = run(path, r.dir);
    EXPECT_EQ(changed.status, 1) << changed.transcript;
    EXPECT_NE(changed.transcript.find("FAIL marks.scn:"), std::string::npos);
    EXPECT_NE(changed.transcript.find("expected state 1, got state 0"), std::string::npos) << changed.transcript;
}

TEST(Recording, ARecordingStartsFromAReplayedFlightWhereItStands) {
    Recording r("flight");
    const std::string flight = (r.dir / "flight.csv").string();
    std::ofstream(flight, std::ios::binary) << "time,throttle_lever,turn_rate,egt_rankine\n"
                                               "0,0,0,1500\n"
                                               "10,16383,546,1900\n"
                                               "20,4000,-546,1600\n";
    gh::FlightOptions options;
    options.interpolate = true;
    gh::Diagnostic problem;
    ASSERT_TRUE(r.session.start_replay(flight, options, &problem)) << problem.text();
    r.session.step(100);
    r.post("/api/seek", R"({"seconds":4.5})");
    r.session.step(3);
    r.post("/api/record", R"({"on":true})");
    r.session.step(40);
    r.post("/api/seek", R"({"seconds":15})");
    r.session.step(18);
    r.post("/api/mark", R"({"gauges":["Turn","Egt","Acelerador"]})");
    r.post("/api/record", R"({"on":false})");
    const std::string recorded = r.call("GET", "/api/recording.scn").content();
    EXPECT_NE(recorded.find("flight.csv from 4.666666666666667 interpolate\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("seek 15\n"), std::string::npos);
    Replayed replayed = run(r.save("flight.scn", "state json\n"), r.dir);
    EXPECT_EQ(replayed.status, 0) << replayed.transcript;
    EXPECT_EQ(printed_state(replayed.transcript), r.state_now());
    // A seek past the flight's end stands at its end.
    EXPECT_NE(r.call("POST", "/api/seek", R"({"seconds":99999})").content().find("\"seconds\": 20"), std::string::npos);
}

TEST(Recording, TheApiRefusesWhatTheSessionCannotDoNow) {
    Recording r("refusals");
    gh::ApiRequest request;
    request.content_type = "application/json";
    struct Case {
        const char* method;
        const char* path;
        const char* body;
        int status;
        const char* message;
    };
    // The session has neither recorded nor replayed anything, which the 409 cases rely on. The 400
    // cases show that a malformed value is reported first: a mark with a bad tolerance gives 400
    // though nothing is being recorded, while an empty one gives 409.
    const Case cases[] = {
        {"GET", "/api/recording.scn", "", 409, "nothing is recorded yet"},
        {"POST", "/api/mark", "{}", 409, "not recording"},
        {"POST", "/api/seek", R"({"seconds":1})", 409, "no flight is replayed"},
        {"POST", "/api/record", R"({"on":"yes"})", 400, "'on' must be true or false"},
        {"POST", "/api/mark", R"({"gauges":"SWland"})", 400, "'gauges' must be a list of texts"},
        {"POST", "/api/mark", R"({"tolerance":-1})", 400, "'tolerance' must be from 0 to 360"},
        {"POST", "/api/release", R"({"token":"nothing_of_that_name"})", 400, "'token' must be a variable's token"},
        {"POST", "/api/seek", R"({"seconds":-1})", 400, "'seconds' must be from 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body);
        request.method = c.method;
        request.path = c.path;
        request.body = c.body;
        gh::ApiReply reply = gh::handle_api(r.session, request);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        EXPECT_NE(reply.body.find(c.message), std::string::npos) << reply.body;
    }
    // With recording on, a mark gets past the 409 above and the gauge's name is what it is refused
    // for.
    r.post("/api/record", R"({"on":true})");
    request.method = "POST";
    request.path = "/api/mark";
    request.body = R"({"gauges":["NoSuchGauge"]})";
    gh::ApiReply reply = gh::handle_api(r.session, request);
    EXPECT_EQ(reply.status, 400);
    EXPECT_NE(reply.body.find("no placed gauge 'NoSuchGauge'"), std::string::npos) << reply.body;
}

// Comments, from the recorder's bytes up to `to`: a line is its text and "# ", "\n".
void fill_to(gh::ScenarioRecorder& recorder, uint64_t to) {
    constexpr uint64_t kLine = 64 * 1024;
    while (recorder.bytes() < to) {
        const uint64_t left = to - recorder.bytes();
        recorder.comment(std::string(left >= kLine + 3 ? kLine - 3 : left - 3, 'x'));
    }
}

TEST(Recording, ARecordingHoldsWhatRunReadsAndRefusesWhatWouldPassIt) {
    Recording r("cap");
    const gh::Panel& panel = *r.session.panel();
    const gh::RecordingStart start{.panel_path = kPanel};
    const int token = kVarPanelLights;
    const std::vector<std::string> gauges = {"Clock"};
    // The bytes of one action and of one mark, from a recorder of their own.
    gh::ScenarioRecorder probe(panel, start);
    std::string error;
    uint64_t before = probe.bytes();
    probe.set(token, 1);
    const uint64_t action_bytes = probe.bytes() - before;
    before = probe.bytes();
    ASSERT_TRUE(probe.mark(panel, gauges, 0.5, &error)) << error;
    const uint64_t mark_bytes = probe.bytes() - before;
    ASSERT_GT(mark_bytes, action_bytes);

    struct Case {
        const char* id;
        bool mark;
        int64_t spare;  // bytes left under the cap once it is written
        bool recorded;
    };
    const Case cases[] = {
        {"action-just-under", false, 1, true}, {"action-at", false, 0, true}, {"action-over", false, -1, false},
        {"mark-just-under", true, 1, true},    {"mark-at", true, 0, true},    {"mark-over", true, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        gh::ScenarioRecorder recorder(panel, start);
        const uint64_t size = c.mark ? mark_bytes : action_bytes;
        fill_to(recorder, static_cast<uint64_t>(static_cast<int64_t>(gh::kMaxRecordingBytes - size) - c.spare));
        error.clear();
        if (c.mark) {
            EXPECT_EQ(recorder.mark(panel, gauges, 0.5, &error), c.recorded) << error;
            EXPECT_EQ(recorder.marks(), c.recorded ? 1u : 0u);
        } else {
            recorder.set(token, 1);
            EXPECT_EQ(recorder.actions(), c.recorded ? 1u : 0u);
        }
        EXPECT_EQ(recorder.full(), !c.recorded);
        EXPECT_LE(recorder.bytes(), gh::kMaxRecordingBytes);
        // Past the cap (the next ones when this one fitted), an action and a mark are refused.
        recorder.set(token, 0);
        recorder.updates(5);
        recorder.set(token, 1);
        EXPECT_TRUE(recorder.full());
        EXPECT_EQ(recorder.actions(), !c.mark && c.recorded ? 1u : 0u);
        EXPECT_FALSE(recorder.mark(panel, gauges, 0.5, &error));
        EXPECT_NE(error.find("the recording is full"), std::string::npos) << error;
        recorder.finish(false, 0);
        const std::string text = recorder.text();
        EXPECT_LE(text.size(), gh::kMaxScenarioBytes);
        // The recording at the cap replays with `run`.
        if (std::string(c.id) == "action-at") {
            const std::string path = (r.dir / "at-the-cap.scn").string();
            std::ofstream(path, std::ios::binary) << text;
            Replayed replayed = run(path, r.dir);
            EXPECT_EQ(replayed.status, 0) << replayed.transcript.substr(0, 2000);
        }
    }
}

TEST(Recording, TheSessionAndTheApiSayWhenTheRecordingIsFull) {
    Recording r("full");
    r.post("/api/record", R"({"on":true})");
    // Marks of every gauge until the recording refuses one; then an action is refused too.
    std::string error;
    size_t marks = 0;
    while (marks < 100000 && r.session.mark({}, 0.5, &error)) ++marks;
    ASSERT_TRUE(r.session.recorder()->full());
    EXPECT_EQ(r.session.recorder()->marks(), marks);
    EXPECT_NE(error.find("the recording is full"), std::string::npos) << error;
    r.session.step(4);
    const size_t actions = r.session.recorder()->actions();
    r.post("/api/set", R"({"token":"panel_lights","value":2})");
    EXPECT_EQ(r.session.recorder()->actions(), actions);
    const gh::Json live = r.session.live();
    EXPECT_TRUE(live.find("recording")->find("full")->as_bool());
    size_t told = 0;
    for (const std::string& m : r.session.messages()) told += m.find("the recording is full") != std::string::npos;
    EXPECT_EQ(live.find("messages")->find("count")->as_int(), static_cast<int64_t>(r.session.messages().size()));
    EXPECT_EQ(told, 1u);
    gh::ApiRequest request;
    request.content_type = "application/json";
    request.method = "POST";
    request.path = "/api/mark";
    request.body = "{}";
    const gh::ApiReply reply = gh::handle_api(r.session, request);
    EXPECT_EQ(reply.status, 409);
    EXPECT_NE(reply.body.find("the recording is full"), std::string::npos) << reply.body;
    r.post("/api/record", R"({"on":false})");
    EXPECT_LE(r.call("GET", "/api/recording.scn").content().size(), gh::kMaxScenarioBytes);
}

// Answers of the same recording, screen or page hold one copy of it, however many wait.
TEST(Recording, AnswersOfTheSameBodyShareOneCopy) {
    Recording r("shared");
    r.post("/api/record", R"({"on":true})");
    r.session.step(3);
    r.post("/api/record", R"({"on":false})");
    constexpr size_t kAnswers = 8;
    for (const char* path : {"/api/recording.scn", "/api/screen.png", "/"}) {
        SCOPED_TRACE(path);
        std::vector<gh::ApiReply> pending;
        for (size_t i = 0; i < kAnswers; ++i) pending.push_back(r.call("GET", path));
        const std::shared_ptr<const std::string>& body = pending.front().shared_body;
        ASSERT_TRUE(body);
        EXPECT_FALSE(body->empty());
        for (const gh::ApiReply& a : pending) {
            EXPECT_EQ(a.shared_body.get(), body.get());
            EXPECT_TRUE(a.body.empty());
        }
        // The answers and the one the session (or the program) keeps.
        EXPECT_EQ(body.use_count(), static_cast<long>(kAnswers) + 1);
    }
    // A changed recording is a new body; the old one stays whole for the answers that hold it.
    const std::shared_ptr<const std::string> before = r.call("GET", "/api/recording.scn").shared_body;
    r.post("/api/record", R"({"on":true})");
    r.session.step(2);
    const std::shared_ptr<const std::string> after = r.call("GET", "/api/recording.scn").shared_body;
    EXPECT_NE(before.get(), after.get());
    EXPECT_NE(*before, *after);
}

}  // namespace
