// Small crafted inputs that once cost gigabytes, minutes or undefined
// behaviour: each class now ends at once with a one-line error that names the
// file (and line), or with the right result. One table per class.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/quote.h"
#include "cli/commands.h"
#include "draw/raster.h"
#include "module/module_loader.h"
#include "module/pe_file.h"
#include "os/library.h"
#include "panel/lint.h"
#include "panel/panel.h"
#include "panel/panel_file.h"
#include "sim/sim_state.h"
#include "pe_image.h"
#include "test_support.h"

namespace {

using test_pe::Bytes;
using test_pe::rva;

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
bool one_line(const std::string& text) { return !text.empty() && text.find('\n') == std::string::npos; }

// ---- The PE reader: walks whose work or copies grow faster than the file

// One named type holding `count` entries that all share one long name: the
// reader would copy both names into every resource.
test_pe::Image shared_resource_names(uint32_t count, uint32_t name_units) {
    test_pe::Image image;
    Bytes& s = image.section;
    const size_t root = s.size();
    s.zeros(12).u16(1).u16(0).zeros(8);  // one named type
    const size_t names_dir = s.size();
    s.zeros(12).u16(uint16_t(count)).u16(0).zeros(8 * size_t(count));
    const size_t languages = s.size();
    s.zeros(12).u16(0).u16(1).zeros(8);
    const size_t data_entry = s.size();
    s.zeros(16);
    const size_t name = s.size();
    s.u16(name_units);
    for (uint32_t i = 0; i < name_units; ++i) s.u16('N');
    s.align(4);
    const size_t payload = s.size();
    s.u32(7);
    s.put32(root + 16, uint32_t(name - root) | 0x80000000u);
    s.put32(root + 20, uint32_t(names_dir - root) | 0x80000000u);
    for (uint32_t i = 0; i < count; ++i) {
        s.put32(names_dir + 16 + 8 * i, uint32_t(name - root) | 0x80000000u);
        s.put32(names_dir + 20 + 8 * i, uint32_t(languages - root) | 0x80000000u);
    }
    s.put32(languages + 16, 0x409);
    s.put32(languages + 20, uint32_t(data_entry - root));
    s.put32(data_entry, rva(payload));
    s.put32(data_entry + 4, 4);
    image.resources = {root, s.size()};
    return image;
}

// `descriptors` import descriptors that all name one lookup table of
// `thunks` entries: the walk would read the table once per descriptor.
test_pe::Image shared_import_table(uint32_t descriptors, uint32_t thunks) {
    test_pe::Image image;
    Bytes& s = image.section;
    const size_t hint_name = s.size();
    s.u16(0).text("GetProcAddress");
    const size_t dll = s.size();
    s.text("KERNEL32.dll");
    s.align(4);
    const size_t table = s.size();
    for (uint32_t i = 0; i < thunks; ++i) s.u32(rva(hint_name));
    s.u32(0);
    const size_t directory = s.size();
    for (uint32_t i = 0; i < descriptors; ++i) s.u32(rva(table)).u32(0).u32(0).u32(rva(dll)).u32(rva(table));
    s.zeros(20);
    image.imports = {directory, s.size()};
    return image;
}

// `count` exports that all forward to one long forwarder text.
test_pe::Image shared_forwarders(uint32_t count, size_t length) {
    test_pe::Image image;
    Bytes& s = image.section;
    const size_t directory = s.size();
    s.zeros(40);
    const size_t forwarder = s.size();
    s.text("OTHER." + std::string(length, 'F'));
    s.align(4);
    const size_t functions = s.size();
    for (uint32_t i = 0; i < count; ++i) s.u32(rva(forwarder));
    s.put32(directory + 16, 1);
    s.put32(directory + 20, count);
    s.put32(directory + 28, rva(functions));
    image.exports = {directory, s.size()};
    return image;
}

// Text of the file in a message is shown with its control characters as '?'.
TEST(HostileInput, PeMessagesStayOnOneLine) {
    test_pe::Image image;
    image.section.zeros(16);
    std::vector<uint8_t> bytes = test_pe::file_bytes(image);
    const size_t section_name = 0x40 + 24 + 224;
    bytes[section_name + 2] = '\n';
    bytes[section_name + 16] = 0xFF;  // file data of the section runs past the end
    std::string error;
    EXPECT_FALSE(gh::parse_pe(bytes, &error));
    EXPECT_TRUE(starts_with(error, "section .d?ta: file data")) << error;
    EXPECT_TRUE(one_line(error)) << error;
}

TEST(HostileInput, PeWalksStayWithinTheFile) {
    struct Case {
        const char* label;
        test_pe::Image image;
        const char* message;
    };
    const Case cases[] = {
        {"1000 resources sharing a 32000-character type name and id name", shared_resource_names(1000, 32000),
         "resource tree: resource names add up to more than"},
        {"1000 import descriptors sharing one 2500-entry lookup table", shared_import_table(1000, 2500),
         "import directory: the lookup tables list more names than"},
        {"20000 exports forwarding to one 4000-character text", shared_forwarders(20000, 4000),
         "export directory: names and forwarders add up to more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        EXPECT_FALSE(gh::parse_pe(test_pe::file_bytes(c.image), &error));
        EXPECT_TRUE(starts_with(error, c.message)) << error;
        EXPECT_TRUE(one_line(error)) << error;
    }
}

// ---- The loader: which files it takes for a gauge module

// Natively the loader runs the native build of the module of the same name;
// under Wine it loads the file itself, under a name no other module has.
std::string module_file_name() { return gh::modules_run_native_builds() ? "Tarvo5.gau" : "Hostile.gau"; }

test_pe::Image gauge_module() {
    test_pe::Image image;
    test_pe::add_gauge_exports(image, module_file_name());
    return image;
}

TEST(HostileInput, OnlyA32BitGaugeDllIsLoaded) {
    struct Case {
        const char* label;
        test_pe::Image image;
        bool written;
        const char* message;  // after "PATH: "; nullptr: the module loads
    };
    test_pe::Image pe32_plus = gauge_module(), arm = gauge_module(), exe = gauge_module(), resources_only;
    pe32_plus.pe32_plus = true;
    pe32_plus.machine = 0x8664;
    arm.machine = 0x1c4;
    exe.dll = false;
    test_pe::add_resources(resources_only, {{2, 1, 0}}, {test_pe::dib_resource(4, 4, 8)});
    const Case cases[] = {
        {"a gauge module", gauge_module(), true, nullptr},
        {"a 64-bit image", pe32_plus, true, "a 64-bit (PE32+) image, not a 32-bit gauge module"},
        {"another machine", arm, true, "built for machine 0x1c4, not i386 (0x14c)"},
        {"an executable", exe, true, "an executable, not a DLL"},
        {"resources only", resources_only, true, "exports no ImportTable and Linkage: not a gauge module"},
        {"a missing file", gauge_module(), false, "cannot open"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = "loader-" + std::to_string(n++) + "/" + module_file_name();
        std::string path = test_pe::write_fixture(name, test_pe::file_bytes(c.image));
        if (!c.written) {
            std::remove(path.c_str());
            path += ".missing";
        }
        std::string error;
        std::unique_ptr<gh::Module> module = gh::load_module(path, &error);
        if (!c.message) {
            EXPECT_NE(module, nullptr) << error;
            continue;
        }
        EXPECT_EQ(module, nullptr);
        EXPECT_TRUE(starts_with(error, path + ": " + c.message)) << error;
        EXPECT_TRUE(one_line(error)) << error;
    }
}

// ---- Bitmaps: what a module may hold decoded

TEST(HostileInput, BitmapsBeyondTheModuleBudgetAreRefusedAtLoad) {
    struct Case {
        const char* label;
        std::vector<test_pe::Resource> resources;
        std::vector<std::vector<uint8_t>> payloads;
        const char* message;  // after "PATH: "
    };
    std::vector<test_pe::Resource> sixteen_ids;
    for (uint32_t id = 1; id <= 16; ++id) sixteen_ids.push_back({2, id, 0});
    const Case cases[] = {
        {"one 2048 x 2048 bitmap under sixteen ids", sixteen_ids, {test_pe::dib_resource(2048, 2048, 1)},
         "resource tree: resource data adds up to more than"},
        {"one bitmap of 4097 x 4097 pixels", {{2, 1, 0}}, {test_pe::dib_resource(4097, 4097, 1)},
         "bitmap 1: 4097 x 4097 pixels, more than the 16777216 that this host holds decoded for a module"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test_pe::Image image = gauge_module();
        test_pe::add_resources(image, c.resources, c.payloads);
        const std::string path =
            test_pe::write_fixture("bitmaps-" + std::to_string(n++) + "/" + module_file_name(), test_pe::file_bytes(image));
        std::string error;
        EXPECT_EQ(gh::load_module(path, &error), nullptr);
        EXPECT_TRUE(starts_with(error, path + ": " + c.message)) << error;
        EXPECT_TRUE(one_line(error)) << error;
    }
}

// Bitmaps are decoded when first drawn; a module holds no more than its
// budget decoded, the least recently used making way.
TEST(HostileInput, BitmapsAreDecodedOnFirstUseWithinTheModuleBudget) {
    constexpr int kSide = 2048;  // 4194304 pixels each: five of them are more than the budget
    std::vector<test_pe::Resource> resources;
    std::vector<std::vector<uint8_t>> payloads;
    for (uint32_t id = 1; id <= 5; ++id) {
        resources.push_back({2, id, id - 1});
        payloads.push_back(test_pe::dib_resource(kSide, kSide + int(id), 1));
    }
    test_pe::Image image = gauge_module();
    test_pe::add_resources(image, resources, payloads);
    const std::string path = test_pe::write_fixture("lazy/" + module_file_name(), test_pe::file_bytes(image));
    std::string error;
    std::unique_ptr<gh::Module> module = gh::load_module(path, &error);
    ASSERT_NE(module, nullptr) << error;
    ASSERT_EQ(module->bitmaps().size(), 5u);
    EXPECT_EQ(module->decoded_pixels(), 0u);
    EXPECT_EQ(module->bitmap(3)->height, kSide + 3);
    for (int round = 0; round < 2; ++round)
        for (uint32_t id = 1; id <= 5; ++id) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", bitmap " << id);
            std::shared_ptr<const gh::Dib> dib = module->pixels(id);
            ASSERT_NE(dib, nullptr);
            EXPECT_EQ(dib->height, kSide + int(id));
            EXPECT_NE(dib->rgb_at(0, 0), dib->rgb_at(1, 0));  // stripes
            EXPECT_EQ(dib->rgb_at(0, 0), dib->rgb_at(1, 1));
            EXPECT_LE(module->decoded_pixels(), gh::kModuleDecodedPixels);
        }
    EXPECT_EQ(module->pixels(6), nullptr);
}

// ---- Geometry: pixel sizes and coordinates near the limits of int

struct GeometryPanel {
    gh::Panel panel;
    std::string error;
    explicit GeometryPanel(gh::PanelWindowConfig w = plain(400, 400)) {
        panel.add_gauge_dir(gauge_dir());
        EXPECT_EQ(panel.add_window(w, &error), 0) << error;
    }
    static gh::PanelWindowConfig plain(int w, int h) {
        gh::PanelWindowConfig config;
        config.size_mm_x = w;
        config.size_mm_y = h;
        return config;
    }
    gh::GaugeInstance* place(int x, int y, std::optional<int> w, std::optional<int> h) {
        gh::GaugePlacement p{0, 3, "Tarvo5", "SWland", x, y, w, h, ""};
        return panel.place(0, p, "geometry.cfg:3", &error);
    }
};

TEST(HostileInput, GaugeBoxesBeyondTheDrawingLimitAreRefused) {
    // A 16 x 16 background over one unit: 16 pixels per unit.
    gh::PanelWindowConfig small_units = GeometryPanel::plain(1, 1);
    small_units.file_path = test_pe::write_fixture("geometry/back16.bmp", test_pe::bmp_file(16, 16, 1));
    struct Case {
        const char* label;
        gh::PanelWindowConfig window;
        int x;
        std::optional<int> w, h;
        const char* message;  // after "geometry.cfg:3: "
    };
    const Case cases[] = {
        {"x = 10^9 units at 16 pixels per unit", small_units, 1000000000, {}, {},
         "SWland at 1000000000,0 stands beyond this host's drawing limit"},
        {"x = 10^9 units with a width", small_units, 1000000000, 2, 2,
         "SWland at 1000000000,0 stands beyond this host's drawing limit"},
        {"64000000 x 1 units", GeometryPanel::plain(400, 400), 0, 64000000, 1,
         "SWland would be 64000000 x 1 pixels, more than this host draws"},
        {"1 x 64000000 units", GeometryPanel::plain(400, 400), 0, 1, 64000000,
         "SWland would be 1 x 64000000 pixels, more than this host draws"},
        {"2000 x 2000 units at 16 pixels per unit", small_units, 0, 2000, 2000,
         "SWland would be 32000 x 32000 pixels, more than this host draws"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GeometryPanel p(c.window);
        EXPECT_EQ(p.place(c.x, 0, c.w, c.h), nullptr);
        EXPECT_TRUE(starts_with(p.error, std::string("geometry.cfg:3: ") + c.message)) << p.error;
        EXPECT_TRUE(one_line(p.error)) << p.error;
    }
}

TEST(HostileInput, PanelsPlaceABoundedNumberOfGauges) {
    GeometryPanel p;
    for (size_t i = 0; i < gh::kMaxPlacedGauges; ++i) ASSERT_NE(p.place(0, 0, 10, 10), nullptr) << p.error;
    EXPECT_EQ(p.place(0, 0, 10, 10), nullptr);
    EXPECT_EQ(p.error, "geometry.cfg:3: more than 4096 gauges, more than this host places");
}

TEST(HostileInput, WindowsBeyondTheDrawingLimitAreRefused) {
    struct Case {
        const char* label;
        gh::PanelWindowConfig window;
        const char* message;
    };
    gh::PanelWindowConfig big_background = GeometryPanel::plain(8192, 1);
    big_background.line = 4;
    big_background.file_path = test_pe::write_fixture("geometry/back4097.bmp", test_pe::bmp_file(4097, 4097, 1));
    gh::PanelWindowConfig wide = GeometryPanel::plain(100000, 10);
    wide.line = 4;
    const Case cases[] = {
        {"a 4097 x 4097 background", big_background, "would be 4097 x 4097 pixels, more than this host draws"},
        {"100000 x 10 units without a background", wide, "would be 100000 x 10 pixels, more than this host draws"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gh::Panel panel;
        std::string error;
        EXPECT_EQ(panel.add_window(c.window, &error), -1);
        EXPECT_TRUE(contains(error, c.message)) << error;
        EXPECT_TRUE(one_line(error)) << error;
    }
}

TEST(HostileInput, HitTestsNearTheIntLimitsFindNothing) {
    // A gauge standing left of the window's origin, and a second window wider
    // than the first, opening at the top centre: its origin lies left of 0.
    GeometryPanel p;
    ASSERT_NE(p.place(-100, -100, 150, 150), nullptr) << p.error;
    gh::PanelWindowConfig wide = GeometryPanel::plain(800, 100);
    wide.number = 1;
    wide.position = 1;
    ASSERT_EQ(p.panel.add_window(wide, &p.error), 1) << p.error;
    struct Case {
        int x, y;
    };
    const Case cases[] = {{INT_MAX, 10}, {10, INT_MAX}, {INT_MAX, INT_MAX}, {INT_MIN, 10}, {10, INT_MIN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        int gx = -1, gy = -1, wx = -1, wy = -1;
        EXPECT_EQ(p.panel.instance_at(0, c.x, c.y, &gx, &gy), nullptr);
        EXPECT_EQ(p.panel.window_at(c.x, c.y, &wx, &wy), -1);
    }
    int gx = -1, gy = -1;
    EXPECT_NE(p.panel.instance_at(0, 10, 10, &gx, &gy), nullptr);  // the part on the window still takes clicks
}

TEST(HostileInput, BlitsNearTheIntLimitsDrawNothing) {
    const int cases[] = {INT_MAX, INT_MAX - 2, INT_MIN, INT_MIN + 2};
    for (int at : cases) {
        SCOPED_TRACE(at);
        gh::Image dst(8, 8, gh::Rgba{1, 2, 3, 255});
        const gh::Image src(4, 4, gh::Rgba{200, 100, 50, 255});
        gh::blit(dst, src, at, 0);
        gh::blit(dst, src, 0, at);
        for (const gh::Rgba& pixel : dst.pixels()) ASSERT_EQ(pixel, (gh::Rgba{1, 2, 3, 255}));
    }
}

TEST(HostileInput, ScaledPicturesBeyondTheDrawingLimitAreRefused) {
    struct Case {
        const char* scale;
        bool written;
    };
    const std::string panel_file =
        test_pe::write_fixture("scale/panel.cfg", titled("[Window00]\nsize_mm=2048,2048\n"));
    const Case cases[] = {{"4", false}, {"0.5", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const std::string out = test_pe::write_fixture(std::string("scale/out-") + c.scale + ".png", std::string());
        std::remove(out.c_str());
        const int status = gh::run_command_line({"render", panel_file, "-o", out, "--scale", c.scale});
        std::FILE* f = std::fopen(out.c_str(), "rb");
        EXPECT_EQ(status == 0, c.written);
        EXPECT_EQ(f != nullptr, c.written);
        if (f) std::fclose(f);
    }
}

// A gauge box far larger than its window costs only the part on the window:
// the part is the same pixels as the whole, cut.
TEST(HostileInput, ResizedPartsAreTheWholeCut) {
    gh::Image src(13, 7);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.at(x, y) = gh::Rgba{uint8_t(x * 19), uint8_t(y * 37), uint8_t(x * y), uint8_t(x % 3 == 0 ? 0 : 128 + y * 10)};
    struct Case {
        int width, height, x, y, w, h;
    };
    const Case cases[] = {
        {40, 21, 0, 0, 40, 21},    {40, 21, 5, 3, 10, 9},   {5, 3, 1, 1, 3, 2},   {13, 7, 2, 2, 4, 4},
        {40, 2, 38, 0, 10, 5},     {3, 30, -4, 28, 9, 9},   {700, 1, 690, 0, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " part " << c.x << "," << c.y << " " << c.w << "x" << c.h);
        const gh::Image whole = gh::resize(src, c.width, c.height);
        const gh::Image part = gh::resize_part(src, c.width, c.height, c.x, c.y, c.w, c.h);
        const int x0 = std::max(0, c.x), y0 = std::max(0, c.y);
        ASSERT_EQ(part.width(), std::min(c.width, c.x + c.w) - x0);
        ASSERT_EQ(part.height(), std::min(c.height, c.y + c.h) - y0);
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) ASSERT_EQ(part.at(x, y), whole.at(x0 + x, y0 + y)) << x << "," << y;
    }
}

// ---- Panel files: time linear in their size

TEST(HostileInput, ManyTitlesWindowsAndGaugesLoadInOnePass) {
    std::string text = "[Window Titles]\n";
    constexpr int kWindows = 2000, kTitles = 100000, kGauges = 5000;
    for (int i = 0; i < kTitles; ++i) text += "window" + std::to_string(i % kWindows) + "=Title " + std::to_string(i) + "\n";
    // The sections from the last to the first: the gauges stand in [Window0], which is created.
    for (int w = kWindows - 1; w >= 0; --w) text += "[Window" + std::to_string(w) + "]\nsize_mm=10,10\n";
    for (int g = 0; g < kGauges; ++g) text += "gauge" + std::to_string(g) + "=Tarvo5!SWland, 1, 2\n";
    std::string error;
    std::optional<gh::PanelConfig> config = gh::parse_panel_text(text, "many.cfg", &error);
    ASSERT_TRUE(config) << error;
    // The simulator creates 64 windows at most: window00 to window63.
    constexpr int kCreated = 64;
    ASSERT_EQ(config->windows.size(), size_t(kCreated));
    // The first title of a window holds; the later ones are named and passed over.
    EXPECT_EQ(config->windows.front().title, "Title " + std::to_string(kCreated - 1));
    EXPECT_EQ(config->windows.back().title, "Title 0");
    EXPECT_EQ(config->windows.back().gauges.size(), size_t(kGauges));

    // A repeated entry is still found, wherever it stands: passed over and
    // counted (the warnings are past their limit by then). The warnings: a second title
    // for each title past the first 2000, one for the title after window63, and one for
    // each section not created.
    const int warnings = (kTitles - kWindows) + 1 + (kWindows - kCreated);
    EXPECT_EQ(config->diagnostics.back().what,
              std::to_string(warnings - 1000) + " more warnings are not listed (the first 1000 are)");
    text += "gauge17=Tarvo5!SWnav, 1, 2\n";
    config = gh::parse_panel_text(text, "many.cfg", &error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->windows.back().gauges.size(), size_t(kGauges));
    EXPECT_EQ(config->windows.back().gauges[17].gauge, "SWland");
    EXPECT_EQ(config->diagnostics.back().what,
              std::to_string(warnings + 1 - 1000) + " more warnings are not listed (the first 1000 are)");
}

// A file wrong on every line keeps the first warnings and counts the rest, in
// the reader, the load and the lint alike.
TEST(HostileInput, WarningsAreKeptUpToTheirLimit) {
    std::string text = "[Window Titles]\nwindow00=Noisy\n[Window00]\nsize_mm=100,100\n";
    const size_t kBad = gh::kMaxDiagnostics + 500;
    for (size_t i = 0; i < kBad; ++i) text += "no equals sign\n";
    for (int g = 0; g < 1500; ++g) text += "gauge" + std::to_string(g) + "=Tarvo5!SWland, 1, 2\n";
    std::string error;
    std::optional<gh::PanelConfig> config = gh::parse_panel_text(text, "noisy.cfg", &error);
    ASSERT_TRUE(config) << error;
    ASSERT_EQ(config->diagnostics.size(), gh::kMaxDiagnostics + 1);
    EXPECT_EQ(config->diagnostics.back().what, "500 more warnings are not listed (the first 1000 are)");
    EXPECT_EQ(config->windows[0].gauges.size(), 1500u);

    // 1500 gauges stacked on one spot lie over each other 1124250 times.
    gh::Panel panel;
    panel.add_gauge_dir(gauge_dir());
    ASSERT_TRUE(panel.load(*config, &error)) << error;
    const std::vector<gh::Diagnostic> findings = gh::lint_panel(*config, &panel);
    ASSERT_EQ(findings.size(), gh::kMaxDiagnostics + 1);
    EXPECT_EQ(findings.back().what, "1123250 more warnings are not listed (the first 1000 are)");
}

// A line of megabytes costs a warning no more than a short one: each quotes
// at most a hundred bytes of it, in the reader, the load and the lint alike.
TEST(HostileInput, WarningsQuoteAtMostAHundredBytesOfALine) {
    const std::string huge(1 << 20, 'x');
    const std::string text = "[Window Titles]\nwindow00=Main\n[Window00]\nsize_mm=100,100\n" + huge + "\n" +
                             "position=" + huge + "\n" + "gauge00=" + huge + "\n" + "gauge01=Tarvo5!SWland, 1, 2, 3, 4, 5 6\n" +
                             "gauge02=Tarvo5!NoSuch" + huge + ", 1, 2\n" + huge + "=1\n" + "[" + huge + "\n" + "[" + huge + "]\n";
    std::string error;
    std::optional<gh::PanelConfig> config = gh::parse_panel_text(text, "long.cfg", &error);
    ASSERT_TRUE(config) << error;
    gh::Panel panel;
    panel.add_gauge_dir(gauge_dir());
    ASSERT_TRUE(panel.load(*config, &error)) << error;
    std::vector<gh::Diagnostic> all = config->diagnostics;
    for (const gh::Diagnostic& d : panel.diagnostics()) all.push_back(d);
    for (const gh::Diagnostic& d : gh::lint_panel(*config, &panel)) all.push_back(d);
    EXPECT_GE(all.size(), 6u);
    for (const gh::Diagnostic& d : all) {
        SCOPED_TRACE(d.what.substr(0, 200));
        EXPECT_LT(d.what.size(), 600u);
    }
    EXPECT_EQ(gh::quoted("short"), "'short'");
    EXPECT_EQ(gh::quoted(huge), "'" + std::string(gh::kQuotedBytes, 'x') + "...' (1048576 bytes)");
    // Not cut inside a character: 99 bytes, then a two-byte one across the limit.
    EXPECT_EQ(gh::clipped(std::string(99, 'a') + "\xC3\xA9" + huge), std::string(99, 'a') + "...");
}

// Files are read up to a limit: a larger file is refused naming the file,
// and so is a device that never ends or a folder, which are no files to read.
TEST(HostileInput, FilesAreReadUpToTheirLimit) {
    const std::string path = test_pe::write_fixture("files/ten.bin", std::string("0123456789"));
    struct Case {
        std::string path;
        uint64_t limit;
        bool read;
        std::string error;  // after "PATH: "
    };
    std::vector<Case> cases = {{path, 10, true, ""},
                               {path, 9, false, "larger than 9 bytes"},
                               {path, 0, false, "larger than 0 bytes"},
                               {gh::folder_of(path), 1 << 20, false, "not a regular file"}};
    if (const std::string device = endless_device(); !device.empty())
        cases.push_back({device, 1 << 20, false, "not a regular file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.limit));
        std::string error;
        std::optional<std::vector<uint8_t>> bytes = gh::read_file_bytes(c.path, &error, c.limit);
        EXPECT_EQ(bytes.has_value(), c.read);
        if (!c.read) {
            EXPECT_EQ(error, c.path + ": " + c.error);
        }
    }
}

// ---- Logs of a long-running host: the newest entries, and a count of the rest

TEST(HostileInput, LogsKeepTheNewestEntriesAndCountTheRest) {
    struct Case {
        size_t performed;
        size_t kept;
    };
    const Case cases[] = {{10, 10}, {gh::SimState::kEventLogEntries, gh::SimState::kEventLogEntries},
                          {gh::SimState::kEventLogEntries + 1000, gh::SimState::kEventLogEntries}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.performed);
        gh::SimState sim;
        gh::clear_service_calls();
        for (size_t i = 0; i < c.performed; ++i) {
            sim.perform(uint32_t(i), 0);
            gh::service_table()->trigger_key_event(uint32_t(i), 7);
        }
        ASSERT_EQ(sim.event_log().size(), c.kept);
        EXPECT_EQ(sim.events_dropped(), c.performed - c.kept);
        EXPECT_EQ(sim.event_log().back().id, c.performed - 1);
        EXPECT_EQ(sim.event_log().front().id, c.performed - c.kept);
        ASSERT_EQ(gh::service_calls().size(), std::min(c.performed, gh::kServiceCallEntries));
        EXPECT_EQ(gh::service_calls_dropped(), c.performed - gh::service_calls().size());
        EXPECT_EQ(gh::service_calls().back().args, (std::vector<uint64_t>{c.performed - 1, 7}));
    }
    gh::clear_service_calls();
}

}  // namespace
