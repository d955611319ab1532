// The rotate against the double filter it is defined by: the fixed-point loop of
// blit_rotated must give exactly the pixels of the per-pixel double version below (the
// host's rotate before it stepped in fixed point), sampled over the whole bounds, for every
// angle, pivot, offset, size, clip and transparency; and the footprint's rows must hold
// every pixel it changes. The same file runs natively and under Wine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/detmath.h"
#include "draw/raster.h"

namespace {

using gh::Image;
using gh::Rect;
using gh::Rgba;

// The double filter, as blit_rotated computed it pixel by pixel.
namespace reference {

double floor_of(double v) {
    if (!(std::fabs(v) < 4.0e15)) return std::floor(v);
    const double t = static_cast<double>(static_cast<long long>(v));
    return t > v ? t - 1.0 : t;
}

uint8_t byte_of_sum(double v) { return static_cast<uint8_t>(static_cast<int>(std::min(v, 255.0) + 0.5)); }

struct Premul {
    double r = 0, g = 0, b = 0, a = 0;
    void add(const Rgba& p, double w) {
        const double wa = w * p.a;
        r += wa * p.r;
        g += wa * p.g;
        b += wa * p.b;
        a += wa;
    }
    Rgba to_rgba() const {
        const uint8_t out_a = byte_of_sum(a);
        if (out_a == 0) return Rgba{};
        return {byte_of_sum(r / a), byte_of_sum(g / a), byte_of_sum(b / a), out_a};
    }
};

Rgba sample_or_clear(const Image& img, int x, int y) { return img.in_bounds(x, y) ? img.at(x, y) : Rgba{}; }

// Every pixel of the bounds is sampled; the answer is how many it changed outside the
// footprint's rows, which must be none (the layers redraw only those).
int blit_rotated(Image& dst, const Image& src, double pivot_x, double pivot_y, double ofs_x, double ofs_y,
                 double angle_from_up_deg, bool bilinear, const Rect& clip) {
    const gh::RotatedFootprint footprint(dst.width(), dst.height(), src.width(), src.height(), pivot_x, pivot_y,
                                         ofs_x, ofs_y, angle_from_up_deg);
    const Rect area = footprint.bounds().intersect(clip);
    if (area.empty()) return 0;
    int outside = 0;
    double s = 0, c = 0;
    gh::det_sincos_deg(angle_from_up_deg, &s, &c);
    const double src_w = src.width(), src_h = src.height();
    for (int y = area.y0; y < area.y1; ++y) {
        int x_from = 0, x_to = 0;
        footprint.row(y, &x_from, &x_to);
        const double ry = y - pivot_y;
        Rgba* out = dst.row(y);
        for (int x = area.x0; x < area.x1; ++x) {
            const Rgba before = out[x];
            const bool beyond = x < x_from || x >= x_to;
            const double rx = x - pivot_x;
            const double sx = ofs_x + (rx * s - ry * c);
            const double sy = ofs_y + (rx * c + ry * s);
            if (bilinear) {
                const double fx0 = floor_of(sx), fy0 = floor_of(sy);
                if (fx0 < -1.0 || fy0 < -1.0 || fx0 >= src_w || fy0 >= src_h) continue;
                const int ix = static_cast<int>(fx0), iy = static_cast<int>(fy0);
                const double fx = sx - fx0, fy = sy - fy0;
                const Rgba p00 = sample_or_clear(src, ix, iy), p10 = sample_or_clear(src, ix + 1, iy);
                const Rgba p01 = sample_or_clear(src, ix, iy + 1), p11 = sample_or_clear(src, ix + 1, iy + 1);
                if ((p00.a | p10.a | p01.a | p11.a) == 0) continue;
                Premul acc;
                acc.add(p00, (1.0 - fx) * (1.0 - fy));
                acc.add(p10, fx * (1.0 - fy));
                acc.add(p01, (1.0 - fx) * fy);
                acc.add(p11, fx * fy);
                gh::blend_over(out[x], acc.to_rgba());
                outside += beyond && !(out[x] == before);
            } else {
                const double nx = floor_of(sx + 0.5), ny = floor_of(sy + 0.5);
                if (nx < 0.0 || ny < 0.0 || nx >= src_w || ny >= src_h) continue;
                gh::blend_over(out[x], src.at(static_cast<int>(nx), static_cast<int>(ny)));
                outside += beyond && !(out[x] == before);
            }
        }
    }
    return outside;
}

}  // namespace reference

// Deterministic bytes (a 32-bit LCG), so both builds test the same pictures.
struct Bytes {
    uint32_t state;
    uint8_t next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<uint8_t>(state >> 24);
    }
};

