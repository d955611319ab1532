#include "draw/raster.h"

#include <algorithm>
#include <cmath>

#include "base/detmath.h"

namespace gh {
namespace {

uint8_t clamp_to_byte(double v) {
    if (!(v > 0.0)) return 0;  // also NaN
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(std::floor(v + 0.5));
}

}  // namespace

// Non-premultiplied "over" in integers: weights scaled by 255 * 255.
void blend_over(Rgba& d, const Rgba& s) {
    if (s.a == 0) return;
    if (s.a == 255) {
        d = s;
        return;
    }
    const uint32_t src_w = s.a * 255u;
    const uint32_t dst_w = d.a * (255u - s.a);
    const uint32_t out_w = src_w + dst_w;  // > 0 since s.a > 0
    auto mix = [&](uint8_t sc, uint8_t dc) {
        return static_cast<uint8_t>((sc * src_w + dc * dst_w + out_w / 2) / out_w);
    };
    d.r = mix(s.r, d.r);
    d.g = mix(s.g, d.g);
    d.b = mix(s.b, d.b);
    d.a = static_cast<uint8_t>((out_w + 127) / 255);
}

namespace {

// A colour in premultiplied double form, for filtering.
struct Premul {
    double r = 0, g = 0, b = 0, a = 0;
    void add(const Rgba& p, double w) {
        const double wa = w * p.a;
        r += wa * p.r;
        g += wa * p.g;
        b += wa * p.b;
        a += wa;
    }
    void add(const Premul& p, double w) {
        r += w * p.r;
        g += w * p.g;
        b += w * p.b;
        a += w * p.a;
    }
    Rgba to_rgba() const {
        const uint8_t out_a = clamp_to_byte(a);
        if (out_a == 0) return {};
        return {clamp_to_byte(r / a), clamp_to_byte(g / a), clamp_to_byte(b / a), out_a};
    }
};

// Source pixel or, outside the image, transparent.
Rgba sample_or_clear(const Image& img, int x, int y) {
    return img.in_bounds(x, y) ? img.at(x, y) : Rgba{};
}

// One axis of a resampling: for each destination index, the source indices and weights.
struct Tap {
    int index;
    double weight;
};

std::vector<std::vector<Tap>> resample_taps(int src_n, int dst_n) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(dst_n));
    const double scale = static_cast<double>(src_n) / dst_n;  // source pixels per destination pixel
    for (int i = 0; i < dst_n; ++i) {
        std::vector<Tap>& t = taps[static_cast<size_t>(i)];
        if (dst_n < src_n) {
            // Box: the destination pixel covers [i*scale, (i+1)*scale) of the source.
            const double lo = i * scale, hi = (i + 1) * scale;
            const int first = static_cast<int>(std::floor(lo));
            const int last = std::min(src_n - 1, static_cast<int>(std::ceil(hi)) - 1);
            for (int j = first; j <= last; ++j) {
                const double overlap = std::min(hi, j + 1.0) - std::max(lo, static_cast<double>(j));
                if (overlap > 0.0) t.push_back({j, overlap / scale});
            }
        } else {
            // Bilinear between source pixel centres, held at the edges.
            double pos = (i + 0.5) * scale - 0.5;
            pos = std::clamp(pos, 0.0, static_cast<double>(src_n - 1));
            const int j0 = static_cast<int>(std::floor(pos));
            const double frac = pos - j0;
            t.push_back({j0, 1.0 - frac});
            if (frac > 0.0 && j0 + 1 < src_n) t.push_back({j0 + 1, frac});
        }
    }
    return taps;
}

}  // namespace

Image::Image(int width, int height, Rgba fill)
    : width_(width > 0 && height > 0 ? width : 0), height_(width > 0 && height > 0 ? height : 0),
      pixels_(static_cast<size_t>(width_) * height_, fill) {}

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

void blit(Image& dst, const Image& src, int x, int y) {
    // In 64 bits: a far-off position cannot overflow.
    const int64_t x0 = std::max<int64_t>(0, x), y0 = std::max<int64_t>(0, y);
    const int64_t x1 = std::min<int64_t>(dst.width(), int64_t(x) + src.width());
    const int64_t y1 = std::min<int64_t>(dst.height(), int64_t(y) + src.height());
    for (int64_t dy = y0; dy < y1; ++dy)
        for (int64_t dx = x0; dx < x1; ++dx)
            blend_over(dst.at(static_cast<int>(dx), static_cast<int>(dy)),
                       src.at(static_cast<int>(dx - x), static_cast<int>(dy - y)));
}

