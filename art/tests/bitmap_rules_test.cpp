// The rules the committed bitmaps must keep: what the resource scripts and
// the gauge records expect of every picture.
#include "bmp_file.h"
#include "calibration.h"
#include "tarvo1_bitmaps.h"
#include "tarvo5_bitmaps.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <span>
#include <string>
#include <vector>

using art::Dial;
using art_test::BmpFile;
using art_test::load_bmp;
using art_test::Pixel;

namespace {

namespace b5 = tarvo5_bitmap;
namespace b1 = tarvo1_bitmap;

// Turns a resource id into a path relative to the repository root, so id 263 gives
// tarvo5/bitmaps/263.bmp. The same form serves bmp() as its cache key and repo_path() for a check
// on disk.
std::string t5(int id) { return "tarvo5/bitmaps/" + std::to_string(id) + ".bmp"; }
std::string t1(int id) { return "tarvo1/bitmaps/" + std::to_string(id) + ".bmp"; }
// The face a dial's points lie on.
std::string face_of(const Dial& d) { return d.module == 5 ? t5(d.face_id) : t1(d.face_id); }
// The middle of a needle's pivot pixel, about which the host turns it.
double pivot_x(const Dial& d) { return d.pivot_x + 0.5; }
// The half matters because pixel n covers n to n + 1: pivot pixel 150 has its middle at 150.5. Ray
// and arc walks start from this point and take the floor to get back to a pixel index.
double pivot_y(const Dial& d) { return d.pivot_y + 0.5; }

// Loads a picture at its first request and hands out the same object afterwards. Callers may hold
// several of these references at once, because a std::map does not move its elements when more are
// inserted and nothing is erased here.
const BmpFile& bmp(const std::string& path) {
    static std::map<std::string, BmpFile> cache;
    auto it = cache.find(path);
    if (it == cache.end()) it = cache.emplace(path, load_bmp(path)).first;
    return it->second;
}

// Rows (or columns) that hold at least one drawn pixel.
std::pair<int, int> drawn_rows(const BmpFile& f) {
    // The -1 doubles as "no row found yet", so a picture with nothing drawn returns {-1, -1}. The
    // break leaves only the column loop: one drawn pixel settles a row.
    int first = -1, last = -1;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.opaque(x, y)) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}
