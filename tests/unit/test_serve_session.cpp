// The live preview's session without the HTTP server: pointer input in screen
// pixels, repeats counted in ticks, what counts as a new frame, loading anew
// when the panel file, a background or a module changes, whatever the change
// (a file still being written, cut short, empty, or not a file), and the
// editor's text of the panel file with its saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "os/files.h"
#include "os/library.h"
#include "os/process.h"
#include "panel/mouse.h"
#include "panel/panel_edit.h"
#include "panel/panel_file.h"
#include "serve/api.h"
#include "sim/sim_state.h"
#include "serve/session.h"
#include "serve/stream.h"
#include "draw/render.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A 24-bit bitmap of one colour.
void write_bmp(const fs::path& path, int w, int h, uint8_t grey) {
    const int row = (w * 3 + 3) / 4 * 4;
    const uint32_t data = static_cast<uint32_t>(row * h), size = 54 + data;
    std::vector<uint8_t> b(size, grey);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    put(6, 0, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(w), 4);
    put(22, static_cast<uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(30, 0, 4);
    put(34, data, 4);
    for (size_t i = 38; i < 54; ++i) b[i] = 0;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

const char* const kPanel =
    "[Window Titles]\n"
    "window00=Main\n"
    "window01=Clock\n"
    "[Window00]\n"
    "size_mm=400,300\n"
    "visible=1\n"
    "ident=1\n"
    "Background_color=40,40,40\n"
    "gauge00=Tarvo5!SWland, 10, 10, 90, 88\n"
    "gauge01=Tarvo5!Mescla, 200, 10, 96, 158\n"
    "[Window01]\n"
    "file=back.bmp\n"
    "size_mm=100,100\n"
    "position=8\n"
    "visible=0\n"
    "ident=2\n"
    "gauge00=Tarvo5!Clock, 0, 0, 100, 100\n";

// A panel file and its background in a folder of this test process, with
// the modules copied beside them.
struct Fixture {
    fs::path folder;
    std::unique_ptr<gh::Session> session;

    explicit Fixture(const char* name) {
        folder = fs::temp_directory_path() / ("tarvo_serve_" + std::string(name) + "_" +
                                              std::to_string(gh::process_id()));
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
        write_panel(kPanel);
        write_bmp(folder / "back.bmp", 100, 100, 90);
        fs::copy_file(module_path("Tarvo5.gau"), folder / "Tarvo5.gau");
        session = std::make_unique<gh::Session>((folder / "panel.cfg").string(),
                                                std::vector<std::string>{folder.string()});
        std::string error;
        EXPECT_TRUE(session->open(&error)) << error;
    }
    ~Fixture() {
        session.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void write_panel(const std::string& text) { std::ofstream(folder / "panel.cfg", std::ios::binary) << text; }
    // The watch's two looks, a moment apart as the server makes them: a
    // change counts once a file looks the same on both.
    void look_twice() {
        session->watch_files();
        session->watch_files();
    }

    // A gauge's box on the screen and its own size, from the description.
    gh::Json gauge(const std::string& name, int nth = 1) const {
        const gh::Json description = session->description();
        for (const gh::Json& g : description.find("gauges")->items())
            if (g.find("name")->as_string() == "Tarvo5!" + name && --nth == 0) return g;
        ADD_FAILURE() << "no gauge " << name;
        return gh::Json::object();
    }
    // A pixel of a gauge, on the screen.
    std::pair<int, int> at(const std::string& name, int gx, int gy) const {
        gh::Json g = gauge(name);
        const gh::Json& box = *g.find("box");
        const gh::Json& native = *g.find("native");
        // The middle of the gauge pixel (the gauges here are drawn larger than their own size).
        return {static_cast<int>(box[0].as_int() + (gx + 0.5) * box[2].as_double() / native[0].as_double()),
                static_cast<int>(box[1].as_int() + (gy + 0.5) * box[3].as_double() / native[1].as_double())};
    }
    gh::PointerAnswer pointer(const std::string& name, int gx, int gy, gh::PointerAction action) {
        auto [x, y] = at(name, gx, gy);
        return session->pointer(x, y, action);
    }
    double var(int token) const { return session->live().find("variables")->find(std::to_string(token))->as_double(); }
};

using gh::PointerAction;

TEST(ServeSession, PointerInScreenPixelsGoesToThePressedGauge) {
    Fixture f("pointer");
    gh::PointerAnswer over = f.pointer("SWland", 40, 40, PointerAction::Move);
    EXPECT_EQ(over.gauge, "Tarvo5!SWland");
    EXPECT_EQ(over.tooltip, kHelpLandingLight);
    EXPECT_EQ(over.cursor, CURSOR_HAND);
    EXPECT_TRUE(over.actions.empty());  // a move without a press does nothing

    f.pointer("SWland", 40, 40, PointerAction::Press);
    EXPECT_EQ(f.var(kVarLandingLight), 1);
    f.pointer("SWland", 40, 40, PointerAction::Release);

    gh::PointerAnswer pressed = f.pointer("Mescla", 30, 45, PointerAction::Press);
    EXPECT_EQ(pressed.pressed, "Tarvo5!Mescla");
    EXPECT_EQ(f.var(kVarMixtureLever), 8193);
    // Far above the gauge, off the screen: still the lever's, in its pixels.
    gh::PointerAnswer away = f.session->pointer(f.at("Mescla", 30, 0).first, -40, PointerAction::Move);
    EXPECT_TRUE(away.gauge.empty());
    EXPECT_EQ(away.cursor, CURSOR_HAND);  // the pressed child's
    EXPECT_EQ(f.var(kVarMixtureLever), 16383);
    EXPECT_TRUE(f.session->pointer(0, 0, PointerAction::Release).pressed.empty());
    f.pointer("Mescla", 30, 45, PointerAction::Move);
    EXPECT_EQ(f.var(kVarMixtureLever), 16383);
}

TEST(ServeSession, PointerInputThatActsAsksForTheNextTickAtOnce) {
    Fixture f("early");
    EXPECT_FALSE(f.session->take_early_tick());
    f.pointer("SWland", 40, 40, PointerAction::Move);  // nothing pressed: nothing done
    EXPECT_FALSE(f.session->take_early_tick());
    f.pointer("SWland", 40, 40, PointerAction::Press);  // the switch flips
    EXPECT_TRUE(f.session->take_early_tick());
    EXPECT_FALSE(f.session->take_early_tick());  // asked once
    f.pointer("SWland", 40, 40, PointerAction::Release);
    f.session->take_early_tick();
    // Paused, the updates wait for the user.
    f.session->set_paused(true);
    f.pointer("SWland", 40, 40, PointerAction::Press);
    EXPECT_FALSE(f.session->take_early_tick());
}

TEST(ServeSession, AHeldZoneRepeatsAfterADelayCountedInTicks) {
    Fixture f("repeat");
    ASSERT_TRUE(f.session->set_window(2, true));
    f.session->set_paused(true);  // repeats do not wait for updates
    const double minutes = f.var(kVarClockMinutes);
    f.pointer("Clock", 140, 150, PointerAction::Press);  // minutes up: one step on the press
    EXPECT_EQ(f.var(kVarClockMinutes), minutes + 1);
    for (int i = 1; i < gh::kRepeatDelayTicks; ++i) f.session->tick();
    EXPECT_EQ(f.var(kVarClockMinutes), minutes + 1);
    f.session->tick();
    EXPECT_EQ(f.var(kVarClockMinutes), minutes + 2);
    for (int i = 0; i < gh::kRepeatEveryTicks; ++i) f.session->tick();
    EXPECT_EQ(f.var(kVarClockMinutes), minutes + 3);
    f.pointer("Clock", 140, 150, PointerAction::Release);
    for (int i = 0; i < 3 * gh::kRepeatEveryTicks; ++i) f.session->tick();
    EXPECT_EQ(f.var(kVarClockMinutes), minutes + 3);
}

TEST(ServeSession, AFrameIsAChangeOfTheScreen) {
    Fixture f("frames");
    f.session->set_paused(true);
    const uint64_t frame = f.session->frame(), revision = f.session->revision();
    for (int i = 0; i < 5; ++i) f.session->tick();
    EXPECT_EQ(f.session->frame(), frame);
    EXPECT_EQ(f.session->revision(), revision);
    f.session->set_variable(kVarLandingLight, 1);  // shown at the next update
    EXPECT_EQ(f.session->frame(), frame);
    EXPECT_GT(f.session->revision(), revision);
    f.session->step(1);
    EXPECT_EQ(f.session->frame(), frame + 1);
    f.session->set_night(true);
    EXPECT_EQ(f.session->frame(), frame + 2);
    const std::vector<uint8_t>& png = f.session->screen_png();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 4), (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
}

TEST(ServeSession, AnEditedPanelFileLoadsAnewKeepingTheSimStateAndOpenWindows) {
    Fixture f("reload");
    f.session->set_variable(kVarMixtureLever, 4000);
    ASSERT_TRUE(f.session->set_window(2, true));
    const uint64_t generation = f.session->generation();
    f.look_twice();
    EXPECT_EQ(f.session->generation(), generation);  // nothing changed

    std::string moved = kPanel;
    moved.replace(moved.find("10, 10, 90, 88"), 14, "100, 10, 90, 88");
    f.write_panel(moved);
    f.session->watch_files();
    EXPECT_EQ(f.session->generation(), generation);  // one look: it may still be being written
    f.session->watch_files();
    EXPECT_EQ(f.session->generation(), generation + 1);
    EXPECT_TRUE(f.session->messages().empty());
    EXPECT_EQ((*f.gauge("SWland").find("box"))[0].as_int(), 100);
    EXPECT_EQ(f.var(kVarMixtureLever), 4000);
    const gh::Json windows = *f.session->live().find("windows");
    EXPECT_TRUE(windows[1].find("visible")->as_bool());
}

TEST(ServeSession, TheScreenIsSetKeptAcrossLoadsAndTheWindowsFollowIt) {
    Fixture f("screen");
    auto box_of = [&](int number) {
        const gh::Json description = f.session->description();
        for (const gh::Json& w : description.find("windows")->items())
            if (w.find("number")->as_int() == number) return w.find("box")->dump(-1);
        return std::string("none");
    };
    EXPECT_EQ(box_of(0), "[0, 0, 400, 300]");
    EXPECT_EQ(box_of(1), "[300, 200, 100, 100]");  // position 8: bottom right
    const uint64_t generation = f.session->generation();
    f.session->set_screen(gh::ScreenSize{800, 800});
    EXPECT_GT(f.session->generation(), generation);  // the page reads the places anew
    EXPECT_EQ(box_of(0), "[0, 0, 800, 600]");           // the main panel as wide as the screen
    EXPECT_EQ(box_of(1), "[600, 600, 200, 200]");       // scaled as it is
    EXPECT_EQ((*f.gauge("SWland").find("box")).dump(-1), "[20, 20, 180, 176]");
    // Pointer input follows: the switch at its new place.
    f.pointer("SWland", 40, 40, PointerAction::Press);
    f.pointer("SWland", 40, 40, PointerAction::Release);
    EXPECT_EQ(f.var(kVarLandingLight), 1);
    // A load keeps the screen.
    std::string moved = kPanel;
    moved.replace(moved.find("10, 10, 90, 88"), 14, "100, 10, 90, 88");
    f.write_panel(moved);
    f.look_twice();
    EXPECT_EQ(box_of(0), "[0, 0, 800, 600]");
    f.session->set_screen(std::nullopt);
    EXPECT_EQ(box_of(0), "[0, 0, 400, 300]");
}

TEST(ServeSession, WindowsOpenByTheirSectionAndAreKeptSoAcrossLoads) {
    // Two windows with one ident: each opens and closes by its [WindowNN].
    Fixture f("sections");
    std::string twins = kPanel;
    twins += "[Window02]\nsize_mm=100,100\nvisible=0\nident=2\n";
    twins.replace(twins.find("window01=Clock\n"), 15, "window01=Clock\nwindow02=Twin\n");
    f.write_panel(twins);
    f.look_twice();
    ASSERT_TRUE(f.session->messages().empty()) << f.session->messages()[0];
    ASSERT_TRUE(f.session->set_window_section(2, true));
    EXPECT_FALSE(f.session->set_window_section(3, true));
    auto open = [&](int number) {
        const gh::Json live = f.session->live();
        for (const gh::Json& w : live.find("windows")->items())
            if (w.find("number")->as_int() == number) return w.find("visible")->as_bool();
        ADD_FAILURE() << "no window " << number;
        return false;
    };
    EXPECT_FALSE(open(1));
    EXPECT_TRUE(open(2));
    twins.replace(twins.find("10, 10, 90, 88"), 14, "100, 10, 90, 88");
    f.write_panel(twins);
    f.look_twice();
    EXPECT_FALSE(open(1));
    EXPECT_TRUE(open(2));
}

TEST(ServeSession, APanelThatDoesNotLoadLeavesTheLastGoodOne) {
    Fixture f("broken");
    f.session->set_variable(kVarMixtureLever, 700);
    const uint64_t generation = f.session->generation();
    std::string text = kPanel;

    // Nothing to show: the panel as it was, and why.
    f.write_panel("[Window Titles]\nwindow00=Nothing\n");
    f.look_twice();
    ASSERT_EQ(f.session->messages().size(), 2u);
    EXPECT_NE(f.session->messages()[0].find("error:"), std::string::npos) << f.session->messages()[0];
    EXPECT_EQ(f.session->messages()[1], "the panel stays as it was");
    EXPECT_EQ(f.session->generation(), generation);
    EXPECT_TRUE(f.session->has_panel());
    EXPECT_EQ(f.gauge("SWland").find("name")->as_string(), "Tarvo5!SWland");
    EXPECT_EQ(f.var(kVarMixtureLever), 700);

    // A gauge that is not there loads as the simulator loads it: skipped,
    // with its warning on the page.
    std::string missing = text;
    missing.replace(missing.find("Tarvo5!SWland"), 13, "Tarvo5!NoSuch");
    f.write_panel(missing);
    f.look_twice();
    EXPECT_GT(f.session->generation(), generation);
    ASSERT_EQ(f.session->messages().size(), 1u);
    EXPECT_NE(f.session->messages()[0].find("panel.cfg:9: warning:"), std::string::npos) << f.session->messages()[0];
    EXPECT_NE(f.session->messages()[0].find("no gauge 'NoSuch'"), std::string::npos) << f.session->messages()[0];
    EXPECT_EQ(f.var(kVarMixtureLever), 700);
    // The live state counts them; GET /api/messages lists them.
    const auto counted = [&] {
        const gh::Json live = f.session->live();
        const gh::Json& m = *live.find("messages");
        return std::vector<int64_t>{m.find("count")->as_int(), m.find("warnings")->as_int(), m.find("serial")->as_int()};
    };
    const std::vector<int64_t> warned = counted();
    EXPECT_EQ(warned[0], 1);
    EXPECT_EQ(warned[1], 1);
    gh::ApiRequest request;
    request.method = "GET";
    request.path = "/api/messages";
    const gh::ApiReply listed = gh::handle_api(*f.session, request);
    EXPECT_EQ(listed.status, 200);
    EXPECT_NE(listed.body.find("no gauge 'NoSuch'"), std::string::npos) << listed.body;
    EXPECT_NE(listed.body.find("\"serial\": " + std::to_string(warned[2])), std::string::npos) << listed.body;

    f.write_panel(text + "\n");
    f.look_twice();
    EXPECT_TRUE(f.session->messages().empty());
    const std::vector<int64_t> cleared = counted();
    EXPECT_EQ(cleared[0], 0);
    EXPECT_GT(cleared[2], warned[2]) << "the page asks for the list again";
}

TEST(ServeSession, ANewBackgroundOrModuleLoadsAnew) {
    Fixture f("files");
    uint64_t generation = f.session->generation();
    write_bmp(f.folder / "back.bmp", 100, 50, 200);
    f.look_twice();
    EXPECT_EQ(f.session->generation(), ++generation);
    EXPECT_EQ((*f.session->description().find("windows"))[1].find("box")->items()[3].as_int(), 50);

    const fs::path gau = f.folder / "Tarvo5.gau";
    fs::last_write_time(gau, fs::last_write_time(gau) + std::chrono::seconds(5));
    f.look_twice();
    EXPECT_EQ(f.session->generation(), ++generation);
    EXPECT_TRUE(f.session->messages().empty());
}

TEST(ServeSession, AFileStillChangingWaitsUntilItLooksTheSameTwice) {
    Fixture f("settle");
    const uint64_t generation = f.session->generation();
    std::string text = kPanel;
    f.write_panel(text + "\n");
    f.session->watch_files();
    f.write_panel(text + "\n\n");  // still being written at the next look
    f.session->watch_files();
    EXPECT_EQ(f.session->generation(), generation);
    f.session->watch_files();
    EXPECT_EQ(f.session->generation(), generation + 1);
}

// A flight is read whole when its replay starts; rewritten meanwhile, it is
// said once (and stays said across loads of the panel), the replay going on
// as read.
TEST(ServeSession, AFlightChangedDuringItsReplayIsSaidOnce) {
    Fixture f("flight_changed");
    const fs::path flight = f.folder / "flight.csv";
    std::ofstream(flight, std::ios::binary) << "time,mixture_lever\n0,0\n10,16383\n";
    gh::Diagnostic problem;
    ASSERT_TRUE(f.session->start_replay(flight.string(), gh::FlightOptions{}, &problem)) << problem.text();
    f.look_twice();
    EXPECT_TRUE(f.session->messages().empty());

    std::ofstream(flight, std::ios::binary) << "time,mixture_lever\n0,16383\n";
    fs::last_write_time(flight, fs::last_write_time(flight) + std::chrono::seconds(5));
    const auto said = [&] {
        int n = 0;
        for (const std::string& m : f.session->messages()) n += m.find("changed on disk") != std::string::npos;
        return n;
    };
    f.look_twice();
    f.look_twice();
    EXPECT_EQ(said(), 1);
    f.write_panel(std::string(kPanel) + "\n");  // the panel loaded anew: the message stays
    f.look_twice();
    EXPECT_EQ(said(), 1);
    EXPECT_EQ(f.var(kVarMixtureLever), 0) << "the replay goes on with the flight as read";
}

// Whatever goes wrong with a module file, the messages name the user's file,
// never the session's copy of it, and the session goes on.
TEST(ServeSession, ABrokenModuleIsAMessageNamingTheUsersFile) {
    Fixture f("empty_module");
    const fs::path gau = f.folder / "Tarvo5.gau";
    std::ofstream(gau, std::ios::binary | std::ios::trunc).flush();  // 0 bytes
    f.look_twice();
    ASSERT_FALSE(f.session->messages().empty());
    for (const std::string& m : f.session->messages()) {
        EXPECT_EQ(m.find("gaugehost-serve-"), std::string::npos) << m;
        EXPECT_NE(m.find(f.folder.string() + "/Tarvo5.gau"), std::string::npos) << m;  // the host joins with '/'
    }
    f.session->tick();
    f.session->screen_png();
    fs::copy_file(module_path("Tarvo5.gau"), gau, fs::copy_options::overwrite_existing);
    f.look_twice();
    EXPECT_TRUE(f.session->messages().empty());
    EXPECT_EQ(f.gauge("SWland").find("name")->as_string(), "Tarvo5!SWland");
}

// The native build of a module runs from the session's copy: rewriting the
// user's .so in place (as a linker does) leaves the running code alone, and
// one cut short is refused at the next load instead of faulting.
TEST(ServeSession, ANativeModuleRewrittenInPlaceOrCutShortNeverCrashes) {
    if (!gh::modules_run_native_builds()) GTEST_SKIP() << "the host runs the .gau itself";
    const fs::path code = fs::temp_directory_path() / ("tarvo_serve_code_" + std::to_string(gh::process_id()));
    fs::remove_all(code);
    fs::create_directories(code);
    const std::string original_dir = gh::native_module_dir();
    const fs::path so = gh::native_code_path("Tarvo5.gau", code.string());
    fs::copy_file(gh::native_code_path("Tarvo5.gau", original_dir), so);
    set_environment("TARVO_MODULE_DIR", code.string());
    {
        Fixture f("native_code");
        auto rewrite_in_place = [&](const std::string& from, uintmax_t size) {
            std::ifstream in(from, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            bytes.resize(static_cast<size_t>(std::min<uintmax_t>(size, bytes.size())));
            std::fstream out(so, std::ios::binary | std::ios::in | std::ios::out);  // the same file, not a new one
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.close();
            fs::resize_file(so, bytes.size());
        };
        auto run = [&] {
            for (int i = 0; i < 3; ++i) f.session->tick();
            f.session->pointer(50, 50, PointerAction::Press);  // where SWland stands, when it does
            f.session->pointer(50, 50, PointerAction::Release);
            f.session->screen_png();
        };
        rewrite_in_place(gh::native_code_path("tarvo1.gau", original_dir), UINTMAX_MAX);  // other code under the same name
        run();
        f.look_twice();
        run();
        rewrite_in_place(gh::native_code_path("Tarvo5.gau", original_dir), 20000);  // cut short
        run();
        f.look_twice();
        run();
        ASSERT_FALSE(f.session->messages().empty());
        EXPECT_NE(f.session->messages()[0].find(so.string() + " (a segment runs past its end"), std::string::npos)
            << f.session->messages()[0];
        for (const std::string& m : f.session->messages()) EXPECT_EQ(m.find("gaugehost-serve-"), std::string::npos) << m;
        rewrite_in_place(gh::native_code_path("Tarvo5.gau", original_dir), UINTMAX_MAX);
        f.look_twice();
        EXPECT_TRUE(f.session->messages().empty());
        run();
    }
    unset_environment("TARVO_MODULE_DIR");
    fs::remove_all(code);
}

// A FIFO in place of the panel file or a background is refused (reading it
// would wait for a writer), and the panel stays.
TEST(ServeSession, AFifoIsNoPanelFileOrBackground) {
    if (!fifos_exist()) GTEST_SKIP() << "the system has no FIFOs";
    Fixture f("fifo");
    for (const char* name : {"back.bmp", "panel.cfg"}) {
        SCOPED_TRACE(name);
        const fs::path path = f.folder / name;
        fs::remove(path);
        ASSERT_TRUE(make_fifo(path.string()));
        f.look_twice();
        EXPECT_TRUE(f.session->has_panel());
        bool said = false;
        for (const std::string& m : f.session->messages()) said = said || m.find("not a regular file") != std::string::npos;
        EXPECT_TRUE(said);
        f.session->screen_png();
    }
}

// What the page learns from /api/panel rather than knowing it itself: the
// panel lights' token, the CSS cursor of each cursor, each variable's range
// and step, the updates a second, the names of position= and the keys the
// editor's window form offers (each one `set` takes), all from the host's rows.
TEST(ServeSession, ThePageLearnsItsConstantsFromTheHostsRows) {
    Fixture f("rows");
    const gh::Json d = f.session->description();
    EXPECT_EQ(d.find("panel_lights_token")->as_int(), kVarPanelLights);
    const gh::Json* cursors = d.find("cursors");
    ASSERT_NE(cursors, nullptr);
    for (const gh::CursorRow& row : gh::cursor_rows()) {
        const gh::Json* c = cursors->find(row.name);
        ASSERT_NE(c, nullptr) << row.name;
        EXPECT_EQ(c->find("css")->as_string(), row.css);
        EXPECT_EQ(c->find("pressed")->as_string(), row.css_pressed);
    }
    size_t checked = 0;
    for (const gh::Json& v : d.find("variables")->items()) {
        const gh::HostVariable* row = gh::find_variable(static_cast<int>(v.find("token")->as_int()));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(v.find("low")->as_double(), row->low) << row->name;
        EXPECT_EQ(v.find("high")->as_double(), row->high) << row->name;
        EXPECT_EQ(v.find("step")->as_double(), row->step) << row->name;
        EXPECT_EQ(v.find("unit")->as_string(), row->unit) << row->name;
        ++checked;
    }
    EXPECT_GT(checked, 0u);
    EXPECT_EQ(d.find("updates_per_second")->as_int(), gh::kUpdatesPerSecond);
    std::vector<std::string> positions;
    for (const gh::Json& p : d.find("window_positions")->items()) positions.push_back(p.as_string());
    EXPECT_EQ(positions, std::vector<std::string>(std::begin(gh::kWindowPositions), std::end(gh::kWindowPositions)));
    for (bool vcockpit : {false, true}) {
        std::vector<std::string> offered = vcockpit ? std::vector<std::string>{} : std::vector<std::string>{"title"};
        for (const gh::PanelKeyRow& row : gh::panel_keys())
            if (row.offered & (vcockpit ? gh::kVCockpitSection : gh::kWindowSection)) offered.push_back(row.name);
        std::vector<std::string> sent;
        for (const gh::Json& k : d.find("window_keys")->find(vcockpit ? "vcockpit" : "window")->items())
            sent.push_back(k.as_string());
        EXPECT_EQ(sent, offered);
        EXPECT_GE(sent.size(), 3u);
        std::vector<std::string> settable = gh::window_key_names(vcockpit);
        for (const std::string& k : sent)
            EXPECT_TRUE(k == "title" || std::find(settable.begin(), settable.end(), k) != settable.end()) << k;
    }
}

std::string file_text(const fs::path& path) {
    auto bytes = gh::read_file_bytes(path.string(), nullptr);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

gh::PanelEdit move_edit(const char* gauge, int x, int y) {
    gh::PanelEdit e;
    e.op = gh::PanelEdit::Op::Move;
    e.section = "Window00";
    e.gauge = gauge;
    e.x = x;
    e.y = y;
    return e;
}

TEST(EditHistory, StepsUndoAndRedoAndTheOldestMakeWay) {
    gh::EditHistory h;
    h.start("a");
    EXPECT_FALSE(h.dirty());
    EXPECT_FALSE(h.undo());
    h.push("b", "first");
    h.push("c", "second");
    EXPECT_TRUE(h.dirty());
    EXPECT_EQ(h.undo_label(), "second");
    ASSERT_TRUE(h.undo());
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(h.text(), "a");
    EXPECT_FALSE(h.dirty());
    ASSERT_TRUE(h.redo());
    EXPECT_EQ(h.text(), "b");
    EXPECT_EQ(h.redo_label(), "second");
    h.push("d", "third");  // a new step drops what could be redone
    EXPECT_FALSE(h.redo());
    h.saved();
    EXPECT_FALSE(h.dirty());
    EXPECT_EQ(h.disk(), "d");
    // The file changing on disk is a step too: the text before it is one undo away.
    h.take_disk("e");
    EXPECT_EQ(h.text(), "e");
    EXPECT_FALSE(h.dirty());
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(h.text(), "d");
    EXPECT_TRUE(h.dirty());
    for (size_t i = 0; i < gh::kMaxUndoSteps + 5; ++i) h.push(std::to_string(i), "step");
    EXPECT_EQ(h.undo_steps(), gh::kMaxUndoSteps);

    // Past its bytes, the oldest steps go too.
    gh::EditHistory small(100, 10);
    small.start("0123");
    for (const char* t : {"4567", "89ab", "cdef"}) small.push(t, "four bytes");
    EXPECT_EQ(small.undo_steps(), 2u);  // 8 bytes kept, 12 would be too many
    ASSERT_TRUE(small.undo());
    ASSERT_TRUE(small.undo());
    EXPECT_EQ(small.text(), "4567");
    EXPECT_FALSE(small.undo());
}

TEST(ServeSession, EditsStayInTheSessionUntilSavedAndAnOutsideChangeIsNeverLost) {
    Fixture f("edit");
    const fs::path file = f.folder / "panel.cfg";
    f.session->set_variable(kVarMixtureLever, 900);
    std::string error;
    ASSERT_TRUE(f.session->edit({move_edit("gauge00", 30, 20)}, nullptr, &error)) << error;
    std::string edited = kPanel;
    edited.replace(edited.find("10, 10, 90, 88"), 14, "30, 20, 90, 88");
    EXPECT_EQ(f.session->history().text(), edited);
    EXPECT_EQ(file_text(file), kPanel);  // the file waits for a save
    EXPECT_EQ((*f.gauge("SWland").find("box"))[0].as_int(), 30);
    EXPECT_EQ(f.var(kVarMixtureLever), 900);  // the gauges ran on

    // Looking at the files finds nothing new: the edit stays.
    f.look_twice();
    EXPECT_EQ(f.session->history().text(), edited);
    ASSERT_EQ(f.session->save(false, &error), gh::Session::SaveResult::Saved) << error;
    EXPECT_EQ(file_text(file), edited);
    EXPECT_EQ(file_text(f.folder / "panel.cfg.bak"), kPanel);
    EXPECT_FALSE(f.session->history().dirty());
    const uint64_t generation = f.session->generation();
    f.look_twice();
    EXPECT_EQ(f.session->generation(), generation);  // its own save is no change from outside

    // An edit, and the file changed elsewhere meanwhile: the edit stays,
    // a save is refused, and nothing of either is lost.
    ASSERT_TRUE(f.session->edit({move_edit("gauge01", 210, 10)}, nullptr, &error)) << error;
    const std::string mine = f.session->history().text();
    const std::string theirs = edited + "// a line from elsewhere\n";
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(5));
    f.write_panel(theirs);
    f.look_twice();
    EXPECT_TRUE(f.session->changed_on_disk());
    EXPECT_EQ(f.session->history().text(), mine);
    EXPECT_EQ(f.session->save(false, &error), gh::Session::SaveResult::ChangedOnDisk);
    EXPECT_NE(error.find("changed on disk since it was read"), std::string::npos) << error;
    EXPECT_EQ(file_text(file), theirs);
    ASSERT_TRUE(f.session->revert(&error)) << error;
    EXPECT_EQ(f.session->history().text(), theirs);
    EXPECT_FALSE(f.session->changed_on_disk());
    ASSERT_TRUE(f.session->undo());
    EXPECT_EQ(f.session->history().text(), mine);
    ASSERT_EQ(f.session->save(false, &error), gh::Session::SaveResult::Saved) << error;
    EXPECT_EQ(file_text(file), mine);
    // The backup stays the file as it was before the session's first save.
    EXPECT_EQ(file_text(f.folder / "panel.cfg.bak"), kPanel);
    EXPECT_FALSE(fs::exists(f.folder / "panel.cfg.bak.1"));
}

TEST(ServeSession, AnEditReadsItsLinesOnceAndThePanelLayoutAndLintTakeThatReading) {
    Fixture f("edit_readings");
    std::string error;
    gh::PanelEdit missing = move_edit("gauge09", 0, 0);
    // Each step, then the layout and lint as the page asks for them: the
    // readings of panel text they cost together.
    const struct {
        const char* what;
        std::function<bool()> step;
        uint64_t readings;
        int swland_x;  // in the layout after it
    } steps[] = {
        {"a move", [&] { return f.session->edit({move_edit("gauge00", 30, 20)}, nullptr, &error); }, 1, 30},
        {"two moves", [&] { return f.session->edit({move_edit("gauge00", 40, 20), move_edit("gauge01", 220, 10)}, nullptr, &error); }, 2, 40},
        {"a refused edit", [&] { return !f.session->edit({missing}, nullptr, &error); }, 0, 40},
        {"undo", [&] { return f.session->undo(); }, 1, 30},
        {"redo", [&] { return f.session->redo(); }, 1, 40},
        {"revert", [&] { return f.session->revert(&error); }, 1, 10},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        const uint64_t before = gh::panel_readings();
        ASSERT_TRUE(s.step()) << error;
        const gh::Json layout = f.session->layout();
        const gh::Json lint = f.session->lint();
        EXPECT_EQ(gh::panel_readings() - before, s.readings);
        EXPECT_EQ(layout.find("gauges")->items()[0].find("x")->as_int(), s.swland_x);
        EXPECT_EQ((*f.gauge("SWland").find("box"))[0].as_int(), s.swland_x);
        EXPECT_EQ(lint.find("errors")->as_int(), 0);
    }
}

TEST(ServeSession, AMoveOrResizeRunsTheGaugeOnWhereItNowStandsDrawnAsAPanelLoadedAnew) {
    Fixture f("edit_in_place");
    f.session->set_paused(true);  // the pictures compared show the same updates
    gh::PanelEdit resize;
    resize.op = gh::PanelEdit::Op::Resize;
    resize.section = "Window00";
    resize.gauge = "gauge00";
    resize.w = 120;
    resize.h = 60;
    const std::pair<const char*, std::vector<gh::PanelEdit>> edits[] = {
        {"a move", {move_edit("gauge00", 30, 20)}},
        {"a resize", {resize}},
        {"two moves", {move_edit("gauge00", 250, 150), move_edit("gauge01", 10, 10)}},
    };
    auto screen = [&] {
        std::vector<gh::Rect> changed;
        return *f.session->picture(-1, &changed);
    };
    screen();
    for (const auto& [what, list] : edits) {
        SCOPED_TRACE(what);
        // The gauge's own count of updates tells it from one placed afresh
        // (an address may be taken again).
        f.session->step(5);
        auto swland_updates = [&] { return f.session->panel()->instances().at(0)->updates; };
        const int ran = swland_updates();
        const uint64_t generation = f.session->generation();
        std::string error;
        ASSERT_TRUE(f.session->edit(list, nullptr, &error)) << error;
        EXPECT_EQ(swland_updates(), ran);  // it ran on
        EXPECT_GT(f.session->generation(), generation);  // the page reads the places anew
        const gh::Json box = *f.gauge("SWland").find("box");
        EXPECT_EQ(box[0].as_int(), f.session->layout().find("gauges")->items()[0].find("box")->items()[0].as_int());
        const gh::Image moved = screen();
        // The same text loaded anew draws the same screen.
        ASSERT_TRUE(f.session->undo());
        ASSERT_TRUE(f.session->redo());
        EXPECT_LT(swland_updates(), ran);
        const gh::Image loaded = screen();
        ASSERT_EQ(moved.width(), loaded.width());
        ASSERT_EQ(moved.height(), loaded.height());
        int differ = 0;
        for (int y = 0; y < moved.height(); ++y)
            for (int x = 0; x < moved.width(); ++x) differ += moved.at(x, y) == loaded.at(x, y) ? 0 : 1;
        EXPECT_EQ(differ, 0);
    }
}

TEST(ServeSession, AnEditUndoOrRedoAsksForTheNextTickAtOnce) {
    Fixture f("edit_tick");
    std::string error;
    const std::pair<const char*, std::function<bool()>> steps[] = {
        {"edit", [&] { return f.session->edit({move_edit("gauge00", 30, 20)}, nullptr, &error); }},
        {"undo", [&] { return f.session->undo(); }},
        {"redo", [&] { return f.session->redo(); }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(f.session->take_early_tick());
        ASSERT_TRUE(step()) << error;
        EXPECT_TRUE(f.session->take_early_tick());
    }
    f.session->set_paused(true);  // the updates wait for the user
    ASSERT_TRUE(f.session->undo());
    EXPECT_FALSE(f.session->take_early_tick());
}

TEST(ServeSession, AnEditRunsTheModulesAsLoadedUntilTheirFileChanges) {
    Fixture f("kept_modules");
    // The copy a module runs from names the load that made it.
    auto running = [&] { return f.session->panel()->modules().at(0)->path(); };
    const std::string first = running();
    std::string error;
    ASSERT_TRUE(f.session->edit({move_edit("gauge00", 30, 20)}, nullptr, &error)) << error;
    EXPECT_EQ(running(), first);
    ASSERT_TRUE(f.session->undo());
    EXPECT_EQ(running(), first);

    const fs::path gau = f.folder / "Tarvo5.gau";
    fs::last_write_time(gau, fs::last_write_time(gau) + std::chrono::seconds(5));
    f.look_twice();
    const std::string second = running();
    EXPECT_NE(second, first);
    ASSERT_TRUE(f.session->redo());
    EXPECT_EQ(running(), second);
    EXPECT_TRUE(f.session->messages().empty());
}

TEST(ServeSession, ABackgroundRewrittenAtItsSizeIsDrawnAnew) {
    Fixture f("same_size_background");
    std::string panel = kPanel;
    panel.replace(panel.find("Background_color=40,40,40\n"), 26, "file=back.bmp\n");
    f.write_panel(panel);
    f.look_twice();
    ASSERT_TRUE(f.session->messages().empty()) << f.session->messages()[0];
    auto corner = [&] {  // of the main window, where no gauge stands
        std::vector<gh::Rect> changed;
        const gh::Image* picture = f.session->picture(-1, &changed);
        return picture->at(picture->width() - 1, picture->height() - 1).r;
    };
    EXPECT_EQ(corner(), 90);
    const fs::path back = f.folder / "back.bmp";
    const auto was = fs::last_write_time(back);
    write_bmp(back, 100, 100, 200);
    fs::last_write_time(back, was + std::chrono::seconds(5));  // a time of its own where the clock is coarse
    f.look_twice();
    EXPECT_EQ(corner(), 200);
    std::string error;  // an edit keeps the drawing, and shows the same
    ASSERT_TRUE(f.session->edit({move_edit("gauge00", 30, 20)}, nullptr, &error)) << error;
    EXPECT_EQ(corner(), 200);
}

TEST(ServeSession, ThePickerHoldsTheGaugesOfTheModulesFound) {
    Fixture f("picker");
    // The panel's folder first: its Tarvo5 (the default folders may hold more modules).
    const gh::GaugeCatalog& catalog = f.session->catalog();
    ASSERT_FALSE(catalog.modules().empty());
    EXPECT_EQ(catalog.modules()[0].name, "Tarvo5");
    EXPECT_NE(catalog.modules()[0].path.find(f.folder.filename().string() + "/Tarvo5.gau"), std::string::npos)
        << catalog.modules()[0].path;
    EXPECT_EQ(catalog.modules()[0].error, "");
    size_t tarvo5 = 0;
    for (const gh::CatalogGauge& g : catalog.gauges()) tarvo5 += g.module == "Tarvo5" ? 1 : 0;
    EXPECT_EQ(tarvo5, 20u);
    const gh::CatalogGauge* toggle = catalog.find("tarvo5!swtoggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->window_button);
    EXPECT_EQ(toggle->native_w, 50);
    const gh::CatalogGauge* land = catalog.find("Tarvo5!SWland");
    ASSERT_NE(land, nullptr);
    EXPECT_EQ(land->variables, std::vector<int>{kVarLandingLight});
    ASSERT_GT(land->png.size(), 8u);
    EXPECT_EQ(land->png[1], 'P');

    // An add names a gauge found; one that is not gets the nearest names.
    gh::PanelEdit add;
    add.op = gh::PanelEdit::Op::Add;
    add.section = "Window00";
    add.name = "Tarvo5!SWlnad";
    std::string error;
    EXPECT_FALSE(f.session->edit({add}, nullptr, &error));
    EXPECT_EQ(error, "add: no module found has a gauge Tarvo5!SWlnad (nearest: Tarvo5!SWland, Tarvo5!SWnav or Tarvo5!SWgps)");
    add.name = "Tarvo5!SWToggle";
    add.parameter = "2";
    std::vector<gh::EditOutcome> outcomes;
    ASSERT_TRUE(f.session->edit({add}, &outcomes, &error)) << error;
    EXPECT_EQ(outcomes[0].gauge, "gauge02");
    EXPECT_NE(f.session->history().text().find("gauge02=Tarvo5!SWToggle, 0, 0, " + std::to_string(toggle->width_units) + ", " +
                                                 std::to_string(toggle->height_units) + ", 2\n"),
              std::string::npos);
}


}  // namespace

// Files the panel names stay in its folder: a link to a file outside it is
// neither listed as a background, nor taken by an edit's file=, nor loaded
// (the load and lint name its target); a link inside it is a bitmap as any.
TEST(ServeSession, ABitmapLinkedFromOutsideThePanelsFolderIsRefusedWithItsTarget) {
    Fixture f("links");
    const fs::path elsewhere = f.folder.parent_path() / (f.folder.filename().string() + "_elsewhere");
    fs::create_directories(elsewhere);
    write_bmp(elsewhere / "outside.bmp", 100, 100, 30);
    if (!make_symlink((elsewhere / "outside.bmp").string(), (f.folder / "link.bmp").string()) ||
        !make_symlink("back.bmp", (f.folder / "inner.bmp").string()) ||
        !make_symlink(elsewhere.string(), (f.folder / "sub").string())) {
        fs::remove_all(elsewhere);
        GTEST_SKIP() << "this system makes no links for a test";
    }
    const std::string target = fs::canonical(elsewhere / "outside.bmp").generic_string();
    EXPECT_EQ(f.session->backgrounds(), (std::vector<std::string>{"back.bmp", "inner.bmp"}));

    const struct {
        const char* file;
        bool taken;
    } cases[] = {{"link.bmp", false}, {"LINK.BMP", false}, {"inner.bmp", true}, {"sub/outside.bmp", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        gh::PanelEdit set;
        set.op = gh::PanelEdit::Op::Set;
        set.section = "Window01";
        set.key = "file";
        set.value = c.file;
        std::string error;
        EXPECT_EQ(f.session->edit({set}, nullptr, &error), c.taken) << error;
        if (!c.taken) {
            EXPECT_NE(error.find("a link to " + target), std::string::npos) << error;
        }
    }

    // Written by hand: the load warns, lint says the same, and the window's colour stands in.
    std::string linked = kPanel;
    linked.replace(linked.find("file=back.bmp"), 13, "file=link.bmp");
    f.write_panel(linked);
    std::string error;
    ASSERT_TRUE(f.session->revert(&error)) << error;
    const std::string warning = "background link.bmp is a link to " + target + ", outside the panel's folder";
    bool warned = false;
    for (const std::string& m : f.session->messages()) warned = warned || m.find(warning) != std::string::npos;
    EXPECT_TRUE(warned) << f.session->lint().dump();
    EXPECT_NE(f.session->lint().dump().find(warning), std::string::npos);
    fs::remove_all(elsewhere);
}


// The text is held to what the reader reads: an edit past the limit is a 413
// that changes nothing, and a file on disk past it is named as too large by
// save (not "no longer on disk") and by revert (a 413, not a 500).
TEST(ServeSession, TheTextIsHeldToTheReadersLimit) {
    Fixture f("limit");
    const std::string near = std::string(kPanel) + "// " +
                             std::string(gh::kMaxPanelFileBytes - std::string(kPanel).size() - 100, 'x') + "\n";
    f.write_panel(near);
    f.look_twice();
    ASSERT_TRUE(f.session->history().text() == near);
    auto post = [&](const char* path, const std::string& body) {
        gh::ApiRequest request;
        request.method = "POST";
        request.path = path;
        request.content_type = "application/json";
        request.body = body;
        return gh::handle_api(*f.session, request);
    };
    const std::string add = R"({"op":"add","section":"Window00","name":"Tarvo5!SWToggle","x":0,"y":0,"parameter":")";
    const struct {
        const char* id;
        std::string body;
        int status;
    } edits[] = {
        {"past the limit", add + std::string(200, 'p') + "\"}", 413},
        {"within it", add + "2\"}", 200},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.id);
        const std::string before = f.session->history().text();
        const gh::ApiReply reply = post("/api/edit", e.body);
        EXPECT_EQ(reply.status, e.status) << reply.body.substr(0, 300);
        if (e.status == 413) {
            EXPECT_NE(reply.body.find("past the " + std::to_string(gh::kMaxPanelFileBytes)), std::string::npos)
                << reply.body;
            EXPECT_TRUE(f.session->history().text() == before);
        } else {
            EXPECT_TRUE(f.session->history().text() != before);
        }
    }
    const std::string mine = f.session->history().text();

    // The file grows past the limit on disk while the edit is unsaved.
    f.write_panel(near + std::string(200, 'y') + "\n");
    std::string error;
    EXPECT_EQ(f.session->save(false, &error), gh::Session::SaveResult::ChangedOnDisk);
    EXPECT_NE(error.find("is larger than the " + std::to_string(gh::kMaxPanelFileBytes) + " bytes"), std::string::npos)
        << error;
    const gh::ApiReply revert = post("/api/revert", "{}");
    EXPECT_EQ(revert.status, 413) << revert.body;
    EXPECT_NE(revert.body.find("is larger than"), std::string::npos) << revert.body;
    EXPECT_TRUE(f.session->history().text() == mine);
}


// A read-only panel file is the user's "no", not a fault of the server: the
// save is a 409 that says so and writes nothing, and a forced save writes it.
TEST(ServeSession, AReadOnlyPanelFileIsA409UntilTheSaveIsForced) {
    Fixture f("read_only");
    std::string error;
    ASSERT_TRUE(f.session->edit({move_edit("gauge00", 30, 20)}, nullptr, &error)) << error;
    const fs::path file = f.folder / "panel.cfg";
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto save = [&](const std::string& body) {
        gh::ApiRequest request;
        request.method = "POST";
        request.path = "/api/save";
        request.content_type = "application/json";
        request.body = body;
        return gh::handle_api(*f.session, request);
    };
    const gh::ApiReply refused = save("{}");
    EXPECT_EQ(refused.status, 409) << refused.body;
    EXPECT_NE(refused.body.find("\"read_only\": true"), std::string::npos) << refused.body;
    EXPECT_NE(refused.body.find("is read-only"), std::string::npos) << refused.body;
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kPanel);
    in.close();
    const gh::ApiReply forced = save(R"({"force":true})");
    EXPECT_EQ(forced.status, 200) << forced.body;
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    std::ifstream again(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), f.session->history().text());
}

// Bodies made to crash the host or bury its messages: every POST route
// answers each with a short one-line 400, and the unsaved edit stays.
TEST(ServeSession, HostileBodiesAreA400OnEveryPostRouteAndNothingIsLost) {
    Fixture f("hostile");
    std::string error;
    ASSERT_TRUE(f.session->edit({move_edit("gauge00", 30, 20)}, nullptr, &error)) << error;
    const std::string edited = f.session->history().text();
    const std::string deep_array = std::string(80000, '[') + std::string(80000, ']');
    std::string deep_object;
    for (int i = 0; i < 80000; ++i) deep_object += "{\"a\":";
    deep_object += "1" + std::string(80000, '}');
    const std::string huge(1 << 20, 'x');
    struct Case {
        const char* id;
        std::string body;
    };
    const Case cases[] = {
        {"nested 80000 deep", deep_array},
        {"objects nested 80000 deep", deep_object},
        {"nested deep in a field", "{\"value\":" + deep_array + "}"},
        {"op nested deep", "{\"op\":\"set\",\"section\":\"Window00\",\"key\":\"k\",\"value\":" + deep_array + "}"},
        {"1e400", R"({"token":5,"value":1e400,"x":1e400,"updates":1e400,"force":1e400})"},
        {"1e400 in an op", R"({"op":"move","section":"Window00","gauge":"gauge00","x":1e400,"y":0})"},
        {"-1e400 in a list", R"([{"op":"set","section":"Window00","key":"k","value":-1e400}])"},
        {"a whole number past a double", "{\"value\":1" + std::string(400, '0') + "}"},
        {"nan", R"({"token":5,"value":nan})"},
        {"inf", R"({"token":5,"value":-inf})"},
        {"a huge string", "{\"value\":\"" + huge + "\"}"},
        {"a huge key", "{\"" + huge + "\":1}"},
        {"a huge string unclosed", "\"" + huge},
        {"a huge op", "{\"op\":\"" + huge + "\"}"},
        {"wrong types", R"({"token":[1,[2,[3]]],"value":{"a":{"b":1}},"force":[true],"op":{"a":1}})"},
    };
    for (const gh::ApiRoute& route : gh::api_routes()) {
        if (std::string(route.method) != "POST") continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(route.path) + ": " + c.id);
            gh::ApiRequest request;
            request.method = "POST";
            request.path = route.path;
            request.content_type = "application/json";
            request.body = c.body;
            const gh::ApiReply reply = gh::handle_api(*f.session, request);
            EXPECT_EQ(reply.status, 400) << reply.body.substr(0, 300);
            EXPECT_LT(reply.body.size(), 400u) << reply.body.substr(0, 300);
            EXPECT_EQ(reply.body.find('\n'), reply.body.size() - 1) << "one line";
        }
    }
    EXPECT_EQ(f.session->history().text(), edited);
}

