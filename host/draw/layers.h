// The layers a frame is composed from, kept between frames.
//
// A placed gauge keeps its canvas at its own size with every element drawn, the canvas
// resampled to its box, and what each element showed when it was drawn. A window keeps its
// background (decoded and lit once) and its composed picture; the screen keeps its own while
// another window is open over the first. A frame asks each gauge what changed since the last
// one (GaugeLayers::plan): an element that shows something else dirties where it drew and
// where it draws now, row by row; there every element is drawn again in tree order, clipped
// (GaugeLayers::draw, for several gauges at once on the shared workers), over a copy of the
// static images at the bottom of the tree (the face under the needles), which are composed
// once and again only where one of them changes; the pixels that came
// out different are resampled into the box, and only those rectangles of the window and the
// screen are composed again. Nothing changed costs a comparison per element.
//
// Every step is the full drawing limited to a clip rectangle, so the picture is the same
// pixels as a drawing from nothing (the tests compare the two after all kinds of change).
// The cache is the panel's (PanelDrawCache): it ends with the panel, and whatever a drawing
// reads that is not in the comparison (the modules' bitmaps, the background file) belongs to
// the panel and does not change while it lives.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "draw/raster.h"
#include "draw/render.h"
#include "draw/text.h"
#include "draw/workers.h"
#include "panel/panel.h"

namespace gh {

// The light an element is drawn in.
enum class LightKind : uint8_t { Plain, Lit, Dark };

// Element bitmaps as images, converted (black keyed out, tinted) once per module and light.
// Safe to use from several threads.
class ElementBitmaps {
  public:
    // The bitmap `id` of the module; an empty image where the module has none. The image
    // stays where it is for as long as this lives.
    const Image& get(const Module& module, ID id, bool transparent, LightKind light);

    // Takes over the images of `other` that belong to the modules `alive` (the images stay
    // where they are); the rest go.
    void take_from(ElementBitmaps& other, const std::vector<const Module*>& alive);

  private:
    std::mutex mutex_;
    std::map<std::tuple<const Module*, ID, bool, LightKind>, Image> images_;
};

// What an element showed when it was drawn: everything its pixels depend on.
struct ElementLook {
    const ELEMENT_HEADER* element = nullptr;
    bool drawn = false;
    ENUM type = 0;
    ID image = -1;  // the bitmap drawn (an icon's state included); -1: none
    FLAGS flags = 0;
    PIXPOINT position{}, ofs{};
    int offset_x = 0, offset_y = 0;
    uint64_t angle_bits = 0;
    std::string text;
    int hilite_first = -1, hilite_last = -1;
    // A string's own record fields.
    PIXPOINT box{};
    COLORREF32 fore = 0, back = 0, hilite = 0;
    std::array<char, 32> font{};
    SINT32 weight = 0, char_height = 0;
    UINT32 text_flags = 0;
    UINT16 num_chars = 0;
};

// The drawing mode of a frame, as far as gauges see it.
struct LightMode {
    bool night = false, panel_lights_on = false;
    friend bool operator==(const LightMode&, const LightMode&) = default;
};

// Where an element drew on its gauge's canvas: a rectangle, or a needle's rotated footprint.
struct Footprint {
    Rect bounds;
    bool rotated = false;
    RotatedFootprint rotation;
    // The columns [*x0, *x1) of row y it covers.
    void row(int y, int* x0, int* x1) const;
};

class GaugeLayers {
  public:
    // Compares what the gauge shows with what it showed at the last frame and works out what
    // to draw again. with_box: also keep the box (render_gauge wants only the canvas). True if
    // there is drawing to do.
    bool plan(const GaugeInstance& g, LightMode mode, bool with_box);
    // Does the drawing planned. Besides this gauge's own buffers it uses only the bitmaps and
    // the fonts, each under its own lock, so the gauges of a frame can be drawn on several
    // threads at once.
    void draw(const GaugeInstance& g, ElementBitmaps& bitmaps);
    // The rectangles of the box whose pixels the last draw may have changed.
    const std::vector<Rect>& changes() const { return changes_; }

    const Image& canvas() const { return canvas_; }
    // The gauge at its box's size.
    const Image& boxed() const { return resampler_.identity() ? canvas_ : box_; }

  private:
    void redraw(const GaugeInstance& g, ElementBitmaps& bitmaps, const Rect& clip);
    // The elements [from, to) drawn within clip over what `image` holds there.
    void draw_elements(Image& image, const GaugeInstance& g, ElementBitmaps& bitmaps, size_t from, size_t to,
                       const Rect& clip);

    bool valid_ = false;
    const Module* module_ = nullptr;
    LightMode mode_;
    bool with_box_ = false;
    bool whole_ = false;  // the plan: draw everything
    std::vector<ElementLook> looks_;
    std::vector<Footprint> drew_;        // where each element drew on the canvas
    std::vector<const Image*> images_;   // each element's bitmap, looked up when first drawn
    std::vector<TextStyle> styles_;      // each string's style
    // Scratch of a frame: the old and new footprints of what changed, the rectangles to draw
    // again, the box rectangles that changed.
    std::vector<Footprint> changed_;
    std::vector<Rect> dirty_, stretches_, changes_;
    // The static images at the bottom of the tree, below the first element of any other kind,
    // composed once (base_) and copied where the elements over them are drawn again; drawn
    // anew only where one of them changes (base_dirty_).
    size_t base_count_ = 0;
    std::vector<Rect> base_dirty_;
    Image canvas_, before_, box_, base_;
    Resampler resampler_;
};

// The rectangles of a picture that may have changed, gathered for one reader between its
// looks: every pixel that differs from what the picture held at the reader's last look lies
// in one of them. Before the first look, and after a change of everything, the whole picture.
// Past kMostRects rectangles each new one joins the one nearest it, so a reader that seldom
// looks costs no memory.
class ChangeLog {
  public:
    static constexpr size_t kMostRects = 64;
    void add(const Rect& r);
    void add_everything() { everything_ = true; }
    // What has changed since the last take, within `picture` (the picture's rectangle now).
    std::vector<Rect> take(const Rect& picture);
    // The same, appended to *out (whose room is kept from frame to frame).
    void take(const Rect& picture, std::vector<Rect>* out);

