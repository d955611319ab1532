// Flight tables: what a bad file says and where, values held or interpolated
// between rows and held at both ends, seeking back and forth, lenient
// reading, and a long file sought through.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/json.h"
#include "base/paths.h"
#include "sim/sim_state.h"
#include "scenario/flight.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

class Flight : public ::testing::Test {
  protected:
    void SetUp() override {
        // Relative to the test's working folder, the build tree (a Unix path
        // means nothing to the Windows build's file functions), and not the
        // folder of the flight_tables test, which runs beside this one.
        dir_ = fs::absolute("test-output/flight-unit") / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    std::string write(const std::string& name, const std::string& text) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    fs::path dir_;
};

// What opening a file says: the first error, as FILE:LINE: error: what.
std::string problem_of(const std::string& path, bool lenient = false) {
    gh::FlightReplay replay;
    gh::Diagnostic problem;
    gh::FlightOptions options;
    options.lenient = lenient;
    if (replay.open(path, options, &problem)) return "opens";
    problem.file = gh::file_name(problem.file);
    return problem.text();
}

TEST_F(Flight, ABadFileSaysWhatAndWhere) {
    struct Case {
        const char* id;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", "f.csv: error: empty: a flight starts with a header row (time and variable names)"},
        {"blank lines only", "\n  \n", "f.csv: error: empty"},
        {"no time column", "throttle_lever\n1\n", "f.csv:1: error: the header has no column 'time' (seconds)"},
        {"time twice", "time,time\n0,0\n", "f.csv:1: error: the column 'time' appears twice"},
        {"a misspelt variable", "time,throtle_lever\n0,1\n",
         "f.csv:1: error: unknown column 'throtle_lever' (did you mean throttle_lever?)"},
        {"nothing like a variable", "time,qqqqqqqqqqqq\n0,1\n",
         "f.csv:1: error: unknown column 'qqqqqqqqqqqq' (a variable's name or token; gaugehost vars lists them)"},
        {"token zero", "time,0\n0,1\n", "f.csv:1: error: unknown column '0'"},
        {"one variable by name and token", "time,throttle_lever,128\n0,1,2\n",
         "f.csv:1: error: the column '128' names throttle_lever a second time"},
        {"too few fields", "time,throttle_lever\n0,1\n1\n", "f.csv:3: error: 1 field where the header has 2"},
        {"too many fields", "\ntime,throttle_lever\n0,1,2\n", "f.csv:3: error: 3 fields where the header has 2"},
        {"time backwards", "time,throttle_lever\n0,1\n1,1\n0.5,1\n",
         "f.csv:4: error: time 0.5 goes backwards (the row before is at 1)"},
        {"time not a number", "time,throttle_lever\nsoon,1\n",
         "f.csv:2: error: time 'soon' is not a finite number of seconds"},
        {"time infinite", "time,throttle_lever\ninf,1\n", "f.csv:2: error: time 'inf' is not a finite number"},
        {"value not a number", "time,throttle_lever\n0,full\n",
         "f.csv:2: error: 'full' in column throttle_lever is not a number"},
        {"value left empty", "time,128\n0,\n", "f.csv:2: error: '' in column throttle_lever is not a number"},
        {"a header and no rows", "time,throttle_lever\n\n", "f.csv: error: no rows after the header"},
        {"a value in quotes", "time,throttle_lever\n0,\"1\"\n", "f.csv:2: error: '\"1\"' in column throttle_lever"},
        {"value nan", "time,throttle_lever\n0,nan\n", "f.csv:2: error: 'nan' in column throttle_lever is not a number"},
        {"value inf", "time,throttle_lever\n0,-inf\n", "f.csv:2: error: '-inf' in column throttle_lever is not a number"},
        {"value beyond a double", "time,throttle_lever\n0,1e400\n",
         "f.csv:2: error: '1e400' in column throttle_lever is not a number"},
        // What reads: line ends of either kind, a byte order mark, spaces, blank lines.
        {"CR LF, BOM, spaces", "\xEF\xBB\xBFtime , throttle_lever\r\n0, 1\r\n\r\n1 ,2\r\n2,1e-400", "opens"},
        {"one row, tokens", "time,128,99999\n5,1,2\n", "opens"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string got = problem_of(write("f.csv", c.text));
        EXPECT_EQ(got.substr(0, std::string(c.message).size()), c.message) << got;
    }
    EXPECT_NE(problem_of((dir_ / "missing.csv").string()).find("missing.csv: error: cannot open"), std::string::npos);
    // A FIFO would wait for a writer and a device never end: neither is a flight.
    if (fifos_exist()) {
        const std::string fifo = (dir_ / "fifo.csv").string();
        ASSERT_TRUE(make_fifo(fifo));
        EXPECT_EQ(problem_of(fifo), "fifo.csv: error: not a regular file");
    }
    if (!endless_device().empty()) {
        EXPECT_EQ(problem_of(endless_device()), gh::file_name(endless_device()) + ": error: not a regular file");
    }
}

// The value a replay pins, `updates` into the flight.
double pinned(gh::FlightReplay& replay, int64_t updates, int token) {
    gh::SimState sim;
    replay.seek(updates);
    replay.apply(sim);
    EXPECT_TRUE(sim.held(token));
    return sim.get(token);
}

TEST_F(Flight, ValuesAreHeldOrInterpolatedBetweenRowsAndHeldAtTheEnds) {
    // The flight starts at its first row's time, 1 s; two rows at 2 s: the last counts.
    const std::string path = write("f.csv", "time,throttle_lever\n1,100\n2,200\n2,250\n4,400\n");
    constexpr int kSecond = gh::kUpdatesPerSecond;
    struct Case {
        int64_t updates;
        double held, interpolated;
    };
    const Case cases[] = {
        {0, 100, 100},                             // the first row, exact
        {kSecond / 2, 100, 150},                   // between rows
        {kSecond, 250, 250},                       // at a time of two rows
        {kSecond * 3 / 2, 250, 287.5},             // a quarter of the way on
        {kSecond * 3, 400, 400},                   // the last row, exact
        {kSecond * 10, 400, 400},                  // past it: held at the end
        {kSecond / 2, 100, 150},                   // and back
    };
    for (bool interpolate : {false, true}) {
        gh::FlightReplay replay;
        gh::Diagnostic problem;
        gh::FlightOptions options;
        options.interpolate = interpolate;
        ASSERT_TRUE(replay.open(path, options, &problem)) << problem.text();
        EXPECT_EQ(replay.rows(), 4u);
        EXPECT_EQ(replay.duration(), 3);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.updates) + (interpolate ? " interpolated" : " held"));
            EXPECT_DOUBLE_EQ(pinned(replay, c.updates, kVarThrottleLever), interpolate ? c.interpolated : c.held);
        }
    }
}