// Searches from the right edge inwards, so the first drawn pixel met gives the answer. A picture
// with nothing drawn gives -1.
int last_drawn_column(const BmpFile& f) {
    for (int x = f.width - 1; x >= 0; --x)
        for (int y = 0; y < f.height; ++y)
            if (f.opaque(x, y)) return x;
    return -1;
}
// Collects the coordinates of the undrawn pixels. Comparing two such sets compares outlines while
// ignoring the colours inside them.
std::set<std::pair<int, int>> black_set(const BmpFile& f) {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (!f.opaque(x, y)) s.insert({x, y});
    return s;
}
// Compares decoded pixels rather than file bytes, so two files with different palettes can still
// match. The sizes are compared too, since a 2 by 3 and a 3 by 2 picture have equally long pixel
// lists.
bool same_pixels(const BmpFile& a, const BmpFile& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// ------------------------------------------------------------ inventory

struct Entry {
    // A directory name in kInventory, but the whole path in kPanels, where id is left at 0 and is
    // not read.
    const char* module;
    // The value of colours is the palette length written in the header. It is 0 for the 24-bit
    // pictures, which carry no palette, and it also decides where the pixel data must start.
    int id, width, height, bits, colours;
};
// Order counts within a module: the ids are compared as a sequence with that module's kAll, so a
// new bitmap goes at the same place in both.
const Entry kInventory[] = {
    {"tarvo5", b5::kSwitchABase, 75, 73, 24, 0},
    {"tarvo5", b5::kSwitchALever, 75, 73, 8, 256},
    {"tarvo5", b5::kSwitchALeverUp, 75, 73, 24, 0},
    {"tarvo5", b5::kFuelFace, 302, 302, 8, 256},
    {"tarvo5", b5::kFuelPointer, 138, 21, 8, 256},
    {"tarvo5", b5::kFuelPlate, 302, 302, 8, 256},
    {"tarvo5", b5::kThrottlePlate, 64, 105, 8, 256},
    {"tarvo5", b5::kThrottleKnob, 60, 73, 8, 255},
    {"tarvo5", b5::kPropPlate, 64, 105, 8, 256},
    {"tarvo5", b5::kPropKnob, 60, 73, 8, 256},
    {"tarvo5", b5::kMixturePlate, 64, 105, 8, 256},
    {"tarvo5", b5::kMixtureKnob, 60, 73, 8, 256},
    {"tarvo5", b5::kSwitchCBase, 75, 73, 8, 256},
    {"tarvo5", b5::kSwitchCLever, 75, 73, 8, 256},
    {"tarvo5", b5::kSwitchCLeverUp, 75, 73, 8, 256},
    {"tarvo5", b5::kClockFace, 302, 302, 8, 256},
    {"tarvo5", b5::kSuctionFace, 302, 315, 8, 256},
    {"tarvo5", b5::kSuctionPointer, 137, 23, 8, 256},
    {"tarvo5", b5::kSwitchBBase, 75, 73, 24, 0},
    {"tarvo5", b5::kSwitchBLever, 75, 73, 8, 256},
    {"tarvo5", b5::kSwitchBLeverUp, 75, 73, 24, 0},
    {"tarvo5", b5::kSwitchDBase, 57, 95, 8, 256},
    {"tarvo5", b5::kSwitchDLever, 57, 95, 8, 256},
    {"tarvo5", b5::kSwitchDLeverUp, 57, 95, 8, 256},
    {"tarvo5", b5::kWindowToggleBase, 50, 50, 8, 256},
    {"tarvo1", b1::kTurnFace, 302, 302, 8, 256},
    {"tarvo1", b1::kTurnBall, 27, 37, 8, 256},
    {"tarvo1", b1::kTurnFlag, 25, 31, 8, 256},
    {"tarvo1", b1::kTurnAirplane, 179, 40, 8, 256},
    {"tarvo1", b1::kManFFFace, 302, 302, 8, 256},
    {"tarvo1", b1::kManFFPointer, 138, 21, 8, 256},
    {"tarvo1", b1::kFlapBase, 135, 220, 8, 256},
    {"tarvo1", b1::kFlapUp, 135, 220, 8, 256},
    {"tarvo1", b1::kFlapHalf, 135, 220, 8, 256},
    {"tarvo1", b1::kFlapDown, 135, 220, 8, 256},
    {"tarvo1", b1::kEngineFace, 400, 400, 8, 256},
    {"tarvo1", b1::kEngineNeedle, 110, 9, 8, 256},
    {"tarvo1", b1::kEngineCover, 400, 400, 8, 256},
    {"tarvo1", b1::kEgtFace, 302, 315, 8, 256},
    {"tarvo1", b1::kEgtPointer, 138, 21, 8, 256},
    {"tarvo1", b1::kEgtLower, 302, 302, 8, 256},
};
// These two are checked for layout only. They belong to neither module's list, so they stay out of
// kInventory.
const Entry kPanels[] = {{"panels/tarvo/panel_main.bmp", 0, 1600, 1000, 24, 0},
                         {"panels/tarvo/panel_sub.bmp", 0, 600, 400, 24, 0}};

// Checks the header fields against the expected entry and against each other. It does not know the
// path, so callers set a SCOPED_TRACE first to make a failure name its picture.
void expect_layout(const BmpFile& f, const Entry& e) {
    // A BMP row is padded to a multiple of four bytes. For 75 pixels at 24 bits: 1800 bits, (1800
    // + 31) / 32 = 57 words, so 228 bytes although the pixels fill only 225.
    const std::uint32_t stride = ((e.width * e.bits + 31) / 32) * 4;
    EXPECT_EQ(f.file_size, f.bytes.size());
    EXPECT_EQ(f.info_size, 40u);
    EXPECT_EQ(f.width, e.width);
    EXPECT_EQ(f.height, e.height) << "positive height: stored bottom-up";
    EXPECT_EQ(f.planes, 1);
    EXPECT_EQ(f.bits, e.bits);
    EXPECT_EQ(f.compression, 0u) << "BI_RGB";
    EXPECT_EQ(f.image_size, stride * e.height);
    EXPECT_EQ(f.colours_used, static_cast<std::uint32_t>(e.colours));
    // The pixels follow a 14-byte file header, a 40-byte info header and four bytes per palette
    // entry: 54 for a 24-bit picture, 1078 with 256 colours and 1074 with 255.
    EXPECT_EQ(f.pixel_offset, 54u + 4u * e.colours);
    // Nothing may follow the last row. A 75 by 73 picture at 24 bits is 54 + 228 * 73 = 16698
    // bytes long.
    EXPECT_EQ(f.bytes.size(), f.pixel_offset + stride * e.height);
}

TEST(CommittedBitmap, EachHasItsSizeDepthAndPalette) {
    for (const Entry& e : kInventory) {
        const std::string path = std::string(e.module) + "/bitmaps/" + std::to_string(e.id) + ".bmp";
        SCOPED_TRACE(path);
        expect_layout(bmp(path), e);
    }
    for (const Entry& e : kPanels) {
        SCOPED_TRACE(e.module);
        expect_layout(bmp(e.module), e);
    }
}

// The inventory holds each row of the modules' lists, in their order.
TEST(CommittedBitmap, InventoryIsTheModulesLists) {
    // The spans give the two lists one common type, whatever their lengths, so that a single loop
    // can run over both.
    for (const auto& [module, rows] : {std::pair{"tarvo5", std::span<const BitmapRow>(b5::kAll)},
                                       std::pair{"tarvo1", std::span<const BitmapRow>(b1::kAll)}}) {
        // Vectors keep order and repeats, so a swapped or doubled row fails here, which a
        // comparison of sets would let through.
        std::vector<int> listed, inventory;
        for (const BitmapRow& row : rows) listed.push_back(row.id);
        // The conversion to std::string makes this a comparison of text. Two const char* would be
        // compared by address.
        for (const Entry& e : kInventory)
            if (std::string(e.module) == module) inventory.push_back(e.id);
        EXPECT_EQ(inventory, listed) << module;
    }
}

TEST(CommittedBitmap, DirectoriesHoldExactlyTheModulesIds) {
    for (const auto& [module, rows] : {std::pair{"tarvo5", std::span<const BitmapRow>(b5::kAll)},
                                       std::pair{"tarvo1", std::span<const BitmapRow>(b1::kAll)}}) {
        // Sets, because a directory iterator returns its files in no fixed order.
        std::set<int> want, have;
        for (const BitmapRow& row : rows) want.insert(row.id);
        // Files with other extensions are passed over. A .bmp whose name does not begin with a
        // number makes std::stoi throw, which also fails the test.
        for (const auto& f : std::filesystem::directory_iterator(art_test::repo_path(std::string(module) + "/bitmaps")))
            if (f.path().extension() == ".bmp") have.insert(std::stoi(f.path().stem().string()));
        EXPECT_EQ(have, want) << module;
    }
    // The comparison above would still pass if this id were added to both the list and the
    // directory, so its absence is checked separately.
    EXPECT_FALSE(std::filesystem::exists(art_test::repo_path(t1(b1::kTurnFlag + 1)))) << "the flag's second state has no bitmap";
}

TEST(CommittedBitmap, OnlyOneKnobHasA255ColourPalette) {
    int with_255 = 0;
    // This counts table rows only. The link to the files comes from expect_layout, which holds
    // each header to its row's colour count.
    for (const Entry& e : kInventory) with_255 += e.colours == 255;
    EXPECT_EQ(with_255, 1);
}

// ------------------------------------------------------------ transparency

TEST(CommittedBitmap, InvisibleBasesArePureBlackThroughout) {
    // As many black coordinates as there are pixels means that not one pixel is drawn.
    for (const std::string& path : {t5(b5::kSwitchABase), t5(b5::kSwitchCBase), t5(b5::kSwitchBBase), t5(b5::kSwitchDBase), t5(b5::kWindowToggleBase), t1(b1::kFlapBase)}) {
        const BmpFile& f = bmp(path);
        EXPECT_EQ(black_set(f).size(), f.pixels.size()) << path;
    }
}

TEST(CommittedBitmap, FlagWindowAndEngineFaceHaveNoPureBlack) {
    for (const std::string& path : {t1(b1::kTurnFlag), t1(b1::kEngineFace)}) {
        const BmpFile& f = bmp(path);
        EXPECT_TRUE(black_set(f).empty()) << path << " must be fully opaque";
    }
}

TEST(CommittedBitmap, RoundFacesAreTransparentOutsideTheBezelAndOpaqueInside) {
    // The centre is given by hand rather than taken from the size: the suction and EGT faces are
    // 315 rows tall, yet their circle is centred on row 151 like the others.
    struct Face { std::string path; int cx, cy; };
    for (const Face& face : {Face{t5(b5::kFuelFace), 151, 151}, Face{t5(b5::kClockFace), 151, 151}, Face{t5(b5::kSuctionFace), 151, 151},
                             Face{t1(b1::kTurnFace), 151, 151}, Face{t1(b1::kManFFFace), 151, 151}, Face{t1(b1::kEgtFace), 151, 151}}) {
        const BmpFile& f = bmp(face.path);
        SCOPED_TRACE(face.path);
        // The bottom row is height - 1, which on the 315-row faces is row 314, in the strip
        // beneath the circle.
        EXPECT_FALSE(f.opaque(0, f.height - 1));
        EXPECT_FALSE(f.opaque(f.width - 1, f.height - 1));
        EXPECT_FALSE(f.opaque(0, face.cy)) << "left of the bezel";
        EXPECT_FALSE(f.opaque(301, face.cy)) << "right of the bezel";
        // Samples a disc of radius 120 on a 6-pixel grid. The distance test drops the corners of
        // the square: (120, 120) is about 170 pixels from the centre.
        for (int dy = -120; dy <= 120; dy += 6)
            for (int dx = -120; dx <= 120; dx += 6)
                if (dx * dx + dy * dy <= 120 * 120) {
                    EXPECT_TRUE(f.opaque(face.cx + dx, face.cy + dy)) << dx << "," << dy;
                }
    }
}

TEST(CommittedBitmap, TallFacesAreBlackBelowTheirCircle) {
    for (const std::string& path : {t1(b1::kEgtFace), t5(b5::kSuctionFace)}) {
        const BmpFile& f = bmp(path);
        const auto [first, last] = drawn_rows(f);
        // Row 301 is the last one a 302-row face would have, so the 13 rows after it must be
        // empty. The EGT face is held to one row less below.
        EXPECT_LE(last, 301) << path;
        (void)first;
    }
    EXPECT_LE(drawn_rows(bmp(t1(b1::kEgtFace))).second, 300) << "EGT rows 301 to 314 are black";
}

TEST(CommittedBitmap, ScrewHeadsSitOutsideTheRimWhereDescribed) {
    // Boxes are half open, 32 by 32 pixels. The pixel of upper_right nearest the centre is (262,
    // 39), which is 111 across and 112 up from (151, 151), about 158 pixels away and so beyond the
    // circle. The path stays empty because several faces share a box.
    struct Corner { std::string path; int x0, y0, x1, y1; };
    // corner boxes lying outside the bezel circle
    const Corner upper_right{"", 262, 8, 294, 40}, upper_left{"", 8, 8, 40, 40};
    // Counts drawn pixels instead of testing one spot, so a screw head may shift a little. A head
    // must fill more than 150 of the box's 1024 pixels.
    auto drawn_in = [](const BmpFile& f, const Corner& c) {
        int n = 0;
        for (int y = c.y0; y < c.y1; ++y)
            for (int x = c.x0; x < c.x1; ++x) n += f.opaque(x, y);
        return n;
    };
    for (const std::string& path : {t5(b5::kFuelFace), t5(b5::kSuctionFace), t1(b1::kTurnFace), t1(b1::kManFFFace), t1(b1::kEgtFace)})
        EXPECT_GT(drawn_in(bmp(path), upper_right), 150) << path;
    for (const std::string& path : {t1(b1::kTurnFace), t1(b1::kManFFFace)}) EXPECT_GT(drawn_in(bmp(path), upper_left), 150) << path;
    for (const std::string& path : {t5(b5::kFuelFace), t5(b5::kSuctionFace), t1(b1::kEgtFace)}) EXPECT_EQ(drawn_in(bmp(path), upper_left), 0) << path;
}

// ------------------------------------------------------------ identities

TEST(BitmapIdentity, FamilyBIsFamilyAMirroredPixelForPixel) {
    // Column x of one picture is compared with width - 1 - x of the other: in a 75-pixel row 0
    // meets 74, and the middle column 37 meets itself.
    for (auto [a, b] : {std::pair{b5::kSwitchALever, b5::kSwitchBLever},
                         std::pair{b5::kSwitchALeverUp, b5::kSwitchBLeverUp}}) {
        const BmpFile& fa = bmp(t5(a));
        const BmpFile& fb = bmp(t5(b));
        SCOPED_TRACE(std::to_string(a) + " / " + std::to_string(b));
        // An ASSERT, since the mirrored column is worked out from fa's width and means nothing if
        // fb's differs.
        ASSERT_EQ(fa.width, fb.width);
        int mismatches = 0;
        for (int y = 0; y < fa.height; ++y)
            for (int x = 0; x < fa.width; ++x) mismatches += !(fa.at(x, y) == fb.at(fa.width - 1 - x, y));
        EXPECT_EQ(mismatches, 0);
        // A symmetric lever would equal its own mirror image, and then a plain copy would pass the
        // check above.
        EXPECT_FALSE(same_pixels(fa, fb)) << "the lever is not symmetric";
    }
}

TEST(BitmapIdentity, SharedPicturesHaveIdenticalPixels) {
    // Both comparisons use the throttle plate, which makes the three plates equal to one another.
    // A change to one of the files has to be repeated in the others, and the same holds for the
    // three pointers.
    EXPECT_TRUE(same_pixels(bmp(t5(b5::kThrottlePlate)), bmp(t5(b5::kPropPlate))));
    EXPECT_TRUE(same_pixels(bmp(t5(b5::kThrottlePlate)), bmp(t5(b5::kMixturePlate))));
    EXPECT_TRUE(same_pixels(bmp(t1(b1::kManFFPointer)), bmp(t5(b5::kFuelPointer)))) << "ManFF pointer is the fuel pointer";
    EXPECT_TRUE(same_pixels(bmp(t1(b1::kEgtPointer)), bmp(t5(b5::kFuelPointer)))) << "EGT pointer is the fuel pointer";
}

TEST(BitmapIdentity, KnobsShareOneOutlineInThreeColours) {
    const auto outline = black_set(bmp(t5(b5::kThrottleKnob)));
    EXPECT_EQ(black_set(bmp(t5(b5::kPropKnob))), outline);
    EXPECT_EQ(black_set(bmp(t5(b5::kMixtureKnob))), outline);
    // Averages the drawn pixels only, since the black surround would pull the colour towards zero.
    // With nothing drawn, 0 / 0 gives NaN and the comparisons below fail, although the outlines
    // would match.
    auto mean = [](const BmpFile& f) {
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (const Pixel& p : f.pixels)
            if (!p.black()) r += p.r, g += p.g, b += p.b, ++n;
        return std::array<double, 3>{r / n, g / n, b / n};
    };
    const auto black = mean(bmp(t5(b5::kThrottleKnob))), blue = mean(bmp(t5(b5::kPropKnob))), red = mean(bmp(t5(b5::kMixtureKnob)));
    // The sum of three channel means stays below 270, so their average is below 90.
    EXPECT_LT(black[0] + black[1] + black[2], 3 * 90.0) << "289 is a black knob";
    EXPECT_GT(blue[2], blue[0] + 40) << "292 is blue";
    EXPECT_GT(red[0], red[2] + 40) << "295 is red";
}

TEST(BitmapIdentity, FamilyCIsFamilyAWithABlueTip) {
    // y0 and y1 bound the rows where the two pictures may differ, y1 excluded. Down, the tip lies
    // in rows 44 to 72; up, in rows 0 to 29.
    struct Case { int plain, tipped, y0, y1; };
    // the tip is the far end of the handle, lower left when down, upper left when up
    for (const Case& c : {Case{b5::kSwitchALever, b5::kSwitchCLever, 44, 73},
                          Case{b5::kSwitchALeverUp, b5::kSwitchCLeverUp, 0, 30}}) {
        const BmpFile& a = bmp(t5(c.plain));
        const BmpFile& b = bmp(t5(c.tipped));
        SCOPED_TRACE(std::to_string(c.plain) + " / " + std::to_string(c.tipped));
        EXPECT_EQ(black_set(a), black_set(b)) << "same outline";
        int changed = 0, strongly_blue = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const Pixel pa = a.at(x, y), pb = b.at(x, y);
                if (pa == pb) continue;
                ++changed;
                // Both tips lie in the left part of the 75-pixel picture, so the column limit is
                // the same for the two cases.
                EXPECT_TRUE(x < 38 && y >= c.y0 && y < c.y1) << "changed pixel outside the tip at " << x << "," << y;
                // Equal channels are allowed, so a changed pixel may be grey. The count of
                // strongly blue pixels below makes sure that the tip as a whole is blue.
                EXPECT_GE(pb.b, pb.r) << x << "," << y;
                strongly_blue += pb.b > pb.r + 60;
            }
        // Needed because two identical pictures would pass the loop without checking a single
        // changed pixel.
        EXPECT_GT(changed, 60);
        EXPECT_GT(strongly_blue, 40);
    }
}

