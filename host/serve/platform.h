// What the preview server needs of the platform, behind one interface:
// platform_posix.cpp and platform_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gh {

// From now on Ctrl-C (and SIGTERM; on Windows also Ctrl-Break and closing
// the console) only asks the server to stop: stop_requested() turns true and
// the server winds down. A second Ctrl-C ends the program at once.
void install_stop_handler();
bool stop_requested();

// Hands memory that the allocator keeps free back to the system: frames of
// megabytes, freed on many threads, would otherwise keep the process large.
void release_free_memory();

// Opens the URL in the user's browser (xdg-open; on Windows the shell).
bool open_in_browser(const std::string& url, std::string* error);

// TCP sockets as the server uses them: every one non-blocking, connections
// without Nagle's delay (TCP_NODELAY), so that an answer leaves at once.
using Socket = intptr_t;
constexpr Socket kNoSocket = -1;

bool start_sockets(std::string* error);  // Winsock's start; nothing elsewhere

// A listening socket that has the port to itself: a port that another
// socket holds is refused (*in_use set) rather than shared. Port 0: any
// free port; *bound_port is the one taken.
Socket listen_on(const std::string& address, int port, int* bound_port, bool* in_use, std::string* error);
// The next waiting connection, or kNoSocket when there is none.
Socket accept_connection(Socket listener);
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
