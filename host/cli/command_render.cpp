/*
 * Draws a panel to a PNG, either the whole simulated screen or one section picked by --window or
 * --vc. The option parsers fill a CommandLine, and run_render turns that into a panel, a picture,
 * overlays and a file, in that order. Size checks come before the drawing, so a scale that asks
 * for too much ends the command before a picture is made. Overlays go on after scaling, and the
 * printed hash is taken from the finished picture. The scale limits are constants shared by the
 * parser, its messages and the help text.
 */
#include <cmath>
#include <cstdio>

#include "base/geometry.h"
#include "cli/commands.h"
#include "base/numbers.h"
#include "cli/panel_options.h"
#include "draw/overlay.h"
#include "draw/png.h"
#include "draw/render.h"
#include "describe/describe.h"

namespace gh {

namespace {

// The factors --scale takes.
constexpr double kLeastScale = 0.05, kMostScale = 4;

// Returns 1 as soon as a step fails, and since the file is written last, no earlier failure
// touches the output path. Success prints one line with the size and the hash.
int run_render(const CommandLine& line) {
    const PanelOptions options = panel_options_of(line);
    const std::string& out_path = line.output;
    const double scale = line.scale;
    const std::vector<OverlayKind>& overlays = line.overlays;
    binary_stdout();
    // open_panel fills this in. It is an index into panel->windows(), not the NN of the option,
    // and it is used below only when a section was named.
    int window = 0;
    auto panel = open_panel("render", options, &window);
    if (!panel) return 1;
    // A negative number means the option was not given, so 0 is a real section: --vc 0 counts as
    // naming one.
    bool one_section = options.window >= 0 || options.vc >= 0;
    // This applies to the screen picture only. A panel that has just virtual cockpit sections can
    // still be drawn once --vc names one of them, so the message lists the labels to choose from.
    if (!one_section && !panel->has_2d_window()) {
        std::string sections;
        // The separator goes before every label but the first, so labels A and B give "A, B".
        for (const PanelWindow& w : panel->windows()) sections += (sections.empty() ? "" : ", ") + w.config.label();
        std::fprintf(stderr,
                     "gaugehost render: %s has no 2D window ([WindowNN]) to draw; --vc NN draws a section of its "
                     "virtual cockpit: %s\n",
                     options.panel_path.c_str(), sections.c_str());
        return 1;
    }
    // The picture is the screen (or the section named); scaled, it must still
    // lie within the drawing limit.
    const ScreenSize shown = one_section ? ScreenSize{panel->windows()[static_cast<size_t>(window)].width,
                                                      panel->windows()[static_cast<size_t>(window)].height}
                                         : panel->screen();
    // An empty result means the scaled size has no usable number; the message below then says "too
    // large" instead of giving a size.
    std::optional<int64_t> scaled_w = scaled_pixels(shown.width, scale), scaled_h = scaled_pixels(shown.height, scale);
    // A narrow picture can shrink to less than a pixel: 8 pixels at 0.05 is 0.4. Each side is held
    // at 1 or more so that the resize has something to fill.
    if (scaled_w && *scaled_w < 1) scaled_w = 1;
    if (scaled_h && *scaled_h < 1) scaled_h = 1;
    // At scale 1 both this check and the resize are skipped. At any other scale, getting past this
    // point means both sizes hold a value, which the dereferences in the resize depend on.
    if (scale != 1 && !(scaled_w && scaled_h && drawable_size(*scaled_w, *scaled_h))) {
        std::fprintf(stderr, "gaugehost render: --scale %s makes the %dx%d picture %s, more than this host draws (%s)\n",
                     format_double(scale).c_str(), shown.width, shown.height,
                     scaled_w && scaled_h ? pixel_size_text(*scaled_w, *scaled_h).c_str() : "too large",
                     drawing_limit_text().c_str());
        return 1;
    }
    // Only a warning: the picture of the empty screen is still written and the command can still
    // succeed.
    if (!one_section && panel->screen_windows().empty())
        command_warning("render", "no window is open: the screen is drawn empty (--show IDENT opens one)");
    RenderOptions render_options = render_options_for(*panel, options.night);
    Image image = one_section ? render_window(*panel, window, render_options) : render_screen(*panel, render_options);
    // Resizing comes before the overlays, so their lines and texts are not resampled with the
    // picture. That is why the overlay calls take the scale: they have to place panel positions on
    // the resized image.
    if (scale != 1) image = resize(image, static_cast<int>(*scaled_w), static_cast<int>(*scaled_h));
    // Drawn in the order the options were given, so a later overlay lies over an earlier one.
    for (OverlayKind kind : overlays) {
        if (one_section)
            draw_window_overlay(image, *panel, window, scale, kind, OverlayStyle{});
        else
            draw_screen_overlay(image, *panel, scale, kind, OverlayStyle{});
    }
    // Never over one of the files it read: the panel file, a background, a module, the flight.
    std::string error;
    std::vector<InputFile> inputs = panel->input_files();
    // The flight comes from an option, so it is added to the panel's own list here. Each entry
    // pairs a path with the words that describe it, and an empty path means there is no replay.
    if (!options.replay.path.empty()) inputs.push_back({options.replay.path, "the flight"});
    // The inputs go along with the picture, so a refusal to write over one of them arrives as
    // false with its text in error, like any other failed write.
    if (!write_png(image, out_path, &error, &inputs)) {
        command_error("render", error);
        return 1;
    }
    // The hash covers the scaling and the overlays too, so runs can be compared by it only when
    // they use the same options. It is padded with zeros to 16 hex digits.
    std::printf("%s: %dx%d pixel_hash %016llx\n", out_path.c_str(), image.width(), image.height(),
                static_cast<unsigned long long>(pixel_hash(image)));
    return 0;
}

}  // namespace

const Option& overlay_option() {
    static const Option row = {
        "--overlay", "WHAT",
        "draw over the picture (repeatable): mouse (regions with their tooltips, click boxes with their events), "
        "calibration (needle pivots and a ray through each calibration point), boxes (gauge and element boxes)",
        [](CommandLine& line, const std::string& value, std::string* error) {
            // Has no value until parse_overlay_kind succeeds, so it may be read only after the
            // check.
            OverlayKind kind;
            if (!parse_overlay_kind(value, &kind)) {
                *error = "--overlay expects mouse, calibration or boxes";
                return false;
            }
            // Appends instead of replacing, which is what makes the option repeatable. Naming a
            // kind twice draws it twice.
            line.overlays.push_back(kind);
            return true;
        },
        "expects mouse, calibration or boxes"};
    return row;
}

// Exactly one panel file is taken. The scale range in the help is formatted from the same
// constants that the parser compares with, so changing a limit changes both.
const CommandSpec& render_command() {
    static const CommandSpec spec = {
        "render", "PANEL.cfg -o OUT.png [options]", "draw the screen of a panel, or one window, with its gauges to a PNG",
        "Loads the panel file, places its gauges, runs the updates and draws to a PNG\n"
        "the simulator's screen with every open window on it, the main panel at the\n"
        "bottom, black where no window stands (or, with --window, that window alone; with\n"
        "--vc, a section of the virtual cockpit): each window's background\n"
        "bitmap (or its Background_color), then each gauge drawn at its own size and\n"
        "scaled to the box its gaugeNN line gives. A gauge the load skipped (its module\n"
        "or gauge is missing) is drawn as a box with its name and 'missing'. What the\n"
        "load found wrong is printed on stderr as FILE:LINE: warning: ...\n",
        option_rows({
            {
                {"-o", "OUT.png",
                 "where to write the picture (required; never one of the files it reads: the panel file, a "
                 "background, a module)",
                 set_value<&CommandLine::output>,
                 "needs a file name", "--output", true},
                {"--scale", "F", "scale the picture by F (" + format_double(kLeastScale) + " to " +
                                     format_double(kMostScale) + ") before writing it",
                 [](CommandLine& line, const std::string& value, std::string* error) {
                     // The range test is written as a negation so that NaN is refused: every
                     // comparison with NaN is false, which makes the negated test true. Both ends
                     // are allowed, so 0.05 and 4 pass while 0.04 and 4.01 do not.
                     if (!parse_number(value, &line.scale) || !(line.scale >= kLeastScale && line.scale <= kMostScale)) {
                         *error = "--scale expects a factor from " + format_double(kLeastScale) + " to " +
                                  format_double(kMostScale);
                         return false;
                     }
                     return true;
                 },
                 "expects a factor from " + format_double(kLeastScale) + " to " + format_double(kMostScale)},
                overlay_option(),
            },
            panel_option_rows(),
            replay_option_rows(),
        }),
        "panel file", 1, 1, run_render, [] { return std::string("Prints the picture's size and pixel hash.\n"); }};
    return spec;
}

}  // namespace gh
