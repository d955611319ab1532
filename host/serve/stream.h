// The pages' push stream (GET /api/stream): every update's changes to a
// picture, sent to every page that shows it, and the state the side panel
// shows.
//
// A view is what a page shows: the screen, or one window alone (by its
// number). Per view the session's thread makes, once per update that
// changed it, one frame message: the parts of the picture that changed as
// tiles (serve/tiles.h), over the view's previous frame; the same bytes go
// to every page of the view. A page that connects, or falls behind by more
// than a whole frame's bytes, gets a whole frame (made once for all the
// pages that want it at that moment, and kept for those that come after
// while the frames after it are kept), then the frames after it. So a slow
// page never holds up the others or the session: it is sent, when it has
// taken what it was sent before, what brings it to the newest frame (the
// newest state wins). The newest state message follows, when it changed:
// made once per update at most, it holds only what changed since the one
// before (a page that has that one), or the whole state (GET /api/live).
//
// The answer is binary (application/octet-stream), a run of messages, each
//   u32 length (of what follows: the kind and its payload), u8 kind, payload
// little-endian throughout. The kinds:
//   0 heartbeat   no payload: the stream lives
//   1 frame       i32 view, u64 seq, u64 from, u64 frame, u32 width,
//                 u32 height, u32 tiles, then per tile u32 x, y, w, h,
//                 u32 bytes and that many bytes of PNG
//     seq counts the view's frames; from is the seq it is drawn over (0: a
//     whole frame, which also sets the size); frame is the session's frame.
//   2 state       UTF-8 JSON {"base":B,"set":{...},"add":{...},"keep":K}:
//     base 0: "set" is the whole state; otherwise the members of the state
//     of revision B that changed ("variables" only the variables that did),
//     and "add" the event log's new entries, newest first, put before those
//     the page has, of which it keeps the newest K.
// Kinds the page does not know it skips.
//
// The session's thread calls publish(); the network thread the rest.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "draw/raster.h"
#include "serve/session.h"
#include "serve/tiles.h"

namespace gh {

constexpr int kScreenView = -1;  // a window's view is its number
// Frames a view keeps for pages that fall behind, and their bytes at most.
constexpr size_t kKeptFrames = 64;
constexpr size_t kKeptFrameBytes = 8u << 20;
// A page behind by more than this (or by more than a whole frame's bytes,
// when that is more) is sent a whole frame instead.
constexpr size_t kCatchUpBytes = 256u << 10;

// The messages' kinds, and the bytes before a frame's tiles and before each tile's PNG.
enum class StreamKind : uint8_t { Heartbeat = 0, Frame = 1, State = 2 };
constexpr size_t kStreamLengthBytes = 4;
constexpr size_t kFrameHeadBytes = 4 + 8 + 8 + 8 + 4 + 4 + 4;
constexpr size_t kTileHeadBytes = 5 * 4;

// One message: its length, kind and payload.
std::string stream_message(StreamKind kind, const std::string& payload);
// A frame message of `tiles` (of a picture of width x height).
std::string frame_message(int view, uint64_t seq, uint64_t from, uint64_t frame, int width, int height,
                          const std::vector<Tile>& tiles);
// The state message that brings a page from `before` (the state of an
// earlier update, of the same load) to `now`; "" where only the whole state
// will do (the members are not the same).
std::string state_change(const Json& before, const Json& now);
std::string whole_state(const Json& now);

using StreamBytes = std::shared_ptr<const std::string>;

// Where one page stands: what it has been sent.
struct StreamPlace {
    int view = kScreenView;
    uint64_t seq = 0;       // the view's frame it has; 0: none yet
    uint64_t revision = 0;  // of the last live state it was sent
};

enum class CatchUp {
    UpToDate,      // nothing to send
    Sent,          // bytes appended
    WantsWhole,    // waits for a whole frame, asked for: the session's thread should publish soon
    Waiting,       // waits for a whole frame already asked for, or for the view to have a picture
};

class StreamHub {
  public:
    // `wake`: called from publish() when there is something new to send.
    explicit StreamHub(std::function<void()> wake) : wake_(std::move(wake)) {}

    // Network thread: a page begins or stops showing a view.
    void watch(int view);
    void unwatch(int view);
    int pages() const;
    // Appends to *out what brings the page to the newest frame and state.
    CatchUp catch_up(StreamPlace& place, std::vector<StreamBytes>* out);

    // Session thread: makes the frames of the views that pages show, the
    // whole frames asked for, and (`update`: after an update, not after a
    // round of requests) the newest live state.
    void publish(Session& session, bool update = true);
    // The views the session's thread still draws for (for the tests: a view
    // nobody shows is let go at the next publish).
    size_t views_drawn() const { return drawn_.size(); }

  private:
    struct Frame {
        uint64_t seq = 0, from = 0;
        StreamBytes bytes;
    };
    // A view as the network thread reads it (under mutex_).
    struct Shared {
        int pages = 0;
        bool whole_asked = false;
        bool missing = false;  // the panel has no such window
        uint64_t seq = 0;      // the newest frame
        std::deque<Frame> kept;
        size_t kept_bytes = 0;
        Frame whole;           // the newest whole frame made
    };
    // A view as the session's thread draws it.
    struct Drawn {
        bool have = false;
        bool missing = false;    // the panel had no such window at `frame`
        uint64_t seq = 0, frame = 0, generation = 0;
        uint64_t whole_seq = 0;  // of the newest whole frame made
        Image previous;          // the picture as its newest frame shows it
    };

    StreamBytes frame_event(int view, uint64_t seq, uint64_t from, uint64_t frame, const Image& picture,
                            const std::vector<Rect>& areas) const;

    std::function<void()> wake_;
    mutable std::mutex mutex_;
    std::map<int, Shared> shared_;
    uint64_t live_revision_ = 0;
    StreamBytes live_;         // the whole state
    uint64_t live_base_ = 0;   // the revision live_change_ goes from
    StreamBytes live_change_;  // from live_base_ to live_revision_ (null: none)
    Json live_json_;           // the session's thread's alone: the state last published
    std::map<int, Drawn> drawn_;  // the session's thread's alone
};

}  // namespace gh
