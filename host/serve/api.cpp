/*
 * Turns one HTTP request into one reply against a Session. handle_api looks the request up by path
 * and method in the api_routes table and runs that route's handler. A GET handler checks the query
 * names and reads from the session; a POST handler reads its JSON through Body, and only when Body
 * found nothing wrong does it change the session and answer through done. Refusals made here are
 * JSON objects with an `error` text, under a status that tells a bad request (400) from a state
 * that does not allow it (409, 503). The table also feeds the help text, so a route and its
 * description stand in one place.
 */
#include "serve/api.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "base/geometry.h"
#include "base/numbers.h"
#include "base/wrap.h"
#include "panel/panel_file.h"
#include "serve/devices.h"
#include "sim/sim_state.h"
#include "describe/host_numbers.h"
#include "serve/json_body.h"

namespace gh {

// The array is declared without a bound, so sizeof cannot give its length here; the size has to
// come with it as a second symbol.
extern const unsigned char kPreviewPage[];
extern const unsigned long kPreviewPageSize;

// The content type stays at ApiReply's own default. Handlers that send a page, a picture, plain
// text or a stream set theirs themselves.
ApiReply json_reply(const Json& j, int status) {
    ApiReply r;
    r.status = status;
    r.body = j.dump(-1) + "\n";
    return r;
}

// The text stands under `error`, the same field no_panel uses, so a client can read either refusal
// in the same way.
ApiReply error_reply(int status, const std::string& message) {
    Json j = Json::object();
    j.set("error", message);
    return json_reply(j, status);
}

namespace {

// A POST's answer carries the revision that shows its change, so that the
// page can tell an older picture of the state from a newer one.
ApiReply done(const Session& session, Json j) {
    // Read only now, after the handler has made its change; a revision taken before the change
    // would name the older state. `j` is a copy, so the handler's own object is left as it was.
    j.set("revision", session.revision());
    return json_reply(j);
}

// The answer of the routes that need a panel while none is loaded: 503, as the path and the
// request are in order and only the state is not. The session's messages go along so that the
// client has more to show than the bare error.
ApiReply no_panel(const Session& session) {
    Json j = Json::object();
    j.set("error", "no panel is loaded");
    Json messages = Json::array();
    for (const std::string& m : session.messages()) messages.push(m);
    j.set("messages", messages);
    return json_reply(j, 503);
}

std::string number_text(double v) { return format_double(v); }

// A POST body: one JSON object whose fields are the route's, each read once
// with its type and range. The first thing wrong is the answer.
class Body {
  public:
    // Leaves either a JSON object that holds known fields only, or an error. A constructor cannot
    // return the failure, so it stays in error_, and the handler may go on calling the readers:
    // they do nothing once it is set.
    Body(const ApiRequest& request, std::initializer_list<const char*> fields) : fields_(fields) {
        std::string why;
        switch (read_json_text(request.body, &json_, &why)) {
            case JsonRead::Ok: break;
            case JsonRead::NotJson: fail("the body is not JSON: " + why); return;
            case JsonRead::Refused: fail("the body is refused: " + why); return;
        }
        if (!json_.is_object()) {
            fail("the body must be a JSON object with the fields " + field_list());
            return;
        }
        // An unknown field is refused, not skipped. Otherwise a misspelled optional field, say
        // `windw` in a pointer request, would silently fall back to its default.
        for (auto it = json_.begin(); it != json_.end(); ++it) {
            bool known = false;
            for (const char* f : fields_) known = known || it.key() == f;
            if (!known) {
                fail("unknown field '" + clipped(it.key()) + "' (this request takes " + field_list() + ")");
                return;
            }
        }
    }

    // An empty error_ means that nothing went wrong, so fail must never be given an empty message.
    bool ok() const { return error_.empty(); }
    ApiReply error() const { return error_reply(400, error_); }

    // Also false once something has failed. A handler then takes its default for the optional
    // field, which does no harm, because the handler returns the first error before it uses any
    // value.
    bool has(const char* name) const { return ok() && json_.contains(name); }

    // Gives 0 on each failure, which may also be a valid value. Only ok() tells the two apart, so
    // a handler must ask it before it uses what it has read.
    long long integer(const char* name, long long low, long long high) {
        const nlohmann::json* v = field(name);
        if (!v) return 0;
        // This goes by the stored type, not the value: a number held as floating point is refused
        // even when it is whole.
        if (!v->is_number_integer()) {
            fail("'" + std::string(name) + "' must be a whole number, got " + quoted_value(*v));
            return 0;
        }
        // An unsigned value above the largest long long would change its sign in the conversion,
        // so it is replaced by high + 1, which the range test below refuses. With high =
        // 4294967295, a body value of 9223372036854775808 becomes 4294967296 and fails, while the
        // message still quotes the value as sent. `high` must therefore stay below the largest
        // long long.
        long long n = v->is_number_unsigned() && v->get<unsigned long long>() > 0x7FFFFFFFFFFFFFFFull
                          ? high + 1
                          : v->get<long long>();
        if (n < low || n > high) {
            fail("'" + std::string(name) + "' must be from " + std::to_string(low) + " to " + std::to_string(high) +
                 ", got " + quoted_value(*v));
            return 0;
        }
        return n;
    }

