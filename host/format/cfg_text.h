// A panel file as its lexed lines, for reading it and for changing it the way
// a careful person does in a text editor: every line keeps its own bytes
// (letter case, spacing, comments, its own line end) until an edit replaces
// it, and the file keeps its byte order mark and its encoding. A text that no
// edit touched gives back the very bytes it was made from. An edit lexes only
// the lines it writes.
//
// Lines are numbered as the reader numbers them: line 1 is the first, and a
// file that ends with a line end has one more, empty, line after it. The
// lines hold the file's bytes; text comes in and goes out as UTF-8 through
// encode() and utf8(), and a Windows-1252 file (one whose bytes are not
// UTF-8) keeps that encoding for the lines an edit writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "format/cfg_lexer.h"

namespace gh {

// A file's bytes as the format takes them: the text after any UTF-8 byte
// order mark, and whether that text is Windows-1252 (not UTF-8).
struct CfgBytes {
    std::string_view text;
    bool byte_order_mark = false;
    bool windows1252 = false;
};
CfgBytes cfg_bytes(std::string_view bytes);

// Calls visit(line, end) for each line of a text, in order: a line's bytes
// without its line end, and that end ("\r\n", "\n", or "" for the last line).
template <typename Visit>
void split_cfg_lines(std::string_view text, Visit&& visit) {
    size_t start = 0;
    for (;;) {
        size_t at = text.find('\n', start);
        if (at == std::string_view::npos) {
            visit(text.substr(start), std::string_view());
            return;
        }
        const bool cr = at > start && text[at - 1] == '\r';
        visit(text.substr(start, at - start - (cr ? 1 : 0)), std::string_view(cr ? "\r\n" : "\n"));
        start = at + 1;
    }
}

// A span of a line as UTF-8.
std::string cfg_utf8(std::string_view line, CfgSpan span, bool windows1252);

class CfgText {
  public:
    CfgText() : CfgText(std::string()) {}
    explicit CfgText(const std::string& bytes);

    // The file as it would be saved.
    std::string bytes() const;

    int line_count() const { return static_cast<int>(lines_.size()); }
    // A line's bytes in the file's encoding, without its line end (1 to line_count()).
    const std::string& line(int number) const { return at(number).text; }
    // What ends it: "\r\n", "\n", or "" for the last line.
    const std::string& end_of(int number) const { return at(number).end; }
    const CfgLine& lexed(int number) const { return at(number).lexed; }
    // A span of a line as UTF-8.
    std::string utf8(int number, CfgSpan span) const;
    // A line as UTF-8.
    std::string utf8(int number) const;
    bool windows1252() const { return windows1252_; }
    bool byte_order_mark() const { return byte_order_mark_; }
    // What the lines an edit adds end with: the line end most of the file's
    // lines have (CR LF where none has one).
    const std::string& line_end() const;

    // UTF-8 text in the file's encoding: false, with *error, when a Windows-1252
    // file cannot spell a character of it.
    bool encode(const std::string& utf8, std::string* raw, std::string* error) const;

    // Edits, in the file's encoding. A line added goes before line `before`
    // (line_count() + 1: after the last); added and replaced lines never hold a
    // line end of their own.
    void replace(int number, std::string raw);
    // One span of a line replaced, the rest of its bytes kept.
    void replace_span(int number, CfgSpan span, const std::string& raw);
    void insert(int before, std::string raw);
    void erase(int number);

  private:
    struct Line {
        std::string text;
        std::string end;  // "\n", "\r\n", or "" for the last line
        CfgLine lexed;
    };
    const Line& at(int number) const { return lines_[static_cast<size_t>(number - 1)]; }
    std::vector<Line> lines_;
    bool byte_order_mark_ = false;
    bool windows1252_ = false;
    bool crlf_ = true;  // the line end of new lines
};

}  // namespace gh
