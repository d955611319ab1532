// The live preview's server: the session in real time on the caller's thread,
// the page and its API over HTTP on the server's threads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "simlink/protocol.h"
#include "panel/screen.h"
#include "scenario/flight.h"

namespace gh {

constexpr int kDefaultServePort = 8018;
// Where the server listens unless --bind says otherwise: this machine only.
inline constexpr const char* kDefaultServeAddress = "127.0.0.1";
// The server's limits, which the reference (gaugehost doc) writes from here
// and docs/panel-host.md states (test_doc_facts holds it to them). A request
// must arrive whole, head and body, within kRequestSeconds of its first byte
// (the sizes it is held to are HttpLimits, serve/http_request.h).
constexpr int kRequestSeconds = 10;
constexpr int kIdleSeconds = 5;          // a connection with no request under way is closed
constexpr int kStallSeconds = 10;        // an answer that its client stops taking is given up
constexpr int kMaxConnections = 128;     // one whose answer waits untaken, else the longest idle, gives way
constexpr int kMaxWaitingRequests = 32;  // GET /api/live waiting at once (one more is answered at once)
constexpr int kMaxStreams = 32;          // GET /api/stream at once (503 past that)
constexpr int kHeartbeatSeconds = 15;    // a heartbeat on a stream while nothing changes

struct ServeConfig {
    std::string panel_path;
    std::vector<std::string> gauge_dirs;
    std::string address = kDefaultServeAddress;
    int port = kDefaultServePort;  // 0: any free port, printed at start
    bool open = false;             // open the page in the browser
    std::optional<ScreenSize> screen;  // the simulator's screen; nullopt: the main panel's size
    std::string replay_path;       // a flight replayed from the start; "" none
    FlightOptions replay_options;
    // The access key of other machines when `address` reaches beyond this
    // one (serve/access_key.h); empty: a random one, printed with the URL.
    std::string key;
    // A simulator to link to ("" none) and the protocol version to ask for.
    std::string sim_host;
    int sim_port = 0;
    uint32_t sim_protocol = simlink::kDefaultProtocol;
};

// Serves until Ctrl-C; the exit code (1 when the panel does not load or the
// port cannot be had).
int run_preview_server(const ServeConfig& config);


}  // namespace gh