    double number(const char* name, double low, double high) {
        const nlohmann::json* v = field(name);
        if (!v) return 0;
        // Whole numbers pass here as well; get<double> converts them.
        if (!v->is_number()) {
            fail("'" + std::string(name) + "' must be a number, got " + quoted_value(*v));
            return 0;
        }
        double d = v->get<double>();
        // Written as a negated "inside" test so that a NaN, for which each comparison is false, is
        // refused too.
        if (!(d >= low && d <= high)) {
            fail("'" + std::string(name) + "' must be from " + number_text(low) + " to " + number_text(high) +
                 ", got " + quoted_value(*v));
            return 0;
        }
        return d;
    }

    // False is both a valid answer and the result of a failure. The numbers 0 and 1 and the text
    // "true" are refused, and a missing field is an error, not false.
    bool boolean(const char* name) {
        const nlohmann::json* v = field(name);
        if (!v) return false;
        if (!v->is_boolean()) {
            fail("'" + std::string(name) + "' must be true or false, got " + quoted_value(*v));
            return false;
        }
        return v->get<bool>();
    }

    // A list of texts.
    std::vector<std::string> strings(const char* name) {
        // On a failure the list may hold the texts that came before the wrong item, so it counts
        // only when ok() still holds. An empty list is accepted.
        std::vector<std::string> out;
        const nlohmann::json* v = field(name);
        if (!v) return out;
        // This local `ok` hides the method of the same name and speaks of this one field only.
        bool ok = v->is_array();
        if (ok)
            for (const nlohmann::json& item : *v) {
                if (!item.is_string()) {
                    ok = false;
                    break;
                }
                out.push_back(item.get<std::string>());
            }
        if (!ok) fail("'" + std::string(name) + "' must be a list of texts, got " + quoted_value(*v));
        return out;
    }

    // One of a few words.
    std::string word(const char* name, std::initializer_list<const char*> words) {
        // Returns the matching word, compared exactly and with its case, or "" on failure. Since
        // nothing outside `words` gets through, a caller may treat the last word as the remaining
        // case.
        const nlohmann::json* v = field(name);
        if (!v) return "";
        std::string list;
        for (const char* w : words) list += std::string(list.empty() ? "" : ", ") + w;
        if (v->is_string())
            for (const char* w : words)
                if (v->get<std::string>() == w) return w;
        fail("'" + std::string(name) + "' must be one of " + list + ", got " + quoted_value(*v));
        return "";
    }

    // A host number given as a number or by name: a number within
    // [low, high], or a string that `parse` accepts.
    template <class Parse>
    long long number_or_name(const char* name, long long low, long long high, const char* what, Parse parse) {
        // A text goes through `parse` and must then lie in the range as well: a name that parsed
        // to 0 would be refused where `low` is 1. For a text both failures give the same message,
        // built from `what`.
        const nlohmann::json* v = field(name);
        if (!v) return 0;
        if (v->is_string()) {
            long long n = 0;
            if (parse(v->get<std::string>(), &n) && n >= low && n <= high) return n;
            fail("'" + std::string(name) + "' must be " + what + ", got " + quoted_value(*v));
            return 0;
        }
        // integer looks the field up again and does the range test, so a number out of range gets
        // the message that names the limits. A fraction falls through to the `what` message below.
        if (v->is_number_integer()) return integer(name, low, high);
        fail("'" + std::string(name) + "' must be " + what + ", got " + quoted_value(*v));
        return 0;
    }

  private:
    // The gate that each reader passes. After the first failure it gives nullptr, so the later
    // readers return their zero value and add nothing. The pointer leads into json_, which only
    // the constructor changes, so it holds as long as the Body does.
    const nlohmann::json* field(const char* name) {
        if (!ok()) return nullptr;
        auto it = json_.find(name);
        if (it == json_.end()) {
            fail("'" + std::string(name) + "' is missing (this request takes " + field_list() + ")");
            return nullptr;
        }
        return &*it;
    }
    // The first message wins: a handler reads its fields in a fixed order, and the client hears of
    // the earliest trouble.
    void fail(const std::string& message) {
        if (error_.empty()) error_ = message;
    }
    std::string field_list() const {
        std::string out;
        for (const char* f : fields_) out += std::string(out.empty() ? "" : ", ") + f;
        return out;
    }