// ------------------------------------------------------------ needles

TEST(BitmapNeedle, FuelPointerHubBarAndTip) {
    const BmpFile& f = bmp(t5(b5::kFuelPointer));
    // The hub fills the full height of 21 rows in columns 0 to 34. From column 35 on, only the 13
    // rows from 4 to 16, centred on row 10, may be drawn.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x <= 34; ++x) {
            EXPECT_TRUE(f.opaque(x, y)) << x << "," << y;
            EXPECT_LT(f.at(x, y).max(), 110) << "hub is dark at " << x << "," << y;
        }
    for (int x = 35; x < 138; ++x) {
        for (int y : {0, 1, 2, 3, 17, 18, 19, 20}) EXPECT_FALSE(f.opaque(x, y)) << x << "," << y;
        // From column 110 the bar may narrow, so its inner rows are no longer required to be light
        // there.
        if (x < 110) {
            for (int y = 4; y <= 16; ++y) EXPECT_GE(f.at(x, y).min(), 150) << "light bar at " << x << "," << y;
        }
    }
    // pointed: the bar narrows to a tip 129 px right of the pivot the needle
    // record turns it about
    const PIXPOINT pivot = art::fuel_dial().needle->header.ofs;
    EXPECT_TRUE(f.opaque(pivot.x, pivot.y));
    // This ties picture and record together. The tip ends in column 137, so the record's pivot
    // must be in column 8; moving either one alone fails here.
    EXPECT_EQ(last_drawn_column(f), pivot.x + 129);
    EXPECT_TRUE(f.opaque(137, 10));
    // At column 130 fewer than 8 of the bar's 13 rows are left, which is what makes the end a
    // point.
    int tip_rows = 0;
    for (int y = 0; y < 21; ++y) tip_rows += f.opaque(130, y);
    EXPECT_LT(tip_rows, 8);
}

