/*
 * Turns each view's pictures and the session's state into length-prefixed binary messages, and
 * keeps enough recent ones for pages that read at different speeds. publish works out on the
 * session's thread what changed, encodes it without holding the lock, then stores the results
 * under mutex_ and calls wake_. catch_up compares a page's StreamPlace with what is stored and
 * hands out the messages that bring it up to date, or asks for a whole picture, which a later
 * publish makes. Frames are chained by sequence number and state changes by revision, so a
 * difference goes only to a page that holds what it builds on.
 */
#include "serve/stream.h"

#include <algorithm>

#include "describe/page_view.h"

namespace gh {
namespace {

// Lowest byte first, whatever the machine's own order: 258 goes out as the bytes 2, 1, 0, 0.
void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void put_u64(std::string& out, uint64_t v) {
    put_u32(out, static_cast<uint32_t>(v));
    put_u32(out, static_cast<uint32_t>(v >> 32));
}

// The entries of an event log's newest (newest first) that `before` did not have.
Json new_events(const Json& before, const Json& now) {
    // Numbers decide what is new, not positions. With an empty `before` this stays 0, so every
    // entry numbered above 0 counts as new; an entry without a number is never added.
    int64_t newest = 0;
    for (const Json& e : before.items())
        if (const Json* n = e.find("number")) newest = std::max(newest, n->as_int());
    Json added = Json::array();
    for (const Json& e : now.items())
        if (const Json* n = e.find("number"); n && n->as_int() > newest) added.push(e);
    return added;
}

}  // namespace

std::string stream_message(StreamKind kind, const std::string& payload) {
    std::string out;
    out.reserve(kStreamLengthBytes + 1 + payload.size());
    // The length counts the kind byte and the payload but not itself: a payload of 10 bytes is
    // announced as 11.
    put_u32(out, static_cast<uint32_t>(payload.size() + 1));
    out += static_cast<char>(kind);
    out += payload;
    return out;
}

// The length goes out before the tiles are written, so the size is summed up front and must match
// what follows exactly. The head written below takes 40 bytes (view, three 64-bit numbers, width,
// height, tile count) and each tile's head 20; a field added here needs its constant changed too,
// or the reader loses its place in the stream.
std::string frame_message(int view, uint64_t seq, uint64_t from, uint64_t frame, int width, int height,
                          const std::vector<Tile>& tiles) {
    size_t size = kStreamLengthBytes + 1 + kFrameHeadBytes;
    for (const Tile& t : tiles) size += kTileHeadBytes + t.png.size();
    std::string out;
    out.reserve(size);
    put_u32(out, static_cast<uint32_t>(size - kStreamLengthBytes));
    out += static_cast<char>(StreamKind::Frame);
    put_u32(out, static_cast<uint32_t>(view));
    put_u64(out, seq);
    put_u64(out, from);
    put_u64(out, frame);
    put_u32(out, static_cast<uint32_t>(width));
    put_u32(out, static_cast<uint32_t>(height));
    put_u32(out, static_cast<uint32_t>(tiles.size()));
    for (const Tile& t : tiles) {
        put_u32(out, static_cast<uint32_t>(t.area.x0));
        put_u32(out, static_cast<uint32_t>(t.area.y0));
        put_u32(out, static_cast<uint32_t>(t.area.width()));
        put_u32(out, static_cast<uint32_t>(t.area.height()));
        put_u32(out, static_cast<uint32_t>(t.png.size()));
        out.append(reinterpret_cast<const char*>(t.png.data()), t.png.size());
    }
    return out;
}

std::string whole_state(const Json& now) {
    Json m = Json::object();
    // Base 0 marks a state that builds on no earlier one; state_change puts the earlier revision
    // here instead.
    m.set("base", 0);
    m.set("set", now);
    return stream_message(StreamKind::State, m.dump(-1));
}

// Gives an empty string when the step from `before` to `now` can't be told as a difference;
// publish then keeps only the whole state. Members are compared by position, so both objects must
// hold the same keys in the same order. When nothing differs the message still goes out, with an
// empty set, and moves the page on from its base.
std::string state_change(const Json& before, const Json& now) {
    const auto& was = before.members();
    const auto& is = now.members();
    if (was.size() != is.size()) return "";
    const Json* revision = before.find("revision");
    const Json *load_was = before.find("generation"), *load_is = now.find("generation");
    const Json *count_was = before.find("event_count"), *count_is = now.find("event_count");
    // Another load, or an event log begun anew: the whole state.
    if (!revision || !load_was || !load_is || load_was->as_int() != load_is->as_int()) return "";
    // new_events takes only numbers above the old newest, so entries of a restarted log, numbered
    // lower, would be left out of a difference.
    if (count_was && count_is && count_is->as_int() < count_was->as_int()) return "";
    Json set = Json::object(), add = Json::object();
    for (size_t i = 0; i < is.size(); ++i) {
        const auto& [key, value] = is[i];
        if (was[i].first != key) return "";
        const Json& old = was[i].second;
        if (key == "events") {
            Json added = new_events(old, value);
            if (added.size()) add.set(key, added);
            continue;
        }
        if (key == "variables") {
            // Only the variables that changed; the same ones, or the whole state.
            if (old.size() != value.size()) return "";
            Json changed = Json::object();
            for (size_t v = 0; v < value.size(); ++v) {
                if (old.members()[v].first != value.members()[v].first) return "";
                // Values are compared as their written text, which covers nested ones as well.
                if (old.members()[v].second.dump(-1) != value.members()[v].second.dump(-1))
                    changed.set(value.members()[v].first, value.members()[v].second);
            }
            if (changed.size()) set.set(key, changed);
            continue;
        }
        if (old.dump(-1) != value.dump(-1)) set.set(key, value);
    }
    Json m = Json::object();
    m.set("base", revision->as_int());
    m.set("set", set);
    if (add.size()) m.set("add", add);
    m.set("keep", kNewestEvents);
    return stream_message(StreamKind::State, m.dump(-1));
}

void StreamHub::watch(int view) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++shared_[view].pages;
}

