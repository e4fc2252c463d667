// What a TIFF page may cost to decode: its picture's allowance whatever it holds, past
// that what its coder makes of the file, and one ceiling of work in every coder,
// those of no known ratio among them.
#include "image/codecs/LfTiffPageWork.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <string>

namespace {

using lftiff::PageCost;
using lftiff::WorkRefusal;

PageCost Page(uint16_t compression, uint16_t samples, uint32_t width, uint32_t height, uint16_t used, uint64_t fileSize)
{
    PageCost page;
    page.compression = compression;
    page.samples = samples;
    page.width = width;
    page.height = height;
    page.work = uint64_t(width) * height * samples;
    page.shown = uint64_t(width) * height * used;
    page.fileSize = fileSize;
    return page;
}

// A grey page with an alpha whose work is `beyond` bytes past its allowance (256 MB
// beyond its 2 MB picture).
PageCost PastTheAllowance(uint16_t compression, uint64_t beyond)
{
    PageCost page = Page(compression, 3000, 1000, 1, 2, 1000000000);
    page.work = page.shown + 256000000 + beyond;
    return page;
}

TEST(LfTiffPageWork, EveryCoderIsReadUpToOneCeilingOfWork)
{
    struct Case {
        const char* name;
        PageCost page;
        std::string refusal;  // empty: read
    };
    const Case cases[] = {
        // 3000 x 3000 of 32 bands (grey, alpha and 30 more) at 1.6:1, 14 MB past the
        // allowance, in the coders of no known ratio.
        {"LERC", Page(COMPRESSION_LERC, 32, 3000, 3000, 2, 180000000), ""},
        {"PixarLog", Page(COMPRESSION_PIXARLOG, 32, 3000, 3000, 2, 180000000), ""},
        {"SGILog", Page(COMPRESSION_SGILOG, 32, 3000, 3000, 2, 180000000), ""},
        {"WebP", Page(COMPRESSION_WEBP, 32, 3000, 3000, 2, 180000000), ""},
        // The ceiling: 4 seconds at the coder's pace, 120 MB of the slowest.
        {"LERC at the ceiling", PastTheAllowance(COMPRESSION_LERC, 120000000), ""},
        {"LERC past the ceiling", PastTheAllowance(COMPRESSION_LERC, 120000001),
         "TIFF page too costly to decode: "
         "3000 samples a pixel of 1000 x 1 decode 376002001 bytes where compression 34887 may decode 376002000 for "
         "the picture"},
        {"LZMA at the ceiling", PastTheAllowance(COMPRESSION_LZMA, 1000000000), ""},
        {"deflate at the ceiling", PastTheAllowance(COMPRESSION_ADOBE_DEFLATE, 1600000000), ""},
        {"deflate past the ceiling", PastTheAllowance(COMPRESSION_ADOBE_DEFLATE, 1600000001),
         "TIFF page too costly to decode: "
         "3000 samples a pixel of 1000 x 1 decode 1856002001 bytes where compression 8 may decode 1856002000 for "
         "the picture"},
        {"ZSTD at the ceiling", PastTheAllowance(COMPRESSION_ZSTD, 4000000000), ""},
        // 256 x 1,600 of 65,535 samples in 4.1 MB of LZMA: 27 GB, within LZMA's ratio.
        {"honest LZMA of 27 GB", Page(COMPRESSION_LZMA, 65535, 256, 1600, 2, 4100000),
         "TIFF page too costly to decode: "
         "65535 samples a pixel of 256 x 1600 decode 26843136000 bytes where compression 34925 may decode 1256819200 "
         "for the picture"},
        // What a file cannot hold is refused on that first, as before.
        {"shared deflate strips", Page(COMPRESSION_ADOBE_DEFLATE, 65535, 64, 4096, 2, 168000),
         "65535 samples a pixel of 64 x 4096 decode 17179607040 bytes where the file stores 168000: not a valid page"},
        {"honest deflate of 537 MB", Page(COMPRESSION_ADOBE_DEFLATE, 65535, 64, 128, 2, 600000), ""},
        // A picture's own samples and as much again, whatever they come to.
        {"LERC within the allowance", Page(COMPRESSION_LERC, 4, 20000, 20000, 2, 1000), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkRefusal(c.page), c.refusal) << c.name;
}

// Work too large to count (UINT64_MAX) is past every ceiling, and an allowance too
// large to count reads the page.
TEST(LfTiffPageWork, CountsThatOverflowAreBounded)
{
    PageCost page = Page(COMPRESSION_LERC, 2, 1, 1, 1, 1);
    page.work = UINT64_MAX;
    page.shown = 1000;
    EXPECT_NE(WorkRefusal(page), "");
    page.shown = UINT64_MAX / 2 + 1;
    EXPECT_EQ(WorkRefusal(page), "");
}

}  // namespace