    // Holds the pointers, not copies of the names. The handlers pass string literals, which live
    // as long as the program.
    std::vector<const char*> fields_;
    nlohmann::json json_;
    std::string error_;
};


// ?window=NN: a window's number, as [WindowNN] gives it.
bool window_query(const ApiRequest& request, int* window, ApiReply* reply) {
    *window = -1;
    // Without the parameter, *window stays at the -1 set above, which callers take as "the whole
    // screen". If it is given twice, the last one counts. The upper limit keeps the cast to int
    // exact.
    for (const auto& [key, value] : request.query)
        if (key == "window") {
            long long n = 0;
            if (!parse_integer(value, &n) || n < 0 || n > 0x7FFFFFFF) {
                *reply = error_reply(400, "'window' must be a window's number, as in [Window01]: window=1");
                return false;
            }
            *window = static_cast<int>(n);
        }
    return true;
}

// The server answers it itself, knowing the peer (serve/devices.h); a
// request that reaches the table has no peer known to be this machine.
ApiReply get_devices(Session&, const ApiRequest& request) { return devices_reply(DeviceAddress{}, request, false); }

// Needs no panel, so the page can open and show why none is loaded.
ApiReply get_page(Session&, const ApiRequest& request) {
    ApiReply r;
    // The page reads these itself: one window alone, several side by side,
    // or the screen alone.
    if (!query_ok(request, {"window", "windows", "screen"}, &r)) return r;
    r.content_type = "text/html; charset=utf-8";
    // The reply shares the one stored page instead of copying it for each request.
    r.shared_body = preview_page_body();
    return r;
}

ApiReply get_state(Session& session, const ApiRequest& request) {
    ApiReply r;
    if (!query_ok(request, {}, &r)) return r;
    if (!session.has_panel()) return no_panel(session);
    r.body = session.state().dump(2) + "\n";  // as `state --json` prints it
    return r;
}

ApiReply get_screen(Session& session, const ApiRequest& request) {
    ApiReply r;
    if (!query_ok(request, {}, &r)) return r;
    // The reply keeps its own share of the picture, so the bytes stay valid while they are sent
    // even if the session moves on to a newer one. An empty string here stands for "no panel".
    std::shared_ptr<const std::string> png = session.screen_png_body();
    if (png->empty()) return no_panel(session);
    r.content_type = "image/png";
    r.shared_body = std::move(png);
    return r;
}

ApiReply get_live(Session& session, const ApiRequest& request) {
    ApiReply r;
    if (!query_ok(request, {"since"}, &r)) return r;
    // `since` is only checked here; the answer is the live state as it stands when the handler
    // runs.
    uint64_t since = 0;
    if (!wait_since(request, &since)) return error_reply(400, "'since' must be a revision number (0 or more)");
    return json_reply(session.live());
}

// Works without a panel too, which is when the load's messages matter most.
ApiReply get_messages(Session& session, const ApiRequest& request) {
    ApiReply r;
    if (!query_ok(request, {}, &r)) return r;
    Json j = Json::object();
    j.set("serial", session.messages_serial());
    Json list = Json::array();
    for (const std::string& m : session.messages()) list.push(clipped_message(m));
    j.set("messages", list);
    return json_reply(j);
}

ApiReply get_stream(Session& session, const ApiRequest& request) {
    ApiReply r;
    int window = -1;
    if (!query_ok(request, {"window"}, &r) || !window_query(request, &window, &r)) return r;
    // A window is refused only when a panel is loaded that lacks it. With no panel the stream is
    // granted all the same, with the number kept in stream_view.
    if (window >= 0 && session.has_panel() && !session.has_window(window))
        return error_reply(404, "the panel" + session.missing_window(window));
    r.content_type = "application/octet-stream";  // framed messages (serve/stream.h)
    // The reply carries no body: `stream` and `stream_view` say what is to be sent, with -1 for
    // the screen.
    r.stream = true;
    r.stream_view = window;
    return r;
}

ApiReply get_panel(Session& session, const ApiRequest& request) {
    ApiReply r;
    if (!query_ok(request, {}, &r)) return r;
    return json_reply(session.description());
}

// `event` and `value` are there only for an action that is an event, so a client must test for
// them.
Json action_json(const HostAction& a) {
    Json j = Json::object();
    j.set("text", a.text);
    if (a.is_event) {
        j.set("event", a.event_id);
        j.set("value", a.value);
    }
    return j;
}

ApiReply post_pointer(Session& session, const ApiRequest& request) {
    Body body(request, {"x", "y", "action", "window"});
    // Negative points and points beyond the screen are let through, as a drag may leave it. The
    // limits also keep the cast to int exact.
    int x = static_cast<int>(body.integer("x", -100000, 100000));
    int y = static_cast<int>(body.integer("y", -100000, 100000));
    std::string action = body.word("action", {"press", "move", "release"});
    // The window may be left out; -1 then means that x and y are in screen pixels.
    int window = body.has("window") ? static_cast<int>(body.integer("window", 0, 0x7FFFFFFF)) : -1;
    // One test covers the four reads above. It comes before the panel test, so a wrong body gets
    // its 400 even when no panel is loaded.
    if (!body.ok()) return body.error();
    if (!session.has_panel()) return no_panel(session);
    if (window >= 0 && !session.has_window(window)) return error_reply(400, "the panel" + session.missing_window(window));
    // word has let through only the three actions, so what is neither press nor move is a release.
    PointerAnswer a = session.pointer(x, y,
                                      action == "press"  ? PointerAction::Press
                                      : action == "move" ? PointerAction::Move
                                                         : PointerAction::Release,
                                      window);
    Json j = Json::object();
    Json actions = Json::array();
    for (const HostAction& h : a.actions) actions.push(action_json(h));
    j.set("actions", actions);
    // An empty gauge name means that nothing lies under the pointer. `under` is then sent as null,
    // not left out, so that the field is always there.
    if (a.gauge.empty()) {
        j.set("under", nullptr);
    } else {
        Json u = Json::object();
        u.set("gauge", a.gauge);
        u.set("x", a.gauge_x);
        u.set("y", a.gauge_y);
        u.set("tooltip", a.tooltip ? Json(a.tooltip) : Json(nullptr));
        // help_text may have no text for a tooltip; the tooltip then goes out with a null
        // `tooltip_text`.
        const char* text = a.tooltip ? help_text(a.tooltip) : nullptr;
        u.set("tooltip_text", text ? Json(text) : Json(nullptr));
        j.set("under", u);
    }
    j.set("cursor", cursor_name(a.cursor));
    j.set("pressed", a.pressed.empty() ? Json(nullptr) : Json(a.pressed));
    return done(session, j);
}

// Fits parse_token to the `parse` argument of number_or_name, which wants a long long. *out is
// written only on success. failure_text and event_text do the same for their parsers.
bool token_text(const std::string& text, long long* out) {
    int token = 0;
    if (!parse_token(text, &token)) return false;
    *out = token;
    return true;
}

bool failure_text(const std::string& text, long long* out) {
    int key = 0;
    if (!parse_failure_key(text, &key)) return false;
    *out = key;
    return true;
}

// The id is unsigned and has to stay so: 0xFFFFFFFF arrives as 4294967295, inside post_event's
// range, where a 32-bit signed step between would make it -1.
bool event_text(const std::string& text, long long* out) {
    uint32_t id = 0;
    if (!parse_event_id(text, &id)) return false;
    *out = id;
    return true;
}

ApiReply post_set(Session& session, const ApiRequest& request) {
    Body body(request, {"token", "value"});
    // The range starts at 1 and ends at the largest int, so the cast loses nothing. The same holds
    // for the keys in post_fail.
    int token = static_cast<int>(
        body.number_or_name("token", 1, 0x7FFFFFFF, "a variable's token (1 or more) or name", token_text));
    // The limits keep infinities out while leaving room for nearly every finite double.
    double value = body.number("value", -1e300, 1e300);
    if (!body.ok()) return body.error();
    if (!session.has_panel()) return no_panel(session);
    session.set_variable(token, value);
    Json j = Json::object();
    // A token given by name is answered as its number, so the client learns which variable it set.
    j.set("token", token);
    j.set("value", value);
    // Past its end the value still stands: a designer may want to see what a gauge does there.
    const std::string outside = value_outside_range(token, value);
    j.set("warning", outside.empty() ? Json(nullptr) : Json(variable_label(token) + ": " + outside));
    return done(session, j);
}

ApiReply post_release(Session& session, const ApiRequest& request) {
    Body body(request, {"token"});
    int token = static_cast<int>(
        body.number_or_name("token", 1, 0x7FFFFFFF, "a variable's token (1 or more) or name", token_text));
    if (!body.ok()) return body.error();
    if (!session.has_panel()) return no_panel(session);
    session.release_variable(token);
    Json j = Json::object();
    j.set("token", token);
    return done(session, j);
}

ApiReply post_fail(Session& session, const ApiRequest& request) {
    Body body(request, {"key", "on"});
    int key = static_cast<int>(
        body.number_or_name("key", 1, 0x7FFFFFFF, "a failure key (1 or more) or its name", failure_text));
    // `on` has no default: a request without it is refused, so a failure is never ended by a
    // forgotten field.
    bool on = body.boolean("on");
    if (!body.ok()) return body.error();
    if (!session.has_panel()) return no_panel(session);
    session.set_failure(key, on);
    Json j = Json::object();
    j.set("key", key);
    j.set("on", on);
    return done(session, j);
}

ApiReply post_select(Session& session, const ApiRequest& request) {
    Body body(request, {"seq"});
    // 0 is allowed and clears the selection; negative numbers are refused.
    int seq = static_cast<int>(body.integer("seq", 0, 0x7FFFFFFF));
    if (!body.ok()) return body.error();
    if (!session.has_panel()) return no_panel(session);
    session.select(seq);
    Json j = Json::object();
    j.set("selection", seq);
    return done(session, j);
}

ApiReply post_event(Session& session, const ApiRequest& request) {
    Body body(request, {"id", "value"});
    // Unlike tokens and failure keys, an event id may be 0, and it uses the full unsigned 32 bits.
    uint32_t id = static_cast<uint32_t>(
        body.number_or_name("id", 0, 0xFFFFFFFFLL, "an event id or an event's name", event_text));
    // The value is signed: -1 must be sent as -1, since 4294967295 is out of range and is not
    // wrapped around.
    int32_t value = body.has("value") ? static_cast<int32_t>(body.integer("value", -2147483648LL, 2147483647LL)) : 0;
    if (!body.ok()) return body.error();
    if (!session.has_panel()) return no_panel(session);
    EventRecord r = session.perform_event(id, value);
    // Built from the record that the session returns, not from the request, so the client sees
    // what was performed and its effect.
    Json j = Json::object();
    j.set("id", r.id);
    j.set("value", r.value);
    j.set("effect", r.effect);
    return done(session, j);
}

// Has no panel test, nor have post_pause, post_speed and post_screen: these set the session
// itself, and may be sent before a panel is loaded.
ApiReply post_night(Session& session, const ApiRequest& request) {
    Body body(request, {"on"});
    bool on = body.boolean("on");
    if (!body.ok()) return body.error();
    session.set_night(on);
    Json j = Json::object();
    j.set("night", on);
    return done(session, j);
}

ApiReply post_pause(Session& session, const ApiRequest& request) {
    Body body(request, {"on"});
    bool on = body.boolean("on");
    if (!body.ok()) return body.error();
    session.set_paused(on);
    Json j = Json::object();
    j.set("paused", on);
    return done(session, j);
}

ApiReply post_step(Session& session, const ApiRequest& request) {
    Body body(request, {"updates"});
    // The upper limit bounds the work that one request can ask for; more updates take more
    // requests.
    int updates = static_cast<int>(body.integer("updates", 1, kMaxStepUpdates));
    if (!body.ok()) return body.error();
    if (!session.has_panel()) return no_panel(session);
    session.step(updates);
    Json j = Json::object();
    j.set("updates", updates);
    // Read after the step, so the total already counts these updates.
    j.set("total_updates", session.updates());
    return done(session, j);
}

ApiReply post_speed(Session& session, const ApiRequest& request) {
    Body body(request, {"factor"});
    // The help text in api_routes prints the same two constants, so a change to them reaches both.
    double factor = body.number("factor", kMinSpeed, kMaxSpeed);
    if (!body.ok()) return body.error();
    session.set_speed(factor);
    Json j = Json::object();
    j.set("speed", factor);
    return done(session, j);
}

ApiReply post_window(Session& session, const ApiRequest& request) {
    // By ident, as a window button asks, or by the NN of its [WindowNN] section: two
    // windows may share one ident.
    Body body(request, {"ident", "window", "open"});
    const bool by_section = body.has("window");
    // This may stand before the ok() test because has is false once the body has failed: a broken
    // body never lands here and keeps its own error.
    if (by_section && body.has("ident")) return error_reply(400, "give 'ident' or 'window', not both");
    uint32_t ident = 0;
    int number = 0;
    // When neither field is given, the second branch runs and the answer says that `ident` is
    // missing.
    if (by_section)
        number = static_cast<int>(body.integer("window", 0, kMostSectionNumber));
    else
        ident = static_cast<uint32_t>(body.integer("ident", 0, 0xFFFFFFFFLL));
    bool open = body.boolean("open");
    if (!body.ok()) return body.error();
    if (!session.has_panel()) return no_panel(session);
    Json j = Json::object();
    if (by_section) {
        // Whether the window exists is learned only from the call itself, which returns false if
        // it does not; nothing is reported as done in that case.
        if (!session.set_window_section(number, open))
            return error_reply(400, "the panel" + session.missing_window(number));
        j.set("window", number);
    } else {
        if (!session.set_window(ident, open))
            return error_reply(400, "the panel has no window with ident " + std::to_string(ident));
        j.set("ident", ident);
    }
    j.set("open", open);
    return done(session, j);
}

ApiReply post_screen(Session& session, const ApiRequest& request) {
    Body body(request, {"width", "height"});
    int width = static_cast<int>(body.integer("width", 0, kMaxDrawSide));
    int height = static_cast<int>(body.integer("height", 0, kMaxDrawSide));
    if (!body.ok()) return body.error();
    std::optional<ScreenSize> screen;
    // Only 0 by 0 leaves `screen` empty, which stands for the main panel's size. One zero alone,
    // such as 640 by 0, goes on to the size test. The side limits were checked above; this test
    // adds the limit on all pixels together.
    if (width != 0 || height != 0) {
        if (!drawable_size(width, height))
            return error_reply(400, "the screen must be 1 to " + std::to_string(kMaxDrawSide) +
                                        " pixels a side and at most " + std::to_string(kMaxDrawPixels) +
                                        " in all, or 0 by 0 for the main panel's size");
        screen = ScreenSize{width, height};
    }
    session.set_screen(screen);
    Json j = Json::object();
    j.set("width", width);
    j.set("height", height);
    return done(session, j);
}

ApiReply post_record(Session& session, const ApiRequest& request) {
    Body body(request, {"on"});
    bool on = body.boolean("on");
    if (!body.ok()) return body.error();
    // Only starting needs a panel. Stopping is accepted without one, so a recording can be ended
    // at any time.
    if (on && !session.has_panel()) return no_panel(session);
    session.set_recording(on);
    Json j = Json::object();
    // Both values are read back from the session, not echoed. Before the first recording there is
    // no recorder, and the count is 0.
    j.set("recording", session.recording());
    j.set("actions", static_cast<uint64_t>(session.recorder() ? session.recorder()->actions() : 0));
    return done(session, j);
}

ApiReply get_recording(Session& session, const ApiRequest& request) {
    ApiReply r;
    if (!query_ok(request, {"folder"}, &r)) return r;
    // Asks for a recorder, not whether recording is still on, so the request itself need not come
    // while the session is being recorded.
    if (!session.recorder()) return error_reply(409, "nothing is recorded yet: POST /api/record {\"on\": true} first");
    std::string folder;
    // If `folder` is given twice, the last one counts.
    for (const auto& [key, value] : request.query)
        if (key == "folder") folder = value;
    r.content_type = "text/plain; charset=utf-8";
    r.shared_body = session.recording_body(folder);
    return r;
}

ApiReply post_mark(Session& session, const ApiRequest& request) {
    Body body(request, {"gauges", "tolerance"});
    // Left out, `gauges` becomes an empty list, which stands for all gauges; sending [] therefore
    // means the same.
    std::vector<std::string> gauges = body.has("gauges") ? body.strings("gauges") : std::vector<std::string>{};
    double tolerance = body.has("tolerance") ? body.number("tolerance", 0, 360) : kMarkToleranceDeg;
    if (!body.ok()) return body.error();
    if (!session.has_panel()) return no_panel(session);
    std::string error;
    // The status tells whose trouble it is: while a recording runs and has room, the request was
    // wrong (400); otherwise the state does not allow a mark (409). recording() is asked first, so
    // the recorder is not touched when nothing is being recorded.
    if (!session.mark(gauges, tolerance, &error))
        return error_reply(session.recording() && !session.recorder()->full() ? 400 : 409, error);
    Json j = Json::object();
    j.set("marks", static_cast<uint64_t>(session.recorder()->marks()));
    return done(session, j);
}

ApiReply post_seek(Session& session, const ApiRequest& request) {
    Body body(request, {"seconds"});
    double seconds = body.number("seconds", 0, 1e12);
    if (!body.ok()) return body.error();
    // 409, as the request may be right but this server replays no flight.
    if (!session.replay()) return error_reply(409, "no flight is replayed (gaugehost serve --replay FLIGHT.csv)");
    session.seek(seconds);
    Json j = Json::object();
    // The position is read back after the seek. It can be less than was asked, because a time past
    // the flight's end is held to the end.
    j.set("seconds", flight_seconds(session.replay()->position()));
    return done(session, j);
}

}  // namespace

// Checks names only; values are left to the handlers. *reply is written only on failure, so a
// handler can pass the reply it goes on to fill. An empty `names` means that the route takes no
// query, and the message then says so.
bool query_ok(const ApiRequest& request, std::initializer_list<const char*> names, ApiReply* reply) {
    for (const auto& [key, value] : request.query) {
        bool known = false;
        for (const char* n : names) known = known || key == n;
        if (!known) {
            std::string list;
            for (const char* n : names) list += std::string(list.empty() ? "" : ", ") + n;
            *reply = error_reply(400, "unknown query parameter '" + key + "'" +
                                          (list.empty() ? " (this request takes none)" : " (this request takes " + list + ")"));
            return false;
        }
    }
    return true;
}

// Makes a message one bounded line. The whole is measured in bytes of `out`, each quoted field in
// characters. Were the field limit 3, 'abcdef' would come out as 'abc…' with its closing quote
// kept.
std::string clipped_message(const std::string& message) {
    std::string out;
    // The 8 spare bytes cover the overrun: a last character may start one byte below the limit and
    // take 4 bytes, and the ellipsis takes 3 more, which ends 6 bytes above it.
    out.reserve(std::min(message.size(), kMostMessageChars + 8));
    bool quoted = false;
    size_t in_quote = 0;  // characters of the field so far
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx. Of the two bytes of é,
    // 0xC3 and 0xA9, only the first counts as a start.
    const auto starts_character = [](unsigned char c) { return (c & 0xc0) != 0x80; };
    for (size_t i = 0; i < message.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(message[i]);
        // Tested only where a character starts, so the cut never falls inside one and the output
        // stays valid UTF-8 if the input was.
        if (starts_character(c) && out.size() >= kMostMessageChars) {
            out += "\u2026";
            break;
        }
        // A quote opens or closes a field and starts its count anew; the quotes themselves are not
        // counted.
        if (c == '\'') {
            quoted = !quoted;
            in_quote = 0;
            out += '\'';
            continue;
        }
        // The order matters: in_quote goes up only inside a field and only at the first byte of a
        // character, so it counts characters, not bytes.
        if (quoted && starts_character(c) && ++in_quote > kMostQuotedChars) {
            // The rest of the field goes: on to its closing quote.
            out += "\u2026";
            while (i + 1 < message.size() && message[i + 1] != '\'') ++i;
            // `i` now stands just before the closing quote, so the loop's own step lands on it and
            // the branch above closes the field. A field that is never closed is dropped to the
            // end of the message.
            continue;
        }
        // Line breaks, tabs and other control characters become spaces, which keeps the message on
        // one line.
        out += c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c);
    }
    return out;
}