// Coordinates are in pixel units with pixel (i, j) centred on (i, j): the source point
// (ofs_x, ofs_y) = (8, 5) is the centre of pixel (8, 5). Source axes in destination space:
// +x along u = (sin a, -cos a) (a from straight up, clockwise, y down), +y along v = (cos a, sin a).
// Each destination pixel centre is mapped back into the source by the transpose.
void blit_rotated(Image& dst, const Image& src, double pivot_x, double pivot_y, double ofs_x,
                  double ofs_y, double angle_from_up_deg, bool bilinear) {
    if (src.width() == 0 || dst.width() == 0) return;
    double s = 0.0, c = 0.0;
    det_sincos_deg(angle_from_up_deg, &s, &c);
    if (!std::isfinite(s) || !std::isfinite(pivot_x) || !std::isfinite(pivot_y) ||
        !std::isfinite(ofs_x) || !std::isfinite(ofs_y))
        return;

    // Destination bounds of the source rectangle's corners (with a pixel's margin).
    double min_x = 1e300, max_x = -1e300, min_y = 1e300, max_y = -1e300;
    for (int corner = 0; corner < 4; ++corner) {
        const double sx = ((corner & 1) ? src.width() - 0.5 : -0.5) - ofs_x;
        const double sy = ((corner & 2) ? src.height() - 0.5 : -0.5) - ofs_y;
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
    const int x0 = std::max(0, to_index(std::floor(min_x) - 1.0, dst.width()));
    const int y0 = std::max(0, to_index(std::floor(min_y) - 1.0, dst.height()));
    const int x1 = to_index(std::ceil(max_x) + 1.0, dst.width() - 1);
    const int y1 = to_index(std::ceil(max_y) + 1.0, dst.height() - 1);

    for (int y = y0; y <= y1; ++y) {
        const double ry = y - pivot_y;
        for (int x = x0; x <= x1; ++x) {
            const double rx = x - pivot_x;
            const double sx = ofs_x + (rx * s - ry * c);
            const double sy = ofs_y + (rx * c + ry * s);
            if (bilinear) {
                const double fx0 = std::floor(sx), fy0 = std::floor(sy);
                if (fx0 < -1.0 || fy0 < -1.0 || fx0 >= src.width() || fy0 >= src.height()) continue;
                const int ix = static_cast<int>(fx0), iy = static_cast<int>(fy0);
                const double fx = sx - fx0, fy = sy - fy0;
                Premul acc;
                acc.add(sample_or_clear(src, ix, iy), (1.0 - fx) * (1.0 - fy));
                acc.add(sample_or_clear(src, ix + 1, iy), fx * (1.0 - fy));
                acc.add(sample_or_clear(src, ix, iy + 1), (1.0 - fx) * fy);
                acc.add(sample_or_clear(src, ix + 1, iy + 1), fx * fy);
                blend_over(dst.at(x, y), acc.to_rgba());
            } else {
                const double nx = std::floor(sx + 0.5), ny = std::floor(sy + 0.5);
                if (nx < 0.0 || ny < 0.0 || nx >= src.width() || ny >= src.height()) continue;
                blend_over(dst.at(x, y), src.at(static_cast<int>(nx), static_cast<int>(ny)));
            }
        }
    }
}

Image resize(const Image& src, int width, int height) { return resize_part(src, width, height, 0, 0, width, height); }

Image resize_part(const Image& src, int width, int height, int part_x, int part_y, int part_width, int part_height) {
    if (width <= 0 || height <= 0) return Image();
    // The part, held within the whole.
    const int x0 = std::clamp(part_x, 0, width), y0 = std::clamp(part_y, 0, height);
    const int x1 = static_cast<int>(std::clamp<int64_t>(int64_t(part_x) + part_width, x0, width));
    const int y1 = static_cast<int>(std::clamp<int64_t>(int64_t(part_y) + part_height, y0, height));
    Image out(x1 - x0, y1 - y0);
    if (out.width() == 0 || src.width() == 0) return out;
    if (width == src.width() && height == src.height()) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) out.at(x - x0, y - y0) = src.at(x, y);
        return out;
    }
    const auto taps_x = resample_taps(src.width(), width);
    const auto taps_y = resample_taps(src.height(), height);

    // Across first, into premultiplied rows, then down, one output row at a time. A source
    // row is taken across once and kept while the next output rows still use it (two at most:
    // the taps of one output row and the next overlap by a row), so the memory goes with the
    // output's width, not with the source's height.
    struct Row {
        int index = -1;
        uint64_t used = 0;
        std::vector<Premul> pixels;
    };
    Row rows[2];
    uint64_t clock = 0;
    auto across = [&](int sy) -> const std::vector<Premul>& {
        ++clock;
        for (Row& r : rows)
            if (r.index == sy) {
                r.used = clock;
                return r.pixels;
            }
        Row& r = rows[0].used <= rows[1].used ? rows[0] : rows[1];
        r.index = sy;
        r.used = clock;
        r.pixels.assign(static_cast<size_t>(out.width()), Premul{});
        for (int x = x0; x < x1; ++x)
            for (const Tap& t : taps_x[static_cast<size_t>(x)])
                r.pixels[static_cast<size_t>(x - x0)].add(src.at(t.index, sy), t.weight);
        return r.pixels;
    };
    std::vector<Premul> acc;
    for (int y = y0; y < y1; ++y) {
        acc.assign(static_cast<size_t>(out.width()), Premul{});
        for (const Tap& t : taps_y[static_cast<size_t>(y)]) {
            const std::vector<Premul>& row = across(t.index);
            for (size_t x = 0; x < acc.size(); ++x) acc[x].add(row[x], t.weight);
        }
        for (int x = 0; x < out.width(); ++x) out.at(x, y - y0) = acc[static_cast<size_t>(x)].to_rgba();
    }
    return out;
}

void tint(Image& img, double r_factor, double g_factor, double b_factor) {
    for (Rgba& p : img.pixels()) {
        p.r = clamp_to_byte(p.r * r_factor);
        p.g = clamp_to_byte(p.g * g_factor);
        p.b = clamp_to_byte(p.b * b_factor);
    }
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
