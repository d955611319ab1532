// The panel file reader: what a good file gives, a warning naming file and
// line for each kind of bad entry (the rest of the file still loads), the
// constructs of real panel files, and an error only for a file with nothing
// to show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "panel/panel_file.h"
#include "test_support.h"

namespace {

// The diagnostics of a reading, one text each.
std::vector<std::string> texts(const std::vector<gh::Diagnostic>& diagnostics) {
    // Each text carries file, line, severity and message, and the order is kept, so comparing the
    // lists checks all of it at once.
    std::vector<std::string> out;
    for (const gh::Diagnostic& d : diagnostics) out.push_back(d.text());
    return out;
}

// Built from the source directory, so the tests find their files from any working directory.
std::string fixture(const char* name) { return std::string(TARVO_SOURCE_DIR) + "/tests/panels/" + name; }


const char* kGoodPanel =
    "// a comment\r\n"
    "[Window Titles]\r\n"
    "window00=Main Panel\r\n"
    "window01=Second\r\n"
    "window02=Third\r\n"
    "\r\n"
    "[Window00]\r\n"
    "file=back.bmp\r\n"
    "size_mm=800,500\r\n"
    "position=7\r\n"
    "visible=1\r\n"
    "ident=10000\r\n"
    "Background_color=1,2,3\r\n"
    "zorder=3  // a key of the format the host has no use for\r\n"
    "gauge00=Tarvo5!SWland, 10, 20\r\n"
    "gauge01=Tarvo5!SWnav, 30, 40, 75\r\n"
    "gauge02=Tarvo5!SWToggle, 50, 60, 40, 41, 10001\r\n"
    "gauge03=Tarvo5!SWToggle, 70, 80, text, with, commas\r\n"
    "gauge04=Tarvo5!SWToggle, 90, 100, , , 7\r\n"
    "\r\n"
    "[Views]\r\n"
    "VIEW_FORWARD_DIR=0.0, 0.0, 0.0\r\n"
    "[Window01]\r\n"
    "size_mm=400,200\r\n"
    "visible=0\r\n"
    "ident=0x2711\r\n"
    "[Window02]\r\n"
    "size_mm=300\r\n"
    "ident=MAIN_PANEL\r\n";

// A file without faults, read in full: every value has to arrive and no diagnostic may appear.
TEST(PanelFile, ReadsWindowsGaugesAndParameters) {
    std::string error;
    auto config = gh::parse_panel_text(kGoodPanel, "dir/panel.cfg", &error);
    ASSERT_TRUE(config) << error;
    // The folder is the directory part of the path given to the reader. No file is opened for it,
    // and the background's path below is joined to it.
    EXPECT_EQ(config->folder, "dir");
    ASSERT_EQ(config->windows.size(), 3u);
    EXPECT_EQ(config->windows[2].size_mm_x, 300);
    EXPECT_EQ(config->windows[2].size_mm_y, 0);  // follows the background
    // MAIN_PANEL is a name of the format and stands for ident 0, so 0 is a real ident and not a
    // sign of a missing one.
    EXPECT_EQ(config->windows[2].ident, 0u);
    const gh::PanelWindowConfig& main = config->windows[0];
    EXPECT_EQ(main.title, "Main Panel");
    EXPECT_EQ(main.file_path, "dir/back.bmp");
    EXPECT_EQ(main.size_mm_x, 800);
    EXPECT_EQ(main.size_mm_y, 500);
    EXPECT_EQ(main.position, 7);
    EXPECT_TRUE(main.visible);
    EXPECT_EQ(main.ident, 10000u);
    EXPECT_EQ(main.background[0], 1);
    EXPECT_EQ(main.background[2], 3);
    // Asserted, because the loop below indexes the gauges by row.
    ASSERT_EQ(main.gauges.size(), 5u);

    struct Row {
        const char* gauge;
        int x, y, w, h;  // 0: not given
        const char* parameter;
        int line;
    };
    // Shows how the fields after x and y are read. "text, with, commas" is no number where a width
    // could stand, so all of it becomes the parameter with its commas. In ", , 7" both sizes are
    // blank and count as not given, and 7 is the parameter.
    const Row rows[] = {
        {"SWland", 10, 20, 0, 0, "", 15},
        {"SWnav", 30, 40, 75, 0, "", 16},
        {"SWToggle", 50, 60, 40, 41, "10001", 17},
        {"SWToggle", 70, 80, 0, 0, "text, with, commas", 18},
        {"SWToggle", 90, 100, 0, 0, "7", 19},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const gh::GaugePlacement& g = main.gauges[i];
        SCOPED_TRACE(rows[i].line);
        EXPECT_EQ(g.module, "Tarvo5");
        EXPECT_EQ(g.gauge, rows[i].gauge);
        EXPECT_EQ(g.x, rows[i].x);
        EXPECT_EQ(g.y, rows[i].y);
        // A size that was not given is an empty optional; value_or turns it into the 0 of the
        // table. A width of 0 in a file is warned about, so the two do not get confused.
        EXPECT_EQ(g.w.value_or(0), rows[i].w);
        EXPECT_EQ(g.h.value_or(0), rows[i].h);
        EXPECT_EQ(g.parameter, rows[i].parameter);
        EXPECT_EQ(g.line, rows[i].line);
    }
    EXPECT_EQ(config->windows[1].title, "Second");
    EXPECT_FALSE(config->windows[1].visible);
    // Idents may be hexadecimal: 0x2711 is 8192 + 1792 + 16 + 1 = 10001.
    EXPECT_EQ(config->windows[1].ident, 10001u);
    EXPECT_TRUE(config->windows[1].file_path.empty());
    EXPECT_EQ(config->windows[2].title, "Third");
    // Also proves that the unused zorder key, its trailing comment and the [Views] section pass
    // without a word.
    EXPECT_TRUE(config->diagnostics.empty()) << testing::PrintToString(texts(config->diagnostics));
}

// A [WindowNN] section becomes a window only if the titles run without a gap from window00 up to
// its number. [VCockpitNN] sections need no title.
TEST(PanelFile, TheSimulatorCreatesTheWindowsItsTitlesReach) {
    // 64 titles and 65 window sections: window64 is past the last window the simulator makes.
    std::string sixty_five;
    for (int n = 0; n <= 64; ++n) sixty_five += "[Window" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "]\nsize_mm=10,10\n";
    sixty_five += "[Window Titles]\n";
    for (int n = 0; n <= 64; ++n) sixty_five += "window" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "=W\n";
    const struct Case {
        const char* id;
        std::string text;
        std::vector<int> created;           // the NN of each window made, in file order
        std::vector<std::string> warnings;  // every diagnostic, in line order
    } cases[] = {
        {"titles in order",
         "[Window Titles]\nwindow00=Main\nwindow01=Sub\n[Window00]\nsize_mm=10,10\n[Window01]\nsize_mm=10,10\n",
         {0, 1},
         {}},
        {"a gap in the titles",
         "[Window Titles]\nwindow00=Main\nwindow02=Far\n[Window00]\nsize_mm=10,10\n[Window01]\nsize_mm=10,10\n"
         "[Window02]\nsize_mm=10,10\n",
         {0},
         {"p.cfg:3: warning: [Window Titles]: window02 breaks the numbering (no window01 before it)",
          "p.cfg:6: warning: [Window01] is not created: [Window Titles] stops at window00",
          "p.cfg:8: warning: [Window02] is not created: [Window Titles] stops at window00"}},
        {"a section no title reaches",
         "[Window Titles]\nwindow00=Main\n[Window00]\nsize_mm=10,10\n[Window06]\nsize_mm=10,10\nident=RADIO_STACK_PANEL\n",
         {0},
         {"p.cfg:5: warning: [Window06] is not created: [Window Titles] stops at window00"}},
        {"no titles, and a virtual cockpit",
         "[Window00]\nsize_mm=10,10\n[VCockpit01]\nsize_mm=16,16\n",
         {1},
         {"p.cfg:1: warning: [Window00] is not created: the file has no [Window Titles]"}},
        {"titles without window00",
         "[Window Titles]\nwindow01=Sub\n[Window01]\nsize_mm=10,10\n[VCockpit01]\nsize_mm=16,16\n",
         {1},
         {"p.cfg:2: warning: [Window Titles]: window01 breaks the numbering (no window00 before it)",
          "p.cfg:3: warning: [Window01] is not created: [Window Titles] has no window00"}},
        {"64 titles and one more", sixty_five, {},
         {"p.cfg:129: warning: [Window64] is not created: [Window Titles] stops at window63",
          "p.cfg:196: warning: [Window Titles]: window64 comes after window63, the last window the simulator creates"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // This reader returns the configuration with its diagnostics even when no window is left,
        // which is what lets the cases look at the warnings.
        gh::PanelConfig config = gh::parse_panel_config(c.text, "p.cfg");
        std::vector<int> created;
        // Sections of the virtual cockpit have numbers of their own: the 1 expected in the two
        // cases with [VCockpit01] is that section, not [Window01].
        for (const gh::PanelWindowConfig& w : config.windows) created.push_back(w.number);
        // The table leaves this case's list empty. The count of 64 and the last number 63 stand in
        // for writing out 0 to 63.
        if (std::string(c.id) == "64 titles and one more") {
            ASSERT_EQ(created.size(), 64u);
            EXPECT_EQ(created.back(), 63);
        } else {
            EXPECT_EQ(created, c.created);
        }
        // The whole list is compared, so an extra warning or one out of line order fails too.
        EXPECT_EQ(texts(config.diagnostics), c.warnings);
    }
    // A file whose window sections are none of them created has nothing to show, and says why.
    std::string error;
    // parse_panel_text, unlike parse_panel_config, gives no configuration when nothing can be
    // shown, and puts the reason into the error.
    EXPECT_FALSE(gh::parse_panel_text("[Window00]\nsize_mm=10,10\n", "p.cfg", &error));
    EXPECT_EQ(error, "p.cfg: error: nothing to show: no window section is created (the file has no [Window Titles])");
}

TEST(PanelFile, WhatRealFilesHoldIsNoError) {
    // Keys the simulator reads and this host passes over, one-value window_pos and
    // window_size, and the newer format's HTML gauges: no warning of the reading.
    gh::PanelConfig config = gh::parse_panel_config(
        "[Window Titles]\nwindow00=Main\n"
        "[Window00]\nsize_mm=100,100\nwindowsize_ratio=1.000\nsizeable=1\nfile_1024_night=n.bmp\n"
        "window_pos=0.25\nwindow_size=0.5\n"
        "htmlgauge00=NavSystems/GPS/AS530.html?Index=1, 10, 20, 30, 40\n"
        "gauge00=Tarvo5!SWland, 1, 2\n",
        "p.cfg");
    EXPECT_TRUE(config.diagnostics.empty()) << testing::PrintToString(texts(config.diagnostics));
    ASSERT_EQ(config.windows.size(), 1u);
    const gh::PanelWindowConfig& w = config.windows[0];
    // The flag tells a key that was given from one left out, which the values cannot do, since 0
    // is also what a missing second value becomes.
    EXPECT_TRUE(w.has_window_pos);
    EXPECT_EQ(w.window_pos[0], 0.25);
    EXPECT_EQ(w.window_pos[1], 0);  // the top
    EXPECT_TRUE(w.has_window_size);
    EXPECT_EQ(w.window_size[0], 0.5);
    EXPECT_EQ(w.window_size[1], 0);  // the window's own proportions
    // Gauges of both kinds share one list in the order of the file; the html flag tells them
    // apart.
    ASSERT_EQ(w.gauges.size(), 2u);
    EXPECT_TRUE(w.gauges[0].html);
    // The address is kept whole, with its dots and its query. It is not split into module and
    // gauge as the value of a gaugeNN key would be.
    EXPECT_EQ(w.gauges[0].module, "NavSystems/GPS/AS530.html?Index=1");
    EXPECT_EQ(w.gauges[0].key, "htmlgauge00");
    EXPECT_EQ(w.gauges[0].w.value_or(0), 30);
    EXPECT_FALSE(w.gauges[1].html);

    // A section of the virtual cockpit sized 0,0, as files of the newer format write the
    // logic of their HTML gauges: a note, its gauges' zero sizes quiet; a size that is
    // no number is a fault of the file all the same.
    config = gh::parse_panel_config(
        "[VCockpit01]\nsize_mm=0,0\npixel_size=0,0\ntexture=NO_TEXTURE\nhtmlgauge00=a.html, 0, 0, 0, 0\n"
        "[VCockpit02]\nsize_mm=16,16\n[VCockpit03]\nsize_mm=0,0\npixel_size=x\n",
        "p.cfg");
    // [VCockpit01] is sized 0,0 throughout and gets one note. [VCockpit03] has the same size_mm,
    // but its pixel_size=x is no number, so it gets a warning that names both lines, 9 and 10.
    // [VCockpit02] is usable and gets nothing.
    EXPECT_EQ(texts(config.diagnostics),
              (std::vector<std::string>{"p.cfg:1: note: [VCockpit01] has no texture (size_mm=0,0): nothing to draw; "
                                        "its 1 gauge runs in the simulator only",
                                        "p.cfg:8: warning: [VCockpit03] has no size: size_mm=0,0 (line 9), "
                                        "pixel_size=x (line 10); skipped"}));
}

// Reading an alias gives the other aircraft's panel as if it had been opened directly, plus a note
// at the line of the alias and a record of the file that led there.
TEST(PanelFile, AnAliasReadsTheOtherAircraftsPanel) {
    // aircraft/alias_plane/panel/panel.cfg is [fltsim] alias=target_plane\panel.
    gh::PanelConfig config = gh::read_panel_config(fixture("aircraft/alias_plane/panel/panel.cfg"));
    // Asserted, since the first diagnostic is read next.
    ASSERT_FALSE(config.diagnostics.empty());
    const gh::Diagnostic& note = config.diagnostics[0];
    EXPECT_EQ(note.severity, gh::Diagnostic::Severity::Note);
    EXPECT_EQ(note.file, fixture("aircraft/alias_plane/panel/panel.cfg"));
    EXPECT_EQ(note.line, 4);
    EXPECT_EQ(note.what, "[fltsim] alias=target_plane\\panel: the panel of another aircraft, " +
                             fixture("aircraft/target_plane/panel/panel.cfg") + ", is loaded");
    // Following an alias is reported as a note, so it does not add to the count of warnings.
    EXPECT_EQ(gh::count_warnings(config.diagnostics), 0u);
    // The path is that of the file really read; the file that was asked for is found only in
    // alias_files.
    EXPECT_EQ(config.path, fixture("aircraft/target_plane/panel/panel.cfg"));
    EXPECT_EQ(config.alias_files, std::vector<std::string>{fixture("aircraft/alias_plane/panel/panel.cfg")});
    ASSERT_EQ(config.windows.size(), 1u);
    EXPECT_EQ(config.windows[0].gauges.size(), 2u);

    // An alias to nowhere says which file it looked for.
    std::string error;
    EXPECT_FALSE(gh::read_panel_file(fixture("aircraft/broken_alias/panel/panel.cfg"), &error));
    // The error stands at the alias line of the file that was asked for, and its message gives the
    // path tried. The alias is looked up among the aircraft folders, beside the one that holds it.
    EXPECT_EQ(error, fixture("aircraft/broken_alias/panel/panel.cfg") +
                         ":4: error: [fltsim] alias=no_such_plane\\panel: names the panel of another aircraft, but "
                         "there is no " + fixture("aircraft") + "/no_such_plane/panel/panel.cfg");
}

// Each row holds one fault. Only the expected warning is searched for, so a row may cause further
// ones, such as a window skipped because its size was bad.
TEST(PanelFile, BadEntriesAreWarnedAndTheRestLoads) {
    struct Row {
        const char* text;
        // Counts the lines of the row's own text, so titled() must not put any line in front of
        // it.
        const char* where;  // expected "file:line" of a warning
        const char* what;   // part of its message
    };
    const Row rows[] = {
        {"[Window00]\nsize_mm=10,10\ngauge00=!SWland, 1, 2\n", "p.cfg:3", "Module!Gauge"},
        {"[Window00]\nsize_mm=10,10\ngauge00=Tarvo5!SWland, one, 2\n", "p.cfg:3", "x 'one'"},
        {"[Window00]\nsize_mm=10,10\ngauge00=Tarvo5!SWland, 1\n", "p.cfg:3", "needs x and y"},
        {"[Window00]\nsize_mm=10,10\ngauge00=Tarvo5!SWland, 1, 2.75\n", "p.cfg:3", "y '2.75' is not a whole number; 2 stands in"},
        {"[Window00]\nsize_mm=10,10\ngauge00=Tarvo5!SWland, 1, 2, 0, 5\n", "p.cfg:3", "width must be"},
        {"[Window00]\nsize_mm=10,10\ngauge00=Tarvo5!SWland, 1, 2, 5x, 5\n", "p.cfg:3", "width '5x'"},
        {"[Window00]\nsize_mm=10,10\ngauge00=Tarvo5!SWland, 1, 2, , 5\n", "p.cfg:3", "a height needs a width"},
        {"[Window00]\nsize_mm=10,10\ngauge01=Tarvo5!SWland, 1, 2\ngauge01=Tarvo5!SWnav, 1, 2\n", "p.cfg:4",
         "appears twice"},
        {"[Window00]\nsize_mm=10,10\ngaugeX=Tarvo5!SWland, 1, 2\n", "p.cfg:3", "gaugeNN"},
        {"[Window00]\nsize_mm=10,x\n", "p.cfg:2", "size_mm"},
        {"[Window00]\nsize_mm=0\n", "p.cfg:2", "size_mm"},
        {"[Window00]\nsize_mm=10,10\nvisible=2\n", "p.cfg:3", "visible"},
        {"[Window00]\nsize_mm=10,10\nident=main\n", "p.cfg:3", "[Window00] takes 10000"},
        {"[Window00]\nsize_mm=10,10\nBackground_color=1,2\n", "p.cfg:3", "Background_color"},
        {"[Window00]\nsize_mm=10,10\nBackground_color=1,2,300\n", "p.cfg:3", "each 0 to 255"},
        {"[Window00]\nsize_mm=10,10\nBackground_color=1,2,256\n", "p.cfg:3", "each 0 to 255"},
        {"[Window00]\nsize_mm=10,10\nposition=9\n", "p.cfg:3", "position"},
        {"[Window00]\nsize_mm=10,10\nwindow_pos=2,0\n", "p.cfg:3", "window_pos"},
        {"[Window00]\nsize_mm=10,10\nwindow_size=0,0.5\n", "p.cfg:3", "window_size"},
        {"[Window00]\nsize_mm=10,10\njust words\n", "p.cfg:3", "KEY=VALUE"},
        {"file=x.bmp\n[Window00]\nsize_mm=10,10\n", "p.cfg:1", "before any [section]"},
        {"[Window00\nsize_mm=10,10\n", "p.cfg:1", "closing ']'"},
        {"[Window00]\nsize_mm=10,10\n[Window0]\nsize_mm=10,10\n", "p.cfg:3", "names the window of [Window00]"},
        {"[Window Titles]\ntitle=Main\n[Window00]\nsize_mm=1,1\n", "p.cfg:2", "windowNN"},
        {"[Window00]\nsize_mm=1,1\n[Window01]\nvisible=0\n", "p.cfg:3", "[Window01] has no size_mm"},
        {"[VCockpit01]\ntexture=$VC01\n", "p.cfg:1", "[VCockpit01] has no size_mm and no pixel_size"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::string error;
        // The titles are needed because a [WindowNN] section without them is not created, and that
        // warning would take the place of the one under test.
        gh::PanelConfig config = gh::parse_panel_config(titled(row.text), "p.cfg");
        bool found = false;
        // rfind with position 0 tests for a beginning: it matches only if the text starts with
        // file, line and "warning". A note or an error at the same line does not count. The
        // expected part may stand anywhere after that.
        for (const std::string& t : texts(config.diagnostics))
            found = found || (t.rfind(std::string(row.where) + ": warning: ", 0) == 0 && t.find(row.what) != std::string::npos);
        EXPECT_TRUE(found) << testing::PrintToString(texts(config.diagnostics));
    }
}

// Warnings do not stop a panel from loading. The reader fails only when no window remains, and the
// error tells a file without window sections from one whose sections were all skipped.
TEST(PanelFile, OnlyAFileWithNothingToShowIsAnError) {
    // [WindowAB] has no number and so is not a window section: its error is the same as for a file
    // with none. In the last row the section exists but has no size, so the error speaks of
    // skipped sections.
    const struct {
        const char* text;
        const char* error;
    } rows[] = {
        {"[Views]\nx=1\n", "p.cfg: error: nothing to show: no [WindowNN] or [VCockpitNN] section"},
        {"[WindowAB]\nsize_mm=1,1\n", "p.cfg: error: nothing to show: no [WindowNN] or [VCockpitNN] section"},
        {"[Window00]\nvisible=1\n[Window Titles]\nwindow00=Main\n",
         "p.cfg: error: nothing to show: every window section was skipped"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::string error;
        EXPECT_FALSE(gh::parse_panel_text(row.text, "p.cfg", &error));
        // The whole text is compared; it names the file without a line, since the fault lies in
        // the file as a whole.
        EXPECT_EQ(error, row.error);
    }
    // One usable window is enough, whatever else is wrong.
    std::string error;
    // Of these entries only size_mm=10 is good. The bad visible and gauge00 values leave
    // [Window00] usable, while [Window01] is dropped for want of a size, so one window remains.
    auto config =
        gh::parse_panel_text(titled("[Window00]\nsize_mm=10\nvisible=x\ngauge00=?\n[Window01]\n"), "p.cfg", &error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->windows.size(), 1u);
}

// Covers how a value is split into module, gauge, place, size and parameter. All rows use x = 1
// and y = 2, so the loop checks those without a column for them.
TEST(PanelFile, GaugeLinesOfEveryForm) {
    const struct {
        const char* value;
        const char* module;
        // Module and gauge are parted by "!" or by a dot, as in Tarvo5.Clock. An ending .gau is
        // dropped in either case of letters and is no gauge name, and a dot in a folder, as in
        // Old.Dir\Radio, does not split. Blanks and tabs around the parts are trimmed.
        const char* gauge;  // "": the module's first gauge
        int w, h;           // 0: not given
        // "160 120" without a comma between is no number, so it becomes the parameter and the
        // gauge has no size of its own.
        const char* parameter;
    } rows[] = {
        {"Tarvo5!SWland, 1, 2", "Tarvo5", "SWland", 0, 0, ""},
        {"Tarvo5.Clock, 1, 2, 30", "Tarvo5", "Clock", 30, 0, ""},
        {"tarvo1, 1, 2, 30, 40", "tarvo1", "", 30, 40, ""},
        {"Tarvo5.gau!SWland, 1, 2", "Tarvo5", "SWland", 0, 0, ""},
        {"KingRadio.GAU, 1, 2", "KingRadio", "", 0, 0, ""},
        {"Avionics\\Radio!Com, 1, 2", "Avionics\\Radio", "Com", 0, 0, ""},
        {"Old.Dir\\Radio, 1, 2", "Old.Dir\\Radio", "", 0, 0, ""},
        {"\tTarvo5 ! SWToggle ,\t1 , 2 , 50 , 50 ,\t10001 ", "Tarvo5", "SWToggle", 50, 50, "10001"},
        {"Tarvo5!SWland, 1, 2, 160 120", "Tarvo5", "SWland", 0, 0, "160 120"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        gh::PanelConfig config =
            gh::parse_panel_config(titled(std::string("[Window00]\nsize_mm=100,100\ngauge00=") + row.value), "p.cfg");
        ASSERT_EQ(config.windows.size(), 1u);
        // The index below needs exactly one gauge; on failure the diagnostics tell why the line
        // was refused.
        ASSERT_EQ(config.windows[0].gauges.size(), 1u) << testing::PrintToString(texts(config.diagnostics));
        const gh::GaugePlacement& g = config.windows[0].gauges[0];
        EXPECT_EQ(g.module, row.module);
        EXPECT_EQ(g.gauge, row.gauge);
        EXPECT_EQ(g.x, 1);
        EXPECT_EQ(g.y, 2);
        EXPECT_EQ(g.w.value_or(0), row.w);
        EXPECT_EQ(g.h.value_or(0), row.h);
        EXPECT_EQ(g.parameter, row.parameter);
        EXPECT_EQ(g.key, "gauge00");
    }
}

// Covers both the table of names and what happens to a name that is not in it.
TEST(PanelFile, NamedIdents) {
    const struct {
        const char* name;
        long long number;  // -1: no name of the format
    } rows[] = {
        {"MAIN_PANEL", 0},         {"main_panel_alt3", 3},    {"MAIN_PANEL_ALT9", 9},  {"MAIN_PANEL_ALT10", -1},
        {"THROTTLE_PANEL", 10},    {"Radio_Stack_Panel", 50}, {"GPS_PANEL", 225},      {"WEAPONS_GAUGE", 257},
        {"MISC_POPUP_1", 260},     {"MISC_POPUP_10", 269},    {"MISC_POPUP_11", -1},   {"MISC_POPUP_", -1},
        {"LANDING_GEAR_PANEL", 256}, {"MAIN", -1},
    };
    // Names match in any case of letters, but only in full and within their range. MISC_POPUP_1 to
    // MISC_POPUP_10 are 260 to 269, so 11 is unknown, as are a missing number and the bare MAIN.
    for (const auto& row : rows) EXPECT_EQ(gh::window_ident_by_name(row.name), row.number) << row.name;
    // A name the format does not know takes the lowest number of the user
    // range that no other window of the file has, in the file's order.
    gh::PanelConfig config = gh::parse_panel_config(
        titled("[Window00]\nsize_mm=1,1\nident=MINE\n[Window01]\nsize_mm=1,1\nident=10000\n"
               "[Window02]\nsize_mm=1,1\nident=Yours\n[Window03]\nsize_mm=1,1\nident=ANNUNCIATOR2_PANEL\n"),
        "p.cfg");
    ASSERT_EQ(config.windows.size(), 4u);
    // The search starts at 10000, but [Window01] claims that number although it comes later in the
    // file, so MINE gets 10001. The idents given as numbers must therefore be known before any is
    // handed out.
    EXPECT_EQ(config.windows[0].ident, 10001u);
    EXPECT_EQ(config.windows[1].ident, 10000u);
    // 10000 and 10001 are both in use by now, so the second unknown name gets the next one.
    EXPECT_EQ(config.windows[2].ident, 10002u);
    EXPECT_EQ(config.windows[3].ident, 150u);
    // One warning for each of the two unknown names; ANNUNCIATOR2_PANEL is known and causes none.
    ASSERT_EQ(config.diagnostics.size(), 2u);
    EXPECT_EQ(texts(config.diagnostics)[0],
              "p.cfg:3: warning: ident: 'MINE' is neither a number nor a window name the format knows; [Window00] "
              "takes 10001");
}

// These sections load without any [Window Titles], and their size may come from either of two
// keys.
TEST(PanelFile, VirtualCockpitSections) {
    gh::PanelConfig config = gh::parse_panel_config(
        "[VCockpit01]\nsize_mm=512,512\npixel_size=256,128\ntexture=$VC01\nBackground_color=1,2,3\n"
        "gauge00=Tarvo5!Clock, 0, 0, 256, 256\n"
        "[VCockpit02]\npixel_size=64,32\n",
        "p.cfg");
    ASSERT_EQ(config.windows.size(), 2u);
    EXPECT_TRUE(config.diagnostics.empty()) << testing::PrintToString(texts(config.diagnostics));
    const gh::PanelWindowConfig& vc = config.windows[0];
    EXPECT_TRUE(vc.vcockpit);
    EXPECT_EQ(vc.label(), "[VCockpit01]");
    // The pixels are kept apart from the units of size_mm. Here 512 units lie on 256 pixels across
    // and on 128 down, so the scale may differ between the two directions.
    EXPECT_EQ(vc.pixel_size_x, 256);
    EXPECT_EQ(vc.pixel_size_y, 128);
    EXPECT_EQ(vc.background[2], 3);
    EXPECT_EQ(vc.gauges.size(), 1u);
    // Without size_mm the pixels are the units.
    EXPECT_EQ(config.windows[1].size_mm_x, 64);
    // The second section gives only pixel_size=64,32, and its units follow from that instead of
    // staying 0.
    EXPECT_EQ(config.windows[1].size_mm_y, 32);
}

TEST(PanelFile, WindowKeysOfRealFiles) {
    gh::PanelConfig config = gh::parse_panel_config(
        "[Window Titles]\nwindow00=A\nwindow01=B\n"
        "[Window00]\nfile_1024=wide.bmp\nsize_mm=100\n"
        "[Window01]\nfile=plain.bmp\nfile_1024=wide.bmp\nwindow_pos=0.25,0.5\nwindow_size=0.5,0.125\nsize_mm=10,10\n",
        "dir/p.cfg");
    ASSERT_EQ(config.windows.size(), 2u);
    EXPECT_TRUE(config.diagnostics.empty()) << testing::PrintToString(texts(config.diagnostics));
    EXPECT_EQ(config.windows[0].file, "wide.bmp");  // file_1024 stands in for file
    // When both keys are given, file wins, and the unused file_1024 causes no warning.
    EXPECT_EQ(config.windows[1].file, "plain.bmp");
    const gh::PanelWindowConfig& w = config.windows[1];
    EXPECT_TRUE(w.has_window_pos && w.has_window_size);
    // Fractions such as 0.25, 0.5 and 0.125 are exact in binary, which is why plain equality is
    // enough for them.
    EXPECT_EQ(w.window_pos[0], 0.25);
    EXPECT_EQ(w.window_pos[1], 0.5);
    EXPECT_EQ(w.window_size[1], 0.125);
    // The section name is kept without brackets; label() is the form with them, used in messages.
    EXPECT_EQ(w.section, "Window01");
}

// Whatever encoding a file was saved in, its texts must come out as UTF-8 and its sections and
// gauges must read as usual.
TEST(PanelFile, TextAsTheEditorsOfTheFormatSavedIt) {
    // Windows-1252 (CRLF), UTF-8 with a byte order mark, CRLF with tabs.
    const struct {
        const char* file;
        // Written as byte escapes, so the expected text does not depend on the encoding of this
        // source file.
        const char* title;  // of the first window, as UTF-8
    } rows[] = {
        {"ansi.cfg", "Panneau principal \xE2\x80\x93 \xC3\xA9t\xC3\xA9"},
        {"bom.cfg", "Cockpit \xC3\xA0 bord"},
        {"crlf_tabs.cfg", "Tabbed Panel"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        gh::PanelConfig config = gh::read_panel_config(fixture(row.file));
        // A byte order mark or carriage return left in the text would spoil a line and show up
        // here or in the names below.
        EXPECT_TRUE(config.diagnostics.empty()) << testing::PrintToString(texts(config.diagnostics));
        ASSERT_FALSE(config.windows.empty());
        EXPECT_EQ(config.windows[0].title, row.title);
        EXPECT_EQ(config.windows[0].section, "Window00");
        // Asserted for the index on the next line.
        ASSERT_FALSE(config.windows[0].gauges.empty());
        EXPECT_EQ(config.windows[0].gauges[0].module, "Tarvo5");
    }
    gh::PanelConfig tabs = gh::read_panel_config(fixture("crlf_tabs.cfg"));
    // The second gauge of the file with tabs: its fields must be cut as if the tabs were blanks,
    // up to the parameter at the end.
    const gh::GaugePlacement& toggle = tabs.windows[0].gauges[1];
    EXPECT_EQ(toggle.gauge, "SWToggle");
    EXPECT_EQ(toggle.x, 200);
    EXPECT_EQ(toggle.h.value_or(0), 50);
    EXPECT_EQ(toggle.parameter, "10000");
    EXPECT_EQ(tabs.windows[0].background[1], 20);
}

// A file that cannot be read is reported through the error text under the path as given, with no
// line number, and no configuration is returned.
TEST(PanelFile, MissingFileIsNamed) {
    std::string error;
    EXPECT_FALSE(gh::read_panel_file("no/such/panel.cfg", &error));
    EXPECT_EQ(error, "no/such/panel.cfg: error: cannot be read");
}

}  // namespace
