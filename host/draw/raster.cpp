#include "draw/raster.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/detmath.h"

namespace gh {
namespace {

std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_blended{0}, g_rotated{0}, g_filled{0}, g_copied{0}, g_resampled{0};

void count(std::atomic<uint64_t>& counter, const Rect& area) {
    if (g_counting.load(std::memory_order_relaxed) && !area.empty())
        counter.fetch_add(static_cast<uint64_t>(area.width()) * static_cast<uint64_t>(area.height()),
                          std::memory_order_relaxed);
}

// Rounded to the nearest byte, halves up (v + 0.5 is positive, so truncating is flooring).
uint8_t clamp_to_byte(double v) {
    if (!(v > 0.0)) return 0;  // also NaN
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(static_cast<int>(v + 0.5));
}

// std::floor for a coordinate, without a library call: exact wherever |v| < 2^52.
double floor_of(double v) {
    if (!(std::fabs(v) < 4.0e15)) return std::floor(v);
    const double t = static_cast<double>(static_cast<long long>(v));
    return t > v ? t - 1.0 : t;
}

// A channel from a filter's sum, which is finite and not negative: rounded, halves up, held
// at 255 (what clamp_to_byte gives there, without its branches).
uint8_t byte_of_sum(double v) { return static_cast<uint8_t>(static_cast<int>(std::min(v, 255.0) + 0.5)); }

// A colour in premultiplied double form, for filtering. Weights are never negative, so a
// clear pixel adds +0 to every sum, which leaves it as it is.
struct Premul {
    double r = 0, g = 0, b = 0, a = 0;
    void add(const Rgba& p, double w) {
        const double wa = w * p.a;
        r += wa * p.r;
        g += wa * p.g;
        b += wa * p.b;
        a += wa;
    }
    template <typename P>
    void add_premul(const P& p, double w) {
        r += w * p.r;
        g += w * p.g;
        b += w * p.b;
        a += w * p.a;
    }
    Rgba to_rgba() const {
        const uint8_t out_a = byte_of_sum(a);
        if (out_a == 0) return Rgba{};
        return {byte_of_sum(r / a), byte_of_sum(g / a), byte_of_sum(b / a), out_a};
    }
};

// Source pixel or, outside the image, transparent.
Rgba sample_or_clear(const Image& img, int x, int y) {
    return img.in_bounds(x, y) ? img.at(x, y) : Rgba{};
}

}  // namespace

Image::Image(int width, int height, Rgba fill)
    : width_(width > 0 && height > 0 ? width : 0), height_(width > 0 && height > 0 ? height : 0),
      pixels_(static_cast<size_t>(width_) * height_, fill) {}

void Image::reshape(int width, int height) {
    width_ = width > 0 && height > 0 ? width : 0;
    height_ = width > 0 && height > 0 ? height : 0;
    pixels_.resize(static_cast<size_t>(width_) * height_);
}

Image image_from_dib(const Dib& dib, bool black_is_transparent) {
    Image img(dib.width, dib.height);
    if (dib.rgb.size() < static_cast<size_t>(img.width()) * img.height() * 3) return img;
    size_t i = 0;
    for (Rgba& p : img.pixels()) {
        p.r = dib.rgb[i];
        p.g = dib.rgb[i + 1];
        p.b = dib.rgb[i + 2];
        i += 3;
        p.a = (black_is_transparent && p.r == 0 && p.g == 0 && p.b == 0) ? 0 : 255;
    }
    return img;
}

void blit(Image& dst, const Image& src, int x, int y) { blit(dst, src, x, y, dst.rect()); }

void blit(Image& dst, const Image& src, int x, int y, const Rect& clip) {
    const Rect area = Rect::at(x, y, src.width(), src.height()).intersect(dst.rect()).intersect(clip);
    count(g_blended, area);
    for (int dy = area.y0; dy < area.y1; ++dy) {
        Rgba* d = dst.row(dy) + area.x0;
        const Rgba* s = src.row(dy - y) + (area.x0 - x);
        for (int n = area.width(); n > 0; --n) blend_over(*d++, *s++);
    }
}

void copy_pixels(Image& dst, const Image& src, const Rect& area, int x, int y) {
    const Rect from = area.intersect(src.rect()).intersect(dst.rect().moved(-x, -y));
    count(g_copied, from);
    for (int sy = from.y0; sy < from.y1; ++sy)
        std::memcpy(dst.row(sy + y) + from.x0 + x, src.row(sy) + from.x0, sizeof(Rgba) * from.width());
}

void fill(Image& dst, const Rect& area, Rgba colour) {
    const Rect to = area.intersect(dst.rect());
    count(g_filled, to);
    for (int y = to.y0; y < to.y1; ++y) std::fill(dst.row(y) + to.x0, dst.row(y) + to.x1, colour);
}

// Coordinates are in pixel units with pixel (i, j) centred on (i, j): the source point
// (ofs_x, ofs_y) = (8, 5) is the centre of pixel (8, 5). Source axes in destination space:
// +x along u = (sin a, -cos a) (a from straight up, clockwise, y down), +y along v = (cos a, sin a).
// Each destination pixel centre is mapped back into the source by the transpose.
Rect rotated_bounds(int dst_w, int dst_h, int src_w, int src_h, double pivot_x, double pivot_y, double ofs_x,
                    double ofs_y, double angle_from_up_deg) {
    if (src_w <= 0 || src_h <= 0 || dst_w <= 0 || dst_h <= 0) return {};
    double s = 0.0, c = 0.0;
    det_sincos_deg(angle_from_up_deg, &s, &c);
    if (!std::isfinite(s) || !std::isfinite(pivot_x) || !std::isfinite(pivot_y) || !std::isfinite(ofs_x) ||
        !std::isfinite(ofs_y))
        return {};

    // Destination bounds of the source rectangle's corners (with a pixel's margin).
    double min_x = 1e300, max_x = -1e300, min_y = 1e300, max_y = -1e300;
    for (int corner = 0; corner < 4; ++corner) {
        const double sx = ((corner & 1) ? src_w - 0.5 : -0.5) - ofs_x;
        const double sy = ((corner & 2) ? src_h - 0.5 : -0.5) - ofs_y;
        const double dx = pivot_x + sx * s + sy * c;
        const double dy = pivot_y - sx * c + sy * s;
        min_x = std::min(min_x, dx);
        max_x = std::max(max_x, dx);
        min_y = std::min(min_y, dy);
        max_y = std::max(max_y, dy);
    }
    // Clamped in double before the conversion, so far-off pivots cannot overflow an int.
    auto to_index = [](double v, int limit) {
        return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(limit)));
    };
    const int x0 = std::max(0, to_index(std::floor(min_x) - 1.0, dst_w));
    const int y0 = std::max(0, to_index(std::floor(min_y) - 1.0, dst_h));
    const int x1 = to_index(std::ceil(max_x) + 1.0, dst_w - 1);
    const int y1 = to_index(std::ceil(max_y) + 1.0, dst_h - 1);
    const Rect r{x0, y0, x1 + 1, y1 + 1};
    return r.empty() ? Rect{} : r;
}