TEST(BitmapNeedle, EngineNeedleIsAPlainWhiteBarWithBlackEdgeRows) {
    const BmpFile& f = bmp(t1(b1::kEngineNeedle));
    for (int x = 0; x < 110; ++x) {
        EXPECT_FALSE(f.opaque(x, 0));
        EXPECT_FALSE(f.opaque(x, 8));
        // The brackets around Pixel{...} keep the macro from reading its commas as argument
        // separators.
        for (int y = 1; y <= 7; ++y) EXPECT_EQ(f.at(x, y), (Pixel{255, 255, 255})) << x << "," << y;
    }
}

TEST(BitmapNeedle, SuctionPointerReaches115PixelsFromItsPivot) {
    const BmpFile& f = bmp(t5(b5::kSuctionPointer));
    // Thirteen rows, 5 to 17, centred on row 11. The exact pair also fixes the rows above and
    // below as empty.
    EXPECT_EQ(drawn_rows(f), (std::pair{5, 17}));
    const PIXPOINT pivot = art::suction_dial().needle->header.ofs;
    EXPECT_EQ(last_drawn_column(f), pivot.x + 115);
    EXPECT_TRUE(f.opaque(pivot.x, pivot.y)) << "pivot on the bar";
    for (int y = 5; y <= 17; ++y) {
        EXPECT_LT(f.at(0, y).max(), 90) << "dark left end, row " << y;
        // Columns 1 to 5 are left unchecked between the dark end and the light bar, as is the
        // stretch beyond column 90.
        for (int x = 6; x <= 90; ++x) EXPECT_GE(f.at(x, y).min(), 150) << x << "," << y;
    }
}

