/*
 * Applies a list of edits to the text of a panel file while leaving the rest of its spelling,
 * spacing and comments as they were. Each basic edit gets its own Editor, which finds its target
 * in a Reading of the text before the edit, changes a copy through a Writer, then reads that copy
 * back and refuses it if new warnings or other values appear. Old line numbers pass through
 * Writer::now, since inserts and erases shift lines. Layout edits are first turned into moves and
 * resizes. The caller's source is replaced once the whole list has succeeded, so a failure leaves
 * it as it was.
 */
#include "panel/panel_edit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "base/name_match.h"
#include "os/files.h"
#include "panel/panel_file.h"

namespace gh {
namespace {

std::string trim(const std::string& s) { return std::string(cfg_trim(s)); }

// The NN of a key made of the stem and a number, letter case aside. Callers take a negative result
// to mean that the key is not of that stem.
int key_number(const std::string& key, const char* stem) { return cfg_key_number(cfg_trim(key), stem); }

// A number in at least `width` digits.
std::string padded(int n, size_t width) { return cfg_numbered("", n, width); }

// The comma-separated fields of an entry's value: each trimmed, with the
// whitespace that leads it. An empty field stands after its whitespace.
// Positions are byte offsets into the line.
struct Field {
    // Offsets of the trimmed text, so that an edit can replace the field and leave the whitespace
    // around it alone.
    CfgSpan span;      // trimmed
    std::string lead;  // whitespace after the comma before it
};

// Splits the entry's value at its commas: "A!B, 10,20" gives three fields, the second with a lead
// of one space. An empty value gives one empty field, and a comma at the very end gives an empty
// last field, so the result has at least one element.
std::vector<Field> fields_of(const std::string& raw, const CfgLine& k) {
    std::vector<Field> fields;
    size_t start = k.value.begin;
    for (;;) {
        size_t comma = raw.find(',', start);
        // A comma past the end of the value, such as one in a comment on the same line, must not
        // split it, so the search result is cut off at the value's end.
        size_t stop = comma == std::string::npos || comma >= k.value.end ? k.value.end : comma;
        size_t begin = start, end = stop;
        while (begin < stop && is_cfg_space(raw[begin])) ++begin;
        while (end > begin && is_cfg_space(raw[end - 1])) --end;
        // For a field of nothing but whitespace, begin has run up to stop, so the span is empty
        // and stands after the whitespace, all of which goes to the lead.
        fields.push_back({{static_cast<uint32_t>(begin), static_cast<uint32_t>(end)}, raw.substr(start, begin - start)});
        if (stop == k.value.end) break;
        start = stop + 1;
    }
    return fields;
}

// A name with its trailing number in another: ("gauge07", 6) -> "gauge06",
// the digits at least as many as the name's style asks.
std::string renumbered(const std::string& name, int number, size_t width) {
    // Scans back over the trailing digits. A name without any keeps its whole text as the stem and
    // has the number put after it.
    size_t end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
    return cfg_numbered(name.substr(0, end), number, width);
}

// Counts the digits at the end of a name, leading zeros included: "gauge07" gives 2, "gauge7"
// gives 1 and a name without a number gives 0. Callers use it to learn the file's padding and to
// cut the stem off the front.
size_t digit_count(const std::string& name) {
    size_t n = 0;
    while (n < name.size() && name[name.size() - 1 - n] >= '0' && name[name.size() - 1 - n] <= '9') ++n;
    return n;
}

// The two kinds of gauge line: gaugeNN and, of the newer format, htmlgaugeNN,
// numbered apart from each other.
constexpr const char* kGaugeStem = "gauge";
constexpr const char* kHtmlStem = "htmlgauge";
// Tells the kind of a key by its prefix alone, so the key may still lack a proper number. It
// returns one of the two constants themselves, because later code tells the kinds apart by
// comparing the pointers with kHtmlStem, not the text.
const char* gauge_stem(const std::string& key) {
    return ascii_lower(trim(key)).rfind(kHtmlStem, 0) == 0 ? kHtmlStem : kGaugeStem;
}
bool gauge_line(const std::string& key) { return key_number(key, kGaugeStem) >= 0 || key_number(key, kHtmlStem) >= 0; }
// An HTML gauge is named by its page's path ("Folder/Gauge.html?param=1"), not Module!Gauge.
bool html_page_name(const std::string& name) {
    // The test for '!' comes first, so a Module!Gauge name that happens to contain ".htm" is still
    // an ordinary gauge.
    return name.find('!') == std::string::npos && ascii_lower(name).find(".htm") != std::string::npos;
}

bool blank(const CfgLine& l) { return l.kind == CfgLineKind::Blank; }
bool comment_only(const CfgLine& l) { return l.kind == CfgLineKind::Comment; }

// A message's text with its numbers left out, to tell a warning that an
// edit brought from one that only moved or was renumbered with it.
std::string without_numbers(const std::string& s) {
    // A run of digits becomes a single '#': "gauge07 at 120" and "gauge6 at 80" both give "gauge#
    // at #". Two messages that differ in nothing but their numbers therefore compare equal, even
    // when the count of digits changed.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        bool digit = s[i] >= '0' && s[i] <= '9';
        if (!digit) out += s[i];
        else if (out.empty() || out.back() != '#') out += '#';
    }
    return out;
}

// One section of the file: its name as written, its header line and the
// last line before the next header.
struct Section {
    std::string name;
    // Lines count from 1. Both bounds are inclusive, and last stays 0 until the next header or the
    // end of the file closes the section.
    int line = 0;
    int last = 0;
    bool vcockpit = false;
    int number = -1;  // NN of [WindowNN] or [VCockpitNN]; -1 for other sections
    // True for [Window Titles], which holds the titles of the windows and is no window itself, so
    // its number stays -1.
    bool titles = false;
};

// The file as the reader sees it, with its sections found.
struct Reading {
    // A reference into the PanelSource that was read. That source must outlive the Reading and
    // stay unchanged meanwhile, because the entry pointers handed out below point into this
    // config.
    const PanelConfig& config;
    std::vector<Section> sections;

    // Builds the sections in one pass over the entries. The reader lists a section header as an
    // entry with an empty key, and each header found closes the section before it.
    explicit Reading(const PanelSource& source) : config(source.config()) {
        for (const PanelEntry& e : config.entries) {
            if (!e.key.empty()) continue;
            Section s;
            s.name = e.section;
            s.line = e.line;
            std::string lower = ascii_lower(e.section);
            s.titles = lower == "window titles";
            s.vcockpit = lower.rfind("vcockpit", 0) == 0;
            // The titles section is left out here, so that lookups by window number cannot land on
            // it. Other sections that are neither a window nor a virtual cockpit come out
            // negative.
            if (!s.titles) s.number = key_number(e.section, s.vcockpit ? "vcockpit" : "window");
            if (!sections.empty()) sections.back().last = s.line - 1;
            sections.push_back(s);
        }
        // No header follows the last section, so it runs to the end of the file, trailing comments
        // and blank lines included.
        if (!sections.empty()) sections.back().last = source.line_count();
    }

    // The section the file names so: its name letter case aside, else the
    // window of that kind and number ("Window0" for [Window00]). The first of
    // two, as the reader takes the first.
    const Section* find(const std::string& name) const {
        // The exact name is tried over the whole file before any match by number. With both
        // [Window0] and [Window00] present, each can still be reached by its own spelling.
        for (const Section& s : sections)
            if (equal_nocase(s.name, name)) return &s;
        std::string lower = ascii_lower(trim(name));
        bool vcockpit = lower.rfind("vcockpit", 0) == 0;
        int number = key_number(lower, vcockpit ? "vcockpit" : "window");
        // A name without a window number must stop here: sections of other kinds also carry -1 and
        // would match it by number below.
        if (number < 0) return nullptr;
        for (const Section& s : sections)
            if (!s.titles && s.vcockpit == vcockpit && s.number == number) return &s;
        return nullptr;
    }
    const Section* titles() const {
        for (const Section& s : sections)
            if (s.titles) return &s;
        return nullptr;
    }
    // The keys of a section, in file order (the reader lists entries so).
    std::vector<const PanelEntry*> entries_of(const Section& s) const {
        std::vector<const PanelEntry*> out;
        // The binary search needs the entries in ascending line order. It starts at the line after
        // the header and the loop stops at the section's last line, so the result is empty for a
        // section without keys.
        auto it = std::lower_bound(config.entries.begin(), config.entries.end(), s.line + 1,
                                   [](const PanelEntry& e, int line) { return e.line < line; });
        for (; it != config.entries.end() && it->line <= s.last; ++it)
            if (!it->key.empty()) out.push_back(&*it);
        return out;
    }
    const PanelWindowConfig* window(const Section& s) const {
        // Matched by header line and not by name, since two sections may share a number. The
        // result is nullptr when the reader made no window of this section, which callers must
        // expect.
        for (const PanelWindowConfig& w : config.windows)
            if (w.line == s.line) return &w;
        return nullptr;
    }
    // The diagnostics of each line.
    std::map<int, std::set<std::string>> diagnostics_by_line() const {
        std::map<int, std::set<std::string>> out;
        // Several messages on one line are kept as a set, with their numbers taken out so that
        // check can match them after a renumbering.
        for (const Diagnostic& d : config.diagnostics) out[d.line].insert(without_numbers(d.what));
        return out;
    }
};

// A PanelSource being edited that knows where each of its lines came from:
// the line number it had before the edit, or 0 for a line the edit added;
// and which lines the edit wrote.
class Writer {
  public:
    // Copies the source, so the edits leave the caller's text alone. At the start each line is its
    // own origin and none is written. From then on origin_ and written_ must keep one element for
    // each line of source_, which is why all changes go through replace, insert and erase.
    explicit Writer(const PanelSource& source) : source_(source) {
        for (int i = 1; i <= source.line_count(); ++i) origin_.push_back(i);
        written_.assign(origin_.size(), false);
    }
    const PanelSource& source() const { return source_; }
    // The line that was line `old` before the edit; 0 when it went.
    int now(int old) const {
        for (size_t i = 0; i < origin_.size(); ++i)
            if (origin_[i] == old) return static_cast<int>(i) + 1;
        return 0;
    }
    // The line keeps its origin: a changed line is still the old line to now and to check, and is
    // just marked as written.
    void replace(int number, std::string raw) {
        source_.replace(number, std::move(raw));
        written_[static_cast<size_t>(number - 1)] = true;
    }
    // Puts the text before the given line, numbered as the lines stand now. One past the last line
    // appends. The new line has origin 0, so a warning on it can't be excused by an old one.
    void insert(int before, std::string raw) {
        source_.insert(before, std::move(raw));
        origin_.insert(origin_.begin() + (before - 1), 0);
        written_.insert(written_.begin() + (before - 1), true);
    }
    void erase(int number) {
        source_.erase(number);
        // When the sole line is erased, its slot stays as an added, written line instead of
        // leaving the two vectors empty.
        if (origin_.size() == 1) {
            origin_[0] = 0;
            written_[0] = true;
            return;
        }
        origin_.erase(origin_.begin() + (number - 1));
        written_.erase(written_.begin() + (number - 1));
    }
    // Gives the old number of a present line, 0 for an added one, and -1 for a number outside the
    // text, which is how a diagnostic about the file as a whole shows up in check.
    int origin(int number) const {
        return number >= 1 && number <= static_cast<int>(origin_.size()) ? origin_[static_cast<size_t>(number - 1)] : -1;
    }
    const std::vector<int>& origins() const { return origin_; }
    // The written lines in ascending order, numbered as they stand now. Erased lines leave no
    // trace here.
    std::vector<int> written() const {
        std::vector<int> out;
        for (size_t i = 0; i < written_.size(); ++i)
            if (written_[i]) out.push_back(static_cast<int>(i) + 1);
        return out;
    }

