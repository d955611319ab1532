// The pages' push stream (GET /api/stream, Server-Sent Events): every
// update's changes to a picture, sent to every page that shows it, and the
// state the side panel shows.
//
// A view is what a page shows: the screen, or one window alone (by its
// number). Per view the session's thread makes, once per update that
// changed it, one `frame` event: the parts of the picture that changed as
// tiles (serve/tiles.h), over the view's previous frame; the same bytes go
// to every page of the view. A page that connects, or falls behind by more
// than a whole frame's bytes, gets a whole frame (made once for all the
// pages that want it at that moment, and kept for those that come after
// while the frames after it are kept), then the frames after it. So a slow
// page never holds up the others or the session: it is sent, when it has
// taken what it was sent before, what brings it to the newest frame (the
// newest state wins). The newest `live` event (the side panel's state, as
// GET /api/live answers it) follows, when it changed.
//
// The events:
//   event: frame
//   data: {"view":V,"seq":N,"from":M,"frame":F,"size":[W,H],"tiles":[[X,Y,W,H,"PNG in base64"],...]}
//     seq counts the view's frames; from is the seq it is drawn over (0: a
//     whole frame, which also sets the size); frame is the session's frame.
//   event: live
//   data: {...}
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

namespace gh {

constexpr int kScreenView = -1;  // a window's view is its number
// Frames a view keeps for pages that fall behind, and their bytes at most.
constexpr size_t kKeptFrames = 64;
constexpr size_t kKeptFrameBytes = 8u << 20;
// A page behind by more than this (or by more than a whole frame's bytes,
// when that is more) is sent a whole frame instead.
constexpr size_t kCatchUpBytes = 256u << 10;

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
    // whole frames asked for, and the newest live state.
    void publish(Session& session);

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
    StreamBytes live_;
    std::map<int, Drawn> drawn_;  // the session's thread's alone
};

}  // namespace gh
