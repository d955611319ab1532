/*
 * Reads and writes flights as CSV tables. FlightReplay::open() runs through the file once with
 * Reader, lets parse_row() check the rows, and leaves behind the column map and a thinned index of
 * file places. After that apply() slides a window of two rows, before_ and after_, over the file
 * to the current time and pins the values with SimState::hold(). seek() merely moves position_;
 * the next apply() notices that time went back and restarts from an indexed place. FlightWriter
 * goes the other way and needs its calls in order: open(), set_columns(), row(), finish().
 */
#include "scenario/flight.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "base/json.h"
#include "base/name_match.h"
#include "base/numbers.h"
#include "describe/host_numbers.h"
#include "panel/gauge_uses.h"

namespace gh {
namespace {

const char* const kTimeColumn = "time";

std::string trimmed(const std::string& s, size_t begin, size_t end) {
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t')) ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
    return s.substr(begin, end - begin);
}

// The fields of a line, split at every comma, spaces around each trimmed.
void split_fields(const std::string& line, std::vector<std::string>* fields) {
    fields->clear();
    size_t begin = 0;
    for (;;) {
        size_t comma = line.find(',', begin);
        size_t end = comma == std::string::npos ? line.size() : comma;
        fields->push_back(trimmed(line, begin, end));
        if (comma == std::string::npos) break;
        begin = comma + 1;
    }
}

bool blank(const std::string& line) {
    for (char c : line)
        if (c != ' ' && c != '\t') return false;
    return true;
}

std::vector<std::string> variable_names() {
    std::vector<std::string> names = {kTimeColumn};
    for (const HostVariable& v : host_variables()) names.push_back(v.name);
    return names;
}

}  // namespace

int64_t flight_updates(double seconds) {
    // Written as a negation so that NaN, which fails the comparison, also gives 0, like zero and
    // negative times.
    if (!(seconds > 0)) return 0;
    double updates = std::round(seconds * kUpdatesPerSecond);
    // 9e15 lies below 2^53, where a double still holds whole numbers exactly, and well inside
    // int64_t, so the cast cannot overflow; an infinite time ends at the cap too.
    return updates < 9e15 ? static_cast<int64_t>(updates) : int64_t(9e15);
}

double flight_seconds(int64_t updates) { return static_cast<double>(updates) / kUpdatesPerSecond; }

// Lines of a file, read in chunks, each with the offset where it starts.
class FlightReplay::Reader {
  public:
    ~Reader() { close(); }
    // Only a regular file: a FIFO would wait for a writer, a device never end.
    bool open(const std::string& path, std::string* error) {
        close();
        file_ = open_regular_file(path, error);
        return file_ != nullptr;
    }
    void close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }
    // `line` is the count of lines before `offset`, so the line that next() returns first is
    // numbered line + 1. Emptying the buffer makes next() read anew from the offset.
    bool seek(uint64_t offset, int line) {
        if (!file_) return false;
        bool ok = seek_file(file_, offset);
        start_ = offset;
        used_ = size_ = 0;
        line_ = line;
        return ok;
    }
    // The next line without its line end; false at the end of the file.
    // *too_long when the line is longer than kMaxFlightLineBytes (the rest
    // of it is passed over).
    bool next(std::string* line, uint64_t* offset, bool* too_long) {
        line->clear();
        *too_long = false;
        *offset = start_ + used_;
        bool any = false;
        for (;;) {
            if (used_ == size_) {
                if (!file_) return any;
                // The new chunk begins where the old one ended, so start_ + used_ is the same
                // before and after a refill: 0 + 65536 becomes 65536 + 0.
                start_ += size_;
                used_ = 0;
                size_ = std::fread(buffer_, 1, sizeof buffer_, file_);
                if (size_ == 0) {
                    if (!any) return false;
                    ++line_;  // a last line without its line end
                    if (!line->empty() && line->back() == '\r') line->pop_back();
                    return true;
                }
            }
            any = true;
            const char* from = buffer_ + used_;
            const void* newline = std::memchr(from, '\n', size_ - used_);
            // Up to the newline if the chunk has one, otherwise the rest of the chunk. A piece
            // that would pass the limit is dropped, which bounds the memory but leaves *line
            // incomplete, so callers look at *too_long before the text.
            size_t take = newline ? static_cast<size_t>(static_cast<const char*>(newline) - from) : size_ - used_;
            if (line->size() + take <= kMaxFlightLineBytes)
                line->append(from, take);
            else
                *too_long = true;
            used_ += take;
            if (newline) {
                ++used_;
                ++line_;
                // For files with CRLF line ends: without this the last field would carry the '\r',
                // which trimmed() does not remove.
                if (!line->empty() && line->back() == '\r') line->pop_back();
                return true;
            }
        }
    }
    int line() const { return line_; }  // of the line returned last
    size_t memory_bytes() const { return sizeof buffer_; }

