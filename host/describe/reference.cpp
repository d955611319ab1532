/*
 * Builds the gauge reference in memory, as Markdown pages and pictures, by running the gauges and
 * recording what they show. build_reference lists the gauges of the modules, then a CardWriter for
 * each one sets up fresh one-gauge panels (Probe), drives them with values, failures, selections
 * and clicks, and turns the results into tables and images. What the other pages need from a card
 * is copied into a GaugeEntry, so the index and the host page are written last. Inside a card the
 * order counts as well: the states need uses_, and the list of sent events needs the clicks tried
 * before it.
 */
#include "describe/reference.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "base/numbers.h"
#include "base/paths.h"
#include "describe/host_numbers.h"
#include "draw/overlay.h"
#include "draw/render.h"
#include "panel/display.h"
#include "panel/gauge_uses.h"
#include "panel/panel.h"

namespace gh {
namespace {

// Pictures stand on the panel's dark grey, so that what the gauge leaves
// transparent reads as panel. The default picture and its overlays are at
// most kLargeSide pixels on their longer side, the state pictures kSmallSide:
// the whole reference stays a few megabytes.
constexpr Rgba kBackdrop{46, 48, 52, 255};
constexpr int kLargeSide = 300;
constexpr int kSmallSide = 150;
// The parameter text a gauge with a gauge callback is tried with, and the
// ident of the window each fresh host places the gauge on.
constexpr const char* kSampleParameter = "10001";
constexpr uint32_t kProbeWindowIdent = 10001;

// ---- text

std::string code(const std::string& s) { return "`" + s + "`"; }

std::string number_text(double v) { return format_double(v); }

std::string box_text(const PIXBOX& b) {
    return std::to_string(b.x) + ", " + std::to_string(b.y) + ", " + std::to_string(b.size_x) + " × " +
           std::to_string(b.size_y);
}

// Like the other cell helpers, puts the number first and a name behind it if the host has one. An
// unknown number still gets a full cell, so a table row is never left short of a column.
std::string variable_cell(int token) {
    const HostVariable* v = find_variable(token);
    if (!v) return std::to_string(token) + " (no meaning to the host: reads 0)";
    return std::to_string(token) + " " + code(v->name) + " (" + v->unit + ")";
}

// "14 `landing_light` = 1".
std::string token_equals(int token, double value) {
    const HostVariable* v = find_variable(token);
    return std::to_string(token) + (v ? " " + code(v->name) : std::string()) + " = " + number_text(value);
}

std::string event_cell(uint32_t id) {
    const EventRow* row = find_event(id);
    return std::to_string(id) + " " + (row ? code(event_keyword(*row)) : std::string("(unknown to the host)"));
}

std::string failure_cell(int key) {
    const char* name = failure_key_name(key);
    return std::to_string(key) + " " + (name ? code(name) : std::string("(unknown)"));
}

std::string help_cell(int id) {
    if (id == 0) return "none";
    const char* text = help_text(id);
    return std::to_string(id) + " " + (text ? text : "(no text known)");
}

std::string action_word(ENUM action) {
    switch (action) {
        case FAIL_ACTION_NONE: return "none (named only)";
        case FAIL_ACTION_FREEZE: return "freeze: keeps what it shows";
        case FAIL_ACTION_ZERO: return "zero: every binding reads 0";
        case FAIL_ACTION_NO_DRAW: return "no draw: hidden with its children";
        case FAIL_ACTION_COVER: return "cover";
        default: return "action " + std::to_string(action);
    }
}

// What the host does on an event, from its row of the event table.
std::string event_effect(const EventRow& row) {
    // A row whose variable is 0 gets an empty label. The two selection kinds never use it, but a
    // kind that puts it in its sentence needs a row that names a variable.
    const std::string var = row.variable ? variable_label(row.variable) : std::string();
    switch (row.kind) {
        case EventKind::Flip: return "flips " + var + " between 0 and 1";
        case EventKind::SetToValue: return "sets " + var + " to the event's value";
        case EventKind::Step:
            // number_text brings the minus of a negative step with it but no plus, so the plus is
            // added here: a step of 5 reads as +5 and one of -5 as -5.
            return std::string("moves ") + var + " by " + (row.step > 0 ? "+" : "") + number_text(row.step) +
                   ", held within " + number_text(row.low) + " to " + number_text(row.high);
        case EventKind::ClockHourDown: return "steps " + var + " down one, 0 after 23 wraps to 23";
        case EventKind::ClockHourUp: return "steps " + var + " up one, 23 wraps to 0";
        case EventKind::ClockMinuteDown: return "steps " + var + " down one, wrapping, hours unchanged";
        case EventKind::ClockMinuteUp: return "steps " + var + " up one, wrapping, hours unchanged";
        case EventKind::ClockSecondsReset: return "sets " + var + " to 0";
        // The sequence numbers are written out in these two sentences, while the preview page
        // takes them from selection_cycle(). A change to the cycle needs a change to these words
        // too.
        case EventKind::SelectPrevious: return "steps the selection back: none, 26, 25, 24, 23, none";
        case EventKind::SelectNext: return "steps the selection forward: none, 23, 24, 25, 26, none";
    }
    return "";
}

// How the simulator's value becomes the host's, from the variable's row.
std::string sim_conversion_text(const HostVariable& v) {
    switch (v.sim_conversion) {
        case SimConversion::None: return "-";
        case SimConversion::Switch: return "on/off: anything but 0 is 1";
        case SimConversion::Scale:
            // Equal scale and divisor cancel out, so the value is passed on unchanged and no
            // factor is shown. Otherwise the quotient is printed: 64 over 127 becomes × 0.503937.
            if (v.sim_scale == v.sim_scale_per) return "as it comes";
            // Six figures: the factors are ratios such as 64/127.
            char factor[32];
            std::snprintf(factor, sizeof factor, "%.6g", v.sim_scale / v.sim_scale_per);
            return std::string("× ") + factor;
        case SimConversion::ClockHours:
        case SimConversion::ClockMinutes:
        case SimConversion::ClockSeconds: return std::string("the ") + sim_conversion_name(v.sim_conversion) + ", whole";
    }
    return "-";
}

// What value the simulator's event carries, from the event's row.
std::string sim_event_value_text(const EventRow& row) {
    switch (row.sim_value) {
        // The simulator's event takes a value in either case, so an event that has nothing to say
        // is described as sending 0 and not as sending no value.
        case SimEventValue::None: return "none (0)";
        case SimEventValue::Lever:
            return "the event's value, held within 0 to " + std::to_string(kLeverFull) + ", scaled to 0 to " +
                   std::to_string(kSimLeverFull);
    }
    return "-";
}

std::string cursor_text(ENUM cursor) { return cursor_name(cursor); }

std::string flags_text(uint32_t flags) {
    std::vector<std::string> words;
    if (flags & MOUSE_LEFTSINGLE) words.push_back("click");
    if (flags & MOUSE_LEFTDRAG) words.push_back("drag");
    if (flags & MOUSE_LEFTRELEASE) words.push_back("release");
    if (flags & MOUSE_DOWN_REPEAT) words.push_back("repeats while held");
    if (flags & MOUSE_RIGHTSINGLE) words.push_back("right click");
    if (words.empty()) return "nothing";
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) out += (i ? ", " : "") + words[i];
    return out;
}

// A file name part from an element ref: "needle#2" -> "needle2".
std::string file_part(const std::string& ref) {
    // The # has to go because these names end up in Markdown links, where it would start a
    // fragment and cut the file name off.
    std::string out;
    for (char c : ref)
        if (c != '#') out += c;
    return out;
}

// ---- pictures

struct Probe {
    // The panel owns the gauge, and the pointer below is good only as long as this panel lives.
    // Moving a Probe keeps it valid, since the panel itself stays where it is on the heap.
    std::unique_ptr<Panel> panel;
    GaugeInstance* gauge = nullptr;
};

// Where a gauge's module is found and what its pages are called. module_name serves twice, as the
// folder of the module's cards and as the part before the ! in a gauge's full name.
struct GaugeSource {
    std::string module_path;
    std::string module_name;
    std::string site;  // ReferenceOptions::site
    std::vector<std::string> gauge_dirs;
};

// A fresh host with the gauge alone on a window, at its own pixel size, not
// yet updated.
bool make_probe(const GaugeSource& src, const std::string& gauge, const std::string& parameter, Probe* probe,
                std::string* error) {
    // Starts from a new Panel on each call, so nothing set, failed or clicked on an earlier host
    // can show in this one. On a false return the gauge may be null, and the caller must use
    // nothing but the error text.
    probe->panel = std::make_unique<Panel>();
    probe->panel->add_gauge_dir(folder_of(src.module_path));
    for (const std::string& dir : src.gauge_dirs) probe->panel->add_gauge_dir(dir);
    PanelWindowConfig w;
    w.title = "reference";
    w.has_ident = true;
    w.ident = kProbeWindowIdent;
    w.size_mm_x = 2000;
    w.size_mm_y = 2000;
    if (probe->panel->add_window(w, error) < 0) return false;
    GaugePlacement p;
    p.number = 0;
    p.line = 1;
    p.module = src.module_name;
    p.gauge = gauge;
    p.parameter = parameter;
    // Window 0 is the one just added, as the panel was empty until then. The window has to exist
    // before a gauge can be placed on it.
    probe->gauge = probe->panel->place(0, p, src.module_name + "!" + gauge, error);
    if (!probe->gauge) return false;
    // The placed size is set to the picture's own, so the gauge stands at scale 1 and its pixels
    // and those of its place are the same.
    probe->gauge->pw = probe->gauge->native_w;
    probe->gauge->ph = probe->gauge->native_h;
    return true;
}

// Shrinks and never enlarges. For a side of 300 a gauge of 600 × 400 gives 0.5, and one of 200 ×
// 100 gives 1.0.
double fit_scale(const GaugeInstance& g, int side) {
    const int longer = std::max(g.native_w, g.native_h);
    return longer > side ? static_cast<double>(side) / longer : 1.0;
}

Image picture_of(const GaugeInstance& g, int side) {
    Image canvas(g.native_w, g.native_h, kBackdrop);
    blit(canvas, render_gauge(g, RenderOptions{}), 0, 0);
    const double s = fit_scale(g, side);
    // An exact comparison is enough here, since fit_scale returns the literal 1.0 whenever nothing
    // is to be shrunk.
    if (s == 1.0) return canvas;
    // The lower limit keeps a very flat gauge from losing a side altogether: 1000 × 2 at a side of
    // 150 has a scale of 0.15, its height rounds to 0 and is raised to 1.
    const int w = std::max(1, static_cast<int>(std::round(g.native_w * s)));
    const int h = std::max(1, static_cast<int>(std::round(g.native_h * s)));
    return resize(canvas, w, h);
}

Image overlay_picture(const GaugeInstance& g, OverlayKind kind) {
    // The overlay is drawn on the picture after it was shrunk, so that its labels keep their
    // height of 11 pixels however large the gauge is.
    Image picture = picture_of(g, kLargeSide);
    GaugeFrame frame;
    // Taken from the finished picture and not from fit_scale, because the sides were rounded. A
    // gauge of 500 × 333 at 300 becomes 300 × 200, so the scale down is 200 / 333 and not quite
    // 0.6.
    frame.scale_x = static_cast<double>(picture.width()) / g.native_w;
    frame.scale_y = static_cast<double>(picture.height()) / g.native_h;
    OverlayStyle style;
    // The click areas are numbered because the card's tables refer to them by number; the
    // calibration rays have no table to match.
    style.numbered = kind == OverlayKind::Mouse;
    style.label_height = 11;
    draw_gauge_overlay(picture, g, frame, kind, style);
    return picture;
}

// One picture of the card's states table.
struct StateRow {
    std::string name;  // file name part
    std::string what;
    std::string how;
    Image picture;
};

// ---- one gauge

class CardWriter {
  public:
    // Keeps a reference to src and a pointer to the file list, and owns neither, so both must
    // outlive the writer. All cards append to the same list.
    CardWriter(const GaugeSource& src, const std::string& gauge, std::vector<ReferenceFile>* files)
        : src_(src), gauge_(gauge), files_(files) {}

