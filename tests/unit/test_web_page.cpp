// The host as the site's page calls it: the project's panel opened from its
// folder, its first frame the golden picture, a change (night, panel lights)
// handed over as the rectangles that bring the page's copy up to the
// session's picture (the same pixels as the whole view drawn again), the
// API's answers as the server gives them, and the ticks of real time.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "draw/raster.h"
#include "sim/sim_state.h"
#include "test_support.h"
#include "web/page_api.h"

namespace {

// The hash golden.list gives an entry.
std::string golden_hash(const std::string& name) {
    std::ifstream list(std::string(TARVO_SOURCE_DIR) + "/tests/golden/golden.list");
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream words(line);
        std::string entry, hash;
        if (words >> entry >> hash && entry == name) return hash;
    }
    ADD_FAILURE() << "golden.list has no " << name;
    return "";
}

std::string hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

struct Page {
    TarvoPage* page = nullptr;
    gh::Image shown;  // the page's canvas

    Page() {
        page = tarvo_page_open((std::string(TARVO_SOURCE_DIR) + "/panels/tarvo/panel.cfg").c_str(), gauge_dir().c_str());
        EXPECT_NE(page, nullptr) << tarvo_page_last_error();
    }
    ~Page() { tarvo_page_close(page); }

    // Takes the view's tiles onto `shown`, as the page draws them; how many.
    uint32_t take(int view = -1) {
        uint32_t n = 0;
        const TarvoTile* tiles = tarvo_page_tiles(page, view, &n);
        if (n > 0 && tarvo_page_tiles_whole(page))
            shown = gh::Image(tarvo_page_view_width(page, view), tarvo_page_view_height(page, view));
        for (uint32_t i = 0; i < n; ++i) {
            const TarvoTile& t = tiles[i];
            for (int y = 0; y < t.height; ++y)
                std::memcpy(shown.row(t.y + y) + t.x, t.rgba + static_cast<size_t>(y) * t.width * 4,
                            static_cast<size_t>(t.width) * 4);
        }
        return n;
    }
    std::string call(const char* method, const char* path, const char* body, int* status, std::string* type = nullptr) {
        *status = tarvo_page_call(page, method, path, body, body ? static_cast<uint32_t>(std::strlen(body)) : 0);
        if (type) *type = tarvo_page_answer_type(page);
        return std::string(tarvo_page_answer(page), tarvo_page_answer_size(page));
    }
};

TEST(WebPage, FirstFrameIsTheGoldenPicture) {
    Page page;
    ASSERT_NE(page.page, nullptr);
    ASSERT_GT(page.take(), 0u);
    EXPECT_TRUE(tarvo_page_tiles_whole(page.page));
    EXPECT_EQ(hex(gh::pixel_hash(page.shown)), golden_hash("default"));
    EXPECT_EQ(page.take(), 0u);  // nothing changed since
}

TEST(WebPage, ChangedRectanglesBringThePageUpToTheSession) {
    Page page;
    ASSERT_NE(page.page, nullptr);
    page.take();
    const uint64_t first = gh::pixel_hash(page.shown);
    int status = 0;
    page.call("POST", "/api/pause", R"({"on":true})", &status);
    ASSERT_EQ(status, 200);
    const std::string body = R"({"token":)" + std::to_string(kVarPanelLights) + R"(,"value":1})";
    page.call("POST", "/api/set", body.c_str(), &status);
    ASSERT_EQ(status, 200);
    page.call("POST", "/api/night", R"({"on":true})", &status);
    ASSERT_EQ(status, 200);
    page.call("POST", "/api/step", R"({"updates":1})", &status);
    ASSERT_EQ(status, 200);
    EXPECT_GT(page.take(), 0u);
    EXPECT_FALSE(tarvo_page_tiles_whole(page.page));
    EXPECT_NE(gh::pixel_hash(page.shown), first);
    // A view forgotten starts again whole, with the same pixels.
    const gh::Image kept = page.shown;
    tarvo_page_forget_view(page.page, -1);
    EXPECT_GT(page.take(), 0u);
    EXPECT_TRUE(tarvo_page_tiles_whole(page.page));
    EXPECT_EQ(gh::pixel_hash(page.shown), gh::pixel_hash(kept));
}

TEST(WebPage, CallsAnswerAsTheServer) {
    Page page;
    ASSERT_NE(page.page, nullptr);
    struct Case {
        const char* id;
        const char* method;
        const char* path;
        const char* body;
        int status;
        const char* type;
        const char* begins;
    } cases[] = {
        {"unknown path", "GET", "/api/nothing", nullptr, 404, "application/json", "{\"error\":"},
        {"wrong method", "GET", "/api/set", nullptr, 405, "application/json", "{\"error\":"},
        {"body not JSON", "POST", "/api/night", "{on", 400, "application/json", "{\"error\":"},
        {"escaped query", "GET", "/api/gauge.png?name=Tarvo5%21SWland", nullptr, 200, "image/png", "\x89PNG"},
        {"broken escape", "GET", "/api/gauge.png?name=%zz", nullptr, 400, "application/json", "{\"error\":"},
        {"no path", "GET", "api/live", nullptr, 400, "application/json", "{\"error\":"},
        {"live state", "GET", "/api/live", nullptr, 200, "application/json", "{"},
    };
    for (const Case& c : cases) {
        int status = 0;
        std::string type;
        const std::string answer = page.call(c.method, c.path, c.body, &status, &type);
        EXPECT_EQ(status, c.status) << c.id << ": " << answer;
        EXPECT_EQ(type.substr(0, std::strlen(c.type)), c.type) << c.id;
        EXPECT_EQ(answer.substr(0, std::strlen(c.begins)), c.begins) << c.id;
    }
}

// Ticks of real time: 18 a second, fractions carried, a page that slept
// starting afresh.
TEST(WebPage, TicksDueFollowThePagesTime) {
    Page page;
    ASSERT_NE(page.page, nullptr);
    const double tick_ms = 1000.0 / gh::kUpdatesPerSecond;
    struct Case {
        const char* id;
        double elapsed_ms;
        int due;
    } cases[] = {
        {"less than a tick", tick_ms * 0.6, 0},
        {"the rest carried", tick_ms * 0.6, 1},
        {"a second", 1000, gh::kUpdatesPerSecond},
        {"time going back", -5, 0},
        {"a page that slept", 60000, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(tarvo_page_updates_due(page.page, c.elapsed_ms), c.due) << c.id;
}

TEST(WebPage, PanelThatDoesNotLoadSaysWhy) {
    EXPECT_EQ(tarvo_page_open("/nonexistent/panel.cfg", ""), nullptr);
    EXPECT_NE(std::string(tarvo_page_last_error()), "");
}

}  // namespace
