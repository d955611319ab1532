// Where other devices (a tablet beside the simulator) reach this server,
// for this machine's page (GET /api/devices): the server's address on the
// network it listens on, and its access key when one is asked. Only a
// request from this machine is told: another device would learn the key.
#pragma once

#include <string>

#include "serve/api.h"

namespace gh {

constexpr const char* kDevicesPath = "/api/devices";

struct DeviceAddress {
    std::string address;  // "http://192.168.1.20:8080/"; empty: other devices cannot reach the server
    std::string key;      // the access key; empty when none is asked
    std::string why;      // with no address: why not, and how to open the server to them
};

// "http://ADDRESS:PORT/", an IPv6 address in brackets.
std::string url_for(const std::string& address, int port);

// Where a server listening on `address` (as --bind gives it) at `port`
// is reached from other devices; `outward` is this machine's address on
// its network, for a server that listens on every address.
DeviceAddress device_address(const std::string& address, int port, const std::string& key, const std::string& outward);

// The answer of GET /api/devices: {"reachable", "address", "key"} or
// {"reachable": false, "why"}; 403 to another machine, 405 to another method.
ApiReply devices_reply(const DeviceAddress& where, const ApiRequest& request, bool from_this_machine);

}  // namespace gh