void blit_rotated(Image& dst, const Image& src, double pivot_x, double pivot_y, double ofs_x, double ofs_y,
                  double angle_from_up_deg, bool bilinear) {
    blit_rotated(dst, src, pivot_x, pivot_y, ofs_x, ofs_y, angle_from_up_deg, bilinear, dst.rect());
}

RotatedFootprint::RotatedFootprint(int dst_w, int dst_h, int src_w, int src_h, double pivot_x, double pivot_y,
                                   double ofs_x, double ofs_y, double angle_from_up_deg)
    : bounds_(rotated_bounds(dst_w, dst_h, src_w, src_h, pivot_x, pivot_y, ofs_x, ofs_y, angle_from_up_deg)),
      pivot_x_(pivot_x), pivot_y_(pivot_y), ofs_x_(ofs_x), ofs_y_(ofs_y), src_w_(src_w), src_h_(src_h) {
    if (!bounds_.empty()) det_sincos_deg(angle_from_up_deg, &s_, &c_);
}

namespace {

// Along a row the source point moves by (s, c) per pixel; only where it lies in
// [-1, w) x [-1, h) can a pixel be drawn. Columns [*x0, *x1) of bounds' row ry (= y - pivot_y)
// hold every such pixel: the stretch worked out in double, widened by a margin far beyond
// the rounding of both it and the source point (a millionth of a pixel and more, growing
// with the coordinates), so that rounding cannot cut it short. inv_s and inv_c are 1 / s and
// 1 / c, or 0 where the step is too small to bound the stretch.
void rotated_stretch(const Rect& bounds, double ry, double pivot_x, double ofs_x, double ofs_y, double s, double c,
                     double inv_s, double inv_c, double src_w, double src_h, int* x0, int* x1) {
    *x0 = *x1 = bounds.x0;
    double lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
    auto narrow = [&](double base, double inv_step, double limit) {
        const double t0 = (-1.0 - base) * inv_step, t1 = (limit - base) * inv_step;
        const double margin = 1e-6 + 1e-9 * ((std::fabs(base) + limit + 2.0) * std::fabs(inv_step) +
                                             std::fabs(t0) + std::fabs(t1));
        lo = std::max(lo, std::min(t0, t1) - margin);
        hi = std::min(hi, std::max(t0, t1) + margin);
    };
    if (inv_s != 0.0) narrow(ofs_x - ry * c, inv_s, src_w);
    if (inv_c != 0.0) narrow(ofs_y + ry * s, inv_c, src_h);
    const double from = std::clamp(pivot_x + lo, static_cast<double>(bounds.x0), static_cast<double>(bounds.x1));
    const double to = std::clamp(pivot_x + hi, static_cast<double>(bounds.x0), static_cast<double>(bounds.x1));
    if (!(from <= to)) return;
    const double first = floor_of(from);
    *x0 = static_cast<int>(first < from ? first + 1.0 : first);
    *x1 = std::min(bounds.x1, static_cast<int>(floor_of(to)) + 1);
    if (*x0 >= *x1) *x0 = *x1 = bounds.x0;
}

// Below this a step bounds no stretch: the row is taken whole.
constexpr double kTinyStep = 1e-12;
double inverse_step(double step) { return std::fabs(step) < kTinyStep ? 0.0 : 1.0 / step; }

}  // namespace

