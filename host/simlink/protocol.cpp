/*
 * Builds requests as byte vectors and finds whole replies in received bytes, keeping nothing
 * between calls. A Request starts as a zeroed header, grows field by field, and gets its size word
 * only in finish(). next_frame() judges the header before it waits for the body, so a caller that
 * gets a Message may read the fixed fields of the types listed in fixed_body(). Words and doubles
 * are put together byte by byte, so the host's own byte order does not matter.
 */
#include "simlink/protocol.h"

#include <cstring>

namespace gh::simlink {
namespace {

// What a protocol's open request says of the client: the build it names.
struct OpenBuild {
    uint32_t protocol;
    const char* alias;  // three bytes, zero-filled
    uint32_t major, minor, build_major, build_minor;
};
// Rows stand in protocol order without gaps, because open_request() picks one by position and does
// not look at the protocol field: protocol 4 takes row 4 - 2 = 2.
constexpr OpenBuild kOpenBuilds[] = {
    {2, "XSF", 0, 0, 60905, 0},
    {3, "XSF", 10, 0, 61355, 0},
    {4, "XSF", 10, 0, 61259, 0},
    {5, "HK", 11, 0, 62651, 3},
    {6, "RS", 12, 2, 282174, 999},
};
// Fails the build when a protocol is added without its row: 6 - 2 + 1 = 5 rows.
static_assert(sizeof kOpenBuilds / sizeof kOpenBuilds[0] == kLastProtocol - kFirstProtocol + 1);

// The fixed part after the header of the replies the host reads.
size_t fixed_body(uint32_t type) {
    // A type not listed needs only its header, so it can be passed over by its size.
    switch (static_cast<Reply>(type)) {
        case Reply::Exception: return kExceptionBodyBytes;
        case Reply::Open: return kOpenBodyBytes;
        case Reply::Event: return kEventBodyBytes;
        case Reply::SimObjectData: return kSimObjectDataBodyBytes;
        default: return 0;
    }
}

// Overwrites in place and does not grow the vector: at + 4 must not exceed its size.
void put_word(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

uint32_t word_at(const uint8_t* p) {
    // The caller guarantees four bytes. Each is widened before the shift, since p[3] << 24 as a
    // signed int could reach the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

double real64_at(const uint8_t* p) {
    uint64_t bits = 0;
    // Goes from the last byte to the first, so p[0] ends up lowest. The bits are then copied into
    // the double, as reading them through a cast pointer would break the aliasing rules.
    for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string text_at(const uint8_t* p, size_t width) {
    // The width bounds the scan, so a field with no zero byte gives all its characters.
    size_t n = 0;
    while (n < width && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

Frame next_frame(const uint8_t* data, size_t size, uint32_t asked) {
    Frame f;
    // The size word alone is enough to refuse a bad length, before the rest of the header arrives.
    if (size < 4) return f;
    const uint32_t length = word_at(data);
    if (length < kReplyHeaderBytes) {
        f.status = FrameStatus::Refused;
        f.why = "a message of " + std::to_string(length) + " bytes, shorter than a header";
        return f;
    }
    if (length > kMaxReplyBytes) {
        f.status = FrameStatus::Refused;
        f.why = "a message of " + std::to_string(length) + " bytes, past the limit of " +
                std::to_string(kMaxReplyBytes);
        return f;
    }
    if (size < kReplyHeaderBytes) return f;
    const uint32_t version = word_at(data + 4), type = word_at(data + 8);
    // A reply may name an older protocol than the one asked: with 4 asked, 2 to 4 pass.
    if (version < kFirstProtocol || version > asked) {
        f.status = FrameStatus::Refused;
        f.why = "protocol version " + std::to_string(version) + " where " + std::to_string(asked) + " was asked";
        return f;
    }
    if (type > (asked <= 4 ? kLastReplyTypeUpTo4 : kLastReplyTypeNewer)) {
        f.status = FrameStatus::Refused;
        f.why = "a reply of unknown type " + std::to_string(type);
        return f;
    }
    // For simulator object data this asks for 12 + 28 = 40 bytes. SimLink::handle() reads the
    // fixed fields without a length check of its own because of this test.
    if (length < kReplyHeaderBytes + fixed_body(type)) {
        f.status = FrameStatus::Refused;
        f.why = "a reply of type " + std::to_string(type) + " of " + std::to_string(length) +
                " bytes, too short for its fields";
        return f;
    }
    if (size < length) return f;
    f.status = FrameStatus::Message;
    f.header = {length, version, type};
    f.bytes = length;
    return f;
}

Request::Request(Call call, uint32_t protocol, uint32_t send_id) : bytes_(kRequestHeaderBytes, 0) {
    put_word(bytes_, 4, protocol);
    // The call sits in the low bits under the mark: Open becomes 0xF0000001.
    put_word(bytes_, 8, kRequestMark | static_cast<uint32_t>(call));
    put_word(bytes_, 12, send_id);
}

Request& Request::word(uint32_t v) {
    bytes_.resize(bytes_.size() + 4);
    put_word(bytes_, bytes_.size() - 4, v);
    return *this;
}

Request& Request::real32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return word(bits);
}

Request& Request::text(const std::string& s, size_t width) {
    size_t at = bytes_.size();
    bytes_.resize(at + width, 0);
    // At least one zero byte stays at the end: with a width of 256, 255 characters fit whole and
    // 256 are cut to 255.
    std::memcpy(bytes_.data() + at, s.data(), s.size() < width ? s.size() : width - 1);
    return *this;
}

// The size counts the header too. The bytes are moved out, so the Request is spent afterwards.
std::vector<uint8_t> Request::finish() {
    put_word(bytes_, 0, static_cast<uint32_t>(bytes_.size()));
    return std::move(bytes_);
}

std::vector<uint8_t> open_request(uint32_t protocol, uint32_t send_id, const std::string& app_name) {
    // The protocol must lie between kFirstProtocol and kLastProtocol; SimLink::start() checks this
    // before a link can open.
    const OpenBuild& b = kOpenBuilds[protocol - kFirstProtocol];
    // The name, a zero word, a zero byte, the alias in three bytes (no zero
    // of its own), then the build's four words.
    Request r(Call::Open, protocol, send_id);
    r.text(app_name, kString256Bytes).word(0);
    std::vector<uint8_t> out = r.finish();
    out.push_back(0);
    std::string alias = b.alias;
    alias.resize(3, '\0');
    out.insert(out.end(), alias.begin(), alias.end());
    for (uint32_t v : {b.major, b.minor, b.build_major, b.build_minor})
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    // finish() wrote the size before the tail was added, so it is written again: 16 + 256 + 4 =
    // 276 bytes, then 1 + 3 + 16 more make 296.
    put_word(out, 0, static_cast<uint32_t>(out.size()));
    return out;
}

std::vector<uint8_t> add_to_data_definition(uint32_t protocol, uint32_t send_id, uint32_t definition,
                                            const std::string& datum, const std::string& unit, uint32_t data_type) {
    return Request(Call::AddToDataDefinition, protocol, send_id)
        .word(definition)
        .text(datum, kString256Bytes)
        .text(unit, kString256Bytes)
        .word(data_type)
        .real32(0)
        .word(kUnused)
        .finish();
}

std::vector<uint8_t> request_data_on_user(uint32_t protocol, uint32_t send_id, uint32_t request,
                                          uint32_t definition, uint32_t period, uint32_t flags) {
    return Request(Call::RequestDataOnSimObject, protocol, send_id)
        .word(request)
        .word(definition)
        .word(kObjectUser)
        .word(period)
        .word(flags)
        .word(0)   // origin
        .word(0)   // interval
        .word(0)   // limit
        .finish();
}

std::vector<uint8_t> map_client_event(uint32_t protocol, uint32_t send_id, uint32_t client_event,
                                      const std::string& sim_event) {
    return Request(Call::MapClientEventToSimEvent, protocol, send_id)
        .word(client_event)
        .text(sim_event, kString256Bytes)
        .finish();
}

std::vector<uint8_t> transmit_client_event(uint32_t protocol, uint32_t send_id, uint32_t client_event,
                                           int32_t data) {
    // A negative value travels as its two's complement word: -1 is sent as 0xFFFFFFFF.
    return Request(Call::TransmitClientEvent, protocol, send_id)
        .word(kObjectUser)
        .word(client_event)
        .word(static_cast<uint32_t>(data))
        .word(kGroupPriorityHighest)
        .word(kEventFlagGroupIsPriority)
        .finish();
}

std::vector<uint8_t> subscribe_to_system_event(uint32_t protocol, uint32_t send_id, uint32_t client_event,
                                               const std::string& name) {
    return Request(Call::SubscribeToSystemEvent, protocol, send_id)
        .word(client_event)
        .text(name, kString256Bytes)
        .finish();
}

// The number stays in the text either way: 7 gives "name unrecognized (exception 7)", and 6, which
// is not listed, gives "exception 6".
std::string exception_name(uint32_t code) {
    // The codes a client of the host meets, in our words.
    static const struct {
        uint32_t code;
        const char* name;
    } kNames[] = {
        {1, "error"},
        {2, "size mismatch"},
        {3, "unrecognized id"},
        {4, "not opened"},
        {5, "version mismatch"},
        {7, "name unrecognized"},
        {9, "event id duplicate"},
        {12, "too many requests"},
        {18, "invalid data type"},
        {19, "invalid data size"},
        {20, "data error"},
        {28, "definition error"},
        {29, "duplicate id"},
        {31, "out of bounds"},
    };
    for (const auto& n : kNames)
        if (n.code == code) return n.name + std::string(" (exception ") + std::to_string(code) + ")";
    return "exception " + std::to_string(code);
}

}  // namespace gh::simlink
