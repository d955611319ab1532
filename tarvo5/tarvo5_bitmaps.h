// The bitmaps of Tarvo5.gau, one row each: the name the records use, the
// resource id and the committed file. The resource script makes a BITMAP of
// each row, the gauge records name them, the art tool draws each one and the
// tests check that the built module carries these and nothing else. An icon
// of N states names its first bitmap; the states follow it in id order.
// Preprocessor text only above the C++ part: the resource compiler reads it.
#ifndef TARVO5_BITMAPS_H
#define TARVO5_BITMAPS_H

// X(name, id, file)
#define TARVO5_BITMAPS(X)                                                                       \
    X(kSwitchABase, 261, "bitmaps/261.bmp")       /* the switches of family A: wholly black */  \
    X(kSwitchALever, 262, "bitmaps/262.bmp")      /* lever down, leaning left */                \
    X(kSwitchALeverUp, 263, "bitmaps/263.bmp")    /* lever up */                                \
    X(kFuelFace, 272, "bitmaps/272.bmp")                                                        \
    X(kFuelPointer, 273, "bitmaps/273.bmp")                                                     \
    X(kFuelPlate, 274, "bitmaps/274.bmp")         /* the lower cover plate */                   \
    X(kThrottlePlate, 288, "bitmaps/288.bmp")                                                   \
    X(kThrottleKnob, 289, "bitmaps/289.bmp")      /* black */                                   \
    X(kPropPlate, 291, "bitmaps/291.bmp")                                                       \
    X(kPropKnob, 292, "bitmaps/292.bmp")          /* blue */                                    \
    X(kMixturePlate, 294, "bitmaps/294.bmp")                                                    \
    X(kMixtureKnob, 295, "bitmaps/295.bmp")       /* red */                                     \
    X(kSwitchCBase, 308, "bitmaps/308.bmp")       /* family C: family A with a blue tip */      \
    X(kSwitchCLever, 310, "bitmaps/310.bmp")                                                    \
    X(kSwitchCLeverUp, 311, "bitmaps/311.bmp")                                                  \
    X(kClockFace, 320, "bitmaps/320.bmp")                                                       \
    X(kSuctionFace, 336, "bitmaps/336.bmp")                                                     \
    X(kSuctionPointer, 337, "bitmaps/337.bmp")                                                  \
    X(kSwitchBBase, 352, "bitmaps/352.bmp")       /* family B: family A mirrored */             \
    X(kSwitchBLever, 354, "bitmaps/354.bmp")                                                    \
    X(kSwitchBLeverUp, 355, "bitmaps/355.bmp")                                                  \
    X(kSwitchDBase, 368, "bitmaps/368.bmp")       /* family D: 57 x 95, lever seen head-on */   \
    X(kSwitchDLever, 370, "bitmaps/370.bmp")                                                    \
    X(kSwitchDLeverUp, 371, "bitmaps/371.bmp")                                                  \
    X(kWindowToggleBase, 373, "bitmaps/373.bmp")  /* 50 x 50, wholly black: draws nothing */

#ifndef RC_INVOKED
#include "bitmap_table.h"

namespace tarvo5_bitmap {
TARVO5_BITMAPS(TARVO_BITMAP_CONSTANT)
inline constexpr BitmapRow kAll[] = {TARVO5_BITMAPS(TARVO_BITMAP_ROW)};
static_assert(bitmap_rows_in_order(kAll), "TARVO5_BITMAPS: ids rising, each file named by its id");
}  // namespace tarvo5_bitmap
#endif

#endif
