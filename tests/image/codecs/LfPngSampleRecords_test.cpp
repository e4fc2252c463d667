// The significant bits of a PNG's sBIT for each colour type and depth, as the picture
// (8 bits a channel) and a file of another layout take them, and when they stay true.

#include "image/codecs/LfPngSampleRecords.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Bits = lfpng::SignificantBits;

}  // namespace

TEST(LfPngSampleRecords, SignificantBitsOfEachColourTypeCutToEightOrRefused)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        int colorType, bitDepth;
        std::optional<Bits> bits;
    };
    const Case cases[] = {
        {"grey", {5}, 0, 8, Bits{5, 5, 5, 8}},
        {"grey with alpha", {4, 6}, 4, 8, Bits{4, 4, 4, 6}},
        {"RGB", {5, 6, 5}, 2, 8, Bits{5, 6, 5, 8}},
        {"palette of 2-bit indices, 8-bit entries", {5, 6, 5}, 3, 2, Bits{5, 6, 5, 8}},
        {"RGBA", {8, 8, 8, 1}, 6, 8, Bits{8, 8, 8, 1}},
        {"16-bit RGB, cut to 8", {12, 16, 3}, 2, 16, Bits{8, 8, 3, 8}},
        {"2-bit grey", {2}, 0, 2, Bits{2, 2, 2, 8}},
        {"more bits than the depth", {3}, 0, 2, std::nullopt},
        {"no bit", {0, 6, 5}, 2, 8, std::nullopt},
        {"RGB data for RGBA", {5, 6, 5}, 6, 8, std::nullopt},
        {"too long", {5, 6, 5, 5}, 2, 8, std::nullopt},
        {"no such colour type", {5}, 1, 8, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lfpng::ReadSignificantBits(c.data, c.colorType, c.bitDepth), c.bits);
    }
    // Written as a palette or RGB file, alpha has no place; as RGBA it has.
    EXPECT_EQ(lfpng::SignificantBitsData(Bits{4, 4, 4, 6}, 3), (std::vector<uint8_t>{4, 4, 4}));
    EXPECT_EQ(lfpng::SignificantBitsData(Bits{4, 4, 4, 6}, 2), (std::vector<uint8_t>{4, 4, 4}));
    EXPECT_EQ(lfpng::SignificantBitsData(Bits{4, 4, 4, 6}, 6), (std::vector<uint8_t>{4, 4, 4, 6}));
}

// Only the channels narrowed below 8 bits are held to the values read: a new value there
// makes the sBIT untrue, one in a channel of all 8 bits does not.
TEST(LfPngSampleRecords, StillTrueWhileNarrowedChannelsMakeNoNewValue)
{
    lfpng::SampleValues read;
    read[0].set(0x42).set(0x84);
    read[1].set(0x10);
    read[2].set(0x08);
    read[3].set(255);
    lfpng::SampleValues same = read;
    lfpng::SampleValues fewer;
    fewer[0].set(0x84);
    fewer[1].set(0x10);
    fewer[2].set(0x08);
    fewer[3].set(255);
    lfpng::SampleValues newGreen = read;
    newGreen[1].set(0x11);
    const Bits narrowRed{5, 8, 8, 8};
    EXPECT_TRUE(lfpng::StillSignificant(narrowRed, read, same));
    EXPECT_TRUE(lfpng::StillSignificant(narrowRed, read, fewer)) << "a crop keeps some of the values";
    EXPECT_TRUE(lfpng::StillSignificant(narrowRed, read, newGreen)) << "green has all 8 bits";
    EXPECT_FALSE(lfpng::StillSignificant(Bits{5, 6, 5, 8}, read, newGreen));
    EXPECT_FALSE(lfpng::NarrowsAChannel(Bits{8, 8, 8, 8}));
    EXPECT_TRUE(lfpng::NarrowsAChannel(Bits{8, 8, 8, 7}));
}