// The entry stays at zero pages; the next publish removes it, because the pictures that go with it
// are let go on the session's thread.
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

// Fills `out` with what the page lacks and moves `place` on to match, so the caller has to send
// all of it in order. The first page that can't be served gets WantsWhole, later ones Waiting
// until publish answers. Both return before the state is looked at, so a page gets its picture
// first. A missing view skips the frames but still gets the state.
CatchUp StreamHub::catch_up(StreamPlace& place, std::vector<StreamBytes>* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    Shared& v = shared_[place.view];
    CatchUp result = CatchUp::UpToDate;
    if (!v.missing && (place.seq != v.seq || v.seq == 0)) {
        // The kept frames from the page's own (or from a whole one), newest first.
        auto from_here = [&](uint64_t at, size_t* bytes) -> long {
            *bytes = 0;
            // Walks back until a frame that the page can start from. With frames 5, 6 and 7 kept,
            // each built on the one before, a page at 5 starts at frame 6 and is sent 6 and 7. A
            // page at 0 holds nothing and can start only from a whole frame; -1 means the chain no
            // longer reaches back far enough.
            for (size_t i = v.kept.size(); i-- > 0;) {
                *bytes += v.kept[i].bytes->size();
                if (v.kept[i].from == 0 || (at != 0 && v.kept[i].from == at)) return static_cast<long>(i);
            }
            return -1;
        };
        // A page far behind could need more bytes in differences than a fresh picture costs. Past
        // this budget the whole frame is tried instead; the budget is never below that frame's own
        // size.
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
            if (v.whole.seq != v.seq)
                for (size_t i = static_cast<size_t>(start); i < v.kept.size(); ++i) out->push_back(v.kept[i].bytes);
            place.seq = v.seq;
            result = CatchUp::Sent;
        } else if (v.whole_asked) {
            return CatchUp::Waiting;
        } else {
            v.whole_asked = true;
            return CatchUp::WantsWhole;
        }
    }
    if (live_ && place.revision != live_revision_) {
        // The change fits only a page at exactly the revision it was made from. With a change from
        // 7 to 9, a page at 7 gets the change and a page at 5 the whole state.
        out->push_back(live_change_ && place.revision == live_base_ ? live_change_ : live_);
        place.revision = live_revision_;
        result = CatchUp::Sent;
    }
    return result;
}

StreamBytes StreamHub::frame_event(int view, uint64_t seq, uint64_t from, uint64_t frame, const Image& picture,
                                   const std::vector<Rect>& areas) const {
    return std::make_shared<const std::string>(
        frame_message(view, seq, from, frame, picture.width(), picture.height(), encode_tiles(picture, areas)));
}