void RotatedFootprint::row(int y, int* x0, int* x1) const {
    *x0 = *x1 = bounds_.x0;
    if (y < bounds_.y0 || y >= bounds_.y1) return;
    rotated_stretch(bounds_, y - pivot_y_, pivot_x_, ofs_x_, ofs_y_, s_, c_, inverse_step(s_), inverse_step(c_), src_w_,
                    src_h_, x0, x1);
}

namespace {

// The rotate's pixel as the filter defines it, in double from the source point (sx, sy):
// what the fixed-point loop below gives wherever it can prove its answer is this one, and
// what it asks for where it cannot.
void rotated_sample(Rgba& out, const Image& src, double sx, double sy, bool bilinear) {
    const double src_w = src.width(), src_h = src.height();
    if (!bilinear) {
        const double nx = floor_of(sx + 0.5), ny = floor_of(sy + 0.5);
        if (nx < 0.0 || ny < 0.0 || nx >= src_w || ny >= src_h) return;
        blend_over(out, src.at(static_cast<int>(nx), static_cast<int>(ny)));
        return;
    }
    const double fx0 = floor_of(sx), fy0 = floor_of(sy);
    if (fx0 < -1.0 || fy0 < -1.0 || fx0 >= src_w || fy0 >= src_h) return;
    const int ix = static_cast<int>(fx0), iy = static_cast<int>(fy0);
    const double fx = sx - fx0, fy = sy - fy0;
    const Rgba p00 = sample_or_clear(src, ix, iy), p10 = sample_or_clear(src, ix + 1, iy);
    const Rgba p01 = sample_or_clear(src, ix, iy + 1), p11 = sample_or_clear(src, ix + 1, iy + 1);
    if ((p00.a | p10.a | p01.a | p11.a) == 0) return;  // nothing to draw
    Premul acc;
    acc.add(p00, (1.0 - fx) * (1.0 - fy));
    acc.add(p10, fx * (1.0 - fy));
    acc.add(p01, (1.0 - fx) * fy);
    acc.add(p11, fx * fy);
    blend_over(out, acc.to_rgba());
}

// The source point of destination pixel (x, y), in double.
struct RotatedMap {
    double pivot_x, pivot_y, ofs_x, ofs_y, s, c;
    double sx(int x, double ry) const { return ofs_x + ((x - pivot_x) * s - ry * c); }
    double sy(int x, double ry) const { return ofs_y + ((x - pivot_x) * c + ry * s); }
};

[[gnu::noinline]] void rotated_sample_at(Rgba& out, const Image& src, const RotatedMap& m, int x, double ry,
                                         bool bilinear) {
    rotated_sample(out, src, m.sx(x, ry), m.sy(x, ry), bilinear);
}

// The fixed-point loop. Source points are Q23.40 integers stepped along a row, started on
// each row from the double point; weights are Q23 (their products Q46), so every sum fits
// in 64 unsigned bits. The result is the double filter's: the loop bounds how far its point,
// weights and sums can be from the double ones, and a pixel whose floor, alpha or channel
// rounding lies within that bound of a tie goes to rotated_sample instead. No fixed
// precision could do without that: where the exact value is a tie, the double's answer
// depends on its own rounding.
constexpr int kPointBits = 40;
constexpr int64_t kPointOne = int64_t{1} << kPointBits;
constexpr int64_t kPointFraction = kPointOne - 1;
constexpr int kWeightBits = 23;
constexpr uint32_t kWeightOne = uint32_t{1} << kWeightBits;
constexpr int kSumBits = 2 * kWeightBits;  // a weight product's fraction
constexpr uint64_t kSumOne = uint64_t{1} << kSumBits;
constexpr uint64_t kSumFraction = kSumOne - 1;
constexpr uint64_t kSumHalf = kSumOne / 2;
// Room for the fixed-point path: source points below 2^21 in size, rows below 2^20 long.
constexpr double kPointLimit = 1 << 21;
constexpr int kRowLimit = 1 << 20;
// Beyond the analysed errors: the double filter's own rounding of its sums and quotient
// (a few units in 2^-53 of 255) and the loop's conversions.
constexpr double kSlack = 0x1p-30;

struct FixedBounds {
    bool usable = false;
    int64_t point_margin = 0;     // Q40 units from a whole pixel within which the floor is unsure
    uint64_t sum_margin = 0;      // Q46 units from a half within which a sum's rounding is unsure
    double quotient_margin = 0;   // times 1 / alpha sum (Q46): a channel's unsure distance from a half
};

// A quarter turn with points on a 2^-16 grid: every step of both filters is exact.
bool exact_turn(const RotatedMap& m) {
    auto unit = [](double v) { return v == 0.0 || v == 1.0 || v == -1.0; };
    auto on_grid = [](double v) { return std::fabs(v) < 0x1p20 && floor_of(v * 0x1p16) == v * 0x1p16; };
    return unit(m.s) && unit(m.c) && on_grid(m.pivot_x) && on_grid(m.pivot_y) && on_grid(m.ofs_x) && on_grid(m.ofs_y);
}

FixedBounds fixed_bounds(const RotatedMap& m, const Rect& area, const Image& src) {
    FixedBounds b;
    const double reach = std::fabs(m.ofs_x) + std::fabs(m.ofs_y) +
                         std::max(std::fabs(area.x0 - m.pivot_x), std::fabs(area.x1 - m.pivot_x)) +
                         std::max(std::fabs(area.y0 - m.pivot_y), std::fabs(area.y1 - m.pivot_y)) + src.width() +
                         src.height() + 1.0;
    if (!(reach < kPointLimit) || area.width() >= kRowLimit) return b;
    // The point: the double one at either end of a step is within 6 units in 2^-53 of each
    // term (2^-50 * reach), the Q40 start within 2^-41 and each Q40 step within 2^-41.
    double point_error = 0.0;
    if (!exact_turn(m)) point_error = 0x1p-49 * reach + 0x1p-41 * (area.width() + 1) + 0x1p-40;
    // A weight is off by the point's error and the Q23 truncation; the four weights together
    // by four times that (and its square), a sum by 255 times as much.
    const double weight_error = point_error > 0.0 ? point_error + 0x1p-23 : 0.0;
    const double weights_error = 4.0 * weight_error + 4.0 * weight_error * weight_error;
    if (!(weights_error < 0x1p-18)) return b;
    b.usable = true;
    b.point_margin = static_cast<int64_t>(point_error * 0x1p40) + (point_error > 0.0 ? 2 : 0);
    b.sum_margin = static_cast<uint64_t>((255.0 * weights_error + kSlack) * 0x1p46) + 2;
    // A channel is sum(q c) / sum(q) with q = weight * alpha: moving the q by dq moves it by
    // at most sum(|dq|) * 255 / sum(q), sum(q) being at least a half less sum_margin.
    b.quotient_margin = 1.01 * 255.0 * 255.0 * weights_error * 0x1p46;
    return b;
}

// Whether v = t / kSumOne - 1/2 (t a sum plus a half) lies within margin of a half, where
// its rounding is unsure; span is kSumOne - 2 margin. Below margin the difference wraps.
inline bool unsure_sum(uint64_t t, uint64_t margin, uint64_t span) { return (t & kSumFraction) - margin > span; }

// A source point in Q40, rounded to within 2^-41 of v (|v| < kPointLimit).
inline int64_t to_point(double v) {
    const double whole = floor_of(v);
    return static_cast<int64_t>(whole) * kPointOne + static_cast<int64_t>((v - whole) * 0x1p40 + 0.5);
}

// Rounded as byte_of_sum rounds v, or -1 when v lies within margin of a half.
int byte_of_quotient(double v, double margin) {
    const double t = std::min(v, 255.0) + 0.5;
    const int whole = static_cast<int>(t);
    return std::fabs(t - whole - 0.5) > 0.5 - margin ? -1 : whole;
}

}  // namespace

