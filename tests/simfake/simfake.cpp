// simfake: a stand-in for a running simulator in the tests. It listens on a
// loopback port and speaks the server side of the simulator's client
// protocol (wire.h): it answers an open, takes data definitions and requests
// on the user's aircraft, sends the values at every frame or second in the
// units asked, replays a flight (the host's flight CSV) as those values,
// maps and records events by the simulator's names and performs them on its
// aircraft, sends the "1sec" heartbeat and answers what it does not know
// with the protocol's exceptions. A second loopback port takes one-line
// commands that make it misbehave on demand (see kHelp).
//
// Its aircraft is the host's own model (host/sim) behind the simulator's
// names and units from the host's mapping rows: a value a test sets on one
// side reads back through the mapping on the other.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/numbers.h"
#include "os/files.h"
#include "os/sockets.h"
#include "scenario/flight.h"
#include "sim/sim_state.h"
#include "wire.h"

namespace {

using namespace simfake;
using Clock = std::chrono::steady_clock;

// Printed by --help. The option names are read in parse_options and the commands in
// FakeSim::command, and nothing ties those to this text, so an option, a command or a default that
// changes there has to be changed here by hand.
constexpr const char* kHelp =
    "usage: simfake [options]\n"
    "A fake simulator for the tests: the server side of the simulator's client\n"
    "protocol on 127.0.0.1, its aircraft the host's model.\n"
    "\n"
    "  --port N               the port to listen on (default 0: any free port)\n"
    "  --port-file PATH       write the port taken there\n"
    "  --control-port-file PATH  write the control port there\n"
    "  --flight FLIGHT.csv    replay the flight (the host's flight format) as the values\n"
    "  --interpolate          run the flight's values linearly between its rows\n"
    "  --freeze               the aircraft model stands still (the clock runs)\n"
    "  --event-log PATH       every event the clients send, one line each: NAME VALUE\n"
    "  --rate HZ              frames a second of wall time (default 18, one host update each)\n"
    "  --max-protocol N       the newest protocol version answered (default 6; FSX SP2 is 4)\n"
    "  --title TEXT           the aircraft's TITLE\n"
    "  --app-name TEXT        the application name the open answers with\n"
    "  --on-open COMMAND      a control command run each time a client opens (on every link)\n"
    "  --timeout SECONDS      end after this long (default 300), so that none is left behind\n"
    "  --verbose              say on stderr what each client does\n"
    "\n"
    "Control commands, one a line on the control port (each answered 'ok ...' or\n"
    "'error: ...'):\n"
    "  status                 clients, the open ones and their protocol, frames run\n"
    "  events                 the events recorded, a line each, then 'end'\n"
    "  get NAME [UNIT]        a variable's value as the simulator has it\n"
    "  set NAME VALUE         a variable, in its unit, held there\n"
    "  drop                   close every client's link at once\n"
    "  mute | unmute          stop answering anything (reading on) | answer again\n"
    "  malformed KIND         send each open client a bad message: oversized, truncated\n"
    "                         (then the link closes), unknown, wrong-size, tiny\n"
    "  quit                   send each client the quit message and end\n";

// ---- bytes

void put_u32(std::string* out, uint32_t v) {
    // Lowest byte first, whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put_u64(std::string* out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put_f32(std::string* out, float v) {
    // The float's bits are copied into an integer with memcpy, as reading them through a cast
    // pointer would break the language's aliasing rules. The integer then goes out in the wire's
    // byte order.
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put_u32(out, bits);
}
void put_f64(std::string* out, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    put_u64(out, bits);
}
// A string in a fixed field: cut to leave room for its NUL, padded with NULs.
void put_fixed(std::string* out, const std::string& s, size_t bytes) {
    // `bytes` counts the NUL and has to be at least 1. With the default title and an 8-byte field,
    // 7 characters are kept: "Tarvo t" and a NUL.
    std::string field = s.substr(0, bytes - 1);
    field.resize(bytes, '\0');
    *out += field;
}
// A string of variable length: its NUL is part of it, and the whole is padded with NULs to a
// multiple of 4 bytes. "ab" takes 3 bytes and goes out as 4; "abcd" takes 5 and goes out as 8.
void put_stringv(std::string* out, const std::string& s) {
    std::string field = s + '\0';
    field.resize((field.size() + 3) / 4 * 4, '\0');
    *out += field;
}

// The inverse of put_u32. The caller has to know that 4 bytes stand at `at`, as the indexing
// checks nothing; handle() sees to it with its size tests before it reads a field.
uint32_t get_u32(const std::string& in, size_t at) {
    uint32_t v = 0;
    // The step through unsigned char matters where char is signed: a byte of 0x80 or more would
    // otherwise widen to a negative number and set the bits above it.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}
float get_f32(const std::string& in, size_t at) {
    uint32_t bits = get_u32(in, at);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
double get_f64(const std::string& in, size_t at) {
    // Two 32-bit halves, the low one first. The high half is widened before the shift, since
    // shifting a 32-bit value by 32 is undefined.
    uint64_t bits = get_u32(in, at) | static_cast<uint64_t>(get_u32(in, at + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
// The inverse of put_fixed. A field without a NUL is taken whole: find then gives npos, and substr
// up to npos keeps all of it.
std::string get_fixed(const std::string& in, size_t at, size_t bytes) {
    std::string s = in.substr(at, bytes);
    return s.substr(0, s.find('\0'));
}

// ASCII letters only, independent of the C locale. Variable and event names are compared in upper
// case, units and system events in lower case, so a client may write them in either.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A message from the server: the header, then the body.
std::string message(uint32_t protocol, Recv id, const std::string& body) {
    // The size field counts the header as well as the body, so a message without a body, such as
    // the quit message, has the size kServerHeaderBytes.
    std::string out;
    put_u32(&out, static_cast<uint32_t>(kServerHeaderBytes + body.size()));
    put_u32(&out, protocol);
    put_u32(&out, id);
    return out + body;
}

// ---- units: a value in a unit is reference * scale + offset of its dimension.

struct Unit {
    // find_unit lowers the name it is asked for but not this one, so an entry with a capital
    // letter would not be found.
    const char* name;  // lower case, as a client may write it
    // Units convert into each other only within one dimension. A data definition compares this
    // text with that of the variable's unit and refuses a unit of another dimension.
    const char* dimension;
    double scale, offset;
};
constexpr double kPsfPerMillibar = 2.088543423315013;
constexpr double kGallonsPerLiter = 0.26417205235814845;
constexpr double kPoundsPerKilogram = 2.2046226218487757;
constexpr double kDegreesPerRadian = 57.29577951308232;
// The full lever position 16383 is 100 percent, so one step is about 0.0061 percent.
constexpr double kPercentPerPosition16k = 100.0 / 16383;
constexpr double kBallPerPosition = 127;  // "position" runs -1 to 1, "position 128" -127 to 127
// Each dimension has one reference unit with scale 1 and offset 0: rankine, psf, gallons, pounds
// per hour, percent, position 128, degrees per second, seconds and so on. A new unit needs its
// scale and offset into that reference. Several spellings of one unit are rows of their own with
// the same numbers.
const Unit kUnits[] = {
    {"rankine", "temperature", 1, 0},
    {"fahrenheit", "temperature", 1, 459.67},
    {"celsius", "temperature", 1.8, 491.67},
    {"kelvin", "temperature", 1.8, 0},
    {"psf", "pressure", 1, 0},
    {"pounds per square foot", "pressure", 1, 0},
    {"psi", "pressure", 144, 0},
    {"pounds per square inch", "pressure", 144, 0},
    {"inhg", "pressure", 70.7262, 0},
    {"inches of mercury", "pressure", 70.7262, 0},
    {"millibars", "pressure", kPsfPerMillibar, 0},
    {"mbar", "pressure", kPsfPerMillibar, 0},
    {"hectopascals", "pressure", kPsfPerMillibar, 0},
    {"gallons", "volume", 1, 0},
    {"gallon", "volume", 1, 0},
    {"liters", "volume", kGallonsPerLiter, 0},
    {"liter", "volume", kGallonsPerLiter, 0},
    {"pounds per hour", "mass flow", 1, 0},
    {"kilograms per hour", "mass flow", kPoundsPerKilogram, 0},
    {"percent", "share", 1, 0},
    {"percent over 100", "share", 100, 0},
    {"position 16k", "share", kPercentPerPosition16k, 0},
    {"position 128", "deflection", 1, 0},
    {"position", "deflection", kBallPerPosition, 0},
    {"degrees per second", "turn rate", 1, 0},
    {"radians per second", "turn rate", kDegreesPerRadian, 0},
    {"bool", "bool", 1, 0},
    {"boolean", "bool", 1, 0},
    {"volts", "voltage", 1, 0},
    {"volt", "voltage", 1, 0},
    {"amperes", "current", 1, 0},
    {"ampere", "current", 1, 0},
    {"amps", "current", 1, 0},
    {"seconds", "time", 1, 0},
    {"second", "time", 1, 0},
    {"minutes", "time", 60, 0},
    {"hours", "time", 3600, 0},
};
// Returns a pointer into kUnits, which lives as long as the program, so a Datum or SimVariable may
// keep it. An unknown or empty name gives nullptr.
const Unit* find_unit(const std::string& name) {
    const std::string key = lower(name);
    for (const Unit& u : kUnits)
        if (key == u.name) return &u;
    return nullptr;
}
double convert(double value, const Unit& from, const Unit& to) {
    // Goes through the reference unit of the dimension: into it with `from`, out of it with `to`.
    // 15 celsius to fahrenheit is (15 * 1.8 + 491.67 - 459.67) / 1 = 59. Both units must be of one
    // dimension, which is not tested here.
    return (value * from.scale + from.offset - to.offset) / to.scale;
}

// ---- the simulator's variables

constexpr const char* kTitle = "TITLE";
// Handled by name in sim_value and set_sim_value, because the host keeps the time of day as hours,
// minutes and seconds while the simulator has it as one number of seconds.
constexpr const char* kLocalTime = "LOCAL TIME";
constexpr double kSecondsPerMinute = 60, kSecondsPerHour = 3600;

// A variable the fake knows: the host's row that maps to it, and its unit.
struct SimVariable {
    // In upper case so that find_sim_variable, which raises the name it is asked for, can compare
    // directly.
    std::string name;  // upper case
    const gh::HostVariable* row = nullptr;
    const Unit* unit = nullptr;
};
// Built from the host's mapping rows at the first call and unchanged after that. Pointers into the
// vector therefore stay good, and each Datum keeps one for as long as its definition lives.
const std::vector<SimVariable>& sim_variables() {
    static const std::vector<SimVariable> all = [] {
        std::vector<SimVariable> v;
        for (const gh::HostVariable& row : gh::host_variables()) {
            // A row without a simulator name has no counterpart there and cannot be asked for.
            if (row.sim_name.empty()) continue;
            const std::string name = upper(row.sim_name);
            bool known = false;
            for (const SimVariable& s : v) known = known || s.name == name;
            // Several host rows may map to one simulator name; the first of them stands for it,
            // for reading and for setting alike.
            if (!known) v.push_back({name, &row, find_unit(row.sim_unit)});
        }
        return v;
    }();
    return all;
}
const SimVariable* find_sim_variable(const std::string& name) {
    const std::string key = upper(name);
    for (const SimVariable& v : sim_variables())
        if (v.name == key) return &v;
    return nullptr;
}

// The simulator's value in the variable's own unit, from the host's state.
double sim_value(const SimVariable& v, const gh::SimState& sim) {
    // Seconds since midnight, with the ticks as the fraction. At 18 updates a second, 10:30:15 and
    // 9 ticks is 36000 + 1800 + 15 + 0.5 = 37815.5.
    if (v.name == kLocalTime)
        return sim.get(kVarClockHours) * kSecondsPerHour + sim.get(kVarClockMinutes) * kSecondsPerMinute +
               sim.get(kVarClockSeconds) + static_cast<double>(sim.clock_ticks()) / gh::kUpdatesPerSecond;
    const double host = sim.get(v.row->token);
    // Undoes the mapping the host applies to values from the simulator. A switch becomes exactly 0
    // or 1 whatever nonzero number the host holds. With a scale of 256 and a scale_per of 1, the
    // host's 2560 reads as 10.
    switch (v.row->sim_conversion) {
        case gh::SimConversion::Switch: return host != 0 ? 1 : 0;
        case gh::SimConversion::Scale: return host / v.row->sim_scale * v.row->sim_scale_per;
        default: return host;
    }
}
// The value has to be in the variable's own unit: handle() converts a client's value first, and
// the control command `set` takes it as already in that unit.
void set_sim_value(const SimVariable& v, double value, gh::SimState* sim) {
    if (v.name == kLocalTime) {
        // Negative times become midnight and times past a day wrap. 90061.7 becomes 3661.7, which
        // sets 1 hour, 1 minute and 1 second; the fraction is dropped and the ticks start at 0.
        const double day = std::fmod(std::max(value, 0.0), 24 * kSecondsPerHour);
        sim->set_clock(std::floor(day / kSecondsPerHour), std::floor(std::fmod(day, kSecondsPerHour) / kSecondsPerMinute),
                       std::floor(std::fmod(day, kSecondsPerMinute)), 0);
        return;
    }
    // Held rather than merely written, so that the value a client or a test sets stays, as the
    // help text promises for `set`.
    sim->hold(v.row->token, gh::sim_value_to_host(*v.row, value));
}

// The event row of a simulator's event name, or nullptr.
const gh::EventRow* find_sim_event(const std::string& name) {
    const std::string key = upper(name);
    // Rows without a simulator event are passed over, so an empty name finds nothing. If two rows
    // share a simulator event, the first is the one performed.
    for (const gh::EventRow& row : gh::event_table())
        if (!row.sim_event.empty() && upper(row.sim_event) == key) return &row;
    return nullptr;
}
// The host's value for a simulator's event value: the inverse of the row's.
int32_t event_value_to_host(const gh::EventRow& row, int32_t sim_value) {
    // Only lever events are rescaled; the value of any other event reaches the host as the client
    // sent it.
    if (row.sim_value != gh::SimEventValue::Lever) return sim_value;
    // Clamped first, then scaled with half the divisor added so that the division rounds to the
    // nearest step. A value of kSimLeverFull or more gives exactly kLeverFull, and a negative one
    // gives 0. The 64-bit type keeps the product from overflowing.
    const int64_t v = std::clamp<int64_t>(sim_value, 0, gh::kSimLeverFull);
    return static_cast<int32_t>((v * kLeverFull + gh::kSimLeverFull / 2) / gh::kSimLeverFull);
}

// The system events the fake accepts; those with a period are sent.
struct SystemEvent {
    const char* name;  // lower case
    // Counted in simulation frames, not in wall time: at --rate 36 the "1sec" event comes twice a
    // second.
    int every_frames;  // 0: never sent
};
// An event with 0 can be subscribed to without an exception but is not sent by frame(). "sim" is
// the special case: handle() sends one notice of it at the subscription. With 18 updates a second,
// "6hz" comes every 3 frames.
const SystemEvent kSystemEvents[] = {
    {"1sec", gh::kUpdatesPerSecond},
    {"4sec", 4 * gh::kUpdatesPerSecond},
    {"6hz", gh::kUpdatesPerSecond / 6},
    {"frame", 1},
    {"sim", 0},
    {"simstart", 0},
    {"simstop", 0},
    {"pause", 0},
    {"paused", 0},
    {"unpaused", 0},
    {"crashed", 0},
    {"crashreset", 0},
    {"aircraftloaded", 0},
    {"flightloaded", 0},
    {"positionchanged", 0},
    {"view", 0},
};
const SystemEvent* find_system_event(const std::string& name) {
    const std::string key = lower(name);
    for (const SystemEvent& e : kSystemEvents)
        if (key == e.name) return &e;
    return nullptr;
}

// What the open answers with, by protocol version: the simulator's version
// and its client library's.
struct Release {
    uint32_t protocol;
    uint32_t major, minor, build_major, build_minor;
};
// A protocol without a row here is refused at the open even when it is below --max-protocol, so a
// new protocol needs a row as well as a higher limit.
const Release kReleases[] = {
    {kProtocolFsxRtm, 10, 0, 60905, 0},
    {kProtocolFsxSp1, 10, 0, 61355, 0},
    {kProtocolFsxSp2, 10, 0, 61259, 0},
    {kProtocolKittyHawk, 11, 0, 62651, 3},
    {kProtocolSunRise, 12, 2, 282174, 999},
};
const Release* find_release(uint32_t protocol) {
    for (const Release& r : kReleases)
        if (r.protocol == protocol) return &r;
    return nullptr;
}

// ---- the links

struct Datum {
    // Points into sim_variables(), and `unit` into kUnits; the Datum owns neither. For the title
    // both are nullptr, so code that converts a value has to test `variable` first.
    const SimVariable* variable = nullptr;  // nullptr: the title
    // The unit the client asked for, not the variable's own. Values are converted to it when sent
    // and from it when set.
    const Unit* unit = nullptr;
    uint32_t type = kFloat64;
    // How far the value must move, in the client's unit, before a request with the "changed" flag
    // sends again.
    float epsilon = 0;
    // The client's tag for the datum in tagged data. kUnused means the client gave none, and the
    // datum's index in its definition is sent instead.
    uint32_t datum_id = kUnused;
};

// One client request and its progress. The first six fields are the client's own and stay as sent;
// the rest belong to frame() and data_body(). A new request under the same id replaces the whole
// record, so all counts start again from 0.
struct Request {
    uint32_t definition = 0, period = 0, flags = 0, origin = 0, interval = 0, limit = 0;
    uint64_t frames = 0;   // frames since the request, the first one 0
    uint64_t periods = 0;  // periods come so far
    // Messages sent, which `limit` is compared with. A period in which nothing had changed is not
    // counted here.
    uint32_t sent = 0;
    bool has_last = false;
    // The values last sent, in the client's units and in the order of the definition.
    std::vector<double> last;
    // Set when a one-time request has had its turn or the limit is reached. The record stays in
    // the map but frame() passes over it until a new request replaces it.
    bool done = false;
};

// One client connection. Bytes received gather in `in` until read_link finds whole messages;
// answers gather in `out` until run() can send them. All ids in the maps are the client's own, so
// two links may use the same number for different things.
struct Link {
    gh::Socket socket = gh::kNoSocket;
    int number = 0;
    std::string in, out;
    // Set by an accepted open. Before it, any other message gets an "unopened" exception, and
    // frame() sends the link nothing.
    bool open = false;
    // Once set, send() adds nothing more and no further message is read. Code that wants the link
    // gone at once also clears `out`.
    bool closing = false;  // close once `out` has gone
    // The version from the client's open, put into the header of each message sent to it.
    uint32_t protocol = 0;
    std::string application;
    std::map<uint32_t, std::vector<Datum>> definitions;
    std::map<uint32_t, Request> requests;
    // Known simulator events are kept in upper case, which lets a transmitted event be matched by
    // name across links. Custom names are kept as the client wrote them.
    std::map<uint32_t, std::string> events;  // client event id: the simulator's name
    std::map<uint32_t, uint32_t> groups;     // client event id: its notification group
    // The pointers go into kSystemEvents. The flag is what kSetSystemEventState switches, which
    // keeps the subscription while it is off.
    std::map<uint32_t, std::pair<const SystemEvent*, bool>> system_events;  // id: the event, on
};

struct ControlLink {
    gh::Socket socket = gh::kNoSocket;
    std::string in, out;
    bool closing = false;
};

// The most a client's message may hold, and the most a slow client may leave
// unread before its link is dropped.
constexpr size_t kMaxClientMessage = 64 * 1024;
// Counts bytes in `out` that the socket has not taken yet, tested after each attempt to send.
constexpr size_t kMaxUnsent = 8 * 1024 * 1024;
constexpr size_t kMaxControlLine = 4096;

// The command line as parse_options fills it in; the values here are the defaults that the help
// text names.
struct Options {
    int port = 0;
    std::string port_file, control_port_file, flight, event_log;
    bool interpolate = false, freeze = false, verbose = false;
    double rate_hz = gh::kUpdatesPerSecond;
    uint32_t max_protocol = kProtocolSunRise;
    std::string title = "Tarvo test aircraft";
    std::string app_name = "Tarvo fake simulator";
    // Run in the order given on the command line, one entry for each --on-open.
    std::vector<std::string> on_open;
    double timeout_s = 300;
};

// The whole fake, on one thread. run() calls start() once and then loops: it reads the sockets,
// lets read_link hand each whole message to handle(), runs frame() when one is due and sends what
// has gathered. The other methods only append to a link's `out` and mark links as closing; run()
// alone removes links and closes their sockets, so a loop over links_ is not disturbed by what it
// calls.
class FakeSim {
  public:
    explicit FakeSim(Options options) : options_(std::move(options)) {}
    int run();

  private:
    bool start(std::string* error);
    void frame();
    void accept_links();
    void read_link(Link& link);
    void handle(Link& link, const std::string& packet);
    void send(Link& link, Recv id, const std::string& body);
    void exception(Link& link, Exception code, uint32_t send_id, uint32_t index);
    bool data_body(Link& link, uint32_t request_id, Request& request, std::string* body);
    void record_event(const std::string& name, int32_t value);
    std::string command(const std::string& line);
    void log(const Link& link, const std::string& what) {
        if (options_.verbose) std::fprintf(stderr, "simfake: link %d: %s\n", link.number, what.c_str());
    }

    Options options_;
    gh::SimState sim_;
    gh::Socket listener_ = gh::kNoSocket, control_listener_ = gh::kNoSocket;
    // Held by pointer so that a Link keeps its address while the vector grows or shrinks.
    std::vector<std::unique_ptr<Link>> links_;
    std::vector<std::unique_ptr<ControlLink>> controls_;
    // Every event since the start, kept for the `events` command and rewritten to the event log.
    std::vector<std::string> event_lines_;
    int links_made_ = 0;
    // Frames since the first open, not since the program began; the periods of system events are
    // multiples of it.
    uint64_t frames_ = 0;
    // `muted_` makes send() drop messages, `ending_` lets run() return, and `started_` is set by
    // the first accepted open and starts the simulation.
    bool muted_ = false, ending_ = false, started_ = false;
};

void FakeSim::send(Link& link, Recv id, const std::string& body) {
    // This test is why callers queue a last message before they set `closing`: in the other order
    // it would be dropped here. Bytes already in `out` are still delivered under mute.
    if (muted_ || link.closing) return;
    link.out += message(link.protocol, id, body);
}

// Tells the client which of its packets was refused. `send_id` is the number the client put in
// that packet's header, and `index` is the place of the parameter at fault, with 0 where the
// message as a whole is refused.
void FakeSim::exception(Link& link, Exception code, uint32_t send_id, uint32_t index) {
    std::string body;
    put_u32(&body, code);
    put_u32(&body, send_id);
    put_u32(&body, index);
    send(link, kRecvException, body);
    log(link, "exception " + std::to_string(code) + " for packet " + std::to_string(send_id) + ", parameter " +
                  std::to_string(index));
}

void FakeSim::record_event(const std::string& name, int32_t value) {
    event_lines_.push_back(name + " " + std::to_string(value));
    if (options_.event_log.empty()) return;
    std::string text;
    // The file is written anew with all events each time, so a test that reads it while the fake
    // runs finds the whole list. A failed write is reported on stderr and the event still counts.
    for (const std::string& l : event_lines_) text += l + "\n";
    std::string error;
    if (!gh::write_file_bytes(options_.event_log, text.data(), text.size(), &error))
        std::fprintf(stderr, "simfake: %s\n", error.c_str());
}

// Carries out one whole client message. read_link has already checked that it is at least
// kClientHeaderBytes long, which the header reads below depend on. A refused message gets an
// exception and the link stays open, except for a refused open.
void FakeSim::handle(Link& link, const std::string& packet) {
    const uint32_t protocol = get_u32(packet, 4);
    const uint32_t type = get_u32(packet, 8);
    const uint32_t send_id = get_u32(packet, 12);
    const std::string body = packet.substr(kClientHeaderBytes);
    // The id without the tag bits that mark a client's packet; the test further down refuses a
    // type without all of those bits.
    const uint32_t id = type & ~kClientPacketTag;
    // Sends the exception itself and returns true, so a case needs only `if (too_short(n))
    // return;` before it reads its fields. A body longer than needed is accepted and the rest is
    // not read.
    auto too_short = [&](size_t need) {
        if (body.size() >= need) return false;
        exception(link, kExceptionSizeMismatch, send_id, 0);
        return true;
    };
    if ((type & kClientPacketTag) != kClientPacketTag) return exception(link, kExceptionUnrecognizedId, send_id, 0);
    if (!link.open && id != kOpen) return exception(link, kExceptionUnopened, send_id, 0);

    switch (id) {
        case kOpen: {
            // Stored before any check, so that a refusal too goes out with the client's own
            // protocol in its header.
            link.protocol = protocol;
            if (too_short(kOpenBody)) return;
            const Release* release = find_release(protocol);
            if (!release || protocol > options_.max_protocol) {
                // The exception is queued before `closing` is set, since send() drops messages for
                // a closing link. run() then closes the socket once the exception has been sent.
                exception(link, kExceptionVersionMismatch, send_id, 0);
                link.closing = true;
                log(link, "protocol " + std::to_string(protocol) + " refused");
                return;
            }
            link.application = get_fixed(body, 0, kNameBytes);
            std::string reply;
            put_fixed(&reply, options_.app_name, kNameBytes);
            for (int twice = 0; twice < 2; ++twice) {  // the simulator's version, then its client library's
                put_u32(&reply, release->major);
                put_u32(&reply, release->minor);
                put_u32(&reply, release->build_major);
                put_u32(&reply, release->build_minor);
            }
            put_u32(&reply, 0);
            put_u32(&reply, 0);
            // Set before the --on-open commands run, because commands such as `malformed` and
            // `quit` act on open links only.
            link.open = true;
            started_ = true;
            send(link, kRecvOpen, reply);
            log(link, "opened by '" + link.application + "', protocol " + std::to_string(protocol));
            // After the open's answer is queued, so a bad message made by `malformed` follows a
            // proper open, and `mute` lets that answer out. `drop` discards it again. The
            // commands' own answers go nowhere.
            for (const std::string& c : options_.on_open) command(c);
            return;
        }
        case kMapClientEventToSimEvent: {
            if (too_short(kMapEventBody)) return;
            const uint32_t event = get_u32(body, 0);
            const std::string name = get_fixed(body, 4, kNameBytes);
            // A name with a period is another client's event; "#N" a number.
            const bool custom = name.find('.') != std::string::npos || (!name.empty() && name[0] == '#');
            // The host's event table decides which plain names exist. Custom names are accepted
            // unseen, as there is no list to check them against.
            if (!custom && !find_sim_event(name)) return exception(link, kExceptionNameUnrecognized, send_id, 2);
            // An id can be mapped once for the life of the link; mapping it again is refused even
            // when the name is the same.
            if (link.events.count(event)) return exception(link, kExceptionEventIdDuplicate, send_id, 1);
            link.events[event] = custom ? name : upper(name);
            log(link, "event " + std::to_string(event) + " is " + name);
            return;
        }
        case kTransmitClientEvent: {
            if (too_short(kTransmitEventBody)) return;
            // The body's first field, before the event id, is not read: the event is performed on
            // the one aircraft there is.
            const uint32_t event = get_u32(body, 4);
            const int32_t value = static_cast<int32_t>(get_u32(body, 8));
            auto it = link.events.find(event);
            if (it == link.events.end()) return exception(link, kExceptionUnrecognizedId, send_id, 2);
            record_event(it->second, value);
            // The log keeps the value as the client sent it, while the host gets its own scale. A
            // custom event has no row here and so is recorded and passed on to the groups but
            // performs nothing.
            if (const gh::EventRow* row = find_sim_event(it->second)) sim_.perform(row->id, event_value_to_host(*row, value));
            // Clients that put the event in a notification group hear of it.
            for (const auto& other : links_) {
                // The match is by name, because each client has its own id for the event. The
                // sender is in links_ too and gets a notice if it put the event in a group. The
                // notice carries the receiver's id and group, with the value unscaled.
                for (const auto& [other_event, name] : other->events) {
                    auto group = other->groups.find(other_event);
                    if (name != it->second || group == other->groups.end()) continue;
                    std::string note;
                    put_u32(&note, group->second);
                    put_u32(&note, other_event);
                    put_u32(&note, static_cast<uint32_t>(value));
                    send(*other, kRecvEvent, note);
                }
            }
            return;
        }
        case kAddClientEventToNotificationGroup:
            if (too_short(3 * 4)) return;
            // Each event id has one group, so adding it to a second group moves it there. The id
            // need not be mapped yet: the transmit code looks for names first and groups after.
            link.groups[get_u32(body, 4)] = get_u32(body, 0);
            return;
        case kRemoveClientEvent:
            if (too_short(2 * 4)) return;
            // Found by the event id alone; the group named in the body is not compared.
            link.groups.erase(get_u32(body, 4));
            return;
        case kSetNotificationGroupPriority:
        case kClearNotificationGroup:
        // Accepted in silence: groups have no priority here and events have no queue, so there is
        // nothing to change or answer.
        case kRequestNotificationGroup: return;
        case kAddToDataDefinition: {
            if (too_short(kAddToDefinitionBody)) return;
            const uint32_t definition = get_u32(body, 0);
            const std::string name = get_fixed(body, 4, kNameBytes);
            const std::string unit_name = get_fixed(body, 4 + kNameBytes, kNameBytes);
            Datum d;
            // The fields follow one another: the definition id at 0, the name at 4, the unit's
            // name after it, then the type, the epsilon and the datum id, 4 bytes each.
            d.type = get_u32(body, 4 + 2 * kNameBytes);
            d.epsilon = get_f32(body, 8 + 2 * kNameBytes);
            d.datum_id = get_u32(body, 12 + 2 * kNameBytes);
            // Relies on the order of the type constants: the text types form one run from kString8
            // to kStringV, with the number types below it.
            const bool text = d.type >= kString8 && d.type <= kStringV;
            if (d.type < kInt32 || d.type > kStringV) return exception(link, kExceptionInvalidDataType, send_id, 4);
            // The title is the one text variable. It needs a text type and its unit name is
            // ignored; for all others it is the reverse, a number type and a known unit.
            if (upper(name) == kTitle) {
                if (!text) return exception(link, kExceptionInvalidDataType, send_id, 4);
            } else {
                d.variable = find_sim_variable(name);
                if (!d.variable) return exception(link, kExceptionNameUnrecognized, send_id, 2);
                if (text) return exception(link, kExceptionInvalidDataType, send_id, 4);
                d.unit = find_unit(unit_name);
                // Asking for a temperature in gallons ends here, since convert() would give a
                // meaningless number for it.
                if (!d.unit || std::strcmp(d.unit->dimension, d.variable->unit->dimension) != 0)
                    return exception(link, kExceptionNameUnrecognized, send_id, 3);
            }
            // The order of the calls is the order of the data in messages both ways. A refused
            // datum adds nothing, so those after it move up one place.
            link.definitions[definition].push_back(d);
            log(link, "definition " + std::to_string(definition) + " + " + name + " (" + unit_name + ")");
            return;
        }
        case kClearDataDefinition:
            if (too_short(4)) return;
            link.definitions.erase(get_u32(body, 0));
            return;
        case kRequestDataOnSimObject: {
            if (too_short(kRequestDataBody)) return;
            const uint32_t request_id = get_u32(body, 0);
            Request r;
            r.definition = get_u32(body, 4);
            const uint32_t object = get_u32(body, 8);
            r.period = get_u32(body, 12);
            r.flags = get_u32(body, 16);
            r.origin = get_u32(body, 20);
            r.interval = get_u32(body, 24);
            r.limit = get_u32(body, 28);
            // The definition must exist when the request is made. If it is cleared later,
            // data_body sends nothing for the request until the id is defined again.
            if (!link.definitions.count(r.definition)) return exception(link, kExceptionUnrecognizedId, send_id, 2);
            if (object != kUserObject) return exception(link, kExceptionUnrecognizedId, send_id, 3);
            // Leans on kPeriodSecond being the highest period value. Periods other than never,
            // once and second are all treated by frame() as every frame.
            if (r.period > kPeriodSecond) return exception(link, kExceptionInvalidEnum, send_id, 4);
            // "Never" is how a client stops a request. It passes the same checks as any other, so
            // it has to name a known definition and the user's aircraft as well.
            if (r.period == kPeriodNever)
                link.requests.erase(request_id);
            else
                link.requests[request_id] = r;
            log(link, "request " + std::to_string(request_id) + " of definition " + std::to_string(r.definition) +
                          ", period " + std::to_string(r.period) + ", flags " + std::to_string(r.flags));
            return;
        }
        case kSetDataOnSimObject: {
            if (too_short(kSetDataHead)) return;
            auto def = link.definitions.find(get_u32(body, 0));
            if (def == link.definitions.end()) return exception(link, kExceptionUnrecognizedId, send_id, 1);
            if (get_u32(body, 4) != kUserObject) return exception(link, kExceptionUnrecognizedId, send_id, 2);
            // Data must come plainly in the definition's order; the tagged form, where each value
            // has its datum id, is refused as a whole.
            if (get_u32(body, 8) & kSetDataTagged) return exception(link, kExceptionError, send_id, 3);
            size_t at = kSetDataHead;
            // Walks the definition and the bytes side by side, and sets each value as soon as it
            // is read. A body that ends early is answered with an exception at the first value
            // missing, and the values before it stay set.
            for (const Datum& d : def->second) {
                if (!d.variable) return exception(link, kExceptionDefinitionError, send_id, 6);
                // At this point the type is a number type, as text is accepted for the title only
                // and the title was refused just above. Of the number types, two take 8 bytes and
                // the others 4.
                const size_t bytes = d.type == kFloat64 || d.type == kInt64 ? 8 : 4;
                if (body.size() < at + bytes) return exception(link, kExceptionSizeMismatch, send_id, 6);
                double v = d.type == kFloat64   ? get_f64(body, at)
                           : d.type == kFloat32 ? get_f32(body, at)
                           : d.type == kInt64   ? static_cast<double>(static_cast<int64_t>(
                                                    get_u32(body, at) | uint64_t(get_u32(body, at + 4)) << 32))
                                                : static_cast<int32_t>(get_u32(body, at));
                at += bytes;
                set_sim_value(*d.variable, convert(v, *d.unit, *d.variable->unit), &sim_);
            }
            return;
        }
        case kSubscribeToSystemEvent: {
            if (too_short(kSubscribeBody)) return;
            const uint32_t event = get_u32(body, 0);
            const SystemEvent* e = find_system_event(get_fixed(body, 4, kNameBytes));
            if (!e) return exception(link, kExceptionNameUnrecognized, send_id, 2);
            // Subscribing again under the same id replaces the event and switches it on.
            link.system_events[event] = {e, true};
            if (std::string(e->name) == "sim") {  // the simulation runs
                std::string note;
                put_u32(&note, kUnknownGroup);
                put_u32(&note, event);
                put_u32(&note, 1);
                send(link, kRecvEvent, note);
            }
            return;
        }
        case kSetSystemEventState: {
            if (too_short(2 * 4)) return;
            auto it = link.system_events.find(get_u32(body, 0));
            // An id without a subscription is passed over without an exception, as it is by the
            // unsubscribe below.
            if (it != link.system_events.end()) it->second.second = get_u32(body, 4) != 0;
            return;
        }
        case kUnsubscribeFromSystemEvent:
            if (too_short(4)) return;
            link.system_events.erase(get_u32(body, 0));
            return;
        case kRequestSystemState: {
            if (too_short(kSystemStateBody)) return;
            const std::string state = lower(get_fixed(body, 4, kNameBytes));
            // 0 and an empty text are the whole answer for "dialogmode" and "flightplan", which
            // pass the tests below without setting either.
            uint32_t number = 0;
            std::string text;
            if (state == "sim") number = 1;
            else if (state == "aircraftloaded") text = "SimObjects\\Airplanes\\Tarvo\\aircraft.cfg";
            else if (state == "flightloaded") text = "Flights\\Tarvo.FLT";
            else if (state != "dialogmode" && state != "flightplan")
                return exception(link, kExceptionNameUnrecognized, send_id, 2);
            std::string reply;
            // The client's request id comes back first so that it can tell the answers apart; then
            // the number, a float that is 0 here, and the text in a field of kPathBytes.
            put_u32(&reply, get_u32(body, 0));
            put_u32(&reply, number);
            put_f32(&reply, 0);
            put_fixed(&reply, text, kPathBytes);
            send(link, kRecvSystemState, reply);
            return;
        }
        default: exception(link, kExceptionUnrecognizedId, send_id, 0);
    }
}

// The data of a request as it stands, or false when it is not to be sent
// (the "changed" flag and nothing moved past its datum's epsilon).
bool FakeSim::data_body(Link& link, uint32_t request_id, Request& request, std::string* body) {
    auto def = link.definitions.find(request.definition);
    if (def == link.definitions.end()) return false;
    std::vector<double> values;
    // The title takes a place with the value 0, which keeps the indexes equal to the definition's.
    // As 0 does not differ from 0, the title does not count as a change.
    for (const Datum& d : def->second)
        values.push_back(d.variable ? convert(sim_value(*d.variable, sim_), *d.variable->unit, *d.unit) : 0);
    // The first message is sent whatever the flag says, and so is the next one after data were
    // added to the definition, since the two lists then differ in length.
    if ((request.flags & kRequestChanged) && request.has_last && request.last.size() == values.size()) {
        bool changed = false;
        for (size_t i = 0; i < values.size(); ++i)
            changed = changed || std::fabs(values[i] - request.last[i]) > def->second[i].epsilon;
        // `last` is left as it was, so a slow drift adds up against the last value sent. With an
        // epsilon of 0.5 after sending 10, a value of 10.4 is held back and 10.6 goes out.
        if (!changed) return false;
    }
    request.has_last = true;
    request.last = values;
    body->clear();
    put_u32(body, request_id);
    put_u32(body, kUserObject);
    put_u32(body, request.definition);
    put_u32(body, request.flags);
    put_u32(body, 1);  // entry 1 of 1: one object
    put_u32(body, 1);
    // The number of data, not of bytes. The values follow without padding, each in the size of its
    // type.
    put_u32(body, static_cast<uint32_t>(def->second.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        const Datum& d = def->second[i];
        if (request.flags & kRequestTagged) put_u32(body, d.datum_id == kUnused ? static_cast<uint32_t>(i) : d.datum_id);
        switch (d.type) {
            // The fraction is cut off towards zero: 2.9 is sent as 2 and -2.9 as -2.
            case kInt32: put_u32(body, static_cast<uint32_t>(static_cast<int32_t>(values[i]))); break;
            case kInt64: put_u64(body, static_cast<uint64_t>(static_cast<int64_t>(values[i]))); break;
            case kFloat32: put_f32(body, static_cast<float>(values[i])); break;
            case kFloat64: put_f64(body, values[i]); break;
            case kString8: put_fixed(body, options_.title, 8); break;
            case kString32: put_fixed(body, options_.title, 32); break;
            case kString64: put_fixed(body, options_.title, 64); break;
            case kString128: put_fixed(body, options_.title, 128); break;
            case kString256: put_fixed(body, options_.title, 256); break;
            case kString260: put_fixed(body, options_.title, 260); break;
            default: put_stringv(body, options_.title); break;
        }
    }
    return true;
}

void FakeSim::frame() {
    // The simulation (and a flight's replay) starts with the first open, so
    // that a client sees a flight from its first row.
    if (!started_) return;
    // One host update for each frame, ahead of the messages, so they carry the state after the
    // tick. Under mute the clock and the aircraft go on; only the messages and the request counts
    // below stand still.
    sim_.tick();
    ++frames_;
    if (muted_) return;
    std::string body;
    for (auto& link : links_) {
        if (!link->open || link->closing) continue;
        for (auto& [request_id, r] : link->requests) {
            if (r.done) continue;
            // A second's period starts with the first frame after the request.
            const bool due = r.period != kPeriodSecond || r.frames++ % gh::kUpdatesPerSecond == 0;
            if (!due) continue;
            ++r.periods;
            if (r.period != kPeriodOnce) {
                // `origin` periods are skipped first, then one is sent and `interval` skipped,
                // over and over. With origin 2 and interval 1, periods 1 and 2 are skipped, 3 is
                // sent, 4 skipped and 5 sent. A one-time request ignores both.
                if (r.periods <= r.origin) continue;
                if ((r.periods - r.origin - 1) % (uint64_t(r.interval) + 1) != 0) continue;
            }
            if (data_body(*link, request_id, r, &body)) {
                send(*link, kRecvSimObjectData, body);
                ++r.sent;
            }
            // A one-time request is finished after its first turn even if nothing could be sent,
            // for example because its definition has been cleared.
            if (r.period == kPeriodOnce || (r.limit != 0 && r.sent >= r.limit)) r.done = true;
        }
        for (auto& [event, subscription] : link->system_events) {
            const auto [e, on] = subscription;
            // Multiples of the common frame count, so all clients get "1sec" on the same frame,
            // however long after one another they subscribed.
            if (!on || e->every_frames == 0 || frames_ % static_cast<uint64_t>(e->every_frames) != 0) continue;
            std::string note;
            put_u32(&note, kUnknownGroup);
            put_u32(&note, event);
            put_u32(&note, 0);
            if (e->every_frames == 1) {  // the frame event also gives the rates
                put_f32(&note, static_cast<float>(options_.rate_hz));
                put_f32(&note, 1);
                send(*link, kRecvEventFrame, note);
            } else {
                send(*link, kRecvEvent, note);
            }
        }
    }
}

// Takes all the socket has, then handles each whole message in it. One receive may bring several
// messages or a part of one; an unfinished rest waits in `in` for the next call.
void FakeSim::read_link(Link& link) {
    char buffer[16384];
    for (;;) {
        const long n = gh::receive_some(link.socket, buffer, sizeof buffer);
        if (n == gh::kWouldBlock) break;
        if (n <= 0) {
            log(link, "the client closed its link");
            link.closing = true;
            link.out.clear();
            return;
        }
        if (muted_) continue;  // read on, answer nothing
        link.in.append(buffer, static_cast<size_t>(n));
    }
    // `closing` is tested each time round because handle() may set it, as a refused open does;
    // messages behind that one are then left alone.
    while (link.in.size() >= 4 && !link.closing) {
        const uint32_t size = get_u32(link.in, 0);
        // Tested before waiting for the rest of the message. A size below the header would make
        // handle() read past the end, and a huge one would have the buffer grow while the link
        // waited for bytes that may not come.
        if (size < kClientHeaderBytes || size > kMaxClientMessage) {
            log(link, "a message of " + std::to_string(size) + " bytes: the link is dropped");
            link.closing = true;
            link.out.clear();
            return;
        }
        if (link.in.size() < size) break;
        const std::string packet = link.in.substr(0, size);
        link.in.erase(0, size);
        handle(link, packet);
    }
}

// Takes all waiting connections on both listeners. run() calls it after it has gone through its
// socket watches, because it lengthens the lists those watches are matched with.
void FakeSim::accept_links() {
    for (;;) {
        bool local = false;
        const gh::Socket s = gh::accept_connection(listener_, &local);
        if (s == gh::kNoSocket) break;
        if (!local) {  // loopback only
            gh::close_socket(s);
            continue;
        }
        auto link = std::make_unique<Link>();
        link->socket = s;
        // Counts up and is not reused, so a number in the log stands for one connection even after
        // others have closed.
        link->number = ++links_made_;
        log(*link, "connected");
        links_.push_back(std::move(link));
    }
    for (;;) {
        bool local = false;
        const gh::Socket s = gh::accept_connection(control_listener_, &local);
        if (s == gh::kNoSocket) break;
        if (!local) {
            gh::close_socket(s);
            continue;
        }
        auto control = std::make_unique<ControlLink>();
        control->socket = s;
        controls_.push_back(std::move(control));
    }
}

// The kinds of `malformed KIND`.
constexpr const char* kMalformedKinds[] = {"oversized", "truncated", "unknown", "wrong-size", "tiny"};

// Sends one bad message of `kind` (one of kMalformedKinds).
void malformed(const std::string& kind, Link& link) {
    // The bytes go straight into `out` rather than through send(), as most are not proper
    // messages. For the same reason a mute does not hold them back.
    std::string bytes;
    if (kind == "oversized") {  // a size past anything a client takes, and a little of the body
        put_u32(&bytes, 0x7ffffff0u);
        put_u32(&bytes, link.protocol);
        put_u32(&bytes, kRecvSimObjectData);
        bytes += std::string(64, '\0');
    } else if (kind == "truncated") {  // a data message cut short by the end of the link
        // The header promises the data head and 8 bytes more, but 8 bytes in all follow. `closing`
        // makes run() close the socket once they are sent, so the client sees the end of the link
        // in mid-message.
        put_u32(&bytes, kServerHeaderBytes + kRecvDataHead + 8);
        put_u32(&bytes, link.protocol);
        put_u32(&bytes, kRecvSimObjectData);
        bytes += std::string(8, '\0');
        link.closing = true;
    } else if (kind == "unknown") {  // a whole message of an id no client knows
        bytes = message(link.protocol, static_cast<Recv>(0x4242), std::string(4, '\0'));
    } else if (kind == "wrong-size") {  // an event with its body cut to one field
        bytes = message(link.protocol, kRecvEvent, std::string(4, '\0'));
    } else if (kind == "tiny") {  // a size smaller than the header
        put_u32(&bytes, 8);
        put_u32(&bytes, link.protocol);
    }
    link.out += bytes;
}

// Runs one control line and returns its answer without the last newline, which run() adds. Also
// called for --on-open commands. A known verb with the wrong number of words falls through to the
// "unknown command" error at the end.
std::string FakeSim::command(const std::string& line) {
    std::vector<std::string> words;
    for (size_t at = 0; at < line.size();) {
        // Without a further space, find gives npos and min turns it into the end of the line.
        // Repeated spaces give empty pieces, which are dropped.
        const size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    if (words.empty()) return "error: an empty command";
    const std::string& verb = words[0];
    // The name of a variable: the words between the verb and the last word.
    auto name_of = [&](size_t last) {
        std::string name;
        for (size_t i = 1; i < last; ++i) name += (i > 1 ? " " : "") + words[i];
        return name;
    };
    if (verb == "status") {
        int open = 0;
        std::string protocols;
        for (const auto& l : links_)
            if (l->open && !l->closing) {
                ++open;
                protocols += " " + std::to_string(l->protocol);
            }
        return "ok links " + std::to_string(links_.size()) + " open " + std::to_string(open) + " protocols" +
               (protocols.empty() ? " -" : protocols) + " frames " + std::to_string(frames_) + " events " +
               std::to_string(event_lines_.size());
    }
    if (verb == "events") {
        std::string out;
        for (const std::string& l : event_lines_) out += l + "\n";
        return out + "end";
    }
    if (verb == "get" && words.size() >= 2) {
        // The last word is a unit when the words before it name a variable.
        const SimVariable* v = find_sim_variable(name_of(words.size()));
        const Unit* unit = nullptr;
        if (!v && words.size() >= 3) {
            v = find_sim_variable(name_of(words.size() - 1));
            unit = find_unit(words.back());
            if (v && !unit) return "error: unknown unit '" + words.back() + "'";
        }
        if (!v) return "error: unknown variable '" + name_of(words.size()) + "'";
        const double value = sim_value(*v, sim_);
        return "ok " + gh::format_double(unit ? convert(value, *v->unit, *unit) : value);
    }
    if (verb == "set" && words.size() >= 3) {
        const SimVariable* v = find_sim_variable(name_of(words.size() - 1));
        double value = 0;
        if (!v) return "error: unknown variable '" + name_of(words.size() - 1) + "'";
        if (!gh::parse_number(words.back(), &value)) return "error: not a number: '" + words.back() + "'";
        set_sim_value(*v, value, &sim_);
        return "ok";
    }
    if (verb == "drop") {
        // Includes links that have not opened yet. With `out` empty and `closing` set, run()
        // closes them all at the start of its next pass.
        for (auto& l : links_) {
            l->out.clear();
            l->closing = true;
        }
        return "ok";
    }
    if (verb == "mute" || verb == "unmute") {
        muted_ = verb == "mute";
        return "ok";
    }
    if (verb == "malformed" && words.size() == 2) {
        if (std::find(std::begin(kMalformedKinds), std::end(kMalformedKinds), words[1]) == std::end(kMalformedKinds))
            return "error: unknown kind '" + words[1] + "'";
        for (auto& l : links_)
            if (l->open && !l->closing) malformed(words[1], *l);
        return "ok";
    }
    if (verb == "quit") {
        const bool was_muted = muted_;
        // Lifted for the moment, since send() would otherwise drop the quit message of a muted
        // fake. Each link is marked as closing after its message is queued, for the same reason.
        muted_ = false;
        for (auto& l : links_)
            if (l->open && !l->closing) {
                send(*l, kRecvQuit, "");
                l->closing = true;
            }
        muted_ = was_muted;
        // run() returns when the link and control lists are both empty. The control connection is
        // not closed here, so the "ok" can still reach the one who asked.
        ending_ = true;
        return "ok";
    }
    return "error: unknown command '" + line + "' (see simfake --help)";
}

bool write_port(const std::string& path, int port, std::string* error) {
    const std::string text = std::to_string(port) + "\n";
    return gh::write_file_bytes(path, text.data(), text.size(), error);
}

// Makes everything ready before the first pass of run(). The order matters to a waiting test: the
// port files are written last, so when one appears the flight has loaded and both ports are
// listening.
bool FakeSim::start(std::string* error) {
    if (!gh::start_sockets(error)) return false;
    if (!options_.flight.empty()) {
        auto replay = std::make_shared<gh::FlightReplay>();
        gh::FlightOptions flight_options;
        flight_options.interpolate = options_.interpolate;
        gh::Diagnostic problem;
        if (!replay->open(options_.flight, flight_options, &problem)) {
            *error = problem.text();
            return false;
        }
        // Applied once before the first tick, so that the aircraft has the flight's values even
        // while no client has opened and the simulation stands still.
        replay->apply(sim_);
        sim_.set_driver(replay);
    }
    if (options_.freeze) sim_.freeze();
    int port = 0, control_port = 0;
    bool in_use = false;
    // With port 0 the system picks a free one, and `port` receives the number actually taken. The
    // control port is chosen this way each time.
    listener_ = gh::listen_on("127.0.0.1", options_.port, &port, &in_use, error);
    if (listener_ == gh::kNoSocket) return false;
    control_listener_ = gh::listen_on("127.0.0.1", 0, &control_port, &in_use, error);
    if (control_listener_ == gh::kNoSocket) return false;
    if (!options_.port_file.empty() && !write_port(options_.port_file, port, error)) return false;
    if (!options_.control_port_file.empty() && !write_port(options_.control_port_file, control_port, error))
        return false;
    std::printf("simfake: listening on 127.0.0.1:%d, control on 127.0.0.1:%d\n", port, control_port);
    // Output to a pipe is normally buffered, and a test that reads this line to learn the ports
    // would wait for it.
    std::fflush(stdout);
    return true;
}

// Returns the exit code: 1 when start() fails, 0 after a quit and also after the timeout, which
// tells of itself on stderr.
int FakeSim::run() {
    std::string error;
    if (!start(&error)) {
        std::fprintf(stderr, "simfake: %s\n", error.c_str());
        return 1;
    }
    // At the default of 18 frames a second this is about 55.6 ms. parse_options accepts no rate
    // below 1, so the division is by a positive number.
    const auto frame_time = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / options_.rate_hz));
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.timeout_s));
    auto next_frame = Clock::now() + frame_time;
    for (;;) {
        // Gone links and controls leave; the fake ends once a quit has gone out.
        auto gone = [](const auto& l) { return l->closing && l->out.empty(); };
        for (auto& l : links_)
            if (gone(l)) gh::close_socket(l->socket);
        links_.erase(std::remove_if(links_.begin(), links_.end(), gone), links_.end());
        for (auto& c : controls_)
            if (gone(c)) gh::close_socket(c->socket);
        controls_.erase(std::remove_if(controls_.begin(), controls_.end(), gone), controls_.end());
        if (ending_ && links_.empty() && controls_.empty()) return 0;
        const auto now = Clock::now();
        if (now >= deadline) {
            std::fprintf(stderr, "simfake: ending after %g s (--timeout)\n", options_.timeout_s);
            return 0;
        }

        // The order is fixed: the two listeners, the links, then the controls. The loops below
        // walk the same lists with `w` to find each one's result, so nothing may add to or remove
        // from them in between.
        std::vector<gh::SocketWatch> watches;
        watches.push_back({listener_, true});
        watches.push_back({control_listener_, true});
        // A closing link is no longer watched for input, and room to send is of interest only
        // while something waits to go out.
        for (auto& l : links_) watches.push_back({l->socket, !l->closing, !l->out.empty()});
        for (auto& c : controls_) watches.push_back({c->socket, !c->closing, !c->out.empty()});
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next_frame - now).count();
        // Zero when the frame is already due, and a second at most. The milliseconds are rounded
        // down, so the wait may end just before the frame; the loop then comes round again.
        gh::wait_for_sockets(watches, static_cast<int>(std::clamp<long long>(wait, 0, 1000)));

        size_t w = 2;
        for (auto& l : links_) {
            const gh::SocketWatch& watch = watches[w++];
            if (watch.failed) {
                l->closing = true;
                l->out.clear();
                continue;
            }
            if (watch.readable) read_link(*l);
        }
        for (auto& c : controls_) {
            const gh::SocketWatch& watch = watches[w++];
            if (watch.failed) {
                c->closing = true;
                c->out.clear();
                continue;
            }
            if (!watch.readable) continue;
            char buffer[4096];
            for (;;) {
                const long n = gh::receive_some(c->socket, buffer, sizeof buffer);
                if (n == gh::kWouldBlock) break;
                if (n <= 0) {
                    // Unlike a client's link, the loop ends here without returning, so whole lines
                    // that came before the end are still run. Someone may send `quit` and close at
                    // once.
                    c->closing = true;
                    break;
                }
                c->in.append(buffer, static_cast<size_t>(n));
            }
            // Runs each whole line in turn and adds its answer, so answers come in the order of
            // the commands. A line may end in a carriage return and a newline.
            for (size_t end; (end = c->in.find('\n')) != std::string::npos;) {
                std::string line = c->in.substr(0, end);
                c->in.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                c->out += command(line) + "\n";
            }
            // By now the whole lines have been taken out, so this measures one unfinished line,
            // not the amount sent. The error is queued before the link is closed and so still goes
            // out.
            if (c->in.size() > kMaxControlLine) {
                c->out += "error: a line past " + std::to_string(kMaxControlLine) + " bytes\n";
                c->in.clear();
                c->closing = true;
            }
        }
        // After both loops, as it appends to links_ and controls_. New connections are first
        // watched in the next pass.
        if (watches[0].readable || watches[1].readable) accept_links();

        if (Clock::now() >= next_frame) {
            frame();
            // Stepped from the planned time, not from now, so small delays do not add up. After a
            // short delay the frames due are made up one a pass; more than ten behind, about 0.56
            // s at 18 a second, they are skipped.
            next_frame += frame_time;
            // Far behind (a stopped process): take up from now.
            if (Clock::now() > next_frame + 10 * frame_time) next_frame = Clock::now() + frame_time;
        }

        // Send what waits; a client that reads nothing loses its link.
        auto flush = [](gh::Socket s, std::string& out) {
            while (!out.empty()) {
                const long n = gh::send_some(s, out.data(), out.size());
                if (n == gh::kWouldBlock) return true;
                if (n < 0) return false;
                out.erase(0, static_cast<size_t>(n));
            }
            return true;
        };
        for (auto& l : links_) {
            // The unsent amount is tested after the attempt, so only what the client leaves unread
            // counts against it. Clearing `out` lets the link go at the start of the next pass.
            if (!flush(l->socket, l->out) || l->out.size() > kMaxUnsent) {
                l->out.clear();
                l->closing = true;
            }
        }
        for (auto& c : controls_)
            if (!flush(c->socket, c->out)) {
                c->out.clear();
                c->closing = true;
            }
    }
}

// Fills `o` from the command line and stops at the first mistake with its text in `error`. When an
// option is repeated the last one counts, except --on-open, which gathers.
bool parse_options(int argc, char** argv, Options* o, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument whatever it looks like and moves `i` past it, so a title may
        // begin with dashes.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = a + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        auto number = [&](double* out, double low, double high) {
            std::string text;
            if (!value(&text)) return false;
            // Written as "not within" rather than "below or above", so that NaN, which fails every
            // comparison, is refused as well.
            if (!gh::parse_number(text, out) || !(*out >= low && *out <= high)) {
                *error = a + " expects a number from " + gh::format_double(low) + " to " + gh::format_double(high) +
                         ", got '" + text + "'";
                return false;
            }
            return true;
        };
        double n = 0;
        std::string text;
        if (a == "--port") {
            if (!number(&n, 0, 65535)) return false;
            if (n != std::floor(n)) {
                *error = "--port expects a whole number, got '" + gh::format_double(n) + "'";
                return false;
            }
            o->port = static_cast<int>(n);
        } else if (a == "--port-file") {
            if (!value(&o->port_file)) return false;
        } else if (a == "--control-port-file") {
            if (!value(&o->control_port_file)) return false;
        } else if (a == "--flight") {
            if (!value(&o->flight)) return false;
        } else if (a == "--event-log") {
            if (!value(&o->event_log)) return false;
        } else if (a == "--interpolate") {
            o->interpolate = true;
        } else if (a == "--freeze") {
            o->freeze = true;
        } else if (a == "--verbose") {
            o->verbose = true;
        } else if (a == "--rate") {
            if (!number(&o->rate_hz, 1, 10000)) return false;
        } else if (a == "--max-protocol") {
            if (!number(&n, kProtocolFsxRtm, kProtocolSunRise)) return false;
            o->max_protocol = static_cast<uint32_t>(n);
        } else if (a == "--title") {
            if (!value(&o->title)) return false;
        } else if (a == "--app-name") {
            if (!value(&o->app_name)) return false;
        } else if (a == "--on-open") {
            if (!value(&text)) return false;
            o->on_open.push_back(text);
        } else if (a == "--timeout") {
            if (!number(&o->timeout_s, 0.1, 86400)) return false;
        } else {
            *error = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Looked for ahead of the parsing, so the help appears even beside a mistaken option.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
    Options options;
    std::string error;
    if (!parse_options(argc, argv, &options, &error)) {
        std::fprintf(stderr, "simfake: %s\n", error.c_str());
        // 2 is a mistake on the command line, which keeps it apart from the 1 that run() returns
        // when the fake cannot start.
        return 2;
    }
    return FakeSim(std::move(options)).run();
}
