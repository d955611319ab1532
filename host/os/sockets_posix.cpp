// The sockets of POSIX systems: what sockets.cpp does not share.
#include <poll.h>

#include "os/sockets.h"
#include "os/sockets_posix.h"

namespace gh {

namespace sys = system_sockets;

bool start_sockets(std::string*) { return true; }

Socket accept_connection(Socket listener, bool* from_this_machine) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    // Both flags are set in the accept itself, so there is no moment at which a program started
    // from another thread could inherit the descriptor.
    int fd = accept4(sys::handle(listener), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // Every failure reads as "none waiting", not just an empty queue; *from_this_machine is then
    // left as it was.
    if (fd < 0) return kNoSocket;
    *from_this_machine = is_loopback(reinterpret_cast<sockaddr*>(&peer));
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return fd;
}

void close_socket(Socket s) {
    if (s != kNoSocket) close(static_cast<int>(s));
}

void shutdown_sending(Socket s) { shutdown(static_cast<int>(s), SHUT_WR); }

long receive_some(Socket s, char* buffer, size_t size) {
    ssize_t n = recv(static_cast<int>(s), buffer, size, 0);
    if (n >= 0) return static_cast<long>(n);
    // An interrupted call has moved no bytes, so it counts as kWouldBlock and the connection stays
    // usable.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? kWouldBlock : kSocketFailed;
}

long send_some(Socket s, const char* data, size_t size) {
    // Without MSG_NOSIGNAL a peer that went away would raise SIGPIPE, which ends the process by
    // default. Fewer bytes than size may be taken; the caller keeps the rest.
    ssize_t n = send(static_cast<int>(s), data, size, MSG_NOSIGNAL);
    if (n >= 0) return static_cast<long>(n);
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? kWouldBlock : kSocketFailed;
}

bool wait_for_sockets(std::vector<SocketWatch>& watches, int timeout_ms) {
    std::vector<pollfd> fds(watches.size());
    for (size_t i = 0; i < watches.size(); ++i) {
        // poll skips a negative descriptor, so an entry holding kNoSocket comes back with all
        // three results false.
        fds[i].fd = static_cast<int>(watches[i].socket);
        fds[i].events = static_cast<short>((watches[i].read ? POLLIN : 0) | (watches[i].write ? POLLOUT : 0));
    }
    int rc = poll(fds.data(), fds.size(), timeout_ms);
    // A signal is no failure of the wait: true is returned before any result field is written.
    if (rc < 0) return errno == EINTR;
    for (size_t i = 0; i < watches.size(); ++i) {
        // A hang-up counts as readable, so that the caller reads what is still queued and then
        // gets the 0 that ends the stream.
        watches[i].readable = (fds[i].revents & (POLLIN | POLLHUP)) != 0;
        watches[i].writable = (fds[i].revents & POLLOUT) != 0;
        watches[i].failed = (fds[i].revents & (POLLERR | POLLNVAL)) != 0;
    }
    return true;
}

}  // namespace gh
