// What the push stream is made of, without a server: the changed areas of a
// frame (drawn over the last frame they give the new one), base64, and the
// access key of other machines (SHA-256, comparing secrets, keys and cookies).
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "serve/access_key.h"
#include "os/sockets.h"
#include "describe/page_view.h"
#include "serve/api.h"
#include "serve/stream.h"
#include "serve/tiles.h"

namespace {

// The same seed gives the same picture on each run, so a failure can be repeated. Random colours
// make a tile drawn even one pixel off its place change the result, which a plain background would
// hide.
gh::Image noise(int w, int h, uint32_t seed) {
    gh::Image img(w, h);
    std::mt19937 random(seed);
    for (gh::Rgba& p : img.pixels())
        p = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), 255};
    return img;
}

// The right and bottom edges are not painted: x runs from x0 to x1 - 1. Nothing is clipped here,
// so the caller must keep r inside the picture.
void paint(gh::Image& img, const gh::Rect& r, gh::Rgba colour) {
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) img.at(x, y) = colour;
}

// `before` with the areas of `now` drawn over it, as the page does.
gh::Image composed(const gh::Image& before, const gh::Image& now, const std::vector<gh::Rect>& areas) {
    gh::Image out = before;
    for (const gh::Rect& a : areas) {
        // A cut tile has its own origin at 0, 0, so the whole of tile.rect() is the source and the
        // area's corner is the place it is drawn at.
        const gh::Image tile = gh::cut(now, a);
        gh::copy_pixels(out, tile, tile.rect(), a.x0, a.y0);
    }
    return out;
}

int64_t pixels_in(const std::vector<gh::Rect>& areas) {
    int64_t n = 0;
    // The width is widened before the multiplication, so the product is made in 64 bits. Areas
    // that overlap are counted twice.
    for (const gh::Rect& a : areas) n += int64_t(a.width()) * a.height();
    return n;
}

}  // namespace

