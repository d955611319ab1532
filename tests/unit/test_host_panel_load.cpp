// Loading real panel files into the panel: what cannot be placed is skipped
// with a warning and keeps its place; names match as Windows matches them;
// virtual-cockpit sections; window sizes and places in fractions of the
// screen; and the project's own panel, which loads without a word.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/paths.h"
#include "draw/render.h"
#include "os/files.h"
#include "panel/lint.h"
#include "panel/panel.h"
#include "test_support.h"

namespace {

std::string fixture(const char* name) { return std::string(TARVO_SOURCE_DIR) + "/tests/panels/" + name; }

std::vector<std::string> texts(const std::vector<gh::Diagnostic>& diagnostics) {
    std::vector<std::string> out;
    for (const gh::Diagnostic& d : diagnostics) out.push_back(d.text());
    return out;
}

// A panel loaded from a fixture, with the gauge folders of the tests.
struct Loaded {
    explicit Loaded(const char* name) : config(gh::read_panel_config(fixture(name))) {
        panel.add_gauge_dir(gauge_dir() + "/fixture-gauges");
        panel.add_gauge_dir(gauge_dir());
        loaded = panel.load(config, &error);
    }
    gh::PanelConfig config;
    gh::Panel panel;
    std::string error;
    bool loaded = false;
};

TEST(PanelLoad, MissingGaugesAreSkippedAndKeepTheirPlace) {
    Loaded p("missing_gauges.cfg");
    ASSERT_TRUE(p.loaded) << p.error;
    ASSERT_EQ(p.panel.instances().size(), 2u);
    const struct {
        const char* name;
        int line;
        int px, py, pw, ph;
        const char* why;
    } rows[] = {
        {"Cessna!Airspeed", 10, 310, 60, 130, 130, "module Cessna.gau not found"},
        {"Tarvo5!Clok", 11, 450, 60, 130, 130, "module Tarvo5 has no gauge 'Clok' (nearest: Clock)"},
        {"KingRadio", 12, 310, 220, 100, 100, "module KingRadio.gau not found"},  // no size: 100 units square
    };
    ASSERT_EQ(p.panel.skipped().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const gh::SkippedGauge& s = p.panel.skipped()[i];
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(s.name, rows[i].name);
        EXPECT_EQ(s.placement.line, rows[i].line);
        EXPECT_EQ(s.window, 0);
        EXPECT_EQ(s.px, rows[i].px);
        EXPECT_EQ(s.py, rows[i].py);
        EXPECT_EQ(s.pw, rows[i].pw);
        EXPECT_EQ(s.ph, rows[i].ph);
        EXPECT_EQ(s.why, rows[i].why);
        ASSERT_GT(p.panel.diagnostics().size(), i);
        EXPECT_EQ(p.panel.diagnostics()[i].line, rows[i].line);
    }
    EXPECT_TRUE(p.panel.module_missing());
    EXPECT_EQ(p.panel.diagnostics()[0].text(),
              fixture("missing_gauges.cfg") + ":10: warning: gauge01: module Cessna.gau not found; Cessna!Airspeed is skipped");
}

TEST(PanelLoad, NamesMatchWithoutRegardToLetterCase) {
    Loaded p("case_names.cfg");
    ASSERT_TRUE(p.loaded) << p.error;
    EXPECT_TRUE(p.panel.diagnostics().empty()) << testing::PrintToString(texts(p.panel.diagnostics()));
    // tarvo5 and TARVO5 are one module, loaded once; the module in the
    // subfolder is named as its file is.
    ASSERT_EQ(p.panel.modules().size(), 2u);
    ASSERT_EQ(p.panel.instances().size(), 3u);
    EXPECT_EQ(p.panel.instances()[0]->module, p.panel.instances()[1]->module);
    EXPECT_EQ(p.panel.instances()[0]->name, "Tarvo5!Clock");
    EXPECT_EQ(p.panel.instances()[1]->name, "Tarvo5!SWland");
    EXPECT_EQ(p.panel.instances()[2]->name, "TARVO1!Turn");
    EXPECT_EQ(gh::file_name(p.panel.modules()[1]->path()), "TARVO1.GAU");
    // ..\..\panels\Tarvo\Panel_Sub.BMP is panels/tarvo/panel_sub.bmp.
    ASSERT_TRUE(p.panel.windows()[0].has_background);
    EXPECT_EQ(p.panel.windows()[0].width, 600);
    EXPECT_EQ(gh::file_name(p.config.windows[0].file_path), "panel_sub.bmp");
}

TEST(PanelLoad, ModulesBesideThePanelFileComeFirst) {
    // A panel file in the fixture gauge folder finds Avionics\TARVO1.GAU
    // there, with no gauge folder given.
    std::string folder = gauge_dir() + "/fixture-gauges";
    gh::PanelConfig config = gh::parse_panel_config(
        "[Window Titles]\nwindow00=A\n[Window00]\nsize_mm=300,300\ngauge00=avionics\\Tarvo1!Flap, 0, 0, 135, 220\n",
        folder + "/panel.cfg");
    gh::Panel panel;
    std::string error;
    ASSERT_TRUE(panel.load(config, &error)) << error;
    EXPECT_EQ(panel.module_search_dirs().front(), folder);
    ASSERT_EQ(panel.instances().size(), 1u) << testing::PrintToString(texts(panel.diagnostics()));
    EXPECT_EQ(panel.instances()[0]->name, "TARVO1!Flap");
}

// Each instance's reference, in both forms, finds that instance again.
TEST(PanelLoad, InstanceReferencesFindTheirInstance) {
    gh::PanelConfig config = gh::parse_panel_config(
        "[Window Titles]\nwindow00=A\n[Window00]\nsize_mm=300,300\n"
        "gauge00=Tarvo5!SWland, 0, 0\ngauge01=Tarvo5!SWland, 60, 0\ngauge02=Tarvo5!fuelL, 0, 60\n",
        gauge_dir() + "/panel.cfg");
    gh::Panel panel;
    panel.add_gauge_dir(gauge_dir());
    std::string error;
    ASSERT_TRUE(panel.load(config, &error)) << error;
    ASSERT_EQ(panel.instances().size(), 3u);
    const struct {
        const char* shortest;
        const char* full;
    } cases[] = {{"SWland", "Tarvo5!SWland"}, {"SWland#2", "Tarvo5!SWland#2"}, {"fuelL", "Tarvo5!fuelL"}};
    for (size_t i = 0; i < 3; ++i) {
        const gh::GaugeInstance& g = *panel.instances()[i];
        EXPECT_EQ(panel.instance_ref(g), cases[i].shortest);
        EXPECT_EQ(panel.instance_ref(g, gh::Panel::RefForm::FullName), cases[i].full);
        EXPECT_EQ(panel.find_instance(cases[i].shortest), &g);
        EXPECT_EQ(panel.find_instance(cases[i].full), &g);
    }
}

TEST(PanelLoad, FilesFoundAsWindowsFindsThem) {
    const std::string source = TARVO_SOURCE_DIR;
    const struct {
        const char* relative;
        const char* found;  // under the source folder; "" for none
    } rows[] = {
        {"panels/tarvo/panel_sub.bmp", "/panels/tarvo/panel_sub.bmp"},
        {"PANELS\\Tarvo\\Panel_Sub.BMP", "/panels/tarvo/panel_sub.bmp"},
        {"tests/panels/../../panels/TARVO/panel.CFG", "/tests/panels/../../panels/tarvo/panel.cfg"},
        {"panels/tarvo/panel_sub.bmp/x", ""},
        {"panels/tarvo", ""},  // a folder is no file
        {"panels/tarvo/no_such.bmp", ""},
    };
    for (const auto& row : rows) {
        std::string found = gh::find_file_nocase(source, row.relative);
        EXPECT_EQ(found, *row.found ? source + row.found : std::string()) << row.relative;
    }
}

// Two module files whose names differ only in case: the exact spelling is
// taken, and a spelling of neither takes the first in byte order. Where the
// file system cannot hold both names (Windows), there is nothing to prefer.
TEST(PanelLoad, AnExactNameIsPreferredToOneOfAnotherCase) {
    const std::filesystem::path dir = std::filesystem::absolute("test-output/module-cases");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Sub");
    for (const char* name : {"Sub/tarvo.gau", "Sub/Tarvo.gau", "Sub/TARVO.gau"})
        std::ofstream(dir / name, std::ios::binary) << name;
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "sub/tarvo.gau", std::ios::binary) << "sub";
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "Sub")) files += entry.is_regular_file();
    if (files < 3) GTEST_SKIP() << "names differing only in case are one file here";
    const std::string folder = dir.string();
    const std::pair<const char*, const char*> rows[] = {
        {"Sub/Tarvo.gau", "/Sub/Tarvo.gau"},
        {"Sub/tarvo.gau", "/Sub/tarvo.gau"},
        {"Sub/TARVO.gau", "/Sub/TARVO.gau"},
        {"Sub/tARVO.gau", "/Sub/TARVO.gau"},  // none exact: "TARVO" sorts first
        {"sub/Tarvo.gau", "/sub/tarvo.gau"},  // the exact folder, then the case-blind file
        {"SUB/tarvo.gau", "/Sub/tarvo.gau"},
    };
    for (const auto& [relative, found] : rows) EXPECT_EQ(gh::find_file_nocase(folder, relative), folder + found) << relative;
}

