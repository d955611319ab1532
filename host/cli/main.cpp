// gaugehost: the stand-in for the simulator's panel system. Loads gauge
// modules, shows what they declare, runs and renders them.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace {

struct Command {
    const char* name;
    const char* summary;
    int (*run)(const std::vector<std::string>& args);
};

const Command kCommands[] = {
    {"inspect", "print what a module declares: gauge table, element trees, mouse lists, bitmaps, version",
     gh::command_inspect},
    {"render", "draw a panel window with its gauges to a PNG", gh::command_render},
    {"state", "print what every placed gauge of a panel shows", gh::command_state},
    {"run", "run scenario files: place, set, fail, click, drag, expect, render", gh::command_run},
    {"golden", "check (or --accept) the golden image list: renders and pixel hashes", gh::command_golden},
    {"vars", "list the host's variables: token, name, unit, default, which placed gauges read them", gh::command_vars},
    {"doc", "write the reference of modules: a Markdown card with pictures per gauge", gh::command_doc},
    {"lint", "find what a panel file gets wrong: its load's warnings and a designer's mistakes", gh::command_lint},
    {"serve", "a live preview in the browser: fly the panel, edit its file and see it follow", gh::command_serve},
    {"edit", "apply the editor's operations (move, resize, add, remove, set, ...) to a panel file, line for line",
     gh::command_edit},
};

void print_usage(FILE* out) {
    std::fprintf(out,
                 "usage: gaugehost COMMAND [ARGS...]\n"
                 "\n"
                 "The stand-in panel host of the Tarvo gauge modules.\n"
                 "\n"
                 "commands:\n");
    for (const Command& c : kCommands) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out, "\n'gaugehost COMMAND --help' describes each command.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        print_usage(stderr);
        return 2;
    }
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        print_usage(stdout);
        return 0;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const Command& c : kCommands)
        if (name == c.name) {
            // Inputs are bounded well below the machine's memory; should an
            // allocation still fail, say so rather than abort.
            try {
                return c.run(args);
            } catch (const std::bad_alloc&) {
                std::fprintf(stderr, "gaugehost %s: out of memory\n", c.name);
                return 1;
            }
        }
    std::fprintf(stderr, "gaugehost: unknown command '%s'\n\n", name.c_str());
    print_usage(stderr);
    return 2;
}
