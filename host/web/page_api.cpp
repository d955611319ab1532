#include "web/page_api.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "serve/api.h"
#include "serve/http_request.h"
#include "serve/session.h"
#include "serve/tiles.h"
#include "sim/sim_state.h"
#include "tarvo_version.h"

namespace {

constexpr double kTickMs = 1000.0 / gh::kUpdatesPerSecond;
constexpr double kMostBehindMs = 5000;  // of ticks missed; beyond (a page that slept) they are dropped

// What the page was last handed of one view.
struct ViewShown {
    int view = -1;
    gh::Image previous;
    bool have = false;
};

std::string g_open_error;

}  // namespace

struct TarvoPage {
    TarvoPage(std::string panel, std::vector<std::string> dirs) : session(std::move(panel), std::move(dirs)) {}
    gh::Session session;
    gh::ApiReply reply;
    double behind_ms = 0;  // real time not yet ticked
    std::vector<ViewShown> views;
    // The last tiles: their pixels and the records that point at them.
    std::vector<gh::Image> pictures;
    std::vector<TarvoTile> tiles;
    bool whole = false;

    ViewShown& shown(int view) {
        for (ViewShown& v : views)
            if (v.view == view) return v;
        views.push_back(ViewShown{view, {}, false});
        return views.back();
    }
};

