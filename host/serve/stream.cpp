/*
 * Sends the session's pictures and live state to the pages as server-sent events. publish() makes
 * new frames for the views in shared_, stores them there under mutex_ and then calls wake_();
 * catch_up() compares one page's place with the stored frames and hands over what it lacks. Frames
 * are numbered per view by seq, and from names the frame a change builds on, 0 meaning that it
 * stands alone. A page that cannot be served from what is kept asks for a whole frame, which a
 * later publish() makes. drawn_ is touched by publish() alone and needs no lock.
 */
#include "serve/stream.h"

#include <algorithm>

#include "serve/tiles.h"

namespace gh {

// Creates the view's entry if there is none, and that entry is what makes publish() draw the view.
void StreamHub::watch(int view) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++shared_[view].pages;
}

// The entry stays even at 0 pages; publish() removes it together with its drawn_ pictures. The
// test for more than 0 keeps a surplus call from making the count negative.
void StreamHub::unwatch(int view) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = shared_.find(view);
    if (it != shared_.end() && it->second.pages > 0) --it->second.pages;
}

int StreamHub::pages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& [view, s] : shared_) n += s.pages;
    return n;
}

// Appends shared pointers, so pages on the same frame share one text. When a whole frame has to be
// waited for, it returns early and the live state waits too.
CatchUp StreamHub::catch_up(StreamPlace& place, std::vector<StreamBytes>* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    Shared& v = shared_[place.view];
    CatchUp result = CatchUp::UpToDate;
    // A seq of 0 means that nothing was published yet. It is tested separately, because a new page
    // also stands at 0 and would otherwise pass as up to date.
    if (!v.missing && (place.seq != v.seq || v.seq == 0)) {
        // The kept frames from the page's own (or from a whole one), newest first.
        auto from_here = [&](uint64_t at, size_t* bytes) -> long {
            *bytes = 0;
            // Walks back from the newest frame, adding up sizes, until one stands alone or builds
            // on `at`. With frames 5, 6 and 7 kept and a page at 5, it stops at 6, which builds on
            // 5, and counts 6 and 7.
            for (size_t i = v.kept.size(); i-- > 0;) {
                *bytes += v.kept[i].bytes->size();
                if (v.kept[i].from == 0 || (at != 0 && v.kept[i].from == at)) return static_cast<long>(i);
            }
            // The chain is broken: the frame that would follow `at` is no longer kept.
            return -1;
        };
        // Changes may take as many bytes as the whole frame does, or kCatchUpBytes if that is
        // more; beyond that the whole frame is preferred.
        const size_t budget = std::max(kCatchUpBytes, v.whole.bytes ? v.whole.bytes->size() : 0);
        size_t bytes = 0;
        long start = v.seq == 0 ? -1 : from_here(place.seq, &bytes);
        if (start >= 0 && bytes <= budget) {
            for (size_t i = static_cast<size_t>(start); i < v.kept.size(); ++i) out->push_back(v.kept[i].bytes);
            place.seq = v.seq;
            result = CatchUp::Sent;
        } else if (v.whole.bytes && (v.whole.seq == v.seq || (start = from_here(v.whole.seq, &bytes)) >= 0)) {
            // The newest whole frame, and the frames since.
            out->push_back(v.whole.bytes);
            // With a whole frame 4 and the newest 6, the page gets 4, 5 and 6. If the whole one is
            // the newest, it is enough alone, and start was not looked up for it.
            if (v.whole.seq != v.seq)
                for (size_t i = static_cast<size_t>(start); i < v.kept.size(); ++i) out->push_back(v.kept[i].bytes);
            place.seq = v.seq;
            result = CatchUp::Sent;
        } else if (v.whole_asked) {
            return CatchUp::Waiting;
        } else {
            // Stays set until publish() stores something for the view, so further calls answer
            // Waiting. It also keeps publish() from dropping the entry.
            v.whole_asked = true;
            return CatchUp::WantsWhole;
        }
    }
    if (live_ && place.revision != live_revision_) {
        out->push_back(live_);
        place.revision = live_revision_;
        result = CatchUp::Sent;
    }
    return result;
}

StreamBytes StreamHub::frame_event(int view, uint64_t seq, uint64_t from, uint64_t frame, const Image& picture,
                                   const std::vector<Rect>& areas) const {
    std::vector<Tile> tiles = encode_tiles(picture, areas);
    auto text = std::make_shared<std::string>();
    size_t size = 160;
    // An estimate: base64 turns 3 bytes into 4 characters, and 40 more cover a tile's numbers and
    // punctuation. A PNG of 3000 bytes counts as 4040.
    for (const Tile& t : tiles) size += t.png.size() * 4 / 3 + 40;
    text->reserve(size);
    *text += "event: frame\ndata: {\"view\":" + std::to_string(view) + ",\"seq\":" + std::to_string(seq) +
             ",\"from\":" + std::to_string(from) + ",\"frame\":" + std::to_string(frame) + ",\"size\":[" +
             std::to_string(picture.width()) + "," + std::to_string(picture.height()) + "],\"tiles\":[";
    // Each tile is written as x, y, width, height and its PNG in base64. The blank line after the
    // last one ends the event.
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Rect& a = tiles[i].area;
        *text += (i ? ",[" : "[") + std::to_string(a.x0) + "," + std::to_string(a.y0) + "," + std::to_string(a.width()) +
                 "," + std::to_string(a.height()) + ",\"";
        *text += base64(tiles[i].png.data(), tiles[i].png.size());
        *text += "\"]";
    }
    *text += "]}\n\n";
    return text;
}