    // Fills everything the accessors below return, so they are to be read only after it has
    // returned true. After a failure the file list may already hold some of this gauge's pictures.
    bool write(std::string* error);
    const GaugeUses& uses() const { return uses_; }
    const std::vector<uint32_t>& function_events() const { return function_events_; }
    int help_id() const { return help_id_; }
    int width_px() const { return width_px_; }
    int height_px() const { return height_px_; }
    unsigned size_x_mm() const { return size_x_mm_; }

  private:
    bool fresh(Probe* p, std::string* error, const std::string& parameter = "") {
        return make_probe(src_, gauge_, parameter, p, error);
    }
    // The path as the card needs it, relative to the module's folder in which the card lies.
    // add_picture puts the module's name in front to get the path from the reference's root; the
    // two must agree or the links in the card break.
    std::string picture_path(const std::string& part) const { return "pictures/" + gauge_ + part + ".png"; }
    void add_picture(const std::string& part, Image picture) {
        ReferenceFile f;
        f.path = src_.module_name + "/" + picture_path(part);
        f.picture = std::move(picture);
        f.is_picture = true;
        files_->push_back(std::move(f));
    }
    bool states(std::vector<StateRow>* rows, std::string* error);
    bool click_probes(std::string* md, std::string* error);

    const GaugeSource& src_;
    std::string gauge_;
    std::vector<ReferenceFile>* files_;
    GaugeUses uses_;
    // Events seen to come out of mouse functions when click_probes ran. No record declares them,
    // so trying the clicks is the way to learn of them.
    std::vector<uint32_t> function_events_;
    std::vector<std::string> services_;
    int help_id_ = 0;
    int width_px_ = 0, height_px_ = 0;
    unsigned size_x_mm_ = 0;
};

// Makes the rows of the states table, a fresh host for each picture. base serves to walk the
// elements; since each host places the same gauge, element i of base is element i of each of them.
// uses_ must be set before the call, as the failures at the end are taken from it.
bool CardWriter::states(std::vector<StateRow>* rows, std::string* error) {
    Probe base;
    if (!fresh(&base, error)) return false;
    base.panel->update();
    const std::vector<ElementState>& elements = base.gauge->elements;
    for (size_t i = 0; i < elements.size(); ++i) {
        const ElementState& s = elements[i];
        const ELEMENT_HEADER* e = s.element;
        const std::string ref = element_ref(s);
        if (e->element_type == ELEMENT_TYPE_ICON) {
            const auto* icon = reinterpret_cast<const ELEMENT_ICON*>(e);
            // An icon with a single state has nothing to compare; the card's main picture already
            // shows it.
            if (icon->num_icons <= 1) continue;
            const int token = icon->source_var.id;
            // The values tried for each state: the default, the state numbers,
            // the ends and middle of the variable's travel.
            std::vector<double> tries;
            // Keeps the first place of a value and drops repeats, so the default is tried before
            // the others. With a default of 1, three states and a travel from 0 to 2, the list is
            // 1, 0, 2, and both the travel's ends and its middle add nothing.
            auto add_try = [&](double v) {
                if (std::find(tries.begin(), tries.end(), v) == tries.end()) tries.push_back(v);
            };
            if (const HostVariable* v = find_variable(token)) add_try(v->default_value);
            for (int k = 0; k < icon->num_icons && k < 16; ++k) add_try(k);
            if (const HostVariable* t = find_travel(token)) {
                add_try(t->low);
                add_try((t->low + t->high) / 2);
                add_try(t->high);
            }
            for (int k = 0; k < icon->num_icons && k < 16; ++k) {
                StateRow row;
                row.name = "-" + file_part(ref) + "-state" + std::to_string(k);
                row.what = ref + " state " + std::to_string(k);
                bool found = false;
                // Sets the values one after another, each on a new host, until the icon shows
                // state k, and names the first value that does. An icon without a variable (token
                // 0) gets an empty list and goes straight to the fallback below.
                for (double v : token != 0 ? tries : std::vector<double>{}) {
                    Probe p;
                    if (!fresh(&p, error)) return false;
                    p.panel->sim().set(token, v);
                    p.panel->update();
                    const ElementState& got = p.gauge->elements[i];
                    if (got.icon_state != k) continue;
                    row.how = token_equals(token, v);
                    if (!got.icon_has_bitmap) row.how += "; the module has no bitmap for it: nothing is drawn";
                    row.picture = picture_of(*p.gauge, kSmallSide);
                    found = true;
                    break;
                }
                if (!found) {
                    // The state set on the element itself, after an update.
                    Probe p;
                    if (!fresh(&p, error)) return false;
                    p.panel->update();
                    ElementState& forced = p.gauge->elements[i];
                    // Written into the element behind the update and followed by no other, because
                    // an update works out the state from the variable again and would undo it. The
                    // bitmap flag has to be set along with it: state k is drawn from bitmap
                    // resource_id + k, which the module may not have.
                    forced.icon_state = k;
                    forced.value = k;
                    forced.icon_has_bitmap = p.gauge->module->bitmap(static_cast<uint32_t>(e->resource_id + k)) != nullptr;
                    row.how = "the state itself (no tried value of " +
                              (token ? variable_label(token) : std::string("its variable")) + " gives it)";
                    if (!forced.icon_has_bitmap) row.how += "; the module has no bitmap for it: nothing is drawn";
                    row.picture = picture_of(*p.gauge, kSmallSide);
                }
                rows->push_back(std::move(row));
            }
        } else if (e->element_type == ELEMENT_TYPE_NEEDLE) {
            const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(e);
            const UINT32 n = needle->nonlinearity_table_size;
            // Without a table there is no first or last point to turn to, and the reads below
            // would go out of bounds. A needle with more than 256 points gets no state pictures
            // either.
            if (!needle->nonlinearity_table || n == 0 || n > 256) continue;
            // The middle is halfway between the two end values, not the middle entry of the table:
            // ends of 0 and 100 give 50 even if most of the points lie below 20.
            const double first = needle->nonlinearity_table[0].value, last = needle->nonlinearity_table[n - 1].value;
            const struct {
                const char* name;
                const char* where;
                double value;
            } points[] = {{"first", "its table's first point", first},
                          {"middle", "halfway between its table's ends", (first + last) / 2},
                          {"last", "its table's last point", last}};
            for (const auto& point : points) {
                // The needle itself turned to the reading, after an update.
                Probe p;
                if (!fresh(&p, error)) return false;
                p.panel->update();
                ElementState& shown = p.gauge->elements[i];
                shown.value = point.value;
                // An update turns a needle by no more than its max_degrees_per_tick, so setting
                // the variable and updating once could catch it on its way. Writing both the angle
                // shown and its goal puts it at the reading at once.
                shown.angle_deg = shown.angle_goal_deg = needle_angle_for(*needle, point.value);
                StateRow row;
                row.name = "-" + file_part(ref) + "-" + point.name;
                row.what = ref + " at " + number_text(point.value);
                row.how = std::string("the reading at ") + point.where + ", " + fixed(shown.angle_deg, 2) +
                          "° from straight up";
                row.picture = picture_of(*p.gauge, kSmallSide);
                rows->push_back(std::move(row));
            }
        } else if (e->element_type == ELEMENT_TYPE_SLIDER) {
            const auto* slider = reinterpret_cast<const ELEMENT_SLIDER*>(e);
            const HostVariable* tx = find_travel(slider->source_var_x.id);
            const HostVariable* ty = find_travel(slider->source_var_y.id);
            // A slider is shown at the ends of its variable's travel, so one with no known travel
            // on either axis gets no pictures.
            if (!tx && !ty) continue;
            for (int end = 0; end < 2; ++end) {
                Probe p;
                if (!fresh(&p, error)) return false;
                std::string how;
                // When one variable moves both axes the two pointers are equal, and the second is
                // replaced by null so that it is set and named once. With two variables both go to
                // their low ends together, then both to their high ends.
                for (const HostVariable* t : {tx, ty == tx ? nullptr : ty}) {
                    if (!t) continue;
                    const double v = end == 0 ? t->low : t->high;
                    p.panel->sim().set(t->token, v);
                    how += (how.empty() ? "" : ", ") + token_equals(t->token, v);
                }
                p.panel->update();
                const ElementState& got = p.gauge->elements[i];
                StateRow row;
                row.name = "-" + file_part(ref) + (end == 0 ? "-low" : "-high");
                row.what = ref + (end == 0 ? " at the low end" : " at the high end");
                // The offsets are read after the update, so they are what the gauge itself made of
                // the values and not a figure worked out here.
                row.how = how + ": offset " + std::to_string(got.offset_x) + ", " + std::to_string(got.offset_y) +
                          " pixels";
                row.picture = picture_of(*p.gauge, kSmallSide);
                rows->push_back(std::move(row));
            }
        } else if (e->element_type == ELEMENT_TYPE_STRING) {
            const SEQ_REC* list = reinterpret_cast<const ELEMENT_STRING*>(e)->hilite_list;
            // The highlight list ends at sequence 0, with a limit of 256 entries in case that end
            // does not come. The selection has to be made before the update, which is what puts
            // the highlighted characters into the element.
            for (int k = 0; list && k < 256 && list[k].seq_id != 0; ++k) {
                Probe p;
                if (!fresh(&p, error)) return false;
                p.panel->sim().select(list[k].seq_id);
                p.panel->update();
                const ElementState& got = p.gauge->elements[i];
                StateRow row;
                row.name = "-" + file_part(ref) + "-select" + std::to_string(list[k].seq_id);
                row.what = ref + " highlighted";
                row.how = "selection " + sequence_label(list[k].seq_id) + ": \"" + got.text + "\", characters " +
                          std::to_string(got.hilite_first) + " to " + std::to_string(got.hilite_last);
                row.picture = picture_of(*p.gauge, kSmallSide);
                rows->push_back(std::move(row));
            }
        }
    }
    for (int key : uses_.failure_keys) {
        Probe p;
        if (!fresh(&p, error)) return false;
        // One key fails at a time, so what the picture shows comes from this failure alone. After
        // the update an element's failure_key names the entry that took hold, which is how the
        // elements that react are found.
        p.panel->sim().fail(key);
        p.panel->update();
        std::string how;
        for (const ElementState& s : p.gauge->elements)
            if (s.failure_key == key)
                how += (how.empty() ? "" : "; ") + element_ref(s) + " " + action_word(s.failure_action);
        StateRow row;
        row.name = "-fail" + std::to_string(key);
        row.what = "failure " + failure_label(key);
        row.how = how.empty() ? "no element acts: an earlier entry of each list wins" : how;
        row.picture = picture_of(*p.gauge, kSmallSide);
        rows->push_back(std::move(row));
    }
    return true;
}

// What a click at the top, middle and bottom of each click box does, each on
// a fresh host.
bool CardWriter::click_probes(std::string* md, std::string* error) {
    // Gives the geometry and is neither updated nor clicked. The clicks go to hosts of their own,
    // as one click may change what the next one does.
    Probe base;
    if (!fresh(&base, error)) return false;
    const MouseMap& map = base.gauge->mouse;
    // Returns before the table's heading is written, so that no heading is left standing without
    // rows.
    if (map.children.empty()) return true;
    *md += "| # | box (gauge pixels) | cursor | reacts to | does | what a click does |\n|---|---|---|---|---|---|\n";
    for (size_t c = 0; c < map.children.size(); ++c) {
        const MouseChild& child = map.children[c];
        const MOUSERECT& r = *child.rect;
        const PIXBOX& region = map.regions[static_cast<size_t>(child.region)].box;
        // Where the box acts: cut to its region and to the gauge.
        const int x0 = std::max({child.box.x, region.x, 0}), y0 = std::max({child.box.y, region.y, 0});
        // x1 and y1 lie one past the last pixel. A box at x 90 and 20 wide, in a region 200 wide
        // on a gauge 100 wide, runs from 90 to min(110, 200, 100) = 100: columns 90 to 99, with
        // the middle at (90 + 100 - 1) / 2 = 94.
        const int x1 = std::min({child.box.x + child.box.size_x, region.x + region.size_x, base.gauge->native_w});
        const int y1 = std::min({child.box.y + child.box.size_y, region.y + region.size_y, base.gauge->native_h});
        // A box that has both an event and a function is described by its event; what its clicks
        // really lead to stands in the last column.
        std::string does = r.event_id != 0 ? "event " + event_cell(static_cast<uint32_t>(r.event_id))
                                           : r.mouse_function ? std::string("mouse function") : std::string("nothing");
        std::string clicks;
        if (x1 > x0 && y1 > y0) {
            const int cx = (x0 + x1 - 1) / 2;
            std::vector<std::pair<std::string, int>> rows = {{"middle", (y0 + y1 - 1) / 2}};
            // A box with an event is tried once, in the middle. A mouse function is code and may
            // answer differently by row, so it is tried at three: for rows 10 to 19 these are 10,
            // 14 and 19. In a box one pixel high all three are the same row.
            if (r.mouse_function) rows = {{"top row", y0}, {"middle", (y0 + y1 - 1) / 2}, {"bottom row", y1 - 1}};
            for (const auto& [where, y] : rows) {
                Probe p;
                if (!fresh(&p, error)) return false;
                p.panel->update();
                std::string said;
                for (const HostAction& a : p.panel->click(*p.gauge, cx, y)) {
                    said += (said.empty() ? "" : "; ") + a.text;
                    // The host services a mouse function called, by the first word of what it did.
                    const std::string service = a.text.substr(0, a.text.find(' '));
                    // The service is the text up to its first space, or all of it if there is
                    // none. Texts that begin with the word mouse are not counted, and events go to
                    // function_events_ below. The check for repeats matters because three clicks
                    // on one box often call the same service.
                    if (r.mouse_function && !a.is_event && service != "mouse" &&
                        std::find(services_.begin(), services_.end(), service) == services_.end())
                        services_.push_back(service);
                    if (a.is_event && r.mouse_function &&
                        std::find(function_events_.begin(), function_events_.end(), a.event_id) == function_events_.end())
                        function_events_.push_back(a.event_id);
                }
                clicks += (clicks.empty() ? "" : "<br>") + where + " (" + std::to_string(cx) + ", " +
                          std::to_string(y) + "): " + (said.empty() ? "nothing happens" : said);
            }
            // Told only when the cut changed something, and with the last pixels included, hence
            // the - 1 on both ends.
            if (x0 != child.box.x || y0 != child.box.y || x1 != child.box.x + child.box.size_x ||
                y1 != child.box.y + child.box.size_y)
                clicks += "<br>acts only within " + std::to_string(x0) + ", " + std::to_string(y0) + " to " +
                          std::to_string(x1 - 1) + ", " + std::to_string(y1 - 1) + " (cut to its region and the gauge)";
        } else {
            clicks = "never: the box lies outside its region or the gauge";
        }
        *md += "| " + std::to_string(c + 1) + " | " + box_text(child.box) + " | " + cursor_text(r.cursor) + " | " +
               flags_text(static_cast<uint32_t>(r.mouse_flags)) + " | " + does + " | " + clicks + " |\n";
    }
    return true;
}

// Writes the card from top to bottom. One host supplies the default picture, the sizes and the
// lists, while states() and click_probes() make their own. The card's file is added last, so it
// follows its pictures in the list.
bool CardWriter::write(std::string* error) {
    Probe base;
    if (!fresh(&base, error)) return false;
    GaugeInstance& g = *base.gauge;
    const GAUGEHDR& header = *g.header;
    // Has to be set before states() and the sections further down, which take the failure keys,
    // variables and events from it.
    uses_ = gauge_uses(header);
    width_px_ = g.native_w;
    height_px_ = g.native_h;
    size_x_mm_ = header.size_x_mm;
    const MouseMap& map = g.mouse;
    // The first region that has a tooltip supplies the words for the card's title and for the
    // index; with none the id stays 0 and the title is the gauge's name alone.
    for (const MouseRegion& r : map.regions)
        if (r.help_id != 0) {
            help_id_ = r.help_id;
            break;
        }
    // One update brings the elements to the host's default values. The pictures below are taken
    // after it, as the card's text says.
    base.panel->update();

    const std::string full = src_.module_name + "!" + gauge_;
    std::string md = "# " + full + (help_id_ ? std::string(": ") + (help_text(help_id_) ? help_text(help_id_) : "") : "") +
                     "\n\n[All gauges](../README.md) · [Host numbers](../host.md)" +
                     (src_.site.empty() ? std::string() : " · [Try it live](" + src_.site + "?gauge=" + full + ")") +
                     "\n\n";

    // Size and placement.
    const int height_units = g.native_w > 0 ? static_cast<int>(std::round(static_cast<double>(header.size_x_mm) *
                                                                           g.native_h / g.native_w))
                                            : 0;
    // The height in units follows from the picture's proportions: a gauge 60 units wide with a
    // picture of 200 × 100 is 60 × 100 / 200 = 30 units high. A picture of width 0 gives 0 and no
    // division.
    md += "Its picture is " + std::to_string(g.native_w) + " × " + std::to_string(g.native_h) +
          " pixels. Placed without a width it is " + std::to_string(header.size_x_mm) +
          " window units wide (`size_x_mm`), and without a height as high as its picture's proportions give (" +
          std::to_string(height_units) + " units for that width): `gaugeNN=" + full + ", X, Y[, W[, H]]`.\n\n";
    if (header.gauge_callback)
        md += "It takes parameter text: its gauge callback reads it when the gauge is placed (see below).\n\n";
    else
        md += "It reads no parameter text (it has no gauge callback, the only code that sees it).\n\n";

    // The pictures.
    add_picture("", picture_of(g, kLargeSide));
    add_picture("-mouse", overlay_picture(g, OverlayKind::Mouse));
    bool has_needle = false;
    for (const ElementState& s : g.elements) has_needle = has_needle || s.element->element_type == ELEMENT_TYPE_NEEDLE;
    // The heading has to have as many columns as the row that follows, so the third one and its
    // picture both hang on has_needle.
    md += "| At the default state | Click areas |" + std::string(has_needle ? " Calibration |\n|---|---|---|\n" : "\n|---|---|\n");
    md += "| ![" + gauge_ + "](" + picture_path("") + ") | ![" + gauge_ + ": click areas](" + picture_path("-mouse") +
          ") |";
    if (has_needle) {
        add_picture("-calibration", overlay_picture(g, OverlayKind::Calibration));
        md += " ![" + gauge_ + ": calibration](" + picture_path("-calibration") + ") |";
    }
    md += "\n\n";
    md += "The default state is the host's parked aircraft with the engine running ([host numbers](../host.md)), "
          "after one update.";
    if (has_needle) md += " The calibration picture draws a ray from each needle's pivot through each point of its table.";
    md += "\n\n";

    // States.
    std::vector<StateRow> rows;
    if (!states(&rows, error)) return false;
    if (!rows.empty()) {
        md += "## States\n\n| Picture | State | How |\n|---|---|---|\n";
        for (StateRow& row : rows) {
            md += "| ![" + row.what + "](" + picture_path(row.name) + ") | " + row.what + " | " + row.how + " |\n";
            // The row's picture is moved into the file list, so the row is of no more use for
            // drawing after this; the text above needs just its words.
            add_picture(row.name, std::move(row.picture));
        }
        md += "\n";
    }

    // Mouse.
    md += "## Where to click\n\n";
    if (map.regions.empty()) {
        md += "No mouse list: no tooltip, no clicks.\n\n";
    } else {
        md += "Regions (R in the click-area picture, yellow) give tooltips; a region without one shows its "
              "enclosing region's.\n\n| Region | box (gauge pixels) | tooltip |\n|---|---|---|\n";
        // The numbers start at 1, and the first region is marked as the whole gauge. The others
        // keep the order of the map, which the labels in the click-area picture are matched
        // against.
        for (size_t i = 0; i < map.regions.size(); ++i)
            md += "| R" + std::to_string(i + 1) + " | " + box_text(map.regions[i].box) +
                  (i == 0 ? " (the whole gauge)" : "") + " | " + help_cell(map.regions[i].help_id) + " |\n";
        md += "\n";
        if (map.children.empty()) {
            md += "No click areas.\n\n";
        } else {
            md += "Click areas (numbered in the picture, blue), each tried on a fresh host after one update (the gauge "
          "alone on a window whose ident is " + std::to_string(kProbeWindowIdent) + "):\n\n";
            // Besides adding the table, this fills function_events_ and services_. It must stay
            // ahead of the section on what the gauge sends, which would otherwise miss whatever
            // its mouse functions do.
            if (!click_probes(&md, error)) return false;
            md += "\n";
        }
    }

    // Reads.
    md += "## Reads\n\n";
    if (uses_.variables.empty()) {
        md += "No host variable.\n\n";
    } else {
        md += "| Variable | default | meaning | elements |\n|---|---|---|---|\n";
        for (int token : uses_.variables) {
            std::string refs;
            // Goes through the elements again to find which of them read the variable, since uses_
            // holds the tokens of the whole gauge without their elements.
            for (const ElementState& s : g.elements) {
                const std::vector<int> vars = element_variables(*s.element);
                if (std::find(vars.begin(), vars.end(), token) != vars.end())
                    refs += (refs.empty() ? "" : ", ") + element_ref(s);
            }
            const HostVariable* v = find_variable(token);
            md += "| " + variable_cell(token) + " | " + (v ? number_text(v->default_value) : std::string("0")) + " | " +
                  (v ? v->meaning : "") + " | " + refs + " |\n";
        }
        md += "\n";
    }

    // Sends.
    md += "## Sends\n\n";
    // Declared events come first, then those seen from mouse functions that are not among them.
    // With declared 5, 8 and seen 8, 9 the table lists 5, 8, 9.
    std::vector<uint32_t> events = uses_.events;
    for (uint32_t id : function_events_)
        if (std::find(events.begin(), events.end(), id) == events.end()) events.push_back(id);
    if (events.empty()) {
        md += "No host event.\n\n";
    } else {
        md += "| Event | what the host does | from |\n|---|---|---|\n";
        for (uint32_t id : events) {
            const EventRow* row = find_event(id);
            // An event that is both declared by a click area and sent by a function is put down to
            // the click area, since that is what this test asks for.
            const bool declared = std::find(uses_.events.begin(), uses_.events.end(), id) != uses_.events.end();
            md += "| " + event_cell(id) + " | " + (row ? event_effect(*row) : std::string("nothing (logged)")) + " | " +
                  (declared ? "a click area's event" : "a mouse function") + " |\n";
        }
        md += "\n";
    }
    for (const std::string& service : services_)
        md += "Its mouse function calls the host service " + code(service) + ".\n\n";

    // Failures.
    md += "## Failures\n\n";
    if (uses_.failure_keys.empty()) {
        md += "No element reacts to a failure.\n\n";
    } else {
        md += "The first entry of an element's list whose failure is in force wins.\n\n"
              "| Element | failure | action |\n|---|---|---|\n";
        for (const ElementState& s : g.elements) {
            const FAILURE_RECORD* list = s.element->failure_systems;
            // Written in the list's own order because the order decides which entry wins. A null
            // list gives no rows; otherwise the key 0 ends it, or the limit of 256.
            for (int k = 0; list && k < 256 && list[k].key != 0; ++k)
                md += "| " + element_ref(s) + " | " + failure_cell(list[k].key) + " | " + action_word(list[k].action) +
                      " |\n";
        }
        md += "\n";
    }

    // Parameter text.
    if (header.gauge_callback) {
        md += "## Parameter text\n\nTried placed with the text " + code(kSampleParameter) +
              " on a window whose ident is " + std::to_string(kProbeWindowIdent) + ", after one update:\n\n";
        Probe p;
        // A second placement of the gauge, this time with text, because the callback sees the text
        // at that moment and the hosts above were placed with none.
        if (!make_probe(src_, gauge_, kSampleParameter, &p, error)) return false;
        p.panel->update();
        // Unlike the clicks tried above, these all go to the same host, so an area may be affected
        // by the ones clicked before it. The point clicked is the middle of the declared box, not
        // cut to its region: a box at x 10 and 20 wide is clicked at 20.
        for (size_t c = 0; c < p.gauge->mouse.children.size(); ++c) {
            const MouseChild& child = p.gauge->mouse.children[c];
            const int cx = child.box.x + child.box.size_x / 2, cy = child.box.y + child.box.size_y / 2;
            std::string said;
            for (const HostAction& a : p.panel->click(*p.gauge, cx, cy)) said += (said.empty() ? "" : "; ") + a.text;
            md += "- a click in area " + std::to_string(c + 1) + ": " + (said.empty() ? "nothing happens" : said) + "\n";
        }
        md += "\n";
    }

    // Elements.
    md += "## Elements\n\nIn tree order (children are drawn over their parents); positions in gauge pixels.\n\n"
          "| Element | bitmap | position | reads | notes |\n|---|---|---|---|---|\n";
    for (const ElementState& s : g.elements) {
        const ELEMENT_HEADER* e = s.element;
        std::string bitmap = std::to_string(e->resource_id);
        std::string notes;
        if (e->element_type == ELEMENT_TYPE_ICON) {
            const auto* icon = reinterpret_cast<const ELEMENT_ICON*>(e);
            // An icon takes one bitmap for each state, in a row from resource_id: 100 with three
            // states gives 100 to 102. The lower limit of 1 keeps a count of 0 from giving an end
            // below the start.
            bitmap = std::to_string(e->resource_id) + " to " + std::to_string(e->resource_id + std::max(1, icon->num_icons) - 1);
            notes = std::to_string(icon->num_icons) + " states";
        } else if (e->element_type == ELEMENT_TYPE_STRING) {
            const auto* str = reinterpret_cast<const ELEMENT_STRING*>(e);
            bitmap = "none";
            notes = "text box " + std::to_string(str->box_size.x) + " × " + std::to_string(str->box_size.y) + ", " +
                    std::to_string(str->num_chars) + " characters";
        } else if (e->element_type == ELEMENT_TYPE_NEEDLE) {
            const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(e);
            const std::vector<double> angles = calibration_angles(*needle);
            notes = "turns about " + std::to_string(e->ofs.x) + ", " + std::to_string(e->ofs.y) +
                    " of its bitmap, at most " + std::to_string(needle->max_degrees_per_tick) +
                    "° an update; calibration:";
            // Counts by the angles but reads the values from the table, so it relies on
            // calibration_angles giving one angle for each point and in the table's order.
            for (size_t k = 0; k < angles.size(); ++k)
                notes += std::string(k ? "," : "") + " " + number_text(needle->nonlinearity_table[k].value) + " at " +
                         fixed(angles[k], 2) + "°";
        } else if (e->element_type == ELEMENT_TYPE_SLIDER) {
            const auto* slider = reinterpret_cast<const ELEMENT_SLIDER*>(e);
            notes = "moves " + number_text(slider->scale_x) + " pixels across and " + number_text(slider->scale_y) +
                    " down per unit";
        }
        if (e->image_flags & IMAGE_USE_LUMINOUS) notes += std::string(notes.empty() ? "" : "; ") + "lit by the panel lights at night";
        std::string reads;
        for (int token : element_variables(*e)) reads += (reads.empty() ? "" : ", ") + variable_label(token);
        // Dots show the depth, two for each level, because Markdown drops spaces at the start of a
        // cell: an element at depth 2 has four dots in front of its name.
        md += "| " + std::string(static_cast<size_t>(s.depth) * 2, '.') + element_ref(s) + " | " + bitmap + " | " +
              std::to_string(e->position.x) + ", " + std::to_string(e->position.y) + " | " +
              (reads.empty() ? "-" : reads) + " | " + (notes.empty() ? "-" : notes) + " |\n";
    }

    ReferenceFile card;
    card.path = src_.module_name + "/" + gauge_ + ".md";
    card.text = md;
    files_->push_back(std::move(card));
    return true;
}

// ---- the index and the host numbers

struct GaugeEntry {
    // What the index and the host page need of a gauge, kept as copies so that it outlasts the
    // card's writer and its hosts.
    std::string module, gauge;
    int help_id = 0;
    int width_px = 0, height_px = 0;
    unsigned size_x_mm = 0;
    GaugeUses uses;
    std::vector<uint32_t> function_events;
};

// from_root is the way from the page that holds the link to the reference's root. Both pages that
// use it lie in the root itself and pass an empty text.
std::string gauge_link(const GaugeEntry& e, const std::string& from_root) {
    return "[" + e.module + "!" + e.gauge + "](" + from_root + e.module + "/" + e.gauge + ".md)";
}

std::string index_page(const std::vector<GaugeEntry>& gauges, const std::vector<std::string>& modules,
                       const std::vector<std::pair<std::string, std::string>>& other_pages) {
    std::string md = "# Gauge reference\n\n"
                     "One card per gauge: what it looks like in each state, where to click and what that does, what "
                     "it reads and sends, how it fails. [Host numbers](host.md) lists the variables, events, failure "
                     "keys, tooltips and selection sequences by name.\n\n";
    if (!other_pages.empty()) {
        md += "Beside it, written from the host's own tables:";
        for (size_t i = 0; i < other_pages.size(); ++i)
            md += (i ? ", " : " ") + std::string("[") + other_pages[i].first + "](" + other_pages[i].second + ")";
        md += ".\n\n";
    }
    md += "Written by `gaugehost doc";
    for (const std::string& m : modules) md += " " + m + ".gau";
    md += " -o DIR`; the `reference` test writes it anew and fails on any difference from the committed copy.\n\n";
    std::string module;
    for (const GaugeEntry& e : gauges) {
        // A new heading and table start when the module's name changes, so the entries must come
        // grouped by module, as build_reference makes them. Mixed entries would repeat headings.
        if (e.module != module) {
            module = e.module;
            md += "## " + module + "\n\n| | Gauge | What | Size | Reads | Sends |\n|---|---|---|---|---|---|\n";
        }
        const char* help = e.help_id ? help_text(e.help_id) : nullptr;
        std::string reads, sends;
        for (int token : e.uses.variables) {
            const HostVariable* v = find_variable(token);
            reads += (reads.empty() ? "" : ", ") + (v ? code(v->name) : std::to_string(token));
        }
        // The same merging as on the card, so that the index and the card name the same events in
        // the same order.
        std::vector<uint32_t> events = e.uses.events;
        for (uint32_t id : e.function_events)
            if (std::find(events.begin(), events.end(), id) == events.end()) events.push_back(id);
        for (uint32_t id : events) {
            const EventRow* row = find_event(id);
            sends += (sends.empty() ? "" : ", ") + (row ? code(event_keyword(*row)) : std::to_string(id));
        }
        // This picture's path is put together by hand and has to stay the same as the one
        // add_picture makes for an empty part name.
        md += "| <img src=\"" + e.module + "/pictures/" + e.gauge + ".png\" height=\"40\"> | " + gauge_link(e, "") + " | " +
              (help ? help : "-") + " | " + std::to_string(e.width_px) + " × " + std::to_string(e.height_px) +
              " px, " + std::to_string(e.size_x_mm) + " units wide | " + (reads.empty() ? "-" : reads) + " | " +
              (sends.empty() ? "-" : sends) + " |\n";
        // The blank line ends the table before the next module's heading. Looking at &e + 1 works
        // because a vector's elements lie side by side, and the test for the last entry comes
        // first so that nothing is read past the end.
        if (&e == &gauges.back() || (&e + 1)->module != module) md += "\n";
    }
    return md;
}

// The simulator's counterparts of the host's variables and events, which a
// link to a running simulator reads and sends (docs/sim-link.md).
std::string sim_names_section() {
    std::string md =
        "\n## The simulator's names\n\nWhat a link to a running simulator (`--sim HOST:PORT`) reads for each "
        "variable and sends for each event, by the names of the simulator's client protocol. The simulator is "
        "asked for each value in the unit shown; the conversion makes it the host's.\n\n"
        "| Variable | simulator's variable | unit asked | conversion |\n|---|---|---|---|\n";
    // Collects the names that have no counterpart while the table is written, to list them below
    // it. It is cleared and used again for the events.
    std::string unmapped;
    for (const HostVariable& v : host_variables()) {
        if (v.sim_name.empty()) {
            unmapped += (unmapped.empty() ? "" : ", ") + code(v.name);
            continue;
        }
        md += "| " + code(v.name) + " | " + code(v.sim_name) + " | " + v.sim_unit + " | " + sim_conversion_text(v) +
              " |\n";
    }
    md += "\nNo counterpart in the simulator, so a link reads nothing for them: " +
          (unmapped.empty() ? std::string("none") : unmapped) + ".\n\n";
    md += "| Event | simulator's event | value sent |\n|---|---|---|\n";
    unmapped.clear();
    for (const EventRow& row : event_table()) {
        if (row.sim_event.empty()) {
            unmapped += (unmapped.empty() ? "" : ", ") + code(event_keyword(row));
            continue;
        }
        md += "| " + code(event_keyword(row)) + " | " + code(row.sim_event) + " | " + sim_event_value_text(row) +
              " |\n";
    }
    md += "\nNo counterpart in the simulator, so a link sends nothing for them and logs them as not mapped: " +
          (unmapped.empty() ? std::string("none") : unmapped) + ".\n";
    return md;
}

std::string host_page(const std::vector<GaugeEntry>& gauges) {
    // Makes the last column of each table: links to the gauges for which the given test holds, in
    // the order of the index, or a dash if there are none.
    auto users = [&](auto uses_it) {
        std::string out;
        for (const GaugeEntry& e : gauges)
            if (uses_it(e)) out += (out.empty() ? "" : ", ") + gauge_link(e, "");
        return out.empty() ? std::string("-") : out;
    };
    auto has = [](const auto& list, auto value) { return std::find(list.begin(), list.end(), value) != list.end(); };
    std::string md =
        "# Host numbers\n\n[All gauges](README.md)\n\n"
        "The host's numbers by name, as `--set`, `--fail`, `--select` and scenarios take them (a number or its "
        "name), with the gauges of this reference that use each. The tables are the host's own "
        "(`host/sim/sim_tables.cpp`); `gaugehost vars PANEL.cfg` lists the variables of a panel.\n\n"
        "## Variables\n\nThe defaults are the host's parked aircraft with the engine running; a token the host "
        "gives no meaning reads 0.\n\n| Token | name | unit | default | meaning | read by |\n|---|---|---|---|---|---|\n";
    for (const HostVariable& v : host_variables())
        md += "| " + std::to_string(v.token) + " | " + code(v.name) + " | " + v.unit + " | " +
              number_text(v.default_value) + " | " + v.meaning + " | " +
              users([&](const GaugeEntry& e) { return has(e.uses.variables, v.token); }) + " |\n";
    md += "\n## Events\n\nAny other event is logged and changes nothing.\n\n| Event | name | what the host does | sent by |\n"
          "|---|---|---|---|\n";
    // Here too a gauge counts as a sender if its mouse function was seen to send the event, not
    // just if a click area declares it.
    for (const EventRow& row : event_table())
        md += "| " + std::to_string(row.id) + " | " + code(event_keyword(row)) + " | " + event_effect(row) + " | " +
              users([&](const GaugeEntry& e) { return has(e.uses.events, row.id) || has(e.function_events, row.id); }) +
              " |\n";
    // This section begins with a newline, which closes the table of events above it; without that
    // its heading would run on from the last row.
    md += sim_names_section();
    md += "\n## Failure keys\n\n| Key | name | reacted to by |\n|---|---|---|\n";
    for (const FailureKeyName& f : failure_key_names())
        md += "| " + std::to_string(f.key) + " | " + code(f.name) + " | " +
              users([&](const GaugeEntry& e) { return has(e.uses.failure_keys, f.key); }) + " |\n";
    md += "\n## Tooltips\n\n| Help id | what it says |\n|---|---|\n";
    for (const HelpText& h : help_texts()) md += "| " + std::to_string(h.id) + " | " + h.text + " |\n";
    md += "\n## Selection sequences\n\nThe voltmeter's halves step through them; 0 selects nothing.\n\n"
          "| Sequence | name | highlighted by |\n|---|---|---|\n";
    for (const SequenceName& s : sequence_names())
        md += "| " + std::to_string(s.seq) + " | " + code(s.name) + " | " +
              users([&](const GaugeEntry& e) { return has(e.uses.sequences, s.seq); }) + " |\n";
    return md;
}

}  // namespace