// Both lists are built once, on the first call, and live until the program ends, so references to
// the routes stay valid. The order is that of the help text, and where two entries had the same
// method and path, the earlier one would answer.
const std::vector<ApiRoute>& api_routes() {
    static const std::vector<ApiRoute> routes = {
        // method  path               takes                                   what it does
        {"GET", "/", "", "the page", get_page},
        {"GET", "/api/state", "", "what every placed gauge shows: the JSON of `state --json`", get_state},
        {"GET", "/api/screen.png", "", "the screen as the page shows it, PNG", get_screen},
        {"GET", "/api/live", "?since=REVISION",
         "counters, controls, variables, failures, windows, newest events, the messages counted; waits up to " +
             std::to_string(kLongestWaitSeconds) + " s for a revision after `since`",
         get_live, true},
        {"GET", "/api/messages", "",
         "the load's messages and warnings, each one line with its quoted fields clipped (/api/live counts them)",
         get_messages},
        {"GET", kDevicesPath, "",
         "for a page on this machine only (403 to another): where other devices reach the server, its address on "
         "the network and the access key, or why they cannot",
         get_devices},
        {"GET", "/api/stream", "?window=NN",
         "the page's push stream (framed binary messages): each update's changed parts of the screen (or of "
         "window NN alone) as PNG tiles, a whole frame first, and the live state (what changed in it, once per update)",
         get_stream},
        {"GET", "/api/panel", "",
         "what changes only with a load: windows, variables read with their ranges, the panel lights' token, "
         "the CSS cursor of each cursor, the updates a second, the names of position= and the window keys the "
         "editor offers, failure keys, gauges with their mouse regions, needle calibration and element boxes",
         get_panel},
        {"POST", "/api/pointer", R"({"x":X,"y":Y,"action":"press"|"move"|"release","window":NN})",
         "pointer input in screen pixels (with window: in window NN's own, open or not); answers the "
         "actions it caused and what lies under the pointer",
         post_pointer},
        {"POST", "/api/set", R"({"token":TOKEN|"name","value":NUMBER})", "set a host variable", post_set},
        {"POST", "/api/fail", R"({"key":KEY|"name","on":true|false})", "put a failure in force or end it", post_fail},
        {"POST", "/api/select", R"({"seq":SEQ})", "the selection sequence (0: none)", post_select},
        {"POST", "/api/event", R"({"id":ID|"name","value":VALUE})", "perform a host event (value: 0 if left out)",
         post_event},
        {"POST", "/api/night", R"({"on":true|false})", "draw at night", post_night},
        {"POST", "/api/pause", R"({"on":true|false})", "stop or start the real-time updates", post_pause},
        {"POST", "/api/step", R"({"updates":N})", "run N updates now (1 to " + std::to_string(kMaxStepUpdates) + ")",
         post_step},
        {"POST", "/api/speed", R"({"factor":F})", "updates at F times real time (" + number_text(kMinSpeed) + " to " + number_text(kMaxSpeed) + ")",
         post_speed},
        {"POST", "/api/window", R"({"ident":IDENT|"window":NN,"open":true|false})",
         "open or close a panel window, by ident or by its [WindowNN]", post_window},
        {"POST", "/api/screen", R"({"width":W,"height":H})",
         "the simulator's screen in pixels (0 by 0: the main panel's size)", post_screen},
        {"POST", "/api/release", R"({"token":TOKEN|"name"})", "let the aircraft model drive a variable set holds",
         post_release},
        {"POST", "/api/record", R"({"on":true|false})",
         "start recording the session as a scenario file (from the state as it stands), or stop", post_record},
        {"GET", "/api/recording.scn", "?folder=DIR",
         "the recording (so far): a scenario that `gaugehost run` replays; with `folder`, the panel named "
         "relative to DIR",
         get_recording},
        {"POST", "/api/mark", R"({"gauges":["name",...],"tolerance":DEGREES})",
         "add expectations of what the gauges (all when left out) show now to the recording; needle angles "
         "within the tolerance (default 0.5)",
         post_mark},
        {"POST", "/api/seek", R"({"seconds":S})", "move the replayed flight to S seconds from its start (held to the flight: past its end, its end)", post_seek},
    };
    // The editor's routes follow the others.
    static const std::vector<ApiRoute> all = [] {
        std::vector<ApiRoute> list = routes;
        for (const ApiRoute& r : edit_routes()) list.push_back(r);
        return list;
    }();
    return all;
}

