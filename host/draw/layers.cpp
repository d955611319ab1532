/*
 * Draws gauges, windows and the screen into pictures that are kept, and repaints only what differs
 * from the last time. GaugeLayers draws a gauge's elements on a canvas of native size and scales
 * it to the gauge's box, WindowLayers composes the boxes over a background, and PanelLayers
 * composes the windows. Changes travel upwards as rectangles, shifted into the next level's
 * coordinates and kept in a ChangeLog for each reader. plan must come before draw, and draws may
 * run on several threads, sharing the locked ElementBitmaps. keep and go_on hand the pictures to a
 * newly loaded panel.
 */
#include "draw/layers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "draw/placeholder.h"
#include "draw/text.h"
#include "module/dib.h"

namespace gh {
namespace {

// Night light: the panel lights' warm glow on luminous elements, and the
// bluish darkness of everything unlit.
constexpr double kLitR = 1.0, kLitG = 0.80, kLitB = 0.55;
constexpr double kDarkR = 0.30, kDarkG = 0.30, kDarkB = 0.36;
// The screen where no window stands: the simulator shows the outside view there.
constexpr Rgba kScreenColour{0, 0, 0, 255};

struct Light {
    double r, g, b;
};

Light light_of(LightKind kind) {
    switch (kind) {
        case LightKind::Lit: return {kLitR, kLitG, kLitB};
        case LightKind::Dark: return {kDarkR, kDarkG, kDarkB};
        default: return {1, 1, 1};
    }
}

// At night the luminous flag is tested first, so an image that is both luminous and bright follows
// the panel lights. A bright one alone keeps its day colours, and the rest go dark.
LightKind light_for(FLAGS image_flags, LightMode mode) {
    if (!mode.night) return LightKind::Plain;
    if (image_flags & IMAGE_USE_LUMINOUS) return mode.panel_lights_on ? LightKind::Lit : LightKind::Dark;
    if (image_flags & IMAGE_USE_BRIGHT) return LightKind::Plain;
    return LightKind::Dark;
}

// Red is in the lowest byte: 0x0000FF is full red. Black is made clear before the tint, so only a
// colour given as black turns clear, not one that the tint darkens to black.
Rgba colour(COLORREF32 c, LightKind kind, bool transparent_black) {
    Rgba out{static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
             static_cast<uint8_t>((c >> 16) & 0xFF), 255};
    if (transparent_black && out.r == 0 && out.g == 0 && out.b == 0) out.a = 0;
    if (kind != LightKind::Plain && out.a) {
        const Light light = light_of(kind);
        out = tinted(out, light.r, light.g, light.b);
    }
    return out;
}

bool transparent(const ELEMENT_HEADER* e) { return (e->image_flags & IMAGE_USE_TRANSPARENCY) != 0; }

// The bitmap an element draws now; -1 for none.
ID image_of(const ElementState& s) {
    const ELEMENT_HEADER* e = s.element;
    switch (e->element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE:
        case ELEMENT_TYPE_SLIDER:
        case ELEMENT_TYPE_NEEDLE: return e->resource_id;
        // The bitmaps of an icon's states have consecutive ids: with resource_id 100, state 2
        // draws 102.
        case ELEMENT_TYPE_ICON: return s.icon_has_bitmap ? e->resource_id + s.icon_state : -1;
        default: return -1;
    }
}

// Angles are compared by their bits, so that any change counts, and an angle that is not a number
// still equals itself; with == it would be drawn again every time.
uint64_t bits_of(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

bool same_point(const PIXPOINT& a, const PIXPOINT& b) { return a.x == b.x && a.y == b.y; }

// Tells whether an element would draw the same as when take_look last noted it. Whatever drawing
// depends on must be compared here and copied there, or a change to it leaves old pixels on the
// canvas.
bool same_look(const ElementLook& l, const ElementState& s) {
    const ELEMENT_HEADER* e = s.element;
    if (l.element != e || l.drawn != s.drawn || l.type != e->element_type || l.image != image_of(s) ||
        l.flags != e->image_flags || !same_point(l.position, e->position) || !same_point(l.ofs, e->ofs))
        return false;
    // Hidden then and now: the rest cannot show. When the element appears again, drawn itself
    // differs and the whole look is taken anew.
    if (!s.drawn) return true;
    // Only the values that this type draws with count: a new angle on a slider, say, causes no
    // drawing.
    switch (e->element_type) {
        case ELEMENT_TYPE_SLIDER: return l.offset_x == s.offset_x && l.offset_y == s.offset_y;
        case ELEMENT_TYPE_NEEDLE: return l.angle_bits == bits_of(s.angle_deg);
        case ELEMENT_TYPE_STRING: {
            auto* str = reinterpret_cast<const ELEMENT_STRING*>(e);
            return l.text == s.text && l.hilite_first == s.hilite_first && l.hilite_last == s.hilite_last &&
                   same_point(l.box, str->box_size) && l.fore == str->fore_color && l.back == str->back_color &&
                   l.hilite == str->hilite_color && std::memcmp(l.font.data(), str->font_name, l.font.size()) == 0 &&
                   l.weight == str->font_weight && l.char_height == str->char_height &&
                   l.text_flags == str->draw_text_flags && l.num_chars == str->num_chars;
        }
        default: return true;
    }
}

// Overwrites the noted look, so the comparison and any use of the old one must come first.
// Offsets, angle and text are copied for every type, the string fields only for strings, since
// only those elements have them.
void take_look(ElementLook& l, const ElementState& s) {
    const ELEMENT_HEADER* e = s.element;
    l.element = e;
    l.drawn = s.drawn;
    l.type = e->element_type;
    l.image = image_of(s);
    l.flags = e->image_flags;
    l.position = e->position;
    l.ofs = e->ofs;
    l.offset_x = s.offset_x;
    l.offset_y = s.offset_y;
    l.angle_bits = bits_of(s.angle_deg);
    l.text.assign(s.text);  // keeps its buffer
    l.hilite_first = s.hilite_first;
    l.hilite_last = s.hilite_last;
    if (e->element_type == ELEMENT_TYPE_STRING) {
        auto* str = reinterpret_cast<const ELEMENT_STRING*>(e);
        l.box = str->box_size;
        l.fore = str->fore_color;
        l.back = str->back_color;
        l.hilite = str->hilite_color;
        std::memcpy(l.font.data(), str->font_name, l.font.size());
        l.weight = str->font_weight;
        l.char_height = str->char_height;
        l.text_flags = str->draw_text_flags;
        l.num_chars = str->num_chars;
    }
}

// The image belongs to bitmaps and the reference points into its map, which is why a gauge can
// keep a pointer to it between frames.
const Image& element_image(const ElementState& s, const Module& module, LightMode mode, ElementBitmaps& bitmaps) {
    const ELEMENT_HEADER* e = s.element;
    return bitmaps.get(module, image_of(s), transparent(e), light_for(e->image_flags, mode));
}

// Where an element may draw on the canvas.
// The size of the bitmap an element draws now (0 x 0 for none), without converting it.
void image_size(const ElementState& s, const Module& module, int* w, int* h) {
    const ID id = image_of(s);
    const ModuleBitmap* bitmap = id >= 0 ? module.bitmap(static_cast<uint32_t>(id)) : nullptr;
    const bool some = bitmap && bitmap->width > 0 && bitmap->height > 0;  // as Image counts them
    *w = some ? bitmap->width : 0;
    *h = some ? bitmap->height : 0;
}

// plan uses this to know what to repaint and draw_elements to know what to skip, so it must hold
// every pixel draw_element may write; one left out would stay stale. A hidden element has an empty
// footprint.
Footprint footprint_of(const ElementState& s, const Module& module, const Rect& canvas) {
    Footprint f;
    if (!s.drawn) return f;
    const ELEMENT_HEADER* e = s.element;
    switch (e->element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE:
        case ELEMENT_TYPE_ICON:
        case ELEMENT_TYPE_SLIDER: {
            int w = 0, h = 0;
            image_size(s, module, &w, &h);
            const int dx = e->element_type == ELEMENT_TYPE_SLIDER ? s.offset_x : 0;
            const int dy = e->element_type == ELEMENT_TYPE_SLIDER ? s.offset_y : 0;
            f.bounds = Rect::at(e->position.x + dx, e->position.y + dy, w, h).intersect(canvas);
            break;
        }
        case ELEMENT_TYPE_NEEDLE: {
            int w = 0, h = 0;
            image_size(s, module, &w, &h);
            // A turned bitmap also keeps its extent row by row, because the box around a slanted
            // needle is mostly pixels the needle never touches.
            f.rotated = true;
            f.rotation = RotatedFootprint(canvas.width(), canvas.height(), w, h, e->position.x, e->position.y,
                                          e->ofs.x, e->ofs.y, s.angle_deg);
            f.bounds = f.rotation.bounds();
            break;
        }
        case ELEMENT_TYPE_STRING: {
            auto* str = reinterpret_cast<const ELEMENT_STRING*>(e);
            // A negative box size counts as 0, which gives an empty box instead of one turned
            // inside out.
            f.bounds = Rect::at(e->position.x, e->position.y, std::max(0, str->box_size.x), std::max(0, str->box_size.y))
                           .intersect(canvas);
            break;
        }
        default:
            break;
    }
    return f;
}

// How a string element's text is drawn, in the light of the mode.
void style_of(const ElementState& s, LightMode mode, TextStyle* style) {
    const ELEMENT_HEADER* e = s.element;
    auto* str = reinterpret_cast<const ELEMENT_STRING*>(e);
    const LightKind light = light_for(e->image_flags, mode);
    // The name may fill its array without a closing zero, so its length is bounded by the array's
    // size.
    style->font_name.assign(str->font_name, strnlen(str->font_name, sizeof str->font_name));
    style->weight = str->font_weight;
    style->char_height = str->char_height;
    style->num_chars = str->num_chars;
    style->fore = colour(str->fore_color, light, false);
    // Only the background can turn clear; black text and black highlights stay visible on a
    // transparent element.
    style->back = colour(str->back_color, light, transparent(e));
    style->hilite = colour(str->hilite_color, light, false);
    style->draw_text_flags = str->draw_text_flags;
}

// One element, drawn within clip with its bitmap (a string: with its style): children over
// parents, in tree order.
void draw_element(Image& canvas, const ElementState& s, const Image& image, const TextStyle& style, const Rect& clip) {
    const ELEMENT_HEADER* e = s.element;
    switch (e->element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE:
        case ELEMENT_TYPE_ICON:
            blit(canvas, image, e->position.x, e->position.y, clip);
            break;
        case ELEMENT_TYPE_SLIDER:
            blit(canvas, image, e->position.x + s.offset_x, e->position.y + s.offset_y, clip);
            break;
        case ELEMENT_TYPE_NEEDLE:
            blit_rotated(canvas, image, e->position.x, e->position.y, e->ofs.x, e->ofs.y, s.angle_deg, true, clip);
            break;
        case ELEMENT_TYPE_STRING: {
            auto* str = reinterpret_cast<const ELEMENT_STRING*>(e);
            draw_text(canvas, e->position.x, e->position.y, str->box_size.x, str->box_size.y, s.text, s.hilite_first,
                      s.hilite_last, style, clip);
            break;
        }
        default:
            break;
    }
}

// Rows of the canvas compared at a time when looking for what a redraw changed: the changed
// pixels' bounding box per band follows a slanted needle closely.
constexpr int kBandRows = 8;

}  // namespace

void Footprint::row(int y, int* x0, int* x1) const {
    // The extent is half open and x0 >= x1 means an empty row. A row outside the bounds answers
    // with x1 equal to x0, so callers need no range check of their own.
    if (rotated) return rotation.row(y, x0, x1);
    const bool inside = y >= bounds.y0 && y < bounds.y1;
    *x0 = bounds.x0;
    *x1 = inside ? bounds.x1 : bounds.x0;
}

const Image& ElementBitmaps::get(const Module& module, ID id, bool transparent_black, LightKind light) {
    // The module counts by its address, so entries must not outlive it: another module could later
    // stand at the same address. take_from drops the entries of modules that are gone.
    const auto key = std::make_tuple(&module, id, transparent_black, light);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = images_.find(key);
        if (found != images_.end()) return found->second;
    }
    // Converted outside the lock; should another thread have made it meanwhile, its copy
    // (the same pixels) is kept.
    std::shared_ptr<const Dib> bitmap = id >= 0 ? module.pixels(static_cast<uint32_t>(id)) : nullptr;
    // With an id of -1 or a bitmap the module does not have, this stays empty and is stored as
    // such, so the next call finds it at once.
    Image img;
    if (bitmap) {
        img = image_from_dib(*bitmap, transparent_black);
        if (light != LightKind::Plain) {
            const Light l = light_of(light);
            tint(img, l.r, l.g, l.b);
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // emplace leaves an entry that is already there, so two threads that converted the same bitmap
    // both return the one stored image.
    return images_.emplace(key, std::move(img)).first->second;
}

// Draws the elements from up to but not including to, in order. elements, drew_, images_ and
// styles_ share one index, so plan must have sized and filled them for this gauge. The base passes
// its own range, the canvas the rest.
void GaugeLayers::draw_elements(Image& image, const GaugeInstance& g, ElementBitmaps& bitmaps, size_t from, size_t to,
                                const Rect& clip) {
    for (size_t i = from; i < to; ++i) {
        const ElementState& s = g.elements[i];
        if (!s.drawn || drew_[i].bounds.intersect(clip).empty()) continue;
        // Looked up at the first drawing and kept until plan sees the element change, so a bitmap
        // that never shows is never converted.
        if (!images_[i]) images_[i] = &element_image(s, *g.module, mode_, bitmaps);
        draw_element(image, s, *images_[i], styles_[i], clip);
    }
}

// The canvas within clip: the base copied (clear where there is none), then every element
// over it, in tree order: the same pixels as drawing them all from clear.
void GaugeLayers::redraw(const GaugeInstance& g, ElementBitmaps& bitmaps, const Rect& clip) {
    if (base_count_ > 0)
        copy_pixels(canvas_, base_, clip, 0, 0);
    else
        fill(canvas_, clip, Rgba{});
    draw_elements(canvas_, g, bitmaps, base_count_, g.elements.size(), clip);
}

// Compares the gauge with what was drawn last and returns whether draw has work. The new looks are
// noted here already, so a true result must be followed by draw before the next plan; otherwise
// that plan finds no difference and the change never reaches the canvas.
bool GaugeLayers::plan(const GaugeInstance& g, LightMode mode, bool with_box) {
    changes_.clear();
    dirty_.clear();
    base_dirty_.clear();
    // These make the kept pictures useless as a whole: another module, light, size or number of
    // elements, or a box asked for now and not before. The box's size counts only when a box is
    // wanted.
    whole_ = !valid_ || module_ != g.module || !(mode_ == mode) || canvas_.width() != g.native_w ||
             canvas_.height() != g.native_h || looks_.size() != g.elements.size() || with_box_ != with_box ||
             (with_box && (resampler_.dst_width() != g.pw || resampler_.dst_height() != g.ph));
    // The number of elements can agree while the elements are others, so their addresses are
    // compared too.
    for (size_t i = 0; !whole_ && i < looks_.size(); ++i) whole_ = looks_[i].element != g.elements[i].element;

    if (whole_) {
        valid_ = true;
        module_ = g.module;
        mode_ = mode;
        with_box_ = with_box;
        canvas_.reshape(g.native_w, g.native_h);  // every pixel is drawn
        // The base is the run of static images at the start of the tree order, painted once and
        // then copied. It ends at the first element of another type, because a later static image
        // may lie over a moving one: static, static, needle, static gives 2.
        base_count_ = 0;
        while (base_count_ < g.elements.size() &&
               g.elements[base_count_].element->element_type == ELEMENT_TYPE_STATIC_IMAGE)
            ++base_count_;
        if (base_count_ > 0) base_.reshape(g.native_w, g.native_h);
        base_dirty_.clear();
        looks_.resize(g.elements.size());
        drew_.resize(g.elements.size());
        // Pointers from the last layout may belong to other elements or another light, so all are
        // dropped.
        images_.assign(g.elements.size(), nullptr);  // looked up as they are drawn
        styles_.resize(g.elements.size());
        for (size_t i = 0; i < g.elements.size(); ++i) {
            take_look(looks_[i], g.elements[i]);
            drew_[i] = footprint_of(g.elements[i], *g.module, canvas_.rect());
            if (g.elements[i].element->element_type == ELEMENT_TYPE_STRING) style_of(g.elements[i], mode_, &styles_[i]);
        }
        if (with_box) {
            // A resampler for the same two sizes is kept.
            if (resampler_.src_width() != canvas_.width() || resampler_.src_height() != canvas_.height() ||
                resampler_.dst_width() != g.pw || resampler_.dst_height() != g.ph)
                resampler_ = Resampler(canvas_.width(), canvas_.height(), g.pw, g.ph);
            // When no scaling is needed nothing is ever written to box_, so it is not sized.
            if (!resampler_.identity()) box_.reshape(g.pw, g.ph);
        }
        return true;
    }

    // What changed: each element that shows something else dirties where it was and where
    // it is now, row by row. The dirty rows are cut into bands; in each band, the stretches
    // the changes cover (merged where they meet) are the rectangles drawn again, so no pixel
    // is drawn twice and a slanted needle dirties little more than itself.
    changed_.clear();
    Rect reach;
    for (size_t i = 0; i < looks_.size(); ++i) {
        const ElementState& s = g.elements[i];
        if (same_look(looks_[i], s)) continue;
        // The old footprint goes in before the lines below overwrite it. Without it a needle that
        // moved would leave its former self on the canvas.
        changed_.push_back(drew_[i]);
        // A static image in the base can still be hidden, shown or moved; the base must then be
        // painted again at both places, or redraw would copy the old state from it.
        if (i < base_count_) base_dirty_.push_back(drew_[i].bounds);
        take_look(looks_[i], s);
        // The look may have changed its bitmap or its light, so the image is looked up again when
        // drawn.
        images_[i] = nullptr;
        drew_[i] = footprint_of(s, *g.module, canvas_.rect());
        if (s.element->element_type == ELEMENT_TYPE_STRING) style_of(s, mode_, &styles_[i]);
        changed_.push_back(drew_[i]);
        if (i < base_count_) base_dirty_.push_back(drew_[i].bounds);
        // The last entry but one is the old footprint, the last the new one; reach grows around
        // both.
        reach = reach.unite(changed_[changed_.size() - 2].bounds).unite(drew_[i].bounds);
    }
    reach = reach.intersect(canvas_.rect());
    // Bands start at the top of reach, not at multiples of kBandRows: rows 5 to 20 give the bands
    // 5 to 13 and 13 to 20.
    for (int y0 = reach.y0; y0 < reach.y1; y0 += kBandRows) {
        const int y1 = std::min(reach.y1, y0 + kBandRows);
        stretches_.clear();
        for (const Footprint& f : changed_) {
            const int from = std::max(y0, f.bounds.y0), to = std::min(y1, f.bounds.y1);
            // Starts as an empty span, with a above b; it stays so when the footprint has no pixel
            // in this band, and is skipped below.
            int a = std::numeric_limits<int>::max(), b = std::numeric_limits<int>::min();
            for (int y = from; y < to; ++y) {
                int x0 = 0, x1 = 0;
                f.row(y, &x0, &x1);
                if (x0 >= x1) continue;
                a = std::min(a, x0);
                b = std::max(b, x1);
            }
            if (a >= b) continue;
            // A stretch takes the band's whole height even if the change covers fewer rows, so two
            // stretches of one band need comparing in x alone.
            Rect stretch{a, y0, b, y1};
            for (size_t k = 0; k < stretches_.size();) {
                // Stretches that only touch are merged as well: 10 to 20 and 20 to 30 become 10 to
                // 30.
                if (stretches_[k].x1 < stretch.x0 || stretch.x1 < stretches_[k].x0) {
                    ++k;
                    continue;
                }
                // The merged stretch is wider and may now reach ones already passed, so the search
                // starts over. The last entry fills the gap, as the order of stretches does not
                // matter.
                stretch = stretch.unite(stretches_[k]);
                stretches_[k] = stretches_.back();
                stretches_.pop_back();
                k = 0;
            }
            stretches_.push_back(stretch);
        }
        for (const Rect& r : stretches_) {
            const Rect area = r.intersect(canvas_.rect());
            if (!area.empty()) dirty_.push_back(area);
        }
    }
    // A changed element whose old and new footprints are both empty needs no drawing; its look is
    // already noted.
    if (dirty_.empty()) return false;
    // before_ is only a scratch picture: draw fills it within the dirty areas, and elsewhere its
    // pixels mean nothing.
    if (before_.width() != canvas_.width() || before_.height() != canvas_.height())
        before_.reshape(canvas_.width(), canvas_.height());
    return true;
}

// Carries out the last plan and fills changes_ with what differs in the gauge's box, in the box's
// own coordinates. It works on this gauge's members and the shared bitmaps only, which lets
// several gauges draw at once.
void GaugeLayers::draw(const GaugeInstance& g, ElementBitmaps& bitmaps) {
    if (whole_) {
        whole_ = false;
        // The base comes first, since redraw copies it to the canvas.
        if (base_count_ > 0) {
            fill(base_, base_.rect(), Rgba{});
            draw_elements(base_, g, bitmaps, 0, base_count_, base_.rect());
        }
        redraw(g, bitmaps, canvas_.rect());
        if (with_box_) {
            if (!resampler_.identity()) resampler_.resample(canvas_, box_, box_.rect());
            changes_.push_back(Rect::at(0, 0, g.pw, g.ph));
        }
        return;
    }
    // The base is mended before the canvas, which takes its pixels from there.
    for (const Rect& area : base_dirty_) {
        fill(base_, area, Rgba{});
        draw_elements(base_, g, bitmaps, 0, base_count_, area);
    }
    for (const Rect& area : dirty_) {
        // The old pixels are saved just before they are painted over. This relies on the dirty
        // areas not overlapping: a second one would save pixels that are already new.
        copy_pixels(before_, canvas_, area, 0, 0);
        redraw(g, bitmaps, area);
    }
    if (!with_box_) return;

    // Only the pixels that came out different go on into the box, band by band.
    for (const Rect& area : dirty_)
        for (int y0 = area.y0; y0 < area.y1; y0 += kBandRows) {
            const int y1 = std::min(area.y1, y0 + kBandRows);
            // Drawing again does not mean a visible change: an element under another may alter
            // nothing. Each row is trimmed from both ends to its differing pixels, and the band's
            // box is the union of those rows.
            Rect band;
            for (int y = y0; y < y1; ++y) {
                const Rgba* now = canvas_.row(y);
                const Rgba* was = before_.row(y);
                int x0 = area.x0, x1 = area.x1;
                while (x0 < x1 && now[x0] == was[x0]) ++x0;
                while (x1 > x0 && now[x1 - 1] == was[x1 - 1]) --x1;
                if (x0 < x1) band = band.unite({x0, y, x1, y + 1});
            }
            if (band.empty()) continue;
            // The band is in canvas pixels; affected gives the rectangle of the box to scale
            // again, and only that is reported to the window.
            const Rect out = resampler_.affected(band);
            if (!resampler_.identity()) resampler_.resample(canvas_, box_, out);
            if (!out.empty()) changes_.push_back(out);
        }
}

namespace {

// The placeholders a window's background shows: the gauges the load skipped there.
std::string skipped_key(const Panel& panel, int window) {
    // Everything that shows of a placeholder goes into one string, so comparing two strings tells
    // whether the background must be made again.
    std::string key;
    for (const SkippedGauge& s : panel.skipped())
        if (s.window == window)
            key += std::to_string(s.px) + "," + std::to_string(s.py) + "," + std::to_string(s.pw) + "," +
                   std::to_string(s.ph) + (s.placement.html ? "h" : "") + s.name + '\n' + s.label + '\n';
    return key;
}

// A gauge counts as the same only with the same box. A pointer that carry_over set to null matches
// no gauge of the panel, so its old box is composed again.
bool has_entry(const std::vector<const GaugeInstance*>& gauges, const std::vector<Rect>& boxes,
               const GaugeInstance* g, const Rect& box) {
    for (size_t i = 0; i < gauges.size(); ++i)
        if (gauges[i] == g && boxes[i] == box) return true;
    return false;
}

}  // namespace

// Exchanges the old panel's gauges for their successors, or for null where there is none. relink_
// then makes the next refresh find the layers again and compare the placeholders.
void WindowLayers::carry_over(const std::map<const GaugeInstance*, const GaugeInstance*>& now) {
    for (const GaugeInstance*& g : gauges_) {
        auto it = now.find(g);
        g = it == now.end() ? nullptr : it->second;
    }
    relink_ = true;
}

// Notes what the background is made from. refresh compares these values to see whether it is out
// of date, and load_background reads them, so this must run before it.
void WindowLayers::note_background(const PanelWindow& w, bool night) {
    width_ = w.width;
    height_ = w.height;
    has_background_ = w.has_background;
    file_ = w.config.file_path;
    night_ = night;
    fill_ = Rgba{w.config.background[0], w.config.background[1], w.config.background[2], 255};
}

void WindowLayers::load_background(const Panel& panel, int window) {
    const PanelWindow& w = panel.windows()[static_cast<size_t>(window)];
    // The plain colour comes first and stays if there is no bitmap or it cannot be read.
    background_ = Image(width_, height_, fill_);
    if (has_background_) {
        std::string error;
        if (std::optional<Dib> dib = read_bmp_file(file_, &error))
            background_ = image_from_dib(*dib, false);
        else
            std::fprintf(stderr, "gaugehost: note: %s; [Window%02d] uses its Background_color\n", error.c_str(),
                         w.config.number);
        // window_size= draws the background at the window's size on the screen.
        if (background_.width() != width_ || background_.height() != height_)
            background_ = resize(background_, width_, height_);
    }
    // The tint comes before the placeholders, so night does not darken them.
    if (night_) tint(background_, kDarkR, kDarkG, kDarkB);
    draw_skipped_gauges(background_, panel, window);
}

// Once everything counts as changed a single rectangle adds nothing. Merged rectangles may cover
// unchanged pixels, which costs a reader some work but never hides a change from it.
void ChangeLog::add(const Rect& r) {
    if (everything_ || r.empty()) return;
    if (rects_.size() < kMostRects) {
        if (rects_.capacity() < kMostRects) rects_.reserve(kMostRects);  // once: a frame allocates nothing
        rects_.push_back(r);
        return;
    }
    // Full: `r` joins the rectangle whose box with it adds the fewest pixels, so that changes
    // far apart stay apart.
    auto pixels = [](const Rect& a) { return int64_t(a.width()) * a.height(); };
    // The cost is what the box gains: for a 10 x 10 rectangle and a like one right beside it, the
    // union has 200 pixels, so 100 are added; with a gap of 80 between them it has 1000 and 900
    // are added.
    size_t best = 0;
    int64_t least = INT64_MAX;
    for (size_t i = 0; i < rects_.size(); ++i)
        if (const int64_t added = pixels(rects_[i].unite(r)) - pixels(rects_[i]); added < least) {
            least = added;
            best = i;
        }
    rects_[best] = rects_[best].unite(r);
}

std::vector<Rect> ChangeLog::take(const Rect& picture) {
    std::vector<Rect> out;
    take(picture, &out);
    return out;
}

// Adds to out without emptying it, then empties the log, so each change is handed out once. That
// is why every reader needs a log of its own.
void ChangeLog::take(const Rect& picture, std::vector<Rect>* out) {
    if (everything_) {
        if (!picture.empty()) out->push_back(picture);
    } else {
        for (const Rect& r : rects_) {
            const Rect inside = r.intersect(picture);
            if (!inside.empty()) out->push_back(inside);
        }
    }
    everything_ = false;
    // clear keeps the vector's room, so later adds need no new memory.
    rects_.clear();
}

// Brings the window's picture up to date in a fixed order: check the background, list the gauges,
// plan each one, draw those that need it, then compose in drawing order. Only the drawing is
// shared out to workers. Whatever changes in the picture goes into both logs, since the screen and
// the other reader take their changes at different times.
void WindowLayers::refresh(const Panel& panel, int window, const RenderOptions& options, ElementBitmaps& bitmaps,
                           std::map<const GaugeInstance*, GaugeLayers>& gauges, Workers* workers) {
    const PanelWindow& w = panel.windows()[static_cast<size_t>(window)];
    const Rgba fill{w.config.background[0], w.config.background[1], w.config.background[2], 255};
    bool full = !valid_;
    bool new_background = false;
    // A panel loaded anew may skip other gauges: their placeholders are on the background.
    std::string skipped;
    // Placeholders can differ only after a panel was loaded anew, so the string is not built on an
    // ordinary frame.
    if (relink_) skipped = skipped_key(panel, window);
    if (!valid_ || width_ != w.width || height_ != w.height || has_background_ != w.has_background ||
        night_ != options.night || file_ != w.config.file_path || !(fill_ == fill) || (relink_ && skipped != skipped_)) {
        // Done now and not with the loading, because load_background may run on a worker and reads
        // these values.
        note_background(w, options.night);
        skipped_ = relink_ ? skipped : skipped_key(panel, window);
        new_background = full = true;
    }

    // The window's gauges, in the order they are drawn, and their boxes.
    now_gauges_.clear();
    now_boxes_.clear();
    for (const auto& g : panel.instances()) {
        if (g->window != window) continue;
        now_gauges_.push_back(g.get());
        now_boxes_.push_back(Rect::at(g->px, g->py, g->pw, g->ph));
    }
    const size_t n = now_gauges_.size();
    moved_.clear();
    // The old lists are still in gauges_ and boxes_ here, so the comparison works both ways:
    // entries only in the old lists have left a place, entries only in the new ones have come to
    // one.
    if (now_gauges_ != gauges_ || now_boxes_ != boxes_) {
        // Other gauges, or elsewhere (a panel loaded anew): where a gauge went from or came
        // to is composed again, while those that stayed are drawn in the same order.
        std::vector<const GaugeInstance*> stayed_before, stayed_now;
        for (size_t i = 0; i < gauges_.size(); ++i) {
            if (has_entry(now_gauges_, now_boxes_, gauges_[i], boxes_[i]))
                stayed_before.push_back(gauges_[i]);
            else
                moved_.push_back(boxes_[i]);
        }
        for (size_t i = 0; i < n; ++i) {
            if (has_entry(gauges_, boxes_, now_gauges_[i], now_boxes_[i]))
                stayed_now.push_back(now_gauges_[i]);
            else
                moved_.push_back(now_boxes_[i]);
        }
        // Gauges that stayed but are stacked in another order would look different wherever they
        // overlap, and no rectangle in moved_ covers that.
        if (stayed_before != stayed_now) full = true;
        // Swapped instead of copied, so both pairs of lists keep their memory for the next frame.
        gauges_.swap(now_gauges_);
        boxes_.swap(now_boxes_);
        relink_ = true;
    }
    if (full || relink_) {
        relink_ = false;
        // Each list runs upwards in drawing order and contains the gauge itself unless its box is
        // empty, so composing from it stacks the gauges correctly.
        overlaps_.assign(n, {});
        layers_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            // This makes the layers of a gauge seen for the first time. A std::map does not move
            // its entries, so the pointers stay good while others are added.
            layers_[i] = &gauges[gauges_[i]];
            for (size_t j = 0; j < n; ++j)
                if (!boxes_[i].intersect(boxes_[j]).empty()) overlaps_[i].push_back(j);
        }
    }

    // Each gauge works out what it must draw; those with drawing to do draw at once, on the
    // workers; then their changes are composed.
    const LightMode mode{options.night, options.panel_lights_on};
    to_draw_.clear();
    for (size_t i = 0; i < n; ++i)
        if (layers_[i]->plan(*gauges_[i], mode, true)) to_draw_.push_back(i);
    // A new background is made meanwhile, as one more item.
    const auto draw_one = [&](size_t k) {
        // The numbers up to the count of gauges are drawings and the one after them is the
        // background: with 3 gauges to draw, item 3 loads it.
        if (k < to_draw_.size())
            layers_[to_draw_[k]]->draw(*gauges_[to_draw_[k]], bitmaps);
        else
            load_background(panel, window);
    };
    const size_t items = to_draw_.size() + (new_background ? 1 : 0);
    // What follows reads the gauges' changes and background_, so it counts on every item being
    // finished when run returns.
    if (workers)
        workers->run(items, draw_one);
    else
        for (size_t k = 0; k < items; ++k) draw_one(k);
    // Changes are moved from the gauge's box to the window: x 5 to 9 in a gauge at 100 becomes 105
    // to 109.
    gauge_changes_.clear();
    for (size_t i : to_draw_)
        for (const Rect& r : layers_[i]->changes()) gauge_changes_.emplace_back(i, r.moved(gauges_[i]->px, gauges_[i]->py));

    const Rect whole = background_.rect();
    if (full) {
        valid_ = true;
        // Composing everything covers any single change, so the lists of moves and changes are
        // left unused this time.
        picture_ = background_;
        for (size_t i = 0; i < n; ++i) blit(picture_, layers_[i]->boxed(), gauges_[i]->px, gauges_[i]->py);
        for_screen_.add_everything();
        for_reader_.add_everything();
        return;
    }
    // Where the gauges changed places, every gauge there is composed again.
    for (const Rect& moved : moved_) {
        const Rect area = moved.intersect(whole);
        if (area.empty()) continue;
        // The background goes down first: it wipes out the old pixels and shows through where
        // gauges are clear.
        copy_pixels(picture_, background_, area, 0, 0);
        // All gauges are tried here, because the place may have belonged to a gauge that is gone
        // and has no list of overlaps.
        for (size_t j = 0; j < n; ++j)
            if (!boxes_[j].intersect(area).empty()) blit(picture_, layers_[j]->boxed(), gauges_[j]->px, gauges_[j]->py, area);
        for_screen_.add(area);
        for_reader_.add(area);
    }
    // A change lies within its gauge's box: only the gauges over that box are composed again.
    for (const auto& [gauge, change] : gauge_changes_) {
        const Rect area = change.intersect(whole);
        if (area.empty()) continue;
        copy_pixels(picture_, background_, area, 0, 0);
        for (size_t j : overlaps_[gauge])
            if (!boxes_[j].intersect(area).empty()) blit(picture_, layers_[j]->boxed(), gauges_[j]->px, gauges_[j]->py, area);
        for_screen_.add(area);
        for_reader_.add(area);
    }
}

// Finds the layers kept with the panel, or makes them at first use. The cast gives null both for
// no cache and for one of another kind, and in either case new layers take its place.
PanelLayers& PanelLayers::of(const Panel& panel) {
    auto* layers = dynamic_cast<PanelLayers*>(panel.draw_cache());
    if (!layers) {
        auto made = std::make_unique<PanelLayers>();
        layers = made.get();
        panel.set_draw_cache(std::move(made));
    }
    return *layers;
}

void ElementBitmaps::take_from(ElementBitmaps& other, const std::vector<const Module*>& alive) {
    // Both locks are taken together, so two calls in opposite directions cannot wait for each
    // other.
    std::scoped_lock lock(mutex_, other.mutex_);
    images_ = std::move(other.images_);  // the map's nodes, and so the images, stay where they are
    // Pointers to the erased images must not be used again; go_on sees to that by carrying over
    // only gauges whose module is in alive.
    for (auto it = images_.begin(); it != images_.end();)
        it = std::find(alive.begin(), alive.end(), std::get<0>(it->first)) == alive.end() ? images_.erase(it) : std::next(it);
}

// Takes the drawing out of a panel about to be replaced, with all that go_on needs to recognise
// its gauges and windows without the old panel. The gauge's address in was serves only as a key
// there and is never followed.
KeptDrawing PanelLayers::keep(const Panel& panel) {
    KeptDrawing kept;
    kept.cache = panel.set_draw_cache(nullptr);
    for (const auto& g : panel.instances()) {
        const PanelWindow& w = panel.windows()[static_cast<size_t>(g->window)];
        KeptDrawing::Gauge k;
        k.was = g.get();
        k.window_number = w.number;
        k.vcockpit = w.vcockpit();
        k.header = g->header;
        // The module is noted without keeping it alive, so go_on can tell whether it lived on.
        for (const std::shared_ptr<Module>& m : panel.modules())
            if (m.get() == g->module) k.module = m;
        k.px = g->px;
        k.py = g->py;
        k.pw = g->pw;
        k.ph = g->ph;
        kept.gauges.push_back(std::move(k));
    }
    // The list keeps the panel's order, so its index is also the index into the old layers'
    // windows_.
    for (const PanelWindow& w : panel.windows()) kept.windows.push_back({w.number, w.vcockpit()});
    return kept;
}

// Moves what still holds from the old layers into new ones for the fresh panel. What finds no
// partner is simply drawn from nothing at the next refresh.
void PanelLayers::go_on(KeptDrawing kept, const Panel& fresh) {
    auto* old = dynamic_cast<PanelLayers*>(kept.cache.get());
    if (!old) return;
    auto layers = std::make_unique<PanelLayers>();
    // The modules that lived on into the new panel: a module loaded anew may draw otherwise.
    std::vector<const Module*> alive;
    // An address alone proves nothing, as a new module may stand where an old one was; a
    // successful lock shows that it is still the same object.
    for (const KeptDrawing::Gauge& k : kept.gauges)
        if (std::shared_ptr<Module> m = k.module.lock())
            for (const std::shared_ptr<Module>& f : fresh.modules())
                if (f == m && std::find(alive.begin(), alive.end(), m.get()) == alive.end()) alive.push_back(m.get());
    layers->bitmaps_.take_from(old->bitmaps_, alive);

    // Each new gauge takes the layers of an old one drawn the same, where it stood first.
    std::map<const GaugeInstance*, const GaugeInstance*> now;
    // used and placed make the pairs one to one, so no layers are given away twice.
    std::vector<bool> used(kept.gauges.size(), false), placed(fresh.instances().size(), false);
    // Gauges in place are paired before moved ones. Take two alike, at 0 and 200, now listed at
    // 200 and 300: in a single loose pass the one at 200 would take the layers from 0. This way it
    // keeps its own, and the one at 300 takes those from 0.
    for (bool same_place : {true, false})
        for (size_t i = 0; i < fresh.instances().size(); ++i) {
            const GaugeInstance& g = *fresh.instances()[i];
            const PanelWindow& w = fresh.windows()[static_cast<size_t>(g.window)];
            if (placed[i] || std::find(alive.begin(), alive.end(), g.module) == alive.end()) continue;
            for (size_t k = 0; k < kept.gauges.size() && !placed[i]; ++k) {
                const KeptDrawing::Gauge& was = kept.gauges[k];
                if (used[k] || was.header != g.header || was.window_number != w.number || was.vcockpit != w.vcockpit() ||
                    was.pw != g.pw || was.ph != g.ph || (same_place && (was.px != g.px || was.py != g.py)))
                    continue;
                // A gauge that was never drawn has no layers to give.
                auto it = old->gauges_.find(was.was);
                if (it == old->gauges_.end()) continue;
                layers->gauges_[&g] = std::move(it->second);
                now[was.was] = &g;
                used[k] = placed[i] = true;
            }
        }

    // Each window of the same section keeps its picture; the screen its own while the
    // windows stand at the same places in the list.
    bool same_windows = fresh.windows().size() == kept.windows.size();
    layers->windows_.resize(fresh.windows().size());
    for (size_t j = 0; j < fresh.windows().size(); ++j) {
        const PanelWindow& w = fresh.windows()[j];
        // windows_ grows only when something is drawn, so it can be shorter than the list of
        // windows.
        for (size_t i = 0; i < kept.windows.size() && i < old->windows_.size(); ++i)
            if (kept.windows[i].number == w.number && kept.windows[i].vcockpit == w.vcockpit()) {
                layers->windows_[j] = std::move(old->windows_[i]);
                layers->windows_[j].carry_over(now);
                same_windows = same_windows && i == j;
                break;
            }
    }
    // The screen's lists name windows by index, so they hold only if every window kept its index.
    // Otherwise screen_valid_ stays false and the next screen is composed whole.
    if (same_windows) {
        layers->screen_valid_ = old->screen_valid_;
        layers->screen_ = std::move(old->screen_);
        layers->screen_windows_ = std::move(old->screen_windows_);
        layers->screen_areas_ = std::move(old->screen_areas_);
        layers->screen_log_ = std::move(old->screen_log_);
        layers->screen_rect_ = old->screen_rect_;
    }
    fresh.set_draw_cache(std::move(layers));
}

// The reference points into windows_ and shows the new state after the next refresh. Changes found
// here are also logged for the screen, which takes them at its own next turn.
const Image& PanelLayers::window(const Panel& panel, int window, const RenderOptions& options) {
    if (windows_.size() < panel.windows().size()) windows_.resize(panel.windows().size());
    windows_[static_cast<size_t>(window)].refresh(panel, window, options, bitmaps_, gauges_, &Workers::shared());
    return windows_[static_cast<size_t>(window)].picture();
}

void PanelLayers::forget_window(const Panel& panel, int window) {
    // A visible window is left alone. For a hidden one the picture and its gauges' layers are
    // given up, so it is drawn whole when it opens again.
    if (window < 0 || static_cast<size_t>(window) >= windows_.size() ||
        static_cast<size_t>(window) >= panel.windows().size() || panel.windows()[static_cast<size_t>(window)].visible)
        return;
    // The window's layers_ point into gauges_, so the window is reset before those entries are
    // erased.
    windows_[static_cast<size_t>(window)] = WindowLayers{};
    for (const auto& g : panel.instances())
        if (g->window == window) gauges_.erase(g.get());
}

// Empties the log, so the next call gives only what changed after this one, cut to the screen's
// size at the last composition.
std::vector<Rect> PanelLayers::take_screen_changes() { return screen_log_.take(screen_rect_); }

std::vector<Rect> PanelLayers::take_window_changes(int window) {
    if (window < 0 || static_cast<size_t>(window) >= windows_.size()) return {};
    WindowLayers& w = windows_[static_cast<size_t>(window)];
    return w.for_reader().take(w.picture().rect());
}

const Image& PanelLayers::screen(const Panel& panel, const RenderOptions& options) {
    // Without a window there is no picture. Readers are told that everything changed, and the next
    // screen with a window is composed from nothing.
    if (!panel.has_2d_window()) {
        screen_ = Image();
        screen_valid_ = false;
        screen_rect_ = Rect{};
        screen_log_.add_everything();
        return screen_;
    }
    if (windows_.size() < panel.windows().size()) windows_.resize(panel.windows().size());

    // The open windows on the screen, bottom first, and where each stands.
    bool layout = false;  // other windows, or elsewhere, than at the last composition
    // n counts the entries that still agree. At the first that differs the rest of both lists is
    // cut off and filled again: from windows 0, 2, 3 to 0, 3, the lists are cut after 0 and 3 is
    // added.
    size_t n = 0;
    panel.screen_windows(&shown_);
    for (int i : shown_) {
        const PIXPOINT origin = panel.screen_origin(i);
        const PanelWindow& w = panel.windows()[static_cast<size_t>(i)];
        const Rect area = Rect::at(origin.x, origin.y, w.width, w.height);
        if (n >= screen_windows_.size() || screen_windows_[n] != i || !(screen_areas_[n] == area)) {
            screen_windows_.resize(n);
            screen_areas_.resize(n);
            screen_windows_.push_back(i);
            screen_areas_.push_back(area);
            layout = true;
        }
        ++n;
    }
    // Windows were closed at the top end and the rest agreed, so the loop saw no difference.
    if (n != screen_windows_.size()) {
        screen_windows_.resize(n);
        screen_areas_.resize(n);
        layout = true;
    }

    bool full = !screen_valid_ || layout;

    // What changed in each window since the screen composed it last, also where another
    // reader of the window drew it meanwhile.
    changes_.clear();
    for (size_t k = 0; k < screen_windows_.size(); ++k) {
        WindowLayers& w = windows_[static_cast<size_t>(screen_windows_[k])];
        // Refreshed even when the whole screen will be composed, since that reads the windows'
        // pictures.
        w.refresh(panel, screen_windows_[k], options, bitmaps_, gauges_, &Workers::shared());
        window_changes_.clear();
        w.for_screen().take(w.picture().rect(), &window_changes_);
        for (const Rect& r : window_changes_) changes_.push_back(r.moved(screen_areas_[k].x0, screen_areas_[k].y0));
    }
    const ScreenSize size = panel.screen();
    const Rect whole = Rect::at(0, 0, size.width, size.height);
    // A new size makes everything count as changed for the reader; the picture itself is made
    // again through the size check further down.
    if (!(screen_rect_ == whole)) layout = true;
    screen_rect_ = whole;
    if (layout) {
        screen_log_.add_everything();
    } else {
        // Logged before the return for a single window, so the reader learns of changes whichever
        // way the picture is made.
        for (const Rect& change : changes_) screen_log_.add(change.intersect(screen_rect_));
    }
    auto window_picture = [&](size_t k) -> const Image& { return windows_[static_cast<size_t>(screen_windows_[k])].picture(); };
    // One window that covers the screen exactly is the screen.
    if (screen_windows_.size() == 1 && screen_areas_[0] == whole) {
        // screen_ is no longer kept up to date, so it is given up; once another window opens, the
        // screen is composed whole.
        screen_valid_ = false;
        screen_ = Image();
        return window_picture(0);
    }
    if (screen_.width() != size.width || screen_.height() != size.height) full = true;

    // Where no window stands the screen shows the outside view: black here. The window at
    // the bottom is copied (its picture is opaque), the others drawn over it.
    auto compose = [&](const Rect& area) {
        // The bottom window's picture is opaque: where it covers the area nothing shows through.
        if (screen_windows_.empty() || !(screen_areas_[0].intersect(area) == area)) fill(screen_, area, kScreenColour);
        // From the bottom up. Windows over a change are drawn again with it, so a change beneath
        // another window stays covered.
        for (size_t k = 0; k < screen_windows_.size(); ++k) {
            const Rect& at = screen_areas_[k];
            if (at.intersect(area).empty()) continue;
            // The copy takes its area in the window's own coordinates: with the window at x 300,
            // screen columns 320 to 340 are its 20 to 40. blit takes the area as it is on the
            // screen.
            if (k == 0)
                copy_pixels(screen_, window_picture(k), area.moved(-at.x0, -at.y0), at.x0, at.y0);
            else
                blit(screen_, window_picture(k), at.x0, at.y0, area);
        }
    };
    if (full) {
        screen_valid_ = true;
        screen_ = Image(size.width, size.height, kScreenColour);
        compose(whole);
        return screen_;
    }
    // A change may lie partly or wholly off the screen when its window does, so it is cut first.
    for (const Rect& change : changes_) {
        const Rect area = change.intersect(whole);
        if (!area.empty()) compose(area);
    }
    return screen_;
}

}  // namespace gh
