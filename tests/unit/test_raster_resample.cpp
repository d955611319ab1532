// The resampler against the double filter it is defined by: its whole-number path must give
// exactly the pixels of the double version below (the host's resampler before it summed in
// whole numbers), for every scale, part and transparency, and above all where the exact
// value is a half, which only the double filter's own rounding decides. The same file runs
// natively and under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "draw/raster.h"

namespace {

using gh::Image;
using gh::Rect;
using gh::Rgba;

// The double filter, as the resampler computed it.
namespace reference {

struct Tap {
    int index;
    double weight;
};

// Per destination index, its taps: box when shrinking, bilinear held at the edges when growing.
std::vector<std::vector<Tap>> taps(int src_n, int dst_n) {
    std::vector<std::vector<Tap>> all(static_cast<size_t>(dst_n));
    const double scale = static_cast<double>(src_n) / dst_n;
    for (int i = 0; i < dst_n; ++i) {
        std::vector<Tap>& out = all[static_cast<size_t>(i)];
        if (dst_n < src_n) {
            const double lo = i * scale, hi = (i + 1) * scale;
            const int from = static_cast<int>(std::floor(lo));
            const int last = std::min(src_n - 1, static_cast<int>(std::ceil(hi)) - 1);
            for (int j = from; j <= last; ++j) {
                const double overlap = std::min(hi, j + 1.0) - std::max(lo, static_cast<double>(j));
                if (overlap > 0.0) out.push_back({j, overlap / scale});
            }
        } else {
            const double pos = std::clamp((i + 0.5) * scale - 0.5, 0.0, static_cast<double>(src_n - 1));
            const int j0 = static_cast<int>(std::floor(pos));
            const double frac = pos - j0;
            out.push_back({j0, 1.0 - frac});
            if (frac > 0.0 && j0 + 1 < src_n) out.push_back({j0 + 1, frac});
        }
    }
    return all;
}

uint8_t byte_of_sum(double v) { return static_cast<uint8_t>(static_cast<int>(std::min(v, 255.0) + 0.5)); }

// Across into premultiplied sums, then down, then divided by alpha.
Image resize(const Image& src, int w, int h) {
    const auto across = taps(src.width(), w), down = taps(src.height(), h);
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (const Tap& ty : down[static_cast<size_t>(y)]) {
                double rr = 0, rg = 0, rb = 0, ra = 0;
                for (const Tap& tx : across[static_cast<size_t>(x)]) {
                    const Rgba p = src.at(tx.index, ty.index);
                    const double wa = tx.weight * p.a;
                    rr += wa * p.r, rg += wa * p.g, rb += wa * p.b, ra += wa;
                }
                r += ty.weight * rr, g += ty.weight * rg, b += ty.weight * rb, a += ty.weight * ra;
            }
            const uint8_t out_a = byte_of_sum(a);
            out.at(x, y) = out_a == 0 ? Rgba{} : Rgba{byte_of_sum(r / a), byte_of_sum(g / a), byte_of_sum(b / a), out_a};
        }
    return out;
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

enum class Kind { kOpaque, kKeyed, kAny, kTies };

// kKeyed: alpha 0 or 255 (a bitmap with black transparent); kAny: every alpha; kTies:
// neighbours one apart in colour and alpha 0, 2, 254 or 255, so that averages of two, four
// or eight of them land on halves.
Image picture(int w, int h, Kind kind, uint32_t seed) {
    Image img(w, h);
    Bytes bytes{seed};
    for (Rgba& p : img.pixels()) {
        p = {bytes.next(), bytes.next(), bytes.next(), 255};
        const uint8_t a = bytes.next();
        if (kind == Kind::kKeyed) p.a = a < 80 ? 0 : 255;
        if (kind == Kind::kAny) p.a = a < 40 ? 0 : a > 200 ? 255 : a;
        if (kind == Kind::kTies) {
            const uint8_t base = static_cast<uint8_t>(100 + (a & 1));
            p = {base, static_cast<uint8_t>(a & 2 ? 200 : 201), static_cast<uint8_t>(a & 4 ? 0 : 1),
                 static_cast<uint8_t>(a < 64 ? 0 : a < 128 ? 2 : a < 192 ? 254 : 255)};
        }
    }
    return img;
}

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

// Whole, halves, thirds and odd ratios each way, one axis held, and a gauge's own sizes.
TEST(RasterResample, EveryScaleIsTheDoubleFiltersPixels) {
    const struct Scale {
        int from_w, from_h, to_w, to_h;
    } scales[] = {
        {16, 16, 8, 8},   {18, 18, 6, 6},   {12, 12, 8, 8},   {20, 15, 16, 12}, {10, 10, 20, 20}, {9, 9, 27, 27},
        {8, 8, 12, 12},   {12, 16, 15, 20}, {33, 7, 11, 14},  {7, 33, 21, 11},  {24, 24, 24, 10}, {1, 1, 5, 3},
        {5, 3, 1, 1},     {2, 2, 3, 3},     {3, 3, 2, 2},     {301, 5, 260, 4}, {150, 150, 113, 113},
        {64, 48, 200, 150}, {97, 89, 64, 64},
    };
    int failures = 0;
    for (const Scale& z : scales)
        for (Kind kind : {Kind::kOpaque, Kind::kKeyed, Kind::kAny, Kind::kTies}) {
            const Image src = picture(z.from_w, z.from_h, kind, static_cast<uint32_t>(z.from_w * 131 + z.to_w));
            const std::string where = first_difference(gh::resize(src, z.to_w, z.to_h), reference::resize(src, z.to_w, z.to_h));
            if (where.empty()) continue;
            ADD_FAILURE() << z.from_w << "x" << z.from_h << " to " << z.to_w << "x" << z.to_h << " kind "
                          << static_cast<int>(kind) << ": " << where;
            if (++failures > 10) return;
        }
}

// Parts at offsets into a smaller image: each the reference's pixels at its place.
TEST(RasterResample, PartsAtOffsetsAreTheDoubleFiltersPixels) {
    const Image src = picture(45, 40, Kind::kTies, 7);
    for (const auto& [to_w, to_h] : {std::pair{30, 20}, std::pair{90, 60}, std::pair{15, 80}}) {
        const Image want = reference::resize(src, to_w, to_h);
        const gh::Resampler resampler(src.width(), src.height(), to_w, to_h);
        for (const Rect& part : {Rect{0, 0, 7, 5}, Rect{3, 11, 14, 19}, Rect{to_w - 6, to_h - 4, to_w, to_h}}) {
            Image got(part.width(), part.height(), Rgba{1, 2, 3, 4});
            resampler.resample(src, got, part, part.x0, part.y0);
            for (int y = part.y0; y < part.y1; ++y)
                for (int x = part.x0; x < part.x1; ++x)
                    ASSERT_EQ(got.at(x - part.x0, y - part.y0), want.at(x, y))
                        << to_w << "x" << to_h << " pixel " << x << "," << y;
        }
    }
}

}  // namespace
