// Editing panel files the way a person would: a file read and written with no
// edit gives back its bytes, and each edit changes only the lines it must,
// shown here as the exact difference it makes on small files written as real
// files are (CR LF, a byte order mark, Windows-1252, comments, keys the host
// does not use, odd spacing, trailing comments, parameters with commas). An
// edit that names nothing, or would give a line the reader warns about,
// changes nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "os/files.h"
#include "panel/panel_edit.h"
#include "panel/panel_source.h"

namespace {

// Puts lists of PanelEdit through gh::apply_edits or PanelSource::apply on small panel texts and
// compares the bytes afterwards with the bytes before. The builder functions fill in an edit, the
// tables pair edits with a text and the expected difference or error, and difference() turns two
// texts into a list of changed lines. context() supplies what an edit asks about its surroundings.
// Later tests look at outcomes, the gauge check, panel files from disk and the changes reported to
// a live session. Expected line numbers count lines in the text constants, so a line added there
// shifts the rows that use it.
std::string read_text(const std::string& path) {
    auto bytes = gh::read_file_bytes(path, nullptr);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// A line for a difference: a CR shown as \r, a tab as \t, other bytes outside
// printable ASCII as \xNN.
std::string shown(const std::string& line) {
    std::string out;
    // Taken as unsigned so that a byte such as 0xE9 is 233 and passes the test for 0x80 and above.
    // As a signed char it would be negative, and the format below would be handed a sign-extended
    // number instead of e9.
    for (unsigned char c : line) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c >= 0x80 || c < 0x20) {
            // Room for the backslash, the x, two digits and the closing zero, five bytes in all.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A text's lines; a last line without a line end says so.
std::vector<std::string> lines_of(const std::string& text) {
    // The text is split at LF alone, so the CR of a CR LF line stays at the end of its line and a
    // lost or added CR counts as a difference.
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t at = text.find('\n', start);
        if (at == std::string::npos) {
            // A text that ends in LF leaves start at its size and adds no empty line. "a\nb" gives
            // "a" and "b (no line end)"; the mark makes that last line unequal to a plain "b", so
            // a line that gains or loses its end shows up as removed and added.
            if (start < text.size()) lines.push_back(text.substr(start) + " (no line end)");
            return lines;
        }
        lines.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// The lines that differ, "-N old" (N in the old text) and "+N new" (in the new).
std::vector<std::string> difference(const std::string& before, const std::string& after) {
    std::vector<std::string> a = lines_of(before), b = lines_of(after);
    size_t n = a.size(), m = b.size();
    // common[i][j] is the length of the longest run of lines, in order but not necessarily
    // adjacent, that a from i on and b from j on share. The extra row and column stay 0: nothing
    // is shared once one text is used up.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    // Filled from the end because each cell is worked out from the cells at i + 1 and j + 1. The
    // test before the decrement lets the unsigned index reach 0 and stop there without wrapping
    // round.
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<std::string> out;
    size_t i = 0, j = 0;
    // Walks both texts from the front, steps over equal lines together and otherwise goes the way
    // that keeps the longer common rest. It runs until both are used up, so lines left over at the
    // end of either text are still reported.
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            ++i;
            ++j;
        } else if (j == m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
            // On a tie the removal comes first, so a changed line gives "-9 ..." and then "+9
            // ...", and a changed block gives its old lines before its new ones. The tables list
            // their lines in this order. When b is used up the loop condition guarantees that a[i]
            // exists.
            out.push_back("-" + std::to_string(i + 1) + " " + shown(a[i]));
            ++i;
        } else {
            out.push_back("+" + std::to_string(j + 1) + " " + shown(b[j]));
            ++j;
        }
    }
    return out;
}

// Rows that set file= depend on this folder of the source tree: panel_sub.bmp has to be in it and
// nothing.bmp must not be.
std::string panel_folder() { return std::string(TARVO_SOURCE_DIR) + "/panels/tarvo"; }

// The surroundings most tests edit in. gauge_exists is left unset, so a row may add a gauge such
// as Tarvo5!SWgps without any module being loaded; the test of that check sets it on its own copy.
gh::EditContext context() {
    gh::EditContext c;
    c.path = "panel.cfg";
    c.folder = panel_folder();
    // Knows the size of one gauge and refuses the rest without touching w and h. The rows use both
    // answers: SWToggle with a parameter is added at 50 by 50 although no size was given, while
    // aligning Gauge03, an SWnav without a size, is refused.
    c.default_size = [](const std::string& name, int* w, int* h) {
        if (name != "Tarvo5!SWToggle") return false;
        *w = *h = 50;
        return true;
    };
    return c;
}

// The edits of the table, each with the fields its operation takes.
gh::PanelEdit edit_of(gh::PanelEdit::Op op, const char* section, const char* gauge = "") {
    // Sets the operation and the address of the edit. The other fields keep PanelEdit's defaults
    // until a more special builder below fills those its operation takes.
    gh::PanelEdit e;
    e.op = op;
    e.section = section;
    e.gauge = gauge;
    return e;
}
// The position is handed on unchecked: -5 is accepted by the edit, while 200000 is refused, and
// the tables have a row for both.
gh::PanelEdit move(const char* section, const char* gauge, int x, int y) {
    gh::PanelEdit e = edit_of(gh::PanelEdit::Op::Move, section, gauge);
    e.x = x;
    e.y = y;
    return e;
}
gh::PanelEdit resize(const char* section, const char* gauge, int w, int h) {
    gh::PanelEdit e = edit_of(gh::PanelEdit::Op::Resize, section, gauge);
    e.w = w;
    e.h = h;
    return e;
}
// Borrows move() for the section and position, then changes the operation. The gauge key stays
// empty because the edit picks the number itself and reports it in its outcome. w and h are
// separate optionals so that a row can give one without the other and see it refused.
gh::PanelEdit add(const char* section, const char* name, int x, int y, std::optional<int> w = {},
                  std::optional<int> h = {}, std::optional<std::string> parameter = {}) {
    gh::PanelEdit e = move(section, "", x, y);
    e.op = gh::PanelEdit::Op::Add;
    e.name = name;
    e.w = w;
    e.h = h;
    e.parameter = parameter;
    return e;
}
gh::PanelEdit remove(const char* section, const char* gauge) { return edit_of(gh::PanelEdit::Op::Remove, section, gauge); }
gh::PanelEdit set(const char* section, const char* key, std::optional<std::string> value) {
    gh::PanelEdit e = edit_of(gh::PanelEdit::Op::Set, section);
    e.key = key;
    e.value = value;
    return e;
}
// The section is left empty since the edit chooses the window's number from the titles. The keys
// are a list of pairs, not a map, so they can be written in the order given: size_mm before
// visible in the GPS row.
gh::PanelEdit add_window(const char* title, std::vector<std::pair<std::string, std::string>> keys) {
    gh::PanelEdit e = edit_of(gh::PanelEdit::Op::AddWindow, "");
    e.title = title;
    e.keys = std::move(keys);
    return e;
}
gh::PanelEdit remove_window(const char* section) { return edit_of(gh::PanelEdit::Op::RemoveWindow, section); }
// The text is the whole line with its key and without a line end. The key in it must agree with
// the gauge named, or the edit is refused.
gh::PanelEdit set_line(const char* section, const char* gauge, const char* text) {
    gh::PanelEdit e = edit_of(gh::PanelEdit::Op::SetLine, section, gauge);
    e.text = text;
    return e;
}
// align, distribute or same_size of the gauges named.
gh::PanelEdit layout(gh::PanelEdit::Op op, const char* section, std::vector<std::string> gauges, const char* how) {
    // The order of the gauges counts for SameSize, where the first one named gives the size to the
    // others. For Distribute the places on the panel decide: the row that names gauge02, gauge01,
    // gauge00 still moves the middle one, gauge01.
    gh::PanelEdit e = edit_of(op, section);
    e.gauges = std::move(gauges);
    e.how = how;
    return e;
}
gh::PanelEdit align(std::vector<std::string> gauges, const char* edge) {
    return layout(gh::PanelEdit::Op::Align, "Window00", std::move(gauges), edge);
}
// Serves both CopyTo and MoveTo, from Window00 in either case. Without x and y the gauge keeps its
// position: gauge02 arrives in Window01 still at 300, 20.
gh::PanelEdit copy_to(gh::PanelEdit::Op op, const char* gauge, const char* to, std::optional<int> x = {},
                      std::optional<int> y = {}) {
    gh::PanelEdit e = edit_of(op, "Window00", gauge);
    e.to = to;
    e.to_x = x;
    e.to_y = y;
    return e;
}

// Another aircraft's panel as such files are written: CR LF, a comment, keys
// around '=' apart by spaces, two spaces after commas, a trailing comment, a
// key the host does not use, a parameter with commas, a gauge without a size,
// a section that is no window.
const char* kOther =
    "// Borrowed panel\r\n"
    "[Window Titles]\r\n"
    "window00=Main\r\n"
    "window01=Radio\r\n"
    "\r\n"
    "[Window00]\r\n"
    "size_mm = 800,600\r\n"
    "zorder = 3\r\n"
    "Gauge00 = Tarvo5!SWland,  10,  20,  90,  88   // landing\r\n"
    "Gauge01 = Tarvo5!SWToggle,  100,  20,  50,  50,  10001\r\n"
    "Gauge02 = Other!Radio,  300,  20,  100,  50,  mode=1,2,3\r\n"
    "Gauge03 = Tarvo5!SWnav,  500,  20\r\n"
    "\r\n"
    "[Window01]\r\n"
    "size_mm=400,200\r\n"
    "visible=0\r\n"
    "ident=10001\r\n"
    "\r\n"
    "[Views]\r\n"
    "VIEW_FORWARD_DIR=0.0, 0.0, 0.0\r\n";

// UTF-8 with a byte order mark, LF, no line end after the last line, no spaces.
const char* kBom =
    "\xEF\xBB\xBF[Window Titles]\n"
    "window00=Cockpit \xC3\xA0 bord\n"
    "\n"
    "[Window00]\n"
    "size_mm=300,200\n"
    "gauge00=Tarvo5!SWbeacon,10,10,90,88";

// Windows-1252 ("Panneau – été"), CR LF, tabs, a window with no gauges.
const char* kAnsi =
    "[Window Titles]\r\n"
    "window00=Panneau \x96 \xE9t\xE9\r\n"
    "window01=Vide\r\n"
    "\r\n"
    "[Window00]\r\n"
    "size_mm\t=\t400,300\r\n"
    "gauge00\t=\tTarvo5!SWnav,\t10,\t10,\t90,\t88\r\n"
    "\r\n"
    "[Window01]\r\n"
    "size_mm\t=\t200,100\r\n"
    "visible\t=\t0\r\n";

// Keys in capitals.
const char* kShouting =
    "[Window Titles]\n"
    "window00=A\n"
    "window01=B\n"
    "[Window00]\n"
    "size_mm=10,10\n"
    "BACKGROUND_COLOR=1,2,3\n"
    "[Window01]\n"
    "size_mm=10,10\n";

// CR LF line ends, the last line without one.
const char* kCrLfUnended =
    "[Window Titles]\r\n"
    "window00=A\r\n"
    "[Window00]\r\n"
    "size_mm=10,10\r\n"
    "gauge00=Tarvo5!SWland,1,1";

// The newer format: HTML gauges beside a gauge of a module, numbered apart.
const char* kHtml =
    "[Window Titles]\r\n"
    "window00=Main\r\n"
    "\r\n"
    "[Window00]\r\n"
    "size_mm=1024,768\r\n"
    "htmlgauge00=NavSystems/PFD/PFD.html?Index=1, 0,0,1024,700\r\n"
    "htmlgauge01=Generic/Radios/KT76C/KT76C.html, 10,700,200,60\r\n"
    "gauge00=Tarvo5!SWland, 300,700\r\n";

// Titles with a gap: window02 is missing, so [Window03] and [Window04] are not
// created; [Window04] has no title at all.
const char* kGap =
    "[Window Titles]\n"
    "window00=Main\n"
    "window01=Radio\n"
    "window03=GPS\n"
    "\n"
    "[Window00]\n"
    "size_mm=100,100\n"
    "[Window01]\n"
    "size_mm=50,50\n"
    "[Window03]\n"
    "size_mm=60,60\n"
    "[Window04]\n"
    "size_mm=70,70\n";

// The titles reach window01; an untitled [Window02] stands where the next window would.
const char* kUntitledNext =
    "[Window Titles]\n"
    "window00=Main\n"
    "window01=Radio\n"
    "[Window00]\n"
    "size_mm=100,100\n"
    "[Window01]\n"
    "size_mm=50,50\n"
    "[Window02]\n"
    "size_mm=60,60\n";

// Takes no section because it works on the numbering of the whole file, titles and window sections
// together.
gh::PanelEdit close_gap() { return edit_of(gh::PanelEdit::Op::CloseGap, ""); }

// One row: the edits are applied to the file as a single list, in order, and the difference is
// taken once, after the last of them. So two moves of the same gauge show up as one changed line.
struct EditCase {
    const char* name;
    const char* file;
    std::vector<gh::PanelEdit> edits;
    // An empty list expects success with no byte changed, as when gauges that all have y 20 are
    // aligned to the top. A refused edit has no place here; those are in the table of refusals.
    std::vector<std::string> difference;
};

// Beside the place of a change, the rows pin down its spelling: a new line copies the key's letter
// case, the spaces or tabs and the line end already in use, as in "Gauge04 = Tarvo5!SWgps,  10,
// 300" with two spaces after the commas. Numbers stay without gaps too: removing gauge01 turns
// Gauge02 and Gauge03 into Gauge01 and Gauge02.
TEST(PanelEdit, EachEditChangesOnlyItsLines) {
    // The layout rows follow from kOther's boxes. Bottom: the lowest edge is 20 + 88 = 108, so
    // gauges 50 high go to 108 - 50 = 58. Right: the rightmost edge is 100 + 50 = 150, so the one
    // 90 wide goes to 60. Centre: the box runs from 10 to 150 with its middle at 80, giving 80 -
    // 45 = 35 and 80 - 25 = 55. Distribute: between 100 and 300 lie 200 units, the middle gauge
    // takes 50, and half of the other 150 puts it at 100 + 75 = 175.
    const EditCase cases[] = {
        {"move keeps spacing, size and trailing comment", kOther, {move("Window00", "gauge00", 15, 25)},
         {"-9 Gauge00 = Tarvo5!SWland,  10,  20,  90,  88   // landing\\r",
          "+9 Gauge00 = Tarvo5!SWland,  15,  25,  90,  88   // landing\\r"}},
        {"section and key letter case aside", kOther, {move("window00", "GAUGE2", -5, 0)},
         {"-11 Gauge02 = Other!Radio,  300,  20,  100,  50,  mode=1,2,3\\r",
          "+11 Gauge02 = Other!Radio,  -5,  0,  100,  50,  mode=1,2,3\\r"}},
        {"resize keeps the parameter", kOther, {resize("Window00", "gauge01", 60, 61)},
         {"-10 Gauge01 = Tarvo5!SWToggle,  100,  20,  50,  50,  10001\\r",
          "+10 Gauge01 = Tarvo5!SWToggle,  100,  20,  60,  61,  10001\\r"}},
        {"resize gives a size to a line without one", kOther, {resize("Window00", "gauge03", 90, 88)},
         {"-12 Gauge03 = Tarvo5!SWnav,  500,  20\\r", "+12 Gauge03 = Tarvo5!SWnav,  500,  20,  90,  88\\r"}},
        {"add after the last gauge, spelt as its neighbours", kOther, {add("Window00", "tarvo5!SWgps", 10, 300)},
         {"+13 Gauge04 = Tarvo5!SWgps,  10,  300\\r"}},
        {"add with a parameter takes the gauge's own size", kOther,
         {add("Window00", "Tarvo5!SWToggle", 700, 20, {}, {}, "10001")},
         {"+13 Gauge04 = Tarvo5!SWToggle,  700,  20,  50,  50,  10001\\r"}},
        {"remove renumbers the gauges after it", kOther, {remove("Window00", "gauge01")},
         {"-10 Gauge01 = Tarvo5!SWToggle,  100,  20,  50,  50,  10001\\r",
          "-11 Gauge02 = Other!Radio,  300,  20,  100,  50,  mode=1,2,3\\r",
          "-12 Gauge03 = Tarvo5!SWnav,  500,  20\\r", "+10 Gauge01 = Other!Radio,  300,  20,  100,  50,  mode=1,2,3\\r",
          "+11 Gauge02 = Tarvo5!SWnav,  500,  20\\r"}},
        {"set a key's value", kOther, {set("Window01", "visible", "1")}, {"-16 visible=0\\r", "+16 visible=1\\r"}},
        {"set a key the section lacks", kOther, {set("Window01", "position", "8")}, {"+18 position=8\\r"}},
        {"set null removes the key", kOther, {set("Window01", "visible", std::nullopt)}, {"-16 visible=0\\r"}},
        {"set the title", kOther, {set("window01", "title", "Radio stack")},
         {"-4 window01=Radio\\r", "+4 window01=Radio stack\\r"}},
        {"set a background of the panel's folder", kOther, {set("Window01", "file", "panel_sub.bmp")},
         {"+18 file=panel_sub.bmp\\r"}},
        {"set a key of the format the host passes over, spelt as the format does", kOther,
         {set("Window01", "NOMENU", "1")}, {"+18 nomenu=1\\r"}},
        {"set a key spelt as the file spells it elsewhere", kShouting, {set("Window01", "Background_color", "4,5,6")},
         {"+9 BACKGROUND_COLOR=4,5,6"}},
        {"add a window: its title and its section", kOther, {add_window("GPS", {{"size_mm", "300,200"}, {"visible", "0"}})},
         {"+5 window02=GPS\\r", "+20 [Window02]\\r", "+21 size_mm=300,200\\r", "+22 visible=0\\r", "+23 \\r"}},
        {"remove a window: later windows move down", kOther, {remove_window("Window00")},
         {"-3 window00=Main\\r", "-4 window01=Radio\\r", "+3 window00=Radio\\r",
          "-7 size_mm = 800,600\\r", "-8 zorder = 3\\r", "-9 Gauge00 = Tarvo5!SWland,  10,  20,  90,  88   // landing\\r",
          "-10 Gauge01 = Tarvo5!SWToggle,  100,  20,  50,  50,  10001\\r",
          "-11 Gauge02 = Other!Radio,  300,  20,  100,  50,  mode=1,2,3\\r", "-12 Gauge03 = Tarvo5!SWnav,  500,  20\\r",
          "-13 \\r", "-14 [Window01]\\r"}},
        {"a list of edits, one after the other", kOther,
         {move("Window00", "gauge00", 1, 2), move("Window00", "gauge00", 3, 4), remove("Window00", "gauge03")},
         {"-9 Gauge00 = Tarvo5!SWland,  10,  20,  90,  88   // landing\\r",
          "+9 Gauge00 = Tarvo5!SWland,  3,  4,  90,  88   // landing\\r", "-12 Gauge03 = Tarvo5!SWnav,  500,  20\\r"}},
        {"a byte order mark and LF stay; the last line keeps having no line end", kBom,
         {add("Window00", "Tarvo5!SWland", 5, 5)},
         {"-6 gauge00=Tarvo5!SWbeacon,10,10,90,88 (no line end)", "+6 gauge00=Tarvo5!SWbeacon,10,10,90,88",
          "+7 gauge01=Tarvo5!SWland,5,5 (no line end)"}},
        {"a line added after a last line without its end takes the file's CR LF", kCrLfUnended,
         {add("Window00", "Tarvo5!SWnav", 5, 5)},
         {"-5 gauge00=Tarvo5!SWland,1,1 (no line end)", "+5 gauge00=Tarvo5!SWland,1,1\\r",
          "+6 gauge01=Tarvo5!SWnav,5,5 (no line end)"}},
        {"UTF-8 text stays UTF-8", kBom, {set("Window00", "title", "Cockpit \xC3\xA0 bord \xE2\x80\x94 II")},
         {"-2 window00=Cockpit \\xc3\\xa0 bord", "+2 window00=Cockpit \\xc3\\xa0 bord \\xe2\\x80\\x94 II"}},
        {"removing the last line keeps the file's end", kBom, {remove("Window00", "gauge00")},
         {"-5 size_mm=300,200", "-6 gauge00=Tarvo5!SWbeacon,10,10,90,88 (no line end)",
          "+5 size_mm=300,200 (no line end)"}},
        {"Windows-1252 text is written in Windows-1252", kAnsi, {set("Window00", "title", "Panneau \xC3\xA9t\xC3\xA9 \xE2\x82\xAC")},
         {"-2 window00=Panneau \\x96 \\xe9t\\xe9\\r", "+2 window00=Panneau \\xe9t\\xe9 \\x80\\r"}},
        {"tabs around '=' and after commas", kAnsi, {add("Window00", "Tarvo5!SWgps", 110, 10, 90, 88)},
         {"+8 gauge01\\t=\\tTarvo5!SWgps,\\t110,\\t10,\\t90,\\t88\\r"}},
        {"a window's first gauge goes after its keys", kAnsi, {add("window01", "Tarvo5!SWgps", 1, 2)},
         {"+12 gauge00\\t=\\tTarvo5!SWgps,\\t1,\\t2\\r"}},
        {"move an HTML gauge", kHtml, {move("Window00", "htmlgauge01", 20, 710)},
         {"-7 htmlgauge01=Generic/Radios/KT76C/KT76C.html, 10,700,200,60\\r",
          "+7 htmlgauge01=Generic/Radios/KT76C/KT76C.html, 20,710,200,60\\r"}},
        {"resize an HTML gauge, its page's address kept", kHtml, {resize("Window00", "HTMLGAUGE0", 800, 600)},
         {"-6 htmlgauge00=NavSystems/PFD/PFD.html?Index=1, 0,0,1024,700\\r",
          "+6 htmlgauge00=NavSystems/PFD/PFD.html?Index=1, 0,0,800,600\\r"}},
        {"add an HTML gauge after the last of its kind, numbered apart from gauges", kHtml,
         {add("Window00", "Generic/Clock/Clock.html", 900, 700, 100, 60)},
         {"+8 htmlgauge02=Generic/Clock/Clock.html, 900, 700, 100, 60\\r"}},
        {"remove an HTML gauge: only the HTML gauges after it move down", kHtml, {remove("Window00", "htmlgauge00")},
         {"-6 htmlgauge00=NavSystems/PFD/PFD.html?Index=1, 0,0,1024,700\\r",
          "-7 htmlgauge01=Generic/Radios/KT76C/KT76C.html, 10,700,200,60\\r",
          "+6 htmlgauge00=Generic/Radios/KT76C/KT76C.html, 10,700,200,60\\r"}},
        {"the gauge beside HTML gauges moves as before", kHtml, {move("Window00", "gauge00", 310, 700)},
         {"-8 gauge00=Tarvo5!SWland, 300,700\\r", "+8 gauge00=Tarvo5!SWland, 310,700\\r"}},
        {"add_window takes the number the titles reach next, filling their gap", kGap,
         {add_window("COM", {{"size_mm", "40,40"}})},
         {"+4 window02=COM", "+15 ", "+16 [Window02]", "+17 size_mm=40,40"}},
        {"add_window moves an untitled section of its number past the highest", kUntitledNext,
         {add_window("COM", {{"size_mm", "40,40"}})},
         {"+4 window02=COM", "-8 [Window02]", "+9 [Window03]", "+11 ", "+12 [Window02]", "+13 size_mm=40,40"}},
        {"close_gap renumbers titles and sections together and titles an untitled one", kGap, {close_gap()},
         {"-4 window03=GPS", "+4 window02=GPS", "+5 window03=Window03", "-10 [Window03]", "+11 [Window02]",
          "-12 [Window04]", "+13 [Window03]"}},
        {"set_line takes the line as written", kOther, {set_line("Window00", "gauge03", "Gauge03 = Tarvo5!SWnav, 510,20 // nav")},
         {"-12 Gauge03 = Tarvo5!SWnav,  500,  20\\r", "+12 Gauge03 = Tarvo5!SWnav, 510,20 // nav\\r"}},
        {"align bottom: the lowest edge", kOther, {align({"gauge00", "gauge01", "gauge02"}, "bottom")},
         {"-10 Gauge01 = Tarvo5!SWToggle,  100,  20,  50,  50,  10001\\r",
          "-11 Gauge02 = Other!Radio,  300,  20,  100,  50,  mode=1,2,3\\r",
          "+10 Gauge01 = Tarvo5!SWToggle,  100,  58,  50,  50,  10001\\r",
          "+11 Gauge02 = Other!Radio,  300,  58,  100,  50,  mode=1,2,3\\r"}},
        {"align right: the rightmost edge", kOther, {align({"gauge01", "gauge00"}, "right")},
         {"-9 Gauge00 = Tarvo5!SWland,  10,  20,  90,  88   // landing\\r",
          "+9 Gauge00 = Tarvo5!SWland,  60,  20,  90,  88   // landing\\r"}},
        {"align centre: the middle of the box they span", kOther, {align({"gauge00", "gauge01"}, "centre")},
         {"-9 Gauge00 = Tarvo5!SWland,  10,  20,  90,  88   // landing\\r",
          "-10 Gauge01 = Tarvo5!SWToggle,  100,  20,  50,  50,  10001\\r",
          "+9 Gauge00 = Tarvo5!SWland,  35,  20,  90,  88   // landing\\r",
          "+10 Gauge01 = Tarvo5!SWToggle,  55,  20,  50,  50,  10001\\r"}},
        {"align top, all there already: no change", kOther, {align({"gauge00", "gauge01", "gauge02"}, "top")}, {}},
        {"distribute: equal gaps, the outermost staying", kOther,
         {layout(gh::PanelEdit::Op::Distribute, "Window00", {"gauge02", "gauge01", "gauge00"}, "horizontal")},
         {"-10 Gauge01 = Tarvo5!SWToggle,  100,  20,  50,  50,  10001\\r",
          "+10 Gauge01 = Tarvo5!SWToggle,  175,  20,  50,  50,  10001\\r"}},
        {"same width: the first gauge's", kOther, {layout(gh::PanelEdit::Op::SameSize, "Window00", {"gauge01", "gauge02"}, "width")},
         {"-11 Gauge02 = Other!Radio,  300,  20,  100,  50,  mode=1,2,3\\r",
          "+11 Gauge02 = Other!Radio,  300,  20,  50,  50,  mode=1,2,3\\r"}},
        {"same size: a gauge without a size takes its own first", kOther,
         {layout(gh::PanelEdit::Op::SameSize, "Window00", {"gauge00", "gauge01"}, "both")},
         {"-10 Gauge01 = Tarvo5!SWToggle,  100,  20,  50,  50,  10001\\r",
          "+10 Gauge01 = Tarvo5!SWToggle,  100,  20,  90,  88,  10001\\r"}},
        {"copy_to keeps module, size and parameter", kOther, {copy_to(gh::PanelEdit::Op::CopyTo, "gauge02", "Window01")},
         {"+18 Gauge00 = Other!Radio,  300,  20,  100,  50,  mode=1,2,3\\r"}},
        {"move_to: placed where asked, the gauges after it renumbered", kOther,
         {copy_to(gh::PanelEdit::Op::MoveTo, "gauge01", "Window01", 5, 6)},
         {"-10 Gauge01 = Tarvo5!SWToggle,  100,  20,  50,  50,  10001\\r",
          "-11 Gauge02 = Other!Radio,  300,  20,  100,  50,  mode=1,2,3\\r",
          "-12 Gauge03 = Tarvo5!SWnav,  500,  20\\r", "+10 Gauge01 = Other!Radio,  300,  20,  100,  50,  mode=1,2,3\\r",
          "+11 Gauge02 = Tarvo5!SWnav,  500,  20\\r",
          "+17 Gauge00 = Tarvo5!SWToggle,  5,  6,  50,  50,  10001\\r"}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new source for each row, so that no row sees the edits of another.
        gh::PanelSource source(c.file);
        std::string error;
        // A refusal ends the whole test here, since a difference taken after it would say nothing
        // about the edit. The outcomes are not wanted, hence the nullptr.
        ASSERT_TRUE(gh::apply_edits(&source, c.edits, context(), nullptr, &error)) << error;
        // The difference compares texts and knows nothing of sections. When Window00 of kOther is
        // removed, the renamed header of the second window equals the old [Window00] line, so the
        // list shows the first window's body and the line [Window01] going, not the line
        // [Window00].
        EXPECT_EQ(difference(c.file, source.bytes()), c.difference);
    }
}

// Each row expects the full error text, which begins with the operation's name. Where the reader
// would warn, the error quotes its warning, so a change to the wording of a reader's diagnostic
// has to be made in these rows as well.
TEST(PanelEdit, AnEditThatNamesNothingOrWouldBeReadOtherwiseChangesNothing) {
    struct Refused {
        const char* file;
        gh::PanelEdit edit;
        const char* error;
    };
    const Refused cases[] = {
        {kOther, move("Window07", "gauge00", 1, 1), "move: the file has no section [Window07] (nearest: Window00 or Window01)"},
        {kOther, move("Window00", "gauge09", 1, 1), "move: [Window00] has no gauge09 (its gauges: Gauge00 to Gauge03)"},
        {kOther, move("Window01", "gauge00", 1, 1), "move: [Window01] has no gauge00 (it has no gauges)"},
        {kOther, move("Window00", "needle", 1, 1), "move: 'needle' is no gauge key (gaugeNN or htmlgaugeNN)"},
        {kOther, move("Window Titles", "gauge00", 1, 1), "move: [Window Titles] is no window"},
        {kOther, add("VIEWS", "Tarvo5!SWland", 1, 1), "add: [Views] is no window"},
        {kOther, move("Window00", "gauge00", 200000, 1),
         "move: the reader would warn at line 9: Gauge00: position 200000,1 is out of range; skipped"},
        {kOther, resize("Window00", "gauge00", 0, 10),
         "resize: the reader would warn at line 9: Gauge00: width must be between 1 and 100000, got 0; the gauge's own width stands in"},
        {kOther, add("Window00", "SWland", 1, 1), "add: add names a gauge as Module!Gauge (or an HTML gauge by its page, Folder/Gauge.html), not 'SWland'"},
        {kOther, add("Window00", "Tarvo5!SWgps", 1, 1, 10), "add: add takes both w and h, or neither"},
        {kOther, add("Window00", "Tarvo5!SWgps", 1, 1, {}, {}, "7"), "add: a gauge with a parameter needs w and h before it"},
        {kOther, add("Window00", "Tarvo5!SWgps", 1, 1, 5, 5, "a // b"),
         "add: Gauge04 would read with another parameter (a '//' starts a comment)"},
        {kOther, set("Window00", "sise_mm", "1,1"), "set: [Window00] takes no key 'sise_mm' (nearest: size_mm)"},
        {kOther, set("Window00", "gauge05", "Tarvo5!SWland, 1, 1"), "set: [Window00] takes no key 'gauge05'"},
        {kOther, add_window("Radio", {{"sise_mm", "1,1"}}), "add_window: a window takes no key 'sise_mm' (nearest: size_mm)"},
        {kOther, set("Window01", "file_1024", "../x.bmp"),
         "set: file= names a bitmap in the panel's folder, not '../x.bmp', which leaves it"},
        {kOther, set("Window00", "size_mm", "wide"),
         "set: the reader would warn at line 7: size_mm: expected 'width' or 'width,height', positive whole numbers, got 'wide'; ignored"},
        {kOther, set("Window01", "visible", "1\r\n[Window05]"), "set: a value may not hold line ends or other control characters"},
        {kOther, set("Window01", "ident", "10001 // x"), "set: '10001 // x' would read as '10001' (a '//' starts a comment)"},
        {kOther, set("Window01", "position", std::nullopt), "set: [Window01] has no position to remove"},
        {kOther, set("Window01", "title", std::nullopt), "set: a window keeps its title (it is what creates the window)"},
        {kOther, set("Window01", "file", "../tarvo/panel_sub.bmp"),
         "set: file= names a bitmap in the panel's folder, not '../tarvo/panel_sub.bmp', which leaves it"},
        {kOther, set("Window01", "file", "/etc/passwd"), "set: file= names a bitmap in the panel's folder, not '/etc/passwd'"},
        {kOther, set("Window01", "file", "C:\\panel_sub.bmp"),
         "set: file= names a bitmap in the panel's folder, not 'C:\\panel_sub.bmp'"},
        {kOther, set("Window01", "file", "panel.cfg"), "set: file= names a bitmap (.bmp), not 'panel.cfg'"},
        {kOther, set("Window01", "file", "nothing.bmp"), "set: no bitmap 'nothing.bmp' in the panel's folder"},
        {kOther, add_window("", {{"size_mm", "1,1"}}), "add_window: add_window needs a title"},
        {kOther, add_window("Empty", {}),
         "add_window: the reader would warn at line 20: [Window02] has no size_mm, no background and no gauges; skipped"},
        {kBom, remove_window("Window00"), "remove_window: the file would have nothing to show: no [WindowNN] or [VCockpitNN] section"},
        {kOther, close_gap(), "close_gap: the titles run unbroken from window00 and every window section has one: no gap to close"},
        {kHtml, move("Window00", "htmlgauge05", 1, 1),
         "move: [Window00] has no htmlgauge05 (its HTML gauges: htmlgauge00 to htmlgauge01)"},
        {kHtml, add("Window00", "Generic/Clock/Clock.html", 1, 1), "add: an HTML gauge needs w and h"},
        {kOther, set_line("Window00", "gauge03", "Gauge04 = Tarvo5!SWnav, 1, 1"),
         "set_line: the line keeps its key, Gauge03=... (another number is a remove and an add)"},
        {kOther, set_line("Window00", "gauge03", "[Window05]"),
         "set_line: the line keeps its key, Gauge03=... (another number is a remove and an add)"},
        {kOther, set_line("Window00", "gauge03", "Gauge03 = Tarvo5!SWnav, 200000, 20"),
         "set_line: the reader would warn at line 12: Gauge03: position 200000,20 is out of range; skipped"},
        {kOther, set_line("Window00", "gauge03", "Gauge03 = Tarvo5!SWnav, 1, 1\r\n[Window05]"),
         "set_line: a line may not hold line ends or other control characters"},
        {kOther, align({"gauge00"}, "left"), "align: it takes 2 gauges or more of one window, got 1"},
        {kOther, align({"gauge00", "gauge01"}, "center"),
         "align: 'center' is no edge (left, centre, right, top, middle, bottom)"},
        {kOther, align({"gauge00", "gauge03"}, "left"),
         "align: Gauge03 gives no size and its gauge's own is not known here: give it a size first"},
        {kOther, align({"gauge00", "gauge0"}, "left"), "align: gauge0 is named twice"},
        {kOther, layout(gh::PanelEdit::Op::Distribute, "Window00", {"gauge00", "gauge01"}, "vertical"),
         "distribute: it takes 3 gauges or more of one window, got 2"},
        {kOther, copy_to(gh::PanelEdit::Op::MoveTo, "gauge01", "window00"),
         "move_to: Gauge01 is in [Window00] already (move moves it within its window)"},
        {kOther, copy_to(gh::PanelEdit::Op::CopyTo, "gauge01", "Window09"),
         "copy_to: the file has no section [Window09] (nearest: Window00 or Window01)"},
        {kAnsi, set("Window00", "title", "\xE4\xB8\xAD"),
         "set: '\xE4\xB8\xAD' cannot be written in this file's encoding, Windows-1252"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.error);
        gh::PanelSource source(c.file);
        std::string error;
        // EXPECT, not ASSERT: a row that fails does not keep the later rows from running, and the
        // two checks after it still tell what was reported and whether the text was touched.
        EXPECT_FALSE(gh::apply_edits(&source, {c.edit}, context(), nullptr, &error));
        EXPECT_EQ(error, c.error);
        // A refusal must leave the source as it was, even where the trouble was found by reading
        // the edited result.
        EXPECT_EQ(source.bytes(), c.file);
    }
    // One refused edit of a list: none of the list is made.
    gh::PanelSource source(kOther);
    std::string error;
    // The first move would succeed alone and the second names a gauge that is not there. The
    // unchanged bytes therefore show that the good edit was not kept either.
    EXPECT_FALSE(gh::apply_edits(&source, {move("Window00", "gauge00", 1, 1), move("Window00", "gauge99", 1, 1)},
                                 context(), nullptr, &error));
    EXPECT_EQ(source.bytes(), kOther);
}

// There is one outcome for each edit, in the order of the list. A caller needs them to learn the
// numbers that add and add_window chose.
TEST(PanelEdit, AddAnswersTheNewKeyAndTheLinesWritten) {
    gh::PanelSource source(kOther);
    std::vector<gh::EditOutcome> outcomes;
    std::string error;
    ASSERT_TRUE(gh::apply_edits(&source, {add("Window00", "Tarvo5!SWgps", 1, 2), add_window("GPS", {{"size_mm", "1,1"}})},
                                context(), &outcomes, &error))
        << error;
    // Has to stop the test on failure, because the lines below index into the list.
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].gauge, "Gauge04");
    EXPECT_EQ(outcomes[0].lines, std::vector<int>{13});
    // The titles reach window01, so the next free number is 02.
    EXPECT_EQ(outcomes[1].section, "Window02");
}

TEST(PanelEdit, AGaugeMustBeOneOfAModuleFound) {
    // A copy of the common context with the gauge check added; the other tests go on without one.
    gh::EditContext c = context();
    // The reason is written before the answer is known, so it is also filled in for a gauge that
    // exists. It matters for a refusal, where the edit puts its own name and a colon before it.
    c.gauge_exists = [](const std::string& name, std::string* why) {
        *why = "no module has a gauge '" + name + "'";
        return name == "Tarvo5!SWland";
    };
    gh::PanelSource source(kOther);
    std::string error;
    EXPECT_FALSE(gh::apply_edits(&source, {add("Window00", "Tarvo5!SWlnad", 1, 1)}, c, nullptr, &error));
    EXPECT_EQ(error, "add: no module has a gauge 'Tarvo5!SWlnad'");
    // The same source is used again on purpose: after the refusal it still has four gauges, so
    // this one becomes Gauge04 and the placeholder further down Gauge05.
    EXPECT_TRUE(gh::apply_edits(&source, {add("Window00", "Tarvo5!SWland", 1, 1)}, c, nullptr, &error)) << error;
    // A placeholder stands in for a gauge of a module not here: it is sized.
    gh::PanelEdit placeholder = add("Window00", "Avionics!Radar", 1, 1);
    // The check in c would refuse Avionics!Radar. The flag makes the edit pass over that answer
    // and ask for a size instead, since no module can supply one.
    placeholder.placeholder = true;
    EXPECT_FALSE(gh::apply_edits(&source, {placeholder}, c, nullptr, &error));
    EXPECT_EQ(error, "add: a placeholder needs w and h: the box it stands in for");
    // The same edit is completed and tried again, which shows that the missing size was all that
    // stood in its way.
    placeholder.w = 30;
    placeholder.h = 40;
    std::vector<gh::EditOutcome> outcomes;
    ASSERT_TRUE(gh::apply_edits(&source, {placeholder}, c, &outcomes, &error)) << error;
    // With a single edit in the list the reported line still holds in the final text. text() takes
    // that same number and gives the line without its CR, which is why the expected text has none
    // although the file uses CR LF.
    EXPECT_EQ(source.text(outcomes[0].lines[0]), "Gauge05 = Avionics!Radar,  1,  1,  30,  40");
}

// A config in short, to compare two readings.
std::string config_summary(const gh::PanelConfig& c) {
    // Two configs count as equal in these tests when their summaries match, so a field that is not
    // written out here is not compared. Whoever adds something to the config that both ways of
    // reading must agree on should add it here too.
    std::string out;
    for (const gh::PanelWindowConfig& w : c.windows) {
        out += w.label() + " " + w.title + " " + std::to_string(w.size_mm_x) + "," + std::to_string(w.size_mm_y) +
               (w.visible ? " shown" : " hidden") + " ident " + std::to_string(w.ident) + "\n";
        // The line number is part of the summary: a gauge that reads the same but is placed one
        // line off makes the texts differ.
        for (const gh::GaugePlacement& g : w.gauges)
            out += "  " + g.key + "@" + std::to_string(g.line) + " " + gh::placement_name(g) + " " + std::to_string(g.x) +
                   "," + std::to_string(g.y) + " " + g.parameter + "\n";
    }
    // Raw entries and diagnostics come after the windows, so keys that the windows do not show,
    // and warnings with their wording, are compared as well.
    for (const gh::PanelEntry& e : c.entries)
        out += std::to_string(e.line) + " [" + e.section + "] " + e.key + "=" + e.value + "\n";
    for (const gh::Diagnostic& d : c.diagnostics) out += d.text() + "\n";
    return out;
}

// Every panel file of the tests (another aircraft's among them) and the
// project's own, read and written with no edit, and with an edit and its
// opposite, is the file it was; read from its lexed lines, it is what the
// reader makes of its bytes.
TEST(PanelEdit, RoundTripKeepsEveryByte) {
    // The project's own panel has to stay first: the last part of this test edits files[0] and
    // relies on the position of a gauge in it.
    std::vector<std::string> files = {std::string(TARVO_SOURCE_DIR) + "/panels/tarvo/panel.cfg"};
    for (const char* folder : {"/tests/panels", "/tests/edit"}) {
        // Listed as the platform lists folders (under Wine: through Z:).
        std::string name = std::string(TARVO_SOURCE_DIR) + folder, prefix;
        // The folder is listed under the name that folder_to_list gives, but the paths kept are
        // put together from the source folder's name and the file name, so what is opened below
        // does not depend on the listing's spelling. Files with another extension are passed over.
        for (const auto& entry : std::filesystem::directory_iterator(gh::folder_to_list(name, &prefix)))
            if (entry.path().extension() == ".cfg") files.push_back(name + "/" + entry.path().filename().string());
    }
    // The loop below would pass without checking much if the listing found next to nothing, so a
    // minimum is asked for first.
    ASSERT_GT(files.size(), 10u);
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        std::string bytes = read_text(path);
        // read_text gives an empty string for a file it cannot read, and an empty text would
        // survive the round trip without proving anything.
        ASSERT_FALSE(bytes.empty());
        gh::PanelSource source(bytes, path);
        EXPECT_EQ(source.bytes(), bytes);
        // The left side is the config made from the source's own lexed lines, the right side a
        // fresh reading of the bytes. Edits rely on the two agreeing.
        EXPECT_EQ(config_summary(source.config()), config_summary(gh::parse_panel_config(bytes, path)));
        std::string error;
        gh::EditContext c = context();
        c.path = path;
        // An empty list of edits is a success, not an error, and must not rewrite a single line,
        // not even to tidy its spacing.
        EXPECT_TRUE(gh::apply_edits(&source, {}, c, nullptr, &error));
        EXPECT_EQ(source.bytes(), bytes);
    }
    gh::PanelSource tarvo(read_text(files[0]));
    std::string before = tarvo.bytes(), error;
    // The second move names the place that gauge07 has in the project's panel.cfg, so the two
    // cancel out. If that gauge is moved in the file, 600 and 400 must follow here. Going there
    // and back also shows that rewriting a number leaves the spacing around it alone.
    ASSERT_TRUE(gh::apply_edits(&tarvo, {move("Window00", "gauge07", 1, 2), move("Window00", "gauge07", 600, 400)},
                                context(), nullptr, &error))
        << error;
    EXPECT_EQ(tarvo.bytes(), before);
}

}  // namespace