  private:
    PanelSource source_;
    // Indexed by line number less one, as is written_.
    std::vector<int> origin_;
    std::vector<bool> written_;
};

// How the file spells its lines, taken from a line of the kind to write.
struct Spelling {
    std::string stem;          // "gauge", "Gauge", "window"
    // The least count of digits and not a fixed one: with 2, number 7 is written "07" and number
    // 123 stays "123".
    size_t digits = 2;         // of the numbered keys
    std::string before_eq, after_eq;
    std::string after_comma = " ";
};

// Copies the whitespace around '=' and after the first comma from an existing line: "gauge00 =
// A!B, 1, 2" gives one space in all three places. What the line can't show, such as the comma
// spacing of a value with one field, stays as passed in. Stem and digits are left to the caller.
Spelling spelling_of(const PanelSource& source, int line, Spelling s) {
    const std::string& raw = source.line(line);
    const CfgLine& k = source.lexed(line);
    // A header, comment or blank line has no key and value positions to measure from, so the
    // defaults go back unchanged.
    if (k.kind != CfgLineKind::Entry) return s;
    s.before_eq = raw.substr(k.key.end, k.equals - k.key.end);
    s.after_eq = raw.substr(k.equals + 1, k.value.begin - k.equals - 1);
    std::vector<Field> fields = fields_of(raw, k);
    if (fields.size() > 1) s.after_comma = fields[1].lead;
    return s;
}

// A key of a window section, as the format's key table spells it: a key of
// [WindowNN], or of [VCockpitNN]; never a gauge entry, which is edited as a
// gauge. nullptr when the format has no such key there.
const PanelKeyRow* window_key(bool vcockpit, const std::string& key) {
    const PanelKeyRow* row = find_panel_key(vcockpit ? kVCockpitSection : kWindowSection, key);
    // The table's gauge row is recognised by matching its name pattern against a sample key,
    // "gauge00".
    return row && !panel_name_matches(row->name, "gauge00") ? row : nullptr;
}

// The keys `set` takes in a window section: its key table's, and the title.
std::vector<std::string> settable_keys(bool vcockpit) {
    // The title is added by hand because it is stored in [Window Titles] and not in the window's
    // own section. The list serves to suggest near names when a key is refused.
    std::vector<std::string> out = {"title"};
    for (const std::string& k : window_key_names(vcockpit)) out.push_back(k);
    return out;
}

// A background bitmap's key: file=, and the screen sizes' file_1024= and the like.
bool names_a_bitmap(const std::string& key) { return ascii_lower(key).rfind("file", 0) == 0; }

// The characters a value may hold: no line ends or other control characters
// (a tab is whitespace the format knows).
bool plain_text(const std::string& s, std::string* error, const char* what) {
    // The bytes are taken as unsigned so that those of 0x80 and up, which make up non-ASCII UTF-8
    // text, are not seen as negative and refused along with the control characters. A line end in
    // a value would split one line of the file into two.
    for (unsigned char c : s)
        if (c < 0x20 && c != '\t') {
            *error = std::string(what) + " may not hold line ends or other control characters";
            return false;
        }
    return true;
}

// A background named by file=: a bitmap in the panel's own folder (or a
// folder under it), never a path that leaves it.
bool background_in_folder(const std::string& folder, const std::string& file, std::string* error) {
    // The checks on the text of the name come first, and the disk is asked once they have passed.
    if (file.empty()) {
        *error = "file= needs the name of a bitmap in the panel's folder";
        return false;
    }
    // Refuses a name that starts at a root or with a drive letter, as in "C:x.bmp", since neither
    // is relative to the panel's folder.
    if (file[0] == '/' || file[0] == '\\' || (file.size() > 1 && file[1] == ':')) {
        *error = "file= names a bitmap in the panel's folder, not '" + file + "'";
        return false;
    }
    // Walks the name component by component, with both kinds of slash as separators. The slash
    // added to the end makes the last component go through the same test as the others.
    std::string part;
    for (char c : file + "/") {
        if (c != '/' && c != '\\') {
            part += c;
            continue;
        }
        // A whole component must equal "..", so "sub\..\a.bmp" is refused while "a..b.bmp" passes.
        if (part == "..") {
            *error = "file= names a bitmap in the panel's folder, not '" + file + "', which leaves it";
            return false;
        }
        part.clear();
    }
    std::string lower = ascii_lower(file);
    // The length is tested first because size() - 4 would wrap around for a shorter name.
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".bmp") != 0) {
        *error = "file= names a bitmap (.bmp), not '" + file + "'";
        return false;
    }
    // The file is looked up letter case aside, and an empty result means there is none.
    const std::string found = find_file_nocase(folder, file);
    if (found.empty()) {
        *error = "no bitmap '" + file + "' in the panel's folder";
        return false;
    }
    // The name may still reach a link that leads elsewhere. A non-empty result is the place
    // outside the folder that it leads to, and goes into the message.
    const std::string outside = outside_folder(found, folder);
    if (!outside.empty()) {
        *error = "file= names a bitmap in the panel's folder, not '" + file + "', a link to " + outside;
        return false;
    }
    return true;
}

// Carries out one edit. Targets are looked up in before_, whose line numbers stay those of the old
// text, and changes go to out_. The methods note in expected_ and expected_values_ what the new
// text must read back as, and check compares. Kind, expectations and written lines are kept
// between calls, so a second edit needs a new Editor.
class Editor {
  public:
    Editor(const PanelSource& source, const EditContext& context)
        : before_(source), out_(source), context_(context) {}

    bool apply(const PanelEdit& e, EditOutcome* outcome, std::string* error);
    // Refers into this Editor, and is meant to be taken after apply has returned true. After a
    // failure it may hold half of an edit.
    const PanelSource& result() const { return out_.source(); }

  private:
    // Stores the message and returns false, so that a failing step can be written as "return
    // fail(...)". Apply puts the name of the edit in front of the message.
    bool fail(const std::string& what) {
        error_ = what;
        return false;
    }
    const Section* section(const std::string& name);
    const PanelEntry* gauge_entry(const Section& s, const std::string& key);
    int last_line_of(const Section& s, bool gauges) const;
    int last_gauge_line_of(const Section& s) const;
    Spelling gauge_spelling(const Section& s) const;
    Spelling key_spelling(const Section& s) const;
    std::string module_spelling(const std::string& module) const;
    bool encode(const std::string& utf8, std::string* raw, const char* what);
    // A line with one part replaced, and the others as they were.
    struct Splice {
        // Byte offsets into the line as it is before any part of the same call is replaced. Equal
        // offsets insert text without taking any away.
        size_t begin, end;
        std::string text;
    };
    void splice(int line, std::vector<Splice> parts);

    bool move(const PanelEdit& e, EditOutcome* o);
    bool resize(const PanelEdit& e, EditOutcome* o);
    bool add(const PanelEdit& e, EditOutcome* o);
    bool remove(const PanelEdit& e, EditOutcome* o);
    bool set(const PanelEdit& e, EditOutcome* o);
    bool add_window(const PanelEdit& e, EditOutcome* o);
    bool remove_window(const PanelEdit& e, EditOutcome* o);
    bool close_gap(const PanelEdit& e, EditOutcome* o);
    bool set_line(const PanelEdit& e, EditOutcome* o);
    bool copy_to(const PanelEdit& e, EditOutcome* o);
    int insert_gauge_line(const Section& s, const std::string& value_raw, int* number, std::string* key);
    bool set_key(const Section& s, const std::string& key, const std::optional<std::string>& value, int* line);
    bool check(const PanelEdit& e, const EditOutcome& o);

