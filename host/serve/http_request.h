// HTTP/1.1 requests as the preview server reads them off a connection: the
// head parsed and held to limits, and the names under which the server is
// its own origin. Plain functions of bytes, so that every case can be tried
// without a socket.
//
// What is refused, with the status of the answer (the connection then
// closes): a head larger than its limit or with more header lines (431); a
// body sent chunked or without a Content-Length where a method carries one
// (411); a Content-Length over the body limit (413), answered before any of
// the body is read; a malformed request line, header, Content-Length, Host or
// percent escape (400); an HTTP version other than 1.0 and 1.1 (505).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gh {

struct HttpLimits {
    size_t head_bytes = 64 * 1024;  // the request line and every header line
    int header_lines = 100;
    size_t body_bytes = 1 << 20;
};

struct HttpHead {
    std::string method;  // "GET", as sent (methods are case-sensitive)
    std::string path;    // percent escapes decoded
    std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    int minor_version = 1;  // HTTP/1.x
    size_t content_length = 0;
    bool keep_alive = true;       // the client keeps the connection for another request
    bool expect_continue = false; // "Expect: 100-continue"
    // The value of the header of that name (lower case); null when absent.
    const std::string* header(std::string_view name) const;
};

enum class HeadState { Incomplete, Complete, Refused };

struct HeadRead {
    HeadState state = HeadState::Incomplete;
    size_t bytes = 0;  // Complete: the head's length, up to and with its blank line
    int status = 0;    // Refused: the answer's status and what is wrong
    std::string message;
};

// Reads the head at the start of `bytes` (a request's first bytes, and
// perhaps more after it). Incomplete while no blank line has come and the
// limits still hold.
HeadRead read_head(std::string_view bytes, const HttpLimits& limits, HttpHead* head);

// The server's own names: 127.0.0.1, localhost, [::1] and the address it
// listens on, each with its port (the port left out only when it is 80).
// Any other Host is refused: a name of another site that resolves to this
// machine is how a page elsewhere would reach the server. A server that
// listens on every address (0.0.0.0, ::) also answers to any address
// written as numbers, which no other site can take as its name.
class OwnOrigin {
  public:
    OwnOrigin(std::string bind_address, int port);
    bool host(std::string_view value) const;    // a Host header
    bool origin(std::string_view value) const;  // an Origin header: "http://" and an own host
  private:
    std::vector<std::string> names_;  // lower case, with ":port"
    bool any_numeric_ = false;
    int port_;
};

// "OK", "Not Found", ...: the reason phrase of each status the server sends.
const char* status_text(int status);

}  // namespace gh
