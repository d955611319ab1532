// inspect: what a module declares, as the panel system loads it.
#include <cstdio>

#include "cli/commands.h"
#include "describe/inspect.h"
#include "module/module_loader.h"

namespace gh {
namespace {

// The single operand is indexed without a check: the spec below sets both operand counts to 1 and
// must keep doing so. A module that fails to load ends the command with status 1 and nothing on
// stdout.
int run_inspect(const CommandLine& line) {
    std::string error;
    auto module = load_module(line.operands[0], &error);
    if (!module) {
        command_error("inspect", error);
        return 1;
    }
    Json description = describe_module(*module);
    // Both forms are made from the same description, so they can't disagree about the module. The
    // JSON dump gets its closing newline here, while the text form is printed just as it is
    // returned.
    std::string text = line.json ? description.dump(2) + "\n" : describe_as_text(description);
    // The length comes from the string, so a percent sign or a zero byte in a module's text goes
    // out unchanged.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

}  // namespace

const CommandSpec& inspect_command() {
    static const CommandSpec spec = {
        "inspect", "MODULE.gau [--json]",
        "print what a module declares: gauge table, element trees, mouse lists, bitmaps, version",
        "Loads the module as the panel system does and prints what it declares: module id,\n"
        "gauge table in order, each gauge's element tree (kind, resource id, position, flags,\n"
        "bindings, calibration tables, failure and highlight lists), mouse lists, bitmaps\n"
        "(id, size, depth) and version items.\n",
        {json_option()},
        "module", 1, 1, run_inspect,
        [] {
            return std::string(
                "The native gaugehost runs the Linux build of the module of that name and reads\n"
                "bitmaps and version from the .gau it is given.\n");
        }};
    return spec;
}

}  // namespace gh