  private:
    std::FILE* file_ = nullptr;
    char buffer_[65536];
    uint64_t start_ = 0;  // the file offset of buffer_[0]
    size_t used_ = 0, size_ = 0;
    int line_ = 0;
};

FlightReplay::FlightReplay() = default;
FlightReplay::~FlightReplay() = default;

bool FlightReplay::drives(int token) const { return std::find(tokens_.begin(), tokens_.end(), token) != tokens_.end(); }

// Checks one line against the header and fills *row from it. open() and next_row() share it, so
// that a row left out at the check is refused again, by the same rules, during the replay. On
// Error the row may be half filled.
FlightReplay::Parsed FlightReplay::parse_row(const std::string& line, double last_time, Row* row,
                                             std::string* what) const {
    std::vector<std::string> fields;
    split_fields(line, &fields);
    if (fields.size() != fields_) {
        *what = std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") + " where the header has " +
                std::to_string(fields_);
        return Parsed::Error;
    }
    row->values.assign(tokens_.size(), 0.0);
    for (size_t f = 0; f < fields.size(); ++f) {
        int column = column_of_field_[f];
        if (column == -2) continue;
        double v = 0;
        bool ok = parse_number(fields[f], &v);
        if (column == -1) {
            // NaN has to be stopped here: it compares false with any number, so the check for time
            // running backwards would let it through.
            if (!ok || !std::isfinite(v)) {
                *what = "time '" + fields[f] + "' is not a finite number of seconds";
                return Parsed::Error;
            }
            // Equal times pass. The first row of the check has no time to be compared with; during
            // the replay row_count_ is already above 0 and last_time is read_time_.
            if (row_count_ > 0 && v < last_time) {
                *what = "time " + fields[f] + " goes backwards (the row before is at " + format_double(last_time) + ")";
                return Parsed::Error;
            }
            row->time = v;
        } else {
            if (!ok) {
                *what = "'" + fields[f] + "' in column " + flight_column_name(tokens_[static_cast<size_t>(column)]) +
                        " is not a number";
                return Parsed::Error;
            }
            row->values[static_cast<size_t>(column)] = v;
        }
    }
    row->valid = true;
    return Parsed::Row;
}