TEST(ServeTiles, TheAreasDrawnOverTheLastFrameGiveTheNewOne) {
    const gh::Image before = noise(640, 400, 1);
    struct Case {
        const char* what;
        std::vector<gh::Rect> painted;  // where `now` differs
        std::vector<gh::Rect> maybe;    // what the change log gives
        // An upper bound, not an exact count: merging into fewer areas passes. With 0 the list
        // must be empty.
        size_t most_areas;
    };
    std::vector<gh::Rect> scattered, scattered_maybe;
    for (int i = 0; i < 60; ++i) {
        // x stays at most 599 with a width of 3 to 7, and y at most 369 with a height of 2 to 8,
        // so each box lies within 640 x 400 and paint() may draw it.
        const gh::Rect r = gh::Rect::at((i * 97) % 600, (i * 53) % 370, 3 + i % 5, 2 + i % 7);
        scattered.push_back(r);
        // Four pixels wider on each side than what was painted. The first box starts at -4, -4, so
        // the log may also reach past the left and top edges.
        scattered_maybe.push_back(gh::Rect::at(r.x0 - 4, r.y0 - 4, r.width() + 8, r.height() + 8));
    }
    const std::vector<Case> cases = {
        {"nothing changed, though the log says it may have", {}, {gh::Rect::at(10, 10, 100, 100)}, 0},
        {"one pixel within a large box of the log", {gh::Rect::at(77, 33, 1, 1)}, {gh::Rect::at(0, 0, 300, 200)}, 1},
        {"a needle's box", {gh::Rect::at(200, 100, 40, 60)}, {gh::Rect::at(190, 90, 60, 80)}, 1},
        {"two far apart", {gh::Rect::at(5, 5, 10, 10), gh::Rect::at(600, 380, 10, 10)},
         {gh::Rect::at(0, 0, 20, 20), gh::Rect::at(590, 370, 50, 30)}, 2},
        {"a log's box past the picture's edge", {gh::Rect::at(630, 390, 10, 10)}, {gh::Rect::at(620, 380, 100, 100)}, 1},
        {"many small ones, merged to at most the most tiles", scattered, scattered_maybe, gh::kMostTiles},
        {"the whole picture", {gh::Rect::at(0, 0, 640, 400)}, {gh::Rect::at(0, 0, 640, 400)}, 1},
    };
    for (const Case& c : cases) {
        gh::Image now = before;
        // A noise pixel that happened to have this very colour would not count as changed. With
        // the fixed seed that cannot come and go between runs, but another seed or colour could
        // shrink an expected area.
        for (const gh::Rect& r : c.painted) paint(now, r, gh::Rgba{1, 2, 3, 255});
        const std::vector<gh::Rect> areas = gh::differing_areas(before, now, c.maybe);
        // The main rule: a changed pixel left out of the areas would keep its old colour in the
        // composed picture, and the hashes would differ.
        EXPECT_EQ(gh::pixel_hash(composed(before, now, areas)), gh::pixel_hash(now)) << c.what;
        EXPECT_LE(areas.size(), c.most_areas) << c.what;
        for (const gh::Rect& a : areas) EXPECT_EQ(a.intersect(now.rect()), a) << c.what << ": an area inside the picture";
        // Within what the log gave, shrunk to what differs.
        gh::Rect log_box;
        // One box around all the log's boxes, since a merged area may cover ground between two of
        // them. For the two far apart it spans the whole picture.
        for (const gh::Rect& m : c.maybe) log_box = log_box.unite(m);
        for (const gh::Rect& a : areas) EXPECT_EQ(a.intersect(log_box), a) << c.what << ": an area within the log";
        // With one painted box the answer is known exactly: that box, however much larger the
        // log's was. With several, how they are merged is left open.
        if (c.painted.size() == 1) {
            EXPECT_EQ(areas, std::vector<gh::Rect>{c.painted[0].intersect(before.rect())}) << c.what;
        }
    }
    // Pictures of another size: all of the new one, in bands.
    const gh::Image larger = noise(640, 500, 2);
    // The log is empty here, yet all of the new picture must come back: when the sizes differ
    // there is no last frame to draw over.
    const std::vector<gh::Rect> bands = gh::differing_areas(before, larger, {});
    // Division rounded up, so that a last, shorter band is counted. Bands of 128 rows, for
    // example, would give 627 / 128 = 4, the last one 116 rows high.
    EXPECT_EQ(bands.size(), size_t((500 + gh::kBandRows - 1) / gh::kBandRows));
    // The sum catches a missing strip at the end or a last band that runs past row 500.
    EXPECT_EQ(pixels_in(bands), 640 * 500);
}

TEST(ServeTiles, Base64AsMailAndTheWebWriteIt) {
    // Lengths that leave 1, 2 and 0 bytes over after groups of three give two, one and no '='. The
    // bytes ff fe fd split into 63, 63, 59, 61, which is "//79": this needs the alphabet with '/'
    // and bytes taken as unsigned.
    const std::pair<const char*, const char*> table[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"},
    };
    // The length is found by looking for the closing zero, so an input with a zero byte inside
    // would be cut short in this table.
    for (const auto& [in, out] : table)
        EXPECT_EQ(gh::base64(reinterpret_cast<const uint8_t*>(in), std::string(in).size()), out) << in;
}

// Little-endian numbers of a message, as the page reads them.
static uint64_t le(const std::string& bytes, size_t at, int count) {
    uint64_t v = 0;
    // Without the cast to uint8_t a byte above 127 could be negative and fill the higher bits with
    // ones; without the one to uint64_t the shift would go past an int. Bytes 01 02 give 1 + 2 *
    // 256 = 513. The index is not checked, so callers assert the size first.
    for (int i = 0; i < count; ++i) v |= uint64_t(uint8_t(bytes[at + i])) << (8 * i);
    return v;
}

