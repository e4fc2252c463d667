/*
 * Checks DisplayBitmapMaker, which turns a CLfImage at a given scale into packed RGB bytes for one
 * rectangle of the scaled display, filling whatever lies outside the picture with a background
 * colour. Each test builds a small picture whose pixels are known and asks Make for an area. It
 * then compares the bytes with the picture read through At, or with a second Make call that must
 * agree: a twin with an alpha plane, the whole display, or a single row. DisplaySize gives the
 * scaled extent that areas are cut from. Some tests reuse one maker for several calls, so its
 * results must not depend on earlier calls.
 */
#include "editor/model/DisplayBitmapMaker.h"

#include "tests/image/PictureTestUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Rgb = std::array<uint8_t, 3>;

// Every pixel a colour of its own position; x and y count from the top-left.
CLfImage Gradient(int32_t w, int32_t h)
{
    // The picture is 24 bits per pixel with no palette, and its rows are set at h - 1 - y, so the
    // test's top row is the image's last stored row.
    CLfImage img(w, h, 24);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            img.SetPixelColor(x, h - 1 - y, lftest::Rgb(uint8_t(x * 7), uint8_t(y * 5), uint8_t(x + y)));
    return img;
}

Rgb At(const CLfImage& img, int32_t x, int32_t y)
{
    // Reads with the same flip as Gradient, so At(img, 0, 0) is the top-left pixel that the
    // display shows first.
    const RGBQUAD q = img.GetPixelColor(x, img.GetHeight() - 1 - y);
    return {q.rgbRed, q.rgbGreen, q.rgbBlue};
}

Rgb Out(const std::vector<uint8_t>& rgb, int32_t width, int32_t x, int32_t y)
{
    // Make writes rows top-down, three bytes per pixel in red, green, blue order, with no padding
    // between rows; for width 17, pixel (2, 1) starts at byte (1 * 17 + 2) * 3 = 57.
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

constexpr COLORREF kGrey = RGB(70, 70, 70);

TEST(DisplayBitmapMaker, DisplaySizeTruncates)
{
    // The picture is 100 x 75 and only the width is checked: 100 * 0.2 = 20 and 100 * 1.6 = 160,
    // while 100 * 0.001 = 0.1 truncates to 0 but is raised to 1, and scale 0 stays 0.
    const CLfImage img = Gradient(4000 / 40, 3000 / 40);
    EXPECT_EQ(DisplayBitmapMaker::DisplaySize(img, 0.2f).cx, 20);
    EXPECT_EQ(DisplayBitmapMaker::DisplaySize(img, 1.6f).cx, 160);
    EXPECT_EQ(DisplayBitmapMaker::DisplaySize(img, 0.001f).cx, 1) << "a real image shows at least one pixel";
    EXPECT_EQ(DisplayBitmapMaker::DisplaySize(img, 0.0f).cx, 0);
}

TEST(DisplayBitmapMaker, FullSizeIsThePixelsAndOutsideIsBackground)
{
    const CLfImage img = Gradient(13, 9);
    DisplayBitmapMaker maker;
    std::vector<uint8_t> rgb;
    // The area runs from (-2, -1) to (15, 10), so it is 17 x 11 and overhangs the 13 x 9 picture
    // by two columns on each side, one row above and one row below.
    ASSERT_TRUE(maker.Make(img, 1.0f, {-2, -1, 15, 10}, kGrey, rgb));
    ASSERT_EQ(rgb.size(), size_t(17 * 11 * 3));
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 17; ++x) {
            // Display (x, y) maps back to picture (x - 2, y - 1); for example, display (2, 1) is
            // picture (0, 0).
            const int32_t ix = x - 2, iy = y - 1;
            const bool inside = ix >= 0 && ix < 13 && iy >= 0 && iy < 9;
            const Rgb want = inside ? At(img, ix, iy) : Rgb{70, 70, 70};
            ASSERT_EQ(Out(rgb, 17, x, y), want) << x << "," << y;
        }
}

