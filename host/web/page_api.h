// The page's program: the host's panel session running inside the browser,
// with no server and no sockets. The page writes the panel's files into the
// program's in-memory file system (FS.writeFile), opens a session of it, and
// then asks what the server's /api/* routes answer, ticks the session and
// draws the changed tiles into its canvas. Where the files go:
// - panel.cfg and its bitmaps in a folder of their own ("/panel/");
// - each module's .gau where the panel finds it (its folder, or a folder of
//   gauge_dirs below): bitmaps and version are read from it, as natively;
// - each module's code, its side module <stem>.wasm (build/wasm/Tarvo5.wasm),
//   in the program's folder "/" (where native_module_dir() looks);
// - the fonts under "/fonts/" (DejaVu Sans, DSEG7 Classic: what
//   `gaugehost --version` lists natively).
//
// Rules the page keeps:
// - One thread: every call comes from the page's own thread (no workers, so
//   the program needs no cross-origin isolation headers).
// - Text is UTF-8, passed as pointers into the program's memory (ccall with
//   "string", or stringToUTF8 into _malloc'ed bytes); a body is given with its
//   size, so it may hold any bytes.
// - What a call hands back (an answer, the tiles) stays valid until the next
//   call on the same session; copy it out (HEAPU8.slice) before calling again.
// - Every function is exported as _<name> (Module._tarvo_page_open, ...); the
//   build exports exactly the functions this header declares.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A live session of one panel, as `gaugehost serve` holds one.
typedef struct TarvoPage TarvoPage;

// The program's version ("1.0.0"), for the page to show and to check that its
// script and the program were built together.
const char* tarvo_page_version(void);

// Opens a session of the panel file `panel_path` (an absolute path in the
// in-memory file system). `gauge_dirs`: extra folders searched for the
// panel's modules, separated by '\n' ("" for none: the panel's own folder and
// its gauges folder, as natively). Null when no session could be made, with
// the reason from tarvo_page_last_error(); a panel that loads with problems
// still gives a session, its messages in GET /api/state.
TarvoPage* tarvo_page_open(const char* panel_path, const char* gauge_dirs);
// Why the last tarvo_page_open failed ("" after one that succeeded).
const char* tarvo_page_last_error(void);
// Ends the session and frees all it holds (modules unloaded).
void tarvo_page_close(TarvoPage* page);

// One call of the API, answered as the server answers it: method ("GET",
// "POST"), path with its query ("/api/state", "/api/vars?since=3"), the body
// (body_size bytes, JSON for a POST; may be null when body_size is 0). Returns
// the status (200, 400, 404, ...); the answer's body and content type are read
// with the three functions after it. Routes that hold a request until
// something changes answer at once here: the page asks again after a tick.
// GET /api/stream is not offered: the page draws from tarvo_page_tiles.
int tarvo_page_call(TarvoPage* page, const char* method, const char* path_and_query, const char* body,
                    uint32_t body_size);
const char* tarvo_page_answer(const TarvoPage* page);  // the body's bytes (also NUL-ended)
uint32_t tarvo_page_answer_size(const TarvoPage* page);
const char* tarvo_page_answer_type(const TarvoPage* page);  // "application/json", "image/png", ...

// One tick of real time, as the server's loop makes kUpdatesPerSecond a
// second: the session runs its updates (its speed and pause applied), the
// gauges update, the views that changed are drawn anew when asked for.
void tarvo_page_tick(TarvoPage* page);
// How many ticks are due after `elapsed_ms` of the page's time since the
// last call (fractions carry over; more than five seconds behind, a page that
// slept, starts afresh); the page then ticks that many times.
int tarvo_page_updates_due(TarvoPage* page, double elapsed_ms);
// Whether pointer input or an edit asks for a tick at once, as the server
// takes one early: the page then ticks once, and that tick is the next one
// due (tarvo_page_updates_due counts it), so the rate stays as it is.
int tarvo_page_take_early_tick(TarvoPage* page);
// The session's counters: revision grows with every change the page shows
// (the live state's "revision"), frame with every change of the pixels.
uint32_t tarvo_page_revision(const TarvoPage* page);
uint32_t tarvo_page_frame(const TarvoPage* page);

// A view's picture: `window` is the number of the panel's window (as in GET
// /api/panel), or -1 for the whole screen. Its size in pixels, 0 x 0 when
// there is no such window.
int tarvo_page_view_width(TarvoPage* page, int window);
int tarvo_page_view_height(TarvoPage* page, int window);

// A rectangle of a view that changed, with its pixels: width * height RGBA
// pixels (4 bytes each, not premultiplied, rows top to bottom, no padding), as
// ImageData takes them.
typedef struct TarvoTile {
    int32_t x, y, width, height;
    const uint8_t* rgba;
} TarvoTile;
// The rectangles of the view that changed since this view was last asked
// (every rectangle of it the first time, or after a reload or resize), drawn
// as they are now; *count is set to how many. The array and the pixels stay
// valid until the next call on this session.
const TarvoTile* tarvo_page_tiles(TarvoPage* page, int window, uint32_t* count);
// Whether the last tarvo_page_tiles was the whole view (in bands).
int tarvo_page_tiles_whole(const TarvoPage* page);
// The view starts afresh: its next tiles are the whole of it.
void tarvo_page_forget_view(TarvoPage* page, int window);

#ifdef __cplusplus
}
#endif
