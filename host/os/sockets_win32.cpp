// Winsock: what sockets.cpp does not share.
#include "os/sockets.h"
#include "os/sockets_win32.h"

namespace gh {
namespace {

namespace sys = system_sockets;

SOCKET raw(Socket s) { return sys::handle(s); }

// Reads the thread's last Winsock error, so it has to be called straight after the call that
// failed, before another Winsock call can replace the code.
bool would_block() {
    int e = WSAGetLastError();
    return e == WSAEWOULDBLOCK || e == WSAEINTR || e == WSAEINPROGRESS;
}

}  // namespace

bool start_sockets(std::string* error) {
    WSADATA data;
    // WSAStartup returns its error code directly; WSAGetLastError cannot be asked while Winsock is
    // not started.
    int rc = WSAStartup(MAKEWORD(2, 2), &data);
    if (rc != 0) {
        *error = "cannot start Winsock (error " + std::to_string(rc) + ")";
        return false;
    }
    return true;
}

Socket accept_connection(Socket listener, bool* from_this_machine) {
    sockaddr_storage peer{};
    int length = sizeof peer;
    SOCKET s = accept(raw(listener), reinterpret_cast<sockaddr*>(&peer), &length);
    // As with an empty queue, a failed accept gives kNoSocket and leaves *from_this_machine
    // unwritten.
    if (s == INVALID_SOCKET) return kNoSocket;
    *from_this_machine = is_loopback(reinterpret_cast<sockaddr*>(&peer));
    // accept takes no flags here, so non-blocking mode needs a call of its own before the socket
    // is handed out.
    sys::non_blocking(s);
    BOOL yes = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
    return static_cast<Socket>(s);
}

void close_socket(Socket s) {
    // kNoSocket is passed over, so a caller may close a socket that was never opened.
    if (s != kNoSocket) closesocket(raw(s));
}

void shutdown_sending(Socket s) { shutdown(raw(s), SD_SEND); }

long receive_some(Socket s, char* buffer, size_t size) {
    int n = recv(raw(s), buffer, static_cast<int>(size), 0);
    // 0 passes through as the end of the stream; only a negative result leads to the error code.
    if (n >= 0) return n;
    return would_block() ? kWouldBlock : kSocketFailed;
}

long send_some(Socket s, const char* data, size_t size) {
    // A non-blocking send may take only part of the data; the count returned tells the caller
    // where to go on.
    int n = send(raw(s), data, static_cast<int>(size), 0);
    if (n >= 0) return n;
    return would_block() ? kWouldBlock : kSocketFailed;
}

bool wait_for_sockets(std::vector<SocketWatch>& watches, int timeout_ms) {
    std::vector<WSAPOLLFD> fds(watches.size());
    for (size_t i = 0; i < watches.size(); ++i) {
        fds[i].fd = raw(watches[i].socket);
        // Only normal data is asked for. POLLERR, POLLHUP and POLLNVAL are reported unasked and
        // are not to be put in events.
        fds[i].events = static_cast<SHORT>((watches[i].read ? POLLRDNORM : 0) | (watches[i].write ? POLLWRNORM : 0));
        fds[i].revents = 0;
    }
    int rc = WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeout_ms);
    if (rc == SOCKET_ERROR) return false;
    for (size_t i = 0; i < watches.size(); ++i) {
        // A peer that hung up makes the socket readable, so the caller's next receive_some finds
        // the remaining bytes or the end of the stream.
        watches[i].readable = (fds[i].revents & (POLLRDNORM | POLLHUP)) != 0;
        watches[i].writable = (fds[i].revents & POLLWRNORM) != 0;
        watches[i].failed = (fds[i].revents & (POLLERR | POLLNVAL)) != 0;
    }
    return true;
}

}  // namespace gh
