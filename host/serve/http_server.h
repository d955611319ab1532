// The live preview's server: the session in real time on the caller's thread,
// the page and its API over HTTP on the server's threads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "panel/screen.h"
#include "scenario/flight.h"

namespace gh {

constexpr int kDefaultServePort = 8018;
// Where the server listens unless --bind says otherwise: this machine only.
inline constexpr const char* kDefaultServeAddress = "127.0.0.1";
// A request must arrive whole, head and body, within this many seconds of its
// first byte (the sizes it is held to are HttpLimits, serve/http_request.h).
constexpr int kRequestSeconds = 10;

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
};

// Serves until Ctrl-C; the exit code (1 when the panel does not load or the
// port cannot be had).
int run_preview_server(const ServeConfig& config);


}  // namespace gh
