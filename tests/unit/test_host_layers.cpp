// Frames composed from a panel's cached layers, after every kind of change, are the same
// pixels as a drawing from nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "cli/panel_options.h"
#include "draw/layers.h"
#include "draw/render.h"
#include "panel/panel.h"
#include "panel/panel_file.h"
#include "os/files.h"
#include "test_support.h"
#include "describe/describe.h"

namespace {

// Freezing comes before the update, so the one update made here already sees an aircraft that
// stands still. The panel returned has had its first update, which is why a test can draw it at
// once and a step may change nothing.
std::unique_ptr<gh::Panel> default_panel() {
    auto panel = load_default_panel();
    // The steps below set what changes; the aircraft stands still meanwhile.
    panel->sim().freeze();
    panel->update();
    return panel;
}

// Where two pictures first differ, for a failure message.
std::string first_difference(const gh::Image& a, const gh::Image& b) {
    // Sizes are compared first because the loops below read both pictures at the same coordinates,
    // and those must lie inside each of them.
    if (a.width() != b.width() || a.height() != b.height())
        return " sizes " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + " and " +
               std::to_string(b.width()) + "x" + std::to_string(b.height());
    // Goes row by row, so the pixel named is the topmost difference and, within its row, the
    // leftmost.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!(a.at(x, y) == b.at(x, y))) return " first at " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

// The screen (window < 0) or one window drawn from nothing, the warm layers set aside
// meanwhile and put back after.
gh::Image drawn_cold(const gh::Panel& panel, const gh::RenderOptions& options, int window) {
    // Setting a null cache hands back the one in use, and this function owns it until it is put
    // back. The drawing below therefore finds no layers to reuse.
    std::unique_ptr<gh::PanelDrawCache> warm = panel.set_draw_cache(nullptr);
    // The picture is held by value, so it does not depend on whatever cache the cold drawing
    // leaves on the panel.
    gh::Image img = window < 0 ? gh::render_screen(panel, options) : gh::render_window(panel, window, options);
    // This replaces any cache the cold drawing made. Without it the next warm frame would be
    // composed from fresh layers, and the tests would no longer compare old layers with a new
    // drawing.
    panel.set_draw_cache(std::move(warm));
    return img;
}

// A pixel where the pictures differ that none of `changed` holds, for a failure message;
// empty when they all do.
std::string outside_changes(const gh::Image& before, const gh::Image& now, const std::vector<gh::Rect>& changed) {
    // Pictures of different sizes cannot be compared pixel by pixel, so here the log has to hold
    // one rectangle equal to the whole new picture. Several rectangles that only cover it together
    // do not pass.
    if (before.width() != now.width() || before.height() != now.height()) {
        for (const gh::Rect& r : changed)
            if (r == now.rect()) return "";
        return " the size changed and the changes are not the whole picture";
    }
    // The check goes one way: a changed pixel outside every rectangle is a failure, while a
    // rectangle that also covers unchanged pixels is accepted. A log may thus be too generous but
    // not too small.
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            if (!(before.at(x, y) == now.at(x, y)) &&
                std::none_of(changed.begin(), changed.end(), [&](const gh::Rect& r) {
                    // Rectangles are half open: with x0 = 10 and x1 = 12, columns 10 and 11 are
                    // inside and 12 is not.
                    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
                }))
                return " a change at " + std::to_string(x) + "," + std::to_string(y) + " outside the change log";
    return "";
}

// Hides the static images of the default panel that lie under a needle of their gauge, the
// faces, until the next update (no module hides them, so the test does it between frames,
// as a visibility callback would); the number of them.
int hide_images_under_needles(gh::Panel& p) {
    // Counts each image that matches, including one that was hidden already.
    int changed = 0;
    for (const auto& g : p.instances()) {
        bool needle_above = false;
        // Walks from the last element to the first, so needle_above tells whether a needle comes
        // later in the list. For image, needle, image, the last image is passed over, the needle
        // sets the flag, and the first image is hidden: the count is 1. The i-- > 0 form ends
        // properly at zero with an unsigned index and skips an empty list.
        for (size_t i = g->elements.size(); i-- > 0;) {
            gh::ElementState& s = g->elements[i];
            needle_above = needle_above || s.element->element_type == ELEMENT_TYPE_NEEDLE;
            if (!needle_above || s.element->element_type != ELEMENT_TYPE_STATIC_IMAGE) continue;
            s.drawn = false;
            ++changed;
        }
    }
    return changed;
}

// All values are set before the first update, so one update sees them together. Further updates
// set nothing new and give needles time to travel; an empty list with a count only lets them go
// on.
void set_and_update(gh::Panel& p, std::initializer_list<std::pair<int, double>> values, int updates = 1) {
    for (const auto& [token, value] : values) p.sim().set(token, value);
    for (int i = 0; i < updates; ++i) p.update();
}

// One panel goes through all the steps, so each step starts from the state and the cached layers
// the earlier ones left. Reordering or removing a step changes what the later ones test.
TEST(HostLayers, WarmFramesAreTheDrawingFromNothing) {
    auto panel = default_panel();
    // Windows are toggled by ident but drawn by index, so this ident and the index 1 used below
    // have to mean the same window.
    const uint32_t sub_panel = panel->windows()[1].ident;
    // The steps for night and day capture this flag by reference and change it; the loop reads it
    // after each step to build the render options.
    bool night = false;
    struct Step {
        const char* what;
        // Whether the step must alter the screen. Marking a step wrongly fails the last check of
        // the loop, in either direction.
        bool changes_screen;
        std::function<void(gh::Panel&)> change;
    };
    const Step steps[] = {
        {"first frame", true, [](gh::Panel&) {}},
        {"nothing changed", false, [](gh::Panel& p) { p.update(); }},
        {"every needle moves", true,
         [](gh::Panel& p) {
             // Many needles get new goals in a single update. The next step sets no value and
             // still expects a different screen, so the needles must not all have arrived after
             // this one.
             set_and_update(p, {{kVarLeftTankFuelGal, 11}, {kVarRightTankFuelGal, 37}, {kVarSuctionInHg, 3},
                                {kVarTurnRate, 300}, {kVarManifoldPressurePsf, 3000}, {kVarFuelFlowPph, 50},
                                {kVarChtRankine, 900}, {kVarOilTempRankine, 700}, {kVarAmmeter, 100},
                                {kVarOilPressurePsf, 5000}, {kVarEgtRankine, 1500}});
         }},
        {"needles turn on toward their goals", true, [](gh::Panel& p) { set_and_update(p, {}, 3); }},
        {"icons flip", true, [](gh::Panel& p) { set_and_update(p, {{kVarLandingLight, 1}, {kVarGps, 0}}); }},
        {"sliders move", true,
         [](gh::Panel& p) { set_and_update(p, {{kVarThrottleLever, 16383}, {kVarMixtureLever, 100}, {kVarTurnBall, 40}}); }},
        {"texts change", true, [](gh::Panel& p) { set_and_update(p, {{kVarBusVolts, 13.75}, {kVarClockMinutes, 59}}); }},
        {"a text is highlighted", true,
         [](gh::Panel& p) {
             // The selection outlasts this step; it stays until the last step selects 0.
             p.sim().select(kSeqClockHours);
             p.update();
         }},
        {"night", true, [&](gh::Panel&) { night = true; }},
        {"panel lights on", true, [](gh::Panel& p) { set_and_update(p, {{kVarPanelLights, 1}}); }},
        {"a needle moves at night", true, [](gh::Panel& p) { set_and_update(p, {{kVarLeftTankFuelGal, 30}}, 5); }},
        {"panel lights off", true, [](gh::Panel& p) { set_and_update(p, {{kVarPanelLights, 0}}); }},
        {"day", true, [&](gh::Panel&) { night = false; }},
        {"a window opens", true, [&](gh::Panel& p) { p.toggle_window(sub_panel); }},
        {"needles move on the open window", true, [](gh::Panel& p) { set_and_update(p, {{kVarLeftTankFuelGal, 2}}, 4); }},
        {"the faces under needles are hidden", true, [](gh::Panel& p) { EXPECT_GT(hide_images_under_needles(p), 0); }},
        {"the next update shows them again as a needle moves", true,
         [](gh::Panel& p) { set_and_update(p, {{kVarSuctionInHg, 5}}, 2); }},
        {"failures hide texts and drop needles", true,
         [](gh::Panel& p) {
             // The failure is left in force when the step ends, so the next step starts from a
             // panel drawn with it.
             p.sim().fail(FAIL_SYSTEM_ELECTRICAL_PANELS);
             p.update();
         }},
        {"failures end", true,
         [](gh::Panel& p) {
             // Restored before the updates, so both of them already run with the system working
             // again.
             p.sim().restore(FAIL_SYSTEM_ELECTRICAL_PANELS);
             set_and_update(p, {}, 2);
         }},
        {"a gauge moves on its window", true, [](gh::Panel& p) { p.instances()[2]->px += 7; }},
        {"the window closes", true, [&](gh::Panel& p) { p.toggle_window(sub_panel); }},
        {"everything at once", true,
         [&](gh::Panel& p) {
             // By now the window has been opened once and closed once, so this toggle opens it
             // again, together with the change to night, the lights, the selection and the new
             // values.
             night = true;
             p.toggle_window(sub_panel);
             p.sim().select(0);
             set_and_update(p, {{kVarPanelLights, 1}, {kVarLandingLight, 0}, {kVarFlapHandle, 16384},
                                {kVarThrottleLever, 0}, {kVarRightTankFuelGal, 5}, {kVarClockHours, 3}});
         }},
    };
    // No picture has been seen yet; 0 stands for that, so the first frame counts as a change.
    uint64_t last_screen = 0;
    // The pictures as the change logs' readers saw them last.
    gh::Image seen_screen, seen_sub;
    for (const Step& step : steps) {
        step.change(*panel);
        // Built after the change, because both the panel and the night flag feed the options and a
        // step may have altered either.
        const gh::RenderOptions options = gh::render_options_for(*panel, night);
        const gh::Image warm_screen = gh::screen_frame(*panel, options);
        // Window 1 is drawn in every step, also while it is closed on the screen, so its layers go
        // through changes made out of sight.
        const gh::Image warm_sub = gh::render_window(*panel, 1, options);
        // Every pixel that changed since the readers' last look lies in what their logs give.
        EXPECT_EQ(outside_changes(seen_screen, warm_screen, gh::take_screen_changes(*panel)), "") << step.what << ": screen";
        // Taking a log starts the next one, so each log is taken once per step, right after its
        // picture. A skipped take would mix the changes of two steps.
        EXPECT_EQ(outside_changes(seen_sub, warm_sub, gh::take_window_changes(*panel, 1)), "") << step.what << ": sub panel";
        // These move on together with the logs just taken: the next rectangles are relative to
        // exactly these pictures.
        seen_screen = warm_screen;
        seen_sub = warm_sub;
        // The cold pictures come last, after the warm frames and both logs, so drawing them cannot
        // influence what was measured.
        const gh::Image cold_screen = drawn_cold(*panel, options, -1);
        const gh::Image cold_sub = drawn_cold(*panel, options, 1);
        // The hashes decide; the search for the first differing pixel runs only when they
        // disagree, since the message is evaluated on failure alone.
        EXPECT_EQ(gh::pixel_hash(warm_screen), gh::pixel_hash(cold_screen))
            << step.what << ": screen" << first_difference(warm_screen, cold_screen);
        EXPECT_EQ(gh::pixel_hash(warm_sub), gh::pixel_hash(cold_sub))
            << step.what << ": sub panel" << first_difference(warm_sub, cold_sub);
        // Each step shows something new, so the comparison is not of two unchanged pictures.
        EXPECT_EQ(gh::pixel_hash(cold_screen) != last_screen, step.changes_screen) << step.what;
        // The cold picture serves as the reference here, so a stale warm frame cannot hide that a
        // step changed nothing.
        last_screen = gh::pixel_hash(cold_screen);
    }
}

// Guards against layers being found again by the address of their panel: a new panel can be given
// the memory of a destroyed one.
TEST(HostLayers, APanelLoadedAgainStartsFromNothing) {
    auto first = default_panel();
    const gh::RenderOptions day;
    gh::render_screen(*first, day);
    // Without a cache on the first panel the rest would prove nothing, so the test stops here.
    ASSERT_NE(first->draw_cache(), nullptr);
    // The first panel must be gone before the second is loaded; otherwise its memory could not be
    // used again.
    first.reset();
    auto second = default_panel();  // often where the first one stood
    EXPECT_EQ(second->draw_cache(), nullptr);
    // Moves the second panel away from what the first one showed, so that leftover layers would
    // appear as differing pixels.
    set_and_update(*second, {{kVarLeftTankFuelGal, 3}, {kVarLandingLight, 1}});
    const gh::Image warm = gh::render_screen(*second, day);
    const gh::Image cold = drawn_cold(*second, day, -1);
    EXPECT_EQ(gh::pixel_hash(warm), gh::pixel_hash(cold)) << first_difference(warm, cold);
}

TEST(HostLayers, ForgottenLayersAreDrawnAgain) {
    auto panel = default_panel();
    const gh::RenderOptions day;
    const gh::Image before = gh::render_screen(*panel, day);
    // Nothing on the panel is updated between the two drawings, so equal hashes mean that the
    // layers were rebuilt, not that the state happened to match.
    gh::forget_layers(*panel);
    EXPECT_EQ(panel->draw_cache(), nullptr);
    EXPECT_EQ(gh::pixel_hash(gh::render_screen(*panel, day)), gh::pixel_hash(before));
}

// The default panel's file with one text replaced, loaded with the modules of `modules`
// (empty: its own), as the live preview loads an edited panel.
std::unique_ptr<gh::Panel> edited_default_panel(const std::string& from, const std::string& to,
                                                const std::vector<std::shared_ptr<gh::Module>>& modules) {
    // The edited text is parsed under the path of the real file, because the reader takes the
    // panel's folder from that path.
    const std::string path = std::string(TARVO_SOURCE_DIR) + "/panels/tarvo/panel.cfg";
    std::string why;
    auto bytes = gh::read_file_bytes(path, &why);
    EXPECT_TRUE(bytes) << why;
    std::string text(bytes->begin(), bytes->end());
    // Only the first occurrence is replaced. An empty text is found at position 0 and replaced by
    // nothing, which leaves the file as it is. A text that is not found fails the test, so the
    // cases must match panel.cfg to the letter.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    std::string error;
    auto config = gh::parse_panel_text(text, path, &error);
    EXPECT_TRUE(config) << error;
    auto panel = std::make_unique<gh::Panel>();
    panel->add_gauge_dir(gauge_dir());
    // Given before the load, so that it can use modules that are already there.
    for (const auto& m : modules) panel->add_module(m);
    EXPECT_TRUE(config && panel->load(*config, &error)) << error;
    // The same freeze and update as in default_panel, so the two panels differ by the edit alone.
    panel->sim().freeze();
    panel->update();
    return panel;
}

// The order is the contract: keep the drawing of the old panel, destroy that panel, load the new
// one, hand the drawing over, and only then draw the first frame. The pictures must equal a
// drawing from nothing, and the log must cover what differs from the old panel's last picture.
TEST(HostLayers, APanelLoadedInThePlaceOfAnotherGoesOnFromItsDrawing) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        // False loads the modules again instead of sharing those of the old panel.
        bool same_modules;
    };
    // To add a gauge, a case replaces "gauge24=" by a new line followed by "gauge24=" again, so
    // the old entry stays. In the case where two gauges change places, both keep their coordinates
    // and only their numbers are exchanged, which tests the order of the list, not a move.
    const Case cases[] = {
        {"nothing changed", "", "", true},
        {"a gauge moved", "gauge17=Tarvo5!SWland, 600, 800", "gauge17=Tarvo5!SWland, 640, 760", true},
        {"a gauge resized", "gauge05=Tarvo5!fuelL, 50, 420, 250, 250", "gauge05=Tarvo5!fuelL, 50, 420, 200, 190", true},
        {"a gauge removed", "gauge10=Tarvo5!Mescla, 1200, 460, 96, 158\n", "", true},
        {"a gauge added over another", "gauge24=", "gauge25=Tarvo5!SWland, 620, 820, 90, 88\ngauge24=", true},
        {"two gauges change places", "gauge12=Tarvo5!SWmasterA, 50, 800, 90, 88\ngauge13=Tarvo5!SWmasterB, 150, 800, 90, 88",
         "gauge12=Tarvo5!SWmasterB, 150, 800, 90, 88\ngauge13=Tarvo5!SWmasterA, 50, 800, 90, 88", true},
        {"a gauge skipped", "gauge24=", "gauge25=Cessna!Airspeed, 1300, 600, 100, 100\ngauge24=", true},
        {"a window opened", "visible=0", "visible=1", true},
        {"a window's background", "Background_color=38,40,44", "Background_color=90,40,44", true},
        {"the modules loaded anew", "gauge17=Tarvo5!SWland, 600, 800", "gauge17=Tarvo5!SWland, 640, 760", false},
    };
    // Every case runs with the default options and once more with both flags set, as day and night
    // may be kept in different layers.
    for (const gh::RenderOptions& options : {gh::RenderOptions{}, gh::RenderOptions{true, true}})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (options.night ? ", at night" : ""));
            auto before = default_panel();
            const gh::Image shown = gh::screen_frame(*before, options);  // a copy: the panel goes
            // Empties the log up to the picture in `shown`, so what is taken from the new panel
            // later is relative to that picture.
            gh::take_screen_changes(*before);
            gh::window_frame(*before, 1, options);  // the closed window drawn too, as a page of it alone
            // These shared pointers keep the modules loaded after the old panel is destroyed. With
            // an empty list nothing here holds them.
            const std::vector<std::shared_ptr<gh::Module>> modules =
                c.same_modules ? before->modules() : std::vector<std::shared_ptr<gh::Module>>{};
            // Has to happen while the old panel still exists, since the drawing is taken from it.
            gh::KeptDrawing kept = gh::PanelLayers::keep(*before);
            before.reset();  // first, as the live preview lets it go
            auto after = edited_default_panel(c.from, c.to, modules);
            // Comes before any frame of the new panel; a frame drawn earlier would start from
            // nothing and the handover would go untested.
            gh::PanelLayers::go_on(std::move(kept), *after);
            const gh::Image& warm = gh::screen_frame(*after, options);
            const gh::Image cold = drawn_cold(*after, options, -1);
            EXPECT_EQ(gh::pixel_hash(warm), gh::pixel_hash(cold)) << first_difference(warm, cold);
            // Compares across the two panels: someone still showing the old picture must get the
            // new one by redrawing only the logged rectangles.
            EXPECT_EQ(outside_changes(shown, warm, gh::take_screen_changes(*after)), "");
            const gh::Image& window = gh::window_frame(*after, 1, options);
            const gh::Image window_cold = drawn_cold(*after, options, 1);
            EXPECT_EQ(gh::pixel_hash(window), gh::pixel_hash(window_cold)) << first_difference(window, window_cold);
        }
}

}  // namespace