TEST(DisplayBitmapMaker, EnlargedPixelsAreBlocks)
{
    const CLfImage img = Gradient(5, 4);
    DisplayBitmapMaker maker;
    std::vector<uint8_t> rgb;
    // At scale 3 the 5 x 4 picture becomes 15 x 12, and display column x takes picture column x /
    // 3, so columns 0 to 2 all repeat column 0 with no smoothing between blocks.
    ASSERT_TRUE(maker.Make(img, 3.0f, {0, 0, 15, 12}, kGrey, rgb));
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 15; ++x)
            ASSERT_EQ(Out(rgb, 15, x, y), At(img, x / 3, y / 3)) << x << "," << y;
}

TEST(DisplayBitmapMaker, ReducedPixelsAverageWhatTheyCover)
{
    // 2 x 2 blocks: one plain block, one black-and-white checker.
    CLfImage img(4, 2, 24);
    const RGBQUAD red = lftest::Rgb(200, 10, 10), black = lftest::Rgb(0, 0, 0), white = lftest::Rgb(255, 255, 255);
    // Here pixels are set by stored row without a flip; the red block's two rows are equal and
    // each checker column holds one black and one white pixel, so the flip cannot change the
    // result.
    for (int32_t y = 0; y < 2; ++y) {
        img.SetPixelColor(0, y, red);
        img.SetPixelColor(1, y, red);
        img.SetPixelColor(2, y, (y == 0) ? black : white);
        img.SetPixelColor(3, y, (y == 0) ? white : black);
    }
    DisplayBitmapMaker maker;
    std::vector<uint8_t> rgb;
    // Halving gives one display pixel per 2 x 2 block: the red block averages to itself, and the
    // checker to (0 * 2 + 255 * 2) / 4 = 127.5, which may round either way.
    ASSERT_TRUE(maker.Make(img, 0.5f, {0, 0, 2, 1}, kGrey, rgb));
    EXPECT_EQ(Out(rgb, 2, 0, 0), (Rgb{200, 10, 10}));
    const Rgb mixed = Out(rgb, 2, 1, 0);
    EXPECT_NEAR(mixed[0], 128, 1);
    EXPECT_NEAR(mixed[1], 128, 1);
}

TEST(DisplayBitmapMaker, AnyAreaEqualsThatPartOfTheWholeDisplay)
{
    const CLfImage img = Gradient(211, 157);
    for (float scale : {0.2f, 0.37f, 1.0f, 1.6f, 3.0f}) {
        const SIZE d = DisplayBitmapMaker::DisplaySize(img, scale);
        DisplayBitmapMaker maker;
        std::vector<uint8_t> whole, part;
        ASSERT_TRUE(maker.Make(img, scale, {0, 0, d.cx, d.cy}, kGrey, whole));
        // A middle area starting a third of the way across and a quarter of the way down, half the
        // display in each direction; at 0.37 the display is 78 x 58, so the area covers columns 26
        // to 65 and rows 14 to 43.
        const RECT area{d.cx / 3, d.cy / 4, d.cx / 3 + d.cx / 2, d.cy / 4 + d.cy / 2};
        ASSERT_TRUE(maker.Make(img, scale, area, kGrey, part));
        const int32_t w = area.right - area.left;
        // Each part pixel must equal the whole pixel shifted by the area's corner, so where an
        // area begins cannot change how a display pixel is sampled.
        for (int32_t y = 0; y < area.bottom - area.top; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(Out(part, w, x, y), Out(whole, d.cx, x + area.left, y + area.top))
                    << "scale " << scale << " at " << x << "," << y;
    }
}

TEST(DisplayBitmapMaker, PaletteDepthsReadThroughThePalette)
{
    for (uint32_t bpp : {1u, 4u, 8u}) {
        CLfImage img(9, 3, bpp);
        const uint32_t colours = 1u << bpp;
        for (uint32_t i = 0; i < colours && i < 256; ++i)
            img.SetPaletteColor(uint8_t(i), uint8_t(i * 13), uint8_t(255 - i), uint8_t(i * 3));
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 9; ++x)
                img.SetPixelIndex(x, 2 - y, uint8_t((x + y) % colours));
        DisplayBitmapMaker maker;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(maker.Make(img, 1.0f, {0, 0, 9, 3}, kGrey, rgb));
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 9; ++x) {
                const uint32_t i = (x + y) % colours;
                ASSERT_EQ(Out(rgb, 9, x, y), (Rgb{uint8_t(i * 13), uint8_t(255 - i), uint8_t(i * 3)}))
                    << bpp << " bits at " << x << "," << y;
            }
    }
}