namespace {

// The kinds of the messages a page was sent, and the state messages' JSON.
struct Sent {
    std::vector<int> kinds;
    std::vector<std::string> states;  // their JSON text
    std::vector<uint64_t> froms;  // of the frames
};
Sent read_sent(const std::vector<gh::StreamBytes>& batch) {
    Sent sent;
    for (const gh::StreamBytes& b : batch) {
        for (size_t at = 0; at + 5 <= b->size();) {
            uint32_t length = 0;
            for (int i = 0; i < 4; ++i) length |= uint32_t(uint8_t((*b)[at + i])) << (8 * i);
            const int kind = uint8_t((*b)[at + 4]);
            sent.kinds.push_back(kind);
            if (kind == int(gh::StreamKind::State)) sent.states.push_back(b->substr(at + 5, length - 1));
            if (kind == int(gh::StreamKind::Frame)) sent.froms.push_back(uint8_t((*b)[at + 5 + 12]));
            at += 4 + length;
        }
    }
    return sent;
}

gh::ApiReply api(gh::Session& session, const char* method, const std::string& path, const std::string& body = "") {
    gh::ApiRequest request;
    request.method = method;
    const size_t q = path.find('?');
    request.path = path.substr(0, q);
    if (q != std::string::npos) {
        const std::string query = path.substr(q + 1);
        const size_t eq = query.find('=');
        request.query.push_back({query.substr(0, eq), eq == std::string::npos ? "" : query.substr(eq + 1)});
    }
    request.content_type = "application/json";
    request.body = body;
    return gh::handle_api(session, request);
}

// A gauge line of the layout by its section and key.
gh::Json layout_gauge(const gh::Session& session, const std::string& section, const std::string& key) {
    const gh::Json layout = session.layout();
    for (const gh::Json& g : layout.find("gauges")->items())
        if (g.find("section")->as_string() == section && g.find("key")->as_string() == key) return g;
    return gh::Json(nullptr);
}

}  // namespace

