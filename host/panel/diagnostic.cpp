#include "panel/diagnostic.h"

#include <algorithm>

namespace gh {

std::string Diagnostic::text() const {
    return file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + severity_word() + ": " + what;
}

bool has_error(const std::vector<Diagnostic>& diagnostics) {
    return std::any_of(diagnostics.begin(), diagnostics.end(),
                       [](const Diagnostic& d) { return d.severity == Diagnostic::Severity::Error; });
}

void sort_by_line(std::vector<Diagnostic>* diagnostics) {
    std::stable_sort(diagnostics->begin(), diagnostics->end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
}

}  // namespace gh
