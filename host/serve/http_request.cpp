/*
 * Reads the head of an HTTP request from a buffer and decides whether a Host or Origin value names
 * this server. read_head() first finds the empty line that ends the head, then checks the request
 * line, the target, the header lines and last the headers that decide the body's length and the
 * connection's life. It is called on the bytes gathered so far and answers incomplete, complete or
 * refused, the last with a status and a message. OwnOrigin builds its accepted names once and
 * compares against them afterwards.
 */
#include "serve/http_request.h"

#include "base/name_match.h"

namespace gh {
namespace {

bool is_token_char(char c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// An empty string is no token, so a header line that starts with a colon fails. A space is no
// token character either, so "Host : x" fails too.
bool is_token(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!is_token_char(c)) return false;
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent escapes (and in a query '+' for a space) decoded; false for a
// broken escape or a NUL.
bool decode(std::string_view in, bool plus_is_space, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%') {
            // Both digits must lie inside the input: "%4" has size 2 and 0 + 2 >= 2 refuses it,
            // while "%41" has size 3 and gives 4 * 16 + 1 = 65, the letter A.
            if (i + 2 >= in.size()) return false;
            int hi = hex_value(in[i + 1]), lo = hex_value(in[i + 2]);
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
            out->push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plus_is_space) {
            out->push_back(' ');
        } else {
            out->push_back(c);
        }
    }
    return true;
}

HeadRead refuse(int status, std::string message) {
    HeadRead r;
    r.state = HeadState::Refused;
    r.status = status;
    r.message = std::move(message);
    return r;
}

// Looks for a word in a comma-separated header value. Only the list's items are lowered, so token
// must be given in lower case.
bool has_token(std::string_view list, std::string_view token) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string_view item = trim(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (ascii_lower(std::string(item)) == token) return true;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return false;
}

bool is_ipv4(std::string_view s) {
    int parts = 0;
    size_t start = 0;
    for (;;) {
        size_t dot = s.find('.', start);
        std::string_view part = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // At most three digits keep value at 999 or less, so the sum below can't overflow before
        // it is compared with 255.
        if (part.empty() || part.size() > 3) return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

// Tests the outer shape only: brackets, at least one colon, and otherwise hex digits and dots. The
// grouping of the digits is not checked.
bool is_bracketed_ipv6(std::string_view s) {
    if (s.size() < 4 || s.front() != '[' || s.back() != ']') return false;
    bool colon = false;
    for (char c : s.substr(1, s.size() - 2)) {
        if (c == ':') colon = true;
        else if (hex_value(c) < 0 && c != '.') return false;
    }
    return colon;
}

}  // namespace

// Names are stored in lower case by read_head(), so ask in lower case. When a header is repeated,
// the first one is returned.
const std::string* HttpHead::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (key == name) return &value;
    return nullptr;
}

// Returns a default HeadRead while the head's end has not arrived, and *head is untouched until it
// has. After a refusal *head may be partly filled. The lines are views into bytes, but what goes
// into *head is copied.
HeadRead read_head(std::string_view bytes, const HttpLimits& limits, HttpHead* head) {
    // Empty lines before a request are skipped (a client may send CR LF after a body).
    size_t start = 0;
    while (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n')) ++start;
    // The head's lines, each ended by LF (CR LF or a bare LF), up to an empty one.
    std::vector<std::string_view> lines;
    size_t at = start, end = std::string_view::npos;
    while (at < bytes.size()) {
        size_t lf = bytes.find('\n', at);
        // The size is counted from the first byte after the skipped empty lines up to and
        // including this LF. Leaving the loop here keeps end unset, so an oversized head meets the
        // 431 below and a merely unfinished one gets the default answer.
        if (lf == std::string_view::npos || lf + 1 - start > limits.head_bytes) break;
        std::string_view line = bytes.substr(at, lf - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at = lf + 1;
        if (line.empty()) {
            end = at;
            break;
        }
        lines.push_back(line);
        // The extra one is the request line: with a limit of 100 headers, the 102nd line is
        // refused.
        if (static_cast<int>(lines.size()) > limits.header_lines + 1)
            return refuse(431, "the request has more than " + std::to_string(limits.header_lines) + " header lines");
    }
    if (end == std::string_view::npos) {
        if (bytes.size() - start > limits.head_bytes)
            return refuse(431, "the request's head is larger than " + std::to_string(limits.head_bytes / 1024) + " KB");
        return {};
    }

    *head = HttpHead();
    // The request line: METHOD SP TARGET SP HTTP/1.x
    std::string_view line = lines[0];
    // There is at least one line here and it isn't empty, because leading CR and LF were skipped.
    // Exactly two spaces must split it: in "GET /a HTTP/1.1" they are at 3 and 6, and a third one
    // is refused.
    size_t sp1 = line.find(' '), sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
        return refuse(400, "the request line is not METHOD PATH HTTP/1.1");
    std::string_view method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1),
                     version = line.substr(sp2 + 1);
    if (!is_token(method)) return refuse(400, "the request line is not METHOD PATH HTTP/1.1");
    // The fixed places are those of "HTTP/1.1": the major digit at 5, the dot at 6, the minor
    // digit at 7. A malformed version gets 400, while a well-formed one that isn't spoken, such as
    // HTTP/2.0, gets 505 below.
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' || version[5] < '0' ||
        version[5] > '9' || version[7] < '0' || version[7] > '9')
        return refuse(400, "the request line is not METHOD PATH HTTP/1.1");
    if (version[5] != '1' || (version[7] != '0' && version[7] != '1'))
        return refuse(505, "this server speaks HTTP/1.1 (and 1.0), not " + std::string(version));
    head->method = std::string(method);
    head->minor_version = version[7] - '0';
    if (target.empty() || target.front() != '/') return refuse(400, "the request's target must be a path (/...)");
    for (char c : target)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return refuse(400, "the request's path has a control character");
    // The target is cut at '?' before anything is decoded, so an escaped %3F stays in the path:
    // "/a%3Fb?x=1" has the path "/a?b" and the query x = 1. Without a '?', substr() takes the
    // whole target.
    size_t question = target.find('?');
    if (!decode(target.substr(0, question), false, &head->path))
        return refuse(400, "the request's path has a broken percent escape");
    if (question != std::string_view::npos) {
        // Items are cut at '&' and '=' before decoding, so an escaped separator stays part of its
        // key or value. "a=1&&b" gives a = "1" and b = "", the empty item between being skipped.
        // Repeated keys are all kept, in order.
        std::string_view query = target.substr(question + 1);
        size_t from = 0;
        while (from <= query.size()) {
            size_t amp = query.find('&', from);
            std::string_view item = query.substr(from, amp == std::string_view::npos ? std::string_view::npos : amp - from);
            if (!item.empty()) {
                size_t eq = item.find('=');
                std::string key, value;
                if (!decode(item.substr(0, eq), true, &key) ||
                    (eq != std::string_view::npos && !decode(item.substr(eq + 1), true, &value)))
                    return refuse(400, "the request's query has a broken percent escape");
                head->query.push_back({key, value});
            }
            if (amp == std::string_view::npos) break;
            from = amp + 1;
        }
    }

    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view h = lines[i];
        // front() is valid because an empty line would have ended the head and is never stored.
        if (h.front() == ' ' || h.front() == '\t') return refuse(400, "a header line is folded onto the next");
        size_t colon = h.find(':');
        if (colon == std::string_view::npos || !is_token(h.substr(0, colon)))
            return refuse(400, "a header line is not NAME: VALUE");
        std::string_view value = trim(h.substr(colon + 1));
        for (char c : value)
            if ((static_cast<unsigned char>(c) < ' ' && c != '\t') || c == 0x7F)
                return refuse(400, "a header's value has a control character");
        // Header names are lowered here once; the comparisons below and HttpHead::header() count
        // on it.
        head->headers.push_back({ascii_lower(std::string(h.substr(0, colon))), std::string(value)});
    }

