// The live preview's HTTP API as plain functions of a session: a request's
// method, path, query and body in; status, content type and body out. Bodies
// are JSON both ways (POST bodies as application/json); an answer that is not
// 200 is {"error": "what is wrong"}: 400 for a body that is not JSON, an
// unknown field, a missing one, a value of the wrong type or out of range;
// 404 for an unknown path, 405 for a known path with another method, 415 for
// a POST body of another type, 409 for what the session's state does not
// allow now (a recording before one is made, a seek without a flight), 503
// while no panel is loaded.
//
// The routes are the rows of api_routes(), each with what it takes and does;
// `gaugehost serve --help` prints them.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "serve/session.h"

namespace gh {

struct ApiRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // "/api/state"
    std::vector<std::pair<std::string, std::string>> query;
    std::string content_type;
    std::string body;
};

struct ApiReply {
    int status = 200;
    std::string content_type = "application/json";
    std::string body;
    // A large body (the page, the screen, the recording) held once however
    // many answers carry it: when set, it is the body, and `body` is empty.
    std::shared_ptr<const std::string> shared_body;
    const std::string& content() const { return shared_body ? *shared_body : body; }
    std::string allow;  // the methods of the path, on a 405
    // GET /api/stream: the answer does not end; the server sends the view's
    // events after `body` (serve/stream.h) for as long as the page stays.
    bool stream = false;
    int stream_view = -1;
};

struct ApiRoute {
    const char* method;
    const char* path;
    const char* takes;    // the body or query it takes, as the user writes it
    std::string summary;
    ApiReply (*run)(Session& session, const ApiRequest& request);
    bool waits_for_change = false;  // the server holds it until revision > since
};

const std::vector<ApiRoute>& api_routes();

// The longest a route that waits holds its request.
constexpr int kLongestWaitSeconds = 25;
// The editor's routes (serve/edit_api.cpp), the last rows of api_routes().
const std::vector<ApiRoute>& edit_routes();

// Answers in the API's form: a JSON body with its status, or {"error": message}.
ApiReply json_reply(const Json& j, int status = 200);
ApiReply error_reply(int status, const std::string& message);
// GET routes take no query but the ones they name: false with the 400 in *reply.
bool query_ok(const ApiRequest& request, std::initializer_list<const char*> names, ApiReply* reply);

// The routes as `serve --help` lists them: per route its method, path and
// what it takes, then its summary, in lines of at most 80 columns.
std::string api_routes_help();

// Finds the route and runs it; 404, 405 and 415 as above.
ApiReply handle_api(Session& session, const ApiRequest& request);

// The `since` of a route that waits: 0 when absent, false when malformed
// (the route itself then answers 400).
bool wait_since(const ApiRequest& request, uint64_t* since);

// A message as GET /api/messages gives it: one line (control characters
// become spaces), each 'quoted' field of more than kMostQuotedChars cut
// there with "…", and the whole cut at kMostMessageChars; never inside a
// UTF-8 character.
constexpr size_t kMostQuotedChars = 120;
constexpr size_t kMostMessageChars = 1000;
std::string clipped_message(const std::string& message);

// The page, as built into the program (held once, for every answer).
const std::string& preview_page();
const std::shared_ptr<const std::string>& preview_page_body();

}  // namespace gh