TEST_F(Flight, ADriverPinsItsColumnsAsTheUpdatesRunAndLeavesTheRestToTheModel) {
    const std::string path = write("f.csv", "time,mixture_lever,egt_rankine\n0,12288,1700\n1,0,1800\n");
    auto replay = std::make_shared<gh::FlightReplay>();
    gh::Diagnostic problem;
    ASSERT_TRUE(replay->open(path, {}, &problem)) << problem.text();
    gh::SimState sim;
    replay->apply(sim);
    sim.set_driver(replay);
    const double fuel = sim.get(kVarLeftTankFuelGal);
    for (int i = 0; i < gh::kUpdatesPerSecond - 1; ++i) sim.tick();
    EXPECT_EQ(sim.get(kVarEgtRankine), 1700);  // held, though the model would move it
    EXPECT_EQ(sim.get(kVarMixtureLever), 12288);
    sim.tick();
    EXPECT_EQ(sim.get(kVarEgtRankine), 1800);
    EXPECT_EQ(sim.get(kVarMixtureLever), 0);
    EXPECT_LT(sim.get(kVarLeftTankFuelGal), fuel);  // the model burns the fuel on
    gh::SimState copy = sim;                          // a copy shares the driver
    EXPECT_EQ(copy.driver(), replay.get());
}

