#include <cstdio>

#include "cli/commands.h"
#include "cli/panel_options.h"
#include "describe/inspect.h"
#include "module/module_loader.h"

namespace gh {

int command_inspect(const std::vector<std::string>& args) {
    bool json = false;
    std::string path;
    json_errors_for(args);
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::printf(
                "usage: gaugehost inspect MODULE.gau [--json]\n"
                "\n"
                "Loads the module as the panel system does and prints what it declares: module id,\n"
                "gauge table in order, each gauge's element tree (kind, resource id, position, flags,\n"
                "bindings, calibration tables, failure and highlight lists), mouse lists, bitmaps\n"
                "(id, size, depth) and version items.\n"
                "\n"
                "  --json   print JSON instead of indented text\n"
                "\n"
                "The native gaugehost runs the Linux build of the module of that name and reads\n"
                "bitmaps and version from the .gau it is given.\n");
            return 0;
        }
        if (arg == "--json") {
            json = true;
        } else if (!arg.empty() && arg[0] == '-') {
            command_error("inspect", "unknown option '" + arg + "' (see --help)");
            return 2;
        } else if (path.empty()) {
            path = arg;
        } else {
            command_error("inspect", "one module at a time ('" + arg + "' is extra)");
            return 2;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: gaugehost inspect MODULE.gau [--json]\n");
        echo_json_error("no module given (usage: gaugehost inspect MODULE.gau [--json])");
        return 2;
    }
    std::string error;
    auto module = load_module(path, &error);
    if (!module) {
        command_error("inspect", error);
        return 1;
    }
    Json description = describe_module(*module);
    std::string text = json ? description.dump(2) + "\n" : describe_as_text(description);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

}  // namespace gh
