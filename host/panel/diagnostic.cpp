/*
 * Formats and counts the diagnostics of a panel file and keeps their list bounded. Diagnostics go
 * in through DiagnosticSink::add, which counts warnings instead of storing them once the list is
 * full. finish then sorts the list and adds one line for those dropped, so it belongs after the
 * last add and before the list is read.
 */
#include "panel/diagnostic.h"

#include <algorithm>

namespace gh {

std::string Diagnostic::text() const {
    // Appended piece by piece: GCC 12 warns of a false overlap in ":" + std::to_string(...).
    std::string text = file;
    if (line > 0) {
        text += ':';
        text += std::to_string(line);
    }
    text += ": ";
    text += severity_word();
    text += ": ";
    text += what;
    return text;
}

bool has_error(const std::vector<Diagnostic>& diagnostics) {
    return std::any_of(diagnostics.begin(), diagnostics.end(),
                       [](const Diagnostic& d) { return d.severity == Diagnostic::Severity::Error; });
}

size_t count_warnings(const std::vector<Diagnostic>& diagnostics) {
    return static_cast<size_t>(std::count_if(diagnostics.begin(), diagnostics.end(), [](const Diagnostic& d) {
        return d.severity == Diagnostic::Severity::Warning;
    }));
}

size_t count_faults(const std::vector<Diagnostic>& diagnostics) {
    return static_cast<size_t>(std::count_if(diagnostics.begin(), diagnostics.end(), [](const Diagnostic& d) {
        // Leaves out warnings marked not_run_here, so the result is at most that of
        // count_warnings.
        return d.severity == Diagnostic::Severity::Warning && !d.not_run_here;
    }));
}

void DiagnosticSink::add(Diagnostic d) {
    // Only warnings are turned away. Errors and notes are stored past the limit, yet they take up
    // room too: with 1000 entries of whatever severity, the next warning is only counted.
    if (d.severity == Diagnostic::Severity::Warning && full()) {
        ++dropped_;
        return;
    }
    list_.push_back(std::move(d));
}

void DiagnosticSink::finish(const std::string& file) {
    sort_by_line(&list_);
    if (dropped_ == 0) return;
    list_.push_back({Diagnostic::Severity::Warning, file, 0,
                     std::to_string(dropped_) + " more " + (dropped_ == 1 ? "warning is" : "warnings are") +
                         " not listed (the first " + std::to_string(kMaxDiagnostics) + " are)"});
    dropped_ = 0;
}

void sort_by_line(std::vector<Diagnostic>* diagnostics) {
    std::stable_sort(diagnostics->begin(), diagnostics->end(),
                     [](const Diagnostic& a, const Diagnostic& b) {
                         const bool a_note = a.severity == Diagnostic::Severity::Note;
                         const bool b_note = b.severity == Diagnostic::Severity::Note;
                         if (a_note != b_note) return a_note;
                         return a.line < b.line;
                     });
}

}  // namespace gh