TEST(DisplayBitmapMaker, AlphaIsBlendedOntoTheBackground)
{
    CLfImage img(2, 1, 24);
    img.SetPixelColor(0, 0, lftest::Rgb(250, 250, 250));
    img.SetPixelColor(1, 0, lftest::Rgb(250, 250, 250));
    ASSERT_TRUE(img.AlphaCreate());
    // Alpha 0 must give exactly the background and alpha 255 exactly the pixel, with no rounding
    // in either case.
    img.AlphaSet(0, 0, 0);
    img.AlphaSet(1, 0, 255);
    DisplayBitmapMaker maker;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(maker.Make(img, 1.0f, {0, 0, 2, 1}, RGB(10, 20, 30), rgb));
    EXPECT_EQ(Out(rgb, 2, 0, 0), (Rgb{10, 20, 30}));
    EXPECT_EQ(Out(rgb, 2, 1, 0), (Rgb{250, 250, 250}));
}

// The same picture as true colour with an alpha plane: each pixel the colour of its
// entry, its alpha the opacity the palette gives that entry.
CLfImage PlaneTwin(const CLfImage& palette)
{
    CLfImage twin(palette.GetWidth(), palette.GetHeight(), 24);
    EXPECT_TRUE(twin.AlphaCreate());
    // The global opacity is copied, so both pictures share one alphaMax and only the source of the
    // per-pixel alpha differs.
    twin.info.alphaMax = palette.info.alphaMax;
    for (int32_t y = 0; y < palette.GetHeight(); ++y)
        for (int32_t x = 0; x < palette.GetWidth(); ++x) {
            const uint8_t index = palette.GetPixelIndex(x, y);
            const RGBQUAD c = palette.GetPaletteColor(index);
            twin.SetPixelColor(x, y, c);
            // Without palette alpha each entry is opaque; the transparent index then sets alpha to
            // 0, whatever its entry holds.
            uint8_t a = palette.info.alphaPalette ? c.rgbReserved : 255;
            if (index == palette.info.transIndex)
                a = 0;
            twin.AlphaSet(x, y, a);
        }
    return twin;
}

