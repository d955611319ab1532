/*
 * Holds a panel file as lines of raw bytes, each stored with its line end and its lexed spans, and
 * joins them back into a file. Loading settles the byte order mark, the encoding and the line end
 * for new lines once; edits do not revisit them. Edits take bytes already in the file's encoding,
 * so UTF-8 text goes through encode() first. There is at least one line at all times, and only the
 * last has an empty end, which insert and erase preserve.
 */
#include "format/cfg_text.h"

#include "base/text_encoding.h"

namespace gh {

namespace {
const std::string kCrLf = "\r\n", kLf = "\n", kNoEnd;
}  // namespace

// The returned text is a view into the caller's bytes, which must outlive it.
CfgBytes cfg_bytes(std::string_view bytes) {
    CfgBytes b;
    b.text = bytes;
    const std::string_view mark = kUtf8ByteOrderMark;
    if (b.text.substr(0, mark.size()) == mark) {
        b.byte_order_mark = true;
        b.text.remove_prefix(mark.size());
    }
    // One encoding covers the whole text: a single invalid sequence makes all of it Windows-1252,
    // while plain ASCII counts as UTF-8.
    b.windows1252 = !valid_utf8(std::string(b.text));
    return b;
}

std::string cfg_utf8(std::string_view line, CfgSpan span, bool windows1252) {
    // The span is cut before converting because its offsets count the file's bytes, and a
    // Windows-1252 letter can grow to several bytes in UTF-8.
    std::string raw(span.of(line));
    return windows1252 ? windows1252_to_utf8(raw) : raw;
}

CfgText::CfgText(const std::string& bytes) {
    const CfgBytes file = cfg_bytes(bytes);
    byte_order_mark_ = file.byte_order_mark;
    windows1252_ = file.windows1252;
    size_t crlf = 0, lf = 0;
    split_cfg_lines(file.text, [&](std::string_view text, std::string_view end) {
        const std::string& kept = end == kCrLf ? kCrLf : end == kLf ? kLf : kNoEnd;
        lines_.push_back({std::string(text), kept, lex_cfg_line(text)});
        if (!end.empty()) (end == kCrLf ? crlf : lf) += 1;
    });
    // A tie goes to CR LF, including a file with no line end at all.
    crlf_ = lf <= crlf;
}

const std::string& CfgText::line_end() const { return crlf_ ? kCrLf : kLf; }

std::string CfgText::bytes() const {
    std::string out = byte_order_mark_ ? kUtf8ByteOrderMark : "";
    for (const Line& l : lines_) out += l.text + l.end;
    return out;
}

std::string CfgText::utf8(int number, CfgSpan span) const { return cfg_utf8(line(number), span, windows1252_); }

std::string CfgText::utf8(int number) const { return windows1252_ ? windows1252_to_utf8(line(number)) : line(number); }

bool CfgText::encode(const std::string& utf8, std::string* raw, std::string* error) const {
    if (!valid_utf8(utf8)) {
        *error = "the text is not UTF-8";
        return false;
    }
    if (!windows1252_) {
        *raw = utf8;
        return true;
    }
    std::string missing;
    if (utf8_to_windows1252(utf8, raw, &missing)) return true;
    *error = "'" + missing + "' cannot be written in this file's encoding, Windows-1252";
    return false;
}

void CfgText::replace(int number, std::string raw) {
    Line& l = lines_[static_cast<size_t>(number - 1)];
    l.text = std::move(raw);
    l.lexed = lex_cfg_line(l.text);
}

// The span must come from the line's current lexing, so fetch lexed() again after each edit. An
// empty span inserts: "5" at the value of "key=" gives "key=5".
void CfgText::replace_span(int number, CfgSpan span, const std::string& raw) {
    std::string text = line(number);
    text.replace(span.begin, span.size(), raw);
    replace(number, std::move(text));
}

// With "a\n", whose second line is empty, insert(2, "c") gives "a\nc\n" but insert(3, "c") gives
// "a\n\nc".
void CfgText::insert(int before, std::string raw) {
    size_t at = static_cast<size_t>(before - 1);
    CfgLine lexed = lex_cfg_line(raw);
    Line line{std::move(raw), line_end(), lexed};
    if (at == lines_.size()) {
        // After the last line: that one gets a line end, the new one keeps
        // the file's way of ending (with or without a line end).
        line.end = lines_.back().end;
        lines_.back().end = line_end();
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void CfgText::erase(int number) {
    size_t at = static_cast<size_t>(number - 1);
    if (lines_.size() == 1) {
        // The only line is emptied, not removed, since insert relies on lines_.back().
        lines_[0] = {"", "", CfgLine()};
        return;
    }
    // The last line goes with the line end before it, so the file still ends as it did.
    if (at + 1 == lines_.size()) lines_[at - 1].end = lines_[at].end;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace gh
