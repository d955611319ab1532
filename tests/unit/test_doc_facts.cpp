// The hand-written documents (and the push benchmark's goals) state host
// numbers that live in the code as named constants (the generated reference,
// docs/reference, takes them from there itself): each statement is written here from its constants and must
// stand in the document, so a constant that changes fails here until the
// document says it too. Line breaks and indentation count as one space.
#include <gtest/gtest.h>

#include <string>

#include "os/files.h"
#include "sim/sim_state.h"
#include "serve/access_key.h"
#include "serve/api.h"
#include "serve/http_request.h"
#include "serve/http_server.h"
#include "serve/session.h"

namespace {

using std::to_string;

// The whole document with every run of white space as one space.
std::string document(const std::string& name) {
    std::string error;
    const auto bytes = gh::read_file_bytes(std::string(TARVO_SOURCE_DIR) + "/" + name, &error);
    EXPECT_TRUE(bytes) << error;
    std::string text;
    if (!bytes) return text;
    for (uint8_t b : *bytes) {
        const bool space = b == ' ' || b == '\n' || b == '\r' || b == '\t';
        if (!space)
            text += static_cast<char>(b);
        else if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    return text;
}

struct Statement {
    const char* document;
    std::string text;
};

const std::string kUpdates = to_string(gh::kUpdatesPerSecond);
const std::string kUpdateMs = to_string(1000 / gh::kUpdatesPerSecond);  // rounded down, as the documents say it
const gh::HttpLimits kLimits{};

const Statement kStatements[] = {
    // the rate of updates
    {"docs/panel-host.md", "runs the panel in real time, " + kUpdates + " updates a second"},
    {"docs/panel-host.md", "at most one per tick (" + kUpdates + " a second)"},
    {"docs/panel-host.md", "the rate of updates stays " + kUpdates + " a second"},
    {"docs/panel-host.md", "each show all " + kUpdates + " frames a second"},
    {"docs/panel-host.md", "--updates " + to_string(60 * gh::kUpdatesPerSecond) + " --every " + kUpdates},
    {"docs/flights.md", "--updates " + to_string(60 * gh::kUpdatesPerSecond) + " --every " + kUpdates},
    {"docs/flights.md", "update k of the replay stands k / " + kUpdates + " s later"},
    {"docs/behaviour.md", "its seconds advance once every " + kUpdates + " updates"},
    {"docs/development.md", "the simulator's " + kUpdateMs + " ms per update (" + kUpdates + " updates a second"},
    {"docs/development.md", "| Share of a " + kUpdateMs + " ms update |"},
    {"README.md", "p50 within " + kUpdateMs + " ms"},
    // the goals of the push benchmark, which the README's table shows
    {"bench/serve-push.mjs", "\"p50 ≤ " + kUpdateMs + " ms\""},
    {"bench/serve-push.mjs", "`${Math.min(...fps).toFixed(1)} to ${Math.max(...fps).toFixed(1)}`, \"" + kUpdates + "\""},
    // the server's limits
    {"docs/panel-host.md", "A head (request line and headers) of more than " + to_string(kLimits.head_bytes / 1024) +
                               " KB or " + to_string(kLimits.header_lines) + " header lines gets 431"},
    {"docs/panel-host.md", "one over " + to_string(kLimits.body_bytes / 1024) + " KB 413"},
    {"docs/panel-host.md", "within " + to_string(gh::kRequestSeconds) + " s of its first byte (else 408)"},
    {"docs/panel-host.md", "a connection with no request under way closes after " + to_string(gh::kIdleSeconds) +
                               " s, and one that stops taking its answer after " + to_string(gh::kStallSeconds) +
                               " s; at most " + to_string(gh::kMaxConnections) + " connections"},
    {"docs/panel-host.md", "at most " + to_string(gh::kMaxWaitingRequests) +
                               " wait at once (one more is answered at once), each " +
                               to_string(gh::kLongestWaitSeconds) + " s at most"},
    {"docs/panel-host.md", "at most " + to_string(gh::kMaxStreams) + " at once (503 past that), a comment every " +
                               to_string(gh::kHeartbeatSeconds) + " s while nothing changes"},
    {"docs/panel-host.md", "answer whose client takes nothing for " + to_string(gh::kStallSeconds) + " s"},
    {"docs/panel-host.md", "(a step of " + to_string(gh::kMaxStepUpdates) + " updates included)"},
    {"docs/panel-host.md", "`http://" + std::string(gh::kDefaultServeAddress) + ":" + to_string(gh::kDefaultServePort) + "/`"},
    {"docs/panel-host.md", "(" + to_string(gh::kRandomKeyLength) + " letters and digits)"},
    {"docs/panel-host.md", "(" + to_string(gh::kShortestKey) + " to " + to_string(gh::kLongestKey) + " letters, digits"},
    // the link's conversions, from the mapping rows
    {"docs/sim-link.md", "percent of a lever's travel to 0–" + to_string(kLeverFull)},
    {"docs/sim-link.md", "the ball's position to the host's ±" + to_string(static_cast<int>(gh::find_variable(kVarTurnBall)->high))},
    {"docs/sim-link.md", "--updates " + to_string(60 * gh::kUpdatesPerSecond) + " --every " + kUpdates},
};

TEST(DocFacts, EveryDocumentStatesTheConstants) {
    for (const Statement& s : kStatements) {
        const std::string text = document(s.document);
        EXPECT_NE(text.find(s.text), std::string::npos) << s.document << " does not say: " << s.text;
    }
}

}  // namespace
