// Pictures with clear pixels written by writers whose format has no transparency: the
// clear pixels come out white, as on paper, never the colour that lay under them.

#include "image/ops/LfFlatten.h"

#include "image/CLfImage.h"
#include "image/LfSaveLoss.h"
#include "tests/image/PaletteTransparencyTestUtil.h"
#include "tests/image/PictureTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A black-on-clear icon the way icon themes store one: every pixel black, the picture in
// the alpha plane. Columns 0..7 are clear, 8..15 half covered, 16..23 opaque.
std::unique_ptr<CLfImage> ClearIcon()
{
    auto icon = std::make_unique<CLfImage>(24, 16, 24, lfimg::kTypePNG);
    icon->AlphaCreate();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            icon->AlphaSet(x, y, uint8_t(x < 8 ? 0 : x < 16 ? 128 : 255));
    return icon;
}

// Encoded in memory in type, then decoded again with the same type.
std::unique_ptr<CLfImage> WrittenAndRead(CLfImage& picture, uint32_t type)
{
    uint8_t* buffer = nullptr;
    int64_t size = 0;
    EXPECT_TRUE(picture.Encode(buffer, size, type)) << picture.GetLastError();
    auto back = std::make_unique<CLfImage>();
    if (buffer) {
        EXPECT_TRUE(back->Decode(buffer, size, type)) << back->GetLastError();
        std::free(buffer);
    }
    return back;
}

int Luma(const CLfImage& image, int x, int y)
{
    const RGBQUAD c = image.GetPixelColor(x, y);
    return (c.rgbRed + c.rgbGreen + c.rgbBlue) / 3;
}

TEST(LfFlatten, WritersWithoutTransparencyWriteClearPixelsWhite)
{
    struct Case {
        const char* name;
        uint32_t type;
        int tolerance;  // what the format's own loss allows
    };
    const Case cases[] = {
        {"JPEG", lfimg::kTypeJPG, 12},
        {"BMP", lfimg::kTypeBMP, 0},
        {"PNM", lfimg::kTypePNM, 0},
        {"JPEG-2000", lfimg::kTypeJP2, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto icon = ClearIcon();
        EXPECT_FALSE(lfimg::WritesTransparency(*icon, c.type));
        auto back = WrittenAndRead(*icon, c.type);
        ASSERT_TRUE(back->IsValid());
        EXPECT_GE(Luma(*back, 3, 8), 255 - c.tolerance) << "clear pixels are white";
        EXPECT_LE(Luma(*back, 20, 8), c.tolerance) << "opaque pixels keep their black";
        EXPECT_NEAR(Luma(*back, 11, 8), 127, c.tolerance + 1) << "half covered is half way";
        // The picture itself keeps its transparency and its hidden colour.
        ASSERT_NE(icon->alpha, nullptr);
        EXPECT_EQ(icon->AlphaGet(3, 8), 0);
        EXPECT_EQ(Luma(*icon, 3, 8), 0);
    }
}

TEST(LfFlatten, WritersThatKeepAnAlphaPlaneStillWriteIt)
{
    for (uint32_t type : {lfimg::kTypePNG, lfimg::kTypeTIF, lfimg::kTypeTGA, lfimg::kTypePCX}) {
        SCOPED_TRACE(type);
        auto icon = ClearIcon();
        EXPECT_TRUE(lfimg::WritesTransparency(*icon, type));
        auto back = WrittenAndRead(*icon, type);
        ASSERT_TRUE(back->IsValid());
        ASSERT_NE(back->alpha, nullptr);
        EXPECT_EQ(back->AlphaGet(3, 8), 0);
        EXPECT_EQ(back->AlphaGet(20, 8), 255);
    }
}

TEST(LfFlatten, PalettePictureKeepsItsPaletteWithTheClearEntryWhite)
{
    // Index 0 is a clear black, index 1 the same black opaque: only the clear one whitens.
    CLfImage ring = lftest::KeyedRing(32, 32);
    int clearX = -1, clearY = -1, blackX = -1, blackY = -1;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint8_t index = ring.GetPixelIndex(x, y);
            if (index == 0)
                clearX = x, clearY = y;
            if (index == 1)
                blackX = x, blackY = y;
        }
    ASSERT_GE(clearX, 0);
    ASSERT_GE(blackX, 0);
    for (uint32_t type : {lfimg::kTypeBMP, lfimg::kTypeTIF, lfimg::kTypePCX}) {
        SCOPED_TRACE(type);
        auto back = WrittenAndRead(ring, type);
        ASSERT_TRUE(back->IsValid());
        EXPECT_LE(back->GetBpp(), 8u) << "still a palette picture";
        EXPECT_TRUE(lftest::SameColor(lftest::Colour(*back, clearX, clearY), lftest::Rgb(255, 255, 255)));
        EXPECT_TRUE(lftest::SameColor(lftest::Colour(*back, blackX, blackY), lftest::Rgb(0, 0, 0)));
        EXPECT_EQ(back->info.transIndex, -1);
    }
    EXPECT_EQ(ring.info.transIndex, 0) << "the picture itself stays as it was";
}

