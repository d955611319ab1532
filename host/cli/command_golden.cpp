// Golden images: a list of named renders with the pixel hash each must give.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/commands.h"
#include "cli/panel_options.h"
#include "base/paths.h"
#include "cli/golden_diff.h"
#include "draw/overlay.h"
#include "draw/png.h"
#include "draw/render.h"
#include "os/files.h"
#include "describe/describe.h"

namespace gh {
namespace {

// What a line of the list may carry after its panel file: the panel options
// and render's --overlay.
const std::vector<Option>& golden_entry_rows() {
    // Put together once and shared by all entries of the list.
    static const std::vector<Option> rows = option_rows({{overlay_option()}, panel_option_rows(), replay_option_rows()});
    return rows;
}

// Splits at any run of white space, so columns may be lined up with spaces or tabs. A name or path
// with a space in it cannot be written in the list. A blank line gives no words.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Returns 0 when every hash held or the new ones were accepted, 1 when some changed, and 2 when
// the run could not be finished. A return of 2 inside the loop comes before the list is written,
// so --accept then keeps none of the new hashes.
int run_golden(const CommandLine& line) {
    const std::string& list_path = line.operands[0];
    const std::string &out_dir = line.out_dir, &diff_dir = line.diff_dir;
    const bool accept = line.accept, only_changed = line.only_changed;
    const std::vector<std::string>& gauge_dirs = line.gauge_dirs;
    binary_stdout();
    std::ifstream in(list_path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "gaugehost golden: %s cannot be read\n", list_path.c_str());
        return 2;
    }
    std::vector<std::string> lines;
    for (std::string text; std::getline(in, text);) {
        // The file is opened in binary, so a list with CR LF endings keeps its '\r' here. Left on,
        // it would be written back into the list by --accept.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back(text);
    }
    // Closed early because --accept may write over the list at the end, and Windows can refuse to
    // replace a file that is still open.
    in.close();
    std::string folder = folder_of(list_path);
    // What the run reads, which none of its pictures may replace: the list, and each
    // entry's panel file, backgrounds and modules.
    std::vector<InputFile> inputs = {{list_path, "the golden list"}};
    int changed = 0;
    for (size_t li = 0; li < lines.size(); ++li) {
        std::vector<std::string> w = words_of(lines[li]);
        // The first character can be read without a test, since a word from the split is never
        // empty.
        if (w.empty() || w[0][0] == '#') continue;
        std::string where = list_path + ":" + std::to_string(li + 1);
        if (w.size() < 3) {
            std::fprintf(stderr, "%s: expected NAME HASH PANEL.cfg [options]\n", where.c_str());
            return 2;
        }
        // A new one for each entry, so that no option of one line carries over to the next.
        CommandLine entry;
        entry.panel.strict = true;  // the list's panels load cleanly unless an entry says --no-strict
        std::string mistake;
        if (!parse_options(golden_entry_rows(), std::vector<std::string>(w.begin() + 3, w.end()), &entry, &mistake)) {
            std::fprintf(stderr, "%s: bad render option: %s\n", where.c_str(), mistake.c_str());
            return 2;
        }
        PanelOptions options = entry.panel;
        const std::string& panel_arg = w[2];
        // A list "tests/golden.txt" that names "../p.cfg" gives "tests/../p.cfg", whatever folder
        // the command is run from.
        options.panel_path = (!panel_arg.empty() && panel_arg[0] == '/') ? panel_arg : folder + "/" + panel_arg;
        options.gauge_dirs = gauge_dirs;
        // The folders of the command line stand before those of the entry's own --gauges.
        options.gauge_dirs.insert(options.gauge_dirs.end(), entry.gauge_dirs.begin(), entry.gauge_dirs.end());
        const std::vector<OverlayKind>& overlays = entry.overlays;
        // A flight, like the panel, is named relative to the list's folder.
        if (!options.replay.path.empty()) options.replay.path = join_path(folder, options.replay.path);
        int window = 0;
        auto panel = open_panel("golden", options, &window);
        if (!panel) return 2;
        // The list of inputs grows with each entry and is not cleared, so a picture written later
        // is also held against the files of earlier entries.
        for (InputFile& f : panel->input_files()) inputs.push_back(std::move(f));
        RenderOptions render_options = render_options_for(*panel, options.night);
        // Both numbers are negative when the entry asks for neither --window nor --vc; the whole
        // screen is then rendered.
        Image image = options.window >= 0 || options.vc >= 0 ? render_window(*panel, window, render_options)
                                                             : render_screen(*panel, render_options);
        for (OverlayKind kind : overlays) {
            // The same condition as for the render above, and the two have to stay alike: the
            // overlay is drawn into the picture that render made.
            if (options.window >= 0 || options.vc >= 0)
                draw_window_overlay(image, *panel, window, 1, kind, OverlayStyle{});
            else
                draw_screen_overlay(image, *panel, 1, kind, OverlayStyle{});
        }
        char hash[32];
        // Always 16 lower-case digits with leading zeros. The comparison below is one of text, so
        // the list has to spell the hash the same way. A "-" never matches, which makes a new
        // entry count as changed until it is accepted.
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(pixel_hash(image)));
        bool same = w[1] == hash;
        if (same) {
            std::printf("%-20s %s ok\n", w[0].c_str(), hash);
            if (!diff_dir.empty()) {
                std::string error;
                // A render whose hash held is kept as the picture to compare with, should a later
                // run give another hash.
                if (!keep_known_render(diff_dir, w[0], hash, image, inputs, &error)) {
                    std::fprintf(stderr, "gaugehost golden: %s\n", error.c_str());
                    return 2;
                }
            }
        } else {
            ++changed;
            std::printf("%-20s %s CHANGED (list has %s)\n", w[0].c_str(), hash, w[1].c_str());
            if (!diff_dir.empty()) {
                std::string report, error;
                // Comes before the new render is kept below, so that the comparison is still made
                // against the earlier one.
                if (!write_golden_difference(diff_dir, w[0], w[1], image, inputs, &report, &error)) {
                    std::fprintf(stderr, "gaugehost golden: %s\n", error.c_str());
                    return 2;
                }
                std::printf("%s", report.c_str());
                // Accepted, the new render is the one to compare with next.
                if (accept && !keep_known_render(diff_dir, w[0], hash, image, inputs, &error)) {
                    std::fprintf(stderr, "gaugehost golden: %s\n", error.c_str());
                    return 2;
                }
            }
            // Keep the line's layout: replace the hash word in place.
            size_t at = lines[li].find(w[1], lines[li].find(w[0]) + w[0].size());
            if (at != std::string::npos) lines[li].replace(at, w[1].size(), hash);
        }
        // With --only-changed a picture whose hash held is skipped; without --out no picture is
        // written here at all.
        if (!out_dir.empty() && !(only_changed && same)) {
            std::string error;
            if (!write_png(image, out_dir + "/" + w[0] + ".png", &error, &inputs)) {
                std::fprintf(stderr, "gaugehost golden: %s\n", error.c_str());
                return 2;
            }
        }
    }
    if (accept && changed > 0) {
        std::string text, error;
        // The line ends were dropped on reading, so each line gets a '\n' again, the last one too.
        // A list that had CR LF endings comes out with LF.
        for (const std::string& list_line : lines) text += list_line + "\n";
        if (!write_file_bytes(list_path, text.data(), text.size(), &error)) {
            std::fprintf(stderr, "gaugehost golden: %s; the list is as it was\n", error.c_str());
            return 2;
        }
        std::printf("accepted %d new hashes into %s\n", changed, list_path.c_str());
        // Accepted changes count as success, so the 1 for changed hashes is not returned.
        return 0;
    }
    return changed > 0 ? 1 : 0;
}

}  // namespace

