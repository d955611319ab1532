// The PE reader on any bytes; what it accepts goes on to the checks and
// decoders of the loader: bitmaps (checked, then decoded, which must agree)
// and the version resource.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "module/dib.h"
#include "module/pe_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    std::string error;
    std::optional<gh::PeFile> pe = gh::parse_pe(bytes, &error);
    if (!pe) {
        if (error.empty() || error.find('\n') != std::string::npos) {  // one line, always
            std::fprintf(stderr, "not a one-line message: [%s]\n", error.c_str());
            std::abort();
        }
        return 0;
    }
    pe->find_export("Linkage");
    pe->find_import("KERNEL32.dll");
    pe->find_resource(gh::kResourceTypeBitmap, 1);
    for (const gh::PeSection& section : pe->sections) pe->section_at(section.rva);
    for (const gh::PeResource& r : pe->resources) {
        if (r.type == gh::kResourceTypeBitmap) {
            std::string check_error, decode_error;
            std::optional<gh::Dib> header = gh::check_dib(r.data.data(), r.data.size(), &check_error);
            if (!header) continue;
            // Bitmaps that pass the check decode: the loader relies on it.
            if (!gh::decode_dib(r.data.data(), r.data.size(), &decode_error)) std::abort();
        } else if (r.type == gh::kResourceTypeVersion) {
            gh::parse_version_resource(r.data, &error);
        }
    }
    return 0;
}