namespace {

std::vector<std::string> lines_of(const char* text) {
    std::vector<std::string> out;
    std::string line;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\n') {
            if (!line.empty()) out.push_back(line);
            line.clear();
        } else {
            line += *p;
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

// The path and query read as the server reads a request's head, so that the
// page's addresses mean here what they mean there (escapes, limits, what is
// refused).
bool read_target(const std::string& method, const char* path, size_t body_bytes, gh::ApiRequest* request,
                 gh::ApiReply* refused) {
    const std::string target = path ? path : "";
    if (target.empty() || target[0] != '/' || target.find_first_of(" \r\n") != std::string::npos) {
        *refused = gh::error_reply(400, "the request's path must start with / and hold no spaces");
        return false;
    }
    gh::HttpHead head;
    const std::string head_text = method + " " + target + " HTTP/1.1\r\nHost: page\r\nContent-Length: " +
                                  std::to_string(body_bytes) + "\r\n\r\n";
    const gh::HeadRead read = gh::read_head(head_text, gh::HttpLimits{}, &head);
    if (read.state != gh::HeadState::Complete) {
        *refused = gh::error_reply(read.status ? read.status : 400, read.message);
        return false;
    }
    request->path = head.path;
    request->query = head.query;
    return true;
}

}  // namespace

namespace {
// The view's size as its last tiles gave it; a view not yet shown is drawn
// now, and its next tiles are then whole (the drawing's log of changes was
// taken here).
const gh::Image* view_picture(TarvoPage* page, int window) {
    ViewShown& shown = page->shown(window);
    if (shown.have) return &shown.previous;
    std::vector<gh::Rect> changed;
    return page->session.picture(window, &changed);
}
}  // namespace

extern "C" {

const char* tarvo_page_version(void) { return TARVO_VERSION; }

TarvoPage* tarvo_page_open(const char* panel_path, const char* gauge_dirs) {
    g_open_error.clear();
    auto page = std::make_unique<TarvoPage>(panel_path ? panel_path : "", lines_of(gauge_dirs));
    if (!page->session.open(&g_open_error)) {
        if (g_open_error.empty()) g_open_error = "the panel did not load";
        return nullptr;
    }
    return page.release();
}

const char* tarvo_page_last_error(void) { return g_open_error.c_str(); }

void tarvo_page_close(TarvoPage* page) { delete page; }

int tarvo_page_call(TarvoPage* page, const char* method, const char* path_and_query, const char* body,
                    uint32_t body_size) {
    gh::ApiRequest request;
    request.method = method ? method : "";
    page->reply = gh::ApiReply{};
    if (read_target(request.method, path_and_query, body ? body_size : 0, &request, &page->reply)) {
        if (body && body_size) {
            request.body.assign(body, body_size);
            request.content_type = "application/json";
        } else if (request.method == "POST") {
            request.content_type = "application/json";
        }
        page->reply = gh::handle_api(page->session, request);
        if (page->reply.shared_body) {
            page->reply.body = *page->reply.shared_body;
            page->reply.shared_body.reset();
        }
    }
    return page->reply.status;
}

const char* tarvo_page_answer(const TarvoPage* page) { return page->reply.body.c_str(); }
uint32_t tarvo_page_answer_size(const TarvoPage* page) { return static_cast<uint32_t>(page->reply.body.size()); }
const char* tarvo_page_answer_type(const TarvoPage* page) { return page->reply.content_type.c_str(); }

void tarvo_page_tick(TarvoPage* page) { page->session.tick(); }

int tarvo_page_updates_due(TarvoPage* page, double elapsed_ms) {
    if (!(elapsed_ms > 0)) elapsed_ms = 0;
    page->behind_ms += elapsed_ms;
    if (page->behind_ms > kMostBehindMs) page->behind_ms = kTickMs;
    const int due = page->behind_ms > 0 ? static_cast<int>(page->behind_ms / kTickMs) : 0;
    page->behind_ms -= due * kTickMs;
    return due;
}

int tarvo_page_take_early_tick(TarvoPage* page) {
    if (!page->session.take_early_tick()) return 0;
    // The tick taken early is the next one due: its time is taken from what is to come.
    page->behind_ms -= kTickMs;
    return 1;
}
uint32_t tarvo_page_revision(const TarvoPage* page) { return static_cast<uint32_t>(page->session.revision()); }
uint32_t tarvo_page_frame(const TarvoPage* page) { return static_cast<uint32_t>(page->session.frame()); }


int tarvo_page_view_width(TarvoPage* page, int window) {
    const gh::Image* picture = view_picture(page, window);
    return picture ? picture->width() : 0;
}

int tarvo_page_view_height(TarvoPage* page, int window) {
    const gh::Image* picture = view_picture(page, window);
    return picture ? picture->height() : 0;
}

const TarvoTile* tarvo_page_tiles(TarvoPage* page, int window, uint32_t* count) {
    page->pictures.clear();
    page->tiles.clear();
    page->whole = false;
    *count = 0;
    ViewShown& shown = page->shown(window);
    std::vector<gh::Rect> changed;
    const gh::Image* picture = page->session.picture(window, &changed);
    if (!picture || picture->width() == 0 || picture->height() == 0) {
        shown.have = false;
        return nullptr;
    }
    page->whole = !shown.have || shown.previous.width() != picture->width() || shown.previous.height() != picture->height();
    const std::vector<gh::Rect> areas =
        page->whole ? gh::bands_of(*picture) : gh::differing_areas(shown.previous, *picture, changed);
    page->pictures.reserve(areas.size());
    for (const gh::Rect& r : areas) {
        page->pictures.push_back(gh::cut(*picture, r));
        page->tiles.push_back(TarvoTile{r.x0, r.y0, r.width(), r.height(),
                                        reinterpret_cast<const uint8_t*>(page->pictures.back().pixels().data())});
    }
    // Every pixel that differs lies in an area: copying them brings the kept
    // picture up to this one.
    if (page->whole)
        shown.previous = *picture;
    else
        for (const gh::Rect& r : areas) gh::copy_pixels(shown.previous, *picture, r, 0, 0);
    shown.have = true;
    *count = static_cast<uint32_t>(page->tiles.size());
    return page->tiles.data();
}

int tarvo_page_tiles_whole(const TarvoPage* page) { return page->whole ? 1 : 0; }

void tarvo_page_forget_view(TarvoPage* page, int window) { page->shown(window).have = false; }

}  // extern "C"
