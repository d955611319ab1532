// The bitmaps of tarvo1.gau, one row each: the name the records use, the
// resource id and the committed file. The resource script makes a BITMAP of
// each row, the gauge records name them, the art tool draws each one and the
// tests check that the built module carries these and nothing else. An icon
// of N states names its first bitmap; the states follow it in id order.
// Preprocessor text only above the C++ part: the resource compiler reads it.
#ifndef TARVO1_BITMAPS_H
#define TARVO1_BITMAPS_H

// X(name, id, file)
#define TARVO1_BITMAPS(X)                                                                       \
    X(kTurnFace, 257, "bitmaps/257.bmp")                                                        \
    X(kTurnBall, 258, "bitmaps/258.bmp")                                                        \
    X(kTurnFlag, 259, "bitmaps/259.bmp")          /* the flag's second state has no bitmap */   \
    X(kTurnAirplane, 261, "bitmaps/261.bmp")      /* the needle: the airplane symbol */         \
    X(kManFFFace, 273, "bitmaps/273.bmp")                                                       \
    X(kManFFPointer, 275, "bitmaps/275.bmp")      /* both needles */                            \
    X(kFlapBase, 288, "bitmaps/288.bmp")          /* wholly black */                            \
    X(kFlapUp, 290, "bitmaps/290.bmp")            /* the handle's three states */               \
    X(kFlapHalf, 291, "bitmaps/291.bmp")                                                        \
    X(kFlapDown, 292, "bitmaps/292.bmp")                                                        \
    X(kEngineFace, 305, "bitmaps/305.bmp")                                                      \
    X(kEngineNeedle, 307, "bitmaps/307.bmp")      /* all four needles */                        \
    X(kEngineCover, 309, "bitmaps/309.bmp")                                                     \
    X(kEgtFace, 321, "bitmaps/321.bmp")                                                         \
    X(kEgtPointer, 323, "bitmaps/323.bmp")                                                      \
    X(kEgtLower, 325, "bitmaps/325.bmp")          /* the lower cover */

#ifndef RC_INVOKED
#include "bitmap_table.h"

namespace tarvo1_bitmap {
TARVO1_BITMAPS(TARVO_BITMAP_CONSTANT)
inline constexpr BitmapRow kAll[] = {TARVO1_BITMAPS(TARVO_BITMAP_ROW)};
static_assert(bitmap_rows_in_order(kAll), "TARVO1_BITMAPS: ids rising, each file named by its id");
}  // namespace tarvo1_bitmap
#endif

#endif