    // Reads the source given to the constructor, not the copy in out_, so that source must not
    // change while the Editor is in use.
    Reading before_;
    Writer out_;
    const EditContext& context_;
    std::string error_;
    // Set by gauge_entry or add, and read by gauge_spelling and last_gauge_line_of, so the kind
    // must be settled before those are called.
    const char* stem_ = kGaugeStem;  // the kind of gauge line being edited
    // What the result must read back as: a gauge's placement, a key's value.
    struct Expected {
        std::string section;
        // Stays -1 for edits that leave no single gauge to verify, such as a removal or a change
        // to a window. The check of the placement is then left out.
        int gauge = -1;
        bool html = false;
        GaugePlacement placement;
        // Set by add alone, which knows the whole placement. Other gauge edits are compared with
        // the fields of the request or just need the gauge to exist.
        bool placement_set = false;
    } expected_;
    // The line is noted as a number in the edited text, so a pair must be added after the last
    // insert or erase above that line.
    std::vector<std::pair<int, std::string>> expected_values_;  // line (new numbering), value
};

// Finds the window an edit names, or fails with the nearest names and returns nullptr. A section
// that exists but has no window number, [Window Titles] among them, is refused too, so callers can
// rely on a number of 0 or more.
const Section* Editor::section(const std::string& name) {
    const Section* s = before_.find(name);
    if (!s) {
        std::vector<std::string> names;
        for (const Section& x : before_.sections)
            if (!x.titles) names.push_back(x.name);
        std::vector<std::string> near = nearest_names(name, names);
        fail("the file has no section [" + name + "]" + (near.empty() ? "" : " (nearest: " + names_list(near) + ")"));
    }
    if (s && (s->titles || s->number < 0)) {
        fail("[" + s->name + "] is no window");
        return nullptr;
    }
    return s;
}

// Finds the gauge entry by kind and number, so "gauge7" also finds a line spelt gauge07. As a side
// effect it sets stem_ for the methods called after it. The entry's line number is that of the old
// text and must go through out_.now before use.
const PanelEntry* Editor::gauge_entry(const Section& s, const std::string& key) {
    const char* stem = gauge_stem(trim(key));
    int number = key_number(trim(key), stem);
    if (number < 0) {
        fail("'" + key + "' is no gauge key (gaugeNN or htmlgaugeNN)");
        return nullptr;
    }
    // Set before the lookup, so the kind follows the key that was asked for.
    stem_ = stem;
    // The first line of that number, as the reader takes the first.
    for (const PanelEntry* e : before_.entries_of(s))
        if (key_number(e->key, stem) == number) return e;
    std::vector<std::string> keys;
    for (const PanelEntry* e : before_.entries_of(s))
        if (key_number(e->key, stem) >= 0) keys.push_back(e->key);
    const bool html = stem == kHtmlStem;
    fail("[" + s.name + "] has no " + key +
         (keys.empty() ? html ? " (it has no HTML gauges)" : " (it has no gauges)"
                       : " (its " + std::string(html ? "HTML " : "") + "gauges: " + keys.front() + " to " + keys.back() +
                             ")"));
    return nullptr;
}

// The last line of a section that holds a gauge entry of either kind (gauges) or any other key.
int Editor::last_line_of(const Section& s, bool gauges) const {
    // Line numbers start at 1, so 0 tells the caller that the section has no such line.
    int last = 0;
    for (const PanelEntry* e : before_.entries_of(s))
        if (gauge_line(e->key) == gauges) last = e->line;
    return last;
}

// The last gauge line of the kind being edited, else of the other kind.
int Editor::last_gauge_line_of(const Section& s) const {
    int last = 0;
    for (const PanelEntry* e : before_.entries_of(s))
        if (key_number(e->key, stem_) >= 0) last = e->line;
    // With no gauge of this kind in the section, the new line goes after those of the other kind,
    // which keeps the gauge lines together.
    return last ? last : last_line_of(s, true);
}

// Takes the style for a new or renumbered gauge line from two entries: spacing and stem from the
// last gauge, digits from the lowest-numbered one. It reads the last gauge's line in out_, so that
// line must still be there when this is called.
Spelling Editor::gauge_spelling(const Section& s) const {
    // The section's gauge lines, else the file's.
    const PanelEntry* lowest = nullptr;
    const PanelEntry* last = nullptr;
    for (const PanelEntry* e : before_.entries_of(s)) {
        int n = key_number(e->key, stem_);
        if (n < 0) continue;
        if (!lowest || n < key_number(lowest->key, stem_)) lowest = e;
        last = e;
    }
    // A section without gauges of this kind borrows from the whole file, where the first such
    // entry stands in for the lowest.
    if (!last)
        for (const PanelEntry& e : before_.config.entries)
            if (key_number(e.key, stem_) >= 0) {
                if (!lowest) lowest = &e;
                last = &e;
            }
    Spelling sp;
    sp.stem = stem_;
    // A file without a gauge of this kind has no style to copy, so the defaults hold: two digits,
    // no space around '=', and one after a comma.
    if (!last) return sp;
    sp = spelling_of(out_.source(), out_.now(last->line), sp);
    sp.stem = last->key.substr(0, last->key.size() - digit_count(last->key));
    // The lowest number shows the padding best. In a run from gauge0 to gauge10 the last has two
    // digits only because it needs them, while gauge0 shows that one is enough; gauge00 would ask
    // for two.
    sp.digits = std::max<size_t>(1, digit_count(lowest->key));
    return sp;
}

// The style of the section's last key that is no gauge, else of the last such key in the file.
// Comma spacing is cleared because the values written with this style are put in whole.
Spelling Editor::key_spelling(const Section& s) const {
    int line = last_line_of(s, false);
    if (line == 0)
        for (const PanelEntry& e : before_.config.entries)
            if (!e.key.empty() && !gauge_line(e.key)) line = e.line;
    Spelling sp;
    sp.after_comma = "";
    if (line == 0) return sp;
    sp = spelling_of(out_.source(), out_.now(line), sp);
    sp.after_comma = "";
    return sp;
}

// Reuses the letter case that the file already has for a module, so a gauge added as "ABC!X" next
// to "abc!Y" is written "abc!X". A module that is new to the file stays as given.
std::string Editor::module_spelling(const std::string& module) const {
    for (const PanelWindowConfig& w : before_.config.windows)
        for (const GaugePlacement& g : w.gauges)
            if (equal_nocase(g.module, module)) return g.module;
    return module;
}

// Turns UTF-8 text into the bytes of the file's encoding. It fails, with error_ filled in, on
// control characters or when the source can't encode the text.
bool Editor::encode(const std::string& utf8, std::string* raw, const char* what) {
    if (!plain_text(utf8, &error_, what)) return false;
    return out_.source().encode(utf8, raw, &error_);
}

// Replaces several parts of one line and leaves the bytes between them as they are, comments
// included. The parts must not overlap.
void Editor::splice(int line, std::vector<Splice> parts) {
    std::string raw = out_.source().line(line);
    // Works from right to left, because a replacement of another length shifts what follows it. If
    // x "5" became "120" first, the offsets of y would be two bytes off.
    std::sort(parts.begin(), parts.end(), [](const Splice& a, const Splice& b) { return a.begin > b.begin; });
    for (const Splice& p : parts) raw.replace(p.begin, p.end - p.begin, p.text);
    out_.replace(line, raw);
}

bool Editor::move(const PanelEdit& e, EditOutcome* o) {
    const Section* s = section(e.section);
    const PanelEntry* entry = s ? gauge_entry(*s, e.gauge) : nullptr;
    if (!entry) return false;
    int line = out_.now(entry->line);
    const std::string& raw = out_.source().line(line);
    const CfgLine& k = out_.source().lexed(line);
    std::vector<Field> f = fields_of(raw, k);
    // Field 0 is the gauge's name, 1 is x and 2 is y.
    if (f.size() < 3) return fail(entry->key + " gives no x and y to move");
    // Just the digits of the two numbers change. Size, parameter, spacing and any trailing comment
    // stay byte for byte.
    splice(line, {{f[1].span.begin, f[1].span.end, std::to_string(e.x)}, {f[2].span.begin, f[2].span.end, std::to_string(e.y)}});
    o->section = s->name;
    o->gauge = entry->key;
    expected_.section = s->name;
    expected_.gauge = key_number(entry->key, stem_);
    expected_.html = stem_ == kHtmlStem;
    return true;
}

// How many of fields 3 and 4 of a gauge line are its width and height, as the
// reader tells them from the parameter text that may follow.
size_t size_fields(const std::string& raw, const std::vector<Field>& f) {
    size_t i = 3;
    // Stops at the first field that is no size, so a height is not counted without a width before
    // it. The second argument tells gauge_size_field whether another field follows. The result is
    // 0, 1 or 2.
    for (int k = 0; k < 2 && i < f.size(); ++k) {
        if (!gauge_size_field(std::string(f[i].span.of(raw)), i + 1 < f.size())) break;
        ++i;
    }
    return i - 3;
}

