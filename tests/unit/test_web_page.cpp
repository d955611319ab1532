// The host as the site's page calls it: the project's panel opened from its
// folder, its first frame the golden picture, a change handed over as the
// rectangles that bring the page's copy up to the session's picture, and the
// API's answers as the server gives them.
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
    PageSession* session = nullptr;
    gh::Image shown;  // the page's canvas

    Page() {
        session = page_open((std::string(TARVO_SOURCE_DIR) + "/panels/tarvo/panel.cfg").c_str(), gauge_dir().c_str());
        EXPECT_NE(session, nullptr) << page_open_error();
    }
    ~Page() { page_close(session); }

    // Takes a frame of the view onto `shown`, as the page draws it; its rectangles.
    int take(int view = -1) {
        const int n = page_frame(session, view);
        if (n > 0 && page_frame_whole(session)) shown = gh::Image(page_frame_width(session), page_frame_height(session));
        for (int i = 0; i < n; ++i) {
            int32_t r[4];
            const uint8_t* pixels = page_tile(session, i, r);
            for (int y = 0; y < r[3]; ++y)
                std::memcpy(shown.row(r[1] + y) + r[0], pixels + static_cast<size_t>(y) * r[2] * 4, static_cast<size_t>(r[2]) * 4);
        }
        return n;
    }
    std::string call(const char* method, const char* path, const char* body, int* status, std::string* type = nullptr) {
        const char* content_type = nullptr;
        const char* answer = page_call(session, method, path, body, status, &content_type);
        if (type) *type = content_type;
        return std::string(answer, static_cast<size_t>(page_body_size(session)));
    }
};

TEST(WebPage, FirstFrameIsTheGoldenPicture) {
    Page page;
    ASSERT_NE(page.session, nullptr);
    ASSERT_GT(page.take(), 0);
    EXPECT_TRUE(page_frame_whole(page.session));
    EXPECT_EQ(hex(gh::pixel_hash(page.shown)), golden_hash("default"));
    EXPECT_EQ(page.take(), 0);  // nothing changed since
}

TEST(WebPage, ChangedRectanglesBringThePageUpToTheSession) {
    Page page;
    ASSERT_NE(page.session, nullptr);
    page.take();
    const std::string night_lights_on = golden_hash("night_lights_on");
    int status = 0;
    const std::string body = R"({"token":)" + std::to_string(kVarPanelLights) + R"(,"value":1})";
    page.call("POST", "/api/set", body.c_str(), &status);
    ASSERT_EQ(status, 200);
    page.call("POST", "/api/night", R"({"on":true})", &status);
    ASSERT_EQ(status, 200);
    page_tick(page.session);
    const int n = page.take();
    EXPECT_GT(n, 0);
    EXPECT_FALSE(page_frame_whole(page.session));
    EXPECT_EQ(hex(gh::pixel_hash(page.shown)), night_lights_on);
    // A view forgotten starts again whole, with the same pixels.
    const gh::Image kept = page.shown;
    page_forget_view(page.session, -1);
    EXPECT_GT(page.take(), 0);
    EXPECT_TRUE(page_frame_whole(page.session));
    EXPECT_EQ(gh::pixel_hash(page.shown), gh::pixel_hash(kept));
}

TEST(WebPage, CallsAnswerAsTheServer) {
    Page page;
    ASSERT_NE(page.session, nullptr);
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

TEST(WebPage, PanelThatDoesNotLoadSaysWhy) {
    EXPECT_EQ(page_open("/nonexistent/panel.cfg", ""), nullptr);
    EXPECT_NE(std::string(page_open_error()), "");
}

}  // namespace
