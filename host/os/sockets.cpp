/*
 * Makes the non-blocking TCP sockets that listen or connect outward, tells loopback addresses from
 * others, and wakes a socket wait through a datagram socket connected to itself. System
 * differences go through the `sys` alias. A function that makes a socket hands it over only when
 * every step has worked; otherwise it closes what it opened and puts the reason in *error. An
 * outgoing connection takes two steps: start_connection may return while the connect is still
 * under way, and connection_result later reads how it ended.
 */
#include "os/sockets.h"

// The socket structures and calls are the same on every system; only their
// headers and a few names differ, and the build picks the file that gives
// them (TARVO_OS_SOCKET_CALLS: os/sockets_posix.h, os/sockets_win32.h).
#include TARVO_OS_SOCKET_CALLS

namespace gh {

namespace sys = system_sockets;

bool is_loopback(const sockaddr* address) {
    if (address->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
    if (address->sa_family != AF_INET6) return false;
    const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&a)) return true;
    return IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127;
}

bool is_loopback_address(const std::string& address) {
    // The one name accepted; nothing is looked up, so any other host name fails both parses below
    // and gives false.
    if (address == "localhost") return true;
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    v4.sin_family = AF_INET;
    v6.sin6_family = AF_INET6;
    if (inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) return is_loopback(reinterpret_cast<sockaddr*>(&v4));
    if (inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) return is_loopback(reinterpret_cast<sockaddr*>(&v6));
    return false;
}

Socket listen_on(const std::string& address, int port, int* bound_port, bool* in_use, std::string* error) {
    *in_use = false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    int rc = getaddrinfo(address.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        *error = "cannot listen on " + address + sys::lookup_failure_after(rc);
        return kNoSocket;
    }
    sys::Handle s = sys::open(found->ai_family, found->ai_socktype, found->ai_protocol);
    if (s == sys::kInvalid) {
        *error = "cannot make a socket" + sys::failure_after();
        freeaddrinfo(found);
        return kNoSocket;
    }
    // Comes before bind, where the claim on the port is settled.
    sys::take_port_alone(s);
    // On failure the error is read before the socket is closed, since closing may overwrite the
    // system's last error.
    if (bind(s, found->ai_addr, static_cast<sys::AddressLength>(found->ai_addrlen)) != 0 || listen(s, SOMAXCONN) != 0 ||
        !sys::non_blocking(s)) {
        *in_use = sys::failed_as_port_in_use();
        *error = sys::failure();
        sys::close(s);
        freeaddrinfo(found);
        return kNoSocket;
    }
    freeaddrinfo(found);
    sockaddr_storage local{};
    sys::AddressLength length = sizeof local;
    // With port 0 the system picks a free port at bind; only getsockname tells which. The family
    // then decides which structure holds it.
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
    *bound_port = local.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port)
                                              : ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    return static_cast<Socket>(s);
}

Socket start_connection(const std::string& host, int port, std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    // The name lookup blocks the caller; only the connect after it does not.
    int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        *error = "cannot find " + host + sys::lookup_failure_after(rc);
        return kNoSocket;
    }
    sys::Handle s = sys::open(found->ai_family, found->ai_socktype, found->ai_protocol);
    if (s == sys::kInvalid || !sys::non_blocking(s)) {
        *error = "cannot make a socket" + sys::failure_after();
        if (s != sys::kInvalid) sys::close(s);
        freeaddrinfo(found);
        return kNoSocket;
    }
    sys::no_delay(s);
    rc = connect(s, found->ai_addr, static_cast<sys::AddressLength>(found->ai_addrlen));
    freeaddrinfo(found);
    // A non-blocking connect usually returns before the handshake is done. That pending state is
    // no failure, and the socket is returned with its outcome still open.
    if (rc != 0 && !sys::connect_pending()) {
        *error = "cannot connect to " + host + ":" + service + sys::failure_after();
        sys::close(s);
        return kNoSocket;
    }
    return static_cast<Socket>(s);
}

// Call it once the wait reports the socket writable: while the connect is pending the code is
// still 0, which reads as success. Reading SO_ERROR also clears it, so a second call would not
// repeat the failure.
std::string connection_result(Socket s) {
    int code = 0;
    sys::AddressLength length = sizeof code;
    if (getsockopt(sys::handle(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&code), &length) != 0)
        return sys::failure();
    return code == 0 ? "" : sys::failure_of(code);
}

std::string outward_address() {
    // A datagram socket "connected" to an address outside takes the
    // address that traffic would leave from; connecting sends nothing.
    sys::Handle s = sys::open(AF_INET, SOCK_DGRAM, 0);
    if (s == sys::kInvalid) return "";
    sockaddr_in outside{};
    outside.sin_family = AF_INET;
    outside.sin_port = htons(9);
    inet_pton(AF_INET, "198.51.100.1", &outside.sin_addr);  // a documentation address
    sockaddr_in local{};
    sys::AddressLength length = sizeof local;
    std::string text;
    char buffer[INET_ADDRSTRLEN] = {};
    if (connect(s, reinterpret_cast<sockaddr*>(&outside), sizeof outside) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_addr.s_addr != 0 &&
        !is_loopback(reinterpret_cast<sockaddr*>(&local)) && inet_ntop(AF_INET, &local.sin_addr, buffer, sizeof buffer))
        text = buffer;
    sys::close(s);
    return text;
}

bool SocketWaker::open(std::string* error) {
    sys::Handle s = sys::open(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sys::AddressLength length = sizeof self;
    // The order matters: bind with port 0 gets a free loopback port, getsockname writes it into
    // self, and connect then aims the socket at its own address. Once connected, it takes
    // datagrams from itself alone. drain needs the non-blocking mode set last.
    if (s == sys::kInvalid || bind(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&self), &length) != 0 ||
        connect(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 || !sys::non_blocking(s)) {
        *error = "cannot make the server's wake-up socket" + sys::failure_after();
        if (s != sys::kInvalid) sys::close(s);
        return false;
    }
    socket_ = static_cast<Socket>(s);
    return true;
}

SocketWaker::~SocketWaker() { close_socket(socket_); }

// Sends one byte to the socket itself, which makes it readable and ends a wait on it. The result
// may be ignored: if the buffer is full, unread bytes already keep it readable.
void SocketWaker::wake() {
    char byte = 0;
    (void)!send(sys::handle(socket_), &byte, 1, sys::kSendFlags);
}

void SocketWaker::drain() {
    char bytes[64];
    // Each recv takes one datagram, so any number of wakes is cleared in one go. The loop ends
    // when the empty non-blocking socket returns an error; a blocking one would hang here.
    while (recv(sys::handle(socket_), bytes, sizeof bytes, 0) > 0) {
    }
}

}  // namespace gh