enum class Alpha { kOpaque, kKeyed, kAny };

// A w x h picture of unrelated colours; kKeyed: alpha 0 or 255 (a bitmap with black
// transparent), kAny: every alpha.
Image picture(int w, int h, Alpha alpha, uint32_t seed) {
    Image img(w, h);
    Bytes bytes{seed};
    for (Rgba& p : img.pixels()) {
        p = {bytes.next(), bytes.next(), bytes.next(), 255};
        const uint8_t a = bytes.next();
        if (alpha == Alpha::kKeyed) p.a = a < 80 ? 0 : 255;
        if (alpha == Alpha::kAny) p.a = a < 40 ? 0 : a > 200 ? 255 : a;
    }
    return img;
}

// A needle as the modules draw them: an opaque shaded bar with a transparent border.
Image needle(int length, int width) {
    Image img(length + 2, width + 2, Rgba{});
    for (int y = 1; y <= width; ++y)
        for (int x = 1; x <= length; ++x)
            img.at(x, y) = {static_cast<uint8_t>(40 + 3 * x), static_cast<uint8_t>(230 - 17 * y),
                            static_cast<uint8_t>(x * 29 + y * 7), 255};
    return img;
}

struct Source {
    const char* name;
    Image image;
};

const std::vector<Source>& sources() {
    static const std::vector<Source> all = {
        {"needle 25x4", needle(25, 4)},
        {"needle 61x3", needle(61, 3)},
        {"opaque 17x9", picture(17, 9, Alpha::kOpaque, 1)},
        {"keyed 13x7", picture(13, 7, Alpha::kKeyed, 2)},
        {"any alpha 11x15", picture(11, 15, Alpha::kAny, 3)},
        {"dot 1x1", picture(1, 1, Alpha::kOpaque, 4)},
        {"thin 1x9", picture(1, 9, Alpha::kAny, 5)},
    };
    return all;
}

// The face drawn over: opaque, translucent and clear pixels.
Image face(int w, int h) {
    Image img = picture(w, h, Alpha::kAny, 99);
    for (int x = 0; x < w; ++x) img.at(x, h / 2) = Rgba{};
    return img;
}

// Where the rotate and the reference first differ, else "".
std::string first_difference(const Image& got, const Image& want) {
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const Rgba g = got.at(x, y), w = want.at(x, y);
            if (g == w) continue;
            return "at " + std::to_string(x) + "," + std::to_string(y) + " got " + std::to_string(g.r) + " " +
                   std::to_string(g.g) + " " + std::to_string(g.b) + " " + std::to_string(g.a) + " want " +
                   std::to_string(w.r) + " " + std::to_string(w.g) + " " + std::to_string(w.b) + " " +
                   std::to_string(w.a);
        }
    return "";
}

struct Placement {
    double pivot_x, pivot_y, ofs_x, ofs_y;
};

// Draws with both and compares; false (with a failure naming the case) when they differ.
bool same_as_reference(const Image& src, const char* name, const Placement& p, double angle, bool bilinear,
                       const Rect& clip, int w = 48, int h = 40) {
    Image got = face(w, h), want = got;
    gh::blit_rotated(got, src, p.pivot_x, p.pivot_y, p.ofs_x, p.ofs_y, angle, bilinear, clip);
    const int outside = reference::blit_rotated(want, src, p.pivot_x, p.pivot_y, p.ofs_x, p.ofs_y, angle, bilinear, clip);
    std::string where = first_difference(got, want);
    if (outside > 0) where += " " + std::to_string(outside) + " pixels drawn outside the footprint";
    if (where.empty()) return true;
    ADD_FAILURE() << name << " pivot " << p.pivot_x << "," << p.pivot_y << " ofs " << p.ofs_x << "," << p.ofs_y
                  << " angle " << angle << (bilinear ? " bilinear" : " nearest") << " clip " << clip.x0 << ","
                  << clip.y0 << "," << clip.x1 << "," << clip.y1 << ": " << where;
    return false;
}

