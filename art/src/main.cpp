// tarvo-art: draws every bitmap of Tarvo5 and tarvo1 and the panel
// backgrounds, and writes them as Windows bitmaps.
#include "art.h"
#include "sheet.h"

#include <omp.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void usage(std::FILE* to) {
    std::fputs(
        "usage: tarvo-art [--out DIR] [--sheet FILE.png [--calibration]]\n"
        "  --out DIR       write DIR/tarvo5/bitmaps/*.bmp, DIR/tarvo1/bitmaps/*.bmp\n"
        "                  and DIR/panels/tarvo/*.bmp\n"
        "  --sheet FILE    write a PNG contact sheet of every bitmap\n"
        "  --calibration   on the sheet, draw the ray from each needle pivot\n"
        "                  through every calibration point\n"
        "  --help          show this text\n",
        to);
}

}  // namespace

int main(int argc, char** argv) {
    omp_set_num_threads(1);
    std::string out_dir, sheet;
    bool calibration = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            usage(stdout);
            return 0;
        } else if (!std::strcmp(a, "--out") && i + 1 < argc) {
            out_dir = argv[++i];
        } else if (!std::strcmp(a, "--sheet") && i + 1 < argc) {
            sheet = argv[++i];
        } else if (!std::strcmp(a, "--calibration")) {
            calibration = true;
        } else {
            std::fprintf(stderr, "tarvo-art: unexpected argument '%s'\n", a);
            usage(stderr);
            return 2;
        }
    }
    if (out_dir.empty() && sheet.empty()) {
        usage(stderr);
        return 2;
    }
    if (calibration && sheet.empty()) {
        std::fputs("tarvo-art: --calibration needs --sheet\n", stderr);
        return 2;
    }
    try {
        const auto outputs = art::all_bitmaps();
        if (!out_dir.empty()) {
            for (const auto& o : outputs) {
                const std::filesystem::path path = std::filesystem::path(out_dir) / o.path;
                std::filesystem::create_directories(path.parent_path());
                const auto bytes = art::encode_bmp(o.bitmap);
                // Through a temporary file beside it: a failed write leaves the old bitmap whole.
                std::filesystem::path temporary = path;
                temporary += ".tmp";
                {
                    std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
                    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
                    f.close();
                    if (!f) {
                        std::error_code ec;
                        std::filesystem::remove(temporary, ec);
                        throw std::runtime_error("cannot write " + path.string());
                    }
                }
                std::filesystem::rename(temporary, path);
            }
        }
        if (!sheet.empty()) art::write_sheet(outputs, sheet, calibration);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvo-art: %s\n", e.what());
        return 1;
    }
    return 0;
}
