/*
 * Both parsers leave the conversion to the C library and add checks around it, and they write
 * *value only on success. The printer scales the value to a whole number and builds the digits
 * from integer arithmetic.
 */
#include "base/numbers.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "base/json.h"

namespace gh {

bool parse_integer(const std::string& text, long long* value) {
    size_t start = text.empty() ? 0 : (text[0] == '-' || text[0] == '+') ? 1 : 0;
    bool hex = text.size() > start + 1 && text[start] == '0' && (text[start + 1] == 'x' || text[start + 1] == 'X');
    size_t digits = start + (hex ? 2 : 0);
    if (digits >= text.size()) return false;
    for (size_t i = digits; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!(hex ? std::isxdigit(c) : std::isdigit(c))) return false;
    }
    errno = 0;
    char* end = nullptr;
    // The base is given outright: base 0 would read "010" as octal eight.
    long long v = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0') return false;
    *value = v;
    return true;
}

bool parse_number(const std::string& text, double* value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // ERANGE comes for underflow too. A tiny "1e-400" passes as about zero; only an overflow is
    // refused.
    if (errno == ERANGE && (v > 1 || v < -1)) return false;
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

std::string fixed(double v, int decimals) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    double scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    double r = std::round(v * scale);
    bool negative = r < 0;
    if (negative) r = -r;
    // Past about 9e15 a double no longer holds every whole number, so the digits would be false
    // precision.
    if (r > 9e15) return format_double(v);
    long long whole = static_cast<long long>(r);
    long long s = static_cast<long long>(scale);
    std::string text = std::to_string(whole / s);
    if (decimals > 0) {
        // 1.05 at two places is 105: whole part 1, remainder 5, padded to "05".
        std::string frac = std::to_string(whole % s);
        while (frac.size() < static_cast<size_t>(decimals)) frac.insert(frac.begin(), '0');
        text += '.';
        text += frac;
    }
    return (negative && whole != 0 ? "-" : "") + text;
}

}  // namespace gh
