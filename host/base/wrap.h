// Text in lines of a fixed width, as help texts print it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace gh {

// The words of `text` (apart by spaces) in lines of at most `width` columns:
// the first line goes on after `first_column` columns already written, every
// other starts with `indent` spaces. Ends with a newline. A word longer than
// a line stands alone on its line.
std::string wrap_words(const std::string& text, size_t indent, size_t first_column, size_t width = 80);

// Each line of `text` without its '\n', in order; a text that ends with a
// newline has no empty line after it.
void for_each_line(const std::string& text, const std::function<void(const std::string& line)>& each);

// Paragraphs apart by blank lines, each wrapped as by wrap_words with no
// indent; a line that starts with a space stays as it stands.
std::string wrap_paragraphs(const std::string& text, size_t width = 80);

}  // namespace gh
