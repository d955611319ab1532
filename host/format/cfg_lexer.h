// One line of a panel file as the host reads it, in byte spans of the line,
// and the small rules of the format's text that the reader, lint and the
// editor share.
//
//   [Window00]            a section: the name between '[' and ']', trimmed; a
//   [Window00] extra      header whose text runs past its ']' is read up to it
//   size_mm = 1600,1000   an entry: the key before the first '=', the value
//                         after it, both trimmed
//   gauge00=A!B, 1, 2  // a comment: "//" starts one anywhere on the line
//   ; a comment line      ';' where the text (before any "//") begins
//   stray text            a line without '=': a stray, which the reader warns of
//
// Lines break at LF alone: a CR before the LF belongs to the line end, and a
// lone CR is a byte of the line (whitespace at its ends). Whitespace is
// space, tab, CR, LF, VT and FF. Every mark of the format is ASCII, so a line
// lexes the same in UTF-8 and in Windows-1252.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gh {

bool is_cfg_space(char c);
std::string_view cfg_trim(std::string_view s);

// The comment rule: where the text of a line stops, at its first "//" (the
// line's size when there is none).
size_t cfg_comment_start(std::string_view line);

// The number after a name's stem, letters compared without case ("Gauge07"
// with "gauge" is 7): one to four digits, -1 for anything else.
int cfg_key_number(std::string_view name, std::string_view stem);

// A name with its number in `digits` digits at least: ("gauge", 7) -> "gauge07".
std::string cfg_numbered(std::string_view stem, int number, size_t digits = 2);

// Whether `name` is the table's name `pattern`, letter case aside; a pattern
// ending in NN ("WindowNN") takes a number of one to four digits there.
bool cfg_name_matches(std::string_view pattern, std::string_view name);

struct CfgSpan {
    uint32_t begin = 0, end = 0;
    bool empty() const { return begin == end; }
    size_t size() const { return end - begin; }
    std::string_view of(std::string_view line) const { return line.substr(begin, end - begin); }
    bool operator==(const CfgSpan&) const = default;
};

enum class CfgLineKind : uint8_t {
    Blank,    // nothing but whitespace
    Comment,  // nothing but a comment
    Section,  // [name]
    Entry,    // key=value
    Stray,    // text without '='
};

struct CfgLine {
    CfgLineKind kind = CfgLineKind::Blank;
    CfgSpan content;   // the text before any "//", trimmed ("" on a blank or comment line)
    CfgSpan name;      // Section: its name, trimmed
    bool closed = false;  // Section: the text ends with its ']'
    CfgSpan key;       // Entry: the key, trimmed
    uint32_t equals = 0;  // Entry: where its '=' stands
    CfgSpan value;     // Entry: the value, trimmed
    CfgSpan comment;   // from "//" (or a comment line's ';') to the end of the line; empty: none
    bool operator==(const CfgLine&) const = default;
};

// A line's text without its line end.
CfgLine lex_cfg_line(std::string_view line);

}  // namespace gh
