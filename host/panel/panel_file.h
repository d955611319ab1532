// The panel configuration file (panel.cfg): which windows a panel has and
// which gauges stand on each, in the simulator's own format.
//
//   [Window Titles]
//   window00=Main Panel
//   [Window00]
//   file=panel_main.bmp          background, relative to the panel file (file_1024= where
//                                file= is absent)
//   size_mm=1600,1000            the window's design units (a lone width: the height follows
//                                the background's proportions)
//   position=7                   where the window opens over the first: 0 top left .. 8 bottom right
//   window_pos=0.5,0.0           or where, in fractions of the screen (over position=)
//   window_size=0.5,0.4          how large it opens, in fractions of the screen
//   visible=1
//   ident=10000                  a number, or a name such as MAIN_PANEL (0) or GPS_PANEL (225)
//   Background_color=16,16,16    used where there is no background bitmap
//   gauge00=Tarvo5!SWland, 100, 50, 75, 73
//   gauge01=Tarvo5!SWToggle, 10, 10, 50, 50, 10001
//   gauge02=Tarvo5.Clock, 10, 100          older forms: Module.Gauge, and a bare Module
//   gauge03=Avionics\Radio!Com, 0, 0       a module in a subfolder of a gauge folder
//   [VCockpit01]                 a texture of the virtual cockpit: size_mm, pixel_size,
//   size_mm=512,512              Background_color and gauges, no bitmap
//   pixel_size=512,512
//
// Gauge coordinates are in the window's size_mm units; the host scales them
// to the pixels of the background bitmap (of pixel_size in a [VCockpitNN]).
//
// The reader loads what the simulator loads: a problem of one entry is a
// warning (the entry is skipped, or a default stands in, and the reading goes
// on), and only a file that cannot be read or has no window at all is an
// error. A UTF-8 byte order mark is skipped; a file that is not UTF-8 is read
// as Windows-1252 (the "ANSI" of the editors the files were written with).
// `//` starts a comment, `;` a comment line (format/cfg_lexer.h says how a
// line splits). Messages name sections as the file writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "panel/diagnostic.h"

namespace gh {

class CfgText;

struct GaugePlacement {
    int number = 0;            // NN of gaugeNN
    int line = 0;              // where it stands in the file
    std::string module;        // as written, without ".gau": "Tarvo5", "Avionics\Radio"
    std::string gauge;         // as written, e.g. "SWland"; "": the module's first gauge
    int x = 0, y = 0;          // window units
    std::optional<int> w, h;   // window units; absent: the gauge's default size
    std::string parameter;     // parameter text; empty: none
    std::string key;           // "gauge03", as written; "" for a gauge placed without a file
    bool html = false;         // htmlgaugeNN: `module` is the page's path, and the host does not run it
    bool operator==(const GaugePlacement&) const = default;
};

// "Module!Gauge", or "Module" alone for its first gauge, as the file writes them.
std::string placement_name(const GaugePlacement& p);

// Whether a field after x and y of a gauge line (trimmed) still stands for
// the width or height: a number, empty, or a broken number with more fields
// after it; any other field starts the parameter text.
bool gauge_size_field(const std::string& field, bool more_follow);

// position=N: where a window opens on the screen, row by row from the top left.
inline constexpr const char* kWindowPositions[] = {"top left",    "top centre",    "top right",
                                                   "left",        "centre",        "right",
                                                   "bottom left", "bottom centre", "bottom right"};

struct PanelWindowConfig {
    int number = 0;            // NN of [WindowNN] or [VCockpitNN]
    int line = 0;
    std::string title;         // from [Window Titles]
    std::string file;          // background bitmap, as written
    std::string file_path;     // found from the panel file's folder (letter case aside); "" if none
    int size_mm_x = 0, size_mm_y = 0;  // 0: not given (a missing height follows the background)
    int size_mm_line = 0;
    int position = 0;          // 0 top left, 1 top centre, ... 8 bottom right
    bool visible = true;
    uint32_t ident = 0;
    bool has_ident = false;
    uint8_t background[3] = {0, 0, 0};  // r, g, b
    std::vector<GaugePlacement> gauges;  // in gaugeNN order
    std::string section;       // the section's name as written: "Window00", "window0", "VCockpit01"
    bool vcockpit = false;     // a [VCockpitNN] section rather than a 2D window
    int pixel_size_x = 0, pixel_size_y = 0;  // [VCockpitNN] pixel_size=; 0: not given
    bool has_window_pos = false, has_window_size = false;
    double window_pos[2] = {0, 0};   // fractions of the screen: left, top
    double window_size[2] = {0, 0};  // fractions of the screen: width, height
    std::string ident_name;    // a named ident as written ("GPS_PANEL"); "" for a number
    int zorder = 0;            // zorder=: its place among the windows open from the start, higher on top