TEST(ServeStreamFraming, FramesOfEveryTileSizeAndTheOtherKinds) {
    // The length counts the kind byte and the payload but not its own four bytes: 1 for an empty
    // heartbeat, 3 for the state "{}" below. The size is given to std::string because the literal
    // holds zero bytes.
    EXPECT_EQ(gh::stream_message(gh::StreamKind::Heartbeat, ""), std::string("\x01\0\0\0\0", 5));
    EXPECT_EQ(gh::stream_message(gh::StreamKind::State, "{}"), std::string("\x03\0\0\0\x02{}", 7));
    const std::vector<gh::Tile> none;
    std::vector<gh::Tile> three(3);
    // The image bytes need not be real PNG data, as the message must carry them unchanged. Rect is
    // given here by its two corners, so the band below is 640 wide and 128 high.
    three[0] = {gh::Rect{0, 0, 1, 1}, std::vector<uint8_t>(1, 7)};           // one pixel
    three[1] = {gh::Rect{0, 128, 640, 256}, std::vector<uint8_t>(70000, 8)};  // a band, past 64 KiB
    three[2] = {gh::Rect{639, 0, 640, 400}, {}};                             // a column, no bytes
    const std::pair<const char*, const std::vector<gh::Tile>*> cases[] = {{"no tiles", &none}, {"three", &three}};
    for (const auto& [what, list] : cases) {
        // Above 32 bits, so a sequence number cut to four bytes would show; and one more than the
        // base sent with it, so swapping the two would show as well.
        const uint64_t seq = (uint64_t(1) << 40) + 3;
        const std::string m = gh::frame_message(5, seq, seq - 1, 99, 640, 400, *list);
        // This and the other ASSERTs stop the test before the reads below could run past the end
        // of a short message.
        ASSERT_GE(m.size(), gh::kStreamLengthBytes + 1 + gh::kFrameHeadBytes) << what;
        EXPECT_EQ(le(m, 0, 4), m.size() - 4) << what;
        EXPECT_EQ(m[4], char(gh::StreamKind::Frame)) << what;
        // Four bytes of length and one of kind come first. The fields after them take 4 + 8 + 8 +
        // 8 + 4 + 4 + 4 = 40 bytes, with the number of tiles last.
        const size_t head = 5;
        EXPECT_EQ(le(m, head, 4), 5u);
        EXPECT_EQ(le(m, head + 4, 8), seq);
        EXPECT_EQ(le(m, head + 12, 8), seq - 1);
        EXPECT_EQ(le(m, head + 20, 8), 99u);
        EXPECT_EQ(le(m, head + 28, 4), 640u);
        EXPECT_EQ(le(m, head + 32, 4), 400u);
        ASSERT_EQ(le(m, head + 36, 4), list->size());
        size_t at = head + gh::kFrameHeadBytes;
        for (const gh::Tile& t : *list) {
            // A tile is sent as its corner and size, not as two corners: the band reads 0, 128,
            // 640, 128 and then 70000 for its bytes.
            EXPECT_EQ(le(m, at, 4), uint64_t(t.area.x0));
            EXPECT_EQ(le(m, at + 4, 4), uint64_t(t.area.y0));
            EXPECT_EQ(le(m, at + 8, 4), uint64_t(t.area.width()));
            EXPECT_EQ(le(m, at + 12, 4), uint64_t(t.area.height()));
            ASSERT_EQ(le(m, at + 16, 4), t.png.size());
            at += gh::kTileHeadBytes;
            EXPECT_EQ(m.substr(at, t.png.size()), std::string(t.png.begin(), t.png.end()));
            at += t.png.size();
        }
        // The walk must end exactly at the message's end: a wrong head size or stray bytes after
        // the last tile would show here.
        EXPECT_EQ(at, m.size()) << what;
    }
    // A window's number below the screen's: the screen's view is -1.
    EXPECT_EQ(le(gh::frame_message(gh::kScreenView, 1, 0, 1, 1, 1, none), 5, 4), 0xffffffffu);
}

