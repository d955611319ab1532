#include "web/page_api.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "serve/api.h"
#include "serve/http_request.h"
#include "serve/session.h"
#include "serve/tiles.h"

namespace {

// What the page was last handed of one view.
struct ViewShown {
    int view = -1;
    gh::Image previous;
    bool have = false;
};

std::string g_open_error;

}  // namespace

struct PageSession {
    PageSession(std::string panel, std::vector<std::string> dirs) : session(std::move(panel), std::move(dirs)) {}
    gh::Session session;
    gh::ApiReply reply;
    std::vector<ViewShown> views;
    // The last page_frame(): its rectangles and their pixels.
    std::vector<gh::Rect> areas;
    std::vector<gh::Image> tiles;
    bool whole = false;
    int width = 0, height = 0;
    uint64_t frame = 0;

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

// The path and query read as the server reads a request line, so that the
// page's addresses mean here what they mean there (escapes, and what is refused).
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

extern "C" {

PageSession* page_open(const char* panel_path, const char* gauge_dirs) {
    g_open_error.clear();
    auto s = std::make_unique<PageSession>(panel_path ? panel_path : "", lines_of(gauge_dirs));
    if (!s->session.open(&g_open_error)) return nullptr;
    return s.release();
}

const char* page_open_error(void) { return g_open_error.c_str(); }

void page_close(PageSession* session) { delete session; }

const char* page_call(PageSession* s, const char* method, const char* path, const char* body, int* status,
                      const char** content_type) {
    gh::ApiRequest request;
    request.method = method ? method : "";
    s->reply = gh::ApiReply{};
    if (read_target(request.method, path, body ? std::strlen(body) : 0, &request, &s->reply)) {
        if (body) {
            request.body = body;
            request.content_type = "application/json";
        }
        s->reply = gh::handle_api(s->session, request);
        if (s->reply.shared_body) {
            s->reply.body = *s->reply.shared_body;
            s->reply.shared_body.reset();
        }
    }
    if (status) *status = s->reply.status;
    if (content_type) *content_type = s->reply.content_type.c_str();
    return s->reply.body.c_str();
}

int page_body_size(PageSession* s) { return static_cast<int>(s->reply.body.size()); }

void page_tick(PageSession* s) { s->session.tick(); }

int page_take_early_tick(PageSession* s) { return s->session.take_early_tick() ? 1 : 0; }

int page_frame(PageSession* s, int view) {
    s->areas.clear();
    s->tiles.clear();
    s->whole = false;
    ViewShown& shown = s->shown(view);
    std::vector<gh::Rect> changed;
    const gh::Image* picture = s->session.picture(view, &changed);
    if (!picture || picture->width() == 0 || picture->height() == 0) {
        shown.have = false;
        return -1;
    }
    s->width = picture->width();
    s->height = picture->height();
    s->frame = s->session.frame();
    s->whole = !shown.have || shown.previous.width() != picture->width() || shown.previous.height() != picture->height();
    s->areas = s->whole ? gh::bands_of(*picture) : gh::differing_areas(shown.previous, *picture, changed);
    for (const gh::Rect& r : s->areas) s->tiles.push_back(gh::cut(*picture, r));
    // Every pixel that differs lies in an area: copying them brings the
    // kept picture up to this one.
    if (s->whole)
        shown.previous = *picture;
    else
        for (const gh::Rect& r : s->areas) gh::copy_pixels(shown.previous, *picture, r, 0, 0);
    shown.have = true;
    return static_cast<int>(s->areas.size());
}

int page_frame_whole(PageSession* s) { return s->whole ? 1 : 0; }
int page_frame_width(PageSession* s) { return s->width; }
int page_frame_height(PageSession* s) { return s->height; }
uint32_t page_frame_number(PageSession* s) { return static_cast<uint32_t>(s->frame); }

const uint8_t* page_tile(PageSession* s, int i, int32_t* rect) {
    if (i < 0 || static_cast<size_t>(i) >= s->areas.size()) return nullptr;
    const gh::Rect& r = s->areas[i];
    rect[0] = r.x0;
    rect[1] = r.y0;
    rect[2] = r.width();
    rect[3] = r.height();
    return reinterpret_cast<const uint8_t*>(s->tiles[i].pixels().data());
}

void page_forget_view(PageSession* s, int view) { s->shown(view).have = false; }

uint32_t page_revision(PageSession* s) { return static_cast<uint32_t>(s->session.revision()); }

}  // extern "C"
