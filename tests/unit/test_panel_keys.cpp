// The panel file's table of sections and keys against the reader and lint:
// every key the reader takes has a row and changes what it reads, every row
// is known to lint, and a row without a handler is passed over untouched.
#include <gtest/gtest.h>

#include <set>

#include "base/name_match.h"
#include "panel/lint.h"
#include "panel/panel_file.h"

namespace {

// What the reader made of a file's windows, as text to compare.
std::string summary(const gh::PanelConfig& config) {
    std::string out;
    for (const gh::PanelWindowConfig& w : config.windows) {
        out += w.label() + " title=" + w.title + " file=" + w.file + " size=" + std::to_string(w.size_mm_x) + "," +
               std::to_string(w.size_mm_y) + " pixels=" + std::to_string(w.pixel_size_x) + "," +
               std::to_string(w.pixel_size_y) + " position=" + std::to_string(w.position) +
               " visible=" + std::to_string(w.visible) + " ident=" + std::to_string(w.ident) +
               (w.has_ident ? "" : "(none)") + " colour=" + std::to_string(w.background[0]) + "," +
               std::to_string(w.background[1]) + "," + std::to_string(w.background[2]) +
               " pos=" + (w.has_window_pos ? std::to_string(w.window_pos[0]) : "-") +
               " size=" + (w.has_window_size ? std::to_string(w.window_size[0]) : "-") +
               " zorder=" + std::to_string(w.zorder) + " gauges=" + std::to_string(w.gauges.size()) + "\n";
    }
    for (const gh::Diagnostic& d : config.diagnostics) out += d.text() + "\n";
    return out;
}

// A file with a title, a window and a virtual cockpit's section; `line`
// stands in the section of `kind`.
std::string file_with(unsigned kind, const std::string& line) {
    std::string text = "[Window Titles]\n";
    text += kind == gh::kTitlesSection ? line + "\n" : "window00=Main\n";
    text += "[Window00]\nsize_mm=10,10\n";
    if (kind == gh::kWindowSection) text += line + "\n";
    text += "[VCockpit01]\nsize_mm=8,8\n";
    if (kind == gh::kVCockpitSection) text += line + "\n";
    return text;
}

std::string unknown_findings(const std::string& text) {
    gh::PanelConfig config = gh::parse_panel_config(text, "p.cfg");
    std::string found;
    for (const gh::Diagnostic& d : gh::lint_panel(config, nullptr))
        if (d.what.find("unknown") != std::string::npos) found += d.text() + "\n";
    return found;
}

// One line per key the reader takes, in the section it is given in.
const struct {
    const char* row;
    unsigned section;
    const char* line;
} kReadKeys[] = {
    {"windowNN", gh::kTitlesSection, "window00=A title"},
    {"file", gh::kWindowSection, "file=a.bmp"},
    {"file_1024", gh::kWindowSection, "file_1024=b.bmp"},
    {"size_mm", gh::kWindowSection, "size_mm=20,10"},
    {"pixel_size", gh::kVCockpitSection, "pixel_size=64,32"},
    {"position", gh::kWindowSection, "position=3"},
    {"window_pos", gh::kWindowSection, "window_pos=0.5,0.25"},
    {"window_size", gh::kWindowSection, "window_size=0.5,0.25"},
    {"visible", gh::kWindowSection, "visible=0"},
    {"ident", gh::kWindowSection, "ident=GPS_PANEL"},
    {"Background_color", gh::kVCockpitSection, "Background_color=1,2,3"},
    {"gaugeNN", gh::kWindowSection, "gauge00=Tarvo5!SWland, 0, 0"},
    {"htmlgaugeNN", gh::kVCockpitSection, "htmlgauge00=NavSystems/AS1000/PFD.html, 0, 0, 8, 8"},
    {"zorder", gh::kWindowSection, "zorder=3"},
};

TEST(PanelKeys, EveryKeyTheReaderTakesHasARowAndChangesWhatIsRead) {
    std::set<std::string> sampled;
    for (const auto& k : kReadKeys) {
        sampled.insert(k.row);
        const gh::PanelKeyRow* row = gh::find_panel_key(k.section, std::string(k.line).substr(0, std::string(k.line).find('=')));
        ASSERT_NE(row, nullptr) << k.line;
        EXPECT_STREQ(row->name, k.row);
        EXPECT_NE(row->read, nullptr) << k.row << " is read, but its row has no handler";
        EXPECT_NE(summary(gh::parse_panel_config(file_with(k.section, k.line), "p.cfg")),
                  summary(gh::parse_panel_config(file_with(k.section, ""), "p.cfg")))
            << k.line << " changes nothing the reader keeps";
        EXPECT_EQ(unknown_findings(file_with(k.section, k.line)), "");
    }
    // Every row with a handler is one of those above: a new one gets its line.
    for (const gh::PanelKeyRow& row : gh::panel_keys())
        if (row.read) {
            EXPECT_TRUE(sampled.count(row.name)) << row.name << " has a handler but no line in kReadKeys";
        }
}

TEST(PanelKeys, RowsWithoutAHandlerArePassedOverAndKnownToLint) {
    for (const gh::PanelKeyRow& row : gh::panel_keys()) {
        EXPECT_NE(std::string(row.meaning), "") << row.name;
        EXPECT_NE(std::string(row.host), "") << row.name;
        if (row.read) continue;
        std::string name = row.name;
        if (name.size() > 2 && name.compare(name.size() - 2, 2, "NN") == 0) name.replace(name.size() - 2, 2, "07");
        for (unsigned kind : {unsigned(gh::kWindowSection), unsigned(gh::kVCockpitSection)}) {
            if (!(row.sections & kind)) continue;
            const std::string line = name + "=1";
            EXPECT_EQ(summary(gh::parse_panel_config(file_with(kind, line), "p.cfg")),
                      summary(gh::parse_panel_config(file_with(kind, ""), "p.cfg")))
                << line << " is read, but its row has no handler";
            EXPECT_EQ(unknown_findings(file_with(kind, line)), "") << line;
        }
    }
}

TEST(PanelKeys, SectionsOfTheFormat) {
    std::set<std::string> names;
    for (const gh::PanelSectionRow& row : gh::panel_sections()) {
        EXPECT_TRUE(names.insert(gh::ascii_lower(row.name)).second) << row.name << " twice";
        std::string name = row.name;
        if (name.size() > 2 && name.compare(name.size() - 2, 2, "NN") == 0) name.replace(name.size() - 2, 2, "03");
        // Titled up to window03, so that the simulator creates a [Window03].
        const std::string text = file_with(0, "") + "[Window Titles]\nwindow01=B\nwindow02=C\nwindow03=D\n[" + name +
                                 "]\nsize_mm=5,5\n";
        EXPECT_EQ(unknown_findings(text), "") << name;
        // Window sections make a window; the others are passed over.
        const size_t windows = gh::parse_panel_config(text, "p.cfg").windows.size();
        EXPECT_EQ(windows, (row.kind & gh::kWindowSections) ? 3u : 2u) << name;
    }
    // What real panel files of other aircraft hold is the format's.
    EXPECT_EQ(unknown_findings(file_with(0, "") +
                               "[8 Bit Colors]\nx=1\n[Color]\nDay=255,255,255\n[Default View]\nX=0\n[Views]\nA=1\n"
                               "[VARIATION]\noverride_base_container=1\n[VPainting01]\nsize_mm=1,1\n"
                               "[Window01]\nwindowsize_ratio=1.0\nwindow_size_ratio=1.0\nsizeable=1\n"
                               "file_1024_night=n.bmp\n[VCockpit02]\nsize_mm=8,8\nemissive=0\nrender_on_screen=0\n"),
              "");
}

TEST(PanelKeys, NamesAndNumbers) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"gaugeNN", "gauge00", true},    {"gaugeNN", "GAUGE7", true},   {"gaugeNN", "gauge9999", true},
        {"gaugeNN", "gauge10000", false}, {"gaugeNN", "gauge", false},   {"gaugeNN", "gauge0x", false},
        {"WindowNN", "window07", true},  {"WindowNN", "Windows07", false}, {"size_mm", "SIZE_MM", true},
        {"size_mm", "size_mmx", false},
    };
    for (const auto& c : cases) EXPECT_EQ(gh::panel_name_matches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
    // Each name stands once in the sections it belongs to.
    std::set<std::pair<unsigned, std::string>> seen;
    for (const gh::PanelKeyRow& row : gh::panel_keys())
        for (unsigned bit = 1; bit <= gh::kVCockpitSection; bit <<= 1)
            if (row.sections & bit) {
                EXPECT_TRUE(seen.insert({bit, gh::ascii_lower(row.name)}).second) << row.name << " twice";
            }
}

}  // namespace
