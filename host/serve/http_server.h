// The live preview's server: the session in real time on the caller's thread,
// the page and its API over HTTP on the server's threads.
#pragma once

#include <string>
#include <vector>

namespace gh {

constexpr int kDefaultServePort = 8018;

struct ServeConfig {
    std::string panel_path;
    std::vector<std::string> gauge_dirs;
    std::string address = "127.0.0.1";
    int port = kDefaultServePort;  // 0: any free port, printed at start
    bool open = false;             // open the page in the browser
};

// Serves until Ctrl-C; the exit code (1 when the panel does not load or the
// port cannot be had).
int run_preview_server(const ServeConfig& config);


}  // namespace gh
