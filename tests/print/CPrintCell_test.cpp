#include "print/model/CPrintCell.h"

#include "image/CLfImage.h"
#include "tests/image/ClearHalfPictures.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kLargePhoto = std::string(LF_TEST_DATA_DIR) + "/image/jpeg/photo_12000x8000.jpg";

}  // namespace

// A cell prints a photo far smaller than it is: one too large to hold whole is decoded
// reduced instead of leaving the cell blank.
TEST(CPrintCell, PhotoOverTheSizeGateGetsAPicture)
{
    const auto picture = CPrintCell::DecodePicture(kLargePhoto, 3);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetWidth(), 10500);
    EXPECT_EQ(picture->GetHeight(), 7000);

    CPrintCell cell(0, CPrintCell::DecodePicture(kLargePhoto, 3));
    const CLfImage* preview = cell.PreviewImage(240, 160);
    ASSERT_TRUE(preview);
    const RGBQUAD sky = preview->GetPixelColor(10, 150);
    EXPECT_NEAR(sky.rgbBlue, 210, 6);
    EXPECT_NEAR(sky.rgbGreen, 140, 6);
}

TEST(CPrintCell, SmallerPicturesDecodeWholeAndUnreadableOnesNotAtAll)
{
    lftest::TempDir dir;
    const std::string small = (dir / "small.jpg").string();
    CLfImage img(30, 20, 24);
    ASSERT_TRUE(img.Save(small.c_str(), 3));
    const auto picture = CPrintCell::DecodePicture(small, 3);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetWidth(), 30);
    EXPECT_EQ(picture->GetHeight(), 20);
    EXPECT_FALSE(CPrintCell::DecodePicture((dir / "missing.jpg").string(), 3));
}

// The preview shows the cell as paper will: a clear part white, whichever way the
// picture holds its transparency.
TEST(CPrintCell, PreviewShowsClearPartsOfEveryKindWhite)
{
    for (const lftest::ClearHalfCase& c : lftest::kClearHalfCases) {
        SCOPED_TRACE(c.name);
        auto picture = std::make_unique<CLfImage>(lftest::ClearHalfPicture(c, 96, 48));
        ASSERT_TRUE(lftest::HoldsItsKind(*picture, c));
        CPrintCell cell(0, std::move(picture));
        const CLfImage* preview = cell.PreviewImage(48, 24);
        ASSERT_TRUE(preview);
        ASSERT_EQ(preview->GetWidth(), 48);
        for (int y : {2, 12, 21}) {
            EXPECT_EQ(lftest::Str(lftest::Colour(*preview, 10, y)), lftest::Str(lftest::Rgb(255, 255, 255)))
                << "clear, row " << y;
            EXPECT_EQ(lftest::Str(lftest::Colour(*preview, 38, y)), lftest::Str(lftest::kOpaqueRed))
                << "opaque, row " << y;
        }
    }
}