// Palette transparency (palette alpha, a transparent index, the global opacity on
// top) shows as the alpha plane of its twin shows, at full size, reduced and enlarged;
// a black drawing under a black transparent index stays black.
TEST(DisplayBitmapMaker, PaletteTransparencyShowsAsItsAlphaPlaneWould)
{
    CLfImage soft(12, 10, 8);
    for (int i = 0; i < 64; ++i)
        soft.SetPaletteColor(uint8_t(i), 255, 255, 255, uint8_t(i * 4));
    // Entry 64 is opaque black and lies on the diagonal x == y of soft; the other pixels use
    // entries 0 to 63, whose alpha runs 0, 4, ... up to 252.
    soft.SetPaletteColor(64, 0, 0, 0, 255);
    soft.info.alphaPalette = true;
    CLfImage keyed(12, 10, 4);
    // Entries 0 and 1 are both black and only entry 0 is the transparent index, so transparency
    // must follow the index and not the colour.
    keyed.SetPaletteColor(0, 0, 0, 0);
    keyed.SetPaletteColor(1, 0, 0, 0);
    keyed.SetPaletteColor(2, 250, 200, 20);
    keyed.info.transIndex = 0;
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            soft.SetPixelIndex(x, y, uint8_t(x == y ? 64 : (x * 5 + y * 3) % 64));
            // Columns 0 to 2 use the transparent index; the other columns cycle through 0, 1 and
            // 2.
            keyed.SetPixelIndex(x, y, uint8_t(x < 3 ? 0 : (x + y) % 3));
        }
    CLfImage faded(soft);
    // faded keeps soft's pixels and palette alpha and adds a global opacity of 128 on top.
    faded.info.alphaMax = 128;

    const struct {
        const char* name;
        const CLfImage& picture;
    } pictures[] = {{"palette alpha", soft}, {"transparent index", keyed}, {"global opacity", faded}};
    for (const auto& p : pictures) {
        const CLfImage twin = PlaneTwin(p.picture);
        // At 0.34 each reduced pixel covers an uneven share of the picture; 12 * 0.34 truncates to
        // 4 and 10 * 0.34 to 3.
        for (float scale : {1.0f, 0.5f, 0.34f, 2.5f}) {
            const SIZE shown = DisplayBitmapMaker::DisplaySize(p.picture, scale);
            const RECT area{0, 0, shown.cx, shown.cy};
            DisplayBitmapMaker maker;
            std::vector<uint8_t> got, want;
            ASSERT_TRUE(maker.Make(p.picture, scale, area, RGB(10, 120, 230), got));
            ASSERT_TRUE(maker.Make(twin, scale, area, RGB(10, 120, 230), want));
            EXPECT_EQ(got, want) << p.name << " at " << scale;
        }
    }
    // Spot checks at full size: the key shows the background, the opaque black is black.
    DisplayBitmapMaker maker;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(maker.Make(keyed, 1.0f, {0, 0, 12, 10}, RGB(10, 120, 230), rgb));
    EXPECT_EQ(Out(rgb, 12, 0, 0), (Rgb{10, 120, 230}));
    EXPECT_EQ(Out(rgb, 12, 4, 9), (Rgb{0, 0, 0}));  // index (4 + 0) % 3 = 1, the bottom row
}

TEST(DisplayBitmapMaker, RefusesWhatItCannotShow)
{
    const CLfImage img = Gradient(4, 4);
    CLfImage none;
    DisplayBitmapMaker maker;
    // The buffer starts with 12 bytes so that the test can see a refused call empty it.
    std::vector<uint8_t> rgb(12, 1);
    EXPECT_FALSE(maker.Make(none, 1.0f, {0, 0, 2, 2}, kGrey, rgb));
    EXPECT_TRUE(rgb.empty());
    EXPECT_FALSE(maker.Make(img, 0.0f, {0, 0, 2, 2}, kGrey, rgb));
    EXPECT_FALSE(maker.Make(img, -1.0f, {0, 0, 2, 2}, kGrey, rgb));
    // With left equal to right the area has zero width, and it is refused even though its rows lie
    // inside the picture.
    EXPECT_FALSE(maker.Make(img, 1.0f, {2, 2, 2, 5}, kGrey, rgb));
}

}  // namespace

// A large reduction is shared out to threads by rows: every row equals the same row made
// on its own, with parts of the area outside the picture too.
TEST(DisplayBitmapMaker, ALargeReductionGivesTheRowsEachRowGivesAlone)
{
    // At scale 0.2 this displays as 600 x 400, since 3001 * 0.2 = 600.2 and 2003 * 0.2 = 400.6
    // both truncate.
    const CLfImage img = Gradient(3001, 2003);
    DisplayBitmapMaker whole, single;
    std::vector<uint8_t> rgb, row;
    // The area is 608 x 409 and reaches 7 columns left of the display, 1 column right of it, 5
    // rows above and 4 rows below, so some rows are all background and the others begin and end
    // with it.
    const RECT area{-7, -5, 601, 404};
    ASSERT_TRUE(whole.Make(img, 0.2f, area, kGrey, rgb));
    const int32_t width = area.right - area.left;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        // Each row is made as a one-row area by a maker reused for all 409 rows, then compared
        // byte for byte with the whole result's slice starting at (y - top) * 608 * 3.
        ASSERT_TRUE(single.Make(img, 0.2f, {area.left, y, area.right, y + 1}, kGrey, row));
        ASSERT_EQ(0, std::memcmp(row.data(), rgb.data() + size_t(y - area.top) * size_t(width) * 3, row.size()))
            << "row " << y;
    }
}
