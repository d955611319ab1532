// The version resource decoder on any bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "module/pe_file.h"

// Rejected bytes must come with a message that is not empty and holds no newline, or the run
// aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    std::string error;
    std::optional<gh::VersionInfo> info = gh::parse_version_resource(bytes, &error);
    if (!info) {
        if (error.empty() || error.find('\n') != std::string::npos) {
            std::fprintf(stderr, "not a one-line message: [%s]\n", error.c_str());
            std::abort();
        }
        return 0;
    }
    // The result is dropped: the call only runs the lookup over whatever the decoder accepted.
    info->find_string("FileVersion");
    return 0;
}