TEST(BitmapNeedle, AirplaneSymbolWingsSpanTheFullWidth) {
    const BmpFile& f = bmp(t1(b1::kTurnAirplane));
    const Pixel grey{172, 172, 180};
    for (int x = 0; x < 179; ++x)
        for (int y = 14; y <= 18; ++y) EXPECT_TRUE(f.opaque(x, y)) << x << "," << y;
    // The sample columns keep clear of the middle, where the fuselage may cover the wing's grey.
    // Black in rows 13 and 19 makes the wing exactly five rows thick at these places.
    for (int x : {0, 1, 30, 60, 120, 150, 177, 178}) {
        for (int y = 14; y <= 18; ++y) EXPECT_EQ(f.at(x, y), grey) << x << "," << y;
        EXPECT_FALSE(f.opaque(x, 13));
        EXPECT_FALSE(f.opaque(x, 19));
    }
    const PIXPOINT pivot = art::turn_dial().needle->header.ofs;
    EXPECT_TRUE(f.opaque(pivot.x, pivot.y)) << "pivot in the wing line";
    EXPECT_TRUE(f.opaque(pivot.x, 1)) << "fin above the fuselage";
    EXPECT_FALSE(f.opaque(pivot.x, 39));
}

TEST(BitmapNeedle, InclinometerBallIsATallNearBlackOval) {
    const BmpFile& f = bmp(t1(b1::kTurnBall));
    const auto [top, bottom] = drawn_rows(f);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 36);
    EXPECT_FALSE(f.opaque(0, 0));
    EXPECT_FALSE(f.opaque(26, 36));
    // This runs over the black surround as well, which passes trivially, so it limits the ball
    // without needing its outline.
    for (const Pixel& p : f.pixels) EXPECT_LT(p.max(), 96);
    EXPECT_TRUE(f.opaque(13, 18));
}

TEST(BitmapNeedle, FlagWindowIsADarkSlotWithLighterEdges) {
    const BmpFile& f = bmp(t1(b1::kTurnFlag));
    // Starts at row 4, so the top rows are free of these limits. Column 12 is the middle of the
    // 25-pixel width, and columns 1 and 23 lie equally far in from the two sides.
    for (int y = 4; y < 31; ++y) {
        EXPECT_LT(f.at(12, y).max(), 40);
        EXPECT_GT(f.at(1, y).min(), 80);
        EXPECT_GT(f.at(23, y).min(), 50);
    }
}

// ------------------------------------------------------------ covers, handles, windows

