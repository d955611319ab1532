// Names as Windows compares them, and the nearest names offered for a
// misspelt one.
#include <gtest/gtest.h>

#include "base/name_match.h"
#include "panel/lint.h"

namespace {

TEST(Names, LetterCaseOfAsciiOnly) {
    EXPECT_TRUE(gh::equal_nocase("Tarvo5", "TARVO5"));
    EXPECT_TRUE(gh::equal_nocase("radio_stack_bg.bmp", "Radio_Stack_bg.BMP"));
    EXPECT_FALSE(gh::equal_nocase("Tarvo5", "Tarvo"));
    EXPECT_FALSE(gh::equal_nocase("\xC3\xA9", "\xC3\x89"));  // é and É: bytes beyond ASCII as they are
    EXPECT_FALSE(gh::equal_nocase("[", "{"));
}

TEST(Names, NearestNames) {
    const std::vector<std::string> gauges = {"SWland", "SWnav", "Clock", "Succion", "fuelL", "fuelR"};
    const struct {
        const char* word;
        std::vector<std::string> nearest;
    } rows[] = {
        {"Clok", {"Clock"}},               // one edit
        {"CLOCK", {"Clock"}},              // case is no edit
        {"fuel", {"fuelL", "fuelR"}},      // ties in the candidates' order
        {"SWlnd", {"SWland"}},             // SWnav is two edits away: too far for five letters
        {"Succiones", {"Succion"}},        // two edits: near enough for nine
        {"Airspeed", {}},                  // nothing near
        {"x", {}},
    };
    for (const auto& row : rows) EXPECT_EQ(gh::nearest_names(row.word, gauges), row.nearest) << row.word;
    EXPECT_EQ(gh::names_list({"a", "b", "c"}), "a, b or c");
}

TEST(Names, LintKnowsEveryKeyTheReaderReads) {
    // Each key the reader takes, in a window and in a virtual cockpit's
    // section: lint calls none of them unknown.
    gh::PanelConfig config = gh::parse_panel_config(
        "[Window Titles]\nwindow00=Main\n"
        "[Window00]\nfile=a.bmp\nfile_1024=b.bmp\nsize_mm=10,10\nposition=1\nwindow_pos=0,0\nwindow_size=1,1\n"
        "visible=1\nident=MAIN_PANEL\nBackground_color=1,2,3\ngauge00=X!Y, 0, 0\n"
        "zorder=1\nwindow_size_ratio=1.0\nalpha_blend=0.5\nnomenu=1\n"
        "[VCockpit01]\nsize_mm=8,8\npixel_size=8,8\ntexture=$VC01\nbackground_color=0,0,0\n"
        "[Views]\nVIEW_FORWARD_DIR=0,0,0\n[Default View]\nX=0\n[Color]\nDay=255,255,255\n",
        "p.cfg");
    for (const gh::Diagnostic& d : gh::lint_panel(config, nullptr))
        EXPECT_EQ(d.what.find("unknown"), std::string::npos) << d.text();
}

}  // namespace