// Works in three steps: collect the wanted views under the lock, draw and encode without it so
// that catch_up isn't held up, then store the results under it again. drawn_ and live_json_ are
// used outside the lock, so calls must not overlap.
void StreamHub::publish(Session& session, bool update) {
    // The views pages show (and what they ask), as the network thread left them.
    struct Wanted {
        int view;
        bool whole;
    };
    std::vector<Wanted> wanted;
    std::vector<int> let_go;  // views nobody shows now
    bool any_pages = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Checked before the loop below erases entries, so the state is dropped on the call after
        // the one that let the last view go.
        if (shared_.empty()) {
            live_revision_ = 0;  // the next page is sent the state as it is then
            live_ = live_change_ = nullptr;
        }
        for (auto it = shared_.begin(); it != shared_.end();) {
            // An entry with a whole picture still asked for is kept even with no pages, so that
            // the request can be answered.
            if (it->second.pages == 0 && !it->second.whole_asked) {
                let_go.push_back(it->first);
                it = shared_.erase(it);
                continue;
            }
            wanted.push_back({it->first, it->second.whole_asked});
            any_pages = any_pages || it->second.pages > 0;
            ++it;
        }
    }
    // Its pictures go (the stream's and the window's own), and its next page starts afresh.
    for (int view : let_go) {
        drawn_.erase(view);
        session.release_picture(view);
    }
    if (wanted.empty()) return;

    struct Made {
        int view;
        bool missing = false;
        uint64_t seq = 0;
        Frame frame, whole;
    };
    std::vector<Made> made;
    for (const Wanted& w : wanted) {
        Drawn& d = drawn_[w.view];
        // Stale means never drawn, or drawn at another frame or generation of the session. A whole
        // picture is made besides only if the view exists and its newest frame isn't whole
        // already.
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
            d = Drawn{};
            // The numbering goes on across the gap, so a page that still holds an old number can't
            // take a later frame for the one it has.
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
            // A difference needs an earlier picture of the same size; otherwise the frame is whole
            // and its `from` is 0. Frame 8 as a difference has `from` 7.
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
                // Keeps `previous` equal to what pages show after this frame, since the next
                // difference is measured against it.
                for (const Rect& a : areas) copy_pixels(d.previous, *picture, a, 0, 0);
            }
            d.have = true;
            d.frame = session.frame();
            d.generation = session.generation();
        }
        // Reached when the newest frame is a difference: the same picture is encoded again in full
        // under the same number, so a page that starts with it can take the next difference.
        if (w.whole && d.whole_seq != d.seq) {
            m.whole.seq = d.seq;
            m.whole.bytes = frame_event(w.view, d.seq, 0, d.frame, d.previous, bands_of(d.previous));
            d.whole_seq = d.seq;
        }
        m.seq = d.seq;
        made.push_back(std::move(m));
    }
    // The state once per update at most (a round of requests changes it
    // too, but its update shows it), the first at once.
    StreamBytes live, change;
    uint64_t base = 0;
    const uint64_t revision = session.revision();
    if (any_pages && revision != live_revision_ && (update || !live_)) {
        Json now = session.live();
        if (live_) {
            std::string text = state_change(live_json_, now);
            if (!text.empty()) {
                change = std::make_shared<const std::string>(std::move(text));
                base = live_revision_;
            }
        }
        live = std::make_shared<const std::string>(whole_state(now));
        live_json_ = std::move(now);
    }

    // Without news the pages' side isn't woken.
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
            // Empty when only a whole picture was asked for and nothing had changed; the kept
            // chain then stays as it is.
            if (m.frame.bytes) {
                v.kept.push_back(m.frame);
                v.kept_bytes += m.frame.bytes->size();
                // The newest frame stays even if it alone is over the byte limit. A page that
                // needed a dropped one is served from the whole frame, or asks for one.
                while (v.kept.size() > 1 && (v.kept.size() > kKeptFrames || v.kept_bytes > kKeptFrameBytes)) {
                    v.kept_bytes -= v.kept.front().bytes->size();
                    v.kept.pop_front();
                }
            }
            if (m.whole.bytes) v.whole = m.whole;
        }
        if (live) {
            live_ = live;
            // Null when no difference could be made. It is replaced together with its base and
            // revision, so catch_up never pairs a change with the wrong base.
            live_change_ = change;
            live_base_ = base;
            live_revision_ = revision;
        }
    }
    // Called with the lock released, so a thread it wakes can go straight into catch_up.
    wake_();
}

}  // namespace gh