// The members are set in a fixed order, because the expected payloads are compared as text.
// Variable "14" stays 0 in every state, so a change message that repeated unchanged variables
// would fail. Events are given newest first.
static gh::Json state_of(int revision, int generation, double throttle, std::vector<int> events, bool paused = false) {
    gh::Json j = gh::Json::object();
    j.set("revision", revision);
    j.set("generation", generation);
    j.set("paused", paused);
    gh::Json vars = gh::Json::object();
    vars.set("14", 0);
    vars.set("128", throttle);
    j.set("variables", vars);
    gh::Json list = gh::Json::array();
    for (int n : events) {
        gh::Json e = gh::Json::object();
        e.set("number", n);
        list.push(e);
    }
    j.set("events", list);
    // The newest event's number stands for the count, so {4, 3, 2} has a count of 4 although three
    // lines are listed.
    j.set("event_count", static_cast<int>(events.empty() ? 0 : events.front()));
    return j;
}

TEST(ServeStreamFraming, AStateMessageHoldsOnlyWhatChanged) {
    const std::string keep = ", \"keep\": " + std::to_string(gh::kNewestEvents);
    struct Case {
        const char* what;
        gh::Json before, now;
        std::string payload;  // "": only the whole state will do
    } cases[] = {
        {"nothing but the revision", state_of(4, 1, 10, {2, 1}), state_of(5, 1, 10, {2, 1}),
         R"({"base": 4, "set": {"revision": 5})" + keep + "}"},
        {"one variable and a flag", state_of(4, 1, 10, {2, 1}), state_of(6, 1, 20, {2, 1}, true),
         R"({"base": 4, "set": {"revision": 6, "paused": true, "variables": {"128": 20}})" + keep + "}"},
        {"the event log's new lines, newest first", state_of(4, 1, 10, {2, 1}), state_of(5, 1, 10, {4, 3, 2}),
         R"({"base": 4, "set": {"revision": 5, "event_count": 4}, "add": {"events": [{"number": 4}, {"number": 3}]})" + keep + "}"},
        {"another load", state_of(4, 1, 10, {}), state_of(5, 2, 10, {}), ""},
        {"an event log begun anew", state_of(4, 1, 10, {3}), state_of(5, 1, 10, {1}), ""},
    };
    for (const Case& c : cases) {
        // From {2, 1} to {4, 3, 2} the change adds 4 and 3, since 2 is where the lists meet. From
        // {3} to {1} they have no such place, and the result is empty, as it is when the
        // generation differs.
        const std::string m = gh::state_change(c.before, c.now);
        if (c.payload.empty()) {
            EXPECT_EQ(m, "") << c.what;
            continue;
        }
        EXPECT_EQ(m, gh::stream_message(gh::StreamKind::State, c.payload)) << c.what;
    }
    // Despite its name this state has one member more than the earlier one. Its generation is the
    // same, so the extra member alone must rule out a change message.
    gh::Json fewer = state_of(5, 1, 10, {});
    fewer.set("more", 1);
    EXPECT_EQ(gh::state_change(state_of(4, 1, 10, {}), fewer), "") << "other members";
    // A change names the revision it builds on as its base, 4 in the table above; the whole state
    // has base 0.
    EXPECT_EQ(gh::whole_state(state_of(4, 1, 10, {})),
              gh::stream_message(gh::StreamKind::State, R"({"base": 0, "set": )" + state_of(4, 1, 10, {}).dump(-1) + "}"));
}

