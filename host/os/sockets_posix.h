// The socket calls of POSIX systems, under the names sockets.cpp uses
// (sockets_win32.h names Winsock's). Included by sockets.cpp alone.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "os/sockets.h"

namespace gh::system_sockets {

using Handle = int;
using AddressLength = socklen_t;
constexpr Handle kInvalid = -1;
// A peer that went away fails the send rather than raising SIGPIPE.
constexpr int kSendFlags = MSG_NOSIGNAL;

inline Handle handle(Socket s) { return static_cast<int>(s); }
// Sockets are not inherited by the programs the host starts.
inline Handle open(int family, int type, int protocol) { return ::socket(family, type | SOCK_CLOEXEC, protocol); }
inline void close(Handle fd) { ::close(fd); }

inline bool non_blocking(Handle fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// SO_REUSEADDR lets a restarted server take its port while old connections
// linger; unlike SO_REUSEPORT it shares no port that a listener holds.
inline void take_port_alone(Handle fd) {
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Why the last call failed, and that text as it follows what failed.
inline std::string failure() { return std::strerror(errno); }
inline std::string failure_after() { return ": " + failure(); }
inline bool failed_as_port_in_use() { return errno == EADDRINUSE; }
inline bool connect_pending() { return errno == EINPROGRESS; }
inline void no_delay(Handle fd) {
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}
inline std::string failure_of(int code) { return std::strerror(code); }
inline std::string lookup_failure_after(int rc) { return std::string(": ") + gai_strerror(rc); }

}  // namespace gh::system_sockets
