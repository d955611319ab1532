/*
 * Gives the preview server its signals, sockets, random bytes and browser start on POSIX systems.
 * A signal only sets stop_flag, which the server reads through stop_requested(). A connection goes
 * from listen_on to accept_connection, then through receive_some and send_some as wait_for_sockets
 * reports it ready, and ends in close_socket. Sockets are non-blocking, so a call that cannot go
 * on returns kWouldBlock and the caller waits again. SocketWaker adds one socket to that wait,
 * which lets another thread cut it short.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "serve/addresses.h"
#include "serve/platform.h"

extern char** environ;

namespace gh {
namespace {

// Volatile sig_atomic_t is the plain type that a signal handler may write while ordinary code
// reads it.
volatile sig_atomic_t stop_flag = 0;

void on_signal(int) {
    // The second signal ends the program from inside the handler, so it takes _exit, which runs no
    // exit handlers; exit is not allowed here. 130 is the shell's code for Ctrl-C: 128 plus
    // SIGINT's 2.
    if (stop_flag) _exit(130);
    stop_flag = 1;
}

}  // namespace

void install_stop_handler() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    // With the flags left at zero there is no SA_RESTART, so a signal breaks off a waiting call
    // with EINTR. wait_for_sockets turns that into a normal return, and its caller gets to look at
    // stop_requested().
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);  // a page that goes away mid-answer is not an error
}

bool stop_requested() { return stop_flag != 0; }

void release_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}


bool open_in_browser(const std::string& url, std::string* error) {
    pid_t pid = 0;
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    // posix_spawnp returns the error number itself and leaves errno out of it. A true answer means
    // only that xdg-open was started, not that a page came up. No shell reads the URL: it is one
    // argument of its own.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        *error = "cannot start xdg-open: " + std::string(std::strerror(rc));
        return false;
    }
    // Somebody must wait for the child or it stays a zombie; a detached thread does so without
    // holding up the caller.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

namespace {

bool non_blocking(int fd) {
    // The flags are read first so that setting O_NONBLOCK keeps the others.
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

bool start_sockets(std::string*) { return true; }

// Resolves the address, takes the first result and listens there. *bound_port is written only on
// success; on failure *error says why and nothing stays open.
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
        *error = "cannot listen on " + address + ": " + gai_strerror(rc);
        return kNoSocket;
    }
    int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    if (fd < 0) {
        *error = std::string("cannot make a socket: ") + std::strerror(errno);
        freeaddrinfo(found);
        return kNoSocket;
    }
    // SO_REUSEADDR lets a restarted server take its port while old
    // connections linger; unlike SO_REUSEPORT it shares no port that a
    // listener holds.
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The chain stops at the first step that fails, so errno is that step's. It is read before
    // close(), which may overwrite it.
    if (bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, SOMAXCONN) != 0 || !non_blocking(fd)) {
        *in_use = errno == EADDRINUSE;
        *error = std::strerror(errno);
        close(fd);
        freeaddrinfo(found);
        return kNoSocket;
    }
    freeaddrinfo(found);
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    // For port 0 the system chose the port in bind(), so the real one has to be asked for.
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    *bound_port = local.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port)
                                              : ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    return fd;
}

std::string outward_address() {
    // A datagram socket "connected" to an address outside takes the
    // address that traffic would leave from; connecting sends nothing.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return "";
    sockaddr_in outside{};
    outside.sin_family = AF_INET;
    outside.sin_port = htons(9);
    inet_pton(AF_INET, "198.51.100.1", &outside.sin_addr);  // a documentation address
    sockaddr_in local{};
    socklen_t length = sizeof local;
    std::string text;
    char buffer[INET_ADDRSTRLEN] = {};
    // The text stays empty when there is no route out or the local address is unset or loopback;
    // callers get "" for no outward address.
    if (connect(fd, reinterpret_cast<sockaddr*>(&outside), sizeof outside) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_addr.s_addr != 0 &&
        !is_loopback(reinterpret_cast<sockaddr*>(&local)) && inet_ntop(AF_INET, &local.sin_addr, buffer, sizeof buffer))
        text = buffer;
    close(fd);
    return text;
}

bool random_bytes(void* out, size_t size) {
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    auto* bytes = static_cast<unsigned char*>(out);
    size_t got = 0;
    // One read may bring fewer bytes than asked for, so the loop goes on behind those it has. An
    // interrupted read is tried again; an end or another error leaves got short and the answer
    // false.
    while (got < size) {
        ssize_t n = read(fd, bytes + got, size - got);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        got += static_cast<size_t>(n);
    }
    close(fd);
    return got == size;
}

Socket accept_connection(Socket listener, bool* from_this_machine) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    // accept4 sets both flags as the socket is made, with no moment in which it could block or be
    // inherited by a started program. An error gives kNoSocket just as an empty queue does, and
    // *from_this_machine is then left alone.
    int fd = accept4(static_cast<int>(listener), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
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
    // An interrupted call moved no bytes, so it counts as one to repeat after the next wait.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? kWouldBlock : kSocketFailed;
}

long send_some(Socket s, const char* data, size_t size) {
    // MSG_NOSIGNAL turns a closed peer into an error code in place of SIGPIPE. Fewer bytes than
    // size may go out; the caller sends the rest.
    ssize_t n = send(static_cast<int>(s), data, size, MSG_NOSIGNAL);
    if (n >= 0) return static_cast<long>(n);
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? kWouldBlock : kSocketFailed;
}

bool wait_for_sockets(std::vector<SocketWatch>& watches, int timeout_ms) {
    std::vector<pollfd> fds(watches.size());
    for (size_t i = 0; i < watches.size(); ++i) {
        fds[i].fd = static_cast<int>(watches[i].socket);
        fds[i].events = static_cast<short>((watches[i].read ? POLLIN : 0) | (watches[i].write ? POLLOUT : 0));
    }
    int rc = poll(fds.data(), fds.size(), timeout_ms);
    // A signal ends the wait as a success, with the result fields still as the caller passed them.
    if (rc < 0) return errno == EINTR;
    for (size_t i = 0; i < watches.size(); ++i) {
        // A hang-up counts as readable, so the next receive_some finds the end of the stream.
        watches[i].readable = (fds[i].revents & (POLLIN | POLLHUP)) != 0;
        watches[i].writable = (fds[i].revents & POLLOUT) != 0;
        watches[i].failed = (fds[i].revents & (POLLERR | POLLNVAL)) != 0;
    }
    return true;
}

bool SocketWaker::open(std::string* error) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof self;
    // Binding to port 0 takes any free port, getsockname writes it into self, and connecting to
    // self makes each send arrive at this same socket.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&self), &length) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0) {
        *error = std::string("cannot make the server's wake-up socket: ") + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    socket_ = fd;
    return true;
}

SocketWaker::~SocketWaker() { close_socket(socket_); }

// A send that fails because the queue is full loses nothing: the socket is readable already.
void SocketWaker::wake() {
    char byte = 0;
    (void)!send(static_cast<int>(socket_), &byte, 1, MSG_NOSIGNAL);
}

void SocketWaker::drain() {
    char bytes[64];
    // Takes every queued byte, so many wakes cost one round of the server. The loop ends because
    // the socket is non-blocking and recv fails once the queue is empty.
    while (recv(static_cast<int>(socket_), bytes, sizeof bytes, 0) > 0) {
    }
}

}  // namespace gh
