// The raster layer: transparent and rotated blits, resampling, tinting, text and the pixel
// hash. The hard-coded hashes at the end are what prove that the native build and the Win32
// build under Wine draw the same pixels: both run this same file.
#include "draw/raster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#include <stb_image.h>

#include "draw/png.h"
#include "draw/text.h"

namespace {

using gh::Image;
using gh::Rgba;

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGrey{100, 110, 120, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// Pixels of img that differ from `background`.
int count_not(const Image& img, Rgba background) {
    int n = 0;
    for (const Rgba& p : img.pixels()) n += !(p == background);
    return n;
}

// A w x h bar of `colour` (opaque) with a transparent one-pixel border.
Image bar(int w, int h, Rgba colour) {
    Image img(w + 2, h + 2, kClear);
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) img.at(x, y) = colour;
    return img;
}

gh::Dib dib_of(int w, int h, const std::vector<uint32_t>& rgb) {
    gh::Dib dib;
    dib.width = w;
    dib.height = h;
    dib.bits_per_pixel = 24;
    for (uint32_t c : rgb) {
        dib.rgb.push_back(uint8_t(c >> 16));
        dib.rgb.push_back(uint8_t(c >> 8));
        dib.rgb.push_back(uint8_t(c));
    }
    return dib;
}

TEST(Raster, DibBlackIsTransparentOnlyWhenAsked) {
    const gh::Dib dib = dib_of(3, 1, {0x000000, 0x020202, 0xFF8000});
    const Image keyed = gh::image_from_dib(dib, true);
    const Image opaque = gh::image_from_dib(dib, false);
    EXPECT_EQ(keyed.at(0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(keyed.at(1, 0), (Rgba{2, 2, 2, 255}));  // near-black stays visible
    EXPECT_EQ(keyed.at(2, 0), (Rgba{255, 128, 0, 255}));
    EXPECT_EQ(opaque.at(0, 0), (Rgba{0, 0, 0, 255}));
}

TEST(Raster, BlitLeavesTransparentPixelsAndClips) {
    Image dst(6, 6, kGrey);
    gh::blit(dst, bar(2, 2, kRed), 1, 1);  // bar at (2..3, 2..3)
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool in_bar = x >= 2 && x <= 3 && y >= 2 && y <= 3;
            EXPECT_EQ(dst.at(x, y), in_bar ? kRed : kGrey) << x << "," << y;
        }
    Image edge(4, 4, kGrey);
    gh::blit(edge, bar(3, 3, kBlue), -2, 2);  // mostly outside: only (0..1, 3) remain
    EXPECT_EQ(count_not(edge, kGrey), 2);
    EXPECT_EQ(edge.at(0, 3), kBlue);
    EXPECT_EQ(edge.at(1, 3), kBlue);

    Image half(1, 1, Rgba{0, 0, 0, 255});
    gh::blit(half, Image(1, 1, Rgba{255, 255, 255, 128}), 0, 0);
    EXPECT_EQ(half.at(0, 0), (Rgba{128, 128, 128, 255}));
}

TEST(Raster, RotatedAtNinetyDegreesIsAPlainBlit) {
    Image needle = bar(9, 3, kRed);
    needle.at(3, 2) = kBlue;  // a mark so that a flip would show
    struct Case {
        double pivot_x, pivot_y, ofs_x, ofs_y;
    } const cases[] = {{10, 10, 2, 2}, {5, 12, 0, 0}, {15, 3, 8, 4}};
    for (const Case& c : cases)
        for (bool bilinear : {false, true}) {
            Image rotated(24, 16, kGrey), plain(24, 16, kGrey);
            gh::blit_rotated(rotated, needle, c.pivot_x, c.pivot_y, c.ofs_x, c.ofs_y, 90.0, bilinear);
            gh::blit(plain, needle, int(c.pivot_x - c.ofs_x), int(c.pivot_y - c.ofs_y));
            EXPECT_EQ(rotated.pixels(), plain.pixels()) << c.pivot_x << "," << c.pivot_y << " bilinear " << bilinear;
        }
}

TEST(Raster, RotatedToStraightUpStandsOnThePivot) {
    // A 7-pixel bar one pixel high, turning about its first pixel (1, 1).
    const Image needle = bar(7, 1, kRed);
    for (bool bilinear : {false, true}) {
        Image dst(20, 20, kGrey);
        gh::blit_rotated(dst, needle, 10, 12, 1, 1, 0.0, bilinear);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool on_bar = x == 10 && y <= 12 && y >= 6;  // from the pivot upwards
                EXPECT_EQ(dst.at(x, y), on_bar ? kRed : kGrey) << x << "," << y << " bilinear " << bilinear;
            }
    }
    // 180 degrees points down, -90 (= 270) left.
    Image down(20, 20, kGrey), left(20, 20, kGrey);
    gh::blit_rotated(down, needle, 10, 5, 1, 1, 180.0, false);
    gh::blit_rotated(left, needle, 12, 10, 1, 1, -90.0, false);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(down.at(10, 5 + i), kRed) << i;
        EXPECT_EQ(left.at(12 - i, 10), kRed) << i;
    }
    EXPECT_EQ(count_not(down, kGrey), 7);
    EXPECT_EQ(count_not(left, kGrey), 7);
    // Far off the image nothing is drawn (and no coordinate overflows).
    for (double far : {1e12, -1e12}) {
        Image dst(8, 8, kGrey);
        gh::blit_rotated(dst, needle, far, 4, 1, 1, 33.0, true);
        gh::blit_rotated(dst, needle, 4, 4, far, 1, 33.0, false);
        EXPECT_EQ(count_not(dst, kGrey), 0) << far;
    }
}

