// The multi-picture index: its entries read within the segment, and pointed at the images
// of a file written anew without touching anything else of it.
#include "image/codecs/LfMpfIndex.h"

#include "tests/image/JpegItemFixtures.h"

#include <gtest/gtest.h>

#include <vector>

using Bytes = std::vector<uint8_t>;

namespace {

// The body of a segment made by lftest::MpfSegment.
Bytes IndexBody(bool motorola, uint32_t firstSize, const std::vector<std::pair<uint32_t, uint32_t>>& others)
{
    const Bytes segment = lftest::MpfSegment(motorola, firstSize, others);
    return Bytes(segment.begin() + 4, segment.end());
}

}  // namespace

TEST(LfMpfIndex, EntriesArePointedAtTheImagesOfTheNewFile)
{
    for (bool motorola : {false, true}) {
        SCOPED_TRACE(motorola ? "MM" : "II");
        Bytes body = IndexBody(motorola, 5000, {{300, 4972}, {200, 5272}});
        const auto read = lfmpf::Entries(body);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->size(), 3u);
        EXPECT_EQ((*read)[0].size, 5000u);
        EXPECT_EQ((*read)[0].offset, 0u);
        EXPECT_EQ((*read)[1].size, 300u);
        EXPECT_EQ((*read)[1].offset, 4972u);
        EXPECT_EQ((*read)[2].offset, 5272u);

        const Bytes before = body;
        ASSERT_TRUE(lfmpf::PointAt(body, 40, 6000, {300, 200}));
        const auto now = lfmpf::Entries(body);
        ASSERT_TRUE(now);
        EXPECT_EQ((*now)[0].size, 6000u);
        EXPECT_EQ((*now)[0].offset, 0u);
        EXPECT_EQ((*now)[1].size, 300u);
        EXPECT_EQ((*now)[1].offset, 6000u - 40u);
        EXPECT_EQ((*now)[2].size, 200u);
        EXPECT_EQ((*now)[2].offset, 6300u - 40u);
        // Only the sizes and offsets of the entries changed.
        size_t changed = 0;
        for (size_t i = 0; i < body.size(); ++i)
            changed += body[i] != before[i];
        EXPECT_LE(changed, 12u);
        EXPECT_EQ(body.size(), before.size());

        // Sizes that do not match the entries leave the body as it was.
        Bytes same = before;
        EXPECT_FALSE(lfmpf::PointAt(same, 40, 6000, {300}));
        EXPECT_EQ(same, before);
    }
}

// Indexes that cannot be walked give nothing and are never read past.
TEST(LfMpfIndex, HostileIndexesAreRefused)
{
    const Bytes good = IndexBody(false, 100, {{10, 200}});
    ASSERT_TRUE(lfmpf::Entries(good));
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b.at(at) = value;
        return b;
    };
    // TIFF data from 4; IFD at 12; its count, then entries of 12 bytes from 14.
    const size_t listOffset = 4 + 8 + 2 + 24 + 8;  // the entry list's offset, in the third entry
    const std::pair<const char*, Bytes> cases[] = {
        {"no signature", with(0, 'X')},
        {"no byte order", with(4, 'X')},
        {"first directory past the end", with(8, 0xF0)},
        {"list past the end", with(listOffset + 1, 0x7F)},
        {"list count not a multiple of 16", with(listOffset - 4, 31)},
        {"image count disagrees", with(4 + 8 + 2 + 12 + 8, 7)},
        {"cut short", Bytes(good.begin(), good.end() - 1)},
        {"nothing", Bytes{}},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(lfmpf::Entries(body));
        Bytes copy = body;
        EXPECT_FALSE(lfmpf::PointAt(copy, 0, 100, {10}));
    }
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(lfmpf::Entries(Bytes(good.begin(), good.begin() + long(n))));
}

TEST(LfMpfIndex, TheIndexIsFoundInTheHeadOnly)
{
    const Bytes jpeg = lftest::WithEmbeddedImages(lftest::PlainJpeg(16, 16), {lftest::PlainJpeg(8, 8)});
    const auto found = lfmpf::FindIndex(jpeg);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->at, 24u);
    EXPECT_TRUE(lfmpf::IsIndex(std::span(jpeg).subspan(found->at, found->size)));
    EXPECT_FALSE(lfmpf::FindIndex(lftest::PlainJpeg(16, 16)));
    EXPECT_FALSE(lfmpf::FindIndex(Bytes(jpeg.begin(), jpeg.begin() + 30)));
}