void blit_rotated(Image& dst, const Image& src, double pivot_x, double pivot_y, double ofs_x, double ofs_y,
                  double angle_from_up_deg, bool bilinear, const Rect& clip) {
    const RotatedFootprint footprint(dst.width(), dst.height(), src.width(), src.height(), pivot_x, pivot_y, ofs_x,
                                     ofs_y, angle_from_up_deg);
    const Rect area = footprint.bounds().intersect(clip);
    if (area.empty()) return;
    const RotatedMap map{pivot_x, pivot_y, ofs_x, ofs_y, footprint.s_, footprint.c_};
    const FixedBounds bounds = fixed_bounds(map, area, src);
    const int64_t step_x = std::llround(map.s * 0x1p40), step_y = std::llround(map.c * 0x1p40);
    const int64_t w = src.width(), h = src.height();
    // A point's fraction is unsure within point_margin of a whole pixel: below it the
    // difference wraps.
    const uint64_t near = static_cast<uint64_t>(bounds.point_margin);
    const uint64_t point_span = static_cast<uint64_t>(kPointOne - 2 * bounds.point_margin);
    const uint64_t sum_margin = bounds.sum_margin, sum_span = kSumOne - 2 * bounds.sum_margin;
    uint64_t visited = 0;
    // The footprint's rows (RotatedFootprint::row) with its divisions taken once.
    const double inv_s = inverse_step(map.s), inv_c = inverse_step(map.c);
    const double src_w = src.width(), src_h = src.height();
    const Rect& rows = footprint.bounds();
    auto stretch = [&](double ry, int* x0, int* x1) {
        rotated_stretch(rows, ry, pivot_x, ofs_x, ofs_y, map.s, map.c, inv_s, inv_c, src_w, src_h, x0, x1);
    };
    for (int y = area.y0; y < area.y1; ++y) {
        const double ry = y - pivot_y;
        int x_from = 0, x_to = 0;
        stretch(ry, &x_from, &x_to);
        x_from = std::max(x_from, area.x0);
        x_to = std::min(x_to, area.x1);
        if (x_from >= x_to) continue;
        visited += static_cast<uint64_t>(x_to - x_from);
        Rgba* out = dst.row(y);
        const double start_x = map.sx(x_from, ry), start_y = map.sy(x_from, ry);
        if (!bounds.usable || !(std::fabs(start_x) < kPointLimit) || !(std::fabs(start_y) < kPointLimit)) {
            for (int x = x_from; x < x_to; ++x) rotated_sample_at(out[x], src, map, x, ry, bilinear);
            continue;
        }
        int64_t px = to_point(start_x), py = to_point(start_y);
        if (!bilinear) {
            px += kPointOne / 2, py += kPointOne / 2;  // the nearest pixel is the floor half a pixel on
            for (int x = x_from; x < x_to; ++x, px += step_x, py += step_y) {
                const uint64_t fx = static_cast<uint64_t>(px & kPointFraction), fy = static_cast<uint64_t>(py & kPointFraction);
                if ((fx - near > point_span) | (fy - near > point_span)) {
                    rotated_sample_at(out[x], src, map, x, ry, false);
                    continue;
                }
                const int64_t nx = px >> kPointBits, ny = py >> kPointBits;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                blend_over(out[x], src.at(static_cast<int>(nx), static_cast<int>(ny)));
            }
            continue;
        }
        for (int x = x_from; x < x_to; ++x, px += step_x, py += step_y) {
            const uint64_t fx = static_cast<uint64_t>(px & kPointFraction), fy = static_cast<uint64_t>(py & kPointFraction);
            if ((fx - near > point_span) | (fy - near > point_span)) {
                rotated_sample_at(out[x], src, map, x, ry, true);
                continue;
            }
            const int64_t ix = px >> kPointBits, iy = py >> kPointBits;
            if (ix < -1 || iy < -1 || ix >= w || iy >= h) continue;
            Rgba p00, p10, p01, p11;
            if (ix >= 0 && iy >= 0 && ix + 1 < w && iy + 1 < h) {
                const Rgba* top = src.row(static_cast<int>(iy)) + ix;
                const Rgba* bottom = top + w;
                p00 = top[0], p10 = top[1], p01 = bottom[0], p11 = bottom[1];
            } else {
                const int jx = static_cast<int>(ix), jy = static_cast<int>(iy);
                p00 = sample_or_clear(src, jx, jy), p10 = sample_or_clear(src, jx + 1, jy);
                p01 = sample_or_clear(src, jx, jy + 1), p11 = sample_or_clear(src, jx + 1, jy + 1);
            }
            if ((p00.a | p10.a | p01.a | p11.a) == 0) continue;  // nothing to draw
            const uint32_t ux = static_cast<uint32_t>(fx >> (kPointBits - kWeightBits));
            const uint32_t uy = static_cast<uint32_t>(fy >> (kPointBits - kWeightBits));
            const uint64_t w00 = uint64_t{kWeightOne - ux} * (kWeightOne - uy), w10 = uint64_t{ux} * (kWeightOne - uy);
            const uint64_t w01 = uint64_t{kWeightOne - ux} * uy, w11 = uint64_t{ux} * uy;
            if ((p00.a & p10.a & p01.a & p11.a) == 255) {
                // Opaque: alpha 255 and each channel sum(w c) over a total weight of one.
                const uint64_t r = w00 * p00.r + w10 * p10.r + w01 * p01.r + w11 * p11.r + kSumHalf;
                const uint64_t g = w00 * p00.g + w10 * p10.g + w01 * p01.g + w11 * p11.g + kSumHalf;
                const uint64_t b = w00 * p00.b + w10 * p10.b + w01 * p01.b + w11 * p11.b + kSumHalf;
                if (unsure_sum(r, sum_margin, sum_span) | unsure_sum(g, sum_margin, sum_span) |
                    unsure_sum(b, sum_margin, sum_span)) {
                    rotated_sample_at(out[x], src, map, x, ry, true);
                    continue;
                }
                out[x] = {static_cast<uint8_t>(r >> kSumBits), static_cast<uint8_t>(g >> kSumBits),
                          static_cast<uint8_t>(b >> kSumBits), 255};
                continue;
            }
            const uint64_t q00 = w00 * p00.a, q10 = w10 * p10.a, q01 = w01 * p01.a, q11 = w11 * p11.a;
            const uint64_t alpha_sum = q00 + q10 + q01 + q11;
            const uint64_t alpha_t = alpha_sum + kSumHalf;
            if (unsure_sum(alpha_t, sum_margin, sum_span)) {
                rotated_sample_at(out[x], src, map, x, ry, true);
                continue;
            }
            const int a = static_cast<int>(alpha_t >> kSumBits);
            if (a == 0) continue;  // rounds to clear: nothing to draw
            const double inv = 1.0 / static_cast<double>(alpha_sum);
            const double margin = bounds.quotient_margin * inv + kSlack;
            auto channel = [&](int c00, int c10, int c01, int c11) {
                const uint64_t sum = q00 * c00 + q10 * c10 + q01 * c01 + q11 * c11;  // below 2^62
                return byte_of_quotient(static_cast<double>(static_cast<int64_t>(sum)) * inv, margin);
            };
            const int r = channel(p00.r, p10.r, p01.r, p11.r), g = channel(p00.g, p10.g, p01.g, p11.g);
            const int b = channel(p00.b, p10.b, p01.b, p11.b);
            if ((r | g | b) < 0) {
                rotated_sample_at(out[x], src, map, x, ry, true);
                continue;
            }
            blend_over(out[x], {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                                static_cast<uint8_t>(a)});
        }
    }
    if (g_counting.load(std::memory_order_relaxed)) g_rotated.fetch_add(visited, std::memory_order_relaxed);
}