// True without the parameter, with *since at 0; false only for text that is no number or for a
// negative one. If it is given twice, the last one counts.
bool wait_since(const ApiRequest& request, uint64_t* since) {
    *since = 0;
    for (const auto& [key, value] : request.query)
        if (key == "since") {
            long long n = 0;
            if (!parse_integer(value, &n) || n < 0) return false;
            *since = static_cast<uint64_t>(n);
        }
    return true;
}

std::string api_routes_help() {
    constexpr size_t kSummaryIndent = 9;
    std::string text;
    for (const ApiRoute& r : api_routes()) {
        // A query is joined to the path, as in `/api/live?since=REVISION`, while a JSON body is
        // set off by a space. A route that takes nothing adds nothing.
        std::string takes = r.takes[0] ? std::string(r.takes[0] == '?' ? "" : " ") + r.takes : "";
        char head[16];
        // The method is padded to 4 characters, so the paths after GET and POST start in the same
        // column, the eighth. Either head needs 8 of the 16 bytes with its final zero, and
        // snprintf would cut a longer method short.
        std::snprintf(head, sizeof head, "  %-4s ", r.method);
        text += head + std::string(r.path) + takes + "\n";
        // The first line's indent is written here by hand.
        text += std::string(kSummaryIndent, ' ') + wrap_words(r.summary, kSummaryIndent, kSummaryIndent);
    }
    return text;
}

