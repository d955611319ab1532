// The editor's routes: edits of the panel file, undo and redo, the text as it
// would be saved, saving it, and what the page's editor reads.
#include <nlohmann/json.hpp>

#include "base/paths.h"
#include "os/files.h"
#include "serve/api.h"
#include "serve/edit_ops.h"
#include "serve/json_body.h"
#include "panel/panel_source.h"
#include "sim/sim_state.h"

namespace gh {
namespace {

// A POST body that is a JSON object of the named fields, each optional.
bool object_body(const ApiRequest& request, std::initializer_list<const char*> fields, nlohmann::json* out,
                 ApiReply* reply) {
    std::string why;
    // An empty body skips the parser and becomes {} below, so a POST without a body counts as one
    // that gives no fields.
    switch (request.body.empty() ? JsonRead::Ok : read_json_text(request.body, out, &why)) {
        case JsonRead::Ok: break;
        case JsonRead::NotJson: *reply = error_reply(400, "the body is not JSON"); return false;
        case JsonRead::Refused: *reply = error_reply(400, "the body is refused: " + why); return false;
    }
    if (request.body.empty()) *out = nlohmann::json::object();
    std::string list;
    for (const char* f : fields) list += std::string(list.empty() ? "" : ", ") + f;
    // This test has to come before the loop: it.key() throws in nlohmann::json when the value is
    // not an object. The message lists the accepted fields, so for save it ends "with force", and
    // for undo, which takes none, "({})".
    if (!out->is_object()) {
        *reply = error_reply(400, "the body must be a JSON object" + (list.empty() ? " ({})" : " with " + list));
        return false;
    }
    // One unknown field refuses the whole request, so a misspelt option is reported instead of
    // being ignored. Types are not checked here: each caller checks those of the fields it reads.
    for (auto it = out->begin(); it != out->end(); ++it) {
        bool known = false;
        for (const char* f : fields) known = known || it.key() == f;
        if (!known) {
            *reply = error_reply(400, "unknown field '" + clipped(it.key()) + "' (this request takes " +
                                          (list.empty() ? std::string("none") : list) + ")");
            return false;
        }
    }
    return true;
}

// The first match wins when a name is repeated. An absent parameter and one given empty both come
// back as "", so callers cannot tell them apart.
std::string query_value(const ApiRequest& request, const char* name) {
    for (const auto& [key, value] : request.query)
        if (key == name) return value;
    return "";
}

// An answer that changed the text: the editing's state and the revision that shows it.
ApiReply edited(const Session& session, Json j) {
    // Both values are read after the session has changed, so this must be called only once the
    // edit, undo, save or revert has succeeded; j arrives with the route's own fields and keeps
    // them.
    j.set("edit", session.edit_status());
    j.set("revision", session.revision());
    return json_reply(j);
}

ApiReply post_edit(Session& session, const ApiRequest& request) {
    std::vector<PanelEdit> edits;
    std::string error;
    // The whole body is parsed before the session is touched, so one malformed operation in a list
    // means that none of them is tried.
    if (!parse_edit_ops(request.body, &edits, &error)) return error_reply(400, error);
    std::vector<EditOutcome> outcomes;
    bool too_large = false, stale = false;
    // When the session refuses, too large (413) wins over stale (409), and everything else is the
    // request's own fault (400).
    if (!session.edit(edits, &outcomes, &error, &too_large, &stale))
        return error_reply(too_large ? 413 : stale ? 409 : 400, error);
    Json results = Json::array();
    for (const EditOutcome& o : outcomes) {
        Json r = Json::object();
        r.set("section", o.section);
        // An outcome that names no gauge gives null, not an empty string, so the page can test for
        // it directly; the same holds for the top-level gauge below.
        r.set("gauge", o.gauge.empty() ? Json(nullptr) : Json(o.gauge));
        Json lines = Json::array();
        for (int l : o.lines) lines.push(l);
        r.set("lines", lines);
        results.push(r);
    }
    Json j = Json::object();
    j.set("results", results);
    // The last edit's section and gauge: an added gauge's new key.
    if (!outcomes.empty()) {
        j.set("section", outcomes.back().section);
        j.set("gauge", outcomes.back().gauge.empty() ? Json(nullptr) : Json(outcomes.back().gauge));
    }
    return edited(session, j);
}

ApiReply post_undo(Session& session, const ApiRequest& request) {
    nlohmann::json body;
    ApiReply r;
    // The body is checked first, so a request with a wrong body is refused without taking a step
    // back. The parsed object itself is not used.
    if (!object_body(request, {}, &body, &r)) return r;
    if (!session.undo()) return error_reply(400, "nothing to undo");
    return edited(session, Json::object());
}

ApiReply post_redo(Session& session, const ApiRequest& request) {
    nlohmann::json body;
    ApiReply r;
    if (!object_body(request, {}, &body, &r)) return r;
    if (!session.redo()) return error_reply(400, "nothing to redo");
    return edited(session, Json::object());
}

ApiReply get_source(Session& session, const ApiRequest& request) {
    ApiReply r;
    if (!query_ok(request, {}, &r)) return r;
    // The text goes out as it stands, not wrapped in JSON, so the charset named here has to match
    // the panel's encoding or the reader would garble characters outside ASCII.
    r.content_type = session.source().windows1252() ? "text/plain; charset=windows-1252" : "text/plain; charset=utf-8";
    r.body = session.history().text();
    return r;
}

ApiReply post_save(Session& session, const ApiRequest& request) {
    nlohmann::json body;
    ApiReply r;
    if (!object_body(request, {"force"}, &body, &r)) return r;
    // contains() comes first because operator[] on a non-const object would insert a null "force".
    // The type test must precede value() below, which throws when the field is there with another
    // type, such as "force": "yes".
    if (body.contains("force") && !body["force"].is_boolean())
        return error_reply(400, "'force' must be true or false, got " + quoted_value(body["force"]));
    bool force = body.value("force", false);
    std::string error;
    // error has two uses: with Saved a non-empty text is only a warning and the answer stays 200,
    // while with the other results it says why nothing was saved.
    switch (session.save(force, &error)) {
        case Session::SaveResult::Saved: {
            Json j = Json::object();
            j.set("saved", session.panel_path());
            j.set("backup", session.panel_path() + ".bak");  // the file as it was before the session's first save
            if (!error.empty()) j.set("warning", error);
            return edited(session, j);
        }
        case Session::SaveResult::ChangedOnDisk: {
            // Built by hand because error_reply carries only the message: two different refusals
            // answer 409, and the flag beside the error tells the page which one it has,
            // changed_on_disk here or read_only below.
            Json j = Json::object();
            j.set("error", error);
            j.set("changed_on_disk", true);
            return json_reply(j, 409);
        }
        case Session::SaveResult::ReadOnly: {
            // Not a fault of the server: the user's file says no until a forced save.
            Json j = Json::object();
            j.set("error", error);
            j.set("read_only", true);
            return json_reply(j, 409);
        }
        case Session::SaveResult::Failed: break;
    }
    // Reached only by Failed, since the other cases return from inside the switch.
    return error_reply(500, error);
}

ApiReply post_revert(Session& session, const ApiRequest& request) {
    nlohmann::json body;
    ApiReply r;
    if (!object_body(request, {}, &body, &r)) return r;
    std::string error;
    bool too_large = false;
    // The file is what is wrong, not the server: too large, or gone or unreadable.
    if (!session.revert(&error, &too_large)) return error_reply(too_large ? 413 : 409, error);
    return edited(session, Json::object());
}

ApiReply get_layout(Session& session, const ApiRequest& request) {
    ApiReply r;
    if (!query_ok(request, {}, &r)) return r;
    Json j = session.layout();
    // The editing state travels with the layout, so the page gets both from one request.
    j.set("edit", session.edit_status());
    return json_reply(j);
}

ApiReply get_lint(Session& session, const ApiRequest& request) {
    ApiReply r;
    if (!query_ok(request, {}, &r)) return r;
    return json_reply(session.lint());
}

// The XML gauges beside the panel, by the names a panel file gives them
// (Folder!Gauge: a folder of the panel's folder and one of its .xml files).
// The host does not run them: the editor lays them out as placeholders.
constexpr size_t kMostXmlGauges = 1000;
// Looks one level down only: the .xml files directly inside each subfolder of the panel's folder.
// The list is built anew from the disk on each call, so files added since the last one show up.
Json xml_gauges(const Session& session) {
    const std::string folder = folder_of(session.panel_path());
    Json out = Json::array();
    size_t count = 0;
    for (const std::string& sub : subfolders(folder)) {
        const std::string path = join_path(folder, sub);
        // A subfolder for which outside_folder returns any text is passed over before its files
        // are listed.
        if (!outside_folder(path, folder).empty()) continue;
        for (const std::string& file : files_with_extension(path, ".xml")) {
            // The limit counts gauges over all folders together. The 1000th still passes (1000 >
            // 1000 is false); the 1001st ends the search, and the list returns with the 1000 found
            // so far.
            if (++count > kMostXmlGauges) return out;
            Json g = Json::object();
            // The last four characters are the extension ".xml", so Clock.xml in the folder Radio
            // becomes Radio!Clock: nine characters less four leaves five.
            g.set("name", sub + "!" + file.substr(0, file.size() - 4));
            g.set("folder", sub);
            out.push(g);
        }
    }
    return out;
}

ApiReply get_gauges(Session& session, const ApiRequest& request) {
    ApiReply r;
    if (!query_ok(request, {}, &r)) return r;
    const GaugeCatalog& catalog = session.catalog();
    Json modules = Json::array();
    for (const CatalogModule& m : catalog.modules()) {
        Json mj = Json::object();
        mj.set("name", m.name);
        mj.set("path", m.path);
        // A module with an error stays in the list with its text, so the page can show why its
        // gauges may be lacking; null means that none was recorded.
        mj.set("error", m.error.empty() ? Json(nullptr) : Json(m.error));
        modules.push(mj);
    }
    Json gauges = Json::array();
    for (const CatalogGauge& g : catalog.gauges()) {
        Json gj = Json::object();
        gj.set("name", g.name());
        gj.set("module", g.module);
        gj.set("gauge", g.gauge);
        // Sizes are pairs, width first: "size" from the gauge's units, "native" from its native_w
        // and native_h.
        Json size = Json::array();
        size.push(g.width_units);
        size.push(g.height_units);
        gj.set("size", size);
        Json native = Json::array();
        native.push(g.native_w);
        native.push(g.native_h);
        gj.set("native", native);
        Json reads = Json::array();
        for (int token : g.variables) {
            Json v = Json::object();
            v.set("token", token);
            // A token that find_variable does not know is still listed, with a null name, so the
            // page sees everything the gauge reads.
            const HostVariable* hv = find_variable(token);
            v.set("name", hv ? Json(hv->name) : Json(nullptr));
            reads.push(v);
        }
        gj.set("reads", reads);
        gj.set("parameter", g.window_button ? Json("window ident") : Json(nullptr));
        gj.set("picture", "/api/gauge.png?name=" + g.name());
        gauges.push(gj);
    }
    Json j = Json::object();
    j.set("modules", modules);
    j.set("gauges", gauges);
    j.set("xml_gauges", xml_gauges(session));
    return json_reply(j);
}

ApiReply get_gauge_png(Session& session, const ApiRequest& request) {
    ApiReply r;
    if (!query_ok(request, {"name"}, &r)) return r;
    std::string name = query_value(request, "name");
    const CatalogGauge* g = session.catalog().find(name);
    if (!g) {
        // find() gives only a null pointer, so has() is asked for the same name just to get the
        // reason for the 404.
        std::string why;
        session.catalog().has(name, &why);
        return error_reply(404, why);
    }
    r.content_type = "image/png";
    // Copied by iterators because PNG data contains zero bytes, at which a copy as a C string
    // would stop.
    r.body.assign(g->png.begin(), g->png.end());
    return r;
}

ApiReply get_window_png(Session& session, const ApiRequest& request) {
    ApiReply r;
    // `frame` tells one picture from the next for the browser's cache; it is not read.
    if (!query_ok(request, {"section", "frame"}, &r)) return r;
    // Answered before any drawing, so that "no panel" (503) is not mistaken for an unknown section
    // (404).
    if (!session.has_panel()) return error_reply(503, "no panel is loaded");
    std::string error;
    std::vector<uint8_t> png = session.window_png(query_value(request, "section"), &error);
    // An empty picture is how window_png reports failure; error then holds the text for the
    // answer.
    if (png.empty()) return error_reply(404, error);
    r.content_type = "image/png";
    r.body.assign(png.begin(), png.end());
    return r;
}

ApiReply get_backgrounds(Session& session, const ApiRequest& request) {
    ApiReply r;
    if (!query_ok(request, {}, &r)) return r;
    Json files = Json::array();
    for (const std::string& f : session.backgrounds()) files.push(f);
    Json j = Json::object();
    j.set("files", files);
    return json_reply(j);
}

}  // namespace

const std::vector<ApiRoute>& edit_routes() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. All rows leave waits_for_change at false, so the server does not hold these
    // requests. A new route needs its handler above and a row here, whose summary is also what the
    // help prints.
    static const std::vector<ApiRoute> routes = {
        // method  path               takes                                   what it does
        {"POST", "/api/edit", R"({"op":"move",…} or a list)",
         "edit the panel file's text (one step to undo): move, resize, add, remove, set, add_window, "
         "remove_window, set_line, align, distribute, same_size, copy_to, move_to, close_gap; `gaugehost edit --help` "
         "describes them; 409 when an operation's `serial` is older than a change of what it names",
         post_edit},
        {"POST", "/api/undo", "{}", "take back the last edit", post_undo},
        {"POST", "/api/redo", "{}", "make the last edit taken back again", post_redo},
        {"GET", "/api/source", "", "the panel file's text as it would be saved", get_source},
        {"POST", "/api/save", R"({"force":false})",
         "write the text to the panel file, keeping the file as it was before the session's first save as FILE.bak "
         "(an earlier one as FILE.bak.1); 409 when the file changed on disk since it was read or is read-only, "
         "unless forced",
         post_save},
        {"POST", "/api/revert", "{}", "take the panel file as it is on disk (a step to undo)", post_revert},
        {"GET", "/api/layout", "",
         "the file's windows (those not created too, with why) and gauge lines (each with its `id`) as the editor "
         "edits them, in window units and pixels", get_layout},
        {"GET", "/api/lint", "", "what `gaugehost lint` finds in the text", get_lint},
        {"GET", "/api/gauges", "",
         "every gauge of the modules the panel's search path finds: default size, what it reads, its parameter; "
         "the XML gauges of the panel's folders by name",
         get_gauges},
        {"GET", "/api/gauge.png", "?name=Module!Gauge", "a gauge of the picker, drawn at its own size", get_gauge_png},
        {"GET", "/api/window.png", "?section=WindowNN[&frame=ANY]", "one window (or VC section) alone, as it stands now",
         get_window_png},
        {"GET", "/api/backgrounds", "", "the bitmaps of the panel's folder that a window's file= may name",
         get_backgrounds},
    };
    return routes;
}

}  // namespace gh
