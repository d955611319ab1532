/*
 * Gives the preview server its console events, sockets, random bytes and browser start on Windows.
 * A console event sets stop_flag, which the server reads through stop_requested(). start_sockets
 * must succeed before any other socket call; then listen_on, accept_connection, receive_some and
 * send_some carry a connection, with wait_for_sockets between them. Sockets travel as the
 * interface's Socket and go through raw() on their way back to Winsock. winsock2.h stands before
 * windows.h, which would otherwise bring in the older winsock.h and its clashing declarations.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <shellapi.h>
#include <ntsecapi.h>

#include <atomic>

#include "serve/addresses.h"
#include "serve/platform.h"

namespace gh {
namespace {

// Atomic because Windows runs the console handler on a thread of its own, beside the server's.
std::atomic<bool> stop_flag{false};

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            // exchange returns the value from before: false for the first event, which only asks
            // for the stop, and true for the second, which ends the process. Setting and testing
            // in one step means that two events at once cannot both pass as the first.
            if (stop_flag.exchange(true)) ExitProcess(130);
            return TRUE;
        default:
            // Other events, such as logging off, go on to the next handler.
            return FALSE;
    }
}

}  // namespace

void install_stop_handler() { SetConsoleCtrlHandler(on_console_event, TRUE); }

bool stop_requested() { return stop_flag.load(); }

void release_free_memory() { HeapCompact(GetProcessHeap(), 0); }


bool open_in_browser(const std::string& url, std::string* error) {
    auto result = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute reports success with a value above 32; anything up to 32 is an error code,
    // which the message carries.
    if (result <= 32) {
        *error = "the shell could not open it (error " + std::to_string(static_cast<long long>(result)) + ")";
        return false;
    }
    return true;
}

namespace {

// SOCKET is unsigned and Socket is signed, of the same width. INVALID_SOCKET, all bits set,
// corresponds to -1, which is kNoSocket.
SOCKET raw(Socket s) { return static_cast<SOCKET>(s); }

bool non_blocking(SOCKET s) {
    u_long on = 1;
    return ioctlsocket(s, FIONBIO, &on) == 0;
}

bool would_block() {
    // Winsock keeps its error per thread and not in errno, so this must be asked right after the
    // call that failed, before another one replaces it.
    int e = WSAGetLastError();
    return e == WSAEWOULDBLOCK || e == WSAEINTR || e == WSAEINPROGRESS;
}

}  // namespace

bool start_sockets(std::string* error) {
    WSADATA data;
    // WSAStartup returns its error directly, since WSAGetLastError cannot be relied on before
    // Winsock has started.
    int rc = WSAStartup(MAKEWORD(2, 2), &data);
    if (rc != 0) {
        *error = "cannot start Winsock (error " + std::to_string(rc) + ")";
        return false;
    }
    return true;
}

// Resolves the address, binds the first result and listens. *bound_port is set only on success;
// each failing path frees what it had taken and returns kNoSocket.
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
        *error = "cannot listen on " + address + " (error " + std::to_string(rc) + ")";
        return kNoSocket;
    }
    SOCKET s = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    if (s == INVALID_SOCKET) {
        *error = "cannot make a socket (error " + std::to_string(WSAGetLastError()) + ")";
        freeaddrinfo(found);
        return kNoSocket;
    }
    // The port is this socket's alone: no other program may bind it while
    // the server listens.
    BOOL yes = TRUE;
    // This has to be set before bind() to count for the port.
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
    if (bind(s, found->ai_addr, static_cast<int>(found->ai_addrlen)) != 0 || listen(s, SOMAXCONN) != 0 ||
        !non_blocking(s)) {
        // Read before closesocket, which may replace it. Winsock answers WSAEACCES as well as
        // WSAEADDRINUSE for a port that another socket holds exclusively, so both set *in_use.
        int e = WSAGetLastError();
        *in_use = e == WSAEADDRINUSE || e == WSAEACCES;
        *error = "error " + std::to_string(e);
        closesocket(s);
        freeaddrinfo(found);
        return kNoSocket;
    }
    freeaddrinfo(found);
    sockaddr_storage local{};
    int length = sizeof local;
    // Asked of the socket because port 0 left the choice to the system.
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
    *bound_port = local.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port)
                                              : ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    return static_cast<Socket>(s);
}

std::string outward_address() {
    // A datagram socket "connected" to an address outside takes the
    // address that traffic would leave from; connecting sends nothing.
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET) return "";
    sockaddr_in outside{};
    outside.sin_family = AF_INET;
    outside.sin_port = htons(9);
    inet_pton(AF_INET, "198.51.100.1", &outside.sin_addr);  // a documentation address
    sockaddr_in local{};
    int length = sizeof local;
    std::string text;
    char buffer[INET_ADDRSTRLEN] = {};
    // Without a route, or with an unset or loopback local address, the text stays empty, which
    // callers take as no outward address.
    if (connect(s, reinterpret_cast<sockaddr*>(&outside), sizeof outside) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_addr.s_addr != 0 &&
        !is_loopback(reinterpret_cast<sockaddr*>(&local)) && inet_ntop(AF_INET, &local.sin_addr, buffer, sizeof buffer))
        text = buffer;
    closesocket(s);
    return text;
}

bool random_bytes(void* out, size_t size) {
    // advapi32's generator (SystemFunction036), which the C runtime's rand_s uses too.
    return RtlGenRandom(out, static_cast<ULONG>(size)) != FALSE;
}

Socket accept_connection(Socket listener, bool* from_this_machine) {
    sockaddr_storage peer{};
    int length = sizeof peer;
    SOCKET s = accept(raw(listener), reinterpret_cast<sockaddr*>(&peer), &length);
    // No waiting connection and a failed accept look the same to the caller, and
    // *from_this_machine is written in neither case.
    if (s == INVALID_SOCKET) return kNoSocket;
    *from_this_machine = is_loopback(reinterpret_cast<sockaddr*>(&peer));
    non_blocking(s);
    BOOL yes = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
    return static_cast<Socket>(s);
}

void close_socket(Socket s) {
    if (s != kNoSocket) closesocket(raw(s));
}

void shutdown_sending(Socket s) { shutdown(raw(s), SD_SEND); }

long receive_some(Socket s, char* buffer, size_t size) {
    // Winsock takes the size as an int. 0 is the peer's end of stream and goes to the caller as it
    // is.
    int n = recv(raw(s), buffer, static_cast<int>(size), 0);
    if (n >= 0) return n;
    return would_block() ? kWouldBlock : kSocketFailed;
}

long send_some(Socket s, const char* data, size_t size) {
    // No flag is needed here, since Windows has no SIGPIPE. The count may be below size, and the
    // rest is the caller's to send again.
    int n = send(raw(s), data, static_cast<int>(size), 0);
    if (n >= 0) return n;
    return would_block() ? kWouldBlock : kSocketFailed;
}

bool wait_for_sockets(std::vector<SocketWatch>& watches, int timeout_ms) {
    std::vector<WSAPOLLFD> fds(watches.size());
    for (size_t i = 0; i < watches.size(); ++i) {
        fds[i].fd = raw(watches[i].socket);
        fds[i].events = static_cast<SHORT>((watches[i].read ? POLLRDNORM : 0) | (watches[i].write ? POLLWRNORM : 0));
        fds[i].revents = 0;
    }
    int rc = WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeout_ms);
    // Unlike poll, this has no interrupted case to let pass: an error here is a failed wait.
    if (rc == SOCKET_ERROR) return false;
    for (size_t i = 0; i < watches.size(); ++i) {
        // A hang-up is reported as readable, so that the next receive_some meets the end of the
        // stream.
        watches[i].readable = (fds[i].revents & (POLLRDNORM | POLLHUP)) != 0;
        watches[i].writable = (fds[i].revents & POLLWRNORM) != 0;
        watches[i].failed = (fds[i].revents & (POLLERR | POLLNVAL)) != 0;
    }
    return true;
}

bool SocketWaker::open(std::string* error) {
    SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof self;
    // bind picks a free port, getsockname fills it into self and connect aims the socket at
    // itself. Non-blocking comes last and as its own call, because socket() has no type flag for
    // it here; without it drain() would never return.
    if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&self), &length) != 0 ||
        connect(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 || !non_blocking(s)) {
        *error = "cannot make the server's wake-up socket (error " + std::to_string(WSAGetLastError()) + ")";
        if (s != INVALID_SOCKET) closesocket(s);
        return false;
    }
    socket_ = static_cast<Socket>(s);
    return true;
}

SocketWaker::~SocketWaker() { close_socket(socket_); }

void SocketWaker::wake() {
    char byte = 0;
    // The result is of no use: if the queue is full, the socket is readable already and the wait
    // ends anyway.
    send(raw(socket_), &byte, 1, 0);
}

void SocketWaker::drain() {
    char bytes[64];
    // Empties the queue of all wakes so far; recv fails when nothing is left, which ends the loop.
    while (recv(raw(socket_), bytes, sizeof bytes, 0) > 0) {
    }
}

}  // namespace gh