TEST(ServeMessages, EachIsOneLineWithItsQuotedFieldsClipped) {
    const std::string field(5000, 'x'), wide = "\xc3\xa9";  // é, two bytes
    std::string accents;
    // 200 characters in 400 bytes. kMostQuotedChars must stay below 200, or this field would not
    // be cut and the expected text would be wrong.
    for (size_t i = 0; i < 200; ++i) accents += wide;
    const std::string cut = "\u2026";
    const std::string kept(gh::kMostQuotedChars, 'x');
    std::string long_accents;
    // The same number of characters as in `kept` but twice the bytes: the limit on a quoted field
    // counts characters.
    for (size_t i = 0; i < gh::kMostQuotedChars; ++i) long_accents += wide;
    // Each control character becomes a space of its own, even at the end. After a cut the closing
    // quote and the text behind it stay, and a short second field is untouched. A quote left open
    // is clipped too, and gets no closing quote.
    const std::pair<std::string, std::string> table[] = {
        {"panel.cfg:3: warning: unknown key 'x'", "panel.cfg:3: warning: unknown key 'x'"},
        {"two\nlines\tand a tab\r", "two lines and a tab "},
        {"'" + field + "' in column fuel", "'" + kept + cut + "' in column fuel"},
        {"'" + accents + "' then 'b'", "'" + long_accents + cut + "' then 'b'"},
        {"an open quote '" + field, "an open quote '" + kept + cut},
    };
    for (const auto& [in, out] : table) EXPECT_EQ(gh::clipped_message(in), out) << in.substr(0, 40);
    // Long text outside quotes is cut as a whole, never inside a character.
    std::string text;
    for (size_t i = 0; i < gh::kMostMessageChars; ++i) text += wide;
    const std::string clipped = gh::clipped_message(text);
    // The limit on the whole message counts bytes: the text has twice that many, and half its
    // characters are kept. The expected text ends on a whole character only while
    // kMostMessageChars is even.
    EXPECT_EQ(clipped, text.substr(0, gh::kMostMessageChars) + cut);
}

TEST(ServeAccessKey, Sha256OfTheStandardsExamples) {
    // Padding takes one byte and the length eight, so 55 bytes is the most that fits one 64-byte
    // block: 55 + 1 + 8 = 64. Messages of 64 and of 1000000 bytes (15625 blocks) end on a full
    // block, so their padding needs another one.
    const std::pair<std::string, const char*> table[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the last block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    };
    for (const auto& [in, digest] : table) {
        const auto d = gh::sha256(in);
        EXPECT_EQ(gh::hex(d.data(), d.size()), digest) << in.size() << " bytes";
    }
}

