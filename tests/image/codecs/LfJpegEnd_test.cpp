#include "image/codecs/LfJpegEnd.h"

#include "image/CLfMemoryStream.h"
#include "image/codecs/CLfImageJPG.h"
#include "tests/image/JpegItemFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using lftest::ItemBytes;

// A colour or grey picture encoded by the library with the given options.
ItemBytes Encoded(uint32_t options, bool grey)
{
    CLfImage picture(97, 61, grey ? 8 : 24);
    if (grey)
        picture.SetGrayPalette();
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 97; ++x)
            picture.SetPixelColor(x, y, RGBQUAD{uint8_t(x * y), uint8_t(x * 3), uint8_t(y * 5), 0});
    picture.info.codecOption = options;
    uint8_t* buffer = nullptr;
    int64_t size = 0;
    if (!picture.Encode(buffer, size, lfimg::kTypeJPG))
        return {};
    ItemBytes jpeg(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

std::optional<int64_t> EndOf(const ItemBytes& bytes, int64_t from = 0)
{
    CLfMemoryStream stream(bytes.data(), int64_t(bytes.size()));
    stream.Seek(from, CLfStream::kSeekSet);
    const std::optional<int64_t> end = lfjpeg::FindEnd(&stream);
    EXPECT_EQ(stream.Tell(), from) << "the walk seeks back";
    return end;
}

}  // namespace

// The end is the first end-of-image marker after the scans, whatever follows it
// (bytes that look like a JPEG's start and end included) and however the
// picture was coded: one scan or many, several tables, one component or three,
// head segments of any size.
TEST(LfJpegEnd, ThePictureEndsAtItsOwnEndMarker)
{
    const struct {
        const char* name;
        ItemBytes jpeg;
    } cases[] = {
        {"baseline", Encoded(0, false)},
        {"progressive", Encoded(kJpegProgressive, false)},
        {"optimised, halved", Encoded(kJpegOptimizeCoding | kJpegSetSampling | kJpegHalveHorizontally, false)},
        {"grey progressive", Encoded(kJpegProgressive, true)},
        {"with an XMP extension", lftest::ExtendedXmpJpeg()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.jpeg.empty());
        EXPECT_EQ(EndOf(c.jpeg), int64_t(c.jpeg.size()));
        EXPECT_EQ(EndOf(lftest::Appended(c.jpeg, lftest::VideoBytes(5000))), int64_t(c.jpeg.size()));
        // From where the picture starts in a larger stream.
        const ItemBytes inside = lftest::Appended(ItemBytes(13, 0xFF), lftest::Appended(c.jpeg, {0xFF, 0xD9}));
        EXPECT_EQ(EndOf(inside, 13), int64_t(13 + c.jpeg.size()));
    }
}

// A file cut before its end marker, or no JPEG at all, has no end.
TEST(LfJpegEnd, ACutFileOrNoJpegHasNoEnd)
{
    const ItemBytes jpeg = Encoded(kJpegProgressive, false);
    for (size_t cut : {size_t(1), size_t(3), size_t(25), jpeg.size() / 2, jpeg.size() - 1})
        EXPECT_FALSE(EndOf(ItemBytes(jpeg.begin(), jpeg.begin() + long(cut)))) << cut;
    EXPECT_FALSE(EndOf(lftest::VideoBytes(300)));
    // A segment length that runs past the stream.
    ItemBytes runaway = jpeg;
    runaway[4] = 0xFF, runaway[5] = 0xF0;
    EXPECT_FALSE(EndOf(ItemBytes(runaway.begin(), runaway.begin() + 200)));
}
