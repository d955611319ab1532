// Cost of one move in the live preview's editor, up to the config the panel
// is rebuilt from: the project's own panel, the largest panel file of the
// tests and the largest of the edit tests.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "panel/panel_edit.h"
#include "panel/panel_file.h"
#include "panel/panel_source.h"

namespace {

struct EditedFile {
    const char* path;     // from the source tree
    const char* section;  // the gauge moved
    const char* gauge;
};
constexpr EditedFile kEditedFiles[] = {
    {"panels/tarvo/panel.cfg", "Window00", "gauge07"},
    {"tests/panels/newer_format.cfg", "Window01", "gauge00"},
    {"tests/edit/other_aircraft.cfg", "Window00", "gauge02"},
};

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

gh::PanelEdit move_to(const EditedFile& f, int x) {
    gh::PanelEdit move;
    move.op = gh::PanelEdit::Op::Move;
    move.section = f.section;
    move.gauge = f.gauge;
    move.x = x;
    move.y = 50;
    return move;
}

// A source kept lexed and read, as the live session can keep it: one move, up to the
// config the panel is built from and what changed in it.
void BM_EditMove(benchmark::State& state) {
    const EditedFile& f = kEditedFiles[state.range(0)];
    const std::string path = std::string(TARVO_SOURCE_DIR) + "/" + f.path;
    gh::PanelSource source(read_text(path), path);
    gh::EditContext context;
    context.path = path;
    int x = 0;
    for (auto _ : state) {
        gh::PanelChanges changes;
        std::string error;
        if (!source.apply({move_to(f, 100 + (x++ & 63))}, context, &changes, nullptr, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(source.config());
        benchmark::DoNotOptimize(changes);
    }
    state.SetLabel(f.path);
}
BENCHMARK(BM_EditMove)->DenseRange(0, std::size(kEditedFiles) - 1)->Unit(benchmark::kMicrosecond);

// The same from the session's text, lexed afresh (what a session that keeps
// only the text pays), and the text saved after it.
void BM_EditMoveFromText(benchmark::State& state) {
    const EditedFile& f = kEditedFiles[state.range(0)];
    const std::string path = std::string(TARVO_SOURCE_DIR) + "/" + f.path;
    std::string text = read_text(path);
    gh::EditContext context;
    context.path = path;
    int x = 0;
    for (auto _ : state) {
        gh::PanelSource source(text, path);
        std::string error;
        if (!source.apply({move_to(f, 100 + (x++ & 63))}, context, nullptr, nullptr, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(source.config());
        text = source.bytes();
    }
    state.SetLabel(f.path);
}
BENCHMARK(BM_EditMoveFromText)->DenseRange(0, std::size(kEditedFiles) - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