bool FlightReplay::open(const std::string& path, const FlightOptions& options, Diagnostic* problem) {
    path_ = path;
    options_ = options;
    tokens_.clear();
    column_of_field_.clear();
    warnings_.clear();
    index_.clear();
    index_stride_ = 1;
    row_count_ = 0;
    position_ = 0;
    reader_ = std::make_unique<Reader>();
    DiagnosticSink sink;
    auto fail = [&](int line, const std::string& what) {
        *problem = {Diagnostic::Severity::Error, path_, line, what};
        reader_.reset();
        return false;
    };
    auto warn = [&](int line, const std::string& what) {
        if (sink.full())
            sink.drop();
        else
            sink.add({Diagnostic::Severity::Warning, path_, line, what + "; left out"});
    };
    if (std::string why; !reader_->open(path_, &why)) {
        // "PATH: not a regular file": the diagnostic names the file itself.
        const std::string named = path_ + ": ";
        return fail(0, why.compare(0, named.size(), named) == 0 ? why.substr(named.size()) : why);
    }

    // The header: the first line that is not blank.
    std::string line;
    uint64_t offset = 0;
    bool too_long = false;
    bool header = false;
    while (reader_->next(&line, &offset, &too_long)) {
        if (too_long) return fail(reader_->line(), "a line longer than " + std::to_string(kMaxFlightLineBytes) + " bytes");
        if (blank(line)) continue;
        header = true;
        break;
    }
    if (!header) return fail(0, "empty: a flight starts with a header row (time and variable names)");
    const int header_line = reader_->line();
    std::vector<std::string> names;
    split_fields(line, &names);
    if (!names.empty() && names[0].rfind("\xEF\xBB\xBF", 0) == 0) names[0].erase(0, 3);  // a UTF-8 byte order mark
    fields_ = names.size();
    bool has_time = false;
    // Gives every field its column. Read leniently, the header
    // time,throttle_lever,nosuch,egt_rankine (nosuch being unknown) gives column_of_field_ {-1, 0,
    // -2, 1} and two tokens.
    for (const std::string& name : names) {
        if (name == kTimeColumn) {
            if (has_time) return fail(header_line, "the column 'time' appears twice");
            has_time = true;
            column_of_field_.push_back(-1);
            continue;
        }
        int token = 0;
        if (!parse_token(name, &token) || token <= 0) {
            std::vector<std::string> near = nearest_names(name, variable_names());
            std::string what = "unknown column '" + name + "'" +
                                (near.empty() ? std::string(" (a variable's name or token; gaugehost vars lists them)")
                                              : " (did you mean " + names_list(near) + "?)");
            if (!options_.lenient) return fail(header_line, what);
            warn(header_line, what);
            column_of_field_.push_back(-2);
            continue;
        }
        if (drives(token)) {
            std::string what = "the column '" + name + "' names " + flight_column_name(token) + " a second time";
            if (!options_.lenient) return fail(header_line, what);
            warn(header_line, what);
            column_of_field_.push_back(-2);
            continue;
        }
        column_of_field_.push_back(static_cast<int>(tokens_.size()));
        tokens_.push_back(token);
    }
    if (!has_time) return fail(header_line, "the header has no column 'time' (seconds)");

    // Every row, checked once; every index_stride_-th kept as a place to seek back to.
    Row row;
    double last = 0;
    while (reader_->next(&line, &offset, &too_long)) {
        const int at = reader_->line();
        std::string what;
        Parsed parsed = Parsed::Skip;
        if (too_long)
            what = "a line longer than " + std::to_string(kMaxFlightLineBytes) + " bytes";
        else if (!blank(line))
            parsed = parse_row(line, last, &row, &what);
        if (!what.empty()) {
            if (!options_.lenient) return fail(at, what);
            warn(at, what);
            continue;
        }
        if (parsed != Parsed::Row) continue;
        if (row_count_ == 0) first_time_ = row.time;
        last = last_time_ = row.time;
        if (row_count_ % index_stride_ == 0) {
            // When rows 0 to 1023 have filled the 1024 places at stride 1, row 1024 finds the
            // index full: the places of rows 0, 2, ... 1022 stay, the stride becomes 2, and row
            // 1024, a multiple of it, is added as the 513th. Entry 0 survives, so index_.front()
            // stays the first row.
            if (index_.size() == kFlightIndexEntries) {
                // Full: keep every other place, twice as far apart.
                size_t kept = 0;
                for (size_t i = 0; i < index_.size(); i += 2) index_[kept++] = index_[i];
                index_.resize(kept);
                index_stride_ *= 2;
            }
            if (row_count_ % index_stride_ == 0) index_.push_back({row.time, offset, at - 1});
        }
        ++row_count_;
    }
    sink.finish(path_);
    warnings_ = sink.take();
    if (row_count_ == 0) return fail(0, "no rows after the header");
    restart_at(index_.front());
    return true;
}

// Leaves row->valid false when the file ends, which apply() takes to mean that no later row
// exists. read_time_ moves on with good rows only, as `last` did in open().
bool FlightReplay::next_row(Row* row) {
    row->valid = false;
    std::string line, what;
    uint64_t offset = 0;
    bool too_long = false;
    while (reader_ && reader_->next(&line, &offset, &too_long)) {
        if (too_long || blank(line)) continue;
        // The rows were checked at open: one that does not read now is one
        // that lenient reading left out.
        if (parse_row(line, read_time_, row, &what) == Parsed::Row) {
            read_time_ = row->time;
            return true;
        }
    }
    return false;
}

// Puts the window on a place of the index. The path must still lead to the file that was checked,
// since places are byte offsets into it.
void FlightReplay::restart_at(const Place& place) {
    std::string ignored;  // opened before: a failure now reads as the end of the flight
    reader_->open(path_, &ignored);
    reader_->seek(place.offset, place.line);
    // Without this, read_time_ would still be the later time reached before, and parse_row() would
    // refuse the earlier rows as going backwards.
    read_time_ = place.time;
    next_row(&before_);
    next_row(&after_);
}