// Writes both numbers whichever of them the line already has, so that the reader can't take a
// parameter for a size.
bool Editor::resize(const PanelEdit& e, EditOutcome* o) {
    const Section* s = section(e.section);
    const PanelEntry* entry = s ? gauge_entry(*s, e.gauge) : nullptr;
    if (!entry) return false;
    if (!e.w || !e.h) return fail("resize needs w and h");
    int line = out_.now(entry->line);
    const std::string& raw = out_.source().line(line);
    const CfgLine& k = out_.source().lexed(line);
    std::vector<Field> f = fields_of(raw, k);
    if (f.size() < 3) return fail(entry->key + " gives no x and y");
    std::string w = std::to_string(*e.w), h = std::to_string(*e.h);
    // The whitespace before y is used before each number put in, so "10, 20" grows to "10, 20,
    // 120, 60".
    const std::string& lead = f[2].lead;
    switch (size_fields(raw, f)) {
        case 2: splice(line, {{f[3].span.begin, f[3].span.end, w}, {f[4].span.begin, f[4].span.end, h}}); break;
        // The line has a width but no height: the one field is replaced with both, and whatever
        // follows moves one place to the right.
        case 1: splice(line, {{f[3].span.begin, f[3].span.end, w + "," + lead + h}}); break;
        // Without a size, both numbers go in straight after y. "A!B,10,20,text" resized to 120 by
        // 60 becomes "A!B,10,20,120,60,text", so the parameter still stands after the size.
        default: splice(line, {{f[2].span.end, f[2].span.end, "," + lead + w + "," + lead + h}}); break;
    }
    o->section = s->name;
    o->gauge = entry->key;
    expected_.section = s->name;
    expected_.gauge = key_number(entry->key, stem_);
    expected_.html = stem_ == kHtmlStem;
    return true;
}

// Builds a gauge line in the section's own style, gives it the next free number and puts it after
// the last gauge. The requirements are checked before out_ is touched, and the whole placement is
// noted so that check can compare each part of it.
bool Editor::add(const PanelEdit& e, EditOutcome* o) {
    const Section* s = section(e.section);
    if (!s) return false;
    std::string name = trim(e.name);
    const bool html = html_page_name(name);
    stem_ = html ? kHtmlStem : kGaugeStem;
    size_t bang = name.find('!');
    // The '!' needs text on both sides, so "Module!" and "!Gauge" are refused.
    if (!html && (bang == std::string::npos || bang == 0 || bang + 1 == name.size()))
        return fail("add names a gauge as Module!Gauge (or an HTML gauge by its page, Folder/Gauge.html), not '" +
                    e.name + "'");
    std::string why;
    std::optional<int> w = e.w, h = e.h;
    if (e.placeholder && (!w || !h)) return fail("a placeholder needs w and h: the box it stands in for");
    // A placeholder need not exist, and without a gauge_exists callback the question can't be
    // asked, so both cases skip this test.
    if (!html && !e.placeholder && context_.gauge_exists && !context_.gauge_exists(name, &why))
        return fail(why);
    if (w.has_value() != h.has_value()) return fail("add takes both w and h, or neither");
    // The host does not run an HTML gauge, so it knows no size of its own to stand in.
    if (html && !w) return fail("an HTML gauge needs w and h");
    std::string parameter = e.parameter ? trim(*e.parameter) : "";
    if (html && !parameter.empty()) return fail("an HTML gauge takes its parameters in its page's address, not a parameter");
    if (!parameter.empty() && !w) {
        // The parameter stands after the width and height.
        int dw = 0, dh = 0;
        // A parameter can't stand straight after y, where a size is expected, so the gauge's own
        // size is written out when the caller gave none.
        if (!context_.default_size || !context_.default_size(name, &dw, &dh))
            return fail("a gauge with a parameter needs w and h before it");
        w = dw;
        h = dh;
    }
    int highest = -1;
    // Keys of other kinds give a negative number and don't count. Gaps are not filled: with gauges
    // 00, 01 and 05 the new one is 06, and an empty section starts at 0.
    for (const PanelEntry* x : before_.entries_of(*s)) highest = std::max(highest, key_number(x->key, stem_));
    int number = highest + 1;
    if (number > kMostSectionNumber) return fail("[" + s->name + "] has no gauge number left");
    Spelling sp = gauge_spelling(*s);
    std::string module = html ? name : module_spelling(trim(name.substr(0, bang)));
    std::string gauge = html ? "" : trim(name.substr(bang + 1));
    std::string text = sp.stem + padded(number, sp.digits) + sp.before_eq + "=" + sp.after_eq +
                       (html ? module : module + "!" + gauge) + "," + sp.after_comma + std::to_string(e.x) + "," +
                       sp.after_comma + std::to_string(e.y);
    if (w) text += "," + sp.after_comma + std::to_string(*w) + "," + sp.after_comma + std::to_string(*h);
    if (!parameter.empty()) text += "," + sp.after_comma + parameter;
    std::string raw;
    if (!encode(text, &raw, "a parameter")) return false;
    // The place falls back from the gauge lines to the section's other keys and then to its
    // header, so a section holding nothing but its header gets the line right below that.
    int after = last_gauge_line_of(*s);
    if (after == 0) after = last_line_of(*s, false);
    if (after == 0) after = s->line;
    int at = out_.now(after) + 1;
    out_.insert(at, raw);
    o->section = s->name;
    o->gauge = sp.stem + padded(number, sp.digits);
    expected_.section = s->name;
    expected_.gauge = number;
    expected_.html = html;
    expected_.placement_set = true;
    expected_.placement.module = module;
    expected_.placement.gauge = gauge;
    expected_.placement.x = e.x;
    expected_.placement.y = e.y;
    // Stays empty when no size was given or looked up. The line must then also read back without a
    // size.
    expected_.placement.w = w;
    expected_.placement.h = h;
    expected_.placement.parameter = parameter;
    return true;
}

// Erases the gauge and closes the gap in the numbering. With gauges 00 to 03, removing 01 turns 02
// into 01 and 03 into 02, so a later edit in the same list must use the new keys.
bool Editor::remove(const PanelEdit& e, EditOutcome* o) {
    const Section* s = section(e.section);
    const PanelEntry* entry = s ? gauge_entry(*s, e.gauge) : nullptr;
    if (!entry) return false;
    int removed = key_number(entry->key, stem_);
    // Taken before the erasing, because the line it copies the style from may be the one that
    // goes.
    Spelling sp = gauge_spelling(*s);
    // Every line of that number goes (a repeated one too).
    for (const PanelEntry* x : before_.entries_of(*s))
        if (key_number(x->key, stem_) == removed) out_.erase(out_.now(x->line));
    // The gauges after it move down one, so that the numbering stays unbroken.
    for (const PanelEntry* x : before_.entries_of(*s)) {
        int n = key_number(x->key, stem_);
        if (n <= removed) continue;
        int line = out_.now(x->line);
        const CfgLine& k = out_.source().lexed(line);
        splice(line, {{k.key.begin, k.key.end, renumbered(x->key, n - 1, sp.digits)}});
    }
    o->section = s->name;
    o->gauge = entry->key;
    return true;
}

// Changes, adds or removes one key of a section. Without a value each line with that key goes,
// repeated ones too. The line comes back as 0 after a removal and otherwise as the place of the
// value in the edited text, which the caller passes on to check.
bool Editor::set_key(const Section& s, const std::string& key_text, const std::optional<std::string>& value, int* line) {
    *line = 0;
    std::string key = trim(key_text);
    std::vector<const PanelEntry*> same;
    for (const PanelEntry* e : before_.entries_of(s))
        if (equal_nocase(e->key, key)) same.push_back(e);
    if (!value) {
        if (same.empty()) return fail("[" + s.name + "] has no " + key + " to remove");
        for (const PanelEntry* e : same) out_.erase(out_.now(e->line));
        return true;
    }
    std::string text = trim(*value);
    std::string raw;
    if (!encode(text, &raw, "a value")) return false;
    if (!same.empty()) {
        // The last one is the one the reader keeps.
        int at = out_.now(same.back()->line);
        // Just the value is replaced, so the key's spelling, the spacing and a trailing comment
        // stay.
        const CfgLine& k = out_.source().lexed(at);
        splice(at, {{k.value.begin, k.value.end, raw}});
        *line = at;
        return true;
    }
    // A new key: spelt as the file spells it elsewhere (else as the format
    // does), after the section's last key.
    const PanelKeyRow* row = window_key(s.vcockpit, key);
    std::string spelt = row ? row->name : key;
    for (const PanelEntry& e : before_.config.entries)
        if (equal_nocase(e.key, key)) {
            // The first use in the file decides the letter case, in whichever section it stands.
            spelt = e.key;
            break;
        }
    Spelling sp = key_spelling(s);
    int after = last_line_of(s, false);
    if (after == 0) after = s.line;
    int at = out_.now(after) + 1;
    out_.insert(at, spelt + sp.before_eq + "=" + sp.after_eq + raw);
    *line = at;
    return true;
}

// Sets or removes a key of a window section. The title takes another path: it is stored in [Window
// Titles] under the window's number, and that section is made when the file has none.
bool Editor::set(const PanelEdit& e, EditOutcome* o) {
    const Section* s = section(e.section);
    if (!s) return false;
    std::string key = trim(e.key);
    if (!equal_nocase(key, "title") && !window_key(s->vcockpit, key)) {
        std::vector<std::string> near = nearest_names(key, settable_keys(s->vcockpit));
        return fail("[" + s->name + "] takes no key '" + key + "'" +
                    (near.empty() ? "" : " (nearest: " + names_list(near) + ")"));
    }
    o->section = s->name;
    // The bitmap is tested when a value is given; removing the key needs no file.
    if (e.value && names_a_bitmap(key) && !background_in_folder(context_.folder, trim(*e.value), &error_))
        return false;
    if (!equal_nocase(key, "title")) {
        int line = 0;
        if (!set_key(*s, key, e.value, &line)) return false;
        // After a removal the line is 0 and there is no value to read back.
        if (line) expected_values_.push_back({line, trim(*e.value)});
        return true;
    }
    // The title: the window's line in [Window Titles].
    if (s->vcockpit) return fail("[" + s->name + "] is a section of the virtual cockpit, which has no title");
    if (!e.value || trim(*e.value).empty()) return fail("a window keeps its title (it is what creates the window)");
    const Section* titles = before_.titles();
    const PanelEntry* title = nullptr;
    if (titles)
        for (const PanelEntry* t : before_.entries_of(*titles))
            if (key_number(t->key, "window") == s->number && !title) title = t;
    std::string raw;
    if (!encode(trim(*e.value), &raw, "a title")) return false;
    int line = 0;
    if (title) {
        line = out_.now(title->line);
        const CfgLine& k = out_.source().lexed(line);
        splice(line, {{k.value.begin, k.value.end, raw}});
    } else {
        std::string key_text = "window" + padded(s->number, 2);
        if (!titles) {
            int first = before_.sections.front().line;
            out_.insert(out_.now(first), "[Window Titles]");
            out_.insert(out_.now(first), key_text + "=" + raw);
            out_.insert(out_.now(first), "");
            line = out_.now(first) - 2;
        } else {
            // Starts from the header, so an empty [Window Titles] gets its first line right below
            // it.
            int after = titles->line;
            for (const PanelEntry* t : before_.entries_of(*titles)) after = t->line;
            line = out_.now(after) + 1;
            out_.insert(line, key_text + "=" + raw);
        }
    }
    expected_values_.push_back({line, trim(*e.value)});
    return true;
}

