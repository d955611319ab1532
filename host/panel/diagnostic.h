// What loading a panel file found wrong, as compilers report it:
//   panel.cfg:12: warning: gauge03: module Cessna.gau not found; Cessna!Airspeed is skipped
//   panel.cfg: error: nothing to show: no [WindowNN] or [VCockpitNN] section
//   panel.cfg:2: note: [fltsim] alias=other\panel: the panel of another aircraft, ...
// A warning names what the load skipped or guessed, and the load goes on; an
// error is what leaves nothing to load; a note says what the load did that a
// designer should know, and is nothing wrong (--strict passes it). The reader and the panel collect them;
// the commands decide where they are printed.
#pragma once

#include <string>
#include <vector>

namespace gh {

struct Diagnostic {
    enum class Severity { Warning, Error, Note };
    Severity severity = Severity::Warning;
    std::string file;
    int line = 0;  // 0: the file as a whole
    std::string what;
    // What the simulator runs and this host does not (an HTML or XML gauge, a
    // module not on this machine, a texture past the drawing limit), rather
    // than a fault of the file: `lint --strict` passes it, `--strict=all` not.
    bool not_run_here = false;

    const char* severity_word() const {
        return severity == Severity::Error ? "error" : severity == Severity::Note ? "note" : "warning";
    }
    // "FILE:LINE: warning: what" ("FILE: error: what" without a line).
    std::string text() const;
};

bool has_error(const std::vector<Diagnostic>& diagnostics);
// How many of them are warnings (notes and errors aside).
size_t count_warnings(const std::vector<Diagnostic>& diagnostics);
// How many of them are warnings of faults of the file (what this host does not run aside).
size_t count_faults(const std::vector<Diagnostic>& diagnostics);

// The warnings of one load or one lint, up to kMaxDiagnostics: the rest are
// counted and named in one line, so a file that is wrong on every line costs
// no more than that. Errors are always kept.
inline constexpr size_t kMaxDiagnostics = 1000;
class DiagnosticSink {
  public:
    bool full() const { return list_.size() >= kMaxDiagnostics; }
    void add(Diagnostic d);
    // What another sink has already bounded (a panel file's reading), whole.
    void add_bounded(const std::vector<Diagnostic>& list) { list_.insert(list_.end(), list.begin(), list.end()); }
    // A warning that is dropped unbuilt (where building it costs).
    void drop() { ++dropped_; }
    // Sorts the list by line and ends it with "N more warnings are not
    // listed" where any were dropped.
    void finish(const std::string& file);
    const std::vector<Diagnostic>& list() const { return list_; }
    std::vector<Diagnostic> take() { return std::move(list_); }

  private:
    std::vector<Diagnostic> list_;
    size_t dropped_ = 0;
};
// In the order of the file's lines; those of one line in the order found; notes,
// which may name another file, first.
void sort_by_line(std::vector<Diagnostic>* diagnostics);

}  // namespace gh
