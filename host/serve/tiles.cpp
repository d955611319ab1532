/*
 * Finds what changed between two pictures and turns it into PNG tiles and base64 text.
 * differing_areas shrinks each candidate rectangle to its changed pixels, then merges the results;
 * those areas, or the bands of a whole picture, go to encode_tiles, which cuts out and compresses
 * each one. No picture is kept between calls, so the caller must hold the previous one.
 */
#include "serve/tiles.h"

#include <algorithm>
#include <cstring>

#include "draw/png.h"
#include "draw/workers.h"

namespace gh {
namespace {

int64_t area_of(const Rect& r) { return r.empty() ? 0 : int64_t(r.width()) * r.height(); }

bool same_pixels(const Rgba* a, const Rgba* b, int count) {
    return std::memcmp(a, b, static_cast<size_t>(count) * sizeof(Rgba)) == 0;
}

// `r` shrunk to the pixels where the pictures differ; empty when none do.
Rect tighten(const Image& before, const Image& now, const Rect& r) {
    int top = r.y0;
    while (top < r.y1 && same_pixels(before.row(top) + r.x0, now.row(top) + r.x0, r.width())) ++top;
    if (top == r.y1) return Rect{};
    int bottom = r.y1;
    while (bottom > top && same_pixels(before.row(bottom - 1) + r.x0, now.row(bottom - 1) + r.x0, r.width())) --bottom;
    // The bounds start crossed and widen row by row. A row is scanned only outside the bounds
    // found so far: after changes at columns 3 and 6 give left 3 and right 7, later rows are
    // compared only before 3 and from 7 on.
    int left = r.x1, right = r.x0;
    for (int y = top; y < bottom; ++y) {
        const Rgba* a = before.row(y);
        const Rgba* b = now.row(y);
        int x0 = r.x0;
        while (x0 < left && std::memcmp(&a[x0], &b[x0], sizeof(Rgba)) == 0) ++x0;
        left = std::min(left, x0);
        int x1 = r.x1;
        while (x1 > right && std::memcmp(&a[x1 - 1], &b[x1 - 1], sizeof(Rgba)) == 0) --x1;
        right = std::max(right, x1);
    }
    return Rect{left, top, right, bottom};
}

// What merging two areas costs: the pixels the merged box adds to the two.
int64_t merge_cost(const Rect& a, const Rect& b) {
    // The overlap is subtracted twice, so it is added back. Two 10 x 10 boxes with a gap of 10
    // columns cost 300 - 100 - 100 = 100.
    return area_of(a.unite(b)) - area_of(a) - area_of(b) + area_of(a.intersect(b));
}

}  // namespace

std::vector<Rect> differing_areas(const Image& before, const Image& now, const std::vector<Rect>& maybe) {
    std::vector<Rect> areas;
    // Pictures of different sizes can't be compared by row, so all of `now` is returned, without
    // merging or the kMostTiles limit.
    if (before.width() != now.width() || before.height() != now.height()) return bands_of(now);
    for (const Rect& m : maybe) {
        const Rect r = tighten(before, now, m.intersect(now.rect()));
        if (!r.empty()) areas.push_back(r);
    }
    // Neighbours merged while the box of two adds little; then, while there
    // are too many, the two whose box adds least.
    for (bool merged = true; merged;) {
        // Each merge restarts the search, because the grown box may now lie close to an area
        // already passed over. It also removes one area, so the loop ends.
        merged = false;
        for (size_t i = 0; i < areas.size() && !merged; ++i)
            for (size_t j = i + 1; j < areas.size(); ++j)
                if (merge_cost(areas[i], areas[j]) <= kMergeSlackPixels) {
                    areas[i] = areas[i].unite(areas[j]);
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
    }
    while (areas.size() > kMostTiles) {
        size_t best_i = 0, best_j = 1;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size(); ++j)
                if (int64_t cost = merge_cost(areas[i], areas[j]); cost < best) {
                    best = cost;
                    best_i = i;
                    best_j = j;
                }
        areas[best_i] = areas[best_i].unite(areas[best_j]);
        // best_j is always greater than best_i, so erasing it leaves the merged box in place.
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(best_j));
    }
    return areas;
}

std::vector<Rect> bands_of(const Image& picture) {
    std::vector<Rect> bands;
    // The last band takes the remaining rows: a height of 300 gives 128, 128 and 44.
    for (int y = 0; y < picture.height(); y += kBandRows)
        bands.push_back(Rect{0, y, picture.width(), std::min(picture.height(), y + kBandRows)});
    return bands;
}

Image cut(const Image& picture, const Rect& area) {
    Image out(area.width(), area.height());
    copy_pixels(out, picture, area, -area.x0, -area.y0);
    return out;
}

std::vector<Tile> encode_tiles(const Image& picture, const std::vector<Rect>& areas) {
    // Sized before the jobs start, so each writes only its own element and the tiles keep the
    // order of `areas`.
    std::vector<Tile> tiles(areas.size());
    auto encode = [&](size_t i) {
        tiles[i].area = areas[i];
        tiles[i].png = encode_png(cut(picture, areas[i]));
    };
    if (areas.size() > 1)
        Workers::shared().run(areas.size(), encode);
    else if (areas.size() == 1)
        encode(0);
    return tiles;
}

std::string base64(const uint8_t* data, size_t size) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    if (i < size) {
        // One or two bytes remain, padded with zero bits: the single byte 0xFF becomes "/w==".
        const uint32_t v = uint32_t(data[i]) << 16 | (i + 1 < size ? uint32_t(data[i + 1]) << 8 : 0);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += i + 1 < size ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace gh