// Adds a window section and its title line under the lowest number that has no title. The
// simulator creates windows up to the first break in the titles, so a number past a break would
// give a window that is not shown.
bool Editor::add_window(const PanelEdit& e, EditOutcome* o) {
    std::string title = trim(e.title);
    if (title.empty()) return fail("add_window needs a title");
    int number = 0;
    const Section* last_window = nullptr;
    const Section* first_window = nullptr;
    for (const Section& s : before_.sections) {
        if (s.titles || s.vcockpit || s.number < 0) continue;
        number = std::max(number, s.number + 1);
        last_window = &s;
        if (!first_window) first_window = &s;
    }
    const Section* titles = before_.titles();
    std::vector<const PanelEntry*> title_entries;
    if (titles) title_entries = before_.entries_of(*titles);
    // The number the titles reach next: a window past a break in their run is never created.
    int highest = number - 1;
    std::map<int, const PanelEntry*> titled;
    for (const PanelEntry* t : title_entries) {
        const int n = key_number(t->key, "window");
        highest = std::max(highest, n);
        if (n >= 0 && !titled.count(n)) titled[n] = t;
    }
    // With titles 00, 01 and 03 this stops at 2, which also closes the break before 03.
    number = 0;
    while (titled.count(number)) ++number;
    if (number > kMostSectionNumber) return fail("the file has no window number left");
    // An untitled section of that number (never created) moves past the highest.
    for (const Section& s : before_.sections) {
        // In that example an untitled [Window02] is in the way. If 03 is the highest number in use
        // it becomes [Window04], and the new window takes 02. Without this the new title would
        // create the old section's window.
        if (s.titles || s.vcockpit || s.number != number) continue;
        if (highest + 1 > kMostSectionNumber) return fail("the file has no window number left");
        const int line = out_.now(s.line);
        const CfgLine& header = out_.source().lexed(line);
        // Padding is kept between one and two digits, whatever the old name has.
        size_t width = std::max<size_t>(1, std::min<size_t>(2, digit_count(s.name)));
        splice(line, {{header.name.begin, header.name.end, renumbered(s.name, ++highest, width)}});
    }
    // Spelt as the file's titles and sections are.
    std::string title_stem = "window", section_stem = "Window";
    size_t title_digits = 2, section_digits = 2;
    Spelling title_spelling;
    title_spelling.after_comma = "";
    if (!title_entries.empty()) {
        const std::string& k = title_entries.front()->key;
        title_stem = k.substr(0, k.size() - digit_count(k));
        // The first title gives stem and padding, the last one gives the spacing around '='.
        title_digits = std::max<size_t>(1, digit_count(k));
        title_spelling = spelling_of(out_.source(), out_.now(title_entries.back()->line), title_spelling);
    }
    if (first_window) {
        section_stem = first_window->name.substr(0, first_window->name.size() - digit_count(first_window->name));
        section_digits = std::max<size_t>(1, digit_count(first_window->name));
    }
    std::string section_name = section_stem + padded(number, section_digits);
    std::string raw_title;
    if (!encode(title, &raw_title, "a title")) return false;
    std::string title_line = title_stem + padded(number, title_digits) + title_spelling.before_eq + "=" +
                             title_spelling.after_eq + raw_title;

    // The section's lines, spelt as the last window's keys are.
    std::vector<std::string> lines = {"[" + section_name + "]"};
    Spelling sp;
    sp.after_comma = "";
    if (last_window) sp = key_spelling(*last_window);
    // The keys go in the order given, under the names of the key table. A key that a window
    // doesn't take, or a missing bitmap, ends the edit.
    for (const auto& [key, value] : e.keys) {
        const PanelKeyRow* row = window_key(false, key);
        if (!row) {
            std::vector<std::string> near = nearest_names(key, window_key_names(false));
            return fail("a window takes no key '" + key + "'" + (near.empty() ? "" : " (nearest: " + names_list(near) + ")"));
        }
        if (names_a_bitmap(key) && !background_in_folder(context_.folder, trim(value), &error_)) return false;
        std::string raw;
        if (!encode(trim(value), &raw, "a value")) return false;
        lines.push_back(row->name + sp.before_eq + "=" + sp.after_eq + raw);
    }

    // The section after the last window's last entry, a blank line before it.
    int after = 0;
    if (last_window) {
        // The last window in the file, which need not have the highest number. Comments after its
        // last entry stay below the new section, with whatever they precede.
        after = last_window->line;
        for (const PanelEntry* x : before_.entries_of(*last_window)) after = x->line;
    } else {
        after = out_.source().line_count();
        // A blank last line is left at the end of the file, with the new section put in above it.
        if (blank(out_.source().lexed(after)) && after > 1) --after;
    }
    int at = out_.now(after) + 1;
    // The blank line goes in first, so the section's lines start at the next one and follow each
    // other from there.
    out_.insert(at, "");
    for (size_t i = 0; i < lines.size(); ++i) out_.insert(at + 1 + static_cast<int>(i), lines[i]);
    // The title after the last title, or a [Window Titles] of its own before the first section.
    if (titles) {
        int t = titles->line;
        for (const PanelEntry* x : title_entries) t = x->line;
        // The title goes after that of the number before it when there is one, so 02 lands between
        // 01 and 03 and not at the end of the list.
        if (auto before = titled.find(number - 1); before != titled.end()) t = before->second->line;
        out_.insert(out_.now(t) + 1, title_line);
    } else {
        int first = before_.sections.empty() ? 0 : before_.sections.front().line;
        int where = first ? out_.now(first) : 1;
        // All three are inserted at the same place, so they are given last first: header, title
        // and blank line is how they end up.
        out_.insert(where, "");
        out_.insert(where, title_line);
        out_.insert(where, "[Window Titles]");
    }
    o->section = section_name;
    return true;
}

// Replaces a gauge's whole line with the text given. The text is not trimmed, so its spacing and
// any comment go into the file as written. For a gaugeNN entry the number must stay: text for
// gauge07 in place of gauge03 is refused.
bool Editor::set_line(const PanelEdit& e, EditOutcome* o) {
    const Section* s = section(e.section);
    const PanelEntry* entry = s ? gauge_entry(*s, e.gauge) : nullptr;
    if (!entry) return false;
    std::string raw;
    if (!encode(e.text, &raw, "a line")) return false;
    // The new text is lexed on its own before it goes in, so a comment, a blank line or a header
    // is turned down here.
    const CfgLine k = lex_cfg_line(raw);
    const int number = key_number(entry->key, "gauge");
    if (k.kind != CfgLineKind::Entry || key_number(std::string(k.key.of(raw)), "gauge") != number)
        return fail("the line keeps its key, " + entry->key + "=... (another number is a remove and an add)");
    out_.replace(out_.now(entry->line), raw);
    o->section = s->name;
    o->gauge = entry->key;
    expected_.section = s->name;
    expected_.gauge = number;
    return true;
}

// A gauge line with the value given, after the section's last gauge line,
// numbered one past its highest: the line it stands at.
int Editor::insert_gauge_line(const Section& s, const std::string& value_raw, int* number, std::string* key) {
    int highest = -1;
    for (const PanelEntry* x : before_.entries_of(s)) highest = std::max(highest, key_number(x->key, "gauge"));
    *number = highest + 1;
    if (*number > kMostSectionNumber) {
        fail("[" + s.name + "] has no gauge number left");
        // No line has number 0, so callers take it as the failure, with error_ already set.
        return 0;
    }
    Spelling sp = gauge_spelling(s);
    *key = sp.stem + padded(*number, sp.digits);
    int after = last_line_of(s, true);
    if (after == 0) after = last_line_of(s, false);
    if (after == 0) after = s.line;
    int at = out_.now(after) + 1;
    out_.insert(at, *key + sp.before_eq + "=" + sp.after_eq + value_raw);
    return at;
}

