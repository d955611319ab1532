// The simulator protocol's framing as one table of cases, each fed whole and
// at every split into two reads, and the bytes of the requests the host
// sends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "simlink/protocol.h"

namespace {

using namespace gh::simlink;
using Bytes = std::vector<uint8_t>;

// Words go low byte first whatever the machine's own order, so 0x10001 becomes 1, 0, 1, 0.
void put(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A reply: the size given (0: its own), version, type and a body of `body` bytes.
Bytes reply(uint32_t type, size_t body, uint32_t version = kDefaultProtocol, uint32_t size = 0) {
    Bytes b;
    // A size passed in changes only the word stated, not the bytes that follow, so a case can
    // announce 100 bytes and deliver fewer, or announce 8 and deliver a full header.
    put(b, size ? size : static_cast<uint32_t>(kReplyHeaderBytes + body));
    put(b, version);
    put(b, type);
    for (size_t i = 0; i < body; ++i) b.push_back(static_cast<uint8_t>(i));
    return b;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What a reader makes of a stream that comes in reads of the given sizes:
// the types taken, then "refused" or "waiting" for what is left over.
std::string read_stream(const Bytes& stream, const std::vector<size_t>& reads, uint32_t asked) {
    Bytes held;
    std::string out;
    size_t at = 0;
    // The reads must not add up to more than the stream, or the insert would run past its end.
    // Bytes not yet taken stay at the front of held, so the next read can finish a message this
    // one began.
    for (size_t n : reads) {
        held.insert(held.end(), stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + n));
        at += n;
        // One read can complete several messages, so frames are taken until next_frame asks for
        // more. A refusal ends the whole stream: later reads are not fed, and the types taken
        // before it stay in the result, as in "3 refused".
        for (;;) {
            Frame f = next_frame(held.data(), held.size(), asked);
            if (f.status == FrameStatus::NeedMore) break;
            if (f.status == FrameStatus::Refused) return out + "refused";
            // A frame longer than what is held would make the erase below run past the end.
            EXPECT_LE(f.bytes, held.size());
            out += std::to_string(f.header.type) + " ";
            held.erase(held.begin(), held.begin() + static_cast<long>(f.bytes));
        }
    }
    return out + (held.empty() ? "end" : "waiting");
}

struct FramingCase {
    const char* id;
    Bytes stream;
    uint32_t asked;
    const char* read;  // what read_stream gives, whole and at every split
};

TEST(SimLinkFraming, MessagesAreTakenWholeAtEverySplitOrRefused) {
    // With version 4 asked, a reply of version 3 is taken and one of version 5 refused. In the
    // last row a good message follows the short event, but the refusal comes first and it is never
    // reached.
    const FramingCase cases[] = {
        {"open", reply(2, kOpenBodyBytes), 4, "2 end"},
        {"quit: a header alone", reply(3, 0), 4, "3 end"},
        {"coalesced: open, data, event, exception", reply(2, kOpenBodyBytes) + reply(8, kSimObjectDataBodyBytes + 16) +
                                                         reply(4, kEventBodyBytes) + reply(1, kExceptionBodyBytes),
         4, "2 8 4 1 end"},
        {"a reply the host passes over", reply(15, 300) + reply(3, 0), 4, "15 3 end"},
        {"an older version than asked", reply(3, 0, 3), 4, "3 end"},
        {"a newer protocol's reply type", reply(60, 8, 6), 6, "60 end"},
        {"truncated: the body cut short", reply(8, kSimObjectDataBodyBytes + 8, 4, 100), 4, "waiting"},
        {"truncated after a whole one", reply(3, 0) + Bytes{40, 0, 0}, 4, "3 waiting"},
        {"shorter than a header", reply(3, 0, 4, 8), 4, "refused"},
        {"oversized", reply(8, 4, 4, static_cast<uint32_t>(kMaxReplyBytes + 1)), 4, "refused"},
        {"oversized after a whole one", reply(3, 0) + reply(8, 4, 4, 0x7FFFFFFF), 4, "3 refused"},
        {"unknown type", reply(27, 0), 4, "refused"},
        {"unknown type, far out", reply(0xF0000001, 0), 6, "refused"},
        {"version newer than asked", reply(3, 0, 5), 4, "refused"},
        {"version below the first", reply(3, 0, 1), 4, "refused"},
        {"exception too short for its fields", reply(1, 8), 4, "refused"},
        {"open too short for its fields", reply(2, 100), 4, "refused"},
        {"data too short for its fields", reply(8, 20), 4, "refused"},
        {"event too short, then more", reply(4, 4) + reply(3, 0), 4, "refused"},
    };
    for (const FramingCase& c : cases) {
        EXPECT_EQ(read_stream(c.stream, {c.stream.size()}, c.asked), c.read) << c.id << ", whole";
        // Splits run from 1 to size - 1, so neither read is empty; a bare 12-byte header gets 11
        // of them. The assertion ends the test at the first mismatch instead of repeating it for
        // every later split.
        for (size_t split = 1; split < c.stream.size(); ++split)
            ASSERT_EQ(read_stream(c.stream, {split, c.stream.size() - split}, c.asked), c.read)
                << c.id << ", split at " << split;
    }
}

TEST(SimLinkFraming, ARefusalNeedsNoMoreThanTheWordsThatShowIt) {
    // The size word alone shows a message oversized or shorter than a
    // header; the first three words a wrong version, type or size.
    struct Case {
        const char* id;
        Bytes head;
    } cases[] = {
        {"oversized", reply(8, 0, 4, static_cast<uint32_t>(kMaxReplyBytes + 1))},
        {"shorter than a header", reply(8, 0, 4, 11)},
        {"unknown type", reply(99, 0)},
        {"wrong version", reply(3, 0, 9)},
        {"too short for its type", reply(1, 0)},
    };
    for (const Case& c : cases) {
        // The std::string makes this a comparison of text, where two char pointers would compare
        // addresses.
        size_t need = std::string(c.id) == "oversized" || std::string(c.id) == "shorter than a header" ? 4 : 12;
        // One byte short, at 3 or 11, the answer must still be to wait, so the refusal below is
        // owed to the last byte of the deciding word.
        EXPECT_EQ(next_frame(c.head.data(), need - 1, 4).status, FrameStatus::NeedMore) << c.id;
        Frame f = next_frame(c.head.data(), need, 4);
        EXPECT_EQ(f.status, FrameStatus::Refused) << c.id;
        EXPECT_FALSE(f.why.empty()) << c.id;
    }
}

uint32_t word(const Bytes& b, size_t at) { return word_at(b.data() + at); }

TEST(SimLinkFraming, RequestsCarryTheirHeaderAndFieldsInOrder) {
    // size, version, 0xF0000000 | call, send id; then the call's fields.
    Bytes open = open_request(4, 1, "gaugehost");
    // 296 bytes in all. The three letters sit at 277 to 279, so the four closing words start at
    // 280.
    ASSERT_EQ(open.size(), 16u + 256 + 4 + 1 + 3 + 16);
    EXPECT_EQ(word(open, 0), open.size());
    EXPECT_EQ(word(open, 4), 4u);
    EXPECT_EQ(word(open, 8), 0xF0000001u);
    EXPECT_EQ(word(open, 12), 1u);
    EXPECT_EQ(text_at(open.data() + 16, 256), "gaugehost");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(open.data()) + 16 + 256 + 4 + 1, 3), "XSF");
    EXPECT_EQ(word(open, 280), 10u);     // major
    EXPECT_EQ(word(open, 288), 61259u);  // build

