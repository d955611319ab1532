/*
 * Keeps a panel file's text beside a config read from it on demand, and works out what a batch of
 * edits altered. Changing a line or the path drops the stored config, so the next config() call
 * reads it afresh. apply() holds on to the old reading, passes the edits to apply_edits(), then
 * compares old with new, sorting differences into whole panel, one window's gauge list or a single
 * gauge.
 */
#include "panel/panel_source.h"

#include <algorithm>

#include "panel/panel_edit.h"

namespace gh {

PanelSource::PanelSource(const std::string& bytes, std::string path) : text_(bytes), path_(std::move(path)) {}

void PanelSource::replace(int number, std::string raw) {
    text_.replace(number, std::move(raw));
    config_.reset();
}

void PanelSource::replace_span(int number, CfgSpan span, const std::string& raw) {
    text_.replace_span(number, span, raw);
    config_.reset();
}

void PanelSource::insert(int before, std::string raw) {
    text_.insert(before, std::move(raw));
    config_.reset();
}

void PanelSource::erase(int number) {
    text_.erase(number);
    config_.reset();
}

void PanelSource::set_path(const std::string& path) {
    if (path == path_) return;
    path_ = path;
    config_.reset();
}

const PanelConfig& PanelSource::config() const {
    if (!config_) config_ = std::make_shared<const PanelConfig>(read_panel_lines(text_, path_));
    return *config_;
}

namespace {

// A window's own settings: all but its gauges.
bool same_but_gauges(const PanelWindowConfig& a, const PanelWindowConfig& b) {
    PanelWindowConfig x = a, y = b;
    x.gauges.clear();
    y.gauges.clear();
    return x == y;
}

bool same_diagnostics(const std::vector<Diagnostic>& a, const std::vector<Diagnostic>& b) {
    // Given both ends of both lists, std::equal reports lists of different length as unequal
    // instead of reading past the shorter.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Diagnostic& x, const Diagnostic& y) {
        return x.severity == y.severity && x.file == y.file && x.line == y.line && x.what == y.what;
    });
}

}  // namespace

PanelChanges config_changes(const PanelConfig& before, const PanelConfig& after) {
    PanelChanges c;
    c.diagnostics = !same_diagnostics(before.diagnostics, after.diagnostics);
    // The size test also guards the loops below, which index before.windows by after's count.
    c.windows = before.path != after.path || before.alias_files != after.alias_files ||
                before.windows.size() != after.windows.size();
    for (size_t i = 0; !c.windows && i < after.windows.size(); ++i)
        c.windows = !same_but_gauges(before.windows[i], after.windows[i]);
    if (c.windows) return c;
    for (size_t i = 0; i < after.windows.size(); ++i) {
        const std::vector<GaugePlacement>& was = before.windows[i].gauges;
        const std::vector<GaugePlacement>& now = after.windows[i].gauges;
        if (was == now) continue;
        bool same_list = was.size() == now.size();
        for (size_t k = 0; same_list && k < now.size(); ++k)
            same_list = was[k].key == now[k].key && was[k].line == now[k].line && was[k].html == now[k].html;
        // A differing count, key, line or html marks the whole window's list; otherwise single
        // gauges are reported as {window, gauge}.
        if (!same_list) {
            c.gauge_lists.push_back(i);
            continue;
        }
        for (size_t k = 0; k < now.size(); ++k)
            if (!(was[k] == now[k])) c.gauges.push_back({i, k});
    }
    return c;
}

bool PanelSource::apply(const std::vector<PanelEdit>& edits, const EditContext& context, PanelChanges* changes,
                        std::vector<EditOutcome>* outcomes, std::string* error) {
    set_path(context.path);
    config();
    // config() has just filled config_, so this is not null. Sharing ownership keeps the old
    // reading alive when the edits reset config_.
    std::shared_ptr<const PanelConfig> before = config_;
    std::vector<EditOutcome> done;
    if (!apply_edits(this, edits, context, &done, error)) return false;
    if (changes) {
        *changes = config_changes(*before, config());
        for (const EditOutcome& o : done)
            for (int line : o.lines) changes->lines.push_back(line);
        std::sort(changes->lines.begin(), changes->lines.end());
        // unique() drops only neighbouring repeats, hence the sort: 7, 3, 7 becomes 3, 7.
        changes->lines.erase(std::unique(changes->lines.begin(), changes->lines.end()), changes->lines.end());
    }
    // Moved out last, since the loop above still reads done.
    if (outcomes) *outcomes = std::move(done);
    return true;
}

}  // namespace gh