TEST(BitmapShape, IconStatesDrawExactlyTheirRows) {
    // The first and last drawn rows must match exactly, so moving a picture by a single row fails.
    // Gaps between those rows are not noticed.
    struct Case { std::string path; int first, last; };
    for (const Case& c : {Case{t1(b1::kFlapUp), 2, 115}, Case{t1(b1::kFlapHalf), 26, 114}, Case{t1(b1::kFlapDown), 61, 174},
                          Case{t5(b5::kFuelPlate), 158, 292}, Case{t1(b1::kEgtLower), 158, 292}}) {
        EXPECT_EQ(drawn_rows(bmp(c.path)), (std::pair{c.first, c.last})) << c.path;
    }
}

TEST(BitmapShape, EngineCoverHasTwoBandsWithArches) {
    const BmpFile& f = bmp(t1(b1::kEngineCover));
    auto row_count = [&f](int y) {
        int n = 0;
        for (int x = 0; x < f.width; ++x) n += f.opaque(x, y);
        return n;
    };
    for (int y = 0; y < 400; ++y) {
        SCOPED_TRACE(y);
        // The rows fall into three kinds: 0 to 83 and 209 to 282 are empty, 113 to 208 and 312 to
        // 399 are solid, and the 29 rows from 84 and from 283 belong to the arches.
        if (y < 84 || (y > 208 && y < 283)) {
            EXPECT_EQ(row_count(y), 0);
        } else if ((y >= 113 && y <= 208) || y >= 312) {
            EXPECT_EQ(row_count(y), 400);
        } else {
            // arch rows: drawn under each window's centre, open at the sides
            EXPECT_GT(row_count(y), 0);
            EXPECT_LT(row_count(y), 400);
        }
    }
    // Both arches peak at columns 95 and 295, and their first drawn rows are 84 and 283.
    for (int x : {95, 295}) {
        EXPECT_TRUE(f.opaque(x, 84));
        EXPECT_TRUE(f.opaque(x, 283));
    }
    // Column 195 lies midway between the two peaks and the others near the edges. Rows 100 and 300
    // are some 16 rows below the peaks, where the sides must still be open.
    for (int x : {20, 195, 380}) {
        EXPECT_FALSE(f.opaque(x, 100));
        EXPECT_FALSE(f.opaque(x, 300));
    }
}

TEST(BitmapShape, CoverPlatesHideTheNeedleHubs) {
    // fuel and EGT pointers share the picture; the hub spans -8..+26 px along
    // the needle and 5..15 px across, so it lies within 30 px of the pivot
    struct Case { std::string path; const Dial& dial; };
    // The needle turns, so its hub sweeps a circle; the test therefore asks for a covered disc
    // around the pivot, not for the hub's rectangle. Face coordinates index the cover directly, as
    // both pictures start at the same upper left corner.
    for (const Case& c : {Case{t5(b5::kFuelPlate), art::fuel_dial()}, Case{t1(b1::kEgtLower), art::egt_dial()}}) {
        const BmpFile& f = bmp(c.path);
        const int px = c.dial.pivot_x, py = c.dial.pivot_y;
        for (int dy = -30; dy <= 30; ++dy)
            for (int dx = -30; dx <= 30; ++dx)
                if (dx * dx + dy * dy <= 30 * 30) {
                    EXPECT_TRUE(f.opaque(px + dx, py + dy)) << c.path << " at " << dx << "," << dy;
                }
        EXPECT_FALSE(f.opaque(px, 150)) << "needle shows above the arch";
    }
    // the engine cluster's pivots lie under the bands
    const BmpFile& cover = bmp(t1(b1::kEngineCover));
    // Only the pivot pixel is checked here. The cover is 400 by 400 like the engine face, so the
    // dials' positions apply unchanged.
    for (const Dial* d : {&art::cht_dial(), &art::oil_temp_dial(), &art::amps_dial(), &art::oil_press_dial()})
        EXPECT_TRUE(cover.opaque(d->pivot_x, d->pivot_y)) << d->name;
}

TEST(BitmapShape, LeverPlateIsACreamPieceAtTheUpperLeft) {
    // One plate is enough, because the propeller and mixture plates are held to the same pixels by
    // SharedPicturesHaveIdenticalPixels.
    const BmpFile& f = bmp(t5(b5::kThrottlePlate));
    int drawn = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            if (!f.opaque(x, y)) continue;
            ++drawn;
            EXPECT_TRUE(x <= 38 && y <= 40) << x << "," << y;
        }
    EXPECT_GT(drawn, 600);
    const Pixel p = f.at(10, 10);
    EXPECT_GT(p.r, 180);
    EXPECT_GT(p.r, p.b + 20) << "cream";
}

TEST(BitmapShape, ClockWindowIsOnePlainGreyGreenSteppedArea) {
    const BmpFile& f = bmp(t5(b5::kClockFace));
    const Pixel lcd{105, 121, 118};
    // Two stacked rectangles: columns 47 to 256 in rows 74 to 126, then the wider 31 to 271 in
    // rows 127 to 204.
    auto in_window = [](int x, int y) {
        return (x >= 47 && x <= 256 && y >= 74 && y <= 126) || (x >= 31 && x <= 271 && y >= 127 && y <= 204);
    };
    // Comparing two truth values checks both directions: the window holds nothing but this colour,
    // and no pixel outside it may have the same colour.
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            EXPECT_EQ(f.at(x, y) == lcd, in_window(x, y)) << x << "," << y;
    // the stepped outline: the upper part is narrower than the lower
    EXPECT_NE(f.at(40, 100), lcd);
    EXPECT_EQ(f.at(40, 150), lcd);
}