// One axis of a resampling: for each destination index, the source indices and weights.
void Resampler::Axis::build(int src_n, int dst_n) {
    first.assign(1, 0);
    taps.clear();
    reader_lo.assign(static_cast<size_t>(std::max(0, src_n)), std::numeric_limits<int>::max());
    reader_hi.assign(static_cast<size_t>(std::max(0, src_n)), -1);
    if (src_n <= 0 || dst_n <= 0) return;
    const double scale = static_cast<double>(src_n) / dst_n;  // source pixels per destination pixel
    for (int i = 0; i < dst_n; ++i) {
        if (dst_n < src_n) {
            // Box: the destination pixel covers [i*scale, (i+1)*scale) of the source.
            const double lo = i * scale, hi = (i + 1) * scale;
            const int from = static_cast<int>(std::floor(lo));
            const int last = std::min(src_n - 1, static_cast<int>(std::ceil(hi)) - 1);
            for (int j = from; j <= last; ++j) {
                const double overlap = std::min(hi, j + 1.0) - std::max(lo, static_cast<double>(j));
                if (overlap > 0.0) taps.push_back({j, overlap / scale});
            }
        } else {
            // Bilinear between source pixel centres, held at the edges.
            double pos = (i + 0.5) * scale - 0.5;
            pos = std::clamp(pos, 0.0, static_cast<double>(src_n - 1));
            const int j0 = static_cast<int>(std::floor(pos));
            const double frac = pos - j0;
            taps.push_back({j0, 1.0 - frac});
            if (frac > 0.0 && j0 + 1 < src_n) taps.push_back({j0 + 1, frac});
        }
        first.push_back(static_cast<int>(taps.size()));
        for (size_t t = static_cast<size_t>(first[static_cast<size_t>(i)]); t < taps.size(); ++t) {
            const size_t j = static_cast<size_t>(taps[t].index);
            reader_lo[j] = std::min(reader_lo[j], i);
            reader_hi[j] = std::max(reader_hi[j], i);
        }
    }
}

