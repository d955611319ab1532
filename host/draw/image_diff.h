// The difference of two pictures, for a person to see what changed: the new
// picture faded to grey, every changed pixel in magenta and the box around
// all of them in yellow. Pictures of different sizes are compared on the
// larger canvas; a pixel that only one of them has counts as changed.
#pragma once

#include "draw/raster.h"

namespace gh {

struct ImageDifference {
    Image picture;
    long long changed = 0;              // pixels that differ
    int left = 0, top = 0, width = 0, height = 0;  // the box around them; 0 x 0 when none
};

ImageDifference difference(const Image& expected, const Image& actual);

}  // namespace gh