    // "[Window00]", as the file writes it (a window made without a file: by its number).
    std::string label() const;
    bool operator==(const PanelWindowConfig&) const = default;
};

// The sections and keys of the format, one row each: what each means to the
// simulator and what this host does with it. The reader reads a key through
// its row's handler and passes over a row without one; lint calls a name
// without a row unknown; `gaugehost doc` lists the rows. A name ending in NN
// takes a number of one to four digits ("WindowNN": [Window00], [window7]);
// names match without regard to letter case.
enum PanelSectionKind : unsigned {
    kPassedOverSection = 0,     // known to the format, read by the simulator, not here
    kTitlesSection = 1u << 0,   // [Window Titles]
    kWindowSection = 1u << 1,   // [WindowNN]: a 2D window
    kVCockpitSection = 1u << 2, // [VCockpitNN]: a texture of the virtual cockpit
};
inline constexpr unsigned kWindowSections = kWindowSection | kVCockpitSection;

struct PanelSectionRow {
    const char* name;          // "WindowNN", "Window Titles"
    PanelSectionKind kind;
    const char* meaning;
    const char* host;          // what this host does with it
};
const std::vector<PanelSectionRow>& panel_sections();

class PanelReader;
// Reads one key of the section being read; a bad value is a warning.
using PanelKeyHandler = void (*)(PanelReader& reader, const std::string& key_text, const std::string& value);

struct PanelKeyRow {
    unsigned sections;         // the section kinds it stands in (PanelSectionKind bits)
    const char* name;          // "size_mm", "gaugeNN"
    const char* meaning;
    const char* host;          // what this host does with it
    PanelKeyHandler read;      // nullptr: passed over
    unsigned offered = 0;      // the section kinds whose form in the page's editor offers it
};
const std::vector<PanelKeyRow>& panel_keys();

// Whether `name` is the table name `pattern` (a trailing NN: one to four digits).
bool panel_name_matches(const char* pattern, const std::string& name);
const PanelSectionRow* find_panel_section(const std::string& name);  // nullptr: not the format's
const PanelKeyRow* find_panel_key(unsigned section_kind, const std::string& name);  // nullptr: not the format's

// One line of the file that names a section or a key, for the checks of lint.
struct PanelEntry {
    int line = 0;
    std::string section;       // as written
    std::string key;           // as written; "" on the section's own line
    std::string value;
};

struct PanelConfig {
    std::string path;
    std::string folder;        // the panel file's folder
    std::vector<PanelWindowConfig> windows;  // in file order
    // The 2D window sections the simulator does not create (no unbroken run of
    // titles from window00 reaches them), in file order, and why:
    // "[Window Titles] stops at window05".
    std::vector<PanelWindowConfig> not_created;
    std::string not_created_why;
    std::vector<PanelEntry> entries;         // every section and key, in file order
    std::vector<Diagnostic> diagnostics;     // what the reading found, in line order
    // The files of [fltsim] alias= that led to this one, the first read first; path is
    // then the file the windows come from.
    std::vector<std::string> alias_files;
};

// NN of [WindowNN], [VCockpitNN], windowNN= and gaugeNN=: one to four digits.
inline constexpr int kMostSectionNumber = 9999;

// A panel file of at most kMaxPanelFileBytes is read.
inline constexpr uint64_t kMaxPanelFileBytes = uint64_t(64) << 20;

// Reads a panel file; never stops at a bad entry. A file that is only
// [fltsim] with alias= is read as the panel file it names, with a note. The diagnostics say what was
// skipped or guessed, and hold an error when the file could not be used.
PanelConfig read_panel_config(const std::string& path);
PanelConfig parse_panel_config(const std::string& text, const std::string& path);
// The same, from a file's lexed lines (the editor's, which lexes only the lines an edit writes).
PanelConfig read_panel_lines(const CfgText& text, const std::string& path);
// How many files' lines the reader has read in this process (any thread), so
// that a test can count the readings an edit costs.
uint64_t panel_readings();

// The same, for callers that only care whether the file can be used: nullopt
// on an error, with *error its text ("FILE: error: what"); warnings stay in
// the config's diagnostics.
std::optional<PanelConfig> read_panel_file(const std::string& path, std::string* error);

// A window as messages and descriptions name it: "[Window07]" (two digits at least), or
// with kind "VCockpit" a section of the virtual cockpit, "[VCockpit01]".
std::string window_label(int number, const char* kind = "Window");
// "[WindowNN]" in any case, as window_label writes it: NN into *number.
bool parse_window_label(const std::string& word, int* number);
// Why a config shows no 2D window of that number, to follow the panel's name:
// ": [Window06] is not created: [Window Titles] stops at window05", or " has no [Window06]".
std::string missing_window_text(const PanelConfig& config, int number);
std::optional<PanelConfig> parse_panel_text(const std::string& text, const std::string& path, std::string* error);
// The same for a config already read (a PanelSource's): its [fltsim] alias= followed.
std::optional<PanelConfig> usable_panel_config(PanelConfig config, std::string* error);

// The window idents the format names. A row with a count stands for count
// names, NAME1 to NAMEcount, numbered from its number up.
struct WindowIdentName {
    const char* name;
    uint32_t number;
    uint32_t count;
};
const std::vector<WindowIdentName>& window_ident_names();

// The window number a named ident stands for (MAIN_PANEL 0, GPS_PANEL 225,
// MISC_POPUP_3 262, ...), letter case aside; -1 when it is no such name.
long long window_ident_by_name(const std::string& name);
// Idents given to windows whose ident= is a name the format does not know.
constexpr uint32_t kFirstUserIdent = 10000, kLastUserIdent = 19999;

}  // namespace gh
