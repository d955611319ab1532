#include <cmath>
#include <cstdio>

#include "base/geometry.h"
#include "cli/commands.h"
#include "cli/panel_options.h"
#include "draw/overlay.h"
#include "draw/png.h"
#include "draw/render.h"
#include "describe/describe.h"

namespace gh {

int command_render(const std::vector<std::string>& args) {
    PanelOptions options;
    std::string out_path;
    double scale = 1;
    std::vector<OverlayKind> overlays;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::printf(
                "usage: gaugehost render PANEL.cfg -o OUT.png [options]\n"
                "\n"
                "Loads the panel file, places its gauges, runs the updates and draws to a PNG\n"
                "the first window with every open window over it (or, with --window, that window\n"
                "alone; with --vc, a section of the virtual cockpit): each window's background\n"
                "bitmap (or its Background_color), then each gauge drawn at its own size and\n"
                "scaled to the box its gaugeNN line gives. A gauge the load skipped (its module\n"
                "or gauge is missing) is drawn as a box with its name and 'missing'. What the\n"
                "load found wrong is printed on stderr as FILE:LINE: warning: ...\n"
                "\n"
                "  -o OUT.png         where to write the picture (required)\n"
                "  --scale F          scale the picture by F (0.05 to 4) before writing it\n"
                "  --overlay WHAT     draw over the picture (repeatable): mouse (regions with\n"
                "                     their tooltips, click boxes with their events), calibration\n"
                "                     (needle pivots and a ray through each calibration point),\n"
                "                     boxes (gauge and element boxes)\n"
                "%s%s"
                "\n"
                "Prints the picture's size and pixel hash.\n",
                kPanelOptionsHelp, kReplayOptionsHelp);
            return 0;
        }
        int taken = parse_panel_option("render", args, &i, &options);
        if (taken < 0) return 2;
        if (taken > 0) continue;
        if (arg == "--overlay") {
            OverlayKind kind;
            if (i + 1 >= args.size() || !parse_overlay_kind(args[i + 1], &kind)) {
                std::fprintf(stderr, "gaugehost render: --overlay expects mouse, calibration or boxes\n");
                return 2;
            }
            overlays.push_back(kind);
            ++i;
        } else if (arg == "--scale") {
            if (i + 1 >= args.size() || !parse_number(args[i + 1], &scale) || !(scale >= 0.05 && scale <= 4)) {
                std::fprintf(stderr, "gaugehost render: --scale expects a factor from 0.05 to 4\n");
                return 2;
            }
            ++i;
        } else if (arg == "-o" || arg == "--output") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "gaugehost render: -o needs a file name\n");
                return 2;
            }
            out_path = args[++i];
        } else if (!take_panel_argument("render", arg, &options.panel_path)) {
            return 2;
        }
    }
    if (options.panel_path.empty() || out_path.empty()) {
        std::fprintf(stderr, "usage: gaugehost render PANEL.cfg -o OUT.png [options] (see --help)\n");
        return 2;
    }
    binary_stdout();
    int window = 0;
    auto panel = open_panel("render", options, &window);
    if (!panel) return 1;
    bool one_section = options.window >= 0 || options.vc >= 0;
    if (!one_section && !panel->has_2d_window()) {
        std::string sections;
        for (const PanelWindow& w : panel->windows()) sections += (sections.empty() ? "" : ", ") + w.config.label();
        std::fprintf(stderr,
                     "gaugehost render: %s has no 2D window ([WindowNN]) to draw; --vc NN draws a section of its "
                     "virtual cockpit: %s\n",
                     options.panel_path.c_str(), sections.c_str());
        return 1;
    }
    // The picture is the first window's size (or the section named); scaled,
    // it must still lie within the drawing limit.
    const PanelWindow& shown = panel->windows()[one_section ? window : 0];
    std::optional<int64_t> scaled_w = scaled_pixels(shown.width, scale), scaled_h = scaled_pixels(shown.height, scale);
    if (scaled_w && *scaled_w < 1) scaled_w = 1;
    if (scaled_h && *scaled_h < 1) scaled_h = 1;
    if (scale != 1 && !(scaled_w && scaled_h && drawable_size(*scaled_w, *scaled_h))) {
        std::fprintf(stderr, "gaugehost render: --scale %s makes the %dx%d picture %s, more than this host draws (%s)\n",
                     format_double(scale).c_str(), shown.width, shown.height,
                     scaled_w && scaled_h ? pixel_size_text(*scaled_w, *scaled_h).c_str() : "too large",
                     drawing_limit_text().c_str());
        return 1;
    }
    RenderOptions render_options = render_options_for(*panel, options.night);
    Image image = one_section ? render_window(*panel, window, render_options) : render_screen(*panel, render_options);
    if (scale != 1) image = resize(image, static_cast<int>(*scaled_w), static_cast<int>(*scaled_h));
    for (OverlayKind kind : overlays) {
        if (one_section)
            draw_window_overlay(image, *panel, window, scale, kind, OverlayStyle{});
        else
            draw_screen_overlay(image, *panel, scale, kind, OverlayStyle{});
    }
    std::string error;
    if (!write_png(image, out_path, &error)) {
        std::fprintf(stderr, "gaugehost render: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %dx%d pixel_hash %016llx\n", out_path.c_str(), image.width(), image.height(),
                static_cast<unsigned long long>(pixel_hash(image)));
    return 0;
}

}  // namespace gh
