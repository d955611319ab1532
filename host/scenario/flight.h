// Flights as tables: a CSV file whose header row names its columns, `time`
// in seconds and host variables by name or token (as `gaugehost vars` lists
// them), with one row of numbers per moment of the flight.
//
//   time,throttle_lever,mixture_lever,egt_rankine
//   0,8192,12288,1789.67
//   0.5,16383,12288,1790.2
//
// Writing (FlightWriter): `trace` writes the host's variables as the updates
// go by, a row every K updates, the time of update k being k / kUpdatesPerSecond s.
//
// Replaying (FlightReplay), a sim driver: every column drives its variable,
// pinned as `set` pins it, while the aircraft model drives the rest.
// - The flight starts at its first row's time; update k of the replay stands
//   at first + k / kUpdatesPerSecond s, k counted from where the replay began (or was
//   moved to).
// - Held: a variable keeps the value of the last row at or before the time
//   (of rows with one time, the last). With interpolation it runs linearly
//   between that row and the next. Before the first row it has the first
//   row's value, after the last row the last row's: held at the ends.
// - A file is checked whole when it is opened: a header without `time`, a
//   column that names no variable or names one twice, a row with another
//   number of fields than the header, a time that is not a finite number or
//   goes backwards, a value that is not a number (nan and inf are numbers)
//   are errors "FILE:LINE: error: what". Lenient, each is a warning and
//   the row (or the column) is left out.
// - Bounded memory whatever the file's length: the file is read as the flight
//   plays, two rows at a time, and seeking back starts from the nearest of at
//   most kFlightIndexEntries places kept when the file was checked.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "os/files.h"
#include "panel/diagnostic.h"
#include "panel/panel.h"

namespace gh {

struct FlightOptions {
    bool interpolate = false;  // linear between rows, instead of held
    bool lenient = false;      // what is wrong is a warning, and that row or column is left out
};

// The longest line of a flight file read.
inline constexpr size_t kMaxFlightLineBytes = size_t(1) << 20;
// The most places of a file kept for seeking back.
inline constexpr size_t kFlightIndexEntries = 1024;

// Updates into a flight for a time in seconds from its start, and back.
int64_t flight_updates(double seconds);
double flight_seconds(int64_t updates);

class FlightReplay : public SimDriver {
  public:
    FlightReplay();
    ~FlightReplay() override;
    FlightReplay(const FlightReplay&) = delete;
    FlightReplay& operator=(const FlightReplay&) = delete;

    // Reads the file through once to check it. False with *problem (an
    // error: FILE:LINE: error: what) when it will not replay; what lenient
    // reading left out is in warnings().
    bool open(const std::string& path, const FlightOptions& options, Diagnostic* problem);
    const std::vector<Diagnostic>& warnings() const { return warnings_; }

    const std::string& path() const { return path_; }
    const FlightOptions& options() const { return options_; }
    // The variables the columns drive, in column order.
    const std::vector<int>& tokens() const { return tokens_; }
    bool drives(int token) const;
    uint64_t rows() const { return row_count_; }
    double last_time() const { return last_time_; }
    double duration() const { return last_time_ - first_time_; }

    // Where the replay stands: updates since the flight's first row.
    int64_t position() const { return position_; }
    double time() const;  // in the file's seconds
    // Moves to `updates` into the flight (0 or more); apply() pins the
    // values there.
    void seek(int64_t updates);
    // Pins every column's variable at its value for the current position.
    void apply(SimState& sim);
    // One update later, then apply().
    void drive(SimState& sim) override;

    // What the replay holds in memory, for the benchmarks.
    size_t memory_bytes() const;

  private:
    struct Row {
        bool valid = false;
        double time = 0;
        std::vector<double> values;
    };
    struct Place {
        double time;
        uint64_t offset;
        int line;
    };
    class Reader;
    enum class Parsed { Row, Skip, Error };
    Parsed parse_row(const std::string& line, double last_time, Row* row, std::string* what) const;
    bool next_row(Row* row);
    void restart_at(const Place& place);

    std::string path_;
    FlightOptions options_;
    std::vector<int> tokens_;
    std::vector<int> column_of_field_;  // per field: the column it fills, -1 the time, -2 left out
    size_t fields_ = 0;
    std::vector<Diagnostic> warnings_;
    uint64_t row_count_ = 0;
    double first_time_ = 0, last_time_ = 0;
    std::vector<Place> index_;
    uint64_t index_stride_ = 1;

    std::unique_ptr<Reader> reader_;
    double read_time_ = 0;  // the time of the last row read, for the check that time runs forward
    Row before_, after_;    // the last row at or before the time, and the one after it
    int64_t position_ = 0;
};

// The columns a trace of this panel writes: every variable of the host's
// table in its order, then the tokens that placed gauges read and the host
// gives no meaning.
std::vector<int> trace_tokens(const Panel& panel);
// A column's name: the variable's name, or its token.
std::string flight_column_name(int token);

// Writes a flight: the header, then a row every `every` updates.
class FlightWriter {
  public:
    bool open(const std::string& path, int every, std::string* error);
    // The columns after `time`, given once before the first row.
    void set_columns(std::vector<int> tokens);
    bool has_columns() const { return has_columns_; }
    // What the panel reads after `updates` updates: a row when it is a multiple of `every`.
    void row(const SimSource& sim, uint64_t updates);
    bool finish(std::string* error);
    uint64_t rows() const { return rows_; }
    const std::vector<int>& tokens() const { return tokens_; }
    const std::string& path() const { return path_; }

  private:
    FileWriter file_;
    std::string path_;
    std::vector<int> tokens_;
    int every_ = 1;
    bool has_columns_ = false;
    uint64_t rows_ = 0;
    std::string line_;
};

}  // namespace gh