    Bytes define = add_to_data_definition(4, 7, 1, "LIGHT LANDING", "Bool", kDataFloat64);
    // After the 16-byte header come a word at 16, the name at 20, the unit at 276 and three words
    // at 532, 536 and 540, which makes 544 bytes.
    ASSERT_EQ(define.size(), 16u + 4 + 256 + 256 + 4 + 4 + 4);
    EXPECT_EQ(word(define, 8), 0xF000000Cu);
    EXPECT_EQ(word(define, 12), 7u);
    EXPECT_EQ(text_at(define.data() + 20, 256), "LIGHT LANDING");
    EXPECT_EQ(text_at(define.data() + 276, 256), "Bool");
    EXPECT_EQ(word(define, 532), 4u);
    EXPECT_EQ(word(define, 540), kUnused);

    Bytes request = request_data_on_user(4, 8, 1, 1, kPeriodSimFrame, kRequestFlagChanged);
    // Twelve words, low byte first: the third, 0xF000000E, reads 0x0E, 0, 0, 0xF0. After the send
    // id 8 come 1, 1, 0, 3, 1 and three zeros.
    EXPECT_EQ(request, (Bytes{48, 0, 0, 0, 4, 0, 0, 0, 0x0E, 0, 0, 0xF0, 8, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,
                              0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    Bytes transmit = transmit_client_event(4, 9, 0x10001, -1);
    // The value -1 travels as four 0xFF bytes, its two's complement form.
    EXPECT_EQ(transmit, (Bytes{36, 0, 0, 0, 4, 0, 0, 0, 0x05, 0, 0, 0xF0, 9, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0xFF,
                               0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0x10, 0, 0, 0}));
    Bytes subscribe = subscribe_to_system_event(4, 10, 1, "1sec");
    EXPECT_EQ(word(subscribe, 8), 0xF0000017u);
    EXPECT_EQ(text_at(subscribe.data() + 20, 256), "1sec");
    Bytes map = map_client_event(4, 11, 0x10001, std::string(300, 'x'));  // cut to fit its field
    EXPECT_EQ(map.size(), 16u + 4 + 256);
    // Of 300 characters 255 are kept, which leaves the last byte of the 256-byte field for the
    // terminating zero.
    EXPECT_EQ(text_at(map.data() + 20, 256).size(), 255u);
}

}  // namespace