double FlightReplay::time() const { return first_time_ + flight_seconds(position_); }

void FlightReplay::seek(int64_t updates) { position_ = updates < 0 ? 0 : updates; }

void FlightReplay::apply(SimState& sim) {
    if (!reader_ || row_count_ == 0) return;
    const double t = time();
    if (before_.valid && t < before_.time && before_.time > first_time_) {
        // Back: from the last place at or before t.
        const Place* from = &index_.front();
        // Times in the index never fall, so the last match is the nearest: with places at 0, 8 and
        // 16 s and t = 10, the restart is at 8, and the loop below reads on from there.
        for (const Place& p : index_)
            if (p.time <= t) from = &p;
        restart_at(*from);
    }
    // `<=` lets the last of several rows with one time win. The swap hands the old row's vector to
    // next_row() for reuse, and at the end of the file before_ keeps the last row.
    while (after_.valid && after_.time <= t) {
        std::swap(before_, after_);
        next_row(&after_);
    }
    if (!before_.valid) return;
    // With a row at 0 s holding 8192 and one at 0.5 s holding 16383, t = 0.25 gives a share of 0.5
    // and the value 12287.5.
    const bool between = options_.interpolate && after_.valid && t > before_.time && after_.time > before_.time;
    const double share = between ? (t - before_.time) / (after_.time - before_.time) : 0;
    for (size_t c = 0; c < tokens_.size(); ++c) {
        double a = before_.values[c];
        // Without interpolation `a` is taken as it is: a + (b - a) * 0 would turn an infinite
        // value into NaN.
        double v = between ? a + (after_.values[c] - a) * share : a;
        sim.hold(tokens_[c], v);
    }
}

// Counts first, so the first call after open() pins update 1; the values at position 0 need an
// apply() of their own.
void FlightReplay::drive(SimState& sim) {
    ++position_;
    apply(sim);
}

size_t FlightReplay::memory_bytes() const {
    return sizeof *this + (reader_ ? reader_->memory_bytes() : 0) + index_.capacity() * sizeof(Place) +
           (before_.values.capacity() + after_.values.capacity()) * sizeof(double) +
           tokens_.capacity() * sizeof(int) + column_of_field_.capacity() * sizeof(int);
}

std::vector<int> trace_tokens(const Panel& panel) {
    std::vector<int> tokens;
    for (const HostVariable& v : host_variables()) tokens.push_back(v.token);
    // Tokens without a host variable, each once. Sorting them makes the column order independent
    // of the order in which the gauges are placed.
    std::vector<int> unknown;
    for (const auto& g : panel.instances())
        for (int token : gauge_uses(*g->header).variables)
            if (!find_variable(token) && std::find(unknown.begin(), unknown.end(), token) == unknown.end())
                unknown.push_back(token);
    std::sort(unknown.begin(), unknown.end());
    tokens.insert(tokens.end(), unknown.begin(), unknown.end());
    return tokens;
}

std::string flight_column_name(int token) {
    const HostVariable* v = find_variable(token);
    return v ? v->name : std::to_string(token);
}

bool FlightWriter::open(const std::string& path, int every, std::string* error) {
    path_ = path;
    // At least 1, because row() takes the remainder by it.
    every_ = every < 1 ? 1 : every;
    rows_ = 0;
    has_columns_ = false;
    return file_.open(path, error);
}

// Writes the header line at once, so it has to run before the first row(). Neither method returns
// a result; finish() does.
void FlightWriter::set_columns(std::vector<int> tokens) {
    tokens_ = std::move(tokens);
    has_columns_ = true;
    std::string header = kTimeColumn;
    for (int token : tokens_) header += "," + flight_column_name(token);
    header += "\n";
    file_.write(header);
}

void FlightWriter::row(const SimSource& sim, uint64_t updates) {
    // Update 0 is a multiple too: called for each update with every = 3, this writes rows for 0,
    // 3, 6 and so on.
    if (updates % static_cast<uint64_t>(every_) != 0) return;
    line_ = format_double(flight_seconds(static_cast<int64_t>(updates)));
    for (int token : tokens_) {
        line_ += ',';
        line_ += format_double(sim.get(token));
    }
    line_ += '\n';
    file_.write(line_);
    ++rows_;
}

bool FlightWriter::finish(std::string* error) { return file_.commit(error); }

}  // namespace gh
