// What the page is sent of a frame: the parts of a picture that changed
// since the last frame, each cut out as a tile of its own (a PNG), which the
// page draws over what it shows. Plain functions of pictures, so that every
// case can be tried without a server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw/raster.h"

namespace gh {

// Where tiles that lie close together become one: when the box holding
// both is at most this many pixels larger than the two.
constexpr int kMergeSlackPixels = 1024;
// At most this many tiles a frame: past it the nearest are merged.
constexpr size_t kMostTiles = 24;
// A whole picture goes out in bands of this many rows, encoded side by side.
constexpr int kBandRows = 128;

// The areas where `now` differs from `before` (pictures of one size),
// looked for only within `maybe` (rectangles that hold every pixel that may
// differ, as the drawing's change logs give them): each shrunk to the
// pixels that differ, then merged with its neighbours (see above). Every
// differing pixel lies in one of the areas.
std::vector<Rect> differing_areas(const Image& before, const Image& now, const std::vector<Rect>& maybe);

// The whole picture as bands of kBandRows rows.
std::vector<Rect> bands_of(const Image& picture);

// The pixels of `area` as a picture of its own.
Image cut(const Image& picture, const Rect& area);

struct Tile {
    Rect area;
    std::vector<uint8_t> png;
};
// Each area of `picture` as a PNG, encoded side by side on the drawing's
// workers.
std::vector<Tile> encode_tiles(const Image& picture, const std::vector<Rect>& areas);

std::string base64(const uint8_t* data, size_t size);

}  // namespace gh