// The gauge's value as the file writes it (module, size, parameter, spacing),
// its x and y where it goes; move_to then takes it out of its own window.
bool Editor::copy_to(const PanelEdit& e, EditOutcome* o) {
    // Copies the value as bytes of the file and changes x and y when new ones are given, so
    // everything else about the gauge survives exactly. A move is this copy followed by a remove
    // from the old window.
    const Section* from = section(e.section);
    const PanelEntry* entry = from ? gauge_entry(*from, e.gauge) : nullptr;
    if (!entry) return false;
    const Section* to = section(e.to);
    if (!to) return false;
    // Both pointers come from the same list of sections, so "Window0" and "Window00" count as one
    // window when they lead to the same section. A copy within one window is allowed.
    if (e.op == PanelEdit::Op::MoveTo && to == from)
        return fail(entry->key + " is in [" + from->name + "] already (move moves it within its window)");
    const std::string raw = out_.source().line(out_.now(entry->line));
    const CfgLine k = out_.source().lexed(out_.now(entry->line));
    std::vector<Field> f = fields_of(raw, k);
    if (f.size() < 3) return fail(entry->key + " gives no x and y");
    std::string value = raw.substr(k.value.begin, k.value.end - k.value.begin);
    // The field positions count from the start of the line, while the string being changed starts
    // at the value, so this is taken off each of them.
    const size_t base = k.value.begin;
    auto field_text = [&](size_t i, const std::optional<int>& v) {
        // Without a new coordinate the field's old text is put back as it was written, not read as
        // a number and printed again.
        return v ? std::to_string(*v) : std::string(f[i].span.of(raw));
    };
    // x and y replaced from the last, so the first's offsets still hold.
    value.replace(f[2].span.begin - base, f[2].span.end - f[2].span.begin, field_text(2, e.to_y));
    value.replace(f[1].span.begin - base, f[1].span.end - f[1].span.begin, field_text(1, e.to_x));
    int number = 0;
    std::string key;
    if (!insert_gauge_line(*to, value, &number, &key)) return false;
    // The copy stands in another section, so the renumbering done by the remove leaves its number
    // alone. Both steps look up entries in before_ and reach their lines through now, so the
    // earlier insert doesn't mislead the remove.
    if (e.op == PanelEdit::Op::MoveTo) {
        EditOutcome removed;
        PanelEdit r;
        r.op = PanelEdit::Op::Remove;
        r.section = e.section;
        r.gauge = e.gauge;
        if (!remove(r, &removed)) return false;
    }
    o->section = to->name;
    o->gauge = key;
    expected_.section = to->name;
    expected_.gauge = number;
    return true;
}

// Removes the section and its title, then moves the windows with higher numbers down by one in
// both places. A virtual cockpit section has no title, so for that the erasing is all there is to
// do.
bool Editor::remove_window(const PanelEdit& e, EditOutcome* o) {
    const Section* s = section(e.section);
    if (!s) return false;
    o->section = s->name;
    // The section's lines up to its last entry; comments and blank lines
    // after it stand before the next section and stay with it.
    int last = s->line;
    // Searches upward from the end of the section for a line that is neither blank nor a comment.
    // If there is none, just the header goes.
    for (int l = s->last; l > s->line; --l)
        if (!blank(out_.source().lexed(out_.now(l))) && !comment_only(out_.source().lexed(out_.now(l)))) {
            last = l;
            break;
        }
    int first = s->line;
    int line_count = out_.source().line_count();
    bool blank_before = first > 1 && blank(out_.source().lexed(out_.now(first - 1)));
    // The end of the file counts as a blank line, so removing the last section doesn't leave an
    // extra one behind.
    bool blank_after = last + 1 > line_count || blank(out_.source().lexed(out_.now(last + 1)));
    if (blank_before && blank_after) --first;  // one blank line stays between its neighbours
    for (int l = last; l >= first; --l) out_.erase(out_.now(l));
    if (s->vcockpit) return true;
    // Its title goes, and the windows after it move down one: the simulator
    // creates windows up to the first break in the titles' numbering.
    const Section* titles = before_.titles();
    size_t title_digits = 2;
    if (titles) {
        for (const PanelEntry* t : before_.entries_of(*titles)) {
            int n = key_number(t->key, "window");
            // Each title of that number goes, repeated ones too. One left behind would still
            // create a window.
            if (n == s->number) out_.erase(out_.now(t->line));
            // The shortest number found decides the padding, at most two digits: with window0 in
            // the list, window10 becomes window9 and not window09.
            if (n >= 0) title_digits = std::max<size_t>(1, std::min(title_digits, digit_count(t->key)));
        }
        for (const PanelEntry* t : before_.entries_of(*titles)) {
            int n = key_number(t->key, "window");
            if (n <= s->number) continue;
            int line = out_.now(t->line);
            const CfgLine& k = out_.source().lexed(line);
            splice(line, {{k.key.begin, k.key.end, renumbered(t->key, n - 1, title_digits)}});
        }
    }
    for (const Section& later : before_.sections) {
        // Goes by number and not by place in the file, so a higher window that stands earlier is
        // moved down too. The removed section fails the test itself, and its erased header is not
        // looked up.
        if (later.titles || later.vcockpit || later.number <= s->number) continue;
        int line = out_.now(later.line);
        const CfgLine& header = out_.source().lexed(line);
        size_t width = std::max<size_t>(1, std::min<size_t>(2, digit_count(later.name)));
        splice(line, {{header.name.begin, header.name.end, renumbered(later.name, later.number - 1, width)}});
        // A window without ident= was known by its number: it keeps it.
        bool has_ident = false;
        for (const PanelEntry* x : before_.entries_of(later)) has_ident = has_ident || equal_nocase(x->key, "ident");
        if (!has_ident) {
            Spelling sp = key_spelling(later);
            // Uses the old number. After [Window01] is removed, a [Window02] without the key
            // becomes [Window01] with ident=2 right below its header.
            out_.insert(line + 1, "ident" + sp.before_eq + "=" + sp.after_eq + std::to_string(later.number));
        }
    }
    return true;
}

// Renumbers titles and window sections together so that they run from 0 without a break, and gives
// a title to each numbered section that lacks one. Titles 00 and 02 with sections 00, 02 and 03
// become 00, 01 and 02, the last one titled by its new section name.
bool Editor::close_gap(const PanelEdit&, EditOutcome*) {
    const Section* titles = before_.titles();
    std::vector<const PanelEntry*> title_entries;
    if (titles) title_entries = before_.entries_of(*titles);
    std::map<int, const PanelEntry*> titled;
    for (const PanelEntry* t : title_entries)
        if (int n = key_number(t->key, "window"); n >= 0 && !titled.count(n)) titled[n] = t;
    std::map<int, const Section*> sections;  // the first of a number, as the reader takes the first
    for (const Section& s : before_.sections)
        if (!s.titles && !s.vcockpit && s.number >= 0 && !sections.count(s.number)) sections[s.number] = &s;
    // The union of both, because a number may have a title without a section or a section without
    // a title. The set also puts them in ascending order, which the new numbers follow.
    std::set<int> numbers;
    for (const auto& [n, t] : titled) numbers.insert(n);
    for (const auto& [n, s] : sections) numbers.insert(n);
    bool unbroken = true;
    int expected = 0;
    // Each number must equal its place in the order and have a title. An empty set passes as
    // unbroken, so a file without windows ends here and the code below has at least one number to
    // work on.
    for (int n : numbers) unbroken = unbroken && n == expected++ && titled.count(n);
    if (unbroken) return fail("the titles run unbroken from window00 and every window section has one: no gap to close");
    // Spelt as the file's titles are.
    std::string stem = "window";
    size_t digits = 2;
    Spelling sp;
    sp.after_comma = "";
    if (!title_entries.empty()) {
        const std::string& k = title_entries.front()->key;
        stem = k.substr(0, k.size() - digit_count(k));
        digits = std::max<size_t>(1, digit_count(k));
        sp = spelling_of(out_.source(), out_.now(title_entries.back()->line), sp);
    }
    int last_title = 0;  // the line (numbered now) a missing title goes after
    if (titles) {
        last_title = out_.now(titles->line);
    } else {
        // There is no title section, so the numbers came from window sections and a first section
        // exists. The titles are added between the new header and the blank line below it.
        const int where = out_.now(before_.sections.front().line);
        out_.insert(where, "");
        out_.insert(where, "[Window Titles]");
        last_title = where;
    }
    int rank = 0;
    for (int n : numbers) {
        // The new number is the place in the ascending order, so it is at most the old one and the
        // windows keep their order.
        const int to = rank++;
        auto t = titled.find(n);
        auto s = sections.find(n);
        std::string name;
        if (s != sections.end()) {
            // Worked out even when the number stays, because a section without a title needs the
            // name below.
            name = to == n ? s->second->name : renumbered(s->second->name, to, std::max<size_t>(1, std::min<size_t>(2, digit_count(s->second->name))));
            if (to != n) {
                const int line = out_.now(s->second->line);
                const CfgLine& header = out_.source().lexed(line);
                splice(line, {{header.name.begin, header.name.end, name}});
            }
        }
        if (t != titled.end()) {
            const int line = out_.now(t->second->line);
            if (to != n) {
                const CfgLine& k = out_.source().lexed(line);
                splice(line, {{k.key.begin, k.key.end, renumbered(t->second->key, to, digits)}});
            }
            // A later missing title goes right below this one, which keeps added titles in the
            // order of their numbers.
            last_title = line;
            continue;
        }
        // A section without a title is titled by its own name.
        std::string raw;
        if (!encode(name, &raw, "a title")) return false;
        out_.insert(last_title + 1, stem + padded(to, digits) + sp.before_eq + "=" + sp.after_eq + raw);
        // The added line is now the last title, so the next one goes below it.
        ++last_title;
    }
    return true;
}

