/*
 * Breaks text into lines by filling each as far as it goes. wrap_paragraphs takes its input from
 * for_each_line, gathers plain lines into one paragraph, and hands that to wrap_words when a blank
 * or indented line, or the end, comes. Widths count bytes, so a UTF-8 character of several bytes
 * takes several columns.
 */
#include "base/wrap.h"

namespace gh {

std::string wrap_words(const std::string& text, size_t indent, size_t first_column, size_t width) {
    std::string out, line;
    size_t used = first_column;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        // Spaces in a row give empty words, so they collapse into one.
        if (word.empty()) continue;
        // The 1 is the space before the word: at width 10, a word of 4 still fits after 5 columns.
        if (!line.empty() && used + 1 + word.size() > width) {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
            used = indent;
        }
        if (!line.empty()) {
            line += ' ';
            ++used;
        }
        line += word;
        used += word.size();
    }
    return out + line + "\n";
}

void for_each_line(const std::string& text, const std::function<void(const std::string& line)>& each) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        each(text.substr(at, end - at));
        at = end + 1;
    }
}

std::string wrap_paragraphs(const std::string& text, size_t width) {
    std::string out, paragraph;
    auto flush = [&] {
        if (!paragraph.empty()) out += wrap_words(paragraph, 0, 0, width);
        paragraph.clear();
    };
    for_each_line(text, [&](const std::string& line) {
        if (line.empty() || line[0] == ' ') {
            flush();
            out += line + "\n";
        } else {
            paragraph += (paragraph.empty() ? "" : " ") + line;
        }
    });
    flush();
    return out;
}

}  // namespace gh
