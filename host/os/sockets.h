// TCP and datagram sockets as the preview server uses them. What the systems
// share is in sockets.cpp, written once against the socket calls that
// sockets_posix.h and sockets_win32.h name; each system's own calls are in
// sockets_posix.cpp and sockets_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct sockaddr;

namespace gh {

// TCP sockets as the server uses them: every one non-blocking, connections
// without Nagle's delay (TCP_NODELAY), so that an answer leaves at once.
using Socket = intptr_t;
constexpr Socket kNoSocket = -1;

bool start_sockets(std::string* error);  // Winsock's start; nothing elsewhere

// A listening socket that has the port to itself: a port that another
// socket holds is refused (*in_use set) rather than shared. Port 0: any
// free port; *bound_port is the one taken.
Socket listen_on(const std::string& address, int port, int* bound_port, bool* in_use, std::string* error);
// The next waiting connection, or kNoSocket when there is none;
// *from_this_machine: whether it comes from a loopback address.
Socket accept_connection(Socket listener, bool* from_this_machine);
// Whether an address (numbers, or "localhost") names this machine alone:
// 127.0.0.0/8, ::1.
bool is_loopback_address(const std::string& address);
// Whether a socket address (IPv4 or IPv6) is this machine's alone:
// 127.0.0.0/8, ::1, or a 127 address mapped into IPv6.
bool is_loopback(const sockaddr* address);
// This machine's address on the network (where its traffic to the outside
// leaves from; no packet is sent); empty when it has none.
std::string outward_address();

// A TCP connection to host:port, begun without waiting (non-blocking, no
// Nagle's delay): the socket turns writable when the attempt ends, and
// connection_result says how. kNoSocket with *error when it cannot begin.
Socket start_connection(const std::string& host, int port, std::string* error);
// After the socket turned writable or failed: "" when connected, else why.
std::string connection_result(Socket s);

void close_socket(Socket s);
// No more bytes go out (the peer reads an end of the stream).
void shutdown_sending(Socket s);

constexpr long kWouldBlock = -1, kSocketFailed = -2;
// Bytes read (0: the peer has sent all it will), or kWouldBlock, kSocketFailed.
long receive_some(Socket s, char* buffer, size_t size);
// Bytes sent, or kWouldBlock, kSocketFailed.
long send_some(Socket s, const char* data, size_t size);

struct SocketWatch {
    Socket socket = kNoSocket;
    bool read = false, write = false;     // what to wait for
    bool readable = false, writable = false, failed = false;  // what came
};
// Waits up to timeout_ms for any of the sockets (false: the wait itself failed).
bool wait_for_sockets(std::vector<SocketWatch>& watches, int timeout_ms);

// A socket that another thread can make readable, to end a wait_for_sockets
// early: a datagram socket of 127.0.0.1 that sends to itself.
class SocketWaker {
  public:
    bool open(std::string* error);
    ~SocketWaker();
    Socket socket() const { return socket_; }
    void wake();   // from any thread
    void drain();  // after it was readable
  private:
    Socket socket_ = kNoSocket;
};

}  // namespace gh