  private:
    bool everything_ = true;
    std::vector<Rect> rects_;
};

class WindowLayers {
  public:
    // Brings the window's picture up to date; the rectangles (window coordinates) that may
    // differ from the last frame's go to both logs.
    void refresh(const Panel& panel, int window, const RenderOptions& options, ElementBitmaps& bitmaps,
                 std::map<const GaugeInstance*, GaugeLayers>& gauges, Workers* workers);
    const Image& picture() const { return picture_; }
    // What changed since the screen composed this window last, and since the window's own
    // reader (take_window_changes) looked last.
    ChangeLog& for_screen() { return for_screen_; }
    ChangeLog& for_reader() { return for_reader_; }

    // The window's layers go on with the instances of a panel loaded anew: `now` gives the
    // new instance of each old one that kept its drawing (nullptr: none).
    void carry_over(const std::map<const GaugeInstance*, const GaugeInstance*>& now);

  private:
    void note_background(const PanelWindow& w, bool night);  // what it will be made for
    // The background at the window's size, darkened at night, with the
    // placeholders of the gauges the load skipped on it.
    void load_background(const Panel& panel, int window);

    bool valid_ = false;
    bool relink_ = false;  // layers_ point at the gauges' layers of another panel
    // What the background was made for.
    int width_ = -1, height_ = -1;
    std::string skipped_;  // the placeholders drawn on it
    bool has_background_ = false, night_ = false;
    std::string file_;
    Rgba fill_{};
    Image background_, picture_;
    // The window's gauges as last composed, in drawing order, with their boxes and, per gauge,
    // the gauges whose boxes overlap its box (itself included), in drawing order.
    std::vector<const GaugeInstance*> gauges_;
    std::vector<Rect> boxes_;
    std::vector<std::vector<size_t>> overlaps_;
    std::vector<GaugeLayers*> layers_;                    // the gauges' layers, as gauges_
    std::vector<size_t> to_draw_;                         // scratch: the gauges a frame draws
    std::vector<const GaugeInstance*> now_gauges_;        // scratch: the gauges as they are now
    std::vector<Rect> now_boxes_, moved_;                 // scratch: their boxes, where gauges changed places
    std::vector<std::pair<size_t, Rect>> gauge_changes_;  // scratch: (gauge, window rectangle)
    ChangeLog for_screen_, for_reader_;
};

// What a panel's drawing leaves for the panel loaded in its place from the same files (an
// edit's rebuild: a background file that changed on disk is not looked at again): its layers,
// and what each gauge was drawn from.
struct KeptDrawing {
    std::unique_ptr<PanelDrawCache> cache;
    struct Gauge {
        const GaugeInstance* was = nullptr;  // a key only: the instance is gone
        int window_number = 0;
        bool vcockpit = false;
        const GAUGEHDR* header = nullptr;
        std::weak_ptr<Module> module;  // alive where the new panel runs the same module
        int px = 0, py = 0, pw = 0, ph = 0;
    };
    std::vector<Gauge> gauges;
    struct Window {
        int number = 0;
        bool vcockpit = false;
    };
    std::vector<Window> windows;
};

// Everything cached of one panel.
class PanelLayers : public PanelDrawCache {
  public:
    static PanelLayers& of(const Panel& panel);  // made on first use

    // Takes the drawing from a panel about to go (which keeps nothing).
    static KeptDrawing keep(const Panel& panel);
    // The panel loaded in its place goes on from it: each gauge of the same module and
    // gauge, drawn at the same size on the same window, keeps its layers (where it stands
    // is of no matter: a moved gauge only moves), and each window of the same section its
    // picture, so that the next frame draws and composes only what differs.
    static void go_on(KeptDrawing kept, const Panel& fresh);

    const Image& window(const Panel& panel, int window, const RenderOptions& options);
    const Image& screen(const Panel& panel, const RenderOptions& options);
    // For the one reader of each picture: the rectangles that may have changed since its last
    // look (the whole picture at the first), as ChangeLog gathers them.
    std::vector<Rect> take_screen_changes();
    std::vector<Rect> take_window_changes(int window);
    // Drops the layers of a window (by index) that is not open on the screen.
    void forget_window(const Panel& panel, int window);
    size_t gauge_layers() const { return gauges_.size(); }

  private:
    ElementBitmaps bitmaps_;
    std::map<const GaugeInstance*, GaugeLayers> gauges_;
    std::vector<WindowLayers> windows_;
    // The screen, and what it was composed of.
    bool screen_valid_ = false;
    Image screen_;
    std::vector<int> screen_windows_;  // the windows drawn, bottom first
    std::vector<Rect> screen_areas_;   // where each stands on the screen
    std::vector<Rect> changes_, window_changes_;  // scratch
    std::vector<int> shown_;                      // scratch: the open windows
    ChangeLog screen_log_;             // for the screen's reader
    Rect screen_rect_;                 // the screen's rectangle at the last composition
};

}  // namespace gh
