/*
 * Tells whether an address, as a socket gives it or as text, is loopback; the text form is parsed
 * and handed to the socket form.
 */
#include "serve/addresses.h"

// The same socket structures and inet_pton on both: only their headers differ.
#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include "serve/platform.h"

namespace gh {

bool is_loopback(const sockaddr* address) {
    if (address->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
    if (address->sa_family != AF_INET6) return false;
    const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&a)) return true;
    return IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127;
}

// No name is looked up: apart from "localhost", a host name gives false.
bool is_loopback_address(const std::string& address) {
    if (address == "localhost") return true;
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    v4.sin_family = AF_INET;
    v6.sin6_family = AF_INET6;
    if (inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) return is_loopback(reinterpret_cast<sockaddr*>(&v4));
    if (inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) return is_loopback(reinterpret_cast<sockaddr*>(&v6));
    return false;
}

}  // namespace gh