// Every angle kind, pivot and offset (whole, half, quarter, off the images) and source.
TEST(RasterRotate, EveryCaseIsTheDoubleFiltersPixels) {
    const double angles[] = {
        0.0, 90.0, 180.0, 270.0, -90.0, 360.0, 450.0, -720.0,  // quarter turns
        1e-12, -1e-9, 1e-4, 0.01, 89.99999, 90.000001,         // tiny turns, either side of one
        359.99, 359.9999999, -0.3, -359.7,                     // near a whole turn, negative
        37.3, -141.0, 179.9, 201.7, 45.0, 30.0, 135.0, 1234.5, // the rest
    };
    const Placement placements[] = {
        {24, 20, 2, 2},       {24, 20, 0, 0},        {24.5, 20.5, 2, 2},   {10.25, 33.75, 1.5, 2.5},
        {-15, 20, 3, 1},      {60, -8, 2, 2},        {24, 20, 12.5, 3.5},  {20, 19, -3, 40},
        {3.1, 2.9, 7.77, 0.1}, {47, 39, 0, 0},
    };
    const Rect whole{0, 0, 48, 40};
    int failures = 0;
    for (const Source& s : sources())
        for (const Placement& p : placements)
            for (double angle : angles)
                for (bool bilinear : {true, false})
                    if (!same_as_reference(s.image, s.name, p, angle, bilinear, whole) && ++failures > 10) return;
}

// Clipped at each of the destination's edges, inside, across and outside it.
TEST(RasterRotate, ClippedIsTheDoubleFiltersPixels) {
    const Rect clips[] = {{0, 0, 7, 40},   {41, 0, 48, 40},   {0, 0, 48, 5},     {0, 36, 48, 40},
                          {-5, -5, 20, 12}, {13, 13, 14, 14}, {30, 10, 90, 90}, {50, 50, 60, 60}};
    const Placement placements[] = {{2, 20, 2, 2}, {46, 3, 1, 1}, {24.5, 38.25, 2, 2}};
    int failures = 0;
    for (const Source& s : sources())
        for (const Placement& p : placements)
            for (double angle : {0.0, 90.0, 37.3, 201.7, -141.0})
                for (const Rect& clip : clips)
                    for (bool bilinear : {true, false})
                        if (!same_as_reference(s.image, s.name, p, angle, bilinear, clip) && ++failures > 10) return;
}

// A needle swept through a turn in fine steps about whole-pixel points, as the layers draw
// it: the case the fixed-point loop is for, over many thousands of filtered pixels.
TEST(RasterRotate, SweptNeedleIsTheDoubleFiltersPixels) {
    const Image long_needle = needle(70, 5);
    const Placement placements[] = {{80, 80, 10, 3}, {80, 80, 0, 3}, {79.5, 80.5, 35.5, 3.5}};
    int failures = 0;
    for (const Placement& p : placements)
        for (int i = 0; i < 1500; ++i) {
            const double angle = -30.0 + i * 0.2437;
            if (!same_as_reference(long_needle, "needle 70x5", p, angle, true, Rect{0, 0, 160, 160}, 160, 160) &&
                ++failures > 10)
                return;
        }
}

// Far-off pivots and offsets leave the fixed-point loop's range: still the same pixels.
TEST(RasterRotate, FarPointsAreTheDoubleFiltersPixels) {
    const Placement placements[] = {{1e7, 20, 1e7 - 24, 2}, {24, -3e6, 2, -3e6 - 20}, {2e9, 2e9, 1, 1}};
    for (const Source& s : sources())
        for (const Placement& p : placements)
            for (double angle : {0.0, 90.0, 33.0})
                for (bool bilinear : {true, false}) same_as_reference(s.image, s.name, p, angle, bilinear, Rect{0, 0, 48, 40});
}

}  // namespace