    int hosts = 0;
    bool has_length = false;
    for (const auto& [name, value] : head->headers) {
        if (name == "host") ++hosts;
        // Refused whatever its value is, which leaves Content-Length as the only measure of where
        // the body ends.
        if (name == "transfer-encoding")
            return refuse(411, "send the body with a Content-Length (this server takes no chunked bodies)");
        if (name == "content-length") {
            size_t n = 0;
            // Eighteen digits stay below 10^18, which a 64-bit size_t holds, so the sum below
            // can't wrap around and slip under the body limit.
            if (value.empty() || value.size() > 18) return refuse(400, "the Content-Length is not a number of bytes");
            for (char c : value) {
                if (c < '0' || c > '9') return refuse(400, "the Content-Length is not a number of bytes");
                n = n * 10 + static_cast<size_t>(c - '0');
            }
            // A repeated Content-Length passes when it gives the same number; two different ones
            // would leave the body's end in doubt.
            if (has_length && n != head->content_length) return refuse(400, "the request has two Content-Lengths");
            head->content_length = n;
            has_length = true;
        }
        if (name == "connection") {
            if (has_token(value, "close")) head->keep_alive = false;
            // HTTP/1.0 closes after a reply unless the client asks for keep-alive, so the word
            // must be there for that version. The case of no Connection header at all is handled
            // after the loop.
            if (head->minor_version == 0 && !has_token(value, "keep-alive")) head->keep_alive = false;
        }
        if (name == "expect" && has_token(value, "100-continue")) head->expect_continue = true;
    }
    if (head->minor_version == 0 && !head->header("connection")) head->keep_alive = false;
    // Only the number of Host headers is checked here; OwnOrigin::host() is what compares the
    // value.
    if (hosts == 0) return refuse(400, "the request has no Host header");
    if (hosts > 1) return refuse(400, "the request has more than one Host header");
    // Other methods may come without a length, and content_length then keeps its initial value.
    if (!has_length && (head->method == "POST" || head->method == "PUT" || head->method == "PATCH"))
        return refuse(411, "send the body with a Content-Length");
    if (head->content_length > limits.body_bytes)
        return refuse(413, "the body is larger than " + std::to_string(limits.body_bytes / 1024) + " KB");

