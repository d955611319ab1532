/*
 * Loads the gauge modules from .gau files in a compile-time folder and gives each target a scratch
 * folder and a way to write files there. A module that does not load ends the process with status
 * 1, and a file that cannot be opened aborts it.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz {

std::string gauge_dir() { return TARVO_WIN32_DIR; }

const std::vector<std::shared_ptr<gh::Module>>& modules() {
    static const std::vector<std::shared_ptr<gh::Module>> loaded = [] {
        std::vector<std::shared_ptr<gh::Module>> out;
        for (const char* name : {"Tarvo5", "tarvo1"}) {
            std::string error;
            std::unique_ptr<gh::Module> module = gh::load_module(gauge_dir() + "/" + name + ".gau", &error);
            if (!module) {
                std::fprintf(stderr, "fuzz: %s\n", error.c_str());
                std::exit(1);
            }
            out.push_back(std::move(module));
        }
        return out;
    }();
    return loaded;
}

std::string work_dir(const std::string& name) {
    // Parallel runs of one target each name a folder of their own.
    const char* base = std::getenv("TARVO_FUZZ_WORK");
    // An unset and an empty variable both fall back to the build folder; with
    // TARVO_FUZZ_WORK=work1 and name "panel" the result is work1/panel.
    const std::string dir = (base && *base ? std::string(base) : std::string(TARVO_BINARY_DIR) + "/fuzz-work") + "/" + name;
    std::filesystem::create_directories(dir);
    return dir;
}

void write_file(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace fuzz