TEST(ServeStream, OneStateMessagePerUpdateWithOnlyWhatChanged) {
    Fixture f("stream_state");
    gh::StreamHub hub([] {});
    hub.watch(gh::kScreenView);
    gh::StreamPlace place;
    std::vector<gh::StreamBytes> batch;
    EXPECT_EQ(hub.catch_up(place, &batch), gh::CatchUp::WantsWhole);
    hub.publish(*f.session, false);  // a round of requests: the first state goes at once
    ASSERT_EQ(hub.catch_up(place, &batch), gh::CatchUp::Sent);
    Sent joined = read_sent(batch);
    ASSERT_EQ(joined.kinds, (std::vector<int>{1, 2})) << "a page that joins: a whole frame, then the whole state";
    EXPECT_EQ(joined.froms, (std::vector<uint64_t>{0}));
    const auto has = [](const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; };
    EXPECT_TRUE(has(joined.states[0], R"({"base": 0, "set": {"revision": )")) << joined.states[0];
    EXPECT_TRUE(has(joined.states[0], R"("windows": )"));
    const std::string revision = std::to_string(f.session->revision());
    // Rounds of requests between updates send no state; the update sends one, of what changed.
    for (int i = 0; i < 5; ++i) {
        f.session->set_variable(kVarMixtureLever, 1000.0 * (i + 1));
        hub.publish(*f.session, false);
    }
    batch.clear();
    hub.catch_up(place, &batch);
    EXPECT_TRUE(read_sent(batch).states.empty());
    f.session->tick();
    hub.publish(*f.session, true);
    batch.clear();
    ASSERT_EQ(hub.catch_up(place, &batch), gh::CatchUp::Sent);
    Sent update = read_sent(batch);
    ASSERT_EQ(update.states.size(), 1u);
    const std::string& change = update.states[0];
    EXPECT_TRUE(has(change, R"({"base": )" + revision + ",")) << change;
    EXPECT_FALSE(has(change, R"("windows")")) << change;
    EXPECT_TRUE(has(change, R"("variables": {")" + std::to_string(kVarMixtureLever) + R"(": 5000})")) << change;
    // A page that missed one is sent the whole state.
    gh::StreamPlace behind = place;
    f.session->set_variable(kVarMixtureLever, 42);
    f.session->tick();
    hub.publish(*f.session, true);
    f.session->set_variable(kVarMixtureLever, 43);
    f.session->tick();
    hub.publish(*f.session, true);
    batch.clear();
    hub.catch_up(behind, &batch);
    Sent caught = read_sent(batch);
    ASSERT_EQ(caught.states.size(), 1u);
    EXPECT_TRUE(has(caught.states[0], R"({"base": 0,)")) << caught.states[0];
    EXPECT_TRUE(has(caught.states[0], "\"" + std::to_string(kVarMixtureLever) + "\": 43")) << caught.states[0];
}