    HeadRead r;
    r.state = HeadState::Complete;
    // Counted from the start of the buffer, skipped empty lines included, so the body begins at
    // this offset.
    r.bytes = end;
    return r;
}

OwnOrigin::OwnOrigin(std::string bind_address, int port) : port_(port) {
    bind_address = ascii_lower(bind_address);
    // Bound to every interface, the server has no single address to list, so host() then takes any
    // numeric address. Names are still limited to those in names_.
    any_numeric_ = bind_address.empty() || bind_address == "0.0.0.0" || bind_address == "::";
    std::vector<std::string> hosts = {"127.0.0.1", "localhost", "[::1]"};
    if (!any_numeric_)
        hosts.push_back(bind_address.find(':') != std::string::npos ? "[" + bind_address + "]" : bind_address);
    // An IPv6 address was put in brackets above so that its own colons stay apart from the port's.
    // On port 80 the bare host is listed too, since clients leave out the default port.
    for (const std::string& h : hosts) {
        names_.push_back(h + ":" + std::to_string(port));
        if (port == 80) names_.push_back(h);
    }
}

bool OwnOrigin::host(std::string_view value) const {
    std::string lower = ascii_lower(std::string(value));
    for (const std::string& n : names_)
        if (lower == n) return true;
    if (!any_numeric_) return false;
    // Any numeric address, with the server's port.
    std::string address = lower, suffix = ":" + std::to_string(port_);
    // For port 8080 the suffix ":8080" is cut off and the rest must be a numeric address. A value
    // without the suffix is refused unless the port is 80.
    if (address.size() > suffix.size() && address.compare(address.size() - suffix.size(), suffix.size(), suffix) == 0)
        address.resize(address.size() - suffix.size());
    else if (port_ != 80)
        return false;
    return is_ipv4(address) || is_bracketed_ipv6(address);
}

// The scheme must be http, in any letter case, and the rest must pass host() as a whole. An https
// origin, the word "null" and a value with a trailing slash are therefore refused.
bool OwnOrigin::origin(std::string_view value) const {
    constexpr std::string_view scheme = "http://";
    if (value.size() <= scheme.size() || ascii_lower(std::string(value.substr(0, scheme.size()))) != scheme) return false;
    return host(value.substr(scheme.size()));
}

// Any status without a row gives "Unknown", so a new status used in refuse() wants a row here as
// well.
const char* status_text(int status) {
    struct Row {
        int status;
        const char* text;
    };
    static constexpr Row rows[] = {
        {100, "Continue"},
        {200, "OK"},
        {400, "Bad Request"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {411, "Length Required"},
        {413, "Content Too Large"},
        {415, "Unsupported Media Type"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {503, "Service Unavailable"},
        {505, "HTTP Version Not Supported"},
    };
    for (const Row& r : rows)
        if (r.status == status) return r.text;
    return "Unknown";
}

}  // namespace gh