// Reads the result and checks it: no warning that the file did not have
// before on the same line (numbers aside), no new error, and what was asked
// reads back as asked.
bool Editor::check(const PanelEdit& e, const EditOutcome& o) {
    Reading after(out_.source());
    auto old = before_.diagnostics_by_line();
    // A file that already had an error is not refused for errors after the edit, so it can still
    // be edited. Its warnings are checked all the same.
    bool had_error = has_error(before_.config.diagnostics);
    for (const Diagnostic& d : after.config.diagnostics) {
        if (d.severity == Diagnostic::Severity::Error) {
            if (!had_error) return fail("the file would have " + d.what);
            continue;
        }
        int origin = out_.origin(d.line);
        if (origin < 0) continue;  // the file as a whole: the count of warnings not listed
        auto it = old.find(origin);
        // An added line has origin 0 and no history, so a warning there refuses the edit.
        if (origin > 0 && it != old.end() && it->second.count(without_numbers(d.what))) continue;
        return fail("the reader would warn at line " + std::to_string(d.line) + ": " + d.what);
    }
    // Compares what the reader now finds with what was asked. A title such as "Left // old" would
    // be cut at the comment sign, and is refused here instead of being written short.
    for (const auto& [line, value] : expected_values_) {
        const PanelEntry* found = nullptr;
        for (const PanelEntry& x : after.config.entries)
            if (x.line == line && !x.key.empty()) found = &x;
        if (!found || found->value != value)
            return fail("'" + value + "' would read as '" + (found ? found->value : std::string()) +
                        "' (a '//' starts a comment)");
    }
    if (expected_.gauge < 0) return true;
    // Found again by name in the new text, since the sections of before_ carry the old line
    // numbers.
    const Section* s = after.find(expected_.section);
    const PanelWindowConfig* w = s ? after.window(*s) : nullptr;
    if (!w) return true;  // a window the reader does not create: the warnings above speak for it
    const GaugePlacement* g = nullptr;
    for (const GaugePlacement& p : w->gauges)
        if (p.number == expected_.gauge && p.html == expected_.html) g = &p;  // htmlgaugeNN is numbered apart
    if (!g) return fail(o.gauge + " would not read as a gauge");
    auto same = [&](bool ok, const std::string& what) { return ok || fail(o.gauge + " would read with another " + what); };
    if (e.op == PanelEdit::Op::Move || e.op == PanelEdit::Op::Add)
        if (!same(g->x == e.x && g->y == e.y, "position")) return false;
    // The sizes are compared as optionals, so a line that reads back without a width or height
    // doesn't match a requested one.
    if (e.op == PanelEdit::Op::Resize && !same(g->w == e.w && g->h == e.h, "size")) return false;
    if (expected_.placement_set) {
        const GaugePlacement& p = expected_.placement;
        if (!same(g->module == p.module && g->gauge == p.gauge, "name")) return false;
        if (!same(g->w == p.w && g->h == p.h, "size")) return false;
        if (!same(g->parameter == p.parameter, "parameter (a '//' starts a comment)")) return false;
    }
    return true;
}

// Runs the method for the operation, then check. On failure the error gets the operation's name in
// front and the outcome may be partly filled, so the caller should use it after success only.
bool Editor::apply(const PanelEdit& e, EditOutcome* outcome, std::string* error) {
    bool ok = false;
    switch (e.op) {
        case PanelEdit::Op::Move: ok = move(e, outcome); break;
        case PanelEdit::Op::Resize: ok = resize(e, outcome); break;
        case PanelEdit::Op::Add: ok = add(e, outcome); break;
        case PanelEdit::Op::Remove: ok = remove(e, outcome); break;
        case PanelEdit::Op::Set: ok = set(e, outcome); break;
        case PanelEdit::Op::AddWindow: ok = add_window(e, outcome); break;
        case PanelEdit::Op::RemoveWindow: ok = remove_window(e, outcome); break;
        case PanelEdit::Op::CloseGap: ok = close_gap(e, outcome); break;
        case PanelEdit::Op::SetLine: ok = set_line(e, outcome); break;
        case PanelEdit::Op::CopyTo:
        case PanelEdit::Op::MoveTo: ok = copy_to(e, outcome); break;
        case PanelEdit::Op::Align:
        case PanelEdit::Op::Distribute:
        // One Editor makes one change and these need several, so apply_edits splits them up before
        // they get here.
        case PanelEdit::Op::SameSize: ok = fail("a layout edit is made as its moves and resizes"); break;
    }
    ok = ok && check(e, *outcome);
    if (!ok) {
        *error = std::string(edit_op_name(e.op)) + ": " + error_;
        return false;
    }
    outcome->lines = out_.written();
    // One element for each line of the new text: its old line number, or 0 if the edit added it.
    outcome->origins = out_.origins();
    return true;
}


// ---- the layout edits, made as moves and resizes

bool is_layout_edit(PanelEdit::Op op) {
    return op == PanelEdit::Op::Align || op == PanelEdit::Op::Distribute || op == PanelEdit::Op::SameSize;
}

// A gauge's box in its window's units, its size from its line or its gauge's own.
struct UnitBox {
    std::string key;
    int x = 0, y = 0, w = 0, h = 0;
    bool sized = false;  // the line gives the size
};

