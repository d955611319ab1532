// A small ordered JSON value with a deterministic printer: the same value
// prints the same bytes on every platform (numbers in shortest round-trip form).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gh {

class Json {
  public:
    enum class Kind { Null, Bool, Int, Double, String, Array, Object };

    Json() = default;
    Json(std::nullptr_t) {}
    Json(bool b) : kind_(Kind::Bool), int_(b) {}
    Json(int v) : kind_(Kind::Int), int_(v) {}
    Json(unsigned v) : kind_(Kind::Int), int_(v) {}
    Json(long v) : kind_(Kind::Int), int_(v) {}
    Json(unsigned long v) : kind_(Kind::Int), int_(static_cast<int64_t>(v)) {}
    Json(long long v) : kind_(Kind::Int), int_(v) {}
    Json(unsigned long long v) : kind_(Kind::Int), int_(static_cast<int64_t>(v)) {}
    Json(double v) : kind_(Kind::Double), double_(v) {}
    Json(const char* s) : kind_(s ? Kind::String : Kind::Null), string_(s ? s : "") {}
    Json(std::string s) : kind_(Kind::String), string_(std::move(s)) {}

    static Json array() { Json j; j.kind_ = Kind::Array; return j; }
    static Json object() { Json j; j.kind_ = Kind::Object; return j; }
    static Json hex(uint64_t v, int digits = 0);  // a string "0x..."

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }

    // Arrays.
    Json& push(Json value);
    size_t size() const { return kind_ == Kind::Array ? items_.size() : members_.size(); }
    const Json& operator[](size_t i) const { return items_[i]; }
    // Objects: set keeps the order of first insertion.
    Json& set(const std::string& key, Json value);
    const Json* find(const std::string& key) const;
    const std::vector<std::pair<std::string, Json>>& members() const { return members_; }
    const std::vector<Json>& items() const { return items_; }

    int64_t as_int() const { return kind_ == Kind::Double ? static_cast<int64_t>(double_) : int_; }
    double as_double() const { return kind_ == Kind::Double ? double_ : static_cast<double>(int_); }
    const std::string& as_string() const { return string_; }
    bool as_bool() const { return int_ != 0; }

    // indent < 0: one line.
    std::string dump(int indent = 2) const;

  private:
    void dump_to(std::string& out, int indent, int depth) const;

    Kind kind_ = Kind::Null;
    int64_t int_ = 0;
    double double_ = 0;
    std::string string_;
    std::vector<Json> items_;
    std::vector<std::pair<std::string, Json>> members_;
};

// Shortest text that reads back as the same double ("0.1", "1e+300", "nan", "inf").
std::string format_double(double v);
std::string json_quote(const std::string& s);

// What makes a JSON text unfit to parse, found before a parser sees it:
// nesting deeper than max_depth, or a number that no double holds ("1e400"),
// named with the field it stands in ("'x' is not a number: 1e400"). "" when
// neither; text that is not JSON at all is left to the parser to say.
inline constexpr int kMaxJsonDepth = 64;
std::string json_text_problem(const std::string& text, int max_depth = kMaxJsonDepth);

}  // namespace gh