void Resampler::Axis::readers(int a, int b, int* lo, int* hi) const {
    *lo = std::numeric_limits<int>::max();
    *hi = -1;
    a = std::max(a, 0);
    b = std::min(b, static_cast<int>(reader_lo.size()));
    for (int j = a; j < b; ++j) {
        *lo = std::min(*lo, reader_lo[static_cast<size_t>(j)]);
        *hi = std::max(*hi, reader_hi[static_cast<size_t>(j)]);
    }
    *hi += 1;
}

Resampler::Resampler(int src_w, int src_h, int dst_w, int dst_h)
    : src_w_(std::max(0, src_w)), src_h_(std::max(0, src_h)), dst_w_(std::max(0, dst_w)), dst_h_(std::max(0, dst_h)) {
    if (!identity()) {
        x_.build(src_w_, dst_w_);
        y_.build(src_h_, dst_h_);
    }
}

Rect Resampler::affected(const Rect& src_area) const {
    const Rect a = src_area.intersect({0, 0, src_w_, src_h_});
    if (a.empty()) return {};
    if (identity()) return a;
    Rect r;
    x_.readers(a.x0, a.x1, &r.x0, &r.x1);
    y_.readers(a.y0, a.y1, &r.y0, &r.y1);
    return r.empty() ? Rect{} : r;
}

