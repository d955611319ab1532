/*
 * Lexes one line of a panel file into byte spans, and holds the name rules that go with it.
 * lex_cfg_line cuts the comment off first, then tells the line's kind from the first character
 * left and from whether an '=' follows. The results are offsets into the line, so they mean
 * something only beside the bytes they were lexed from. Nothing here keeps state between calls.
 */
#include "format/cfg_lexer.h"

#include "base/name_match.h"

namespace gh {

// Comparing with fixed characters keeps the answer independent of the locale and defined for bytes
// above 0x7F, which isspace does not promise for a negative char.
bool is_cfg_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

namespace {

// The span of s[begin, end) without the whitespace at its ends.
CfgSpan trimmed_span(std::string_view s, size_t begin, size_t end) {
    while (begin < end && is_cfg_space(s[begin])) ++begin;
    while (end > begin && is_cfg_space(s[end - 1])) --end;
    return {static_cast<uint32_t>(begin), static_cast<uint32_t>(end)};
}

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

}  // namespace

std::string_view cfg_trim(std::string_view s) { return trimmed_span(s, 0, s.size()).of(s); }

size_t cfg_comment_start(std::string_view line) {
    size_t at = line.find("//");
    return at == std::string_view::npos ? line.size() : at;
}

int cfg_key_number(std::string_view name, std::string_view stem) {
    // At least one and at most four characters must follow the stem, so n stays within 9999 and
    // cannot overflow.
    if (name.size() <= stem.size() || name.size() > stem.size() + 4) return -1;
    if (!same_letters(name.substr(0, stem.size()), stem)) return -1;
    int n = 0;
    for (char c : name.substr(stem.size())) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string cfg_numbered(std::string_view stem, int number, size_t digits) {
    std::string text = std::to_string(number);
    // Zeros only pad: 7 in two digits gives "07", while 123 keeps all three of its digits.
    if (text.size() < digits) text.insert(0, digits - text.size(), '0');
    return std::string(stem) + text;
}

bool cfg_name_matches(std::string_view pattern, std::string_view name) {
    // A pattern of just "NN" has no stem and is compared as a plain name.
    const bool numbered = pattern.size() > 2 && pattern.substr(pattern.size() - 2) == "NN";
    if (!numbered) return same_letters(name, pattern);
    return cfg_key_number(name, pattern.substr(0, pattern.size() - 2)) >= 0;
}

CfgLine lex_cfg_line(std::string_view line) {
    CfgLine l;
    const size_t stop = cfg_comment_start(line);
    if (stop < line.size()) l.comment = {static_cast<uint32_t>(stop), static_cast<uint32_t>(line.size())};
    const CfgSpan content = trimmed_span(line, 0, stop);
    if (content.empty()) {
        l.kind = l.comment.empty() ? CfgLineKind::Blank : CfgLineKind::Comment;
        return l;
    }
    if (line[content.begin] == ';') {
        l.kind = CfgLineKind::Comment;
        // The comment now starts at the ';' and takes in any later "//" found above.
        l.comment = {content.begin, static_cast<uint32_t>(line.size())};
        return l;
    }
    l.content = content;
    if (line[content.begin] == '[') {
        l.kind = CfgLineKind::Section;
        // Only the last character counts here, so "[a] b]" is closed and named "a] b", while "[a]
        // b" falls to the search below and is named "a".
        l.closed = content.size() > 1 && line[content.end - 1] == ']';
        size_t name_end = content.end - (l.closed ? 1 : 0);
        if (!l.closed) {
            size_t close = line.substr(0, content.end).find(']', content.begin + 1);
            if (close != std::string_view::npos) name_end = close;
        }
        l.name = trimmed_span(line, content.begin + 1, name_end);
        return l;
    }
    const size_t equals = line.substr(0, content.end).find('=', content.begin);
    if (equals == std::string_view::npos) {
        l.kind = CfgLineKind::Stray;
        l.key = content;
        return l;
    }
    l.kind = CfgLineKind::Entry;
    l.equals = static_cast<uint32_t>(equals);
    l.key = trimmed_span(line, content.begin, equals);
    // An empty value stands where the text stops, after the spaces that follow '='.
    l.value = trimmed_span(line, equals + 1, stop);
    return l;
}

}  // namespace gh