TEST(PanelLoad, VirtualCockpitOnly) {
    Loaded p("vc_only.cfg");
    ASSERT_TRUE(p.loaded) << p.error;
    EXPECT_FALSE(p.panel.has_2d_window());
    ASSERT_EQ(p.panel.windows().size(), 2u);
    EXPECT_EQ(p.panel.window_index(1), -1);
    EXPECT_EQ(p.panel.vcockpit_index(1), 0);
    EXPECT_EQ(p.panel.vcockpit_index(2), 1);
    const gh::PanelWindow& vc = p.panel.windows()[0];
    EXPECT_EQ(vc.width, 256);  // pixel_size, not size_mm
    EXPECT_EQ(vc.height, 256);
    EXPECT_FALSE(p.panel.window_visible(0));  // never open on the 2D screen
    EXPECT_EQ(p.panel.window_by_ident(1), nullptr);
    ASSERT_EQ(p.panel.instances().size(), 3u);
    EXPECT_EQ(p.panel.instances()[1]->px, 128);  // 256 of 512 units
    EXPECT_EQ(p.panel.instances()[1]->pw, 128);
    ASSERT_EQ(p.panel.skipped().size(), 1u);
    EXPECT_EQ(p.panel.skipped()[0].window, 1);
}

TEST(PanelLoad, WindowSizesAndPlaces) {
    Loaded p("size_rules.cfg");
    ASSERT_TRUE(p.loaded) << p.error;
    ASSERT_EQ(p.panel.windows().size(), 3u);  // the empty [Window03] is skipped
    const struct {
        int width, height;   // pixels
        int origin_x, origin_y;
    } rows[] = {
        {800, 600, 0, 0},      // size_mm=800 alone: three quarters of the width
        {400, 150, 0, 0},      // window_size 0.5 x 0.25 of the 800 x 600 screen
        {200, 150, 400, 300},  // window_size 0.25, window_pos 0.5, 0.5
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.panel.windows()[i].width, rows[i].width);
        EXPECT_EQ(p.panel.windows()[i].height, rows[i].height);
        EXPECT_EQ(p.panel.screen_origin(static_cast<int>(i)).x, rows[i].origin_x);
        EXPECT_EQ(p.panel.screen_origin(static_cast<int>(i)).y, rows[i].origin_y);
    }
    // file_1024 stood in: the sub panel's 600 x 400 units over 200 x 150 pixels.
    EXPECT_TRUE(p.panel.windows()[2].has_background);
    EXPECT_DOUBLE_EQ(p.panel.windows()[2].scale_x, 200.0 / 600);
    // [Window01]: 400 units wide, its height from window_size's proportions on a 4:3 screen.
    EXPECT_DOUBLE_EQ(p.panel.windows()[1].scale_y, 150.0 / 150);
}

