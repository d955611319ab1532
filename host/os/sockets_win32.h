// Winsock's calls, under the names sockets.cpp uses (sockets_posix.h names
// those of POSIX systems). Included by sockets.cpp alone.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

#include "os/sockets.h"

namespace gh::system_sockets {

using Handle = SOCKET;
using AddressLength = int;
constexpr Handle kInvalid = INVALID_SOCKET;
constexpr int kSendFlags = 0;

inline Handle handle(Socket s) { return static_cast<SOCKET>(s); }
inline Handle open(int family, int type, int protocol) { return ::socket(family, type, protocol); }
inline void close(Handle s) { closesocket(s); }

inline bool non_blocking(Handle s) {
    u_long on = 1;
    return ioctlsocket(s, FIONBIO, &on) == 0;
}

// The port is this socket's alone: no other program may bind it while the
// server listens.
inline void take_port_alone(Handle s) {
    BOOL yes = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
}

// Why the last call failed, and that text as it follows what failed.
inline std::string failure() { return "error " + std::to_string(WSAGetLastError()); }
inline std::string failure_after() { return " (" + failure() + ")"; }
inline bool failed_as_port_in_use() {
    int e = WSAGetLastError();
    return e == WSAEADDRINUSE || e == WSAEACCES;
}
inline bool connect_pending() { return WSAGetLastError() == WSAEWOULDBLOCK; }
inline void no_delay(Handle s) {
    BOOL yes = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
}
inline std::string failure_of(int code) { return "error " + std::to_string(code); }
inline std::string lookup_failure_after(int rc) { return " (error " + std::to_string(rc) + ")"; }

}  // namespace gh::system_sockets