// What an edit tells the live session: the config read from the lines it
// lexed is the reader's of the new bytes, and the changes name what a
// rebuild must cover.
TEST(PanelSource, AnEditReadsItsResultOnceAndSaysWhatChanged) {
    using G = gh::PanelChanges::Gauge;
    // What a row expects of PanelChanges. windows says that windows as a whole must be covered,
    // gauge_lists holds the windows whose list of gauges changed, and gauges holds pairs of window
    // and gauge, both counted from 0: G{0, 2} is gauge02 of the first window. lines holds the
    // lines written, counted from 1.
    struct Case {
        const char* id;
        std::vector<gh::PanelEdit> edits;
        bool windows;
        std::vector<size_t> gauge_lists;
        std::vector<G> gauges;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {"move: one gauge", {move("Window00", "gauge02", 1, 2)}, false, {}, {G{0, 2}}, {11}},
        {"resize: one gauge", {resize("Window00", "gauge03", 5, 6)}, false, {}, {G{0, 3}}, {12}},
        {"move and back: nothing", {move("Window00", "gauge00", 1, 1), move("Window00", "gauge00", 10, 20)}, false, {}, {}, {9}},
        {"add to the last window: its gauges", {add("Window01", "Tarvo5!SWgps", 1, 2)}, false, {1}, {}, {18}},
        {"remove: the windows after it move up a line", {remove("Window00", "gauge01")}, true, {}, {}, {10, 11}},
        {"set: the window", {set("Window01", "visible", "1")}, true, {}, {}, {16}},
        {"add a window", {add_window("GPS", {{"size_mm", "1,1"}})}, true, {}, {}, {5, 19, 20, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        gh::PanelSource source(kOther);
        gh::PanelChanges changes;
        std::string error;
        ASSERT_TRUE(source.apply(c.edits, context(), &changes, nullptr, &error)) << error;
        // The summary includes line numbers, so this also fails if the config kept after an edit
        // still carries the lines from before it.
        EXPECT_EQ(config_summary(source.config()), config_summary(gh::parse_panel_config(source.bytes(), "panel.cfg")));
        EXPECT_EQ(changes.windows, c.windows);
        EXPECT_EQ(changes.gauge_lists, c.gauge_lists);
        EXPECT_EQ(changes.gauges, c.gauges);
        EXPECT_EQ(changes.lines, c.lines);
    }
    // A gauge beside an HTML gauge of the same number moves (htmlgaugeNN is numbered apart).
    gh::PanelSource newer(read_text(std::string(TARVO_SOURCE_DIR) + "/tests/panels/newer_format.cfg"));
    gh::PanelChanges changes;
    std::string error;
    ASSERT_TRUE(newer.apply({move("Window01", "gauge00", 7, 8)}, context(), &changes, nullptr, &error)) << error;
    // The inner parentheses are needed: the preprocessor does not group by braces, so the comma in
    // {1, 0} would otherwise split the macro's argument.
    EXPECT_EQ(changes.gauges, (std::vector<G>{{1, 0}}));
}
