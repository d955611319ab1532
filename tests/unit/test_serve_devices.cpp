// The addresses for other devices (GET /api/devices): where a server is
// reached from a tablet, and that only this machine is told them and the key.
#include <gtest/gtest.h>

#include <string>

#include "serve/devices.h"

namespace gh {
namespace {

// A std::string at namespace scope, so it can be joined into the expected bodies and the pointers
// from c_str() stay valid throughout the tests.
const std::string kKey = "Zq3vX8pL2mN7rT4wK9bH6cJ1dF5gY0sA";

ApiRequest get(std::string method = "GET") {
    ApiRequest r;
    r.method = std::move(method);
    r.path = kDevicesPath;
    return r;
}

TEST(ServeDevices, WhereOtherDevicesReachTheServer) {
    struct Case {
        const char* bound;
        const char* outward;
        const char* key;
        std::string body;
    };
    // A server bound to one address reports that address; one bound to a wildcard reports the
    // outward address instead, with brackets around IPv6 so the port stays distinct. With an empty
    // key the body has no "key" field at all.
    const Case cases[] = {
        {"192.168.1.20", "", kKey.c_str(),
         R"({"reachable": true, "address": "http://192.168.1.20:8080/", "key": ")" + kKey + R"("})"},
        {"0.0.0.0", "10.0.0.7", kKey.c_str(),
         R"({"reachable": true, "address": "http://10.0.0.7:8080/", "key": ")" + kKey + R"("})"},
        {"::", "fd00::7", kKey.c_str(), R"({"reachable": true, "address": "http://[fd00::7]:8080/", "key": ")" + kKey + R"("})"},
        {"192.168.1.20", "", "", R"({"reachable": true, "address": "http://192.168.1.20:8080/"})"},
    };
    for (const Case& c : cases) {
        ApiReply reply = devices_reply(device_address(c.bound, 8080, c.key, c.outward), get(), true);
        EXPECT_EQ(reply.status, 200) << c.bound;
        EXPECT_EQ(reply.content(), c.body + "\n") << c.bound;
    }
    // Not reachable: said why, and how to open it.
    for (const char* bound : {"127.0.0.1", "::1", "127.0.0.2", "0.0.0.0"}) {
        // The wildcard is in this list too: with no outward address there is nothing to tell a
        // tablet. The answer is still a 200, as being unreachable is a state and not a failed
        // request.
        ApiReply reply = devices_reply(device_address(bound, 8080, "", ""), get(), true);
        EXPECT_EQ(reply.status, 200) << bound;
        EXPECT_NE(reply.content().find(R"("reachable": false)"), std::string::npos) << reply.content();
        EXPECT_NE(reply.content().find("--bind"), std::string::npos) << reply.content();
    }
}

TEST(ServeDevices, OnlyThisMachineIsToldAndOnlyByGet) {
    // Reachable and with a key, so the 403 below comes from who asks and not from having nothing
    // to tell.
    const DeviceAddress where = device_address("192.168.1.20", 8080, kKey, "");
    ApiReply other = devices_reply(where, get(), false);
    EXPECT_EQ(other.status, 403);
    EXPECT_EQ(other.content().find(kKey), std::string::npos) << other.content();
    // Who asks is checked before the method: a POST from another machine gets 403, and only from
    // this machine 405.
    EXPECT_EQ(devices_reply(where, get("POST"), false).status, 403);
    ApiReply post = devices_reply(where, get("POST"), true);
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(post.allow, "GET");
    ApiRequest query = get();
    query.query.emplace_back("window", "01");
    EXPECT_EQ(devices_reply(where, query, true).status, 400);
}

}  // namespace
}  // namespace gh