// Across first, into premultiplied rows, then down: the destination pixel is the same
// whichever part of the image is worked out. A source row is taken across once and kept
// while the next destination rows still read it (two at most: neighbouring rows share no
// more than their edge row), so the memory goes with the destination's width, never with
// the source's height.
void Resampler::resample(const Image& src, Image& dst, const Rect& area, int dst_x, int dst_y) const {
    const Rect out = area.intersect({0, 0, dst_w_, dst_h_}).intersect(dst.rect().moved(dst_x, dst_y));
    if (out.empty() || src.width() != src_w_ || src.height() != src_h_) return;
    if (identity()) {  // counted as a copy
        copy_pixels(dst, src, out, -dst_x, -dst_y);
        return;
    }
    if (src_w_ == 0 || src_h_ == 0) {
        fill(dst, out.moved(-dst_x, -dst_y), Rgba{});
        return;
    }
    count(g_resampled, out);
    const int width = out.width();
    const size_t w = static_cast<size_t>(width);
    rows_.resize(2 * w);
    sums_.resize(w);
    int held[2] = {-1, -1};
    int last = 1;
    auto across = [&](int y) -> const PremulSum* {
        for (int k = 0; k < 2; ++k)
            if (held[k] == y) {
                last = k;
                return &rows_[static_cast<size_t>(k) * w];
            }
        last = 1 - last;  // the row not read last makes way
        held[last] = y;
        const Rgba* line = src.row(y);
        PremulSum* stored = &rows_[static_cast<size_t>(last) * w];
        for (int x = out.x0; x < out.x1; ++x, ++stored) {
            const Tap* t = &x_.taps[0] + x_.first[static_cast<size_t>(x)];
            const Tap* end = &x_.taps[0] + x_.first[static_cast<size_t>(x) + 1];
            Premul acc;
            for (; t != end; ++t) acc.add(line[t->index], t->weight);
            *stored = {acc.r, acc.g, acc.b, acc.a};
        }
        return &rows_[static_cast<size_t>(last) * w];
    };
    for (int y = out.y0; y < out.y1; ++y) {
        const Tap* first = &y_.taps[0] + y_.first[static_cast<size_t>(y)];
        const Tap* end = &y_.taps[0] + y_.first[static_cast<size_t>(y) + 1];
        std::fill(sums_.begin(), sums_.end(), PremulSum{});
        for (const Tap* t = first; t != end; ++t) {
            const PremulSum* row = across(t->index);
            for (size_t i = 0; i < w; ++i) {
                Premul acc{sums_[i].r, sums_[i].g, sums_[i].b, sums_[i].a};
                acc.add_premul(row[i], t->weight);
                sums_[i] = {acc.r, acc.g, acc.b, acc.a};
            }
        }
        Rgba* line = dst.row(y - dst_y) + (out.x0 - dst_x);
        for (size_t i = 0; i < w; ++i) line[i] = Premul{sums_[i].r, sums_[i].g, sums_[i].b, sums_[i].a}.to_rgba();
    }
}

