// The simulator's network client protocol as the host speaks it: messages
// over one TCP connection, each starting with its size (little-endian
// 32-bit words throughout).
//
//   to the simulator:   size, protocol version, 0xF0000000 | call, send id, body
//   from the simulator: size, protocol version, reply type, body
//
// The host makes the few calls it needs (open, add to data definition,
// request data on the user aircraft, map client event to sim event,
// transmit client event, subscribe to system event) and reads the replies
// it asks for (open, exception, event, simobject data, quit); every other
// known reply is passed over whole.
//
// Framing (next_frame) is a pure function over the bytes received so far.
// It takes a message only when it is whole and refuses, without reading
// past the words that show it wrong: a size shorter than a reply's header
// or larger than kMaxReplyBytes, a protocol version outside the one asked
// (or older than the first), a reply type the protocol does not have, a
// size that does not hold the fixed part of its type. The link drops the
// connection on a refusal; what it holds never exceeds one message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gh::simlink {

// Protocol versions: 2 the first simulator's release, 3 its first service
// pack, 4 its second (which every simulator since accepts), 5 and 6 newer
// simulators.
constexpr uint32_t kFirstProtocol = 2;
constexpr uint32_t kDefaultProtocol = 4;
constexpr uint32_t kLastProtocol = 6;

constexpr size_t kRequestHeaderBytes = 16;
constexpr size_t kReplyHeaderBytes = 12;
// The largest reply taken; a simulator's biggest replies (facility lists)
// stay well within it.
constexpr size_t kMaxReplyBytes = size_t(64) << 10;

// Calls, as the third word of a request carries them (with kRequestMark).
constexpr uint32_t kRequestMark = 0xF0000000;
enum class Call : uint32_t {
    Open = 0x01,
    MapClientEventToSimEvent = 0x04,
    TransmitClientEvent = 0x05,
    AddToDataDefinition = 0x0C,
    RequestDataOnSimObject = 0x0E,
    SubscribeToSystemEvent = 0x17,
};

// Reply types.
enum class Reply : uint32_t {
    Null = 0,
    Exception = 1,
    Open = 2,
    Quit = 3,
    Event = 4,
    SimObjectData = 8,
};
// The last reply type of protocols up to 4 (race lap), and the bound taken
// for newer ones, which add replies the host passes over.
constexpr uint32_t kLastReplyTypeUpTo4 = 26;
constexpr uint32_t kLastReplyTypeNewer = 127;

// Values of the calls' fields.
constexpr uint32_t kObjectUser = 0;           // the user's aircraft
constexpr uint32_t kUnused = 0xFFFFFFFF;      // a field left out
constexpr uint32_t kDataFloat64 = 4;          // data types
constexpr uint32_t kDataString256 = 9;
constexpr uint32_t kPeriodSimFrame = 3;       // request periods
constexpr uint32_t kPeriodSecond = 4;
constexpr uint32_t kRequestFlagChanged = 1;   // only when a value changed
constexpr uint32_t kGroupPriorityHighest = 1;
constexpr uint32_t kEventFlagGroupIsPriority = 0x10;
constexpr size_t kString256Bytes = 256;

// The fixed part of a reply after its header.
constexpr size_t kExceptionBodyBytes = 12;    // exception, send id, index
constexpr size_t kOpenBodyBytes = 256 + 10 * 4;  // name, versions, two reserved words
constexpr size_t kEventBodyBytes = 12;        // group, event, data
constexpr size_t kSimObjectDataBodyBytes = 7 * 4;  // request, object, definition, flags, entry, out of, count

struct ReplyHeader {
    uint32_t size = 0;
    uint32_t version = 0;
    uint32_t type = 0;
};

enum class FrameStatus { NeedMore, Message, Refused };
struct Frame {
    FrameStatus status = FrameStatus::NeedMore;
    ReplyHeader header;   // Message
    size_t bytes = 0;     // Message: the whole message's length
    std::string why;      // Refused
};
// The first message of `data` (the bytes received and not yet taken), for
// a link that asked for protocol `asked`.
Frame next_frame(const uint8_t* data, size_t size, uint32_t asked);

// Requests, whole (header included), with the send id they carry.
class Request {
  public:
    Request(Call call, uint32_t protocol, uint32_t send_id);
    Request& word(uint32_t v);
    Request& real32(float v);
    Request& text(const std::string& s, size_t width);  // zero-filled, cut to width - 1
    std::vector<uint8_t> finish();

  private:
    std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> open_request(uint32_t protocol, uint32_t send_id, const std::string& app_name);
std::vector<uint8_t> add_to_data_definition(uint32_t protocol, uint32_t send_id, uint32_t definition,
                                            const std::string& datum, const std::string& unit, uint32_t data_type);
std::vector<uint8_t> request_data_on_user(uint32_t protocol, uint32_t send_id, uint32_t request,
                                          uint32_t definition, uint32_t period, uint32_t flags);
std::vector<uint8_t> map_client_event(uint32_t protocol, uint32_t send_id, uint32_t client_event,
                                      const std::string& sim_event);
std::vector<uint8_t> transmit_client_event(uint32_t protocol, uint32_t send_id, uint32_t client_event,
                                           int32_t data);
std::vector<uint8_t> subscribe_to_system_event(uint32_t protocol, uint32_t send_id, uint32_t client_event,
                                               const std::string& name);

// Little-endian words of a message.
uint32_t word_at(const uint8_t* p);
double real64_at(const uint8_t* p);
// A fixed-width text field: up to its first zero byte.
std::string text_at(const uint8_t* p, size_t width);

// What an exception reply's code means, in words.
std::string exception_name(uint32_t code);

}  // namespace gh::simlink
