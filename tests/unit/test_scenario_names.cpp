// Scenario commands take a host number by its name or by its number, with
// the same effect and the same transcript but for the line echoed; a name
// the host does not know stops the file with the nearest names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scenario/scenario.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// What one run gave back: status is 0 when the file ran to its end with its expectations met, 1
// when an expectation failed, and 2 when a line stopped the file.
struct Ran {
    int status = 0;
    std::string transcript;
};

// Runs the lines after a switch and the clock are placed and updated, as
// FORM/x.scn in a folder of the test.
Ran run_lines(const std::string& form, const std::string& lines) {
    // The test's name and the form keep the runs of a pair in separate folders, while the file is
    // x.scn in both, so a message that names the file reads the same in either transcript.
    const fs::path folder = fs::path(test_output_folder("scenario-names")) /
                            ::testing::UnitTest::GetInstance()->current_test_info()->name() / form;
    fs::create_directories(folder);
    const fs::path path = folder / "x.scn";
    std::ofstream(path, std::ios::binary) << "place Tarvo5!SWland\nplace Tarvo5!Clock\nupdate\n" << lines;
    gh::ScenarioOptions options;
    options.gauge_dirs = {gauge_dir()};
    options.output_dir = folder.string();
    Ran r;
    r.status = gh::run_scenario(path.string(), options, &r.transcript);
    return r;
}

// A transcript without its echoed lines ("4: set 14 1").
std::string without_echoes(const std::string& transcript) {
    std::istringstream in(transcript);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(": ");
        // An echo has nothing but digits before its first ": ". In "4: set 14 1" both searches
        // give 1, so the line is dropped; "ERROR x.scn:4: ..." starts with a non-digit at 0, so it
        // stays. The test for colon > 0 keeps a line that begins with ": ", where both would be 0.
        const bool echo = colon != std::string::npos && colon > 0 &&
                          line.find_first_not_of("0123456789") == colon;
        if (!echo) out += line + "\n";
    }
    return out;
}

TEST(ScenarioNames, NamesAndNumbersMeanTheSame) {
    struct Case {
        const char* id;
        const char* by_number;
        const char* by_name;
    };
    // Both forms of a case need the same number of lines in the same order, or the transcripts
    // would differ by more than their echoes.
    const Case cases[] = {
        {"set", "set 14 1\nexpect var 14 1\n", "set landing_light 1\nexpect var landing_light 1\n"},
        {"set =", "set 304=12.5\nexpect var 304 12.5\n", "set left_tank_fuel_gal=12.5\nexpect var left_tank_fuel_gal 12.5\n"},
        {"release", "set 14 1\nrelease 14\nexpect var 14 1\n", "set 14 1\nrelease landing_light\nexpect var 14 1\n"},
        {"put", "put 304 20\nexpect var 304 20 0.01\n", "put left_tank_fuel_gal 20\nexpect var left_tank_fuel_gal 20 0.01\n"},
        {"fail, restore", "fail 20\nupdate\nexpect drawn Clock string#1 no\nrestore 20\nupdate\n",
         "fail electrical_panels\nupdate\nexpect drawn Clock string#1 no\nrestore electrical_panels\nupdate\n"},
        {"event", "event 65751\nexpect var 14 1\n", "event landing_lights_toggle\nexpect var 14 1\n"},
        {"event with a value", "event 65820 9000\nexpect var 128 9000\n", "event throttle_set 9000\nexpect var 128 9000\n"},
        {"expect event", "click SWland 30 30\nexpect event 65751\n", "click SWland 30 30\nexpect event landing_lights_toggle\n"},
        {"expect event with a value", "click SWland 30 30\nexpect event 65751 0\n",
         "click SWland 30 30\nexpect event landing_lights_toggle 0\n"},
        {"select", "select 24\nexpect selection 24\n", "select clock_hours\nexpect selection clock_hours\n"},
        {"select nothing", "select 24\nselect 0\nexpect selection 0\n", "select 24\nselect none\nexpect selection none\n"},
        {"a failed expectation", "expect var 14 1\n", "expect var landing_light 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Ran number = run_lines("number", c.by_number), name = run_lines("name", c.by_name);
        // The last case fails on purpose, since nothing has set variable 14 to 1; it shows that
        // the report of a failure is also the same for both forms.
        EXPECT_EQ(number.status, std::string(c.id) == "a failed expectation" ? 1 : 0) << number.transcript;
        EXPECT_EQ(name.status, number.status) << name.transcript;
        EXPECT_EQ(without_echoes(name.transcript), without_echoes(number.transcript));
    }
}

TEST(ScenarioNames, AnUnknownNameStopsTheFileWithTheNearestNames) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Each message is only the start of the expected text: the list of nearest names is left open,
    // so further names may follow the first.
    const Case cases[] = {
        {"set landing_lite 1", "unknown variable 'landing_lite' (nearest: landing_light"},
        {"put landing_lite 1", "unknown variable 'landing_lite' (nearest: landing_light"},
        {"release landing_lite", "unknown variable 'landing_lite' (nearest: landing_light"},
        {"expect var landing_lite 1", "unknown variable 'landing_lite' (nearest: landing_light"},
        {"fail electrical_panel", "unknown failure key 'electrical_panel' (nearest: electrical_panels"},
        {"event landing_light_toggle", "unknown event 'landing_light_toggle' (nearest: landing_lights_toggle"},
        {"expect event landing_light_toggle", "unknown event 'landing_light_toggle' (nearest: landing_lights_toggle"},
        {"select clock_hour", "unknown selection sequence 'clock_hour' (nearest: clock_hours"},
        {"expect selection clock_hour", "unknown selection sequence 'clock_hour' (nearest: clock_hours"},
        {"select -1", "a selection sequence is 0 (none) or a number up to 2147483647, got '-1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Ran r = run_lines("unknown", std::string(c.line) + "\nupdate\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.transcript.find(std::string("ERROR x.scn:4: ") + c.message), std::string::npos) << r.transcript;
        // The search starts at the error because the setup's own update is echoed before it.
        // Without an error the search would start at npos and find nothing, so this check relies
        // on the one above.
        EXPECT_EQ(r.transcript.find(": update\n", r.transcript.find("ERROR")), std::string::npos) << "the file stops";
    }
}

}  // namespace