bool build_reference(const std::vector<std::string>& module_paths, const ReferenceOptions& options,
                     std::vector<ReferenceFile>* files, std::string* error) {
    // The list is emptied first, so it ends up holding this reference alone. After a false return
    // it may hold part of one and should not be written out.
    files->clear();
    // Every gauge of every module, in table order.
    std::vector<std::pair<GaugeSource, std::string>> work;
    std::vector<std::string> module_names;
    for (const std::string& path : module_paths) {
        GaugeSource src;
        src.module_path = path;
        src.module_name = file_stem(path);
        src.gauge_dirs = options.gauge_dirs;
        src.site = options.site;
        std::string load_error;
        // Loaded here just to learn the gauges' names, which are copied into strings, so work
        // needs nothing of the module afterwards. As all modules are gone through before the first
        // card, a file that cannot be loaded stops the run early, and the progress report knows
        // the total.
        auto module = load_module(path, &load_error);
        if (!module) {
            *error = load_error;
            return false;
        }
        module_names.push_back(src.module_name);
        for (GAUGEHDR* g : module->gauges()) work.push_back({src, g->gauge_name});
    }
    std::vector<GaugeEntry> entries;
    for (size_t i = 0; i < work.size(); ++i) {
        // src refers to the entry in work and the writer keeps that reference, so work must not
        // grow or shrink inside this loop.
        const auto& [src, gauge] = work[i];
        // Reported before the card is made and counted from 1: the first of 12 gauges gives 1 and
        // 12. The callback may be left empty.
        if (options.progress) options.progress(src.module_name + "!" + gauge, static_cast<int>(i) + 1, static_cast<int>(work.size()));
        CardWriter card(src, gauge, files);
        if (!card.write(error)) {
            *error = src.module_name + "!" + gauge + ": " + *error;
            return false;
        }
        // Filled from the card only after write has succeeded, since its accessors hold nothing
        // useful before that.
        GaugeEntry e;
        e.module = src.module_name;
        e.gauge = gauge;
        e.help_id = card.help_id();
        e.width_px = card.width_px();
        e.height_px = card.height_px();
        e.size_x_mm = card.size_x_mm();
        e.uses = card.uses();
        e.function_events = card.function_events();
        entries.push_back(std::move(e));
    }
    ReferenceFile index;
    index.path = "README.md";
    index.text = index_page(entries, module_names, options.other_pages);
    // The two pages are made last, as they need all the entries, but are put at the front:
    // README.md, then host.md, then for each gauge its pictures followed by its card.
    files->insert(files->begin(), std::move(index));
    ReferenceFile host;
    host.path = "host.md";
    host.text = host_page(entries);
    files->insert(files->begin() + 1, std::move(host));
    return true;
}

}  // namespace gh