const CommandSpec& golden_command() {
    // Takes exactly one operand, the list, which run_golden reads without testing that it is
    // there.
    static const CommandSpec spec = {
        "golden", "LIST [--out DIR [--only-changed]] [--diff DIR] [--accept] [--gauges DIR]",
        "check (or --accept) the golden image list: renders and pixel hashes",
        "Renders every entry of a golden image list and compares its pixel hash with the\n"
        "one the list keeps. A line of the list is\n"
        "  NAME  HASH  PANEL.cfg [render options: --set, --fail, --select, --updates,\n"
        "      --night, --window, --vc, --show, --no-strict, --overlay, --replay,\n"
        "      --interpolate]\n"
        "with PANEL.cfg and a --replay's FLIGHT.csv relative to the list's folder ('#'\n"
        "lines are comments; a HASH of '-' is not known yet). Every entry loads its panel\n"
        "with --strict (a warning of the panel file stops the list) unless it carries\n"
        "--no-strict. Prints one line per entry: ok, or CHANGED with the old and the new\n"
        "hash. Exits 1 if any hash changed.\n",
        {
            {"--out", "DIR", "write NAME.png of every entry into DIR, for review",
             set_value<&CommandLine::out_dir>,
             "needs a folder"},
            {"--only-changed", nullptr, "with --out: write only the entries whose hash changed",
             set_switch<&CommandLine::only_changed>},
            {"--diff", "DIR",
             "on a changed hash write DIR/NAME.expected.png, NAME.new.png and NAME.diff.png (the new picture faded, "
             "changed pixels in magenta, their box in yellow) and name them; the expected picture is the render kept "
             "in DIR/known/ by an earlier run whose hash held",
             set_value<&CommandLine::diff_dir>,
             "needs a folder"},
            {"--accept", nullptr, "write the new hashes into LIST (comments and order kept)",
             set_switch<&CommandLine::accept>},
            gauges_option(),
        },
        "list", 1, 1, run_golden};
    return spec;
}

}  // namespace gh
