/*
 * Builds ordered JSON values, prints them as text that depends only on the value, and scans
 * incoming JSON text for trouble before a parser sees it. Printing runs recursively from dump
 * through dump_to, which sends finite doubles to format_double and strings to json_quote. Arrays
 * and objects live in separate vectors, and the kind tag decides which one is printed. Both push
 * and set change that tag, so a default-constructed null becomes a container on first use.
 */
#include "base/json.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string_view>

#include <fmt/format.h>

#include "base/numbers.h"
#include "base/quote.h"

namespace gh {

// Takes apart the digits and exponent that fmt gives, then builds both layouts and keeps the
// shorter. For 100000, digits is "1" and point is 6: "100000" has six characters and "1e+05" five,
// so the exponent form wins. For 0.001, point is -2 and both forms have five characters, so the
// plain one stays.
std::string format_double(double v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    // The shortest digits that read back as v, from fmt on every platform (not
    // every C++ library formats doubles with to_chars), laid out as to_chars
    // lays them out: plain or with an exponent, whichever is shorter, plain on
    // a tie; an exponent of at least two digits ("1e+05", "1e-07").
    char buffer[64];
    // format_to_n writes no terminating zero, so the returned end pointer is what bounds the text.
    const char* end = fmt::format_to_n(buffer, sizeof buffer, "{}", v).out;
    std::string_view text(buffer, static_cast<size_t>(end - buffer));
    std::string sign;
    if (!text.empty() && text.front() == '-') {
        sign = "-";
        text.remove_prefix(1);
    }
    int exponent = 0;
    if (size_t e = text.find('e'); e != std::string_view::npos) {
        exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
        text = text.substr(0, e);
    }
    // digits: d1 d2 ... dn, v = 0.d1d2...dn * 10^point.
    std::string digits;
    int point = static_cast<int>(text.find('.') == std::string_view::npos ? text.size() : text.find('.'));
    for (char c : text)
        if (c != '.') digits += c;
    // Each leading zero dropped moves the point left by one: "0.001" starts as digits "0001" with
    // point 1 and ends as "1" with point -2. Trailing zeros go without touching point, since they
    // add nothing after 0.d1d2.
    size_t lead = digits.find_first_not_of('0');
    // Only zero has no other digit; the sign is kept, so negative zero prints as "-0".
    if (lead == std::string::npos) return sign + "0";
    digits.erase(0, lead);
    point -= static_cast<int>(lead);
    digits.erase(digits.find_last_not_of('0') + 1);
    point += exponent;
    const int count = static_cast<int>(digits.size());

    std::string plain;
    if (point <= 0)
        plain = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    else if (point >= count)
        // A whole number is written with its exact digits, as to_chars does
        // (past 2^53 they are not the shortest digits padded with zeros).
        plain = fmt::format("{:.0f}", std::fabs(v));
    else
        plain = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
    // Scientific form has one digit before the point where 0.d1d2 has none, hence one power less.
    const int power = point - 1;
    std::string scientific = digits.substr(0, 1);
    if (count > 1) scientific += "." + digits.substr(1);
    const int magnitude = power < 0 ? -power : power;
    scientific += power < 0 ? "e-" : "e+";
    if (magnitude < 10) scientific += '0';
    scientific += std::to_string(magnitude);
    return sign + (plain.size() <= scientific.size() ? plain : scientific);
}

// A single pass over the characters, not a parse: a string becomes the key once a colon follows
// it. The key holds until the next colon, so in {"x": [1, 1e400]} the bad element is reported
// under 'x'.
std::string json_text_problem(const std::string& text, int max_depth) {
    int depth = 0;
    std::string last_string, key;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const size_t start = ++i;
            while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
            // A backslash as the last character carries i one past the end, so the length is
            // clamped. Escapes stay undecoded in last_string.
            last_string = text.substr(start, std::min(i, text.size()) - start);
        } else if (c == '{' || c == '[') {
            if (++depth > max_depth) return "nested deeper than " + std::to_string(max_depth) + " levels";
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ':') {
            key = last_string;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i;
            auto in_number = [](char d) {
                return (d >= '0' && d <= '9') || d == '+' || d == '-' || d == '.' || d == 'e' || d == 'E';
            };
            while (end < text.size() && in_number(text[end])) ++end;
            const std::string number = text.substr(i, end - i);
            double v = 0;
            // Only what reads as a number but is beyond a double; the parser names the rest.
            if (!parse_number(number, &v) && std::isinf(std::strtod(number.c_str(), nullptr)))
                return (key.empty() ? std::string() : "'" + clipped(key) + "' ") + "is not a number: " +
                       clipped(number);
            // The loop's own ++i then lands on the first character after the number.
            i = end - 1;
        }
    }
    return "";
}

