// Socket addresses as the server judges them, on both platforms (the
// platform files take them from their sockets).
#pragma once

struct sockaddr;

namespace gh {

// Whether a socket address (IPv4 or IPv6) is this machine's alone:
// 127.0.0.0/8, ::1, or a 127 address mapped into IPv6.
bool is_loopback(const sockaddr* address);

}  // namespace gh
