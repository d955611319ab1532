/*
 * Turns the server's bind address into one that another device can open, or a reason why none can,
 * and answers the page's request with that result as JSON; an empty address is the mark of "not
 * reachable" throughout.
 */
#include "serve/devices.h"

#include "os/sockets.h"

namespace gh {

// A colon occurs in IPv6 addresses but not in IPv4 ones; without brackets its colons would run
// into the one before the port.
std::string url_for(const std::string& address, int port) {
    bool v6 = address.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
}

DeviceAddress device_address(const std::string& address, int port, const std::string& key, const std::string& outward) {
    DeviceAddress where;
    if (is_loopback_address(address)) {
        where.why = "the server listens only on this machine (" + address +
                    "): other devices cannot reach it; start it with --bind 0.0.0.0 (every address) or --bind "
                    "with this machine's address on the network, and open the address it prints";
        return where;
    }
    // A wildcard tells the server where to listen but is no destination, so the outward address
    // must take its place in the URL.
    const bool wildcard = address == "0.0.0.0" || address == "::";
    if (wildcard && outward.empty()) {
        where.why = "the server listens on every address, but this machine's address on the network was not found: "
                    "start it with --bind and that address";
        return where;
    }
    where.address = url_for(wildcard ? outward : address, port);
    where.key = key;
    return where;
}

ApiReply devices_reply(const DeviceAddress& where, const ApiRequest& request, bool from_this_machine) {
    // Checked before method and query, so another machine gets 403 whatever it sends.
    if (!from_this_machine)
        return error_reply(403, "only this machine's page is told the addresses for other devices");
    if (request.method != "GET") {
        ApiReply reply = error_reply(405, "GET " + std::string(kDevicesPath) + " only");
        reply.allow = "GET";
        return reply;
    }
    ApiReply reply;
    if (!query_ok(request, {}, &reply)) return reply;
    Json j = Json::object();
    j.set("reachable", !where.address.empty());
    if (where.address.empty()) {
        j.set("why", where.why);
    } else {
        j.set("address", where.address);
        if (!where.key.empty()) j.set("key", where.key);
    }
    return json_reply(j);
}

}  // namespace gh
