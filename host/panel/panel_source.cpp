#include "panel/panel_source.h"

#include "base/text_encoding.h"

namespace gh {

PanelSource::PanelSource(const std::string& bytes) {
    std::string rest = bytes;
    const std::string mark = kUtf8ByteOrderMark;
    if (rest.compare(0, mark.size(), mark) == 0) {
        byte_order_mark_ = true;
        rest.erase(0, mark.size());
    }
    windows1252_ = !valid_utf8(rest);
    // The reader breaks lines at LF alone; a CR before it belongs to the line end.
    size_t crlf = 0, lf = 0, start = 0;
    for (;;) {
        size_t at = rest.find('\n', start);
        if (at == std::string::npos) {
            lines_.push_back({rest.substr(start), ""});
            break;
        }
        bool cr = at > start && rest[at - 1] == '\r';
        lines_.push_back({rest.substr(start, at - start - (cr ? 1 : 0)), cr ? "\r\n" : "\n"});
        (cr ? crlf : lf) += 1;
        start = at + 1;
    }
    crlf_ = lf <= crlf;
}

const std::string& PanelSource::line_end() const {
    static const std::string kCrLf = "\r\n", kLf = "\n";
    return crlf_ ? kCrLf : kLf;
}

std::string PanelSource::bytes() const {
    std::string out = byte_order_mark_ ? kUtf8ByteOrderMark : "";
    for (const Line& l : lines_) out += l.text + l.end;
    return out;
}

std::string PanelSource::text(int number) const {
    return windows1252_ ? windows1252_to_utf8(line(number)) : line(number);
}

bool PanelSource::encode(const std::string& utf8, std::string* raw, std::string* error) const {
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

void PanelSource::replace(int number, std::string raw) { lines_[static_cast<size_t>(number - 1)].text = std::move(raw); }

void PanelSource::insert(int before, std::string raw) {
    size_t at = static_cast<size_t>(before - 1);
    Line line{std::move(raw), line_end()};
    if (at == lines_.size()) {
        // After the last line: that one gets a line end, the new one keeps
        // the file's way of ending (with or without a line end).
        line.end = lines_.back().end;
        lines_.back().end = line_end();
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void PanelSource::erase(int number) {
    size_t at = static_cast<size_t>(number - 1);
    if (lines_.size() == 1) {
        lines_[0] = {"", ""};
        return;
    }
    // The last line goes with the line end before it, so the file still ends as it did.
    if (at + 1 == lines_.size()) lines_[at - 1].end = lines_[at].end;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace gh