TEST(ServeAccessKey, SecretsKeysAndCookies) {
    EXPECT_TRUE(gh::same_secret("abcdefghijkl", "abcdefghijkl"));
    EXPECT_FALSE(gh::same_secret("abcdefghijkl", "abcdefghijkm"));
    // One is the beginning of the other, tried both ways round, so comparing just the shorter
    // length would fail.
    EXPECT_FALSE(gh::same_secret("abcdefghijkl", "abcdefghijk"));
    EXPECT_FALSE(gh::same_secret("abcdefghijk", "abcdefghijkl"));
    // The explicit size keeps the zero byte inside the string; a comparison that stopped there
    // would find "abc" on both sides.
    EXPECT_FALSE(gh::same_secret(std::string("abc\0def", 7), "abc"));
    EXPECT_FALSE(gh::same_secret("", ""));  // no key is never the key

    // Both length limits are themselves allowed, and one step beyond either is not. "kiosk key
    // 0123" and "kiosk&key=0123" are as long as the good first key, so it is their characters that
    // are refused.
    const std::pair<std::string, bool> keys[] = {
        {"kiosk-key-0123", true}, {std::string(gh::kShortestKey, 'k'), true}, {std::string(gh::kLongestKey, 'k'), true},
        {std::string(gh::kShortestKey - 1, 'k'), false}, {std::string(gh::kLongestKey + 1, 'k'), false},
        {"kiosk key 0123", false}, {"kiosk&key=0123", false}, {"kiosk%20key0123", false}, {"kiosk-käy-0123", false},
    };
    for (const auto& [key, good] : keys) {
        const std::string problem = gh::key_problem(key);
        EXPECT_EQ(problem.empty(), good) << key;
        if (!good) {
            EXPECT_EQ(problem.find(key), std::string::npos) << "the message quotes no key";
        }
    }

    // A set drops repeats, so it ends with 20 members only if no key was made twice.
    std::set<std::string> made;
    for (int i = 0; i < 20; ++i) {
        const std::string key = gh::random_key();
        ASSERT_EQ(key.size(), gh::kRandomKeyLength);
        // Made keys must obey the rules for chosen ones, which also ties kRandomKeyLength to the
        // two length limits.
        EXPECT_EQ(gh::key_problem(key), "");
        made.insert(key);
    }
    EXPECT_EQ(made.size(), 20u);

    const gh::AccessKey none;
    EXPECT_FALSE(none.asked());
    const gh::AccessKey access("kiosk-key-0123", 8080);
    ASSERT_TRUE(access.asked());
    EXPECT_TRUE(access.matches_key("kiosk-key-0123"));
    EXPECT_FALSE(access.matches_key("kiosk-key-0124"));
    const std::string cookie = access.cookie();
    EXPECT_EQ(cookie.find("kiosk-key-0123"), std::string::npos) << "the cookie holds no key";
    // HttpOnly keeps the cookie from scripts in the page, and SameSite=Strict keeps the browser
    // from sending it with requests that come from other sites.
    EXPECT_NE(cookie.find("; Path=/; HttpOnly; SameSite=Strict"), std::string::npos);
    // A browser sends back just name=token, without the attributes, so the checks below use the
    // part before the first semicolon.
    const std::string pair = cookie.substr(0, cookie.find(';'));
    const std::string name = pair.substr(0, pair.find('='));
    const std::string token = pair.substr(pair.find('=') + 1);
    EXPECT_TRUE(access.matches_cookie(pair));
    EXPECT_TRUE(access.matches_cookie("theme=dark; " + pair + "; other=1"));
    EXPECT_FALSE(access.matches_cookie(""));
    EXPECT_FALSE(access.matches_cookie(name + "="));
    EXPECT_FALSE(access.matches_cookie(name + "=" + token.substr(1)));
    // The name must match as a whole: a plain search for the pair would find it inside this longer
    // name.
    EXPECT_FALSE(access.matches_cookie("x" + pair));
    // A browser may send two cookies of the name (from two paths): the right
    // one counts wherever it stands.
    EXPECT_TRUE(access.matches_cookie(pair + "; " + name + "=" + token.substr(1)));
    // The search must therefore go on after a cookie of the right name with a wrong token.
    EXPECT_TRUE(access.matches_cookie(name + "=" + token.substr(1) + "; " + pair));
    // Another port's server has a cookie of its own; the same key gives the
    // same token after a start again.
    const gh::AccessKey other_port("kiosk-key-0123", 8081);
    EXPECT_FALSE(other_port.matches_cookie(pair));
    // A separate object accepts the cookie, so the token may depend on the key and port but not on
    // anything random or kept in memory.
    EXPECT_TRUE(gh::AccessKey("kiosk-key-0123", 8080).matches_cookie(pair));
    EXPECT_FALSE(gh::AccessKey("kiosk-key-0124", 8080).matches_cookie(pair));
}

TEST(ServeAccessKey, OnlyThisMachinesAddressesGoWithoutAKey) {
    const std::pair<const char*, bool> addresses[] = {
        {"127.0.0.1", true},         {"127.200.3.4", true},     {"localhost", true},       {"::1", true},
        {"::ffff:127.0.0.1", true},  {"10.0.0.1", false},       {"192.168.1.20", false},   {"0.0.0.0", false},
        {"::", false},               {"::ffff:10.0.0.1", false}, {"128.0.0.1", false},      {"fe80::1", false},
        {"127.0.0.1.nip.io", false}, {"", false},
    };
    for (const auto& [address, loopback] : addresses) EXPECT_EQ(gh::is_loopback_address(address), loopback) << address;
}
