// Sockets in WebAssembly: none. The browser gives a page no listening socket
// and the command line for node leaves serving to the native host, so every
// call fails with the same reason and the server never starts.
#include "os/sockets.h"

namespace gh {

namespace {
constexpr const char* kNoSockets = "sockets are not available on this platform (WebAssembly)";
}

bool start_sockets(std::string* error) {
    *error = kNoSockets;
    return false;
}

Socket listen_on(const std::string&, int, int*, bool* in_use, std::string* error) {
    *in_use = false;
    *error = kNoSockets;
    return kNoSocket;
}

Socket accept_connection(Socket, bool* from_this_machine) {
    *from_this_machine = false;
    return kNoSocket;
}

// No socket is ever opened here, so no address is one the host listens on.
bool is_loopback_address(const std::string&) { return false; }

bool is_loopback(const sockaddr*) { return false; }

std::string outward_address() { return ""; }

Socket start_connection(const std::string&, int, std::string* error) {
    *error = kNoSockets;
    return kNoSocket;
}

std::string connection_result(Socket) { return kNoSockets; }

void close_socket(Socket) {}

void shutdown_sending(Socket) {}

long receive_some(Socket, char*, size_t) { return kSocketFailed; }

long send_some(Socket, const char*, size_t) { return kSocketFailed; }

bool wait_for_sockets(std::vector<SocketWatch>&, int) { return false; }

bool SocketWaker::open(std::string* error) {
    *error = kNoSockets;
    return false;
}

SocketWaker::~SocketWaker() {}

void SocketWaker::wake() {}

void SocketWaker::drain() {}

}  // namespace gh