TEST_F(Flight, LenientReadingLeavesOutWhatIsWrongAndSaysSo) {
    const std::string path = write("f.csv",
                                   "time,throttle_lever,nonsense_column,mixture_lever\n"
                                   "0,100,7,0\n"
                                   "1,oops,7,0\n"     // not a number: the row is left out
                                   "2,300,7\n"         // a field short
                                   "-0.5,9,7,9\n"      // back in time
                                   "3,400,7,1\n");
    EXPECT_EQ(problem_of(path), "f.csv:1: error: unknown column 'nonsense_column' (a variable's name or token; "
                                "gaugehost vars lists them)");
    gh::FlightReplay replay;
    gh::Diagnostic problem;
    gh::FlightOptions options;
    options.lenient = true;
    ASSERT_TRUE(replay.open(path, options, &problem)) << problem.text();
    ASSERT_EQ(replay.warnings().size(), 4u);
    EXPECT_EQ(replay.warnings()[0].line, 1);
    EXPECT_EQ(replay.warnings()[3].line, 5);
    EXPECT_NE(replay.warnings()[3].text().find("warning: time -0.5 goes backwards (the row before is at 0); left out"),
              std::string::npos)
        << replay.warnings()[3].text();
    EXPECT_EQ(replay.rows(), 2u);
    EXPECT_EQ(replay.tokens(), (std::vector<int>{kVarThrottleLever, kVarMixtureLever}));
    EXPECT_EQ(pinned(replay, 2 * gh::kUpdatesPerSecond, kVarThrottleLever), 100);  // the good rows only
    EXPECT_EQ(pinned(replay, 3 * gh::kUpdatesPerSecond, kVarThrottleLever), 400);
    EXPECT_EQ(pinned(replay, 0, kVarThrottleLever), 100);
}

TEST_F(Flight, ALongFlightSeeksBothWaysThroughItsThinnedIndex) {
    // A row every update for 200 000 updates: the places kept for seeking
    // back are thinned out many times over (the memory it holds is the
    // BM_LongFlightReplay benchmark's to measure).
    auto rows = [&](const char* name, int n) {
        const fs::path path = dir_ / name;
        std::ofstream out(path, std::ios::binary);
        out << "time,throttle_lever\n";
        for (int k = 0; k < n; ++k) out << gh::format_double(gh::flight_seconds(k)) << "," << k << "\n";
        return path.string();
    };
    const std::string path = rows("long.csv", 200000);
    gh::FlightReplay replay;
    gh::Diagnostic problem;
    ASSERT_TRUE(replay.open(path, {}, &problem)) << problem.text();
    EXPECT_EQ(replay.rows(), 200000u);
    // The places kept stay within kFlightIndexEntries: the long flight holds
    // no more than one of a few thousand rows, give or take one index's room.
    gh::FlightReplay shorter;
    ASSERT_TRUE(shorter.open(rows("short.csv", 4 * int(gh::kFlightIndexEntries) + 1), {}, &problem)) << problem.text();
    EXPECT_LE(replay.memory_bytes(), shorter.memory_bytes() + gh::kFlightIndexEntries * 32);
    for (int64_t at : {int64_t(150000), int64_t(3), int64_t(199999), int64_t(77777), int64_t(0), int64_t(250000)})
        EXPECT_EQ(pinned(replay, at, kVarThrottleLever), static_cast<double>(std::min<int64_t>(at, 199999))) << at;
}

TEST_F(Flight, TheLastRowOfACrLfFileWithoutItsLineEndLosesItsCr) {
    const std::string path = write("crlf.csv", "time,throttle_lever\r\n1,100\r\n2,200\r");
    gh::FlightReplay replay;
    gh::Diagnostic problem;
    ASSERT_TRUE(replay.open(path, {}, &problem)) << problem.text();
    EXPECT_EQ(replay.rows(), 2u);
    EXPECT_EQ(pinned(replay, gh::kUpdatesPerSecond, kVarThrottleLever), 200);
}

TEST(FlightTime, SecondsAndUpdatesRoundTrip) {
    for (int64_t updates : {int64_t(0), int64_t(1), int64_t(17), int64_t(18), int64_t(12345), int64_t(1) << 40})
        EXPECT_EQ(gh::flight_updates(gh::flight_seconds(updates)), updates);
    EXPECT_EQ(gh::flight_updates(-3), 0);
    EXPECT_EQ(gh::flight_updates(std::nan("")), 0);
}

}  // namespace
