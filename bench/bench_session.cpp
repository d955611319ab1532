// A move in the live preview's editor, in the session alone (no HTTP): the
// edit applied (the text edited, the panel loaded anew from it) and with its
// frame drawn (the screen's picture and its changed rectangles, as the
// stream takes them), on the default panel and on the biggest real panel of
// the tests. bench/serve-edit.mjs measures the same through the server.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "serve/session.h"

namespace {

const char* const kPanels[] = {"/panels/tarvo/panel.cfg", "/tests/edit/other_aircraft.cfg"};

// The session of a panel, and a move of its Tarvo5!SWland back and forth.
struct EditedSession {
    gh::Session session;
    gh::PanelEdit there, back;

    explicit EditedSession(int panel)
        : session(std::string(TARVO_SOURCE_DIR) + kPanels[panel], {TARVO_WIN32_DIR}) {
        std::string error;
        if (!session.open(&error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        session.set_paused(true);
        for (const gh::GaugeInstance* g : instances())
            if (g->name == "Tarvo5!SWland" && g->window == 0) {
                there.op = back.op = gh::PanelEdit::Op::Move;
                there.section = back.section = session.panel()->windows()[0].config.section;
                there.gauge = back.gauge = g->placement.key;
                back.x = g->placement.x;
                back.y = g->placement.y;
                there.x = back.x + 20;
                there.y = back.y;
            }
        std::vector<gh::Rect> changed;
        session.picture(-1, &changed);
    }
    std::vector<const gh::GaugeInstance*> instances() const {
        std::vector<const gh::GaugeInstance*> list;
        for (const auto& g : session.panel()->instances()) list.push_back(g.get());
        return list;
    }
    void move(bool forth) {
        std::string error;
        if (!session.edit({forth ? there : back}, nullptr, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
    }
};

void BM_EditMoveApplied(benchmark::State& state) {
    EditedSession s(static_cast<int>(state.range(0)));
    bool forth = true;
    for (auto _ : state) {
        s.move(forth);
        forth = !forth;
    }
}
BENCHMARK(BM_EditMoveApplied)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EditMoveFramed(benchmark::State& state) {
    EditedSession s(static_cast<int>(state.range(0)));
    bool forth = true;
    std::vector<gh::Rect> changed;
    for (auto _ : state) {
        s.move(forth);
        forth = !forth;
        benchmark::DoNotOptimize(s.session.picture(-1, &changed));
    }
}
BENCHMARK(BM_EditMoveFramed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