TEST(BitmapShape, SwitchLeversPointDownInState0AndUpInState1) {
    // Rows are numbered downwards, so a lever that hangs lower has the larger mean row. A picture
    // with nothing drawn gives NaN, which fails the comparison.
    auto centroid_y = [](const BmpFile& f) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                if (f.opaque(x, y)) sum += y, ++n;
        return sum / n;
    };
    // The state 0 id comes first, then state 1, one higher. The means must differ by more than 4
    // rows.
    for (auto [down, up] : {std::pair{262, 263}, std::pair{310, 311}, std::pair{354, 355}, std::pair{370, 371}}) {
        EXPECT_GT(centroid_y(bmp(t5(down))), centroid_y(bmp(t5(up))) + 4) << down << " / " << up;
    }
}

// ------------------------------------------------------------ scales

struct Mark {
    std::string face;
    double px, py;   // needle pivot (the pivot pixel's centre)
    // A whole pixel index, unlike px and py, so half a pixel has to be added before the two are
    // subtracted.
    int x, y;        // calibration point
    bool opposite = false;   // the mark lies on the ray's extension through the pivot
};

// Walks the ray from the pivot through the point: a painted mark (white,
// yellow or red, some channel above 200) must cross the ray within 20 px of
// the point's own distance.
int bright_run_on_ray(const BmpFile& f, const Mark& m, double sign) {
    // A sign of -1 turns the ray round. With the pivot at 150.5 and a point in column 250, dx is
    // 100 and the walk heads for 250.5; reversed it is -100 and heads for 50.5, at the same
    // distance.
    const double dx = (m.x + 0.5 - m.px) * sign, dy = (m.y + 0.5 - m.py) * sign;
    // The distance divides below, so a calibration point must not lie on the pivot pixel itself.
    // The walk goes 20 pixels past the point, which has to be within the face.
    const double r = std::hypot(dx, dy);
    int best = 0, run = 0;
    for (double t = r - 20; t <= r + 20; t += 0.5) {
        const int x = static_cast<int>(std::floor(m.px + dx / r * t));
        const int y = static_cast<int>(std::floor(m.py + dy / r * t));
        // A dark sample resets the run, so scattered bright specks do not add up to a mark.
        run = f.at(x, y).max() > 200 ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// Every calibration point of every needle record, on its dial's face.
std::vector<Mark> marks() {
    std::vector<Mark> out;
    for (const Dial* d : art::all_dials()) {
        for (std::size_t i = 0; i < d->points.size(); ++i) {
            const bool end = i == 0 || i + 1 == d->points.size();
            const Mark m{face_of(*d), pivot_x(*d), pivot_y(*d), d->points[i].pt.x, d->points[i].pt.y};
            // Compares addresses, so it relies on all_dials() listing the very object that
            // turn_dial() returns.
            if (d != &art::turn_dial()) {
                out.push_back(m);
            } else if (!end) {
                // standard rate: at the positive rate the right wing lies on
                // the right mark; at the negative one the right wing points up
                // and the left wing lies on the left mark. The stops carry none.
                out.push_back(m);
                // Set on the stored copy, because m is const and keeps the default of false for
                // the other points.
                out.back().opposite = d->points[i].value < 0;
            }
        }
    }
    return out;
}

TEST(BitmapScale, EveryCalibrationPointLiesOnAPaintedMark) {
    for (const Mark& m : marks()) {
        const BmpFile& f = bmp(m.face);
        SCOPED_TRACE(m.face + " point " + std::to_string(m.x) + "," + std::to_string(m.y));
        // Samples are half a pixel apart, so 8 in a row mean a bright stretch of about 4 pixels
        // along the ray.
        EXPECT_GE(bright_run_on_ray(f, m, m.opposite ? -1.0 : 1.0), 8);
    }
}

// Counts the painted ticks met when walking an arc around the pivot.
int ticks_on_arc(const BmpFile& f, double px, double py, double r, double from_deg, double to_deg) {
    // An arc that begins on a bright pixel counts that tick at once, so from_deg should lie in a
    // gap before the first tick and to_deg beyond the last.
    int count = 0;
    bool in_tick = false;
    // At a radius of 125 a step of 0.1 degrees is about 0.22 pixels, so the walk does not jump
    // over a thin tick.
    for (double a = from_deg; a <= to_deg; a += 0.1) {
        const double rad = a * std::numbers::pi / 180.0;
        // Angles run clockwise from straight up: 0 is above the pivot, 90 to its right, and
        // negative ones to its left. The cosine is subtracted because rows grow downwards.
        const int x = static_cast<int>(std::floor(px + r * std::sin(rad)));
        const int y = static_cast<int>(std::floor(py - r * std::cos(rad)));
        const int v = f.at(x, y).max();
        // The two thresholds keep a blurred edge from counting twice. For the values 120, 160,
        // 130, 160, 90 the tick starts at the first 160, outlasts the 130 and ends at 90: one
        // tick.
        if (!in_tick && v > 150) {
            in_tick = true;
            ++count;
        } else if (in_tick && v < 100) {
            in_tick = false;
        }
    }
    return count;
}

TEST(BitmapScale, DialsCarryTheirNumberOfTicks) {
    struct Case { const Dial& dial; double r, from, to; int ticks; const char* what; };
    // Both end ticks count: 500 to 1700 by 100 is 12 steps and 13 ticks, and 10 to 35 by ones is
    // 26. The manifold arc keeps to the left half of its face and the fuel flow arc to the right
    // half.
    const Case cases[] = {
        {art::cht_dial(), 108, -55, 55, 9, "cylinder head temperature"},
        {art::oil_temp_dial(), 108, -55, 55, 9, "oil temperature"},
        {art::amps_dial(), 108, -55, 55, 9, "ammeter"},
        {art::oil_press_dial(), 108, -55, 55, 9, "oil pressure"},
        {art::egt_dial(), 124, -60, 60, 13, "exhaust gas temperature, 500 to 1700 by 100"},
        {art::suction_dial(), 120, -55, 50, 13, "suction, 2 to 8 by halves"},
        {art::manifold_dial(), 125, -175, -5, 26, "manifold pressure, 10 to 35 by inches"},
        {art::fuel_flow_dial(), 125, 25, 170, 21, "fuel flow, 4 to 24"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ticks_on_arc(bmp(face_of(c.dial)), pivot_x(c.dial), pivot_y(c.dial), c.r, c.from, c.to), c.ticks)
            << c.what;
}

TEST(BitmapScale, EngineTickColoursMarkTheLimits) {
    // the ninth tick red on all but the ammeter; oil temperature's fourth yellow
    auto tick_colour = [](const Dial& d, double deg) {
        // Uses the same angles as ticks_on_arc, but reads a single pixel 110 pixels from the
        // pivot, close to the radius of 108 at which these ticks are counted.
        const double rad = deg * std::numbers::pi / 180.0;
        return bmp(face_of(d)).at(static_cast<int>(std::floor(pivot_x(d) + 110 * std::sin(rad))),
                                  static_cast<int>(std::floor(pivot_y(d) - 110 * std::cos(rad))));
    };
    // the direction of table point i from the middle of the pivot pixel
    auto angle = [](const Dial& d, std::size_t i) {
        const PIXPOINT p = d.points[i].pt;
        // The arguments are across and up, not the usual y and x, which gives degrees clockwise
        // from straight up. A point level with the pivot on its right gives atan2(100, 0), or 90.
        return std::atan2(p.x + 0.5 - pivot_x(d), -(p.y + 0.5 - pivot_y(d))) * 180.0 / std::numbers::pi;
    };
    const Dial& cht = art::cht_dial();
    const Dial& oil = art::oil_temp_dial();
    const Dial& amps = art::amps_dial();
    const Pixel cht_top = tick_colour(cht, angle(cht, cht.points.size() - 1));
    EXPECT_GT(cht_top.r, cht_top.g + 100) << "red";
    const Pixel oil_top = tick_colour(oil, angle(oil, oil.points.size() - 1));
    EXPECT_GT(oil_top.r, oil_top.g + 100) << "red";
    // the fourth tick, halfway between the points on ticks 3 and 5
    const double fourth = (angle(oil, 1) + angle(oil, 2)) / 2;
    // A plain average of the two angles works because this scale stays near straight up, far from
    // the place where atan2 jumps between 180 and -180.
    const Pixel yellow = tick_colour(oil, fourth);
    // Green well above blue rules out both a white tick and a red one.
    EXPECT_GT(yellow.g, yellow.b + 100) << "yellow";
    const Pixel amps_end = tick_colour(amps, angle(amps, amps.points.size() - 1));
    EXPECT_GT(amps_end.min(), 200) << "white";
}

// Where a cover lies over its face the two look alike, so no seam shows.
TEST(BitmapShape, CoversRepeatTheFaceBeneathThem) {
    // The box is half open and lies inside the drawn part of the cover: rows 120 to 199 and 320 to
    // 394 of the engine cover belong to its solid bands.
    struct Case { std::string cover, face; int x0, y0, x1, y1; };
    for (const Case& c : {Case{t5(b5::kFuelPlate), t5(b5::kFuelFace), 100, 220, 200, 280}, Case{t1(b1::kEngineCover), t1(b1::kEngineFace), 20, 120, 380, 200},
                          Case{t1(b1::kEngineCover), t1(b1::kEngineFace), 20, 320, 380, 395}, Case{t1(b1::kEgtLower), t1(b1::kEgtFace), 100, 225, 190, 270}}) {
        const BmpFile& cover = bmp(c.cover);
        const BmpFile& face = bmp(c.face);
        double total = 0;
        int n = 0;
        for (int y = c.y0; y < c.y1; ++y)
            for (int x = c.x0; x < c.x1; ++x) {
                // Stops at the first undrawn pixel, since a black one has no colour worth
                // comparing with the face.
                ASSERT_TRUE(cover.opaque(x, y)) << c.cover << " " << x << "," << y;
                const Pixel a = cover.at(x, y), b = face.at(x, y);
                total += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
                ++n;
            }
        // The three channel differences are summed per pixel, so the limit allows about 3 per
        // channel on average. Small differences in shading pass.
        EXPECT_LT(total / n, 9.0) << c.cover << " over " << c.face;
    }
}

TEST(BitmapScale, TurnCoordinatorHasWingsLevelMarksAtNineAndThree) {
    const Dial& d = art::turn_dial();
    const BmpFile& f = bmp(face_of(d));
    // Column offsets of 110 to either side on the pivot's own row are the nine and three o'clock
    // positions.
    for (int x : {d.pivot_x - 110, d.pivot_x + 110}) EXPECT_GT(f.at(x, d.pivot_y).max(), 200) << x;
    // and nothing bright just above or below them
    for (int x : {d.pivot_x - 110, d.pivot_x + 110}) EXPECT_LT(f.at(x, d.pivot_y - 10).max(), 120) << x;
}

TEST(BitmapScale, InclinometerReferenceLinesAreDarkColumns) {
    const BmpFile& f = bmp(t1(b1::kTurnFace));
    // With the light neighbours checked next, each line is exactly two columns wide. Columns 134
    // to 161 lie between them: 28, one more than the width of the ball picture.
    for (int x : {132, 133, 163, 164}) EXPECT_LT(f.at(x, 218).max(), 40) << x;
    for (int x : {131, 134, 162, 165}) EXPECT_GT(f.at(x, 218).min(), 120) << x;
}

}  // namespace
