// doc: the reference of gauge modules (describe/reference.h) and the manual's
// pages written from the host's rows (cli/manual.h), written to a folder or
// checked against one.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "base/paths.h"
#include "cli/commands.h"
#include "cli/manual.h"
#include "describe/reference.h"
#include "draw/png.h"
#include "draw/png_read.h"
#include "os/files.h"
#include "os/library.h"

namespace gh {
namespace {

// Looks for '/' only, as the reference's own paths are written with it. A path without a folder
// gives an empty string, which run_doc takes as the output folder itself.
std::string parent_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The files under a folder, relative and '/' separated, sorted.
std::vector<std::string> files_under(const std::string& dir) {
    std::vector<std::string> out;
    std::string prefix;
    std::error_code ec;
    const std::filesystem::path root = folder_to_list(dir, &prefix);
    // A folder that does not exist gives an empty list and no error, so drift can still go on and
    // report each file as missing.
    if (!std::filesystem::is_directory(root, ec)) return out;
    std::filesystem::recursive_directory_iterator it(root, ec);
    // The error_code forms keep the walk from throwing. An error while stepping ends the loop, and
    // the names found up to then are returned.
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string rel = std::filesystem::relative(it->path(), root, ec).generic_string();
        // drift looks these names up among the reference's paths, which use '/'. A name left with
        // a backslash would count as an extra file.
        std::replace(rel.begin(), rel.end(), '\\', '/');
        out.push_back(rel);
    }
    // A directory walk has no promised order; sorted, the extra files are reported in the same
    // order on every run.
    std::sort(out.begin(), out.end());
    return out;
}

// Differences between the reference and the folder: text byte for byte,
// pictures by their pixels (the PNG bytes may differ with the encoder).
std::vector<std::string> drift(const std::vector<ReferenceFile>& files, const std::string& dir) {
    // Works in two directions: each file of the reference is looked for in the folder, then each
    // file of the folder in the reference. No difference stops the comparison, so one run lists
    // them all. An empty result means a match.
    std::vector<std::string> problems;
    std::set<std::string> expected;
    for (const ReferenceFile& f : files) {
        expected.insert(f.path);
        const std::string path = dir + "/" + f.path;
        if (!file_exists(path)) {
            problems.push_back(f.path + ": missing");
            continue;
        }
        if (f.is_picture) {
            std::string error;
            std::optional<Image> old = read_png(path, &error);
            if (!old) {
                // A picture that cannot be read is one more difference, with the reader's message
                // as its text.
                problems.push_back(f.path + ": " + error);
            } else if (old->width() != f.picture.width() || old->height() != f.picture.height()) {
                problems.push_back(f.path + ": " + std::to_string(old->width()) + "x" + std::to_string(old->height()) +
                                   ", now " + std::to_string(f.picture.width()) + "x" +
                                   std::to_string(f.picture.height()));
            } else if (pixel_hash(*old) != pixel_hash(f.picture)) {
                long long changed = 0;
                // The sizes were found equal above, so both pixel lists have the same length and
                // one index serves both.
                for (size_t i = 0; i < old->pixels().size(); ++i) changed += !(old->pixels()[i] == f.picture.pixels()[i]);
                problems.push_back(f.path + ": " + std::to_string(changed) + " pixels differ");
            }
        } else {
            std::optional<std::vector<uint8_t>> old = read_file_bytes(path, nullptr);
            if (!old || std::string(old->begin(), old->end()) != f.text) {
                // The first line that differs, for the reader.
                const std::string before = old ? std::string(old->begin(), old->end()) : std::string();
                size_t line = 1, at = 0;
                // Counts the newlines in the part both texts share. With "a\nb" on disk and "a\nc"
                // now, the walk passes one newline and stops at the third byte, so line is 2. When
                // one text is the beginning of the other, it stops where the shorter one ends.
                while (at < before.size() && at < f.text.size() && before[at] == f.text[at]) {
                    if (before[at] == '\n') ++line;
                    ++at;
                }
                problems.push_back(f.path + ": differs from line " + std::to_string(line));
            }
        }
    }
    // The other direction: what lies in the folder but belongs to no file of the reference, such
    // as the card of a gauge that has since been removed.
    for (const std::string& path : files_under(dir))
        if (!expected.count(path)) problems.push_back(path + ": not part of the reference");
    return problems;
}

// Builds the whole reference in memory first, then either compares it with the folder (--check) or
// writes it. A failure while building therefore leaves the folder as it was. Returns 0 when the
// reference matches or is written, else 1.
int run_doc(const CommandLine& line) {
    const std::vector<std::string>& modules = line.operands;
    const std::string& out_dir = line.output;
    const bool check = line.check;
    ReferenceOptions options;
    options.gauge_dirs = line.gauge_dirs;
    options.site = line.site;
    binary_stdout();
    options.progress = [](const std::string& gauge, int index, int count) {
        // The carriage return puts each step over the one before, and the name is padded to 24
        // columns so that a short one covers the rest of a longer one. It goes to stderr, which
        // keeps stdout for the results.
        std::fprintf(stderr, "\rgaugehost doc: %d/%d %-24s", index, count, gauge.c_str());
        if (index == count) std::fprintf(stderr, "\n");
    };
    const std::vector<ManualPage> pages = manual_pages();
    // The reference gets the title and path of each manual page before it is built; the texts of
    // the pages join the list of files only afterwards.
    for (const ManualPage& page : pages) options.other_pages.push_back({page.title, page.path});
    std::vector<ReferenceFile> files;
    std::string error;
    if (!build_reference(modules, options, &files, &error)) {
        // The message starts with a newline because the progress line may still be open, its
        // cursor at the end.
        std::fprintf(stderr, "\ngaugehost doc: %s\n", error.c_str());
        return 1;
    }
    // The manual's pages, from the host's rows, beside the cards.
    for (const ManualPage& page : pages) {
        ReferenceFile file;
        file.path = page.path;
        file.text = page.text;
        files.push_back(std::move(file));
    }
    if (check) {
        // The check ends in one of the two returns below, before any folder is made or file
        // written.
        const std::vector<std::string> problems = drift(files, out_dir);
        for (const std::string& p : problems) std::printf("%s/%s\n", out_dir.c_str(), p.c_str());
        if (!problems.empty()) {
            std::printf("the reference in %s differs from what gaugehost doc writes now (%zu files); write it anew "
                        "with gaugehost doc ... -o %s\n",
                        out_dir.c_str(), problems.size(), out_dir.c_str());
            return 1;
        }
        std::printf("%s: the reference matches (%zu files)\n", out_dir.c_str(), files.size());
        return 0;
    }
    // What it reads: the modules, and natively their builds. A reference that would
    // replace one of them is refused before any file is written.
    std::vector<InputFile> inputs;
    for (const std::string& m : modules) {
        inputs.push_back({m, "a module"});
        // An empty path means that there is no native build to protect for this module, so only
        // the module itself is listed.
        if (std::string code = native_code_path(m); !code.empty()) inputs.push_back({code, "a module's native build"});
    }
    // Every target is tested before the first folder is made. Tested one by one while writing, a
    // clash at the last file would leave a half-written reference behind.
    for (const ReferenceFile& f : files)
        if (std::string clash = output_clash(out_dir + "/" + f.path, inputs); !clash.empty()) {
            std::fprintf(stderr, "gaugehost doc: %s/%s is %s that this command reads; nothing is written\n",
                         out_dir.c_str(), f.path.c_str(), clash.c_str());
            return 1;
        }
    std::set<std::string> folders;
    for (const ReferenceFile& f : files) {
        const std::string folder = parent_of(f.path);
        const std::string dir = folder.empty() ? out_dir : out_dir + "/" + folder;
        // Many files share a folder, so each folder is made once and then remembered. A file
        // "M/pictures/p.png" needs DIR/M/pictures; one at the top needs only DIR.
        if (!folders.count(dir)) {
            if (!make_folder(dir, &error)) {
                std::fprintf(stderr, "gaugehost doc: %s\n", error.c_str());
                return 1;
            }
            folders.insert(dir);
        }
        const std::string path = out_dir + "/" + f.path;
        const bool ok = f.is_picture ? write_png(f.picture, path, &error, &inputs)
                                     : write_file_bytes(path, f.text.data(), f.text.size(), &error, &inputs);
        // The first failure ends the command. Files written before it stay in the folder, since
        // nothing here takes them back.
        if (!ok) {
            std::fprintf(stderr, "gaugehost doc: %s\n", error.c_str());
            return 1;
        }
    }
    std::printf("%s: %zu files\n", out_dir.c_str(), files.size());
    return 0;
}

}  // namespace