std::string json_quote(const std::string& s) {
    std::string out = "\"";
    // Unsigned, so that bytes from 0x80 up are not taken for control characters; UTF-8 sequences
    // pass through unchanged.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// The digits argument is a minimum width filled with zeros: hex(10, 4) gives "0x000A", and longer
// values are not cut to it.
Json Json::hex(uint64_t v, int digits) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%0*llX", digits, static_cast<unsigned long long>(v));
    return Json(std::string(buffer));
}

// The returned reference lasts only until a later push makes the vector reallocate.
Json& Json::push(Json value) {
    kind_ = Kind::Array;
    items_.push_back(std::move(value));
    return items_.back();
}

// Replacing an existing key keeps its place in the output. The search is linear, and a later
// insertion can invalidate the returned reference.
Json& Json::set(const std::string& key, Json value) {
    kind_ = Kind::Object;
    for (auto& member : members_)
        if (member.first == key) return member.second = std::move(value);
    members_.emplace_back(key, std::move(value));
    return members_.back().second;
}

const Json* Json::find(const std::string& key) const {
    for (const auto& member : members_)
        if (member.first == key) return &member.second;
    return nullptr;
}

std::string Json::dump(int indent) const {
    std::string out;
    dump_to(out, indent, 0);
    return out;
}

void Json::dump_to(std::string& out, int indent, int depth) const {
    auto newline = [&](int d) {
        if (indent < 0) return;
        out += '\n';
        out.append(static_cast<size_t>(indent * d), ' ');
    };
    switch (kind_) {
        case Kind::Null: out += "null"; break;
        case Kind::Bool: out += int_ ? "true" : "false"; break;
        case Kind::Int: out += std::to_string(int_); break;
        case Kind::Double:
            // JSON has no NaN or infinity: those print as strings.
            if (std::isfinite(double_)) out += format_double(double_);
            else out += json_quote(format_double(double_));
            break;
        case Kind::String: out += json_quote(string_); break;
        case Kind::Array: {
            if (items_.empty()) { out += "[]"; break; }
            // An empty nested array or object also counts as non-scalar and puts the items on
            // separate lines.
            bool flat = true;  // arrays of scalars stay on one line
            for (const Json& item : items_)
                if (item.kind_ == Kind::Array || item.kind_ == Kind::Object) flat = false;
            out += '[';
            for (size_t i = 0; i < items_.size(); ++i) {
                // The space is added only where no line break follows the comma.
                if (i) out += flat || indent < 0 ? ", " : ",";
                if (!flat) newline(depth + 1);
                items_[i].dump_to(out, indent, depth + 1);
            }
            if (!flat) newline(depth);
            out += ']';
            break;
        }
        case Kind::Object: {
            if (members_.empty()) { out += "{}"; break; }
            out += '{';
            for (size_t i = 0; i < members_.size(); ++i) {
                if (i) out += indent < 0 ? ", " : ",";
                newline(depth + 1);
                out += json_quote(members_[i].first);
                out += ": ";
                members_[i].second.dump_to(out, indent, depth + 1);
            }
            newline(depth);
            out += '}';
            break;
        }
    }
}

}  // namespace gh
