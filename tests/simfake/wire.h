// The simulator's client protocol over TCP as the fake simulator's server
// side reads and writes it: every number little-endian, every message a
// header and a body.
//
// - From the client: size (the whole message, header included), the
//   client's protocol version, the packet's type (kClientPacketTag | id) and
//   the client's own count of packets sent (the "send id" that exceptions
//   name): 16 bytes.
// - From the server: size, the protocol version, the message's id: 12 bytes.
// - Strings stand in fixed fields padded with NULs (256 bytes for names);
//   a variable-length string (StringV) ends with a NUL and is padded to 4 bytes.
#pragma once

#include <cstdint>

namespace simfake {

inline constexpr uint32_t kClientHeaderBytes = 16;
inline constexpr uint32_t kServerHeaderBytes = 12;
inline constexpr uint32_t kClientPacketTag = 0xF0000000;
inline constexpr uint32_t kNameBytes = 256;      // names, units, application names
inline constexpr uint32_t kPathBytes = 260;      // a system state's string
inline constexpr uint32_t kUnknownGroup = 0xFFFFFFFF;
inline constexpr uint32_t kUnused = 0xFFFFFFFF;  // "no datum id" and the like
inline constexpr uint32_t kUserObject = 0;

// The protocol versions: FSX as released, its first and second service
// packs, and the two newer simulators.
enum Protocol : uint32_t {
    kProtocolFsxRtm = 2,
    kProtocolFsxSp1 = 3,
    kProtocolFsxSp2 = 4,
    kProtocolKittyHawk = 5,
    kProtocolSunRise = 6,
};

// What a client sends (the low bits of the packet's type).
enum ClientPacket : uint32_t {
    kOpen = 0x01,
    kMapClientEventToSimEvent = 0x04,
    kTransmitClientEvent = 0x05,
    kSetSystemEventState = 0x06,
    kAddClientEventToNotificationGroup = 0x07,
    kRemoveClientEvent = 0x08,
    kSetNotificationGroupPriority = 0x09,
    kClearNotificationGroup = 0x0a,
    kRequestNotificationGroup = 0x0b,
    kAddToDataDefinition = 0x0c,
    kClearDataDefinition = 0x0d,
    kRequestDataOnSimObject = 0x0e,
    kSetDataOnSimObject = 0x10,
    kSubscribeToSystemEvent = 0x17,
    kUnsubscribeFromSystemEvent = 0x18,
    kRequestSystemState = 0x35,
};

// What the server sends.
enum Recv : uint32_t {
    kRecvNull = 0,
    kRecvException = 1,
    kRecvOpen = 2,
    kRecvQuit = 3,
    kRecvEvent = 4,
    kRecvEventFrame = 7,
    kRecvSimObjectData = 8,
    kRecvSystemState = 15,
};

// The exceptions the fake answers with.
enum Exception : uint32_t {
    kExceptionError = 1,
    kExceptionSizeMismatch = 2,
    kExceptionUnrecognizedId = 3,
    kExceptionUnopened = 4,
    kExceptionVersionMismatch = 5,
    kExceptionNameUnrecognized = 7,
    kExceptionEventIdDuplicate = 9,
    kExceptionInvalidDataType = 18,
    kExceptionInvalidEnum = 27,
    kExceptionDefinitionError = 28,
};

enum DataType : uint32_t {
    kInt32 = 1,
    kInt64 = 2,
    kFloat32 = 3,
    kFloat64 = 4,
    kString8 = 5,
    kString32 = 6,
    kString64 = 7,
    kString128 = 8,
    kString256 = 9,
    kString260 = 10,
    kStringV = 11,
};

enum Period : uint32_t {
    kPeriodNever = 0,
    kPeriodOnce = 1,
    kPeriodVisualFrame = 2,
    kPeriodSimFrame = 3,
    kPeriodSecond = 4,
};

// Flags of a data request.
inline constexpr uint32_t kRequestChanged = 1;  // only when a value changed
inline constexpr uint32_t kRequestTagged = 2;   // each value after its datum id
// The flag of a client's data that would come tagged (the fake takes it untagged only).
inline constexpr uint32_t kSetDataTagged = 1;

// Sizes of the fixed bodies the fake reads (after the client's header).
inline constexpr uint32_t kOpenBody = kNameBytes + 4 + 1 + 3 + 4 * 4;  // name, 0, 0, alias, four version numbers
inline constexpr uint32_t kMapEventBody = 4 + kNameBytes;
inline constexpr uint32_t kTransmitEventBody = 5 * 4;
inline constexpr uint32_t kAddToDefinitionBody = 4 + 2 * kNameBytes + 4 + 4 + 4;
inline constexpr uint32_t kRequestDataBody = 8 * 4;
inline constexpr uint32_t kSubscribeBody = 4 + kNameBytes;
inline constexpr uint32_t kSetDataHead = 5 * 4;  // definition, object, flags, count, unit size
inline constexpr uint32_t kSystemStateBody = 4 + kNameBytes;

// The bodies the fake writes (after the server's header).
inline constexpr uint32_t kRecvOpenBody = kNameBytes + 10 * 4;
inline constexpr uint32_t kRecvEventBody = 3 * 4;
inline constexpr uint32_t kRecvEventFrameBody = kRecvEventBody + 2 * 4;
inline constexpr uint32_t kRecvExceptionBody = 3 * 4;
inline constexpr uint32_t kRecvDataHead = 7 * 4;  // request, object, definition, flags, entry, out of, count
inline constexpr uint32_t kRecvSystemStateBody = 3 * 4 + kPathBytes;

}  // namespace simfake