Image resize(const Image& src, int width, int height) {
    Image out(width, height);
    if (out.width() == 0 || src.width() == 0) return out;
    if (width == src.width() && height == src.height()) return src;
    Resampler(src.width(), src.height(), width, height).resample(src, out, out.rect());
    return out;
}

Image resize_part(const Image& src, int width, int height, int x, int y, int part_width, int part_height) {
    if (width <= 0 || height <= 0) return Image();
    const Rect part = Rect::at(x, y, part_width, part_height).intersect({0, 0, width, height});
    Image out(part.width(), part.height());
    if (out.width() == 0 || src.width() == 0) return out;
    Resampler(src.width(), src.height(), width, height).resample(src, out, part, part.x0, part.y0);
    return out;
}

Rgba tinted(Rgba p, double r_factor, double g_factor, double b_factor) {
    return {clamp_to_byte(p.r * r_factor), clamp_to_byte(p.g * g_factor), clamp_to_byte(p.b * b_factor), p.a};
}

void tint(Image& img, double r_factor, double g_factor, double b_factor) {
    for (Rgba& p : img.pixels()) p = tinted(p, r_factor, g_factor, b_factor);
}

void count_pixels(bool on) {
    for (auto* counter : {&g_blended, &g_rotated, &g_filled, &g_copied, &g_resampled})
        counter->store(0, std::memory_order_relaxed);
    g_counting.store(on, std::memory_order_relaxed);
}

PixelCounts pixel_counts() {
    return {g_blended.load(std::memory_order_relaxed), g_rotated.load(std::memory_order_relaxed),
            g_filled.load(std::memory_order_relaxed), g_copied.load(std::memory_order_relaxed),
            g_resampled.load(std::memory_order_relaxed)};
}

uint64_t pixel_hash(const Image& img) {
    uint64_t h = 14695981039346656037ull;
    auto feed = [&h](uint8_t byte) {
        h ^= byte;
        h *= 1099511628211ull;
    };
    auto feed_u32 = [&feed](uint32_t v) {
        for (int i = 0; i < 4; ++i) feed(static_cast<uint8_t>(v >> (8 * i)));
    };
    feed_u32(static_cast<uint32_t>(img.width()));
    feed_u32(static_cast<uint32_t>(img.height()));
    for (const Rgba& p : img.pixels()) {
        feed(p.r);
        feed(p.g);
        feed(p.b);
        feed(p.a);
    }
    return h;
}

}  // namespace gh