TEST(LfFlatten, EveryFormOfTransparencyBlendsOntoTheBackground)
{
    const RGBQUAD grey = lftest::Rgb(100, 100, 100);
    // Palette alpha: entry 0 of the logo is a wholly clear black.
    CLfImage logo = lftest::AlphaPaletteLogo(40, 20);
    CLfImage flat;
    ASSERT_TRUE(LfFlatten(logo, flat, grey));
    EXPECT_EQ(flat.GetBpp(), 8u);
    EXPECT_FALSE(flat.info.alphaPalette);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const lftest::Premul p = lftest::PremulPixel(logo, x, y);
            const RGBQUAD got = flat.GetPixelColor(x, y);
            EXPECT_NEAR(got.rgbRed, p[2] + 100 * (255 - p[3]) / 255, 1) << x << "," << y;
            EXPECT_NEAR(got.rgbBlue, p[0] + 100 * (255 - p[3]) / 255, 1) << x << "," << y;
        }

    // A 24-bit colour key: only pixels of the key colour are clear.
    CLfImage keyed(4, 1, 24);
    keyed.SetPixelColor(0, 0, lftest::Rgb(10, 20, 30));
    keyed.SetPixelColor(1, 0, lftest::Rgb(200, 0, 0));
    keyed.SetPixelColor(2, 0, lftest::Rgb(10, 20, 30));
    keyed.SetPixelColor(3, 0, lftest::Rgb(10, 20, 31));
    keyed.info.transIndex = 0;
    keyed.info.transColor = lftest::Rgb(10, 20, 30);
    ASSERT_TRUE(LfFlatten(keyed, flat, grey));
    EXPECT_EQ(lftest::Strs(lftest::Pixels(flat)),
              lftest::Strs({grey, lftest::Rgb(200, 0, 0), grey, lftest::Rgb(10, 20, 31)}));
    EXPECT_EQ(flat.info.transIndex, -1);

    // A palette picture with an alpha plane and a global opacity becomes 24-bit.
    CLfImage planed(2, 1, 8);
    planed.SetPaletteColor(3, 0, 0, 200);
    planed.SetPixelIndex(0, 0, 3);
    planed.SetPixelIndex(1, 0, 3);
    planed.AlphaCreate();
    planed.AlphaSet(0, 0, 255);
    planed.AlphaSet(1, 0, 0);
    planed.info.alphaMax = 128;
    ASSERT_TRUE(LfFlatten(planed, flat, grey));
    EXPECT_EQ(flat.GetBpp(), 24u);
    EXPECT_EQ(flat.alpha, nullptr);
    EXPECT_NEAR(flat.GetPixelColor(0, 0).rgbBlue, (200 * 128 + 100 * 127) / 255, 1);
    EXPECT_TRUE(lftest::SameColor(lftest::Colour(flat, 1, 0), grey));
}

}  // namespace