// Halves and rounds down on both sides of zero: 3 gives 1 and -3 gives -2. Plain division would
// turn -3 into -1, and gauges left of or above the origin would be rounded the other way.
int floor_half(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

// Tests a layout word against its table. On failure the message lists the words that would do.
bool word_of(const std::vector<LayoutWord>& words, const std::string& word, std::string* error, const char* what) {
    for (const LayoutWord& w : words)
        if (word == w.word) return true;
    std::string list;
    for (const LayoutWord& w : words) list += std::string(list.empty() ? "" : ", ") + w.word;
    *error = "'" + word + "' is no " + what + " (" + list + ")";
    return false;
}

// The gauges an edit names, in its order, from the text as it stands.
bool boxes_of(const PanelSource& source, const PanelEdit& e, const EditContext& context, size_t fewest,
              std::string* section, std::vector<UnitBox>* boxes, std::string* error) {
    // Read anew for each edit, because earlier edits in the list may have renumbered or moved the
    // gauges.
    Reading reading(source);
    const Section* s = reading.find(e.section);
    const PanelWindowConfig* w = s && !s->titles && s->number >= 0 ? reading.window(*s) : nullptr;
    if (!w) {
        *error = "the file has no window [" + e.section + "]";
        return false;
    }
    *section = s->name;
    if (e.gauges.size() < fewest) {
        *error = "it takes " + std::to_string(fewest) + " gauges or more of one window, got " + std::to_string(e.gauges.size());
        return false;
    }
    std::set<int> seen;
    for (const std::string& key : e.gauges) {
        const int number = key_number(trim(key), "gauge");
        const GaugePlacement* found = nullptr;
        for (const GaugePlacement& g : w->gauges)
            if (!g.html && g.number == number && !found) found = &g;
        if (number < 0 || !found) {
            *error = "[" + s->name + "] has no " + key;
            return false;
        }
        // Repeats are told by number, so two spellings of one gauge count as the same. A gauge
        // listed twice would upset the sum of the widths when gaps are shared out.
        if (!seen.insert(number).second) {
            *error = key + " is named twice";
            return false;
        }
        // The line's size counts when it has both width and height. With one of them missing, both
        // come from the gauge's own size.
        UnitBox b{found->key, found->x, found->y, 0, 0, found->w && found->h};
        if (b.sized) {
            b.w = *found->w;
            b.h = *found->h;
        } else if (!context.default_size || !context.default_size(placement_name(*found), &b.w, &b.h)) {
            *error = found->key + " gives no size and its gauge's own is not known here: give it a size first";
            return false;
        }
        boxes->push_back(b);
    }
    return true;
}

// Works out where the named boxes should be and returns just the moves and resizes that change
// something. Nothing is written here, so a layout that already fits gives an empty list and still
// succeeds.
bool layout_edits(const PanelSource& source, const PanelEdit& e, const EditContext& context, std::string* section,
                  std::vector<PanelEdit>* out, std::string* error) {
    const std::vector<LayoutWord>& words = e.op == PanelEdit::Op::Align        ? kAlignEdges
                                           : e.op == PanelEdit::Op::Distribute ? kDistributeAxes
                                                                               : kSameSizeMeasures;
    const char* what = e.op == PanelEdit::Op::Align ? "edge" : e.op == PanelEdit::Op::Distribute ? "axis" : "measure";
    if (!word_of(words, e.how, error, what)) return false;
    std::vector<UnitBox> boxes;
    // Sharing out gaps needs one gauge between the outer two, hence three. The other layouts need
    // two.
    if (!boxes_of(source, e, context, e.op == PanelEdit::Op::Distribute ? 3 : 2, section, &boxes, error)) return false;
    std::vector<UnitBox> to = boxes;
    // True when the edit works on x and width, false for y and height. The three helpers below
    // depend on it, so a new word for the horizontal direction must be listed here as well.
    const bool across = e.how == "left" || e.how == "centre" || e.how == "right" || e.how == "horizontal" ||
                        e.how == "width";
    auto lo = [&](const UnitBox& b) { return across ? b.x : b.y; };
    auto size = [&](const UnitBox& b) { return across ? b.w : b.h; };
    auto place = [&](UnitBox& b, int v) { (across ? b.x : b.y) = v; };
    // The span of all the boxes along the axis: the lowest start and the highest end, which need
    // not belong to one gauge.
    int first = lo(boxes[0]), last = lo(boxes[0]) + size(boxes[0]);
    for (const UnitBox& b : boxes) {
        first = std::min(first, lo(b));
        last = std::max(last, lo(b) + size(b));
    }
    if (e.op == PanelEdit::Op::Align) {
        for (UnitBox& b : to) {
            if (e.how == "left" || e.how == "top") place(b, first);
            else if (e.how == "right" || e.how == "bottom") place(b, last - size(b));
            else place(b, floor_half(first + last - size(b)));
        }
    } else if (e.op == PanelEdit::Op::Distribute) {
        // In the order they stand; the first and the last stay, the gaps between them made equal.
        std::vector<size_t> order(to.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Indices are sorted and not the boxes, because the result must stay matched with the
        // original list. Boxes that start at the same place keep the order in which they were
        // named.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lo(to[a]) < lo(to[b]); });
        long long widths = 0;
        for (const UnitBox& b : to) widths += size(b);
        const UnitBox& head = to[order.front()];
        const UnitBox& tail = to[order.back()];
        // What remains for the gaps between the start of the first box and the end of the last. It
        // is negative when the boxes are wider than that together, and they then overlap evenly.
        const long long space = static_cast<long long>(lo(tail)) + size(tail) - lo(head) - widths;
        const long long gaps = static_cast<long long>(order.size()) - 1;
        long long at = lo(head), before = 0;
        for (size_t i = 1; i + 1 < order.size(); ++i) {
            before += size(to[order[i - 1]]);
            // Each offset is rounded from the total, so rounding errors don't add up towards the
            // last gauge. Boxes 20 wide at 0, 30 and 100 leave 120 - 60 = 60 for two gaps, and the
            // middle one goes to 0 + 20 + 30 = 50. A space of 5 gives gaps of 3 and 2.
            const long long offset = static_cast<long long>(std::floor(static_cast<double>(space) * static_cast<double>(i) /
                                                                       static_cast<double>(gaps) + 0.5));
            place(to[order[i]], static_cast<int>(at + before + offset));
        }
    } else {
        for (UnitBox& b : to) {
            // The first gauge named is the model, so the order of the request matters here. "both"
            // passes both tests.
            if (e.how != "height") b.w = boxes[0].w;
            if (e.how != "width") b.h = boxes[0].h;
        }
    }
    for (size_t i = 0; i < to.size(); ++i) {
        PanelEdit part;
        part.section = *section;
        // The key holds while the parts are applied one after another, since moves and resizes
        // don't renumber.
        part.gauge = to[i].key;
        if (to[i].x != boxes[i].x || to[i].y != boxes[i].y) {
            part.op = PanelEdit::Op::Move;
            part.x = to[i].x;
            part.y = to[i].y;
            out->push_back(part);
        }
        if (to[i].w != boxes[i].w || to[i].h != boxes[i].h) {
            part.op = PanelEdit::Op::Resize;
            part.w = to[i].w;
            part.h = to[i].h;
            out->push_back(part);
        }
    }
    return true;
}

}  // namespace

// The words are compared as text in layout_edits, where "centre" and "middle" take the last
// branch. A word added here alone would be accepted and then treated like those two.
const std::vector<LayoutWord> kAlignEdges = {
    {"left", "the left edges on the leftmost"},
    {"centre", "the centres across on the middle of the box they span"},
    {"right", "the right edges on the rightmost"},
    {"top", "the top edges on the highest"},
    {"middle", "the centres up and down on the middle of the box they span"},
    {"bottom", "the bottom edges on the lowest"},
};
const std::vector<LayoutWord> kDistributeAxes = {
    {"horizontal", "equal gaps from left to right, the outermost two staying"},
    {"vertical", "equal gaps from top to bottom, the outermost two staying"},
};
const std::vector<LayoutWord> kSameSizeMeasures = {
    {"width", "the first gauge's width"},
    {"height", "the first gauge's height"},
    {"both", "the first gauge's width and height"},
};

// The names serve requests and error messages alike, because edit_op_by_name compares against this
// function.
const char* edit_op_name(PanelEdit::Op op) {
    switch (op) {
        case PanelEdit::Op::Move: return "move";
        case PanelEdit::Op::Resize: return "resize";
        case PanelEdit::Op::Add: return "add";
        case PanelEdit::Op::Remove: return "remove";
        case PanelEdit::Op::Set: return "set";
        case PanelEdit::Op::AddWindow: return "add_window";
        case PanelEdit::Op::RemoveWindow: return "remove_window";
        case PanelEdit::Op::CloseGap: return "close_gap";
        case PanelEdit::Op::SetLine: return "set_line";
        case PanelEdit::Op::Align: return "align";
        case PanelEdit::Op::Distribute: return "distribute";
        case PanelEdit::Op::SameSize: return "same_size";
        case PanelEdit::Op::CopyTo: return "copy_to";
        case PanelEdit::Op::MoveTo: return "move_to";
    }
    return "?";
}

bool edit_op_by_name(const std::string& name, PanelEdit::Op* op) {
    // A new operation must be added to this list too, or its name is not found. On an unknown name
    // the caller's value is left as it was.
    for (PanelEdit::Op o : {PanelEdit::Op::Move, PanelEdit::Op::Resize, PanelEdit::Op::Add, PanelEdit::Op::Remove,
                            PanelEdit::Op::Set, PanelEdit::Op::AddWindow, PanelEdit::Op::RemoveWindow,
                            PanelEdit::Op::SetLine, PanelEdit::Op::Align, PanelEdit::Op::Distribute,
                            PanelEdit::Op::SameSize, PanelEdit::Op::CopyTo, PanelEdit::Op::MoveTo, PanelEdit::Op::CloseGap})
        if (name == edit_op_name(o)) {
            *op = o;
            return true;
        }
    return false;
}

std::vector<std::string> window_key_names(bool vcockpit) {
    std::vector<std::string> out;
    for (const PanelKeyRow& row : panel_keys())
        if ((row.sections & (vcockpit ? kVCockpitSection : kWindowSection)) && !panel_name_matches(row.name, "gauge00"))
            out.push_back(row.name);
    return out;
}

bool fits_panel_limit(size_t text_bytes, std::string* error) {
    // A text of exactly the limit still fits. The error pointer may be null when the caller wants
    // just the answer.
    if (text_bytes <= kMaxPanelFileBytes) return true;
    if (error)
        *error = "the edit would make the file " + std::to_string(text_bytes) + " bytes, past the " +
                 std::to_string(kMaxPanelFileBytes) + " a panel file is read to";
    return false;
}

// Applies the edits in order, each to the result of the one before, and all or none of them: the
// work is done on a copy and the outputs are set at the end. Gauge keys and section names in a
// later edit must therefore be those that the earlier ones left. The lines in each outcome are
// numbered as the text stood right after that edit.
bool apply_edits(PanelSource* source, const std::vector<PanelEdit>& edits, const EditContext& context,
                 std::vector<EditOutcome>* outcomes, std::string* error) {
    PanelSource next = *source;
    next.set_path(context.path);
    std::vector<EditOutcome> done;
    for (const PanelEdit& e : edits) {
        EditOutcome outcome;
        if (is_layout_edit(e.op)) {
            std::vector<PanelEdit> parts;
            std::string why;
            if (!layout_edits(next, e, context, &outcome.section, &parts, &why)) {
                *error = std::string(edit_op_name(e.op)) + ": " + why;
                return false;
            }
            // Moves and resizes keep every line where it is: their lines add up.
            std::set<int> lines;
            for (const PanelEdit& part : parts) {
                // A new Editor for each part, read from the text with the earlier parts in it.
                // Once next is assigned below, this Editor's reading of the old text no longer
                // holds, so it is not used again.
                Editor editor(next, context);
                EditOutcome o;
                if (!editor.apply(part, &o, &why)) {
                    *error = std::string(edit_op_name(e.op)) + ": " + why;
                    return false;
                }
                next = editor.result();
                // A set, because a line changed by more than one part should be listed once and in
                // ascending order.
                lines.insert(o.lines.begin(), o.lines.end());
            }
            outcome.lines.assign(lines.begin(), lines.end());
            done.push_back(outcome);
            continue;
        }
        Editor editor(next, context);
        if (!editor.apply(e, &outcome, error)) return false;
        next = editor.result();
        done.push_back(outcome);
    }
    *source = std::move(next);
    if (outcomes) *outcomes = std::move(done);
    return true;
}

// Puts the request into words before or without applying it. Names are shown as the caller gave
// them, so they may differ from the file's spelling.
std::string describe_edit(const PanelEdit& e) {
    std::string where = "[" + e.section + "]";
    switch (e.op) {
        case PanelEdit::Op::Move:
            return "move " + where + " " + e.gauge + " to " + std::to_string(e.x) + "," + std::to_string(e.y);
        case PanelEdit::Op::Resize:
            // A missing width or height is shown as 0 here, though resize itself refuses such a
            // request.
            return "resize " + where + " " + e.gauge + " to " + std::to_string(e.w.value_or(0)) + " x " +
                   std::to_string(e.h.value_or(0));
        case PanelEdit::Op::Add:
            return "add " + e.name + " to " + where + " at " + std::to_string(e.x) + "," + std::to_string(e.y);
        case PanelEdit::Op::Remove: return "remove " + where + " " + e.gauge;
        case PanelEdit::Op::Set:
            return "set " + where + " " + e.key + (e.value ? "=" + *e.value : " (removed)");
        case PanelEdit::Op::AddWindow: return "add window '" + e.title + "'";
        case PanelEdit::Op::RemoveWindow: return "remove window " + where;
        case PanelEdit::Op::CloseGap: return "close the gap in the window titles";
        case PanelEdit::Op::SetLine: return "set the line of " + where + " " + e.gauge;
        case PanelEdit::Op::Align: return "align " + std::to_string(e.gauges.size()) + " gauges of " + where + " " + e.how;
        case PanelEdit::Op::Distribute:
            return "distribute " + std::to_string(e.gauges.size()) + " gauges of " + where + " " + e.how;
        case PanelEdit::Op::SameSize:
            return "make " + std::to_string(e.gauges.size()) + " gauges of " + where + " the same " +
                   (e.how == "both" ? std::string("size") : e.how);
        case PanelEdit::Op::CopyTo: return "copy " + where + " " + e.gauge + " to [" + e.to + "]";
        case PanelEdit::Op::MoveTo: return "move " + where + " " + e.gauge + " to [" + e.to + "]";
    }
    return "?";
}

}  // namespace gh