const CommandSpec& doc_command() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The least number of operands is 1 and there is no upper limit, as one reference can
    // cover several modules.
    static const CommandSpec spec = {
        "doc", "MODULE.gau... -o DIR [--check] [--gauges DIR]",
        "write the reference of modules: a Markdown card with pictures per gauge",
        "Writes the reference of the modules for panel designers into DIR: README.md, an\n"
        "index of every gauge; host.md, the host's variables, events, failure keys,\n"
        "tooltips and selection sequences by name with the gauges that use each, and the\n"
        "simulator's name, unit and conversion of each variable and event; and per\n"
        "gauge MODULE/GAUGE.md, a card with pictures in MODULE/pictures/: the gauge at the\n"
        "default state and in each of its states (icon states, needles at their table's\n"
        "ends and middle, sliders at both ends of their travel, highlights, failures), its\n"
        "size, its click areas drawn and listed with what a click does, what it reads and\n"
        "sends, its failure reactions, elements and parameter text. Every picture is made\n"
        "on a fresh host with the gauge alone. Beside them the manual's pages, written\n"
        "from the host's own tables: commands.md (every command and option), panel-file.md\n"
        "(the sections and keys of panel files), scenarios.md (the commands of scenario\n"
        "files), api.md (the preview's requests) and limits.md.\n",
        {
            {"-o", "DIR",
             "the reference's folder (made if missing; files of an earlier reference that are no longer part of it "
             "are left alone)",
             set_value<&CommandLine::output>,
             "needs a folder", "--output", true},
            {"--check", nullptr,
             "write nothing: compare DIR with the reference and print each difference (text byte for byte, pictures "
             "by their pixels, files missing or extra); exit 1 if there is one",
             set_switch<&CommandLine::check>},
            {"--site", "ADDRESS",
             std::string("the site each card links to fly its gauge alone, as ADDRESS?gauge=Module!Gauge (default ") +
                 kReferenceSite + ", the site ./build.sh makes, seen from docs/reference; empty: no link)",
             set_value<&CommandLine::site>},
            gauges_option(),
        },
        "module", 1, kAnyNumber, run_doc};
    return spec;
}

}  // namespace gh
