// Edits of a panel file that change the fewest bytes: a designer's moves,
// resizes, added and removed gauges and windows, and changed window keys,
// written into a PanelSource so that every line the edit does not touch stays
// as it was.
//
//   move     the x and y of a gauge line: only those two numbers change, the
//            rest of the line (spacing, size, parameter, trailing comment) stays
//   resize   its width and height: the numbers change, or are added after y
//            (before the parameter) where the line has none
//   add      a gaugeNN= line after the last gauge line of its section, numbered
//            one past the section's highest, spelt as the section's other gauge
//            lines are (key, spacing around '=' and after commas, the module's
//            name as the file writes it)
//   remove   the gauge's line; the gauges numbered after it move down one, so
//            the numbering stays unbroken (the simulator stops at a gap)
//   set      the value of a key of the format's key table (null removes the
//            key; `title` is the window's line in [Window Titles]); a key the
//            section lacks goes after its last key line, spelt as the table does
//   add_window     a windowNN= title and a [WindowNN] section with its first keys
//   remove_window  a section with its title; the windows numbered after it move
//            down one (a window that had no ident= keeps its number as one)
//   close_gap      the titles and window sections renumbered together so that
//            the titles run unbroken from window00 and every window section is
//            created: the titles keep their lines and text, a section without a
//            title gets one (its own name) after the title before it
//
// add_window takes the number the titles reach next (the first that breaks
// their run), so that the new window is created; an untitled section of that
// number, which the simulator does not create, moves past the highest.
//   set_line a gauge line given whole as text ("gauge03=Tarvo5!SWnav, 500, 20"):
//            it keeps its key's number and must read as a gauge line without a
//            warning the line did not have
//   align, distribute, same_size   a layout of several gauges of one window,
//            made as the moves and resizes it takes (a gauge already in place
//            is left as it is)
//   copy_to, move_to   a gauge line into another window (module, size and
//            parameter as they are; move_to takes it out of its own)
// An add with `placeholder` takes a gauge of a module not found here: it
// needs its size, the box it stands in for.
//
// Sections are named as the file names them, letter case aside ("window00"
// finds [Window00]), gauges by their key ("gauge07", or "gauge7"). Positions
// and sizes are in the window's units. An edit is checked by reading the
// result with the panel reader: one that would give a line the reader warns
// about (or that reads back differently from what was asked), names nothing
// that exists, or would leave nothing to show, is refused and changes
// nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "panel/panel_source.h"

namespace gh {

struct PanelEdit {
    enum class Op { Move, Resize, Add, Remove, Set, AddWindow, RemoveWindow, SetLine, Align, Distribute, SameSize,
                    CopyTo, MoveTo, CloseGap };
    Op op = Op::Move;
    std::string section;   // "Window00"
    std::string gauge;     // "gauge07"
    int x = 0, y = 0;      // move, add
    std::optional<int> w, h;  // resize (both), add (optional)
    std::string name;      // add: "Tarvo5!SWland"
    std::optional<std::string> parameter;  // add
    std::string key;       // set
    std::optional<std::string> value;      // set; nullopt removes the key
    std::string title;     // add_window
    std::vector<std::pair<std::string, std::string>> keys;  // add_window: the section's keys, in order
    // The text's serial the edit was made on (the editor's history): a gauge or
    // section changed since then is not edited blind. Unset: the text as it is.
    std::optional<uint64_t> serial;
    bool placeholder = false;  // add: a gauge of a module not found here
    std::string text;          // set_line: the whole line
    std::vector<std::string> gauges;  // align, distribute, same_size: the gauges' keys, the first the anchor
    std::string how;           // align: an edge (kAlignEdges); distribute: an axis; same_size: what is made the same
    std::string to;            // copy_to, move_to: the window it goes to
    std::optional<int> to_x, to_y;  // copy_to, move_to: where it stands there (unset: where it stood)
};

const char* edit_op_name(PanelEdit::Op op);
// "move" -> Op::Move; false when it is no edit's name.
bool edit_op_by_name(const std::string& name, PanelEdit::Op* op);

// The keys of a [WindowNN] (or [VCockpitNN]) section, from the format's key
// table, as it spells them: what `set` edits (beside the window's title) and
// add_window takes. Gauge entries are edited as gauges.
std::vector<std::string> window_key_names(bool vcockpit);

// The words of the layout edits, each with what it does, for messages and --help.
struct LayoutWord {
    const char* word;
    const char* meaning;
};
extern const std::vector<LayoutWord> kAlignEdges;       // left, centre, right, top, middle, bottom
extern const std::vector<LayoutWord> kDistributeAxes;   // horizontal, vertical
extern const std::vector<LayoutWord> kSameSizeMeasures;  // width, height, both

// What a panel file alone cannot tell an edit.
struct EditContext {
    std::string path;    // the panel file's name, for the reader's messages
    std::string folder;  // its folder: a background file= must name a file there
    // Whether "Module!Gauge" is a gauge of a module found, with *why when not;
    // unset: every name is taken.
    std::function<bool(const std::string& name, std::string* why)> gauge_exists;
    // A gauge's own size in window units, for an add that gives a parameter
    // but no size (a parameter needs the width and height before it).
    std::function<bool(const std::string& name, int* w, int* h)> default_size;
};

// What an edit did: the section and the gauge it acted on (a new window's
// section, an added gauge's key) and the lines it wrote, numbered as in the
// new text.
struct EditOutcome {
    std::string section;
    std::string gauge;
    std::vector<int> lines;
    // For each line of the text after the edit, the line it was before it (0: a line the edit added),
    // so that a caller can follow a gauge line through edits that renumber.
    std::vector<int> origins;
};

// Applies the edits in order, all of them or none: false with *error ("move:
// [Window00] has no gauge40") when one is refused, the source then unchanged.
bool apply_edits(PanelSource* source, const std::vector<PanelEdit>& edits, const EditContext& context,
                 std::vector<EditOutcome>* outcomes, std::string* error);

// Whether a text edits made fits what the reader reads (kMaxPanelFileBytes):
// false with why ("the edit would make the file N bytes, past ...") when not.
bool fits_panel_limit(size_t text_bytes, std::string* error);

// A one-line account of an edit: "move [Window00] gauge07 to 600,400".
std::string describe_edit(const PanelEdit& edit);

}  // namespace gh
