// The panel file reader: what a good file gives, and an error naming file and
// line for each kind of bad entry.
#include <gtest/gtest.h>

#include "panel/panel_file.h"

namespace {

const char* kGoodPanel =
    "// a comment\r\n"
    "[Window Titles]\r\n"
    "window00=Main Panel\r\n"
    "window01=Second\r\n"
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

TEST(PanelFile, ReadsWindowsGaugesAndParameters) {
    std::string error;
    auto config = gh::parse_panel_text(kGoodPanel, "dir/panel.cfg", &error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->folder, "dir");
    ASSERT_EQ(config->windows.size(), 3u);
    EXPECT_EQ(config->windows[2].size_mm_x, 300);
    EXPECT_EQ(config->windows[2].size_mm_y, 0);  // follows the background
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
    ASSERT_EQ(main.gauges.size(), 5u);

    struct Row {
        const char* gauge;
        int x, y, w, h;  // 0: not given
        const char* parameter;
        int line;
    };
    const Row rows[] = {
        {"SWland", 10, 20, 0, 0, "", 14},
        {"SWnav", 30, 40, 75, 0, "", 15},
        {"SWToggle", 50, 60, 40, 41, "10001", 16},
        {"SWToggle", 70, 80, 0, 0, "text, with, commas", 17},
        {"SWToggle", 90, 100, 0, 0, "7", 18},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const gh::GaugePlacement& g = main.gauges[i];
        SCOPED_TRACE(rows[i].line);
        EXPECT_EQ(g.module, "Tarvo5");
        EXPECT_EQ(g.gauge, rows[i].gauge);
        EXPECT_EQ(g.x, rows[i].x);
        EXPECT_EQ(g.y, rows[i].y);
        EXPECT_EQ(g.w.value_or(0), rows[i].w);
        EXPECT_EQ(g.h.value_or(0), rows[i].h);
        EXPECT_EQ(g.parameter, rows[i].parameter);
        EXPECT_EQ(g.line, rows[i].line);
    }
    EXPECT_EQ(config->windows[1].title, "Second");
    EXPECT_FALSE(config->windows[1].visible);
    EXPECT_EQ(config->windows[1].ident, 10001u);
    EXPECT_TRUE(config->windows[1].file_path.empty());
}

TEST(PanelFile, BadEntriesNameFileAndLine) {
    struct Row {
        const char* text;
        const char* where;  // expected "file:line"
        const char* what;   // part of the message
    };
    const Row rows[] = {
        {"[Window00]\nsize_mm=10,10\ngauge00=Tarvo5 SWland, 1, 2\n", "p.cfg:3", "Module!Gauge"},
        {"[Window00]\nsize_mm=10,10\ngauge00=Tarvo5!SWland, one, 2\n", "p.cfg:3", "x 'one'"},
        {"[Window00]\nsize_mm=10,10\ngauge00=Tarvo5!SWland, 1\n", "p.cfg:3", "needs x and y"},
        {"[Window00]\nsize_mm=10,10\ngauge00=Tarvo5!SWland, 1, 2, 0, 5\n", "p.cfg:3", "width must be"},
        {"[Window00]\nsize_mm=10,10\ngauge00=Tarvo5!SWland, 1, 2, 5x, 5\n", "p.cfg:3", "width '5x'"},
        {"[Window00]\nsize_mm=10,10\ngauge01=Tarvo5!SWland, 1, 2\ngauge01=Tarvo5!SWnav, 1, 2\n", "p.cfg:4",
         "appears twice"},
        {"[Window00]\nsize_mm=10,10\ngaugeX=Tarvo5!SWland, 1, 2\n", "p.cfg:3", "gaugeNN"},
        {"[Window00]\nsize_mm=10,x\n", "p.cfg:2", "size_mm"},
        {"[Window00]\nsize_mm=0\n", "p.cfg:2", "size_mm"},
        {"[Window00]\nvisible=1\n", "p.cfg:1", "no size_mm"},
        {"[Window00]\nsize_mm=10,10\nvisible=2\n", "p.cfg:3", "visible"},
        {"[Window00]\nsize_mm=10,10\nident=main\n", "p.cfg:3", "MAIN_PANEL"},
        {"[Window00]\nsize_mm=10,10\nBackground_color=1,2\n", "p.cfg:3", "Background_color"},
        {"[Window00]\nsize_mm=10,10\nBackground_color=1,2,300\n", "p.cfg:3", "0 to 255"},
        {"[Window00]\nsize_mm=10,10\nposition=9\n", "p.cfg:3", "position"},
        {"[Window00]\nsize_mm=10,10\njust words\n", "p.cfg:3", "KEY=VALUE"},
        {"file=x.bmp\n[Window00]\nsize_mm=10,10\n", "p.cfg:1", "before any [section]"},
        {"[Window00\nsize_mm=10,10\n", "p.cfg:1", "closing ']'"},
        {"[Window00]\nsize_mm=10,10\n[Window00]\nsize_mm=10,10\n", "p.cfg:3", "appears twice"},
        {"[WindowAB]\n", "p.cfg:1", "[WindowNN]"},
        {"[Window Titles]\ntitle=Main\n[Window00]\nsize_mm=1,1\n", "p.cfg:2", "windowNN"},
        {"[Views]\nx=1\n", "p.cfg:1", "no [WindowNN]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::string error;
        EXPECT_FALSE(gh::parse_panel_text(row.text, "p.cfg", &error));
        EXPECT_EQ(error.rfind(std::string(row.where) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(row.what), std::string::npos) << error;
    }
}

TEST(PanelFile, MissingFileIsNamed) {
    std::string error;
    EXPECT_FALSE(gh::read_panel_file("no/such/panel.cfg", &error));
    EXPECT_EQ(error, "no/such/panel.cfg: cannot be read");
}

}  // namespace
