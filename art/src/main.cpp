// tarvo-art: draws every bitmap of Tarvo5 and tarvo1 and the panel
// backgrounds, and writes them as Windows bitmaps.
#include "art.h"
#include "image.h"
#include "sheet.h"

#include <omp.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

namespace {

// Goes to standard output when asked for with --help, and to standard error after a mistake on the
// command line.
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

// Returns 0 on success or --help, 1 when drawing or writing throws, and 2 for a bad command line
// or a sheet path that clashes with another file.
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
            // The test for a following argument sends a trailing --out without a value to the
            // unexpected-argument branch; --sheet works the same way.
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
        // All bitmaps are drawn before the first write, so a failure in drawing leaves the disk
        // untouched.
        const auto outputs = art::all_bitmaps();
        // The sheet never takes the place of a bitmap this run writes, nor of the
        // program itself.
        if (!sheet.empty()) {
            // The program's path has to stay first: the message below recognises it by comparing
            // with the front entry.
            std::vector<std::filesystem::path> others = {std::filesystem::path(argv[0])};
            if (!out_dir.empty())
                for (const auto& o : outputs) others.push_back(std::filesystem::path(out_dir) / o.path);
            for (const auto& other : others) {
                std::error_code ec, ec_sheet, ec_other;
                const auto a = std::filesystem::weakly_canonical(sheet, ec_sheet);
                const auto b = std::filesystem::weakly_canonical(other, ec_other);
                // Two tests are needed. equivalent() finds an existing file reached by another
                // name, such as a link, but cannot match files that do not exist yet; comparing
                // the resolved paths covers a first run into an empty directory.
                if (std::filesystem::equivalent(sheet, other, ec) || (!ec_sheet && !ec_other && !a.empty() && a == b)) {
                    std::fprintf(stderr, "tarvo-art: --sheet %s is %s; nothing is written\n", sheet.c_str(),
                                 other == others.front() ? "this program" : "a bitmap that --out writes");
                    return 2;
                }
            }
        }
        if (!out_dir.empty()) {
            for (const auto& o : outputs) {
                const std::filesystem::path path = std::filesystem::path(out_dir) / o.path;
                // Must come first, because write_file_whole opens its temporary file in this
                // directory.
                std::filesystem::create_directories(path.parent_path());
                art::write_file_whole(path.string(), art::encode_bmp(o.bitmap));
            }
        }
        // Comes last, so bitmaps already written stay in place if the sheet fails.
        if (!sheet.empty()) art::write_sheet(outputs, sheet, calibration);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvo-art: %s\n", e.what());
        return 1;
    }
    return 0;
}