TEST(ServeStream, AWindowsStreamLetsItsPicturesGoWithItsLastPage) {
    Fixture f("stream_window");
    gh::StreamHub hub([] {});
    hub.watch(gh::kScreenView);
    hub.publish(*f.session);
    const size_t screen_layers = gh::kept_gauge_layers(*f.session->panel());
    ASSERT_GT(screen_layers, 0u);
    // Two pages of the closed window 1 alone: its gauge's layers are made.
    for (int page = 0; page < 2; ++page) hub.watch(1);
    gh::StreamPlace place;
    place.view = 1;
    std::vector<gh::StreamBytes> batch;
    hub.catch_up(place, &batch);
    hub.publish(*f.session);
    ASSERT_EQ(hub.catch_up(place, &batch), gh::CatchUp::Sent);
    EXPECT_EQ(hub.views_drawn(), 2u);
    EXPECT_EQ(gh::kept_gauge_layers(*f.session->panel()), screen_layers + 1);
    hub.unwatch(1);
    hub.publish(*f.session);
    EXPECT_EQ(hub.views_drawn(), 2u) << "one page still shows it";
    hub.unwatch(1);
    hub.publish(*f.session);
    EXPECT_EQ(hub.views_drawn(), 1u);
    EXPECT_EQ(gh::kept_gauge_layers(*f.session->panel()), screen_layers);
    // The screen's own windows keep theirs: window 0 alone, then let go.
    hub.watch(0);
    hub.publish(*f.session);
    hub.unwatch(0);
    hub.publish(*f.session);
    EXPECT_EQ(gh::kept_gauge_layers(*f.session->panel()), screen_layers);
    // A page of window 1 again is sent its whole picture.
    hub.watch(1);
    gh::StreamPlace again;
    again.view = 1;
    batch.clear();
    EXPECT_EQ(hub.catch_up(again, &batch), gh::CatchUp::WantsWhole);
    hub.publish(*f.session);
    ASSERT_EQ(hub.catch_up(again, &batch), gh::CatchUp::Sent);
    EXPECT_EQ(read_sent(batch).froms, (std::vector<uint64_t>{0}));
}

