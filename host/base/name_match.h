// Names as Windows compares them: ASCII letters without regard to case, every
// other byte as it is. The same on every platform, so that the native host and
// gaugehost.exe match module, gauge and file names alike.
#pragma once

#include <string>
#include <vector>

namespace gh {

char ascii_lower(char c);
std::string ascii_lower(std::string s);
bool equal_nocase(const std::string& a, const std::string& b);

// Edits (insert, delete, replace one byte) from a to b, letters compared without case.
size_t edit_distance(const std::string& a, const std::string& b);

// The candidates near enough to `word` to be what was meant: at most `most`,
// nearest first (ties in the candidates' order), none further than a third of
// the word's length (at least one edit).
std::vector<std::string> nearest_names(const std::string& word, const std::vector<std::string>& candidates,
                                       size_t most = 3);

// "a", "a or b", "a, b or c": names for a message.
std::string names_list(const std::vector<std::string>& names);

}  // namespace gh
