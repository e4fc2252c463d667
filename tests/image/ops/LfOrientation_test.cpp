#include "image/ops/LfOrientation.h"

#include "tests/image/PictureTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Where the upright picture's pixel (x, y) from the top left lies in the stored rows
// (also from the top left), worked from the tag's definitions: which stored edge the
// picture's top and left are.
void StoredAt(int orientation, int w, int h, int x, int y, int& sx, int& sy)
{
    switch (orientation) {
    case 2: sx = w - 1 - x; sy = y; break;          // mirrored
    case 3: sx = w - 1 - x; sy = h - 1 - y; break;  // half turn
    case 4: sx = x; sy = h - 1 - y; break;          // flipped
    case 5: sx = y; sy = x; break;                  // rows are the picture's columns
    case 6: sx = y; sy = h - 1 - x; break;          // first row is the right edge
    case 7: sx = w - 1 - y; sy = h - 1 - x; break;
    case 8: sx = w - 1 - y; sy = x; break;          // first row is the left edge
    default: sx = x; sy = y; break;
    }
}

CLfImage Numbered(int w, int h, uint32_t bpp, bool alpha)
{
    CLfImage img(w, h, bpp);
    if (bpp <= 8) {
        const int colours = 1 << bpp;
        for (int i = 0; i < colours; ++i)
            img.SetPaletteColor(uint8_t(i), uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * 11));
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (bpp <= 8)
                img.SetPixelIndex(x, y, uint8_t((x * 7 + y * 3) % (1 << bpp)));
            else
                img.SetPixelColor(x, y, RGBQUAD{uint8_t(x), uint8_t(y), uint8_t(x * 3 + y), 0});
        }
    if (alpha) {
        img.AlphaCreate();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.AlphaSet(x, y, uint8_t(x + 5 * y));
    }
    return img;
}

// The upright picture made from the stored one by the tag's definitions, copying bytes
// (8 bits a pixel or more, no alpha plane): for the pictures large enough to be turned on
// several threads, whose millions of pixels read one by one would take long.
CLfImage TurnedByTheDefinitions(const CLfImage& stored, int orientation)
{
    const int w = stored.GetWidth(), h = stored.GetHeight();
    const bool quarter = orientation >= 5 && orientation <= 8;
    const int ow = quarter ? h : w, oh = quarter ? w : h;
    CLfImage out(ow, oh, stored.GetBpp());
    for (uint32_t i = 0; i < stored.GetNumColors(); ++i) {
        const RGBQUAD p = stored.GetPaletteColor(i);
        out.SetPaletteColor(uint8_t(i), p.rgbRed, p.rgbGreen, p.rgbBlue);
    }
    const size_t bytes = stored.GetBpp() / 8;
    for (int y = 0; y < oh; ++y) {
        uint8_t* to = out.GetBits(uint32_t(oh - 1 - y));  // rows are stored from the bottom
        for (int x = 0; x < ow; ++x) {
            int sx = 0, sy = 0;
            StoredAt(orientation, w, h, x, y, sx, sy);
            std::memcpy(to + size_t(x) * bytes, stored.GetBits(uint32_t(h - 1 - sy)) + size_t(sx) * bytes, bytes);
        }
    }
    return out;
}

}  // namespace

// Every orientation at every depth, with and without an alpha plane, small and large
// enough for the turn to run on several threads: each pixel lands where the tag says.
TEST(LfOrientation, EveryPixelLandsWhereTheTagSays)
{
    struct Case {
        int w, h;
        uint32_t bpp;
        bool alpha;
    } cases[] = {{7, 5, 24, false}, {7, 5, 8, false}, {9, 4, 4, false}, {13, 3, 1, false},
                 {6, 5, 24, true},  {1, 1, 24, false}, {1301, 811, 24, false}, {1301, 811, 8, false}};
    for (const Case& c : cases) {
        const CLfImage stored = Numbered(c.w, c.h, c.bpp, c.alpha);
        for (int o = 1; o <= 8; ++o) {
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " bpp " + std::to_string(c.bpp) +
                         (c.alpha ? " alpha" : "") + " orientation " + std::to_string(o));
            CLfImage img(stored);
            img.SetXDPI(300);
            img.SetYDPI(72);
            ASSERT_TRUE(lfimg::ApplyOrientation(img, o));
            const bool quarter = o >= 5;
            ASSERT_EQ(img.GetWidth(), quarter ? c.h : c.w);
            ASSERT_EQ(img.GetHeight(), quarter ? c.w : c.h);
            EXPECT_EQ(img.GetBpp(), c.bpp);
            EXPECT_EQ(img.info.xDpi, quarter ? 72 : 300);
            EXPECT_EQ(img.info.yDpi, quarter ? 300 : 72);
            EXPECT_EQ(img.alpha != nullptr, c.alpha);
            if (c.w * c.h >= 1'000'000) {
                EXPECT_TRUE(lftest::SameStoredPixels(img, TurnedByTheDefinitions(stored, o)));
                continue;
            }
            const int w = int(img.GetWidth()), h = int(img.GetHeight());
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int sx = 0, sy = 0;
                    StoredAt(o, c.w, c.h, x, y, sx, sy);
                    // The pixel accessors count rows from the bottom.
                    const uint32_t want = lftest::Rgba(stored, sx, c.h - 1 - sy);
                    if (lftest::Rgba(img, x, h - 1 - y) != want && ++wrong <= 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << " should come from " << sx << "," << sy;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(LfOrientation, ValuesOutsideTheTagsLeaveThePictureAlone)
{
    const CLfImage stored = Numbered(5, 3, 24, false);
    for (const int o : {-1, 0, 1, 9, 65535}) {
        CLfImage img(stored);
        EXPECT_TRUE(lfimg::ApplyOrientation(img, o));
        EXPECT_EQ(lftest::TopDownPixels(img, 3), lftest::TopDownPixels(stored, 3));
    }
    CLfImage empty;
    EXPECT_FALSE(lfimg::ApplyOrientation(empty, 6));
    EXPECT_TRUE(lfimg::ApplyOrientation(empty, 1));
}
