// A panel file as the editor holds it: its lexed lines (format/cfg_text.h,
// which keeps every byte an edit does not replace) and the config the reader
// reads from them. The config is read when first asked for and kept until
// the lines change; an edit through apply() reads the result once, from the
// lines it lexed (only those it wrote are lexed again), and that reading is
// the new config. Saving a source that no edit touched gives back the very
// bytes it was read from.
//
// Lines are numbered as the reader numbers them: line 1 is the first, and a
// file that ends with a line end has one more, empty, line after it. Text
// comes in and goes out as UTF-8; a Windows-1252 file (one whose bytes are
// not UTF-8) keeps that encoding for the lines an edit writes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "format/cfg_text.h"
#include "panel/panel_file.h"

namespace gh {

struct PanelEdit;
struct EditContext;
struct EditOutcome;

// What edits changed in the config, so that a caller rebuilds only that.
struct PanelChanges {
    // Windows came or went, or a window's own keys, title or ident changed:
    // the panel is built again.
    bool windows = false;
    // The windows (indexes into config().windows) whose gauges came, went or
    // were renumbered, where nothing else of the windows changed.
    std::vector<size_t> gauge_lists;
    // Gauges whose placement alone changed (a move, a resize), where nothing
    // else did: indexes into config().windows and that window's gauges.
    struct Gauge {
        size_t window, gauge;
        bool operator==(const Gauge&) const = default;
    };
    std::vector<Gauge> gauges;
    // Whether the reader's diagnostics changed.
    bool diagnostics = false;
    // The lines the edits wrote, each edit's numbered as in the text after it.
    std::vector<int> lines;

    bool any() const { return windows || !gauge_lists.empty() || !gauges.empty() || diagnostics; }
};

// What changed from one config to the next.
PanelChanges config_changes(const PanelConfig& before, const PanelConfig& after);

class PanelSource {
  public:
    PanelSource() : PanelSource(std::string()) {}
    // `path` names the file in the reader's messages, and gives the folder
    // its backgrounds are found in.
    explicit PanelSource(const std::string& bytes, std::string path = std::string());

    // The file as it would be saved.
    std::string bytes() const { return text_.bytes(); }
    const CfgText& lines() const { return text_; }

    int line_count() const { return text_.line_count(); }
    // A line's bytes in the file's encoding, without its line end (1 to line_count()).
    const std::string& line(int number) const { return text_.line(number); }
    const CfgLine& lexed(int number) const { return text_.lexed(number); }
    // A line as UTF-8.
    std::string text(int number) const { return text_.utf8(number); }
    bool windows1252() const { return text_.windows1252(); }
    bool byte_order_mark() const { return text_.byte_order_mark(); }
    // What the lines an edit adds end with: the line end most of the file's
    // lines have (CR LF where none has one).
    const std::string& line_end() const { return text_.line_end(); }

    // UTF-8 text in the file's encoding: false, with *error, when a Windows-1252
    // file cannot spell a character of it.
    bool encode(const std::string& utf8, std::string* raw, std::string* error) const {
        return text_.encode(utf8, raw, error);
    }

    // Edits, in the file's encoding. A line added goes before line `before`
    // (line_count() + 1: after the last); added and replaced lines never hold a
    // line end of their own.
    void replace(int number, std::string raw);
    void replace_span(int number, CfgSpan span, const std::string& raw);
    void insert(int before, std::string raw);
    void erase(int number);

    const std::string& path() const { return path_; }
    // Another name for the file: the config is read again when next asked for.
    void set_path(const std::string& path);

    // The config the reader reads from the lines (panel_file.h), as
    // parse_panel_config() gives it for bytes().
    const PanelConfig& config() const;

    // Applies edits (panel_edit.h) in order, all of them or none, reading the
    // result once per edit: false, with *error, when one is refused, the
    // source then unchanged. *changes says what the config gained or lost.
    bool apply(const std::vector<PanelEdit>& edits, const EditContext& context, PanelChanges* changes,
               std::vector<EditOutcome>* outcomes, std::string* error);

  private:
    CfgText text_;
    std::string path_;
    // Shared between copies until the lines change: a copy made to try an
    // edit on costs no reading.
    mutable std::shared_ptr<const PanelConfig> config_;
};

}  // namespace gh