TEST(Raster, BilinearKeepsTransparentAreasTransparent) {
    // A needle whose transparent border is black with alpha 0: filtering must not pull the
    // black in, nor paint anywhere the needle does not reach.
    const Image needle = bar(30, 4, Rgba{200, 180, 40, 255});
    for (double angle : {13.0, 47.5, 211.0}) {
        Image dst(64, 64, kClear);
        gh::blit_rotated(dst, needle, 32, 32, 2, 2, angle, true);
        int painted = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const Rgba p = dst.at(x, y);
                if (p.a == 0) {
                    EXPECT_EQ(p, kClear);
                    continue;
                }
                ++painted;
                // Premultiplied filtering: every painted pixel keeps the needle's colour.
                EXPECT_NEAR(p.r, 200, 1) << angle;
                EXPECT_NEAR(p.g, 180, 1) << angle;
                EXPECT_NEAR(p.b, 40, 1) << angle;
                const int dx = x - 32, dy = y - 32;
                EXPECT_LE(dx * dx + dy * dy, 33 * 33) << angle;
            }
        EXPECT_GT(painted, 100) << angle;
    }
}

TEST(Raster, ResizeOfAUniformImageStaysUniform) {
    const Rgba colour{37, 150, 222, 201};
    struct Case {
        int from_w, from_h, to_w, to_h;
    } const cases[] = {{10, 10, 3, 7}, {7, 5, 22, 13}, {302, 302, 151, 100}, {3, 3, 3, 9}, {1, 1, 5, 5}};
    for (const Case& c : cases) {
        const Image out = gh::resize(Image(c.from_w, c.from_h, colour), c.to_w, c.to_h);
        ASSERT_EQ(out.width(), c.to_w);
        ASSERT_EQ(out.height(), c.to_h);
        EXPECT_EQ(count_not(out, colour), 0) << c.from_w << "x" << c.from_h << " -> " << c.to_w << "x" << c.to_h;
    }
    // Halving a checkerboard of two opaque colours averages each 2x2 block.
    Image checker(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) checker.at(x, y) = (x + y) % 2 ? Rgba{200, 0, 100, 255} : Rgba{0, 100, 0, 255};
    EXPECT_EQ(count_not(gh::resize(checker, 2, 2), Rgba{100, 50, 50, 255}), 0);
}

