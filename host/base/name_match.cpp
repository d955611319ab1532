/*
 * Compares names without regard to ASCII case and finds likely candidates for a mistyped word:
 * nearest_names ranks them by edit_distance, and names_list joins names into one phrase.
 */
#include "base/name_match.h"

#include <algorithm>

namespace gh {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string s) {
    for (char& c : s) c = ascii_lower(c);
    return s;
}

bool equal_nocase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

size_t edit_distance(const std::string& a, const std::string& b) {
    // Only one row of the distance table is kept: before pass i it holds the distances for the
    // first i - 1 characters of a, and diagonal saves the old value that the next column still
    // needs.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            size_t replace = diagonal + (ascii_lower(a[i - 1]) == ascii_lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({replace, row[j - 1] + 1, above + 1});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<std::string> nearest_names(const std::string& word, const std::vector<std::string>& candidates,
                                       size_t most) {
    // One edit is allowed per three characters, and at least one: a word of 7 allows 2, a word of
    // 2 allows 1.
    size_t limit = std::max<size_t>(1, word.size() / 3);
    std::vector<std::pair<size_t, size_t>> near;  // distance, index
    for (size_t i = 0; i < candidates.size(); ++i) {
        size_t d = edit_distance(word, candidates[i]);
        if (d <= limit) near.push_back({d, i});
    }
    // Stable, so that equally distant candidates keep the order they were given in.
    std::stable_sort(near.begin(), near.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> out;
    for (const auto& [d, i] : near) {
        if (out.size() == most) break;
        if (std::find(out.begin(), out.end(), candidates[i]) == out.end()) out.push_back(candidates[i]);
    }
    return out;
}

std::string names_list(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // Three names give "A, B or C", two give "A or B".
        if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
        out += names[i];
    }
    return out;
}

}  // namespace gh
