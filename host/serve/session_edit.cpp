// The live session's editing of its panel file: edits, undo and redo, save
// and revert, and what the page's editor reads (the layout, lint, the gauge
// picker, single windows, the backgrounds to choose from).
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/name_match.h"
#include "base/paths.h"
#include "describe/describe.h"
#include "draw/png.h"
#include "draw/render.h"
#include "format/cfg_lexer.h"
#include "os/files.h"
#include "panel/lint.h"
#include "panel/panel_source.h"
#include "sim/sim_state.h"
#include "serve/session.h"

namespace gh {
namespace {

// What a list of edits did, for the undo and redo buttons.
std::string label_of(const std::vector<PanelEdit>& edits) {
    // A single edit gets its own description. Several of one kind give, for three moves, the name
    // of the move operation followed by "3 gauges"; a move together with a resize gives "2 edits".
    if (edits.size() == 1) return describe_edit(edits[0]);
    bool same = std::all_of(edits.begin(), edits.end(), [&](const PanelEdit& e) { return e.op == edits[0].op; });
    if (same && (edits[0].op == PanelEdit::Op::Move || edits[0].op == PanelEdit::Op::Resize ||
                 edits[0].op == PanelEdit::Op::Add || edits[0].op == PanelEdit::Op::Remove))
        return std::string(edit_op_name(edits[0].op)) + " " + std::to_string(edits.size()) + " gauges";
    return std::to_string(edits.size()) + " edits";
}

// Whether the file on disk is past what a panel file is read to.
bool past_panel_limit(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return !ec && size > kMaxPanelFileBytes;
}

// Why the file at `path` gave no text: `why` as the reader said it, plainer where it is too large.
std::string unreadable_state(const std::string& path, const std::string& why) {
    if (past_panel_limit(path))
        return " is larger than the " + std::to_string(kMaxPanelFileBytes) + " bytes a panel file is read to";
    return file_facts(path).exists ? " cannot be read (" + why + ")" : " is no longer on disk";
}

// A window and a gauge line by kind and number, as the stale-edit check names them:
// "window:0", "vcockpit:1", "window:0/gauge:3", "window:0/htmlgauge:0".
std::string window_name(const PanelWindowConfig& w) {
    return std::string(w.vcockpit ? "vcockpit:" : "window:") + std::to_string(w.number);
}
std::string gauge_name(const PanelWindowConfig& w, const GaugePlacement& p) {
    return window_name(w) + (p.html ? "/htmlgauge:" : "/gauge:") + std::to_string(p.number);
}
// The same from an edit's words ("Window00", "gauge7"); "" when they name no such thing.
std::string edit_window_name(const std::string& section) {
    const std::string lower = ascii_lower(std::string(cfg_trim(section)));
    const bool vcockpit = lower.rfind("vcockpit", 0) == 0;
    const int n = cfg_key_number(lower, vcockpit ? "vcockpit" : "window");
    return n < 0 ? "" : std::string(vcockpit ? "vcockpit:" : "window:") + std::to_string(n);
}
std::string edit_gauge_name(const std::string& window, const std::string& gauge) {
    const std::string lower = ascii_lower(std::string(cfg_trim(gauge)));
    const bool html = lower.rfind("htmlgauge", 0) == 0;
    const int n = cfg_key_number(lower, html ? "htmlgauge" : "gauge");
    return window.empty() || n < 0 ? "" : window + (html ? "/htmlgauge:" : "/gauge:") + std::to_string(n);
}

// A size the gauge line leaves out becomes null, so that the editor can tell it from a written 0.
Json optional_int(const std::optional<int>& v) { return v ? Json(*v) : Json(nullptr); }

Json pair(double a, double b) {
    Json j = Json::array();
    j.push(a);
    j.push(b);
    return j;
}

}  // namespace

// Both callbacks capture this session, so the context must not outlive it. Making a context costs
// little: the catalog is built only once a callback first asks for a gauge.
EditContext Session::edit_context() {
    EditContext c;
    c.path = panel_path_;
    c.folder = folder_of(panel_path_);
    c.gauge_exists = [this](const std::string& name, std::string* why) { return catalog().has(name, why); };
    c.default_size = [this](const std::string& name, int* w, int* h) {
        // For a gauge the catalog does not hold, the answer is false and *w and *h stay untouched.
        const CatalogGauge* g = catalog().find(name);
        if (!g) return false;
        *w = g->width_units;
        *h = g->height_units;
        return true;
    };
    return c;
}

void Session::follow_gauges(const PanelConfig& before, const PanelConfig& after, const std::vector<int>* origins) {
    std::map<std::string, std::pair<const PanelWindowConfig*, const GaugePlacement*>> was;
    std::map<std::string, const PanelWindowConfig*> was_windows;
    for (const PanelWindowConfig& w : before.windows) {
        was_windows[window_name(w)] = &w;
        for (const GaugePlacement& p : w.gauges) was[gauge_name(w, p)] = {&w, &p};
    }
    std::map<int, uint64_t> ids;
    Touch touch;
    touch.serial = history_.serial();
    std::set<std::string> seen;
    for (const PanelWindowConfig& w : after.windows) {
        auto old_window = was_windows.find(window_name(w));
        if (old_window == was_windows.end() || old_window->second->title != w.title) touch.names.insert(window_name(w));
        was_windows.erase(window_name(w));
        for (const GaugePlacement& p : w.gauges) {
            const std::string name = gauge_name(w, p);
            seen.insert(name);
            auto old = was.find(name);
            int from = 0;
            if (origins) {
                const size_t i = static_cast<size_t>(p.line - 1);
                from = i < origins->size() ? (*origins)[i] : 0;
            } else if (old != was.end()) {
                from = old->second.second->line;
            }
            auto id = gauge_ids_.find(from);
            ids[p.line] = from > 0 && id != gauge_ids_.end() ? id->second : next_gauge_id_++;
            // Another gauge under this name, or the same one elsewhere: what named it before names something else.
            GaugePlacement same = p;
            if (old != was.end()) same.line = old->second.second->line;
            if (old == was.end() || !(same == *old->second.second) || old->second.first->title != w.title)
                touch.names.insert(name);
        }
    }
    for (const auto& [name, w] : was_windows) touch.names.insert(name);
    for (const auto& [name, g] : was)
        if (!seen.count(name)) touch.names.insert(name);
    gauge_ids_ = std::move(ids);
    if (!touches_.empty() && touches_.back().serial == touch.serial) {
        touches_.back().names.insert(touch.names.begin(), touch.names.end());
    } else {
        touches_.push_back(std::move(touch));
        while (touches_.size() > kMaxUndoSteps) touches_.pop_front();
    }
}

bool Session::still_current(const PanelEdit& e, std::string* error) const {
    const uint64_t now = history_.serial();
    const uint64_t made = *e.serial;
    const std::string window = edit_window_name(e.section);
    const std::string gauge = e.gauge.empty() ? "" : edit_gauge_name(window, e.gauge);
    const std::string what = std::string(edit_op_name(e.op)) + ": " +
                             (gauge.empty() ? "[" + e.section + "]" : "[" + e.section + "] " + e.gauge);
    if (made > now) {
        *error = what + ": serial " + std::to_string(made) + " is newer than the text's (" + std::to_string(now) +
                 "); read the layout again";
        return false;
    }
    if (made == now || (window.empty() && gauge.empty())) return true;
    if (touches_.empty() || touches_.front().serial > made + 1) {
        *error = what + ": the edit was made on serial " + std::to_string(made) +
                 ", older than the changes this server remembers; read the layout again (the text is at " +
                 std::to_string(now) + ")";
        return false;
    }
    for (const Touch& t : touches_) {
        if (t.serial <= made) continue;
        const bool gone = t.all || (!gauge.empty() && t.names.count(gauge)) || t.names.count(window);
        if (gone) {
            *error = what + " changed since serial " + std::to_string(made) + " (another edit moved, renumbered or " +
                     "removed it, at serial " + std::to_string(t.serial) + "); nothing changed: read the layout " +
                     "again (the text is at " + std::to_string(now) + ")";
            return false;
        }
    }
    return true;
}

bool Session::edit(const std::vector<PanelEdit>& edits, std::vector<EditOutcome>* outcomes, std::string* error,
                   bool* too_large, bool* stale) {
    if (too_large) *too_large = false;
    if (stale) *stale = false;
    std::vector<EditOutcome> own;
    if (!outcomes) outcomes = &own;
    for (const PanelEdit& e : edits)
        if (e.serial && !still_current(e, error)) {
            if (stale) *stale = true;
            return false;
        }
    // Tried on a copy (which shares the config read already): a refused edit
    // leaves the source as it was.
    PanelSource next = source_;
    PanelChanges changes;
    if (!next.apply(edits, edit_context(), &changes, outcomes, error)) return false;
    std::string text = next.bytes();
    // A text the reader would refuse could be neither saved usefully nor read back.
    if (!fits_panel_limit(text.size(), error)) {
        *error += "; nothing changed";
        if (too_large) *too_large = true;
        return false;
    }
    if (text == history_.text()) return true;  // nothing moved: no step to undo
    const uint64_t shown_before = shown_serial_ == history_.serial() ? shown_serial_ : 0;
    history_.push(std::move(text), label_of(edits));
    // The lines' origins through every edit of the list.
    std::vector<int> origins;
    for (const EditOutcome& o : *outcomes) {
        if (origins.empty() && &o == &outcomes->front()) {
            origins = o.origins;
            continue;
        }
        std::vector<int> through(o.origins.size(), 0);
        for (size_t i = 0; i < o.origins.size(); ++i) {
            const int at = o.origins[i];
            through[i] = at > 0 && static_cast<size_t>(at) <= origins.size() ? origins[static_cast<size_t>(at - 1)] : 0;
        }
        origins = std::move(through);
    }
    follow_gauges(source_.config(), next.config(), &origins);
    std::swap(source_, next);  // next: the source before the edit
    if (move_in_place(changes, next.config(), shown_before)) {
        if (!paused_) early_tick_ = true;
        return true;
    }
    show_edit();
    return true;
}

bool Session::move_in_place(const PanelChanges& changes, const PanelConfig& before, uint64_t shown_before) {
    // A recording notes each load; one in place would leave that note out.
    if (!panel_ || shown_before == 0 || recording() || changes.windows || !changes.gauge_lists.empty() ||
        changes.diagnostics || changes.gauges.empty())
        return false;
    const PanelConfig& after = source_.config();
    struct Move {
        GaugeInstance* instance;
        const GaugePlacement* placement;
    };
    std::vector<Move> moves;
    for (const PanelChanges::Gauge& c : changes.gauges) {
        const GaugePlacement& was = before.windows[c.window].gauges[c.gauge];
        const GaugePlacement& now = after.windows[c.window].gauges[c.gauge];
        // Where it stands and its size alone: another gauge or parameter is placed anew.
        GaugePlacement same = now;
        same.x = was.x;
        same.y = was.y;
        same.w = was.w;
        same.h = was.h;
        if (!(same == was)) return false;
        // The placed instance of that line (a gauge the load skipped has no box of its own to move).
        const int line = after.windows[c.window].line;
        GaugeInstance* instance = nullptr;
        for (const auto& g : panel_->instances())
            if (panel_->windows()[static_cast<size_t>(g->window)].config.line == line && g->placement == was)
                instance = g.get();
        if (!instance) return false;
        moves.push_back({instance, &now});
    }
    std::string unusable;
    auto usable = usable_panel_config(after, &unusable);
    if (!usable) return false;
    for (const Move& m : moves) {
        std::string why;
        if (!panel_->move_gauge(*m.instance, *m.placement, &why)) {
            show_text(true);  // beyond the drawing limit: the load says so
            return true;
        }
    }
    reloader_.moved(*usable);
    shown_serial_ = history_.serial();
    ++generation_;  // the page reads the gauges' places anew
    changed();
    return true;
}

bool Session::undo() {
    if (!history_.undo()) return false;
    take_text();
    show_edit();
    return true;
}

bool Session::redo() {
    if (!history_.redo()) return false;
    take_text();
    show_edit();
    return true;
}

void Session::take_text() {
    PanelSource next(history_.text(), panel_path_);
    follow_gauges(source_.config(), next.config(), nullptr);
    source_ = std::move(next);
}

bool Session::keep_backups(const std::string& disk, const WriteRules& rules, std::string* error) {
    // Only the session's first save keeps the file as it was: a later save
    // would keep this session's own text.
    if (backed_up_) return true;
    std::string why;
    if (!write_backup(panel_path_, disk.data(), disk.size(), &why, rules)) {
        *error = "cannot keep the file as it was: " + why + "; nothing was saved";
        return false;
    }
    backed_up_ = true;
    return true;
}

void Session::show_edit() {
    show_text(true);
    // What the edit did shows with the next update: the server runs it now,
    // as for the pointer.
    if (!paused_) early_tick_ = true;
}

Session::SaveResult Session::save(bool force, std::string* error) {
    std::string why;
    auto bytes = read_file_bytes(panel_path_, &why, kMaxPanelFileBytes);
    std::string disk = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    if (!force && (!bytes || disk != history_.disk())) {
        changed_on_disk_ = true;
        changed();
        // A file that is there but cannot be read says why (too large, unreadable).
        const std::string state = bytes ? " changed on disk since it was read" : unreadable_state(panel_path_, why);
        *error = panel_path_ + state + ": reload it (your edits stay one undo away) or save anyway to write over it";
        return SaveResult::ChangedOnDisk;
    }
    // The file as it was before the session's first save stays beside it as
    // FILE.bak (an earlier one moves to FILE.bak.1), with the file's mode;
    // both writes go through a temporary file and a rename. A read-only
    // file is written only when the save is forced.
    WriteRules rules;
    rules.over_read_only = force;
    if (file_facts(panel_path_).read_only && !force) {
        *error = panel_path_ + " is read-only: save anyway to write over it";
        return SaveResult::ReadOnly;
    }
    rules.mode_of = panel_path_;
    if (bytes && !keep_backups(disk, rules, error)) return SaveResult::Failed;
    const std::string& text = history_.text();
    const std::string warning = hard_link_warning(panel_path_);
    rules.mode_of.clear();
    if (!write_file_bytes(panel_path_, text.data(), text.size(), &why, nullptr, rules)) {
        *error = why + "; the file stays as it was";
        return SaveResult::Failed;
    }
    *error = warning;
    history_.saved();
    changed_on_disk_ = false;
    reloader_.rewatch(panel_path_);
    changed();
    return SaveResult::Saved;
}

bool Session::revert(std::string* error, bool* too_large) {
    std::string why;
    auto bytes = read_file_bytes(panel_path_, &why, kMaxPanelFileBytes);
    if (too_large) *too_large = false;
    if (!bytes) {
        if (too_large) *too_large = past_panel_limit(panel_path_);
        *error = panel_path_ + unreadable_state(panel_path_, why) + "; the text stays as it was";
        return false;
    }
    std::string disk(bytes->begin(), bytes->end());
    if (disk != history_.text()) history_.take_disk(std::move(disk));
    else history_.saved();
    changed_on_disk_ = false;
    reloader_.rewatch(panel_path_);
    take_text();
    show_text();
    return true;
}

// The serial is the one that layout() and lint() also give, so a reader can tell whether their
// answers belong to the same text as this status.
Json Session::edit_status() const {
    Json j = Json::object();
    j.set("dirty", history_.dirty());
    j.set("changed_on_disk", changed_on_disk_);
    j.set("undo", static_cast<uint64_t>(history_.undo_steps()));
    j.set("redo", static_cast<uint64_t>(history_.redo_steps()));
    j.set("undo_label", history_.undo_label());
    j.set("redo_label", history_.redo_label());
    j.set("serial", history_.serial());
    return j;
}

Json Session::layout() const {
    const PanelSource& source = source_;
    const PanelConfig& config = source.config();
    Json j = Json::object();
    j.set("generation", generation_);
    j.set("serial", history_.serial());
    Json file = Json::object();
    file.set("path", panel_path_);
    file.set("encoding", source.windows1252() ? "Windows-1252" : "UTF-8");
    file.set("byte_order_mark", source.byte_order_mark());
    file.set("line_end", source.line_end() == "\r\n" ? "CRLF" : "LF");
    file.set("lines", source.line_count());
    j.set("file", file);
    // The panel shown was loaded from this text (not from an older one kept
    // while this one does not load).
    const Panel* panel = panel_ && shown_serial_ == history_.serial() ? panel_.get() : nullptr;
    j.set("loaded", panel != nullptr);

    // Where each section ends: the line before the next.
    std::vector<int> headers;
    for (const PanelEntry& e : config.entries)
        if (e.key.empty()) headers.push_back(e.line);
    auto section_end = [&](int line) {
        auto next = std::upper_bound(headers.begin(), headers.end(), line);
        return next == headers.end() ? source.line_count() : *next - 1;
    };

    Json windows = Json::array();
    Json gauges = Json::array();
    // The windows created, then the sections the simulator does not create, in file order.
    std::vector<std::pair<const PanelWindowConfig*, bool>> sections;
    for (const PanelWindowConfig& w : config.windows) sections.push_back({&w, true});
    for (const PanelWindowConfig& w : config.not_created) sections.push_back({&w, false});
    std::stable_sort(sections.begin(), sections.end(), [](const auto& a, const auto& b) { return a.first->line < b.first->line; });
    for (const auto& [window, created] : sections) {
        const PanelWindowConfig& w = *window;
        Json wj = Json::object();
        wj.set("section", w.section);
        wj.set("created", created);
        if (!created) {
            wj.set("not_created", "not created: " + config.not_created_why);
            Json fix = Json::object();
            fix.set("op", edit_op_name(PanelEdit::Op::CloseGap));
            wj.set("fix", fix);
        }
        wj.set("label", w.label());
        wj.set("number", w.number);
        wj.set("vcockpit", w.vcockpit);
        wj.set("line", w.line);
        wj.set("last_line", section_end(w.line));
        wj.set("title", w.title);
        Json keys = Json::object();
        for (const PanelEntry& e : config.entries)
            if (!e.key.empty() && e.line > w.line && e.line <= section_end(w.line) && !(ascii_lower(e.key).rfind("gauge", 0) == 0))
                keys.set(e.key, e.value);
        wj.set("keys", keys);
        int index = -1;
        if (panel && created)
            for (size_t i = 0; i < panel->windows().size(); ++i)
                if (panel->windows()[i].config.line == w.line) index = static_cast<int>(i);
        wj.set("index", index);
        if (index >= 0) {
            const PanelWindow& pw = panel->windows()[static_cast<size_t>(index)];
            PIXPOINT o = panel->screen_origin(index);
            wj.set("pixels", pair(pw.width, pw.height));
            wj.set("scale", pair(pw.scale_x, pw.scale_y));
            wj.set("units", pair(std::round(pw.width / pw.scale_x), std::round(pw.height / pw.scale_y)));
            wj.set("box", pw.vcockpit() ? Json(nullptr) : describe_box(o.x, o.y, pw.width, pw.height));
            wj.set("visible", pw.visible);
            wj.set("ident", pw.vcockpit() ? Json(nullptr) : Json(pw.ident));
        }
        windows.push(wj);

        for (const GaugePlacement& p : w.gauges) {
            Json gj = Json::object();
            gj.set("section", w.section);
            gj.set("key", p.key);
            auto id = gauge_ids_.find(p.line);
            gj.set("id", id == gauge_ids_.end() ? Json(nullptr) : Json(id->second));
            gj.set("number", p.number);
            gj.set("html", p.html);
            gj.set("line", p.line);
            gj.set("text", source.text(p.line));
            gj.set("name", placement_name(p));
            gj.set("x", p.x);
            gj.set("y", p.y);
            gj.set("w", optional_int(p.w));
            gj.set("h", optional_int(p.h));
            gj.set("parameter", p.parameter);
            gj.set("window", index);
            // Where it stands on its window, pixels: the placed gauge's box,
            // or the placeholder's of a gauge the load skipped.
            Json box = nullptr;
            Json instance = nullptr;
            Json skipped = nullptr;
            if (panel) {
                const auto& list = panel->instances();
                for (size_t i = 0; i < list.size(); ++i)
                    if (list[i]->window == index && list[i]->placement.line == p.line) {
                        const GaugeInstance& g = *list[i];
                        box = describe_box(g.px, g.py, g.pw, g.ph);
                        instance = static_cast<uint64_t>(i);
                        gj.set("native", pair(g.native_w, g.native_h));
                    }
                for (const SkippedGauge& s : panel->skipped())
                    if (s.window == index && s.placement.line == p.line) {
                        box = describe_box(s.px, s.py, s.pw, s.ph);
                        skipped = s.why;
                    }
            }
            gj.set("box", box);
            gj.set("instance", instance);
            gj.set("skipped", skipped);
            gauges.push(gj);
        }
    }
    j.set("windows", windows);
    j.set("gauges", gauges);
    return j;
}

Json Session::lint() const {
    const PanelConfig& config = source_.config();
    const Panel* panel = panel_ && shown_serial_ == history_.serial() ? panel_.get() : nullptr;
    std::vector<Diagnostic> findings = lint_findings(config, panel);
    Json list = Json::array();
    size_t errors = 0;
    for (const Diagnostic& d : findings) {
        Json f = describe_diagnostic(d);
        f.set("kind", finding_kind(d));
        list.push(f);
        errors += d.severity == Diagnostic::Severity::Error ? 1 : 0;
    }
    Json j = Json::object();
    j.set("serial", history_.serial());
    j.set("errors", static_cast<uint64_t>(errors));
    j.set("warnings", static_cast<uint64_t>(findings.size() - errors));
    j.set("findings", list);
    return j;
}

const GaugeCatalog& Session::catalog() {
    if (!catalog_) {
        std::vector<std::string> folders = {folder_of(panel_path_)};
        for (const std::string& d : reloader_.gauge_dirs()) folders.push_back(d);
        for (const std::string& d : Panel::default_gauge_dirs()) folders.push_back(d);
        std::vector<std::string> unique;
        for (const std::string& d : folders)
            if (std::find(unique.begin(), unique.end(), d) == unique.end()) unique.push_back(d);
        catalog_ = std::make_unique<GaugeCatalog>(GaugeCatalog::build(unique, true));
    }
    return *catalog_;
}

// Draws the window anew at each call, with the session's night setting. The section name matches
// in any case and the first match wins; having no panel at all ends in the same error as an
// unknown section.
std::vector<uint8_t> Session::window_png(const std::string& section, std::string* error) {
    if (panel_)
        for (size_t i = 0; i < panel_->windows().size(); ++i)
            if (equal_nocase(panel_->windows()[i].config.section, section))
                return encode_png(render_window(*panel_, static_cast<int>(i), render_options_for(*panel_, night_)));
    *error = "the panel shows no window [" + section + "]";
    return {};
}

std::vector<std::string> Session::backgrounds() const {
    // A link that leads out of the panel's folder is not one of its bitmaps.
    const std::string folder = folder_of(panel_path_);
    std::vector<std::string> out;
    for (const std::string& name : files_with_extension(folder, ".bmp"))
        if (outside_folder(join_path(folder, name), folder).empty()) out.push_back(name);
    return out;
}

}  // namespace gh
