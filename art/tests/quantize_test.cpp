// The palette reduction keeps transparency exact: pure black only where the
// drawing left nothing, never for a drawn pixel, however dark.
#include "image.h"
#include "paint.h"

#include <gtest/gtest.h>

namespace {

using art::Bitmap;
using art::Canvas;
using art::Rgb;

// Dark shades down to (0, 0, 0) drawn opaque, fully transparent gaps, and
// soft-edged discs whose rims fade to nothing.
void draw_dark_test_card(cairo_t* cr) {
    // Sixteen 6x6 squares per row on an 8-pixel grid leave 2-pixel transparent gaps; i = 17 lands
    // at (8, 8).
    for (int i = 0; i < 64; ++i) {
        cairo_rectangle(cr, (i % 16) * 8, (i / 16) * 8, 6, 6);
        // i = 0 draws true black at full alpha, the case that colour alone could not tell from a
        // gap.
        const double v = i / 255.0;   // 0 .. 63 of 255
        cairo_set_source_rgb(cr, v, v * 0.9, v * 0.8);
        cairo_fill(cr);
    }
    for (int i = 0; i < 6; ++i) {
        // The fractional radius gives partly covered rim pixels. The discs span y 40.7 to 55.3,
        // clear of the squares, which end at y = 30.
        cairo_arc(cr, 12 + i * 20, 48, 7.3, 0, 6.2832);
        art::set_rgb(cr, 40 * i, 255 - 40 * i, 120);
        cairo_fill(cr);
    }
}

struct Case {
    const char* name;
    // Passed straight to quantize as its palette limit.
    int max_colours;
};

class Quantize : public ::testing::TestWithParam<Case> {};

TEST_P(Quantize, TransparencyComesFromAlphaAloneAndDrawnPixelsNeverTurnBlack) {
    Canvas cv(128, 64);
    draw_dark_test_card(cv.cr());
    const art::Flat flat = art::flatten(cv);
    const Bitmap bm = art::quantize(flat, {.max_colours = GetParam().max_colours, .exact = {{105, 121, 118}}});
    // The palette must have exactly the requested size, not merely stay within it.
    ASSERT_EQ(bm.palette.size(), static_cast<std::size_t>(GetParam().max_colours));
    int opaque = 0;
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * bm.width + x;
            // The flattened image's opacity is the reference, so this fails both when a drawn
            // pixel turns transparent and when a gap gains colour.
            EXPECT_EQ(bm.transparent(x, y), !flat.opaque[i]) << x << "," << y;
            opaque += flat.opaque[i];
        }
    // Guards against a blank card passing: the 64 squares alone cover 64 * 36 = 2304 pixels, and
    // the discs must add more.
    EXPECT_GT(opaque, 64 * 36);
}

TEST_P(Quantize, FixedColoursComeThroughExactly) {
    Canvas cv(40, 20);
    art::set_rgb(cv.cr(), 105, 121, 118);
    cairo_rectangle(cv.cr(), 0, 0, 20, 20);
    cairo_fill(cv.cr());
    // The gradient fills the right half with many shades that compete with the fixed colour for
    // palette entries, most sharply when there are only 16.
    cairo_pattern_t* ramp = cairo_pattern_create_linear(20, 0, 40, 0);
    cairo_pattern_add_color_stop_rgb(ramp, 0, 0.2, 0.6, 0.5);
    cairo_pattern_add_color_stop_rgb(ramp, 1, 0.6, 0.3, 0.4);
    cairo_rectangle(cv.cr(), 20, 0, 20, 20);
    cairo_set_source(cv.cr(), ramp);
    cairo_fill(cv.cr());
    // Drops only the local reference; the context holds its own while the pattern is its source.
    cairo_pattern_destroy(ramp);
    const Bitmap bm = art::quantize(art::flatten(cv), {.max_colours = GetParam().max_colours, .exact = {{105, 121, 118}}});
    // Checks the left half only, as the gradient may be approximated.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_EQ(bm.at(x, y), (Rgb{105, 121, 118})) << x << "," << y;
}

// The case name becomes the test's suffix, so it must be unique and use only characters googletest
// accepts in names.
INSTANTIATE_TEST_SUITE_P(Bitmap, Quantize, ::testing::Values(Case{"full", 256}, Case{"knob", 255}, Case{"few", 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapFlatten, EdgesBlendTowardNearBlackAndPureBlackDrawingStaysOpaque) {
    Canvas cv(10, 10);
    cairo_rectangle(cv.cr(), 0, 0, 5, 10);
    cairo_set_source_rgb(cv.cr(), 0, 0, 0);   // drawn pure black must stay visible
    cairo_fill(cv.cr());
    // The rectangle ends at x = 7.6, so columns 5 and 6 are fully covered and column 8 is
    // untouched.
    cairo_rectangle(cv.cr(), 5, 0, 2.6, 10);  // column 7 is 60 % covered
    cairo_set_source_rgb(cv.cr(), 1, 1, 1);
    cairo_fill(cv.cr());
    const art::Flat flat = art::flatten(cv);
    // Indices below 10 fall in the top row, so here the index equals the column.
    EXPECT_TRUE(flat.opaque[0]);
    EXPECT_EQ(flat.colour[0], art::kNearBlack);
    EXPECT_TRUE(flat.opaque[7]);
    // Partly covered white must land strictly between the near-black backing and full white.
    EXPECT_GT(flat.colour[7].r, art::kNearBlack.r);
    EXPECT_LT(flat.colour[7].r, 255);
    EXPECT_FALSE(flat.opaque[8]);
    EXPECT_EQ(flat.colour[8], art::kTransparent);
}

TEST(BitmapCodec, WritesBottomUpRowsPaddedToFourBytes) {
    Bitmap bm = art::solid_black(3, 2, 24);
    bm.rgb[0] = {1, 2, 3};   // top-left
    const auto bytes = art::encode_bmp(bm);
    // Three pixels take 9 bytes, padded to 12, so two rows after the 54-byte headers make 78.
    ASSERT_EQ(bytes.size(), 54u + 2 * 12);
    // the top row is stored last; pixels are blue, green, red
    EXPECT_EQ(bytes[54 + 12 + 0], 3);
    EXPECT_EQ(bytes[54 + 12 + 1], 2);
    EXPECT_EQ(bytes[54 + 12 + 2], 1);
    // Decoding must undo the row flip as well: the changed pixel returns at the top, and the row
    // below stays black.
    const Bitmap back = art::decode_bmp(bytes);
    EXPECT_EQ(back.at(0, 0), (Rgb{1, 2, 3}));
    EXPECT_EQ(back.at(0, 1), art::kTransparent);
}

}  // namespace
