/*
 * Checks how thumbs fits a picture into the 88x66 box, builds the fitted and framed thumbnails,
 * and lays transparent pixels over the background colour. FitThumbnail gives the scaled size and
 * the offset that centres it. MakeThumbnails returns both pixel buffers, and the framed one holds
 * the fitted one at that offset. PixelsOnBackground gives a picture's own pixels already composed
 * over the background. Pixels are compared as "r,g,b" text through PixelAt, with BackgroundText
 * standing for the background colour.
 */
#include "ThumbTestSupport.h"
#include "manager/model/ThumbnailMaker.h"
#include "tests/image/PaletteTransparencyTestUtil.h"

#include <gtest/gtest.h>

namespace {

using lftest::BackgroundText;
using lftest::PixelAt;

TEST(ThumbnailMaker, FitsIntoTheBoxWithSinglePrecisionRatioAndNeverEnlarges)
{
    struct Case {
        int w, h;
        int tw, th, left, top;
    };
    // Worked rows: 640x200 scales by 88/640, so 200 becomes 27.5, rounded to 28, and top is (66 -
    // 28) / 2 = 19. 600x800 is limited by its height: 600 * 66/800 = 49.5 gives 50, and left is
    // (88 - 50) / 2 = 19. 50x40 already fits and stays as it is at (19, 13). 5000x10 would round
    // to 0 rows, keeps 1 instead, and is centred at (66 - 1) / 2 = 32.
    const Case cases[] = {
        {1600, 1200, 88, 66, 0, 0}, {640, 200, 88, 28, 0, 19}, {300, 200, 88, 59, 0, 3},
        {100, 50, 88, 45, 0, 10},   {50, 40, 50, 40, 19, 13},  {88, 66, 88, 66, 0, 0},
        {600, 800, 50, 66, 19, 0},  {1, 1, 1, 1, 43, 32},      {5000, 10, 88, 1, 0, 32},
    };
    for (const Case& c : cases) {
        const thumbs::ThumbnailFit fit = thumbs::FitThumbnail(c.w, c.h);
        EXPECT_EQ(fit.width, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(fit.height, c.th) << c.w << "x" << c.h;
        EXPECT_EQ(fit.left, c.left) << c.w << "x" << c.h;
        EXPECT_EQ(fit.top, c.top) << c.w << "x" << c.h;
    }
}

TEST(ThumbnailMaker, FramedThumbnailHoldsTheFittedOneCentredOnTheBackground)
{
    CLfImage picture = lftest::GradientPicture(640, 200);
    const thumbs::ThumbnailPair pair = thumbs::MakeThumbnails(&picture);
    ASSERT_TRUE(pair.fitted && pair.framed);
    const ThumbnailPixels& fitted = *pair.fitted;
    const ThumbnailPixels& framed = *pair.framed;
    ASSERT_EQ(fitted.width, 88);
    ASSERT_EQ(fitted.height, 28);
    ASSERT_EQ(framed.width, 88);
    ASSERT_EQ(framed.height, 66);
    ASSERT_EQ(fitted.rgb.size(), 88u * 28 * 3);
    ASSERT_EQ(framed.rgb.size(), 88u * 66 * 3);

    // Rows 0..18 and 47..65 are frame; rows 19..46 are the fitted picture.
    for (int x = 0; x < 88; x += 29) {
        EXPECT_EQ(PixelAt(framed, x, 0), BackgroundText());
        EXPECT_EQ(PixelAt(framed, x, 18), BackgroundText());
        EXPECT_EQ(PixelAt(framed, x, 47), BackgroundText());
        EXPECT_EQ(PixelAt(framed, x, 65), BackgroundText());
    }
    // left is 0 for this picture, so fitted row y is framed row y + 19 across the whole width.
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 88; ++x)
            ASSERT_EQ(PixelAt(fitted, x, y), PixelAt(framed, x, y + 19)) << x << "," << y;

    // Top row first: the picture's top is green 255, its bottom green 0; its left
    // third is reddish.
    const uint8_t* topLeft = fitted.rgb.data();
    // The buffer is packed red, green, blue with no row padding (its size is exactly 88 * 28 * 3),
    // so the last row, 27, starts at 27 * 88 * 3.
    const uint8_t* bottomLeft = fitted.rgb.data() + size_t(27) * 88 * 3;
    EXPECT_GT(topLeft[1], 230);
    EXPECT_LT(bottomLeft[1], 25);
    EXPECT_GT(topLeft[0], 200);
    EXPECT_LT(topLeft[2], 40);
}

TEST(ThumbnailMaker, TransparentAndAlphaPixelsShowTheBackground)
{
    CLfImage palette(4, 2, 8);
    palette.SetPaletteColor(0, 255, 0, 0);
    palette.SetPaletteColor(1, 0, 0, 255);
    for (int x = 0; x < 4; ++x) {
        palette.SetPixelIndex(x, 0, 0);
        palette.SetPixelIndex(x, 1, 1);
    }
    // The image's row 0 is its bottom row while PixelAt counts from the top. So index 0 (red, made
    // transparent here) lands at thumbnail row 1, and index 1 (blue) at row 0.
    palette.info.transIndex = 0;
    const ThumbnailPixels indexed = thumbs::PixelsOnBackground(palette);
    EXPECT_EQ(PixelAt(indexed, 0, 0), "0,0,255");          // top row: index 1
    EXPECT_EQ(PixelAt(indexed, 0, 1), BackgroundText());   // bottom row: transparent index

    CLfImage rgb = lftest::SolidPicture(3, 1, 200, 100, 0);
    ASSERT_TRUE(rgb.AlphaCreate());
    rgb.AlphaSet(0, 0, 0);
    rgb.AlphaSet(1, 0, 255);
    rgb.AlphaSet(2, 0, 128);
    const ThumbnailPixels blended = thumbs::PixelsOnBackground(rgb);
    EXPECT_EQ(PixelAt(blended, 0, 0), BackgroundText());
    EXPECT_EQ(PixelAt(blended, 1, 0), "200,100,0");
    // a = 128 * 256 >> 8 = 128: (200*128 + 123*127) >> 8 and so on.
    EXPECT_EQ(PixelAt(blended, 2, 0), "161,120,73");
}

TEST(ThumbnailMaker, NoPictureGivesAnEmptyFittedAndAPlainFramedThumbnail)
{
    CLfImage empty;
    // A null pointer and a CLfImage with no pixels take the same path: an empty fitted buffer and
    // a framed one wholly in the background colour.
    for (CLfImage* image : {static_cast<CLfImage*>(nullptr), &empty}) {
        const thumbs::ThumbnailPair pair = thumbs::MakeThumbnails(image);
        ASSERT_TRUE(pair.fitted && pair.framed);
        EXPECT_EQ(pair.fitted->width, 0);
        EXPECT_EQ(pair.fitted->height, 0);
        EXPECT_TRUE(pair.fitted->rgb.empty());
        ASSERT_EQ(pair.framed->width, 88);
        ASSERT_EQ(pair.framed->height, 66);
        for (int y = 0; y < 66; y += 13)
            for (int x = 0; x < 88; x += 17)
                EXPECT_EQ(PixelAt(*pair.framed, x, y), BackgroundText());
    }
}

TEST(ThumbnailMaker, SmallPictureKeepsItsPixelsUnscaled)
{
    // 50x40 fits without scaling, so the fitted pixels must equal PixelsOnBackground's byte for
    // byte. In the frame the picture spans columns 19..68 (19 + 50 - 1) and rows 13..52 (13 + 40 -
    // 1), with background just outside.
    CLfImage picture = lftest::GradientPicture(50, 40);
    const ThumbnailPixels before = thumbs::PixelsOnBackground(picture);
    const thumbs::ThumbnailPair pair = thumbs::MakeThumbnails(&picture);
    ASSERT_EQ(pair.fitted->width, 50);
    ASSERT_EQ(pair.fitted->height, 40);
    EXPECT_EQ(pair.fitted->rgb, before.rgb);
    EXPECT_EQ(PixelAt(*pair.framed, 18, 13), BackgroundText());
    EXPECT_EQ(PixelAt(*pair.framed, 19, 13), PixelAt(before, 0, 0));
    EXPECT_EQ(PixelAt(*pair.framed, 68, 52), PixelAt(before, 49, 39));
    EXPECT_EQ(PixelAt(*pair.framed, 69, 52), BackgroundText());
}

// Palette pictures whose palette carries their transparency (antialiased icons kept
// as one colour at many opacities, a GIF whose black drawing shares its colour with
// the transparent index) thumbnail as a scaling of their colour and opacity shows
// over the background: never blank, faint or holed.
TEST(ThumbnailMaker, PaletteTransparencyKeepsThePictureInTheThumbnail)
{
    const RGBQUAD background = lftest::Rgb(thumbs::kBackgroundRed, thumbs::kBackgroundGreen, thumbs::kBackgroundBlue);
    struct Case {
        const char* name;
        CLfImage picture;
        double meanLimit;
    };
    Case cases[] = {{"palette alpha", lftest::AlphaPaletteLogo(176, 132), 1.0},
                    {"transparent index", lftest::KeyedRing(176, 132), 12}};
    for (Case& c : cases) {
        // The reference is scaled from a copy taken before MakeThumbnails receives c.picture.
        const CLfImage source(c.picture);
        const auto reference = lftest::ReferenceScale(source, 88, 66, 3);
        const thumbs::ThumbnailPair pair = thumbs::MakeThumbnails(&c.picture);
        ASSERT_EQ(pair.fitted->width, 88) << c.name;
        ASSERT_EQ(pair.fitted->height, 66) << c.name;
        // Laid over the grid's background, as the reference is (see CompareOver).
        double mean = 0, excess = 0;
        for (int top = 0; top < 66; ++top)
            for (int x = 0; x < 88; ++x) {
                // The reference rows run bottom up, so thumbnail row top pairs with reference row
                // 65 - top.
                const lftest::Premul& ref = reference[size_t(65 - top) * 88 + size_t(x)];
                const auto want = lftest::Over(ref, background);
                const uint8_t* got = pair.fitted->rgb.data() + (size_t(top) * 88 + size_t(x)) * 3;
                for (int k = 0; k < 3; ++k) {
                    const double d = std::abs(got[k] - want[size_t(2 - k)]);  // red first against blue first
                    mean += d;
                    // The slack is min(a, 255 - a) for the reference's fourth value a. It is 0
                    // where a is 0 or 255 and up to 127 near 128, so edge pixels may differ more,
                    // while fully covered or fully clear ones must stay within 8. For a = 40, a
                    // difference of 45 counts as 5.
                    excess = std::max(excess, d - std::min(ref[3], 255 - ref[3]));
                }
            }
        mean /= 88.0 * 66 * 3;
        EXPECT_LE(mean, c.meanLimit) << c.name;
        EXPECT_LE(excess, 8) << c.name;
    }
}

}  // namespace