// Two pages edit one session: an edit made on an older serial of a gauge that
// another edit has since moved, renumbered or removed is a 409 and changes
// nothing; one of a gauge nobody touched goes through. A gauge's id follows it
// through renumbering.
TEST(ServeSession, AnEditOfAGaugeChangedSinceItsSerialIsRefused) {
    Fixture f("stale");
    const uint64_t seen = static_cast<uint64_t>(f.session->layout().find("serial")->as_int());
    const int64_t mescla = layout_gauge(*f.session, "Window00", "gauge01").find("id")->as_int();
    const std::string on_seen = ",\"serial\":" + std::to_string(seen) + "}";
    ASSERT_EQ(api(*f.session, "POST", "/api/edit", R"({"op":"remove","section":"Window00","gauge":"gauge00")" + on_seen).status, 200);
    EXPECT_EQ(layout_gauge(*f.session, "Window00", "gauge00").find("id")->as_int(), mescla);
    const struct {
        const char* id;
        std::string body;
        int status;
    } cases[] = {
        {"the gauge removed", R"({"op":"move","section":"Window00","gauge":"gauge00","x":5,"y":5)" + on_seen, 409},
        {"the gauge renumbered", R"({"op":"resize","section":"window00","gauge":"gauge1","w":50,"h":50)" + on_seen, 409},
        {"a serial the text has not reached", R"({"op":"move","section":"Window01","gauge":"gauge00","x":1,"y":1,"serial":999})", 409},
        {"a gauge nobody touched", R"({"op":"move","section":"Window01","gauge":"gauge00","x":1,"y":1)" + on_seen, 200},
        {"no serial: the text as it is", R"({"op":"move","section":"Window00","gauge":"gauge00","x":7,"y":7})", 200},
        {"a serial that is no number", R"({"op":"move","section":"Window00","gauge":"gauge00","x":7,"y":7,"serial":"x"})", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string before = f.session->history().text();
        const gh::ApiReply reply = api(*f.session, "POST", "/api/edit", c.body);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        if (c.status == 409) {
            EXPECT_NE(reply.body.find("read the layout again"), std::string::npos) << reply.body;
            EXPECT_EQ(f.session->history().text(), before);
        }
    }
    EXPECT_EQ(layout_gauge(*f.session, "Window00", "gauge00").find("id")->as_int(), mescla);
}

// The file as it was before a session's first save stays as FILE.bak whatever
// later saves do; the next session's first save moves it to FILE.bak.1, and
// older backups move up, nine at most.
TEST(ServeSession, TheBackupIsTheFileBeforeTheSessionsFirstSave) {
    const fs::path folder = fs::temp_directory_path() / ("tarvo_serve_backups_" + std::to_string(gh::process_id()));
    std::string first_session_text;
    {
        Fixture f("backups");
        std::string error;
        for (int x : {30, 40}) {
            ASSERT_TRUE(f.session->edit({move_edit("gauge00", x, 20)}, nullptr, &error)) << error;
            ASSERT_EQ(f.session->save(false, &error), gh::Session::SaveResult::Saved) << error;
            EXPECT_EQ(file_text(f.folder / "panel.cfg.bak"), kPanel);
        }
        first_session_text = file_text(f.folder / "panel.cfg");
        // Earlier backups of other sessions, the oldest at the limit.
        for (int n = 1; n <= 9; ++n)
            std::ofstream(f.folder / ("panel.cfg.bak." + std::to_string(n)), std::ios::binary) << "backup " << n << "\n";
        gh::Session next((f.folder / "panel.cfg").string(), {f.folder.string()});
        ASSERT_TRUE(next.open(&error)) << error;
        ASSERT_TRUE(next.edit({move_edit("gauge00", 50, 20)}, nullptr, &error)) << error;
        ASSERT_EQ(next.save(false, &error), gh::Session::SaveResult::Saved) << error;
        EXPECT_EQ(file_text(f.folder / "panel.cfg.bak"), first_session_text);
        EXPECT_EQ(file_text(f.folder / "panel.cfg.bak.1"), kPanel);
        EXPECT_EQ(file_text(f.folder / "panel.cfg.bak.2"), "backup 1\n");
        EXPECT_EQ(file_text(f.folder / "panel.cfg.bak.9"), "backup 8\n");
        EXPECT_FALSE(fs::exists(f.folder / "panel.cfg.bak.10"));
    }
}

// Window sections that no unbroken run of titles reaches: the layout shows
// them, not created and why, with the edit that closes the gap; the stream of
// one says so, and the fix creates them.
TEST(ServeSession, WindowsPastABreakInTheTitlesAreShownNotCreated) {
    Fixture f("gap");
    f.write_panel(std::string(kPanel) + "[Window03]\nsize_mm=50,50\n");
    f.look_twice();
    const gh::Json layout = f.session->layout();
    const gh::Json* gap = nullptr;
    for (const gh::Json& w : layout.find("windows")->items())
        if (w.find("section")->as_string() == "Window03") gap = &w;
    ASSERT_NE(gap, nullptr);
    EXPECT_FALSE(gap->find("created")->as_bool());
    EXPECT_EQ(gap->find("not_created")->as_string(), "not created: [Window Titles] stops at window01");
    const gh::ApiReply stream = api(*f.session, "GET", "/api/stream?window=3");
    EXPECT_EQ(stream.status, 404);
    EXPECT_NE(stream.body.find("[Window03] is not created: [Window Titles] stops at window01"), std::string::npos) << stream.body;
    EXPECT_EQ(stream.body.find("has no"), std::string::npos) << stream.body;
    const gh::ApiReply fixed = api(*f.session, "POST", "/api/edit", gap->find("fix")->dump());
    ASSERT_EQ(fixed.status, 200) << fixed.body;
    EXPECT_TRUE(f.session->has_window(2));
    EXPECT_NE(f.session->history().text().find("window02=Window02\n"), std::string::npos);
}