TEST(PanelLoad, TheProjectsOwnPanelLoadsWithoutAWord) {
    gh::PanelConfig config = gh::read_panel_config(std::string(TARVO_SOURCE_DIR) + "/panels/tarvo/panel.cfg");
    gh::Panel panel;
    panel.add_gauge_dir(gauge_dir());
    std::string error;
    ASSERT_TRUE(panel.load(config, &error)) << error;
    EXPECT_EQ(panel.instances().size(), 28u);
    EXPECT_TRUE(panel.skipped().empty());
    EXPECT_TRUE(panel.diagnostics().empty()) << testing::PrintToString(texts(panel.diagnostics()));
    EXPECT_TRUE(gh::lint_panel(config, &panel).empty()) << testing::PrintToString(texts(gh::lint_panel(config, &panel)));
}

// A background named but not there: the window's Background_color fills it,
// or, with none given, a grey stand-in (black would hide black art), and the
// warning says which.
TEST(PanelLoad, AMissingBackgroundIsDrawnInItsColourOrAGreyStandIn) {
    const std::filesystem::path dir = std::filesystem::absolute("test-output/missing-background");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "panel.cfg").string();
    std::ofstream(path, std::ios::binary) << "[Window Titles]\nwindow00=Main\nwindow01=Coloured\n"
                                             "[Window00]\nfile=gone.bmp\nsize_mm=40,30\n"
                                             "[Window01]\nfile=gone.bmp\nsize_mm=40,30\nBackground_color=10,20,30\n";
    gh::PanelConfig config = gh::read_panel_config(path);
    gh::Panel panel;
    std::string error;
    ASSERT_TRUE(panel.load(config, &error)) << error;
    const struct {
        const char* id;
        int window, line;
        const char* says;
        gh::Rgba drawn;
    } rows[] = {
        {"no colour given", 0, 4, "no Background_color is given, so a grey stand-in is drawn",
         {gh::kMissingBackgroundGrey[0], gh::kMissingBackgroundGrey[1], gh::kMissingBackgroundGrey[2], 255}},
        {"its Background_color", 1, 7, "Background_color stands in", {10, 20, 30, 255}},
    };
    ASSERT_EQ(panel.diagnostics().size(), std::size(rows)) << testing::PrintToString(texts(panel.diagnostics()));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const gh::Diagnostic& d = panel.diagnostics()[static_cast<size_t>(row.window)];
        EXPECT_EQ(d.line, row.line);
        EXPECT_NE(d.text().find("background gone.bmp not found; " + std::string(row.says)), std::string::npos) << d.text();
        const gh::Image& frame = gh::window_frame(panel, row.window, gh::RenderOptions{});
        const gh::Rgba& p = frame.at(frame.width() / 2, frame.height() / 2);
        EXPECT_EQ(std::vector<int>({p.r, p.g, p.b, p.a}),
                  std::vector<int>({row.drawn.r, row.drawn.g, row.drawn.b, row.drawn.a}));
    }
}

}  // namespace