TEST(Raster, TintScalesColoursAndKeepsAlpha) {
    Image img(2, 1);
    img.at(0, 0) = {200, 100, 50, 255};
    img.at(1, 0) = {10, 20, 30, 0};
    gh::tint(img, 0.5, 1.0, 2.0);
    EXPECT_EQ(img.at(0, 0), (Rgba{100, 100, 100, 255}));
    EXPECT_EQ(img.at(1, 0), (Rgba{5, 20, 60, 0}));
    gh::tint(img, 3.0, -1.0, 10.0);
    EXPECT_EQ(img.at(0, 0), (Rgba{255, 0, 255, 255}));
}

TEST(Raster, PngHasSignatureAndSize) {
    const std::vector<uint8_t> png = gh::encode_png(Image(3, 2, kRed));
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_EQ(png[19], 3);  // IHDR width, big-endian
    EXPECT_EQ(png[23], 2);  // height
    EXPECT_EQ(png[25], 6);  // colour type RGBA
    EXPECT_TRUE(gh::encode_png(Image()).empty());
}

gh::TextStyle clock_style() {
    gh::TextStyle style;
    style.font_name = "Quartz";
    style.num_chars = 8;
    style.fore = {10, 10, 10, 255};
    style.back = {0, 0, 0, 0};
    style.hilite = {255, 255, 255, 255};
    style.draw_text_flags = gh::kDtCenter | gh::kDtVCenter | gh::kDtSingleLine;
    return style;
}

TEST(Text, FontFileByFamilyNameElseTheSevenSegmentFallback) {
    const std::string fallback = "/usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf";
    if (gh::find_font_file("Quartz") != fallback) GTEST_SKIP() << "fonts-dseg missing or a Quartz font installed";
    struct Case {
        const char* face;
        const char* expected;
    } const cases[] = {
        {"Quartz", "DSEG7Classic-Regular.ttf"},        // not on the system
        {"", "DSEG7Classic-Regular.ttf"},
        {"DSEG7 Classic", "DSEG7Classic-Regular.ttf"},  // the upright style of the family
        {"dseg14 modern", "DSEG14Modern-Regular.ttf"},  // names compare without case
        {"DSEG7 Classic Mini", "DSEG7ClassicMini-Regular.ttf"},
    };
    for (const Case& c : cases) {
        const std::string path = gh::find_font_file(c.face);
        EXPECT_EQ(path.substr(path.rfind('/') + 1), c.expected) << c.face;
        EXPECT_EQ(path.substr(0, path.rfind('/')), "/usr/share/fonts/truetype/dseg") << c.face;
    }
}

