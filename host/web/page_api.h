// The host as the site's page calls it (the program built for the browser):
// one session per panel folder, read from the program's in-memory files; the
// page's API calls answered as the live preview's server answers them
// (serve/api.h: the same routes, statuses and JSON), the real-time ticks run
// when the page says, and each view's changed parts handed over as RGBA
// rectangles the page puts on its canvas as they are (not premultiplied).
//
// No sockets and no threads of its own: the page's thread calls everything.
// A pointer or string handed back stays good until the next call on the
// same session.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PageSession PageSession;

// The panel file at `panel_path` (its folder holds the bitmaps and any .gau);
// `gauge_dirs`: more folders that modules are looked for in, one a line
// (may be empty). Null when the panel does not load: page_open_error() says
// why.
PageSession* page_open(const char* panel_path, const char* gauge_dirs);
const char* page_open_error(void);
void page_close(PageSession* session);

// One API call: method ("GET", "POST"), path with its query
// ("/api/live?since=3", escapes as a URL writes them) and the POST body
// (JSON text; null for none). Answers the body; *status and *content_type
// (null: not wanted) say what it is. The body's size, which may hold NULs
// (a PNG), is page_body_size().
const char* page_call(PageSession* session, const char* method, const char* path, const char* body, int* status,
                      const char** content_type);
int page_body_size(PageSession* session);

// One of the kUpdatesPerSecond ticks a second of real time.
void page_tick(PageSession* session);
// Whether pointer input or an edit asks for the next tick at once.
int page_take_early_tick(PageSession* session);

// The frame of a view (-1: the screen, else a window's number) as it
// differs from what the page was last handed of that view: the number of
// rectangles, 0 when nothing changed, -1 when the view has no picture (no
// panel, no such window). The first frame of a view, and one whose size
// changed, is whole (page_frame_whole()), in bands.
int page_frame(PageSession* session, int view);
int page_frame_whole(PageSession* session);
int page_frame_width(PageSession* session);
int page_frame_height(PageSession* session);
uint32_t page_frame_number(PageSession* session);  // the session's frame it shows
// Rectangle i of the last page_frame(): rect = {x, y, w, h}; answers its
// pixels, w * h RGBA, rows top down.
const uint8_t* page_tile(PageSession* session, int i, int32_t* rect);
// The view starts afresh: its next frame is whole.
void page_forget_view(PageSession* session, int view);

// The session's counter of changes the page shows (the live state's revision).
uint32_t page_revision(PageSession* session);

#ifdef __cplusplus
}
#endif