// Has to run on the session's thread. It copies what is wanted under the lock, draws and encodes
// without it, and locks again to store, so catch_up() is not held up by the drawing.
void StreamHub::publish(Session& session) {
    // The views pages show (and what they ask), as the network thread left them.
    struct Wanted {
        int view;
        bool whole;
    };
    std::vector<Wanted> wanted;
    bool any_pages = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (shared_.empty()) {
            live_revision_ = 0;  // the next page is sent the state as it is then
            return;
        }
        for (auto it = shared_.begin(); it != shared_.end();) {
            if (it->second.pages == 0 && !it->second.whole_asked) {
                drawn_.erase(it->first);  // nobody shows it: its pictures go, and its next page starts afresh
                it = shared_.erase(it);
                continue;
            }
            wanted.push_back({it->first, it->second.whole_asked});
            any_pages = any_pages || it->second.pages > 0;
            ++it;
        }
    }

    // A frame or whole without bytes was not made this time, and the storing step below leaves it
    // out.
    struct Made {
        int view;
        bool missing = false;
        uint64_t seq = 0;
        Frame frame, whole;
    };
    std::vector<Made> made;
    for (const Wanted& w : wanted) {
        Drawn& d = drawn_[w.view];
        // A view whose window is missing is tried again only once the frame or the generation has
        // moved on.
        const bool stale = (!d.have && !d.missing) || session.frame() != d.frame || session.generation() != d.generation;
        const bool whole_wanted = w.whole && !d.missing && !(d.have && d.whole_seq == d.seq);
        if (!stale && !whole_wanted) continue;
        Made m;
        m.view = w.view;
        std::vector<Rect> changed;
        const Image* picture = session.picture(w.view, &changed);
        if (!picture || picture->width() == 0 || picture->height() == 0) {
            // No such window (now): nothing to send until a frame brings it.
            const bool news = !d.missing || w.whole;
            const uint64_t seq = d.seq;
            // The reset makes the next picture a whole one. Only seq is carried over, so that
            // numbers do not start again and match an old frame that a page still holds.
            d = Drawn{};
            d.seq = seq;
            d.missing = true;
            d.frame = session.frame();
            d.generation = session.generation();
            m.missing = true;
            if (news) made.push_back(std::move(m));
            continue;
        }
        d.missing = false;
        if (stale) {
            // The first picture, or one of another size, has nothing to be compared with, so it
            // goes out whole with from 0. Otherwise frame 8, say, carries only the differing areas
            // and builds on 7.
            const bool whole = !d.have || d.previous.width() != picture->width() || d.previous.height() != picture->height();
            const std::vector<Rect> areas = whole ? bands_of(*picture) : differing_areas(d.previous, *picture, changed);
            m.frame.seq = ++d.seq;
            m.frame.from = whole ? 0 : m.frame.seq - 1;
            m.frame.bytes = frame_event(w.view, m.frame.seq, m.frame.from, session.frame(), *picture, areas);
            if (whole) {
                d.previous = *picture;
                d.whole_seq = d.seq;
                m.whole = m.frame;
            } else {
                // Copying just the sent areas brings previous level with the picture, ready for
                // the next comparison.
                for (const Rect& a : areas) copy_pixels(d.previous, *picture, a, 0, 0);
            }
            d.have = true;
            d.frame = session.frame();
            d.generation = session.generation();
        }
        // A page asked for a whole frame and the step above made only a change or nothing.
        // previous holds the picture as of d.seq, so the whole frame takes that same number.
        if (w.whole && d.whole_seq != d.seq) {
            m.whole.seq = d.seq;
            m.whole.bytes = frame_event(w.view, d.seq, 0, d.frame, d.previous, bands_of(d.previous));
            d.whole_seq = d.seq;
        }
        m.seq = d.seq;
        made.push_back(std::move(m));
    }
    StreamBytes live;
    const uint64_t revision = session.revision();
    // live_revision_ is read here without the lock because only this method writes it.
    if (any_pages && revision != live_revision_)
        live = std::make_shared<const std::string>("event: live\ndata: " + session.live().dump(-1) + "\n\n");

    if (made.empty() && !live) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Made& m : made) {
            Shared& v = shared_[m.view];
            v.whole_asked = false;
            v.missing = m.missing;
            if (m.missing) {
                v.kept.clear();
                v.kept_bytes = 0;
                v.whole = Frame{};
                continue;
            }
            v.seq = m.seq;
            if (m.frame.bytes) {
                v.kept.push_back(m.frame);
                v.kept_bytes += m.frame.bytes->size();
                // The oldest frames go first, but the newest stays even if it alone exceeds
                // kKeptFrameBytes. kept_bytes has to follow each push and pop.
                while (v.kept.size() > 1 && (v.kept.size() > kKeptFrames || v.kept_bytes > kKeptFrameBytes)) {
                    v.kept_bytes -= v.kept.front().bytes->size();
                    v.kept.pop_front();
                }
            }
            // Without a new one the older whole frame stays, as a start for pages that then take
            // the kept frames after it.
            if (m.whole.bytes) v.whole = m.whole;
        }
        if (live) {
            live_ = live;
            live_revision_ = revision;
        }
    }
    // Called after the lock is released, so that whoever it wakes can take mutex_ at once.
    wake_();
}

}  // namespace gh