TEST(Text, DrawsInsideTheBoxOnly) {
    if (gh::find_font_file("Quartz").empty()) GTEST_SKIP() << "no font on this system";
    const Rgba face{105, 121, 118, 255};
    struct Case {
        const char* text;
        int box_x, box_y, box_w, box_h, hilite_first, hilite_last;
    } const cases[] = {
        {"12:34:56", 20, 30, 250, 68, -1, -1},
        {"12:34:56", 20, 30, 250, 68, 3, 4},
        {"28.00", 75, 10, 160, 60, 0, 6},
        {"88888888888", 40, 40, 60, 20, -1, -1},  // wider than its box: clipped
    };
    for (const Case& c : cases) {
        Image dst(300, 120, face);
        ASSERT_TRUE(gh::draw_text(dst, c.box_x, c.box_y, c.box_w, c.box_h, c.text, c.hilite_first,
                                  c.hilite_last, clock_style()));
        // Ink darker than the face is fore colour, lighter is highlight.
        int fore = 0, hilite = 0, exact_fore = 0;
        for (int y = 0; y < dst.height(); ++y)
            for (int x = 0; x < dst.width(); ++x) {
                const bool inside = x >= c.box_x && x < c.box_x + c.box_w && y >= c.box_y && y < c.box_y + c.box_h;
                const Rgba p = dst.at(x, y);
                if (!inside) {
                    ASSERT_EQ(p, face) << c.text << " at " << x << "," << y;
                    continue;
                }
                fore += p.r < face.r;
                hilite += p.r > face.r;
                exact_fore += p == Rgba{10, 10, 10, 255};
            }
        const int len = int(std::string(c.text).size());
        const bool all_lit = c.hilite_first == 0 && c.hilite_last >= len - 1;
        if (all_lit) {
            EXPECT_EQ(fore, 0) << c.text;
        } else {
            EXPECT_GT(fore, 50) << c.text;
            if (c.box_h > 40) {
                EXPECT_GT(exact_fore, 50) << c.text;  // big glyphs have solid strokes
            }
        }
        if (c.hilite_first < 0)
            EXPECT_EQ(hilite, 0) << c.text;
        else
            EXPECT_GT(hilite, 50) << c.text;
    }
}

// Rows and columns of ink, as {left, top, right, bottom}.
std::vector<int> ink_box(const std::string& text, int num_chars, int box_w, int box_h) {
    Image dst(box_w, box_h, kClear);
    gh::TextStyle style = clock_style();
    style.num_chars = num_chars;
    gh::draw_text(dst, 0, 0, box_w, box_h, text, -1, -1, style);
    std::vector<int> box = {box_w, box_h, -1, -1};
    for (int y = 0; y < box_h; ++y)
        for (int x = 0; x < box_w; ++x)
            if (dst.at(x, y).a) box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    return box;
}

TEST(Text, DefaultSizeFollowsTheDeclaredCharacterCount) {
    if (gh::find_font_file("Quartz").empty()) GTEST_SKIP() << "no font on this system";
    // With num_chars set, "11:11:11" is drawn at the size of "88:88:88": its ink lies within.
    const std::vector<int> eights = ink_box("88:88:88", 8, 250, 68);
    const std::vector<int> ones = ink_box("11:11:11", 8, 250, 68);
    EXPECT_GE(ones[0], eights[0]);
    EXPECT_GE(ones[1], eights[1]);
    EXPECT_LE(ones[2], eights[2]);
    EXPECT_LE(ones[3], eights[3]);
    const int height = eights[3] - eights[1] + 1;
    EXPECT_LE(height, 68 * 4 / 5);
    EXPECT_GT(height, 30);
    // In a narrow box the width decides: one digit alone grows taller than one of eight.
    const std::vector<int> alone = ink_box("8", 0, 100, 68);
    const std::vector<int> one_of_eight = ink_box("8", 8, 100, 68);
    EXPECT_GT(alone[3] - alone[1], 2 * (one_of_eight[3] - one_of_eight[1]));
}

// A fixed drawing through every operation; its hash is the same in every build.
Image fixed_drawing() {
    Image face(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) face.at(x, y) = Rgba{uint8_t(x * 4), uint8_t(y * 5), uint8_t((x ^ y) * 3), 255};
    Image needle = bar(30, 3, Rgba{240, 240, 230, 255});
    needle.at(2, 2) = Rgba{0, 0, 0, 0};
    gh::blit(face, bar(5, 5, kBlue), 3, 4);
    gh::blit_rotated(face, needle, 32, 24, 3, 2, 37.25, false);
    gh::blit_rotated(face, needle, 32, 24, 3, 2, 201.7, true);
    gh::blit_rotated(face, gh::resize(needle, 20, 7), 10.5, 40.25, 1, 3, -63.0, true);
    Image small = gh::resize(face, 23, 17);
    gh::tint(small, 0.85, 0.7, 0.4);
    gh::blit(face, small, 40, 30);
    return face;
}

