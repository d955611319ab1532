// gaugehost: the stand-in for the simulator's panel system. Loads gauge
// modules, shows what they declare, runs and renders them. The commands are
// the rows of cli/commands.cpp; --version is answered here.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "draw/text.h"
#include "module/pe_file.h"
#include "os/files.h"
#include "panel/panel.h"
#include "tarvo_version.h"

namespace {

// A module's version as its version resource gives it, without running any of it.
std::string module_version(const std::string& path) {
    std::string error;
    std::optional<gh::PeFile> pe = gh::read_pe_file(path, &error);
    if (!pe) return "not a module (" + error + ")";
    const gh::PeResource* resource = pe->find_resource(gh::kResourceTypeVersion, 1);
    if (!resource) return "no version resource";
    std::optional<gh::VersionInfo> info = gh::parse_version_resource(resource->data, &error);
    if (!info) return "a broken version resource (" + error + ")";
    if (const std::string* text = info->find_string("FileVersion")) return *text;
    const uint16_t* v = info->file_version;
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
}

// The .gau files of the folders that are searched when no other is named,
// and the files of the faces the host draws with: what a user checks first
// when a panel shows placeholders or plain text.
int print_version() {
    std::printf("gaugehost %s\n", TARVO_VERSION);
    std::vector<std::string> seen, modules;
    for (const std::string& dir : gh::Panel::default_gauge_dirs()) {
        std::string prefix;
        std::error_code ec;
        const std::filesystem::path listed = gh::folder_to_list(dir, &prefix);
        const std::string folder = std::filesystem::path(dir).lexically_normal().string();
        if (std::find(seen.begin(), seen.end(), folder) != seen.end()) continue;
        seen.push_back(folder);
        std::vector<std::string> names;
        for (std::filesystem::directory_iterator it(listed, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
            for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            if (ext == ".gau" && it->is_regular_file(ec)) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string path = (std::filesystem::path(folder) / name).string();
            modules.push_back("  " + name + " " + module_version(path) + "  " + path);
        }
    }
    if (modules.empty()) {
        std::string folders;
        for (const std::string& folder : seen) folders += (folders.empty() ? "" : ", ") + folder;
        std::printf("modules: none found in %s\n", folders.c_str());
    } else {
        std::printf("modules:\n");
        for (const std::string& line : modules) std::printf("%s\n", line.c_str());
    }
    std::printf("fonts:\n");
    for (const char* face : gh::kHostFaces) {
        const std::string file = gh::find_font_file(face);
        std::printf("  %s: %s\n", face, file.empty() ? "not found" : file.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Read together (2>&1 | less), the two streams keep their order: no line of
    // standard output waits in a buffer while a message goes out.
    gh::stdout_by_lines();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") return print_version();
    return gh::run_command_line(args);
}
