/*
 * Finds the command that the first argument names, has the remaining arguments parsed against its
 * row and runs it. Help and unknown names are answered before any parsing. After that the parse
 * result decides between printing help, reporting a mistake and calling the command's own
 * function, whose result becomes the exit status. The usage text is made from the same table that
 * lists the commands.
 */
#include "cli/commands.h"

#include <cstdio>
#include <new>

#include "os/files.h"

namespace gh {
namespace {

// The caller picks the stream: stdout when help was asked for, stderr when the usage follows a
// mistake.
void print_usage(FILE* out) {
    std::fprintf(out,
                 "usage: gaugehost COMMAND [ARGS...]\n"
                 "\n"
                 "The stand-in panel host of the Tarvo gauge modules.\n"
                 "\n"
                 "commands:\n");
    for (const CommandSpec* c : command_table()) std::fprintf(out, "  %-10s %s\n", c->name, c->summary);
    std::fprintf(out, "\n'gaugehost COMMAND --help' describes each command; 'gaugehost --version' prints the\n"
                      "version and the modules and fonts that the host finds.\n");
}

}  // namespace

// Holds pointers to the rows, so each row must outlive the table. Being local to the function, the
// table is built on first use and does not depend on the order in which files initialise their
// statics.
const std::vector<const CommandSpec*>& command_table() {
    // The order of `gaugehost --help` and of the manual.
    static const std::vector<const CommandSpec*> kCommands = {
        &inspect_command(), &render_command(), &state_command(), &run_command(), &golden_command(),
        &vars_command(),    &doc_command(),    &lint_command(),  &serve_command(), &trace_command(),
        &edit_command(),
    };
    return kCommands;
}

int run_command_line(const std::vector<std::string>& args) {
    if (args.empty()) {
        print_usage(stderr);
        return 2;
    }
    const std::string& name = args[0];
    if (name == "--help" || name == "-h" || name == "help") {
        print_usage(stdout);
        return 0;
    }
    const CommandSpec* command = find_command(name);
    if (!command) {
        std::fprintf(stderr, "gaugehost: unknown command '%s'\n\n", name.c_str());
        print_usage(stderr);
        return 2;
    }
    // Inputs are bounded well below the machine's memory; should an
    // allocation still fail, say so rather than abort.
    try {
        CommandLine line;
        // `begin() + 1` is valid because an empty `args` has already returned.
        const std::vector<std::string> command_args(args.begin() + 1, args.end());
        // With --json, what stops the command is also a JSON object on stdout.
        json_errors_for(command_args);
        // Must follow json_errors_for, so that JSON reporting is already set up when a mistake is
        // found here.
        ParseResult parsed = parse_command_line(*command, command_args, &line);
        if (parsed.outcome == ParseOutcome::Help) {
            binary_stdout();
            std::fwrite(parsed.text.data(), 1, parsed.text.size(), stdout);
            return 0;
        }
        if (parsed.outcome == ParseOutcome::Mistake) {
            // Sends out what stdout still buffers, so that it comes before the message on stderr.
            std::fflush(stdout);
            std::fwrite(parsed.text.data(), 1, parsed.text.size(), stderr);
            // The message without "gaugehost COMMAND: " and its newline.
            std::string what = parsed.text;
            const std::string who = std::string("gaugehost ") + command->name + ": ";
            // `rfind` with position 0 matches only at the start. "gaugehost vars: bad value"
            // becomes "bad value"; a text without the prefix stays whole.
            if (what.rfind(who, 0) == 0) what = what.substr(who.size());
            if (!what.empty() && what.back() == '\n') what.pop_back();
            binary_stdout();
            echo_json_error(what);
            return 2;
        }
        return command->run(line);
    } catch (const std::bad_alloc&) {
        // `command` was found before the `try`, so its name is still at hand here. Only bad_alloc
        // is caught; other exceptions leave the function.
        std::fprintf(stderr, "gaugehost %s: out of memory\n", command->name);
        return 1;
    }
}

}  // namespace gh