// If a deliberate change to the drawing moves these, check the picture (write_png) and take
// the new values from the failure message of both builds: they must agree.
TEST(Raster, PixelHashIsTheSameInEveryBuild) {
    EXPECT_EQ(gh::pixel_hash(Image()), 12161962213042174405ull);  // FNV-1a of eight zero bytes
    const Image drawing = fixed_drawing();
    EXPECT_EQ(gh::pixel_hash(drawing), 4773509625647452857ull);
}

// The pixels a PNG reader (stb_image's own inflate) gets back from the file.
Image decoded(const std::vector<uint8_t>& png) {
    int w = 0, h = 0, channels = 0;
    unsigned char* rgba = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &channels, 4);
    if (!rgba) return Image();
    Image img(w, h);
    std::memcpy(img.pixels().data(), rgba, size_t(w) * h * 4);
    stbi_image_free(rgba);
    return img;
}

TEST(Raster, PngGivesBackThePixels) {
    // One band of rows, and a tall picture of many bands deflated apart and joined.
    Image tall(37, 611);
    for (int y = 0; y < tall.height(); ++y)
        for (int x = 0; x < tall.width(); ++x)
            tall.at(x, y) = Rgba{uint8_t(x * 7 + y), uint8_t(y / 3), uint8_t((x * y) & 0xFF), uint8_t(255 - (y & 63))};
    for (const Image& img : {fixed_drawing(), tall, Image(1, 1, kClear)}) {
        const Image back = decoded(gh::encode_png(img));
        ASSERT_EQ(back.width(), img.width());
        ASSERT_EQ(back.height(), img.height());
        EXPECT_EQ(gh::pixel_hash(back), gh::pixel_hash(img));
    }
}

TEST(Text, PixelHashIsTheSameInEveryBuild) {
    if (gh::find_font_file("Quartz").empty()) GTEST_SKIP() << "no font on this system";
    Image dst(302, 210, Rgba{105, 121, 118, 255});
    ASSERT_TRUE(gh::draw_text(dst, 20, 132, 250, 68, "12:34:56", 3, 4, clock_style()));
    gh::TextStyle volts = clock_style();
    volts.num_chars = 5;
    ASSERT_TRUE(gh::draw_text(dst, 75, 74, 160, 60, "28.25", -1, -1, volts));
    EXPECT_EQ(gh::pixel_hash(dst), 8295566478695575998ull);
}

}  // namespace

namespace {

// A face with every kind of pixel: opaque, clear and half-transparent, in a pattern.
Image patterned(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int k = (x * 3 + y * 5) % 7;
            img.at(x, y) = k == 0 ? kClear : Rgba{uint8_t(x * 9), uint8_t(y * 11), uint8_t(k * 30), uint8_t(k == 1 ? 90 : 255)};
        }
    return img;
}

