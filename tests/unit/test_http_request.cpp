// The preview server's reading of HTTP requests: what a head must be, the
// limits that bound it, and the names under which the server is its own
// origin. Without sockets: each case is bytes in, a state and status out.
#include <gtest/gtest.h>

#include <string>

#include "serve/http_request.h"

namespace {

using gh::HeadState;

// Feeds literal request bytes to gh::read_head and literal names to gh::OwnOrigin, then compares
// the answers. read_head returns a state, a byte count and, for a refusal, a status and message;
// it also fills an HttpHead, whose fields the second test inspects. The last test builds an
// OwnOrigin from a bind address and port and asks it about Host values and Origin values. The
// tests share only this Host line, which most requests splice in so that a missing Host is not
// what gets them refused.
const std::string kHost = "Host: 127.0.0.1:8018\r\n";

// One request head with its expected verdict. In Complete and Incomplete rows the status and
// message are only placeholders, 0 and an empty string, and are not compared.
struct HeadCase {
    const char* id;
    std::string bytes;
    HeadState state;
    int status;           // Refused: the answer's status
    const char* message;  // Refused: a piece of what it says
};

// The statuses keep the kinds of refusal apart: 400 for a malformed head, 411 for a body without a
// usable length, 413 for a declared body that is too large, 431 for a head over its limits and 505
// for an HTTP version not served.
TEST(HttpRequest, HeadsAreReadWholeOrRefusedWithTheirStatus) {
    const gh::HttpLimits limits;
    std::string many_lines = "GET / HTTP/1.1\r\n" + kHost;
    // Host plus header_lines X-Lines is already one over: 101 lines with the limit of 100 that the
    // message names. The row using this string sends no blank line, so the refusal must come while
    // the head is still unfinished.
    for (int i = 0; i < limits.header_lines; ++i) many_lines += "X-Line: " + std::to_string(i) + "\r\n";
    // A head of exactly head_bytes, its blank line included.
    const std::string head_start = "GET / HTTP/1.1\r\n" + kHost + "X: ";
    // The 4 is the CR LF ending the X line plus the CR LF of the blank line. head_start is 16 + 22
    // + 3 = 41 bytes, so the filler is head_bytes - 45 and at_limit comes out at exactly
    // head_bytes.
    const size_t filler = limits.head_bytes - head_start.size() - 4;
    const std::string at_limit = head_start + std::string(filler, 'a') + "\r\n\r\n";
    const std::string byte_over = head_start + std::string(filler + 1, 'a') + "\r\n\r\n";
    // Host and then X-Line lines up to exactly header_lines.
    std::string most_lines = "GET / HTTP/1.1\r\n" + kHost;
    for (int i = 1; i < limits.header_lines; ++i) most_lines += "X-Line: " + std::to_string(i) + "\r\n";
    // The body rows carry no body bytes, so Complete speaks for the head alone and the size limit
    // is applied to the declared length: 1048576 is 1024 * 1024 and passes, 1048577 does not. The
    // 20-digit length does not fit in 64 bits and is refused as a bad number with 400, not as a
    // large body with 413. In the control character row the literal is split because \x01b would
    // be read as one hex escape.
    const HeadCase cases[] = {
        // id                     bytes                                                                  state                  status  message
        {"get",                   "GET /api/state HTTP/1.1\r\n" + kHost + "\r\n",                       HeadState::Complete,   0,   ""},
        {"bare LF lines",         "GET / HTTP/1.1\n" + std::string("Host: 127.0.0.1:8018\n\n"),          HeadState::Complete,   0,   ""},
        {"CR LF before it",       "\r\nGET / HTTP/1.1\r\n" + kHost + "\r\n",                            HeadState::Complete,   0,   ""},
        {"no blank line yet",     "GET / HTTP/1.1\r\n" + kHost,                                         HeadState::Incomplete, 0,   ""},
        {"one byte",              "G",                                                                  HeadState::Incomplete, 0,   ""},
        {"head too large",        "GET / HTTP/1.1\r\nX: " + std::string(limits.head_bytes, 'a'),        HeadState::Refused,    431, "larger than 64 KB"},
        {"head at the limit",     at_limit,                                                             HeadState::Complete,   0,   ""},
        {"head a byte over",      byte_over,                                                            HeadState::Refused,    431, "larger than 64 KB"},
        {"most lines",            most_lines + "\r\n",                                                 HeadState::Complete,   0,   ""},
        {"a line over",           most_lines + "X-Last: 1\r\n\r\n",                                   HeadState::Refused,    431, "more than 100 header lines"},
        {"too many lines",        many_lines + "X-Last: 1\r\n",                                         HeadState::Refused,    431, "more than 100 header lines"},
        {"chunked body",          "POST /api/set HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked\r\n\r\n", HeadState::Refused, 411, "Content-Length"},
        {"post without length",   "POST /api/set HTTP/1.1\r\n" + kHost + "\r\n",                        HeadState::Refused,    411, "Content-Length"},
        {"body too large",        "POST /api/set HTTP/1.1\r\n" + kHost + "Content-Length: 1048577\r\n\r\n", HeadState::Refused, 413, "larger than 1024 KB"},
        {"body at the limit",     "POST /api/set HTTP/1.1\r\n" + kHost + "Content-Length: 1048576\r\n\r\n", HeadState::Complete, 0, ""},
        {"length not a number",   "POST /api/set HTTP/1.1\r\n" + kHost + "Content-Length: 12a\r\n\r\n", HeadState::Refused,    400, "Content-Length"},
        {"length negative",       "POST /api/set HTTP/1.1\r\n" + kHost + "Content-Length: -1\r\n\r\n",  HeadState::Refused,    400, "Content-Length"},
        {"length huge",           "POST /api/set HTTP/1.1\r\n" + kHost + "Content-Length: 99999999999999999999\r\n\r\n", HeadState::Refused, 400, "Content-Length"},
        {"two lengths",           "POST /api/set HTTP/1.1\r\n" + kHost + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n", HeadState::Refused, 400, "two Content-Lengths"},
        {"no host",               "GET / HTTP/1.1\r\n\r\n",                                             HeadState::Refused,    400, "no Host"},
        {"two hosts",             "GET / HTTP/1.1\r\n" + kHost + kHost + "\r\n",                        HeadState::Refused,    400, "more than one Host"},
        {"http/2",                "GET / HTTP/2.0\r\n" + kHost + "\r\n",                                HeadState::Refused,    505, "HTTP/1.1"},
        {"not http",              "GET / FTP/1.1\r\n" + kHost + "\r\n",                                 HeadState::Refused,    400, "METHOD PATH"},
        {"two spaces",            "GET  / HTTP/1.1\r\n" + kHost + "\r\n",                               HeadState::Refused,    400, "METHOD PATH"},
        {"absolute target",       "GET http://evil.com/ HTTP/1.1\r\n" + kHost + "\r\n",                 HeadState::Refused,    400, "must be a path"},
        {"broken escape",         "GET /api/%zz HTTP/1.1\r\n" + kHost + "\r\n",                         HeadState::Refused,    400, "percent escape"},
        {"NUL escape",            "GET /api/%00 HTTP/1.1\r\n" + kHost + "\r\n",                         HeadState::Refused,    400, "percent escape"},
        {"folded header",         "GET / HTTP/1.1\r\n" + kHost + " folded\r\n\r\n",                     HeadState::Refused,    400, "folded"},
        {"space before colon",    "GET / HTTP/1.1\r\n" + kHost + "X-A : 1\r\n\r\n",                     HeadState::Refused,    400, "NAME: VALUE"},
        {"control in value",      "GET / HTTP/1.1\r\n" + kHost + "X-A: a\x01" "b\r\n\r\n",              HeadState::Refused,    400, "control character"},
    };
    for (const HeadCase& c : cases) {
        SCOPED_TRACE(c.id);
        // A new head for each row, so nothing read from one request can carry over into the next.
        gh::HttpHead head;
        gh::HeadRead r = gh::read_head(c.bytes, limits, &head);
        EXPECT_EQ(r.state, c.state);
        if (c.state == HeadState::Refused) {
            EXPECT_EQ(r.status, c.status);
            // Only a piece of the message is looked for, so its wording can change around that
            // piece; the full text is printed when the piece is missing.
            EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
        }
    }
}

TEST(HttpRequest, AHeadGivesItsPathQueryAndWhatFollowsIt) {
    // Packs several decoding rules into one target: %6C is the letter l, so the path becomes
    // /api/live; + and %20 both become spaces in the query; flag has no equals sign and gets an
    // empty value. The odd case of hOsT checks that header("host") finds a name however it was
    // written.
    const std::string first = "GET /api/%6Cive?since=12&a+b=c%20d&flag HTTP/1.1\r\nhOsT: 127.0.0.1:8018\r\n\r\n";
    // The JSON text is 11 characters and the newline makes 12, matching Content-Length.
    const std::string second = "POST /api/pause HTTP/1.0\r\n" + kHost + "Content-Length: 12\r\n\r\n{\"on\":true}\n";
    gh::HttpHead head;
    // Both requests arrive in one buffer. The byte count must stop after the first blank line,
    // since a caller uses it to find where the next request starts.
    gh::HeadRead r = gh::read_head(first + second, gh::HttpLimits(), &head);
    ASSERT_EQ(r.state, HeadState::Complete);
    EXPECT_EQ(r.bytes, first.size());  // the request sent after it stays for the next read
    EXPECT_EQ(head.method, "GET");
    EXPECT_EQ(head.path, "/api/live");
    using Query = std::vector<std::pair<std::string, std::string>>;
    // Pairs are compared in the order they were sent, after names and values are decoded.
    EXPECT_EQ(head.query, (Query{{"since", "12"}, {"a b", "c d"}, {"flag", ""}}));
    ASSERT_NE(head.header("host"), nullptr);
    EXPECT_EQ(*head.header("host"), "127.0.0.1:8018");
    EXPECT_TRUE(head.keep_alive);

    // Reads into the head that still holds the first request, so keep_alive has to change from
    // true to false here.
    r = gh::read_head(second, gh::HttpLimits(), &head);
    ASSERT_EQ(r.state, HeadState::Complete);
    EXPECT_EQ(head.content_length, 12u);
    EXPECT_EQ(head.minor_version, 0);
    EXPECT_FALSE(head.keep_alive);  // HTTP/1.0 closes unless it asks otherwise

    // HTTP/1.1 stays open by default, so it is the Connection header that closes this one, and its
    // value is matched without regard to case.
    r = gh::read_head("GET / HTTP/1.1\r\n" + kHost + "Connection: Close\r\nExpect: 100-continue\r\n\r\n", gh::HttpLimits(), &head);
    ASSERT_EQ(r.state, HeadState::Complete);
    EXPECT_FALSE(head.keep_alive);
    EXPECT_TRUE(head.expect_continue);
}

// Host values are compared as whole names with their port, so a name that merely begins with
// localhost is foreign.
TEST(HttpRequest, OnlyTheServersOwnNamesAreItsOrigin) {
    struct Case {
        const char* bind;
        int port;
        const char* host;
        bool own;
    };
    const Case cases[] = {
        {"127.0.0.1", 8018, "127.0.0.1:8018", true},
        {"127.0.0.1", 8018, "localhost:8018", true},
        {"127.0.0.1", 8018, "LocalHost:8018", true},
        {"127.0.0.1", 8018, "[::1]:8018", true},
        {"127.0.0.1", 8018, "127.0.0.1", false},          // the port left out: 80
        {"127.0.0.1", 8018, "127.0.0.1:8019", false},
        {"127.0.0.1", 8018, "evil.example:8018", false},  // a name made to point here
        {"127.0.0.1", 8018, "localhost.evil.example:8018", false},
        {"127.0.0.1", 8018, "127.0.0.2:8018", false},
        {"127.0.0.1", 8018, "", false},
        {"127.0.0.1", 80, "localhost", true},
        {"127.0.0.1", 80, "localhost:80", true},
        {"192.168.1.5", 8018, "192.168.1.5:8018", true},  // --bind
        {"192.168.1.5", 8018, "10.0.0.1:8018", false},
        {"::1", 8018, "[::1]:8018", true},
        {"0.0.0.0", 8018, "10.0.0.1:8018", true},         // every address: any written as numbers
        {"0.0.0.0", 8018, "[fe80::1]:8018", true},
        {"0.0.0.0", 8018, "10.0.0.1:8019", false},
        {"0.0.0.0", 8018, "10.0.0.256:8018", false},
        {"0.0.0.0", 8018, "evil.example:8018", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bind) + " " + std::to_string(c.port) + " " + c.host);
        gh::OwnOrigin own(c.bind, c.port);
        EXPECT_EQ(own.host(c.host), c.own);
        EXPECT_EQ(own.origin(std::string("http://") + c.host), c.own && c.host[0]);
    }
    gh::OwnOrigin own("127.0.0.1", 8018);
    // An origin is exactly scheme, host and port. These fail in turn for being the opaque origin
    // browsers send as null, for the wrong scheme, for a trailing slash, for having no scheme and
    // for having no host.
    for (const char* origin : {"null", "https://127.0.0.1:8018", "http://127.0.0.1:8018/", "127.0.0.1:8018", "http://"})
        EXPECT_FALSE(own.origin(origin)) << origin;
}

}  // namespace