// Walks the whole table, since one path may stand in it under several methods. A match of path and
// method runs at once. A match of the path alone is remembered in `allow`, which afterwards tells
// a wrong method (405) from an unknown path (404).
ApiReply handle_api(Session& session, const ApiRequest& request) {
    std::string allow;
    for (const ApiRoute& route : api_routes()) {
        if (request.path != route.path) continue;
        // HEAD runs the GET handler and gets the same reply from here, body included.
        if (request.method == route.method || (request.method == "HEAD" && std::string(route.method) == "GET")) {
            // Only the start of the type is compared, so `application/json; charset=utf-8` passes
            // too. A plain HTML form cannot send this type, so a form's post ends here, before any
            // handler runs.
            if (std::string(route.method) == "POST" &&
                request.content_type.rfind("application/json", 0) != 0)
                return error_reply(415, "send the body as application/json");
            return route.run(session, request);
        }
        // GET on /api/set, for instance, leaves "POST" here; a path with two methods would leave
        // both, parted by a comma.
        allow += std::string(allow.empty() ? "" : ", ") + route.method;
    }
    if (!allow.empty()) {
        ApiReply r = error_reply(405, request.method + " " + request.path + ": this path takes " + allow);
        // The methods are also given apart from the text, in the form that HTTP's Allow header
        // takes.
        r.allow = allow;
        return r;
    }
    return error_reply(404, "no such path: " + request.path + " (the page is at /, the API under /api/)");
}

// Copies the page's bytes into a string once, on the first call; later calls hand out the same
// one. The length is passed explicitly, so the array needs no final zero.
const std::shared_ptr<const std::string>& preview_page_body() {
    static const std::shared_ptr<const std::string> page =
        std::make_shared<const std::string>(reinterpret_cast<const char*>(kPreviewPage), kPreviewPageSize);
    return page;
}

// The reference stays valid because the static pointer in preview_page_body never lets the string
// go.
const std::string& preview_page() { return *preview_page_body(); }

}  // namespace gh