// Each drawing operation limited to a clip rectangle gives, inside it, exactly the pixels
// of the unclipped operation, and leaves every pixel outside it alone.
TEST(Raster, ClippedDrawingIsTheFullDrawingInsideTheClip) {
    Image needle = bar(25, 4, Rgba{240, 230, 200, 255});
    needle.at(5, 2) = Rgba{10, 200, 10, 128};
    const Image sprite = patterned(19, 13);
    const gh::TextStyle style = clock_style();
    const struct Op {
        const char* name;
        std::function<void(Image&, const gh::Rect&)> draw;
    } ops[] = {
        {"blit", [&](Image& d, const gh::Rect& c) { gh::blit(d, sprite, 7, 5, c); }},
        {"blit off the edge", [&](Image& d, const gh::Rect& c) { gh::blit(d, sprite, -4, 30, c); }},
        {"rotated bilinear", [&](Image& d, const gh::Rect& c) { gh::blit_rotated(d, needle, 20, 19, 2, 2, 37.3, true, c); }},
        {"rotated nearest", [&](Image& d, const gh::Rect& c) { gh::blit_rotated(d, needle, 21, 17, 3, 1, -141.0, false, c); }},
        {"rotated steep", [&](Image& d, const gh::Rect& c) { gh::blit_rotated(d, needle, 18.5, 20.25, 2, 2, 179.9, true, c); }},
        {"text", [&](Image& d, const gh::Rect& c) { gh::draw_text(d, 2, 8, 36, 20, "12:34", 1, 2, style, c); }},
    };
    const gh::Rect clips[] = {{0, 0, 40, 36}, {5, 7, 23, 19}, {30, 0, 40, 3}, {13, 13, 14, 14}, {-5, 20, 12, 50}};
    for (const Op& op : ops) {
        Image full = patterned(40, 36);
        op.draw(full, full.rect());
        for (const gh::Rect& clip : clips) {
            const Image start = patterned(40, 36);
            Image clipped = start;
            op.draw(clipped, clip);
            const gh::Rect inside = clip.intersect(start.rect());
            for (int y = 0; y < 36; ++y)
                for (int x = 0; x < 40; ++x) {
                    const bool in = x >= inside.x0 && x < inside.x1 && y >= inside.y0 && y < inside.y1;
                    ASSERT_EQ(clipped.at(x, y), in ? full.at(x, y) : start.at(x, y))
                        << op.name << " clip " << clip.x0 << "," << clip.y0 << "," << clip.x1 << "," << clip.y1
                        << " at " << x << "," << y;
                }
        }
    }
}

// Resampling part of an image gives the pixels of resampling all of it, and a source pixel
// changes only destination pixels within what affected() names.
TEST(Raster, PartialResamplingMatchesTheWhole) {
    const struct Size {
        int from_w, from_h, to_w, to_h;
    } sizes[] = {{302, 302, 260, 260}, {75, 73, 90, 88}, {40, 36, 17, 50}, {64, 105, 96, 158}};
    for (const Size& z : sizes) {
        const Image src = patterned(z.from_w, z.from_h);
        const Image whole = gh::resize(src, z.to_w, z.to_h);
        const gh::Resampler resampler(z.from_w, z.from_h, z.to_w, z.to_h);
        Image parts(z.to_w, z.to_h, kBlue);
        for (int y = 0; y < z.to_h; y += 7)
            for (int x = 0; x < z.to_w; x += 11) resampler.resample(src, parts, gh::Rect::at(x, y, 11, 7));
        EXPECT_EQ(parts.pixels(), whole.pixels()) << z.from_w << "x" << z.from_h;

        const gh::Rect spots[] = {{0, 0, 1, 1}, {z.from_w / 2, z.from_h / 3, z.from_w / 2 + 3, z.from_h / 3 + 1},
                                  {z.from_w - 1, z.from_h - 2, z.from_w, z.from_h}};
        for (const gh::Rect& spot : spots) {
            Image changed_src = src;
            for (int y = spot.y0; y < spot.y1; ++y)
                for (int x = spot.x0; x < spot.x1; ++x) changed_src.at(x, y) = Rgba{1, 2, 3, 255};
            const Image changed = gh::resize(changed_src, z.to_w, z.to_h);
            const gh::Rect reach = resampler.affected(spot);
            int differing = 0;
            for (int y = 0; y < z.to_h; ++y)
                for (int x = 0; x < z.to_w; ++x) {
                    if (changed.at(x, y) == whole.at(x, y)) continue;
                    ++differing;
                    ASSERT_TRUE(x >= reach.x0 && x < reach.x1 && y >= reach.y0 && y < reach.y1)
                        << z.from_w << "x" << z.from_h << " pixel " << x << "," << y << " outside what it affects";
                }
            EXPECT_GT(differing, 0);
        }
    }
}

}  // namespace
