#include "format/cfg_text.h"

#include "base/text_encoding.h"

namespace gh {

namespace {
const std::string kCrLf = "\r\n", kLf = "\n", kNoEnd;
}  // namespace

CfgText::CfgText(const std::string& bytes) {
    std::string_view rest = bytes;
    const std::string_view mark = kUtf8ByteOrderMark;
    if (rest.substr(0, mark.size()) == mark) {
        byte_order_mark_ = true;
        rest.remove_prefix(mark.size());
    }
    windows1252_ = !valid_utf8(std::string(rest));
    // Lines break at LF alone; a CR before it belongs to the line end.
    size_t crlf = 0, lf = 0, start = 0;
    for (;;) {
        size_t at = rest.find('\n', start);
        if (at == std::string_view::npos) {
            std::string_view text = rest.substr(start);
            lines_.push_back({std::string(text), kNoEnd, lex_cfg_line(text)});
            break;
        }
        bool cr = at > start && rest[at - 1] == '\r';
        std::string_view text = rest.substr(start, at - start - (cr ? 1 : 0));
        lines_.push_back({std::string(text), cr ? kCrLf : kLf, lex_cfg_line(text)});
        (cr ? crlf : lf) += 1;
        start = at + 1;
    }
    crlf_ = lf <= crlf;
}

const std::string& CfgText::line_end() const { return crlf_ ? kCrLf : kLf; }

std::string CfgText::bytes() const {
    std::string out = byte_order_mark_ ? kUtf8ByteOrderMark : "";
    for (const Line& l : lines_) out += l.text + l.end;
    return out;
}

std::string CfgText::utf8(int number, CfgSpan span) const {
    std::string raw(span.of(line(number)));
    return windows1252_ ? windows1252_to_utf8(raw) : raw;
}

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

void CfgText::replace_span(int number, CfgSpan span, const std::string& raw) {
    std::string text = line(number);
    text.replace(span.begin, span.size(), raw);
    replace(number, std::move(text));
}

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
        lines_[0] = {"", "", CfgLine()};
        return;
    }
    // The last line goes with the line end before it, so the file still ends as it did.
    if (at + 1 == lines_.size()) lines_[at - 1].end = lines_[at].end;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace gh
