// TIFF codec: the generated corpus against ImageMagick's dump of each file, every
// compression ImageMagick writes, pages written here with libtiff for each pixel
// kind, hostile and truncated files, and the encoder's pages and round trips.

#include "image/codecs/CLfImageTIF.h"
#include "image/CLfMemoryStream.h"
#include "image/LfSaveLoss.h"
#include "image/codecs/LfTiffStream.h"
#include "tests/image/CodecTestUtil.h"
#include "tests/image/codecs/FaxPageBuilder.h"
#include "tests/image/codecs/ManySamplesPageBuilder.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using lftest::CountDiffs;
using lftest::PeakResidentKb;
using lftest::EncodeToBytes;
using lftest::MagickPageRgba;
using lftest::Rgba;

// Builds the path of a file in the generated TIFF folder of the test corpus. Every corpus case,
// truncation and page test below finds its file this way.
fs::path CorpusTiff(const std::string& name) { return lftest::Corpus("generated/tiff/" + name); }

// Decodes one page of an in-memory file and returns the codec's verdict. The page is picked by
// info.frame, so it is set before Decode runs; 0 is the first page. The error text and the picture
// stay in tif for the caller to check.
bool Decode(CLfImageTIF& tif, const std::vector<uint8_t>& bytes, int32_t frame = 0)
{
    tif.info.frame = frame;
    // The stream reads from the vector's own storage, so bytes must stay alive for the whole
    // Decode call. Both live until this function returns.
    CLfMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
    return tif.Decode(&stream);
}

// --- Pages written with libtiff directly --------------------------------------------

struct PageLayout {
    // By default a page is 4 x 3 pixels of one 8-bit grey sample, top-left, uncompressed, in
    // strips of two rows. Each case copies a layout and changes only what it needs.
    uint32_t width = 4;
    uint32_t height = 3;
    uint16_t samples = 1;
    uint16_t bits = 8;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint16_t compression = COMPRESSION_NONE;
    std::vector<uint16_t> extra;  // ExtraSamples types
    uint32_t tileWidth = 0;       // tiled when set
    uint32_t tileLength = 0;
    // Used only when tileWidth is zero. With the default 3 rows and 2 rows a strip, the page has
    // two strips, the second holding one row.
    uint32_t rowsPerStrip = 2;
    std::vector<uint16_t> red, green, blue;  // colour map
    // Runs after the standard tags and the colour map are set, and before any tile or scanline is
    // written. Tags such as SampleFormat or the resolution therefore reach the directory before
    // the pixels do.
    std::function<void(TIFF*)> tags;        // more tags of the page
};

using SampleFn = std::function<uint32_t(uint32_t x, uint32_t y, uint16_t s)>;

// Stores sample v at sample position index of a row. Depths of 8, 16 and 32 are stored whole, in
// host byte order, as libtiff expects for the data it is handed. Other depths are packed most
// significant bit first. The row must start zeroed, because packed bits are only ever OR-ed in.
void PutBits(std::vector<uint8_t>& row, uint64_t index, unsigned bits, uint32_t v)
{
    if (bits == 8) {
        row[index] = static_cast<uint8_t>(v);
    } else if (bits == 16) {
        const auto w = static_cast<uint16_t>(v);
        std::memcpy(&row[2 * index], &w, 2);
    } else if (bits == 32) {
        std::memcpy(&row[4 * index], &v, 4);
    } else {
        // Example: bits 4, index 3, v 0xA. This covers bit positions 12 to 15, all in byte 1. The
        // set bits of v fall on positions 12 and 14, which OR 0x08 and 0x02 into row[1], giving
        // its low nibble 0xA.
        for (unsigned i = 0; i < bits; ++i) {
            const uint64_t bit = index * bits + i;
            if ((v >> (bits - 1 - i)) & 1) row[bit >> 3] |= static_cast<uint8_t>(0x80 >> (bit & 7));
        }
    }
}

// Writes a one-page TIFF with libtiff from a layout and a function that gives each sample from (x,
// y, sample index), then returns the file's bytes. Tiles are filled tile by tile and strips row by
// row. With separate planes, each plane is written whole before the next, and sample() gets the
// plane number as its sample index.
std::vector<uint8_t> WritePage(const PageLayout& p, const SampleFn& sample)
{
    lftest::TempDir dir;
    const std::string path = (dir / "page.tif").string();
    // libtiff writes to a path here, so the page goes through a temporary file. If the open fails,
    // the EXPECT records the failure and an empty vector is returned. The decode of nothing then
    // fails in the caller.
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tif, nullptr);
    if (!tif) return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, p.planar);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, p.orientation);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
    if (!p.extra.empty()) TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(p.extra.size()), p.extra.data());
    if (!p.red.empty()) TIFFSetField(tif, TIFFTAG_COLORMAP, p.red.data(), p.green.data(), p.blue.data());
    // Extra tags go in before the tile size is computed and before any pixels are written. A
    // layout whose tags change the sample format or the depth is thus sized and stored with them.
    if (p.tags) p.tags(tif);
    // With separate planes, each plane holds one sample a pixel and is written in its own pass.
    // Contiguous pages write all samples of a pixel side by side in a single pass.
    const bool separate = p.planar == PLANARCONFIG_SEPARATE;
    const uint16_t planes = separate ? p.samples : 1;
    const uint16_t perRow = separate ? 1 : p.samples;
    if (p.tileWidth) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.tileWidth);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, p.tileLength);
        // The tile size is read after every tag that shapes a tile is set. It is the buffer size
        // TIFFWriteTile takes, and it may be larger than the rows the loop copies in.
        const tmsize_t tileSize = TIFFTileSize(tif);
        for (uint16_t plane = 0; plane < planes; ++plane)
            for (uint32_t ty = 0; ty < p.height; ty += p.tileLength)
                for (uint32_t tx = 0; tx < p.width; tx += p.tileWidth) {
                    std::vector<uint8_t> tile(static_cast<size_t>(tileSize));
                    // Bytes of one tile row, rounded up to whole bytes. For a 16-pixel tile of
                    // 4-bit grey: (16 * 1 * 4 + 7) / 8 = 8 bytes.
                    const size_t rowBytes = (static_cast<size_t>(p.tileWidth) * perRow * p.bits + 7) / 8;
                    for (uint32_t y = 0; y < p.tileLength; ++y) {
                        std::vector<uint8_t> row(rowBytes);
                        for (uint32_t x = 0; x < p.tileWidth; ++x)
                            for (uint16_t k = 0; k < perRow; ++k)
                                if (tx + x < p.width && ty + y < p.height)
                                    PutBits(row, uint64_t(x) * perRow + k, p.bits,
                                            sample(tx + x, ty + y, separate ? plane : k));
                        std::memcpy(tile.data() + y * rowBytes, row.data(), rowBytes);
                    }
                    // The tile's origin is given in pixels, and the plane number picks the sample
                    // plane when planes are separate.
                    TIFFWriteTile(tif, tile.data(), tx, ty, 0, plane);
                }
    } else {
        // The strip height must be set before the first scanline. libtiff cuts the page into
        // strips of this many rows as the rows arrive in order.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.rowsPerStrip);
        const size_t rowBytes = (static_cast<size_t>(p.width) * perRow * p.bits + 7) / 8;
        for (uint16_t plane = 0; plane < planes; ++plane)
            for (uint32_t y = 0; y < p.height; ++y) {
                std::vector<uint8_t> row(rowBytes);
                for (uint32_t x = 0; x < p.width; ++x)
                    for (uint16_t k = 0; k < perRow; ++k)
                        PutBits(row, uint64_t(x) * perRow + k, p.bits, sample(x, y, separate ? plane : k));
                // TIFFWriteScanline returns 1 on success. A failure is recorded, but writing goes
                // on, so the caller sees what the decoder makes of the partial page.
                EXPECT_EQ(TIFFWriteScanline(tif, row.data(), y, plane), 1);
            }
    }
    TIFFClose(tif);
    // TIFFClose writes the directory, so the file is only complete after it. The temporary
    // directory is removed when dir goes out of scope, after the bytes are read.
    return lftest::ReadBytes(path);
}

// The expected picture, top-down RGBA, from a function of the pixel.
std::vector<uint8_t> Picture(uint32_t w, uint32_t h, const std::function<std::array<uint8_t, 4>(uint32_t, uint32_t)>& f)
{
    // Pixels are appended row by row from the top, four bytes each, so the result has w * h * 4
    // bytes in the order Rgba() returns a decoded image.
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const auto c = f(x, y);
            out.insert(out.end(), c.begin(), c.end());
        }
    return out;
}

// A grey pixel with equal red, green and blue. Both values are cut to their low byte.
std::array<uint8_t, 4> Grey(unsigned v, unsigned a = 255)
{
    return {uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(a)};
}

// --- The corpus and ImageMagick's compressions --------------------------------------

TEST(CLfImageTIF, CorpusMatchesImageMagick)
{
    // bpp is the depth the codec should choose for the page. alpha says whether an alpha plane
    // must exist. tolerance is the per-value difference allowed against ImageMagick: lossy JPEG
    // and 16-bit rounding get a little.
    struct Case {
        const char* file;
        int page;
        uint32_t bpp;
        bool alpha;
        int tolerance;
    };
    const Case cases[] = {
        {"base_rgb.tif", 0, 24, false, 0},
        {"rgb_none.tif", 0, 24, false, 0},
        {"rgb_lzw.tif", 0, 24, false, 0},
        {"rgb_lzw_predictor2.tif", 0, 24, false, 0},
        {"rgb_zip.tif", 0, 24, false, 0},
        {"rgb_packbits.tif", 0, 24, false, 0},
        {"rgb_jpeg.tif", 0, 24, false, 3},
        {"rgb_tiled64.tif", 0, 24, false, 0},
        {"rgb_planar_separate.tif", 0, 24, false, 0},
        {"rgb_bigendian.tif", 0, 24, false, 0},
        {"rgb_1row_per_strip.tif", 0, 24, false, 0},
        {"rgb16.tif", 0, 24, false, 1},
        {"rgba_unassoc.tif", 0, 24, true, 0},
        {"palette.tif", 0, 8, false, 0},
        {"F_bilevel_g3.tif", 0, 1, false, 0},
        {"F_bilevel_g4.tif", 0, 1, false, 0},
        {"multipage_2.tif", 0, 24, false, 0},
        {"multipage_2.tif", 1, 4, false, 0},
    };
    // Each case names the file and page, so a failure reports which page of which file differed.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " page " + std::to_string(c.page));
        CLfImageTIF tif;
        ASSERT_TRUE(Decode(tif, lftest::ReadBytes(CorpusTiff(c.file)), c.page)) << tif.GetLastError();
        EXPECT_EQ(tif.GetType(), lfimg::kTypeTIF);
        EXPECT_EQ(tif.GetBpp(), c.bpp);
        EXPECT_EQ(tif.alpha != nullptr, c.alpha);
        // ImageMagick's own decode of the same page is the reference. Its size must equal width *
        // height * 4 before any comparison, or the count of differences would say nothing.
        const std::vector<uint8_t> expected = MagickPageRgba(CorpusTiff(c.file), c.page);
        ASSERT_EQ(expected.size(), size_t(tif.GetWidth()) * tif.GetHeight() * 4);
        EXPECT_EQ(CountDiffs(Rgba(tif), expected, c.tolerance), 0u);
    }
}

TEST(CLfImageTIF, EveryCompressionOfImageMagickDecodes)
{
    // One temporary directory holds the source and every converted file, and is removed at the end
    // of the test.
    lftest::TempDir dir;
    // A 53 x 37 source in which every channel varies.
    std::vector<uint8_t> ppm;
    // A binary PPM header: 53 x 37 pixels, 8-bit channels. Three bytes of red, green and blue
    // follow for each pixel.
    const std::string head = "P6\n53 37\n255\n";
    ppm.assign(head.begin(), head.end());
    std::vector<uint8_t> source;
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 53; ++x) {
            // Red climbs 4 a column (up to 208), green 6 a row (up to 216), and blue is x * y
            // folded into a byte. No two neighbouring pixels are alike, so a coder that mixes up
            // pixels or channels shows it.
            const uint8_t px[4] = {uint8_t(x * 4), uint8_t(y * 6), uint8_t((x * y) & 0xFF), 255};
            ppm.insert(ppm.end(), px, px + 3);
            // The RGBA copy of the source, with opaque alpha, is what lossless cases must
            // reproduce exactly.
            source.insert(source.end(), px, px + 4);
        }
    lftest::WriteBytes(dir / "src.ppm", ppm);

    struct Case {
        const char* compress;
        const char* extra;
        uint32_t bpp;
        bool lossless;
    };
    // The flags in extra change the picture itself: monochrome, grey or 16 colours. Those cases,
    // like JPEG and WebP, can only be compared with ImageMagick's decode of the file, not with the
    // source. bpp is the depth the codec should pick for each result.
    const Case cases[] = {
        {"None", "", 24, true},   {"LZW", "", 24, true},  {"Zip", "", 24, true},
        {"RLE", "", 24, true},    {"LZMA", "", 24, true}, {"Zstd", "", 24, true},
        {"JPEG", "", 24, false},  {"WebP", "", 24, false}, {"Fax", "-monochrome", 1, false},
        {"Group4", "-monochrome", 1, false},
        {"LZW", "-colorspace Gray", 8, false}, {"Zip", "-colors 16 -type Palette", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.compress) + " " + c.extra);
        const fs::path file = dir / (std::string(c.compress) + ".tif");
        // Paths are single-quoted for the shell. ImageMagick's messages are discarded, so a
        // failing conversion shows only as a non-zero exit status.
        const std::string command = "convert '" + (dir / "src.ppm").string() + "' " + c.extra +
                                    " -depth 8 -compress " + c.compress + " '" + file.string() + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        CLfImageTIF tif;
        ASSERT_TRUE(Decode(tif, lftest::ReadBytes(file))) << tif.GetLastError();
        EXPECT_EQ(tif.GetBpp(), c.bpp);
        const std::vector<uint8_t> got = Rgba(tif);
        // Every case must match ImageMagick's reading of the same file exactly. Lossless ones must
        // also give back the source pixels.
        EXPECT_EQ(CountDiffs(got, MagickPageRgba(file), 0), 0u);
        if (c.lossless) {
            EXPECT_EQ(CountDiffs(got, source, 0), 0u);
        }
    }
}

// --- Pixel kinds, written here with libtiff ------------------------------------------

std::vector<uint16_t> Ramp16(size_t n, unsigned mul, unsigned add)
{
    std::vector<uint16_t> v(n);
    // Entry i is i * mul + add, kept to 16 bits. For example Ramp16(4, 0x4000, 0x100) gives
    // 0x0100, 0x4100, 0x8100, 0xC100.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint16_t>((i * mul + add) & 0xFFFF);
    return v;
}

TEST(CLfImageTIF, PixelKindsDecodeToTheirPictures)
{
    struct Case {
        const char* name;
        PageLayout layout;
        SampleFn sample;
        uint32_t bpp;
        bool alpha;
        std::function<std::array<uint8_t, 4>(uint32_t, uint32_t)> expect;
        int tolerance = 0;
    };
    // A checkerboard: 1 where x + y is odd. The sample index is ignored, so every sample of a
    // pixel gets the same value.
    auto checker = [](uint32_t x, uint32_t y, uint16_t) { return (x + y) & 1u; };
    // Returns a sample function counting (x + 2y) modulo levels, so every level of a depth appears
    // across a small page.
    auto ramp = [](unsigned levels) {
        return [levels](uint32_t x, uint32_t y, uint16_t) { return (x + 2 * y) % levels; };
    };
    PageLayout bilevelWhite;
    // The commas chain the assignments in one statement. The 11-pixel width leaves a partly filled
    // last byte in each 1-bit row.
    bilevelWhite.bits = 1, bilevelWhite.photometric = PHOTOMETRIC_MINISWHITE, bilevelWhite.width = 11;
    PageLayout bilevelBlack = bilevelWhite;
    bilevelBlack.photometric = PHOTOMETRIC_MINISBLACK;
    PageLayout grey2;
    grey2.bits = 2, grey2.width = 7;
    PageLayout grey3;
    grey3.bits = 3, grey3.width = 9;
    PageLayout grey4;
    grey4.bits = 4, grey4.width = 7;
    PageLayout grey5White;
    grey5White.bits = 5, grey5White.width = 9, grey5White.photometric = PHOTOMETRIC_MINISWHITE;
    PageLayout grey16;
    grey16.bits = 16;
    PageLayout pal1;
    pal1.bits = 1, pal1.photometric = PHOTOMETRIC_PALETTE, pal1.width = 9;
    pal1.red = {0x1000, 0xF000}, pal1.green = {0x2000, 0xE000}, pal1.blue = {0x3000, 0xD000};
    PageLayout pal2 = pal1;
    pal2.bits = 2;
    pal2.red = Ramp16(4, 0x4000, 0x100), pal2.green = Ramp16(4, 0x3000, 0), pal2.blue = Ramp16(4, 0x1000, 0x800);
    PageLayout pal8narrow = pal1;  // a map whose values all fit in a byte is taken as it is
    pal8narrow.bits = 8;
    pal8narrow.red = Ramp16(256, 1, 0), pal8narrow.green = Ramp16(256, 0, 77), pal8narrow.blue = Ramp16(256, 0, 200);
    PageLayout pal8wide = pal8narrow;  // 16-bit values are scaled
    pal8wide.red = Ramp16(256, 257, 0), pal8wide.green = Ramp16(256, 0, 0x8000), pal8wide.blue = Ramp16(256, 0, 0xFFFF);
    PageLayout pal16 = pal1;  // a colour map of 65536 entries
    pal16.bits = 16, pal16.width = 5;
    // Blue is 0x4444 for every entry, which scales to 0x4444 * 255 / 65535 = 68, the 0x44 the case
    // expects.
    pal16.red = Ramp16(65536, 1, 0), pal16.green = Ramp16(65536, 3, 0), pal16.blue = Ramp16(65536, 0, 0x4444);
    PageLayout greyAlpha;
    greyAlpha.samples = 2, greyAlpha.extra = {EXTRASAMPLE_UNASSALPHA};
    PageLayout greyAlpha4 = greyAlpha;  // two samples of 4 bits
    greyAlpha4.bits = 4, greyAlpha4.width = 5;
    PageLayout rgb4;  // three samples of 4 bits
    rgb4.samples = 3, rgb4.bits = 4, rgb4.photometric = PHOTOMETRIC_RGB, rgb4.width = 5;
    PageLayout rgba;
    rgba.samples = 4, rgba.photometric = PHOTOMETRIC_RGB, rgba.extra = {EXTRASAMPLE_UNASSALPHA};
    PageLayout rgbaAssoc = rgba;
    rgbaAssoc.extra = {EXTRASAMPLE_ASSOCALPHA};
    PageLayout rgba16Planes = rgba;
    rgba16Planes.bits = 16, rgba16Planes.planar = PLANARCONFIG_SEPARATE;
    PageLayout tiledGrey;  // the last tile column reaches past the image
    tiledGrey.width = 40, tiledGrey.height = 20, tiledGrey.tileWidth = 16, tiledGrey.tileLength = 16;
    PageLayout tiledGrey4 = tiledGrey;
    tiledGrey4.bits = 4;
    PageLayout cmyk;
    cmyk.samples = 4, cmyk.photometric = PHOTOMETRIC_SEPARATED;
    PageLayout lzwRgb;
    lzwRgb.samples = 3, lzwRgb.photometric = PHOTOMETRIC_RGB, lzwRgb.compression = COMPRESSION_LZW;

    // The value the ramp(levels) functions store, before the modulo. The expected pictures take it
    // modulo the same level count.
    const auto px = [](uint32_t x, uint32_t y) { return (x + 2 * y); };
    const Case cases[] = {
        {"bilevel white is zero", bilevelWhite, checker, 1, false,
         [](uint32_t x, uint32_t y) { return Grey((x + y) & 1 ? 0 : 255); }},
        {"bilevel black is zero", bilevelBlack, checker, 1, false,
         [](uint32_t x, uint32_t y) { return Grey((x + y) & 1 ? 255 : 0); }},
        {"grey 2 bits", grey2, ramp(4), 4, false, [&](uint32_t x, uint32_t y) { return Grey(px(x, y) % 4 * 85); }},
        {"grey 3 bits", grey3, ramp(8), 4, false, [&](uint32_t x, uint32_t y) { return Grey(px(x, y) % 8 * 255 / 7); }},
        {"grey 4 bits", grey4, ramp(16), 4, false, [&](uint32_t x, uint32_t y) { return Grey(px(x, y) % 16 * 17); }},
        {"grey 5 bits, white is zero", grey5White, ramp(32), 8, false,
         [&](uint32_t x, uint32_t y) { return Grey(255 - px(x, y) % 32 * 255 / 31); }},
        {"grey 16 bits", grey16, [](uint32_t x, uint32_t y, uint16_t) { return x * 9000 + y * 300 + 77; }, 8, false,
         [](uint32_t x, uint32_t y) { return Grey((x * 9000 + y * 300 + 77) >> 8); }},
        {"palette 1 bit", pal1, checker, 1, false,
         [](uint32_t x, uint32_t y) {
             // The 16-bit map entries are scaled by * 255 / 65535, cut down. 0x1000 gives 15
             // (0x0F) and 0xF000 gives 239 (0xEF), so index 1 shows 0xEF, 0xDF, 0xCF.
             return (x + y) & 1 ? std::array<uint8_t, 4>{0xEF, 0xDF, 0xCF, 255} : std::array<uint8_t, 4>{0x0F, 0x1F, 0x2F, 255};
         }},
        {"palette 2 bits", pal2, ramp(4), 4, false,
         [&](uint32_t x, uint32_t y) {
             const unsigned i = px(x, y) % 4;
             // Each entry of the 2-bit map is scaled the same way. Index 1's red is 0x4100 * 255 /
             // 65535 = 64.
             return std::array<uint8_t, 4>{uint8_t((i * 0x4000 + 0x100) * 255 / 65535), uint8_t(i * 0x3000 * 255 / 65535),
                                           uint8_t((i * 0x1000 + 0x800) * 255 / 65535), 255};
         }},
        {"palette 8 bits, narrow map", pal8narrow, ramp(256), 8, false,
         [&](uint32_t x, uint32_t y) { return std::array<uint8_t, 4>{uint8_t(px(x, y)), 77, 200, 255}; }},
        {"palette 8 bits, wide map", pal8wide, ramp(256), 8, false,
         [&](uint32_t x, uint32_t y) { return std::array<uint8_t, 4>{uint8_t(px(x, y)), 127, 255, 255}; }},
        {"palette 16 bits", pal16, [](uint32_t x, uint32_t y, uint16_t) { return x * 5000 + y * 11; }, 24, false,
         [](uint32_t x, uint32_t y) {
             const unsigned i = x * 5000 + y * 11;
             // Index 3 * i wraps at 65536 in the green ramp, so the expectation masks it to 16
             // bits before scaling. A 16-bit palette cannot fit an 8-bit palette image, so the
             // page decodes to 24 bits.
             return std::array<uint8_t, 4>{uint8_t(i * 255 / 65535), uint8_t((i * 3 & 0xFFFF) * 255 / 65535), 0x44, 255};
         }},
        {"grey and alpha", greyAlpha, [](uint32_t x, uint32_t y, uint16_t s) { return s ? 255 - x * 40 : x * 30 + y; }, 8,
         true, [](uint32_t x, uint32_t y) { return Grey(x * 30 + y, 255 - x * 40); }},
        {"grey and alpha of 4 bits", greyAlpha4, [](uint32_t x, uint32_t y, uint16_t s) { return s ? 15 - x : x + y; },
         4, true, [](uint32_t x, uint32_t y) { return Grey((x + y) * 17, (15 - x) * 17); }},
        {"rgb of 4 bits", rgb4, [](uint32_t x, uint32_t y, uint16_t s) { return (x + y + 5 * s) & 15; }, 24, false,
         [](uint32_t x, uint32_t y) {
             return std::array<uint8_t, 4>{uint8_t(((x + y) & 15) * 17), uint8_t(((x + y + 5) & 15) * 17),
                                           uint8_t(((x + y + 10) & 15) * 17), 255};
         }},
        {"rgb with alpha", rgba, [](uint32_t x, uint32_t y, uint16_t s) { return s == 3 ? 60 * x : 10 * s + x + 20 * y; },
         24, true,
         [](uint32_t x, uint32_t y) {
             // Samples 0 to 2 are 10 * s + x + 20y and sample 3 is 60x. The largest value, at x 3
             // and y 2, is 20 + 3 + 40 = 63, so nothing wraps.
             return std::array<uint8_t, 4>{uint8_t(x + 20 * y), uint8_t(10 + x + 20 * y), uint8_t(20 + x + 20 * y),
                                           uint8_t(60 * x)};
         }},
        {"rgb with premultiplied alpha", rgbaAssoc,
         [](uint32_t x, uint32_t, uint16_t s) { return s == 3 ? 255u - 100 * (x & 1) : (s + 1) * 40u * (255u - 100 * (x & 1)) / 255u; },
         24, true,
         [](uint32_t x, uint32_t) {
             // The stored colours were multiplied by alpha 255 or 155. Dividing them again returns
             // about 40, 80 and 120. For example red at alpha 155 is stored as 40 * 155 / 255 =
             // 24, and 24 * 255 / 155 is 39.5, hence the tolerance of 2.
             return std::array<uint8_t, 4>{40, 80, 120, uint8_t(255 - 100 * (x & 1))};
         },
         2},
        {"rgba of 16 bits in planes", rgba16Planes, [](uint32_t x, uint32_t y, uint16_t s) { return (x * 4000 + y * 900 + s * 7000) & 0xFFFF; },
         24, true,
         [](uint32_t x, uint32_t y) {
             std::array<uint8_t, 4> c{};
             // 16-bit samples are shown by their high byte. For x 1, y 0, s 1: 4000 + 7000 =
             // 11000, and 11000 >> 8 = 42.
             for (unsigned s = 0; s < 4; ++s) c[s] = uint8_t(((x * 4000 + y * 900 + s * 7000) & 0xFFFF) >> 8);
             return c;
         }},
        {"tiled grey", tiledGrey, [](uint32_t x, uint32_t y, uint16_t) { return (x * 6 + y) & 0xFF; }, 8, false,
         [](uint32_t x, uint32_t y) { return Grey((x * 6 + y) & 0xFF); }},
        {"tiled grey of 4 bits", tiledGrey4, [](uint32_t x, uint32_t y, uint16_t) { return (x + y) & 15; }, 4, false,
         [](uint32_t x, uint32_t y) { return Grey(((x + y) & 15) * 17); }},
        {"cmyk", cmyk, [](uint32_t x, uint32_t, uint16_t s) { return s == 3 ? 0 : s == 0 ? x * 50 : 0; },
         24, false, [](uint32_t x, uint32_t) { return std::array<uint8_t, 4>{uint8_t(255 - x * 50), 255, 255, 255}; }, 1},
        {"rgb lzw", lzwRgb, [](uint32_t x, uint32_t y, uint16_t s) { return (x * 31 + y * 17 + s * 90) & 0xFF; }, 24, false,
         [](uint32_t x, uint32_t y) {
             std::array<uint8_t, 4> c{0, 0, 0, 255};
             for (unsigned s = 0; s < 3; ++s) c[s] = uint8_t((x * 31 + y * 17 + s * 90) & 0xFF);
             return c;
         }},
    };
    // A fresh codec for each case, so nothing decoded before can hide a missing field.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLfImageTIF tif;
        ASSERT_TRUE(Decode(tif, WritePage(c.layout, c.sample))) << tif.GetLastError();
        EXPECT_EQ(tif.GetBpp(), c.bpp);
        EXPECT_EQ(tif.alpha != nullptr, c.alpha);
        // The expected picture has the layout's own size, so a wrong width or height also shows up
        // as a size mismatch in CountDiffs.
        EXPECT_EQ(CountDiffs(Rgba(tif), Picture(c.layout.width, c.layout.height, c.expect), c.tolerance), 0u);
    }
}

// The page records its bits per sample and the side data its directory holds, so a save
// can name what it would lose: the levels of a 16-bit page, XMP and the profile; the
// text fields, camera make and model among them, the encoder writes again.
TEST(CLfImageTIF, ThePageRecordsWhatTheFileHeld)
{
    // A 200-byte ICC payload of arbitrary bytes. The codec only has to notice that a profile is
    // present.
    const std::vector<uint8_t> profile(200, 7);
    const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    struct Case {
        const char* name;
        uint16_t bits;
        std::function<void(TIFF*)> tags;
        lfimg::SideDataSet held;
        std::vector<std::string> losses;
    };
    // held is the set of side-data kinds the decoder must record. losses is what
    // WhatASaveWouldLose must report for a TIFF save. Text, camera and author fields are written
    // back, so they never appear among the losses.
    const Case cases[] = {
        {"8-bit grey", 8, nullptr, 0, {}},
        {"16-bit grey", 16, nullptr, 0, {"its 16 bits per channel would be cut to 8"}},
        // The program and page names are the file's own texts as much as its author.
        {"program, host and page names", 8,
         [](TIFF* t) {
             TIFFSetField(t, TIFFTAG_SOFTWARE, "Lanternfolio");
             TIFFSetField(t, TIFFTAG_HOSTCOMPUTER, "darkroom");
             TIFFSetField(t, TIFFTAG_PAGENAME, "Page 1");
         },
         lfimg::kSideText, {}},
        {"camera, author, XMP and profile", 8,
         [&](TIFF* t) {
             TIFFSetField(t, TIFFTAG_MAKE, "Lanterncam");
             TIFFSetField(t, TIFFTAG_ARTIST, "Ana Lanterna");
             TIFFSetField(t, TIFFTAG_XMLPACKET, uint32_t(xmp.size()), xmp.data());
             TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.data());
         },
         lfimg::kSideExif | lfimg::kSideXmp | lfimg::kSideIcc | lfimg::kSideText,
         {"its XMP and ICC colour profile would not be written"}},
        {"a description", 8, [](TIFF* t) { TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION, "harbour"); },
         lfimg::kSideText, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageLayout layout;
        layout.bits = c.bits;
        layout.tags = c.tags;
        CLfImageTIF tif;
        // Each case is a 4 x 3 grey page whose samples rise by 4000 a column. Only the depth and
        // the extra tags change between cases.
        ASSERT_TRUE(Decode(tif, WritePage(layout, [](uint32_t x, uint32_t, uint16_t) { return x * 4000u; })))
            << tif.GetLastError();
        // The file's depth is kept even though the picture is 8-bit. This is how a 16-bit page can
        // report that its levels would be cut.
        EXPECT_EQ(tif.info.fileBitsPerChannel, c.bits);
        EXPECT_EQ(tif.info.fileSideData.Kinds(), c.held);
        EXPECT_EQ(lfimg::WhatASaveWouldLose(lfimg::FileHolding::Of(tif), tif, lfimg::kTypeTIF), c.losses);
    }
}

// Every text field of the page is written back as read, so a save over a TIFF from
// another program keeps its program, host, author and camera; a multipage file names its
// own pages.
TEST(CLfImageTIF, TextFieldsAreWrittenBackAsRead)
{
    const std::vector<std::pair<uint32_t, std::string>> fields{
        {TIFFTAG_DOCUMENTNAME, "harbour.tif"}, {TIFFTAG_IMAGEDESCRIPTION, "boats at dusk"},
        {TIFFTAG_MAKE, "Lanterncam"},          {TIFFTAG_MODEL, "LC-2"},
        {TIFFTAG_PAGENAME, "front"},           {TIFFTAG_SOFTWARE, "Scanner 4.1"},
        {TIFFTAG_DATETIME, "2026:12:01 10:00:00"}, {TIFFTAG_ARTIST, "Ana Lanterna"},
        {TIFFTAG_HOSTCOMPUTER, "darkroom"},    {TIFFTAG_TARGETPRINTER, "press"},
        {TIFFTAG_COPYRIGHT, "(c) Ana"},
    };
    PageLayout layout;
    layout.tags = [&](TIFF* t) {
        for (const auto& [tag, value] : fields) TIFFSetField(t, tag, value.c_str());
    };
    CLfImageTIF tif;
    ASSERT_TRUE(Decode(tif, WritePage(layout, [](uint32_t x, uint32_t y, uint16_t) { return x * 40 + y; })))
        << tif.GetLastError();
    // Of the 11 fields, 8 count as text and 3 as Exif, so every field is recorded once. Since the
    // encoder writes them all back, a save loses nothing.
    EXPECT_EQ(tif.info.fileSideData.Of(lfimg::kSideText), 8u);
    EXPECT_EQ(tif.info.fileSideData.Of(lfimg::kSideExif), 3u);
    EXPECT_TRUE(lfimg::WhatASaveWouldLose(lfimg::FileHolding::Of(tif), tif, lfimg::kTypeTIF).empty());

    // Reads the 11 text tags of one directory in the order of fields. A tag that is absent is
    // skipped rather than recorded empty, so a missing field makes the vectors differ.
    const auto fieldsOf = [](const std::vector<uint8_t>& bytes, int32_t frame) {
        std::vector<std::pair<uint32_t, std::string>> read;
        CLfMemoryStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
        TIFF* t = TiffOpenStream(&in, "r");
        EXPECT_NE(t, nullptr);
        if (!t) return read;
        // Directories are counted from 0, matching the frame numbers used by Decode.
        EXPECT_TRUE(TIFFSetDirectory(t, static_cast<tdir_t>(frame)));
        for (const uint32_t tag : {TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE, TIFFTAG_MODEL,
                                   TIFFTAG_PAGENAME, TIFFTAG_SOFTWARE, TIFFTAG_DATETIME, TIFFTAG_ARTIST,
                                   TIFFTAG_HOSTCOMPUTER, TIFFTAG_TARGETPRINTER, TIFFTAG_COPYRIGHT}) {
            const char* value = nullptr;
            if (TIFFGetField(t, tag, &value) && value) read.emplace_back(tag, value);
        }
        TIFFClose(t);
        return read;
    };

    std::vector<uint8_t> saved;
    // The first save writes one page, which must hold the fields exactly as read, page name
    // included. Decoding it again must record the same side data.
    ASSERT_TRUE(lftest::EncodeTo<CLfImageTIF>(tif, saved));
    EXPECT_EQ(fieldsOf(saved, 0), fields);
    CLfImageTIF back;
    ASSERT_TRUE(Decode(back, saved)) << back.GetLastError();
    EXPECT_EQ(back.info.fileSideData, tif.info.fileSideData);

    // Two pages: each keeps its fields but its page name, which the writer numbers.
    CLfImage* pages[] = {&tif, &back};
    // A separate writer encodes both images as two pages of one file.
    CLfImageTIF writer;
    CLfMemoryStream stream;
    ASSERT_TRUE(writer.Encode(&stream, pages, 2)) << writer.GetLastError();
    const std::vector<uint8_t> both = lftest::StreamBytes(stream);
    for (int32_t page : {0, 1}) {
        // Each page expects every field as read, except the page name, which the writer replaces
        // with "Page 1" and "Page 2".
        auto expected = fields;
        for (auto& [tag, value] : expected)
            if (tag == TIFFTAG_PAGENAME) value = "Page " + std::to_string(page + 1);
        EXPECT_EQ(fieldsOf(both, page), expected) << "page " << page;
    }
}

TEST(CLfImageTIF, BilevelPalettesFollowThePhotometric)
{
    // All pixels are 0. Only the palette the decoder builds from the photometric tag is checked:
    // index 0 is white for MinIsWhite and black for MinIsBlack.
    PageLayout layout;
    layout.bits = 1, layout.photometric = PHOTOMETRIC_MINISWHITE;
    CLfImageTIF white;
    ASSERT_TRUE(Decode(white, WritePage(layout, [](uint32_t, uint32_t, uint16_t) { return 0u; })));
    EXPECT_EQ(white.GetPaletteColor(0).rgbRed, 255);
    EXPECT_EQ(white.GetPaletteColor(1).rgbRed, 0);
    layout.photometric = PHOTOMETRIC_MINISBLACK;
    CLfImageTIF black;
    ASSERT_TRUE(Decode(black, WritePage(layout, [](uint32_t, uint32_t, uint16_t) { return 0u; })));
    EXPECT_EQ(black.GetPaletteColor(0).rgbRed, 0);
    EXPECT_EQ(black.GetPaletteColor(1).rgbRed, 255);
}

TEST(CLfImageTIF, CieLabUsesItsFormula)
{
    PageLayout layout;
    // One row of two CIELab pixels: the first has L at its 8-bit maximum and a, b zero, the second
    // is all zero.
    layout.width = 2, layout.height = 1, layout.samples = 3, layout.photometric = PHOTOMETRIC_CIELAB;
    CLfImageTIF tif;
    ASSERT_TRUE(Decode(tif, WritePage(layout, [](uint32_t x, uint32_t, uint16_t s) { return s == 0 && x == 0 ? 255u : 0u; })));
    EXPECT_EQ(tif.GetBpp(), 24u);
    // Full L gives 255, 254, 254 and zero L gives 8, 8, 8 rather than pure black, as the codec's
    // conversion formula yields.
    EXPECT_EQ(Rgba(tif), (std::vector<uint8_t>{255, 254, 254, 255, 8, 8, 8, 255}));
}

TEST(CLfImageTIF, LogLuminancePagesGoThroughTheLibrary)
{
    // One sample of 16 bits, like a grey page, but the values are encoded luminance.
    lftest::TempDir dir;
    // The page is written through libtiff's SGI LogLuv coder. With the float data format, each
    // scanline is handed over as 32-bit floats of luminance.
    const std::string path = (dir / "logl.tif").string();
    TIFF* out = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, 4u);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, 2u);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_LOGL);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_SGILOG);
    TIFFSetField(out, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT);
    TIFFSetField(out, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 32);
    for (uint32_t y = 0; y < 2; ++y) {
        // The same four rising luminances on both rows. Row 0 and row 1 are written in order, as
        // scanline writing requires.
        float row[4] = {0.1f, 0.3f, 0.6f, 0.9f};
        ASSERT_EQ(TIFFWriteScanline(out, row, y, 0), 1);
    }
    TIFFClose(out);

    CLfImageTIF tif;
    ASSERT_TRUE(Decode(tif, lftest::ReadBytes(path))) << tif.GetLastError();
    EXPECT_EQ(tif.GetBpp(), 24u);
    const std::vector<uint8_t> got = Rgba(tif);
    // Within 1 of ImageMagick's reading. The exact levels depend on the tone mapping, so the test
    // also checks that brightness rises from left to right.
    EXPECT_EQ(CountDiffs(got, MagickPageRgba(path), 1), 0u);
    ASSERT_EQ(got.size(), 32u);
    for (size_t x = 1; x < 4; ++x) EXPECT_GT(got[4 * x], got[4 * (x - 1)]) << "brighter to the right";
}

TEST(CLfImageTIF, OrientationTurnsThePicture)
{
    // Stored 3 x 2: value 10 * row + column in the red channel and in the alpha.
    const auto stored = [](uint32_t x, uint32_t y, uint16_t s) { return s == 0 || s == 3 ? 10 * y + x : 0u; };
    // width and height are the decoded size after the turn. reds lists the red values top-down,
    // row by row.
    struct Case {
        uint16_t orientation;
        int32_t width, height;
        std::vector<uint8_t> reds;  // top-down
    };
    // Each stored pixel holds 10 * row + column. TOPRIGHT mirrors each row (2, 1, 0). The
    // LEFT/RIGHT-first orientations turn the 3 x 2 page into 2 x 3. For LEFTTOP, output pixel (x,
    // y) takes stored column y of row x, so the first output row is 0, 10.
    const Case cases[] = {
        {ORIENTATION_TOPLEFT, 3, 2, {0, 1, 2, 10, 11, 12}},
        {ORIENTATION_TOPRIGHT, 3, 2, {2, 1, 0, 12, 11, 10}},
        {ORIENTATION_BOTRIGHT, 3, 2, {12, 11, 10, 2, 1, 0}},
        {ORIENTATION_BOTLEFT, 3, 2, {10, 11, 12, 0, 1, 2}},
        {ORIENTATION_LEFTTOP, 2, 3, {0, 10, 1, 11, 2, 12}},
        {ORIENTATION_RIGHTTOP, 2, 3, {10, 0, 11, 1, 12, 2}},
        {ORIENTATION_RIGHTBOT, 2, 3, {12, 2, 11, 1, 10, 0}},
        {ORIENTATION_LEFTBOT, 2, 3, {2, 12, 1, 11, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        PageLayout layout;
        layout.width = 3, layout.height = 2, layout.samples = 4, layout.photometric = PHOTOMETRIC_RGB;
        layout.extra = {EXTRASAMPLE_UNASSALPHA};
        layout.orientation = c.orientation;
        CLfImageTIF tif;
        ASSERT_TRUE(Decode(tif, WritePage(layout, stored)));
        ASSERT_EQ(tif.GetWidth(), c.width);
        ASSERT_EQ(tif.GetHeight(), c.height);
        const std::vector<uint8_t> rgba = Rgba(tif);
        std::vector<uint8_t> reds, alphas;
        // Alpha is stored with the same values as red, so it must come out turned the same way as
        // the colours.
        for (size_t i = 0; i < rgba.size(); i += 4) reds.push_back(rgba[i]), alphas.push_back(rgba[i + 3]);
        EXPECT_EQ(reds, c.reds);
        EXPECT_EQ(alphas, c.reds);
    }
}

TEST(CLfImageTIF, ResolutionAndPositionComeFromTheTags)
{
    // A page with no resolution tags, used at the end for the 96 dpi default.
    const std::vector<uint8_t> base = WritePage(PageLayout{}, [](uint32_t, uint32_t, uint16_t) { return 9u; });
    struct Case {
        uint16_t unit;
        float x, y;
        int32_t dpiX, dpiY;
    };
    // Rounded to the nearest whole dot per inch, never cut down.
    const Case cases[] = {{RESUNIT_INCH, 300.7f, 150.f, 301, 150},
                          {RESUNIT_INCH, 89.99f, 3.76f, 90, 4},
                          {RESUNIT_CENTIMETER, 118.11f, 40.f, 300, 102},
                          {RESUNIT_CENTIMETER, 35.43f, 35.4f, 90, 90},
                          {RESUNIT_NONE, 1.f, 2.f, 96, 96}};
    // Resolutions round to the nearest whole dpi. Centimetres are converted at 2.54 a inch first:
    // 118.11 gives 300.0, 40 gives 101.6 and so 102, 35.4 gives 89.9 and so 90. RESUNIT_NONE falls
    // back to 96 on both axes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        lftest::TempDir dir;
        const std::string path = (dir / "res.tif").string();
        TIFF* out = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(out, nullptr);
        TIFFSetField(out, TIFFTAG_IMAGEWIDTH, 2u);
        TIFFSetField(out, TIFFTAG_IMAGELENGTH, 1u);
        TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, c.unit);
        TIFFSetField(out, TIFFTAG_XRESOLUTION, c.x);
        TIFFSetField(out, TIFFTAG_YRESOLUTION, c.y);
        // The positions 12.9 and 3.2 are kept as 12 and 3, cut down whatever the resolution unit.
        TIFFSetField(out, TIFFTAG_XPOSITION, 12.9f);
        TIFFSetField(out, TIFFTAG_YPOSITION, 3.2f);
        uint8_t row[2] = {1, 2};
        TIFFWriteScanline(out, row, 0, 0);
        TIFFClose(out);
        CLfImageTIF tif;
        ASSERT_TRUE(Decode(tif, lftest::ReadBytes(path)));
        EXPECT_EQ(tif.info.xDpi, c.dpiX);
        EXPECT_EQ(tif.info.yDpi, c.dpiY);
        EXPECT_EQ(tif.info.xOffset, 12);
        EXPECT_EQ(tif.info.yOffset, 3);
    }
    CLfImageTIF plain;
    ASSERT_TRUE(Decode(plain, base));
    EXPECT_EQ(plain.info.xDpi, 96);
}

TEST(CLfImageTIF, PagesAreChosenByFrame)
{
    // The corpus file has two pages, and the second is 97 pixels wide.
    const std::vector<uint8_t> file = lftest::ReadBytes(CorpusTiff("multipage_2.tif"));
    CLfImageTIF second;
    ASSERT_TRUE(Decode(second, file, 1));
    EXPECT_EQ(second.info.frameCount, 2);
    EXPECT_EQ(second.GetWidth(), 97);

    CLfImageTIF missing;
    // Page 3 does not exist. The decode fails, yet the page count is still filled in, so a caller
    // can learn how many pages there are.
    EXPECT_FALSE(Decode(missing, file, 3));
    EXPECT_STREQ(missing.GetLastError(), "Error: page not present in TIFF file");
    EXPECT_EQ(missing.info.frameCount, 2);
    EXPECT_FALSE(missing.IsValid());
}

// --- Hostile and broken files ---------------------------------------------------------

TEST(CLfImageTIF, TruncatedAndGarbageFilesFailCleanly)
{
    // Files of several layouts and compressions are each cut at six points. Not every cut fails,
    // but any cut that does fail must leave an error text and no valid image.
    for (const char* name : {"rgb_lzw.tif", "rgb_jpeg.tif", "rgb_tiled64.tif", "F_bilevel_g4.tif", "palette.tif",
                             "rgba_unassoc.tif", "multipage_2.tif"}) {
        const std::vector<uint8_t> whole = lftest::ReadBytes(CorpusTiff(name));
        // The cuts are 0, 5 and 12 bytes (inside or just past the 8-byte header), a third, a half,
        // and all but the last 40 bytes.
        for (size_t cut : {size_t(0), size_t(5), size_t(12), whole.size() / 3, whole.size() / 2, whole.size() - 40}) {
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
            CLfImageTIF tif;
            // Each decode gets a copy of only the first cut bytes, so the codec cannot read past
            // the cut.
            const bool ok = Decode(tif, std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
            // A cut that spares the pixels of the first page may still decode.
            if (!ok) {
                EXPECT_STRNE(tif.GetLastError(), "");
                EXPECT_FALSE(tif.IsValid());
            }
            // A file shorter than 16 bytes can never hold a whole directory, so these cuts must
            // always fail.
            if (cut < 16) {
                EXPECT_FALSE(ok);
            }
        }
    }
    // Ten bytes of text fail at open time with the open error, before any page is looked at.
    CLfImageTIF garbage;
    const std::vector<uint8_t> text{'n', 'o', 't', ' ', 'a', ' ', 't', 'i', 'f', 'f'};
    EXPECT_FALSE(Decode(garbage, text));
    EXPECT_STREQ(garbage.GetLastError(), "Error encountered while opening TIFF file");
}

// A little-endian TIFF of one RGB page whose size and strips are given outright.
std::vector<uint8_t> HandMadeTiff(uint32_t width, uint32_t height, uint32_t stripBytes)
{
    // A little-endian header ("II", 42) whose first directory starts at offset 8, right after it.
    std::vector<uint8_t> f{'I', 'I', 42, 0, 8, 0, 0, 0};
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    // Standard TIFF tags in ascending order, as a directory requires: size, 8 bits, no
    // compression, RGB, the strip at offset 200, 3 samples, one strip for the whole page, and its
    // byte count. Type 3 is SHORT and type 4 is LONG.
    const Entry entries[] = {{256, 4, 1, width},       {257, 4, 1, height},  {258, 3, 1, 8},
                             {259, 3, 1, 1},           {262, 3, 1, 2},       {273, 4, 1, 200},
                             {277, 3, 1, 3},           {278, 4, 1, height},  {279, 4, 1, stripBytes}};
    // Values are written low byte first, to match the "II" byte order.
    const auto put16 = [&](uint16_t v) { f.insert(f.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    const auto put32 = [&](uint32_t v) { f.insert(f.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); };
    put16(static_cast<uint16_t>(std::size(entries)));
    for (const Entry& e : entries) {
        put16(e.tag), put16(e.type), put32(e.count);
        // A SHORT value sits in the first two of the four value bytes, padded with two zero bytes.
        if (e.type == 3)
            put16(static_cast<uint16_t>(e.value)), put16(0);
        else
            put32(e.value);
    }
    // A next-directory offset of 0 ends the page chain.
    put32(0);
    // The directory ends at byte 126 (8 + 2 + 9 * 12 + 4). Padding to 264 bytes puts 64 bytes of
    // pixel data at offset 200, whatever the strip claims.
    f.resize(200 + 64, 0x5A);
    return f;
}

TEST(CLfImageTIF, HostileSizesAreRefused)
{
    // 60000 x 60000 RGB is 10.8 GB of pixels, refused by the memory limit before the strip is
    // read.
    CLfImageTIF huge;
    EXPECT_FALSE(Decode(huge, HandMadeTiff(60000, 60000, 64)));
    EXPECT_STREQ(huge.GetLastError(), "LFIMAGE_MAX_MEMORY exceeded");

    // The strip claims more bytes than the file holds.
    CLfImageTIF shortStrip;
    // 100 x 100 x 3 needs 30000 bytes, but only 64 follow offset 200, so the strip is reported as
    // corrupt.
    EXPECT_FALSE(Decode(shortStrip, HandMadeTiff(100, 100, 30000)));
    EXPECT_STREQ(shortStrip.GetLastError(), "Corrupted TIFF file!");

    // 4 x 5 x 3 = 60 bytes fits in the 64 stored, so this version decodes.
    CLfImageTIF fits;
    EXPECT_TRUE(Decode(fits, HandMadeTiff(4, 5, 60))) << fits.GetLastError();
}

TEST(CLfImageTIF, DeclaredPlanesTheDecoderDoesNotUseCostNothing)
{
    // A small file that declares 300 separate planes of a 1024 x 1024 grey page,
    // each a one-strip megabyte: only the grey and alpha planes may be buffered.
    lftest::TempDir dir;
    const std::string path = (dir / "planes.tif").string();
    TIFF* out = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    // 300 samples: the grey one plus 299 declared as extras. As separate planes, each is 1024 x
    // 1024 bytes in one strip.
    const uint16_t samples = 300;
    const std::vector<uint16_t> extra(samples - 1, EXTRASAMPLE_UNASSALPHA);
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, 1024u);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, 1024u);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(out, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(extra.size()), extra.data());
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
    // One strip a plane means 300 strips of 1 MiB each, about 300 MiB if every plane were
    // buffered.
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 1024u);
    uint8_t byte = 7;
    // Only strip 0 gets any data, a single raw byte. TIFFClose records the other strips with
    // nothing stored.
    ASSERT_EQ(TIFFWriteRawStrip(out, 0, &byte, 1), 1);
    TIFFClose(out);
    const std::vector<uint8_t> file = lftest::ReadBytes(path);
    ASSERT_LT(file.size(), 10000u);

    // Peak resident memory is read before and after. The decode may add less than 64 MiB at its
    // peak, far below the 300 MiB that buffering every declared plane would take.
    const long before = PeakResidentKb();
    CLfImageTIF tif;
    EXPECT_FALSE(Decode(tif, file));  // the strips hold no pixels
    EXPECT_STREQ(tif.GetLastError(), "Corrupted TIFF file!");
    EXPECT_LT(PeakResidentKb() - before, 64 * 1024) << "kilobytes more at the peak";
}

// A fax-coded page holds one bilevel sample a pixel whatever sample count it
// declares: it decodes to the same bilevel picture, and its buffers follow the
// sample that is read. Seven rows a strip of 65,535 declared samples would fill a
// buffer of 229 MB; a single strip of them (8 GB) would pass the size gate.
TEST(CLfImageTIF, FaxPagesCostTheirPictureWhateverSampleCountTheyDeclare)
{
    struct Case {
        uint16_t samples;
        uint32_t rowsPerStrip;
        // Fax group 4 by default. tileSide 0 means strips of rowsPerStrip rows, and rowsPerStrip 0
        // goes with tiled cases.
        uint16_t compression = COMPRESSION_CCITTFAX4;
        uint32_t tileSide = 0;  // 256 x 256 tiles when set
    };
    // The strip cases range from one sample to 65,535, with seven rows a strip or the whole page
    // in one strip. The tiled cases cover both fax coders.
    const Case cases[] = {
        {1, 7},
        {2, 7},
        {1281, 7},
        {65535, 7},
        {65535, lftest::kFaxHeight},
        {1, 0, COMPRESSION_CCITTFAX3, 256},
        // Tiles are decoded into a buffer made for the one sample read.
        {2, 0, COMPRESSION_CCITTFAX4, 256},
        {3, 0, COMPRESSION_CCITTFAX4, 256},
        {16, 0, COMPRESSION_CCITTFAX3, 256},
        {65535, 0, COMPRESSION_CCITTFAX4, 256},
        {65535, 0, COMPRESSION_CCITTFAX3, 256},
    };
    for (const Case& c : cases) {
        // The builder keeps the file small, under 16,000 bytes, whatever sample count it declares.
        const std::vector<uint8_t> file = lftest::FaxPageDeclaring(c.samples, c.rowsPerStrip, c.compression, c.tileSide);
        ASSERT_FALSE(file.empty());
        EXPECT_LT(file.size(), 16000u);
        CLfImageTIF tif;
        ASSERT_TRUE(Decode(tif, file)) << c.samples << " samples, " << c.rowsPerStrip << " rows a strip, tiles of "
                                       << c.tileSide << ": " << tif.GetLastError();
        ASSERT_EQ(tif.GetWidth(), int64_t(lftest::kFaxWidth));
        ASSERT_EQ(tif.GetHeight(), int64_t(lftest::kFaxHeight));
        EXPECT_EQ(tif.GetBpp(), 1u);
        EXPECT_EQ(tif.alpha, nullptr) << c.samples;
        size_t wrong = 0;
        for (uint32_t y = 0; y < lftest::kFaxHeight; ++y)
            for (uint32_t x = 0; x < lftest::kFaxWidth; ++x) {
                const uint8_t want = lftest::FaxInk(x, y) ? 0 : 255;
                // GetPixelColor counts rows from the bottom, so the top-down row y is read at
                // kFaxHeight - 1 - y. Ink must be black and paper white.
                wrong += tif.GetPixelColor(x, lftest::kFaxHeight - 1 - y).rgbRed != want;
            }
        EXPECT_EQ(wrong, 0u) << c.samples << " samples, " << c.rowsPerStrip << " rows a strip, tiles of " << c.tileSide;
    }
}

// A bilevel page of another compression that declares more samples than its
// photometric interpretation and extra samples hold is refused before any buffer
// is sized for them (a 65,535-sample row of this page is 250 MB); its twin that
// declares one sample decodes, and so does one undeclared extra sample's worth.
TEST(CLfImageTIF, SampleCountsBeyondThePhotometricAreRefusedBeforeAnyBuffer)
{
    // Four non-fax coders, each in strips and in 256 x 256 tiles.
    for (const uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS})
        for (const uint32_t tileSide : {0u, 256u}) {
            const std::string what = "compression " + std::to_string(compression) + ", tiles of " + std::to_string(tileSide);
            CLfImageTIF twin;
            ASSERT_TRUE(Decode(twin, lftest::FaxPageDeclaring(1, 7, compression, tileSide))) << what << ": "
                                                                                             << twin.GetLastError();
            // The one-sample twin decodes, showing ink at (150, 100) and paper at (150, 10) from
            // the top. This shows the refusals below come from the sample count alone.
            EXPECT_EQ(twin.GetPixelColor(150, lftest::kFaxHeight - 1 - 100).rgbRed, 0) << what;
            EXPECT_EQ(twin.GetPixelColor(150, lftest::kFaxHeight - 1 - 10).rgbRed, 255) << what;

            for (const uint16_t samples : {uint16_t{3}, uint16_t{16}, uint16_t{65535}}) {
                const std::vector<uint8_t> file = lftest::FaxPageDeclaring(samples, 7, compression, tileSide);
                ASSERT_FALSE(file.empty());
                const long before = PeakResidentKb();
                CLfImageTIF tif;
                EXPECT_FALSE(Decode(tif, file)) << what << ", " << samples << " samples";
                // The message names the declared count, the photometric's own sample count (1 for
                // MinIsWhite grey) and the extras declared.
                EXPECT_EQ(std::string(tif.GetLastError()),
                          std::to_string(samples) +
                              " samples a pixel where photometric interpretation 0 holds 1 and 0 extra: not a valid page")
                    << what;
                // The refusal has to come before buffers are sized, so memory may grow by less
                // than 16 MiB at the peak.
                EXPECT_LT(PeakResidentKb() - before, 16 * 1024) << what << ", " << samples << " samples: kilobytes more";
            }
        }

    // Fewer samples than the photometric needs: an RGB page of one sample.
    PageLayout rgbOfOne;
    // An RGB page needs 3 samples but this one has the default single sample. It is refused with
    // the same kind of message, here 1 against 3.
    rgbOfOne.photometric = PHOTOMETRIC_RGB;
    CLfImageTIF tif;
    EXPECT_FALSE(Decode(tif, WritePage(rgbOfOne, [](uint32_t, uint32_t, uint16_t) { return 9u; })));
    EXPECT_STREQ(tif.GetLastError(), "1 samples a pixel where photometric interpretation 2 holds 3 and 0 extra: not a valid page");
}

// A page of 65,535 samples with an ExtraSamples entry of one value, of none, or an
// honest 65,534: libtiff reports every sample past the grey one as an extra once the
// entry is there, so the count is judged from the entry itself, and honest extras by
// the bytes each strip or tile stores. Refused before any buffer is sized (a strip of
// seven such rows is 229 MB); fax pages still read the one sample they hold.
TEST(CLfImageTIF, ExtraSamplesEntriesDoNotExcuseDeclaredSamples)
{
    // Each combination of coder, strips or 256-pixel tiles, and ExtraSamples entry count of 0, 1
    // or 65534 is tried on a page that declares 65,535 samples.
    for (const uint16_t compression :
         {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS, COMPRESSION_CCITTFAX4})
        for (const uint32_t tileSide : {0u, 256u})
            for (const int32_t entry : {0, 1, 65534}) {
                const std::string what = "compression " + std::to_string(compression) + ", tiles of " +
                                         std::to_string(tileSide) + ", entry of " + std::to_string(entry);
                // The last argument is the number of values in the page's ExtraSamples entry.
                const std::vector<uint8_t> file = lftest::FaxPageDeclaring(65535, 7, compression, tileSide, entry);
                ASSERT_FALSE(file.empty()) << what;
                const long before = PeakResidentKb();
                CLfImageTIF tif;
                const bool decoded = Decode(tif, file);
                EXPECT_LT(PeakResidentKb() - before, 16 * 1024) << what << ": kilobytes more";
                // Fax pages hold one bilevel sample whatever they declare, so they decode and show
                // the same ink and paper as their twins.
                if (compression == COMPRESSION_CCITTFAX4) {
                    ASSERT_TRUE(decoded) << what << ": " << tif.GetLastError();
                    EXPECT_EQ(tif.GetPixelColor(150, lftest::kFaxHeight - 1 - 100).rgbRed, 0) << what;
                    EXPECT_EQ(tif.GetPixelColor(150, lftest::kFaxHeight - 1 - 10).rgbRed, 255) << what;
                    continue;
                }
                EXPECT_FALSE(decoded) << what;
                const std::string error = tif.GetLastError();
                // Entries short of 65534 cannot account for the samples and are refused by count,
                // with the entry's own length in the message.
                if (entry < 65534) {
                    EXPECT_EQ(error, "65535 samples a pixel where photometric interpretation 0 holds 1 and " +
                                         std::to_string(entry) + " extra: not a valid page")
                        << what;
                } else {
                    // An honest entry passes the count check but is then refused by size: the
                    // message starts with what the samples need and names strip or tile 0 and what
                    // the file stores for it.
                    EXPECT_EQ(error.rfind(std::string("65535 samples a pixel need ") , 0), 0u) << what << ": " << error;
                    EXPECT_NE(error.find(tileSide ? " for tile 0 where the file stores " : " for strip 0 where the file stores "),
                              std::string::npos)
                        << what << ": " << error;
                }
            }

    // Honest extra samples decode: grey, alpha and one unspecified sample, in strips
    // and tiles, stored plainly and compressed.
    for (const uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW})
        for (const uint32_t tileSide : {0u, 16u}) {
            // A 20 x 18 page of grey, alpha and one unspecified sample. Tiles of 16 leave partial
            // tiles on the right and bottom edges.
            PageLayout layout;
            layout.width = 20, layout.height = 18, layout.samples = 3, layout.compression = compression;
            layout.extra = {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED};
            layout.tileWidth = layout.tileLength = tileSide;
            CLfImageTIF tif;
            ASSERT_TRUE(Decode(tif, WritePage(layout, [](uint32_t x, uint32_t y, uint16_t s) {
                                   return s == 0 ? x * 10 + y : s == 1 ? 200 - y : 77;
                               })))
                << compression << ", tiles of " << tileSide << ": " << tif.GetLastError();
            ASSERT_NE(tif.alpha, nullptr);
            // At (3, 5) from the top, grey is 3 * 10 + 5 = 35 and alpha is 200 - 5 = 195. The
            // alpha plane is indexed bottom-up like the pixels.
            EXPECT_EQ(tif.GetPixelColor(3, 18 - 1 - 5).rgbRed, 35);
            EXPECT_EQ(tif.alpha[size_t(18 - 1 - 5) * 20 + 3], 195);
        }
}

// Pages of red, green, blue, alpha and one more sample whose blank areas ZSTD and
// LZMA store at far more than 4,096:1 (a blank 256 x 256 tile of them in 26 bytes)
// are valid: they decode to their pictures, as ImageMagick shows them. ImageMagick
// refuses a whole page stored that tightly, so the single strips are checked
// against the picture alone.
TEST(CLfImageTIF, BlankAreasOfExtraSamplesDecodeInEveryCompression)
{
    // A picture in the top left corner (`box` pixels wide), the rest blank; the fifth
    // sample is a second alpha or a mask that the picture does not show.
    uint32_t box = 0;
    // Samples are non-zero only inside a box whose corner is (100, 100), box wide and two thirds
    // of box high. Everything else is zero in all five samples, which is what the coders store so
    // tightly.
    const auto sample = [&box](uint32_t x, uint32_t y, uint16_t s) -> uint32_t {
        // With box 300 the picture covers x 100 to 399 and y 100 to 299. With box 6 it covers 6 x
        // 4 pixels.
        if (x < 100 || x >= 100 + box || y < 100 || y >= 100 + box * 2 / 3) return 0;
        switch (s) {
        case 0: return x & 0xFF;
        case 1: return y & 0xFF;
        case 2: return (x * 7 + y * 13) & 0xFF;
        case 3: return 255 - (x & 0x7F);
        default: return 128;
        }
    };
    // The expected RGBA is samples 0 to 3. The fifth sample never shows.
    const auto expected = [&](uint32_t x, uint32_t y) {
        return std::array<uint8_t, 4>{uint8_t(sample(x, y, 0)), uint8_t(sample(x, y, 1)), uint8_t(sample(x, y, 2)),
                                      uint8_t(sample(x, y, 3))};
    };
    struct Case {
        const char* name;
        uint16_t compression;
        uint16_t fifth;  // what the fifth sample is
        uint32_t width, height;
        uint32_t tileSide;
        uint32_t rowsPerStrip;
        uint32_t box;
        bool magick;  // ImageMagick reads the page
    };
    // LZMA needs blank strips of megabytes to pass 4,096:1, ZSTD a tile.
    const Case cases[] = {
        {"ZSTD tiles, two alphas", COMPRESSION_ZSTD, EXTRASAMPLE_UNASSALPHA, 1024, 512, 256, 0, 300, true},
        {"LZMA strips of 512 rows, alpha and mask", COMPRESSION_LZMA, EXTRASAMPLE_UNSPECIFIED, 1024, 1024, 0, 512, 300,
         true},
        {"ZSTD in one strip, alpha and mask", COMPRESSION_ZSTD, EXTRASAMPLE_UNSPECIFIED, 512, 512, 0, 512, 6, false},
        {"LZMA in one strip, alpha and mask", COMPRESSION_LZMA, EXTRASAMPLE_UNSPECIFIED, 1024, 512, 0, 512, 6, false},
    };
    // box is captured by reference, so it is set for the case before WritePage, and sample and
    // expected both see the same value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Skipped coders would make the test pass without decoding anything, so the build must
        // include ZSTD and LZMA in libtiff.
        ASSERT_TRUE(TIFFIsCODECConfigured(c.compression));
        PageLayout layout;
        layout.width = c.width, layout.height = c.height;
        layout.samples = 5, layout.photometric = PHOTOMETRIC_RGB, layout.compression = c.compression;
        layout.extra = {EXTRASAMPLE_UNASSALPHA, c.fifth};
        layout.tileWidth = layout.tileLength = c.tileSide;
        layout.rowsPerStrip = c.rowsPerStrip;
        box = c.box;
        const std::vector<uint8_t> file = WritePage(layout, sample);
        CLfImageTIF tif;
        const bool decoded = Decode(tif, file);
        EXPECT_TRUE(decoded) << tif.GetLastError();
        if (!decoded) continue;
        EXPECT_EQ(tif.GetBpp(), 24u);
        ASSERT_NE(tif.alpha, nullptr);
        const std::vector<uint8_t> got = Rgba(tif);
        EXPECT_EQ(CountDiffs(got, Picture(c.width, c.height, expected), 0), 0u);
        // Only the paged layouts go through ImageMagick, which refuses the single-strip pages
        // stored this tightly.
        if (c.magick) {
            lftest::TempDir dir;
            lftest::WriteBytes(dir / "page.tif", file);
            const std::vector<uint8_t> magick = MagickPageRgba(dir / "page.tif");
            ASSERT_EQ(magick.size(), got.size()) << "ImageMagick reads the page";
            EXPECT_EQ(CountDiffs(got, magick, 0), 0u);
        }
    }
}

// Ink pages with an alpha sample keep it as red, green and blue pages do, whatever
// the sample's declared kind, in every layout; premultiplied inks are divided by the
// alpha first. Plain ink pages stay opaque.
TEST(CLfImageTIF, InkPagesKeepTheirAlpha)
{
    // Five samples: C, M and Y follow x and y, K is 30x + 10, and sample 4 (and a sixth, if any)
    // is the alpha 40y + 20 + x. On a 6 x 5 page, every value fits in a byte.
    const auto ink = [](uint32_t x, uint32_t y, uint16_t s) -> uint32_t {
        switch (s) {
        case 0: return x * 40;
        case 1: return y * 60;
        case 2: return (x * y * 13) & 0xFF;
        case 3: return 30 * x + 10;
        default: return 40 * y + 20 + x;
        }
    };
    // Ink to light as the library's own reader and ImageMagick turn it (within 1).
    const auto light = [](unsigned c, unsigned k) { return uint8_t((255 - k) * (255 - c) / 255); };
    // Light is (255 - K) * (255 - ink) / 255. For example at (1, 1) cyan is 40 and K is 40, so red
    // is 215 * 215 / 255 = 181.
    const auto expected = [&](uint32_t x, uint32_t y, bool alpha) {
        const unsigned k = ink(x, y, 3);
        return std::array<uint8_t, 4>{light(ink(x, y, 0), k), light(ink(x, y, 1), k), light(ink(x, y, 2), k),
                                      uint8_t(alpha ? ink(x, y, 4) : 255)};
    };
    struct Case {
        const char* name;
        uint16_t samples;
        uint16_t bits;
        std::vector<uint16_t> extra;
        uint16_t planar = PLANARCONFIG_CONTIG;
        uint32_t tileSide = 0;
    };
    const Case cases[] = {
        {"unassociated alpha", 5, 8, {EXTRASAMPLE_UNASSALPHA}},
        {"alpha of unspecified kind", 5, 8, {EXTRASAMPLE_UNSPECIFIED}},
        {"16 bits", 5, 16, {EXTRASAMPLE_UNASSALPHA}},
        {"planes", 5, 8, {EXTRASAMPLE_UNASSALPHA}, PLANARCONFIG_SEPARATE},
        {"tiles", 5, 8, {EXTRASAMPLE_UNASSALPHA}, PLANARCONFIG_CONTIG, 16},
        {"alpha and a mask", 6, 8, {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED}},
        {"no alpha", 4, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageLayout layout;
        layout.width = 6, layout.height = 5, layout.samples = c.samples, layout.bits = c.bits;
        layout.photometric = PHOTOMETRIC_SEPARATED, layout.extra = c.extra, layout.planar = c.planar;
        layout.tileWidth = layout.tileLength = c.tileSide;
        // Only pages with a fifth sample have alpha. The four-sample page must decode with no
        // alpha plane.
        const bool alpha = c.samples > 4;
        const std::vector<uint8_t> file = WritePage(layout, [&](uint32_t x, uint32_t y, uint16_t s) {
            // At 16 bits each value is multiplied by 257, so its high byte equals the 8-bit value
            // and the same expectations hold.
            return c.bits == 16 ? ink(x, y, s) * 257 : ink(x, y, s);
        });
        CLfImageTIF tif;
        ASSERT_TRUE(Decode(tif, file)) << tif.GetLastError();
        EXPECT_EQ(tif.GetBpp(), 24u);
        EXPECT_EQ(tif.alpha != nullptr, alpha);
        const std::vector<uint8_t> got = Rgba(tif);
        EXPECT_EQ(CountDiffs(got, Picture(6, 5, [&](uint32_t x, uint32_t y) { return expected(x, y, alpha); }), 1), 0u);
        lftest::TempDir dir;
        lftest::WriteBytes(dir / "ink.tif", file);
        EXPECT_EQ(CountDiffs(got, MagickPageRgba(dir / "ink.tif"), 1), 0u);
    }

    // Premultiplied: each ink was multiplied by the alpha, and is divided by it again
    // before it meets the black (a darker picture otherwise, and one unlike the plain
    // page's).
    PageLayout premultiplied;
    premultiplied.width = 6, premultiplied.height = 5, premultiplied.samples = 5;
    premultiplied.photometric = PHOTOMETRIC_SEPARATED, premultiplied.extra = {EXTRASAMPLE_ASSOCALPHA};
    // Each ink is stored as ink * alpha / 255, K included. The alpha itself is stored as is.
    const auto stored = [&](uint32_t x, uint32_t y, uint16_t s) {
        return s == 4 ? ink(x, y, 4) : ink(x, y, s) * ink(x, y, 4) / 255;
    };
    CLfImageTIF tif;
    ASSERT_TRUE(Decode(tif, WritePage(premultiplied, stored))) << tif.GetLastError();
    ASSERT_NE(tif.alpha, nullptr);
    EXPECT_EQ(CountDiffs(Rgba(tif), Picture(6, 5, [&](uint32_t x, uint32_t y) {
                             const unsigned a = stored(x, y, 4);
                             // Each sample is divided by alpha with rounding and clamped at 255,
                             // then passed through the same light formula. At (1, 1) alpha is 61
                             // and stored cyan is 40 * 61 / 255 = 9, which divides back to (2295 +
                             // 30) / 61 = 38.
                             const auto divided = [&](uint16_t s) { return std::min(255u, (stored(x, y, s) * 255 + a / 2) / a); };
                             return std::array<uint8_t, 4>{light(divided(0), divided(3)), light(divided(1), divided(3)),
                                                           light(divided(2), divided(3)), uint8_t(a)};
                         }),
                         0),
              0u);
}

// Signed samples (SampleFormat 2) count up from their most negative value: a signed
// page shows as its unsigned twin whose every sample is 2^(bits-1) higher does,
// for every depth, with alpha, in strips, tiles and planes (an elevation raster's
// no-data corner of -32,768 is black, its land near 0 mid-grey).
TEST(CLfImageTIF, SignedSamplesShowAsTheirUnsignedTwins)
{
    // Samples follow 37x + 11y + 101s, spread over the depth by levels / 64 (at least 1) and
    // wrapped into range. 4 bits uses steps of 1, 8 bits steps of 4, and 16 bits steps of 1024.
    const auto ramp = [](uint32_t bits) {
        return [bits](uint32_t x, uint32_t y, uint16_t s) -> uint32_t {
            const uint64_t levels = uint64_t{1} << bits;
            return uint32_t((uint64_t(x) * 37 + y * 11 + s * 101) * (levels / 64 ? levels / 64 : 1) % levels);
        };
    };
    struct Case {
        const char* name;
        PageLayout layout;
    };
    PageLayout grey16;
    grey16.bits = 16, grey16.width = 40, grey16.height = 9;
    PageLayout grey16Tiles = grey16;
    grey16Tiles.tileWidth = grey16Tiles.tileLength = 16;
    PageLayout grey8 = grey16;
    grey8.bits = 8;
    PageLayout grey4 = grey16;
    grey4.bits = 4;
    PageLayout grey32 = grey16;
    grey32.bits = 32;
    PageLayout greyAlpha8 = grey8;
    greyAlpha8.samples = 2, greyAlpha8.extra = {EXTRASAMPLE_UNASSALPHA};
    PageLayout rgb8 = grey8;
    rgb8.samples = 3, rgb8.photometric = PHOTOMETRIC_RGB;
    PageLayout rgba16Planes = grey16;
    rgba16Planes.samples = 4, rgba16Planes.photometric = PHOTOMETRIC_RGB, rgba16Planes.planar = PLANARCONFIG_SEPARATE;
    rgba16Planes.extra = {EXTRASAMPLE_UNASSALPHA};
    // A mask after the alpha: only the samples looked at are kept of each tile.
    PageLayout greyAlphaMask16 = grey16;
    greyAlphaMask16.samples = 3, greyAlphaMask16.extra = {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED};
    PageLayout greyAlphaMask16Tiles = greyAlphaMask16;
    greyAlphaMask16Tiles.tileWidth = greyAlphaMask16Tiles.tileLength = 16;
    const Case cases[] = {{"grey 16", grey16},
                          {"grey 16 in tiles", grey16Tiles},
                          {"grey 8", grey8},
                          {"grey 4", grey4},
                          {"grey 32", grey32},
                          {"grey and alpha 8", greyAlpha8},
                          {"grey, alpha and a mask 16", greyAlphaMask16},
                          {"grey, alpha and a mask 16 in tiles", greyAlphaMask16Tiles},
                          {"RGB 8", rgb8},
                          {"RGBA 16 in planes", rgba16Planes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto unsignedSample = ramp(c.layout.bits);
        // Flipping the top bit turns an unsigned level into the two's complement number 2^(bits-1)
        // lower. At 16 bits, 0 becomes 0x8000 (-32768) and 0xFFFF becomes 0x7FFF (32767).
        const uint32_t signBit = 1u << (c.layout.bits - 1);
        PageLayout signedLayout = c.layout;
        signedLayout.tags = [](TIFF* tif) { TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_INT); };
        CLfImageTIF twin, tif;
        ASSERT_TRUE(Decode(twin, WritePage(c.layout, unsignedSample))) << twin.GetLastError();
        // The same levels stored as two's complement numbers 2^(bits-1) lower.
        ASSERT_TRUE(Decode(tif, WritePage(signedLayout, [&](uint32_t x, uint32_t y, uint16_t s) {
                               // The signed page stores the same levels as the twin, each with its
                               // sign bit flipped, so the two must decode to identical pictures.
                               return unsignedSample(x, y, s) ^ signBit;
                           })))
            << tif.GetLastError();
        EXPECT_EQ(tif.GetBpp(), twin.GetBpp());
        EXPECT_EQ(tif.alpha != nullptr, twin.alpha != nullptr);
        const std::vector<uint8_t> want = Rgba(twin);
        EXPECT_EQ(CountDiffs(Rgba(tif), want, 0), 0u);
        // The twin is its samples scaled to 8 bits: the full range of 4, the high byte
        // of wider ones.
        const unsigned bits = c.layout.bits;
        // 4-bit levels are scaled by 255 / 15 (17 a step). Wider levels keep their high byte, for
        // example v >> 8 at 16 bits and v >> 24 at 32.
        const auto level = [bits](uint32_t v) { return uint8_t(bits == 4 ? v * 255 / 15 : v >> (bits - 8)); };
        const bool rgb = c.layout.photometric == PHOTOMETRIC_RGB;
        // Sample 1 is alpha on grey pages and sample 3 on RGB pages. A grey page of three samples
        // also carries a mask, which must not show.
        const bool alpha = c.layout.samples > (rgb ? 3 : 1);
        EXPECT_EQ(CountDiffs(want, Picture(c.layout.width, c.layout.height, [&](uint32_t x, uint32_t y) {
                                 const auto at = [&](uint16_t s) { return level(unsignedSample(x, y, s)); };
                                 const uint8_t a = alpha ? at(rgb ? 3 : 1) : 255;
                                 return rgb ? std::array<uint8_t, 4>{at(0), at(1), at(2), a} : Grey(at(0), a);
                             }),
                             0),
                  0u);
        // The ramp spans dark and light.
        EXPECT_NE(std::count(want.begin(), want.end(), want[0]), ptrdiff_t(want.size()));
    }

    // -32,768, -1, 0 and 32,767 along a row of a 16-bit page.
    PageLayout levels;
    // One row of four 16-bit signed values, read as the grey levels 0, 127, 128 and 255.
    levels.bits = 16, levels.height = 1;
    levels.tags = [](TIFF* tif) { TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_INT); };
    CLfImageTIF tif;
    ASSERT_TRUE(Decode(tif, WritePage(levels, [](uint32_t x, uint32_t, uint16_t) {
                           // As unsigned twins, -32768, -1, 0 and 32767 become 0x0000, 0x7FFF,
                           // 0x8000 and 0xFFFF. Their high bytes give 0, 127, 128 and 255.
                           const int16_t value[] = {-32768, -1, 0, 32767};
                           return uint32_t(uint16_t(value[x]));
                       })))
        << tif.GetLastError();
    EXPECT_EQ(Rgba(tif), Picture(4, 1, [](uint32_t x, uint32_t) {
                  const uint8_t grey[] = {0, 127, 128, 255};
                  return Grey(grey[x]);
              }));
}

// A page that really stores 65,535 samples a pixel, at its coder's best ratio: a
// few hundred kilobytes of file hold up to half a gigabyte of samples, of which the
// picture shows one in 65,535. What the file stores is a valid page: it decodes
// whole, as its twin of one sample does. A strip of several such rows is read a row
// at a time and a row of tiles keeps only the samples looked at, so that no more
// than a row or a tile of them is held.
TEST(CLfImageTIF, PagesOfManySamplesDecodeWhole)
{
    // The default height of the cases, which the last case overrides with 32.
    constexpr uint32_t height = 128;
    struct Case {
        uint32_t width;
        uint32_t rowsPerStrip;
        uint32_t tileSide;
        uint32_t height = 128;
        long peakKb = 0;  // at most this many kilobytes more at the peak, when set
    };
    // 537 MB of samples in strips, 268 MB in tiles. A row of four 32 x 32 tiles is
    // 210 MB of samples, one tile of them 67 MB.
    for (const Case& c : {Case{64, 1, 0}, Case{64, 4, 0, height, 12 * 1024}, Case{32, 0, 16},
                          Case{100, 0, 32, 32, 100 * 1024}}) {
        const uint32_t width = c.width;
        // A band is a tile's height or a strip's rows. The builder paints each band its own grey,
        // so a band read in the wrong place shows.
        const uint32_t band = c.tileSide ? c.tileSide : c.rowsPerStrip;
        for (const uint16_t compression : {COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS}) {
            const std::string what = "compression " + std::to_string(compression) + ", " + std::to_string(c.rowsPerStrip) +
                                     " rows a strip, tiles of " + std::to_string(c.tileSide) + ", " +
                                     std::to_string(width) + " x " + std::to_string(c.height);
            // The first row from the top that is not its band's grey.
            const auto firstWrongRow = [&](const CLfImageTIF& tif) {
                // Returns the first row, from the top, whose grey differs from its band's, or the
                // height when every row is right.
                for (uint32_t y = 0; y < c.height; ++y)
                    for (uint32_t x = 0; x < width; ++x)
                        if (tif.GetPixelColor(x, c.height - 1 - y).rgbRed != lftest::ManySamplesGrey(y / band))
                            return int64_t(y);
                return int64_t(c.height);
            };
            CLfImageTIF twin;
            ASSERT_TRUE(Decode(twin, lftest::ManySamplesPage(compression, width, c.height, 1, band, c.tileSide))) << what;
            EXPECT_EQ(firstWrongRow(twin), int64_t(c.height)) << what;

            // The same page with 65,535 samples a pixel. The builder keeps the file to a few
            // hundred kilobytes through the coder's ratio.
            const std::vector<uint8_t> file = lftest::ManySamplesPage(compression, width, c.height, 65535, band, c.tileSide);
            ASSERT_FALSE(file.empty()) << what;
            const long before = PeakResidentKb();
            CLfImageTIF tif;
            ASSERT_TRUE(Decode(tif, file)) << what << ": " << tif.GetLastError();
            // Only two cases set a peak limit: 12 MiB for strips of four rows, 100 MiB for the row
            // of 32-pixel tiles.
            if (c.peakKb) {
                EXPECT_LT(PeakResidentKb() - before, c.peakKb) << what << ": kilobytes more at the peak";
            }
            ASSERT_EQ(tif.GetWidth(), int64_t(width));
            ASSERT_EQ(tif.GetHeight(), int64_t(c.height));
            EXPECT_EQ(tif.GetBpp(), 8u) << what;
            EXPECT_EQ(firstWrongRow(tif), int64_t(c.height)) << what << ": the page was not read whole";
            // The first extra sample is the alpha; the file stores it as zero.
            ASSERT_NE(tif.alpha, nullptr) << what;
            // The first extra sample is the alpha, and every alpha value must be 0, as stored.
            EXPECT_EQ(std::count(tif.alpha, tif.alpha + size_t(width) * c.height, uint8_t{0}), ptrdiff_t(width) * c.height)
                << what;
        }
    }
}

// A page whose strips all point at the same stored row declares far more than the
// file stores: 4,096 rows of 65,535 samples are 17 GB decoded from 150 KB, though
// each strip alone is a valid deflate row. Refused with the reason before any buffer
// is sized, in every coder with a known ratio and in one without (LERC); its twin of
// one sample, whose work is its picture, decodes.
TEST(CLfImageTIF, PagesDecodingMoreThanTheFileStoresAreRefusedBeforeAnyBuffer)
{
    // 64 x 4096 pixels of 65,535 samples are 17,179,607,040 bytes, the number the refusal message
    // quotes.
    constexpr uint32_t width = 64, height = 4096;
    CLfImageTIF twin;
    ASSERT_TRUE(Decode(twin, lftest::SharedStripsPage(COMPRESSION_ADOBE_DEFLATE, width, height, 1)))
        << twin.GetLastError();
    // The one-sample twin reads the same stored row for every strip, so every pixel comes out grey
    // 90.
    EXPECT_EQ(twin.GetPixelColor(5, 7).rgbRed, 90);
    EXPECT_EQ(twin.GetPixelColor(width - 1, height - 1).rgbRed, 90);

    const std::vector<uint8_t> file = lftest::SharedStripsPage(COMPRESSION_ADOBE_DEFLATE, width, height, 65535);
    ASSERT_LT(file.size(), 200000u);
    const long before = PeakResidentKb();
    CLfImageTIF tif;
    EXPECT_FALSE(Decode(tif, file));
    // The message gives the decoded size and the file's real size, which is under 200,000 bytes.
    EXPECT_EQ(std::string(tif.GetLastError()), "65535 samples a pixel of 64 x 4096 decode 17179607040 bytes where the file "
                                               "stores " + std::to_string(file.size()) + ": not a valid page");
    EXPECT_LT(PeakResidentKb() - before, 16 * 1024) << "kilobytes more at the peak";
    EXPECT_FALSE(tif.IsValid());

    // Without a known ratio, the ceiling of work beyond the picture's allowance: 256 MB
    // and the picture's 524,288 bytes, and 120 MB of LERC.
    CLfImageTIF lerc;
    EXPECT_FALSE(Decode(lerc, lftest::SharedStripsPage(COMPRESSION_LERC, width, height, 65535)));
    // LERC has no known ratio, so the page is judged against a fixed ceiling of work instead:
    // 376,524,288 bytes for this picture.
    EXPECT_STREQ(lerc.GetLastError(), "TIFF page too costly to decode: 65535 samples a pixel of 64 x 4096 decode "
                                      "17179607040 bytes where compression 34887 may decode 376524288 for the picture");
}

// Honest pages of 65,535 samples a pixel, 256 pixels a row and every row stored in a
// strip of its own, within what their coder can make of the file but decoding
// gigabytes (LZMA 1.7 GB from 260 KB, ZSTD 5 GB from 160 KB): each would take seconds
// to a minute. Refused with the reason before any buffer is sized; their twins of one
// sample decode.
TEST(CLfImageTIF, HonestPagesPastTheCeilingOfWorkAreRefusedBeforeAnyBuffer)
{
    struct Case {
        uint16_t compression;
        uint32_t height;
        uint64_t ratio;  // the most the coder makes of a stored byte
        std::function<void(TIFF*)> fast;
        const char* refusal;
    };
    // ratio is the most each coder decodes from a stored byte. fast sets a quick preset, so the
    // twins decode quickly. The messages quote each page's decoded size and its coder's ceiling.
    const Case cases[] = {
        {COMPRESSION_LZMA, 100, 16384, [](TIFF* tif) { TIFFSetField(tif, TIFFTAG_LZMAPRESET, 0); },
         "TIFF page too costly to decode: "
         "65535 samples a pixel of 256 x 100 decode 1677696000 bytes where compression 34925 may decode 1256051200 "
         "for the picture"},
        {COMPRESSION_ZSTD, 300, 32768, [](TIFF* tif) { TIFFSetField(tif, TIFFTAG_ZSTD_LEVEL, 1); },
         "TIFF page too costly to decode: "
         "65535 samples a pixel of 256 x 300 decode 5033088000 bytes where compression 50000 may decode 4256153600 "
         "for the picture"},
    };
    constexpr uint32_t width = 256;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compression);
        CLfImageTIF twin;
        ASSERT_TRUE(Decode(twin, lftest::ManySamplesPage(c.compression, width, c.height, 1, 1, 0, c.fast)))
            << twin.GetLastError();
        EXPECT_EQ(twin.GetPixelColor(7, c.height - 1 - 2).rgbRed, lftest::ManySamplesGrey(2));

        const std::vector<uint8_t> file = lftest::ManySamplesPage(c.compression, width, c.height, 65535, 1, 0, c.fast);
        ASSERT_FALSE(file.empty());
        // Within the coder's ratio of the file: only the ceiling refuses it.
        ASSERT_LE(uint64_t(width) * 65535 * c.height / c.ratio, file.size());
        const long before = PeakResidentKb();
        CLfImageTIF tif;
        EXPECT_FALSE(Decode(tif, file));
        EXPECT_STREQ(tif.GetLastError(), c.refusal);
        EXPECT_LT(PeakResidentKb() - before, 16 * 1024) << "kilobytes more at the peak";
        EXPECT_FALSE(tif.IsValid());
    }
}

// A many-band raster in a coder of no known ratio (LERC; 1024 x 1024 of 272 bands,
// 285 MB of samples, 27 MB past the picture's allowance) is read whole, and equals
// its deflate twin.
TEST(CLfImageTIF, ManyBandPagesWithoutAKnownRatioDecodeWhole)
{
    // 1024 x 1024 pixels of 272 bands in bands of 64 rows, 16 bands from top to bottom. The
    // deflate twin is the reference picture.
    constexpr uint32_t width = 1024, height = 1024, band = 64, bands = 272;
    CLfImageTIF twin;
    ASSERT_TRUE(Decode(twin, lftest::ManySamplesPage(COMPRESSION_ADOBE_DEFLATE, width, height, bands, band)))
        << twin.GetLastError();
    const std::vector<uint8_t> expected = Rgba(twin);
    // Every 32 rows, the last column must show its band's grey. This checks the reference before
    // LERC is compared with it.
    for (uint32_t y = 0; y < height; y += band / 2)
        ASSERT_EQ(twin.GetPixelColor(width - 1, height - 1 - y).rgbRed, lftest::ManySamplesGrey(y / band)) << y;

    const std::vector<uint8_t> file = lftest::ManySamplesPage(COMPRESSION_LERC, width, height, bands, band);
    ASSERT_FALSE(file.empty());
    CLfImageTIF tif;
    ASSERT_TRUE(Decode(tif, file)) << tif.GetLastError();
    EXPECT_EQ(tif.GetBpp(), 8u);
    EXPECT_EQ(CountDiffs(Rgba(tif), expected, 0), 0u);
}

TEST(CLfImageTIF, EscapeCancelsTheDecode)
{
    CLfImageTIF tif;
    // escape set before the decode makes the codec stop and report "Cancelled" even on an
    // uncompressed corpus file.
    tif.info.escape = 1;
    EXPECT_FALSE(Decode(tif, lftest::ReadBytes(CorpusTiff("rgb_none.tif"))));
    EXPECT_STREQ(tif.GetLastError(), "Cancelled");
}

// --- The stream adapter -----------------------------------------------------------------

TEST(CLfImageTIF, StreamAdapterReportsFailedSeeksAndKeepsTheStreamOpen)
{
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    CLfMemoryStream stream(bytes, 6);
    // Seeking to 4 from the start returns the new offset.
    EXPECT_EQ(TiffStreamSeek(&stream, 4, SEEK_SET), 4u);
    // A relative seek to before the start returns the all-ones offset and leaves the position at
    // 4.
    EXPECT_EQ(TiffStreamSeek(&stream, static_cast<toff_t>(-10), SEEK_CUR), static_cast<toff_t>(-1));
    EXPECT_EQ(stream.Tell(), 4);
    // A seek to the end returns the size, 6, which the size callback also reports.
    EXPECT_EQ(TiffStreamSeek(&stream, 0, SEEK_END), 6u);
    EXPECT_EQ(TiffStreamSize(&stream), 6u);
    uint8_t got[4] = {};
    EXPECT_EQ(TiffStreamSeek(&stream, 1, SEEK_SET), 1u);
    // A read from offset 1 fills four bytes starting with the second byte, 2, and leaves the
    // position at 5.
    EXPECT_EQ(TiffStreamRead(&stream, got, 4), 4);
    EXPECT_EQ(got[0], 2);
    // Closing through the adapter returns 0 but does not close the stream: the next byte, 6, can
    // still be read.
    EXPECT_EQ(TiffStreamClose(&stream), 0);
    EXPECT_EQ(stream.GetC(), 6);  // still open
}

TEST(CLfImageTIF, TileToStripCopiesWithSkips)
{
    const uint8_t tile[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t band[12] = {};
    // With these arguments, two rows of three bytes are copied, the destination moving 6 bytes a
    // row and the source 4. Tile bytes 4 and 8 are skipped, and the band's other bytes stay zero.
    CLfImageTIF::TileToStrip(band + 1, tile, 2, 3, 6, 4);
    EXPECT_EQ(std::vector<uint8_t>(band, band + 12), (std::vector<uint8_t>{0, 1, 2, 3, 0, 0, 0, 5, 6, 7, 0, 0}));
}

// --- Encoding ---------------------------------------------------------------------------

void MakePalette(CLfImage& img, int32_t w, int32_t h, uint32_t bpp, bool grey)
{
    // Creates a w x h paletted image. Index (3x + y) mod n is set at each pixel, so every entry is
    // used on wide enough images.
    ASSERT_TRUE(img.Create(w, h, bpp, 0));
    const uint32_t n = img.GetNumColors();
    for (uint32_t i = 0; i < n; ++i) {
        // Entries are spaced 255 / (n - 1) apart: 255 for 1 bit, 17 for 4 bits, 1 for 8 bits. Grey
        // palettes thus run from black to white.
        const auto v = static_cast<uint8_t>(i * (255 / (n - 1)));
        if (grey)
            img.SetPaletteColor(static_cast<uint8_t>(i), v, v, v);
        else
            img.SetPaletteColor(static_cast<uint8_t>(i), v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(i * 37));
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) img.SetPixelIndex(x, y, static_cast<uint8_t>((x * 3 + y) % n));
}

// A 1-bit picture in two colours that are not black and white.
void MakeTwoColours(CLfImage& img, int32_t w, int32_t h)
{
    // Two entries of colour (200, 30, 0) and (0, 90, 160), neither black nor white. The pixels
    // keep the checker of MakePalette.
    MakePalette(img, w, h, 1, true);
    img.SetPaletteColor(0, 200, 30, 0);
    img.SetPaletteColor(1, 0, 90, 160);
}

void MakeRgb(CLfImage& img, int32_t w, int32_t h)
{
    ASSERT_TRUE(img.Create(w, h, 24, 0));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // GetBits gives the row's bytes, three a pixel. The three channels follow 7x, 5y and x
            // + y, each folded into a byte.
            uint8_t* p = img.GetBits(static_cast<uint32_t>(y)) + 3 * x;
            p[0] = static_cast<uint8_t>(x * 7), p[1] = static_cast<uint8_t>(y * 5), p[2] = static_cast<uint8_t>(x + y);
        }
}

void AddAlpha(CLfImage& img)
{
    // Each alpha value is 11x + y, cut to a byte, so alpha varies across both axes.
    ASSERT_TRUE(img.AlphaCreate());
    for (int32_t y = 0; y < img.GetHeight(); ++y)
        for (int32_t x = 0; x < img.GetWidth(); ++x) img.AlphaSet(x, y, static_cast<uint8_t>(x * 11 + y));
}

struct TagView {
    // The tags of the first directory of an encoded file, read straight from libtiff without the
    // codec.
    uint16_t compression = 0, photometric = 0, samples = 0, bits = 0, predictor = 0, unit = 0;
    uint16_t extraCount = 0, extraType = 0;
    bool colorMap = false;
    float xRes = 0, yRes = 0;
    std::vector<uint8_t> firstStrip;
};

TagView ReadTags(const std::vector<uint8_t>& bytes)
{
    TagView v;
    CLfMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
    TIFF* tif = TiffOpenStream(&stream, "r");
    EXPECT_NE(tif, nullptr);
    if (!tif) return v;
    // The defaulted reads fill in libtiff's defaults for tags the writer left out. Photometric and
    // the resolutions stay 0 when absent.
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &v.compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &v.photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &v.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &v.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &v.predictor);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &v.unit);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &v.xRes);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &v.yRes);
    uint16_t* extra = nullptr;
    // Only the first extra sample's kind is kept. Every encoder page tested here writes at most
    // one.
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &v.extraCount, &extra) && v.extraCount) v.extraType = extra[0];
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    v.colorMap = TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) != 0;
    // Strip 0 is decoded to its full size, so a test can compare stored bits with the image's
    // buffer.
    v.firstStrip.resize(static_cast<size_t>(TIFFStripSize(tif)));
    TIFFReadEncodedStrip(tif, 0, v.firstStrip.data(), static_cast<tmsize_t>(v.firstStrip.size()));
    TIFFClose(tif);
    return v;
}

// A page loaded and saved again keeps its resolution: the save writes the dots per
// inch the load read, and loading the saved page gives them back.
TEST(CLfImageTIF, ResolutionSurvivesALoadAndSave)
{
    struct Case {
        uint16_t unit;
        float x, y;
        float written;  // the X resolution a save writes, in dots per inch
    };
    // Each case is read and saved again. 89.99 dpi is written as 90. 35.43 a centimetre is 89.99
    // dpi, also written as 90. 299.6 is written as 300.
    const Case cases[] = {{RESUNIT_INCH, 89.99f, 3.76f, 90.f},
                          {RESUNIT_CENTIMETER, 35.43f, 47.24f, 90.f},
                          {RESUNIT_INCH, 299.6f, 300.4f, 300.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " per unit " + std::to_string(c.unit));
        PageLayout layout;
        layout.tags = [&c](TIFF* t) {
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, c.unit);
            TIFFSetField(t, TIFFTAG_XRESOLUTION, c.x);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, c.y);
        };
        CLfImageTIF loaded;
        ASSERT_TRUE(Decode(loaded, WritePage(layout, [](uint32_t x, uint32_t, uint16_t) { return x * 50u; })));
        const std::vector<uint8_t> saved = EncodeToBytes(loaded);
        const TagView tags = ReadTags(saved);
        // Whatever unit the source page used, the save writes inches.
        EXPECT_EQ(tags.unit, RESUNIT_INCH);
        EXPECT_FLOAT_EQ(tags.xRes, c.written);
        CLfImageTIF again;
        ASSERT_TRUE(Decode(again, saved));
        EXPECT_EQ(again.info.xDpi, loaded.info.xDpi);
        EXPECT_EQ(again.info.yDpi, loaded.info.yDpi);
    }
}

TEST(CLfImageTIF, LosslessRoundTripsAreExactAndLeaveTheCallerUnchanged)
{
    struct Maker {
        const char* name;
        void (*make)(CLfImage&);
    };
    const Maker makers[] = {
        {"1-bit, entry 0 black", [](CLfImage& i) { MakePalette(i, 37, 9, 1, true); }},
        {"1-bit, entry 0 white",
         [](CLfImage& i) {
             MakePalette(i, 37, 9, 1, true);
             i.SetPaletteColor(0, 255, 255, 255);
             i.SetPaletteColor(1, 0, 0, 0);
         }},
        {"1-bit, two colours", [](CLfImage& i) { MakeTwoColours(i, 37, 9); }},
        {"4-bit grey", [](CLfImage& i) { MakePalette(i, 21, 8, 4, true); }},
        {"4-bit palette", [](CLfImage& i) { MakePalette(i, 21, 8, 4, false); }},
        {"8-bit grey", [](CLfImage& i) { MakePalette(i, 23, 11, 8, true); }},
        {"8-bit palette", [](CLfImage& i) { MakePalette(i, 23, 11, 8, false); }},
        {"24-bit", [](CLfImage& i) { MakeRgb(i, 19, 13); }},
        {"24-bit with alpha",
         [](CLfImage& i) {
             MakeRgb(i, 19, 13);
             AddAlpha(i);
         }},
        {"8-bit grey with alpha",
         [](CLfImage& i) {
             MakePalette(i, 23, 11, 8, true);
             AddAlpha(i);
         }},
        {"8-bit palette with alpha",
         [](CLfImage& i) {
             MakePalette(i, 23, 11, 8, false);
             AddAlpha(i);
         }},
        {"4-bit palette with alpha",
         [](CLfImage& i) {
             MakePalette(i, 21, 8, 4, false);
             AddAlpha(i);
         }},
    };
    const uint32_t codecs[] = {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_PACKBITS, COMPRESSION_ADOBE_DEFLATE};
    for (const Maker& m : makers) {
        for (uint32_t codec : codecs) {
            SCOPED_TRACE(std::string(m.name) + ", compression " + std::to_string(codec));
            CLfImageTIF src;
            m.make(src);
            src.info.codecOption = codec;
            // The snapshot records the image's pixels, palette and alpha before encoding.
            // ExpectUnchanged then checks that the encoder did not change the caller's image, for
            // example by inverting 1-bit rows or remapping the palette.
            const lftest::ImageSnapshot before = lftest::Snap(src);
            bool ok = false;
            const std::vector<uint8_t> bytes = EncodeToBytes(src, &ok);
            ASSERT_TRUE(ok) << src.GetLastError();
            lftest::ExpectUnchanged(before, src);
            CLfImageTIF back;
            ASSERT_TRUE(Decode(back, bytes)) << back.GetLastError();
            // After a lossless save, colours and alpha must come back exactly, whatever depth or
            // palette the encoder chose to store.
            EXPECT_EQ(Rgba(back), Rgba(src));
            EXPECT_EQ(back.alpha != nullptr, src.alpha != nullptr);
        }
    }
}

TEST(CLfImageTIF, DefaultCompressionFollowsTheDepth)
{
    struct Case {
        const char* name;
        void (*make)(CLfImage&);
        uint16_t compression;
        int tolerance;
    };
    // With codecOption unset, 1-bit pages are saved as group 4 fax, 4-bit uncompressed, 8-bit with
    // PackBits and 24-bit as JPEG. JPEG at quality 95 is allowed 8 levels of difference, and 12
    // with alpha.
    const Case cases[] = {
        {"1-bit", [](CLfImage& i) { MakePalette(i, 40, 10, 1, true); }, COMPRESSION_CCITTFAX4, 0},
        {"1-bit, two colours", [](CLfImage& i) { MakeTwoColours(i, 40, 10); }, COMPRESSION_CCITTFAX4, 0},
        {"4-bit", [](CLfImage& i) { MakePalette(i, 40, 10, 4, false); }, COMPRESSION_NONE, 0},
        {"8-bit", [](CLfImage& i) { MakePalette(i, 40, 10, 8, false); }, COMPRESSION_PACKBITS, 0},
        {"24-bit", [](CLfImage& i) { MakeRgb(i, 40, 24); }, COMPRESSION_JPEG, 8},
        {"24-bit with alpha",
         [](CLfImage& i) {
             MakeRgb(i, 40, 24);
             AddAlpha(i);
         },
         COMPRESSION_JPEG, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLfImageTIF src;
        c.make(src);
        // Quality 95 keeps JPEG's loss within the tolerances above.
        src.info.quality = 95;
        const std::vector<uint8_t> bytes = EncodeToBytes(src);
        EXPECT_EQ(ReadTags(bytes).compression, c.compression);
        CLfImageTIF back;
        ASSERT_TRUE(Decode(back, bytes)) << back.GetLastError();
        EXPECT_EQ(CountDiffs(Rgba(back), Rgba(src), c.tolerance), 0u);
    }
}

TEST(CLfImageTIF, TagsDescribeTheWrittenPage)
{
    CLfImageTIF grey;
    MakePalette(grey, 8, 4, 8, true);
    grey.info.codecOption = COMPRESSION_LZW;
    grey.SetXDPI(300);
    grey.SetYDPI(72);
    TagView g = ReadTags(EncodeToBytes(grey));
    EXPECT_EQ(g.photometric, PHOTOMETRIC_MINISBLACK);
    EXPECT_FALSE(g.colorMap);
    // LZW on 8-bit grey gets the horizontal predictor. The grey palette is written as MinIsBlack
    // samples with no colour map.
    EXPECT_EQ(g.predictor, PREDICTOR_HORIZONTAL);
    EXPECT_EQ(g.unit, RESUNIT_INCH);
    EXPECT_EQ(g.xRes, 300.f);
    EXPECT_EQ(g.yRes, 72.f);

    CLfImageTIF pal;
    MakePalette(pal, 8, 4, 8, false);
    TagView p = ReadTags(EncodeToBytes(pal));
    EXPECT_EQ(p.photometric, PHOTOMETRIC_PALETTE);
    EXPECT_TRUE(p.colorMap);

    // 1 bit with entry 0 black: white is zero in the file, so the bits are inverted there.
    CLfImageTIF bits;
    MakePalette(bits, 8, 1, 1, true);
    bits.info.codecOption = COMPRESSION_LZW;  // LZW on 1 bit needs no predictor
    // The first byte of the image's row 0 holds the top 8 pixels, since the image is one row high.
    const uint8_t stored = bits.GetBits(0)[0];
    TagView b = ReadTags(EncodeToBytes(bits));
    EXPECT_EQ(b.photometric, PHOTOMETRIC_MINISWHITE);
    EXPECT_EQ(b.predictor, PREDICTOR_NONE);
    ASSERT_FALSE(b.firstStrip.empty());
    // The encoder stores the page as MinIsWhite, so the stored byte must be the complement of the
    // image's own byte.
    EXPECT_EQ(b.firstStrip[0], static_cast<uint8_t>(~stored));

    // Two colours other than black and white keep them in a colour map.
    CLfImageTIF colours;
    MakeTwoColours(colours, 8, 1);
    TagView c = ReadTags(EncodeToBytes(colours));
    EXPECT_EQ(c.photometric, PHOTOMETRIC_PALETTE);
    EXPECT_EQ(c.bits, 1);
    EXPECT_TRUE(c.colorMap);

    CLfImageTIF rgba;
    MakeRgb(rgba, 5, 5);
    AddAlpha(rgba);
    TagView a = ReadTags(EncodeToBytes(rgba));
    EXPECT_EQ(a.samples, 4);
    EXPECT_EQ(a.bits, 8);
    EXPECT_EQ(a.extraCount, 1);
    EXPECT_EQ(a.extraType, EXTRASAMPLE_UNASSALPHA);

    CLfImageTIF greyAlpha;
    MakePalette(greyAlpha, 5, 5, 8, true);
    AddAlpha(greyAlpha);
    TagView ga = ReadTags(EncodeToBytes(greyAlpha));
    EXPECT_EQ(ga.samples, 2);
    EXPECT_EQ(ga.photometric, PHOTOMETRIC_MINISBLACK);
    EXPECT_EQ(ga.extraType, EXTRASAMPLE_UNASSALPHA);
}

TEST(CLfImageTIF, MultipageWritesEveryImageAsAPage)
{
    CLfImageTIF a, b, c;
    // Three pages of different depths and sizes: 1-bit grey, 8-bit palette and 24-bit RGB written
    // with LZW.
    MakePalette(a, 30, 10, 1, true);
    MakePalette(b, 12, 7, 8, false);
    MakeRgb(c, 9, 9);
    c.info.codecOption = COMPRESSION_LZW;
    CLfImage* pages[] = {&a, &b, &c};
    CLfImageTIF writer;
    CLfMemoryStream stream;
    ASSERT_TRUE(writer.Encode(&stream, pages, 3)) << writer.GetLastError();
    const std::vector<uint8_t> bytes = lftest::StreamBytes(stream);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        CLfImageTIF back;
        ASSERT_TRUE(Decode(back, bytes, page)) << back.GetLastError();
        EXPECT_EQ(back.info.frameCount, 3);
        EXPECT_EQ(Rgba(back), Rgba(*pages[page]));
    }
    CLfMemoryStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    TIFF* tif = TiffOpenStream(&in, "r");
    ASSERT_NE(tif, nullptr);
    // Directory 1 is the second page. Its name is 1-based ("Page 2"), but its page number is
    // 0-based (1 of 3).
    ASSERT_TRUE(TIFFSetDirectory(tif, 1));
    char* name = nullptr;
    uint32_t subfile = 0;
    uint16_t number = 0, total = 0;
    EXPECT_TRUE(TIFFGetField(tif, TIFFTAG_PAGENAME, &name));
    EXPECT_STREQ(name, "Page 2");
    EXPECT_TRUE(TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &subfile));
    EXPECT_EQ(subfile, static_cast<uint32_t>(FILETYPE_PAGE));
    EXPECT_TRUE(TIFFGetField(tif, TIFFTAG_PAGENUMBER, &number, &total));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(total, 3);
    TIFFClose(tif);
}

TEST(CLfImageTIF, EncodeFailuresAreReported)
{
    CLfImageTIF src;
    MakeRgb(src, 40, 40);
    src.info.codecOption = COMPRESSION_NONE;
    // The full size of an uncompressed save gives the last cut for the short streams below.
    const size_t whole = EncodeToBytes(src).size();
    struct Case {
        size_t limit;
        const char* error;
    };
    // A stream that takes no bytes fails at open time. One cut at 200 bytes or one byte short of
    // the whole fails while writing.
    const Case cases[] = {{0, "initialization fail"}, {200, "Error saving TIFF file"}, {whole - 1, "Error saving TIFF file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        lftest::ShortStream stream(c.limit);
        EXPECT_FALSE(src.Encode(&stream));
        EXPECT_STREQ(src.GetLastError(), c.error);
    }
    src.info.codecOption = 12345;  // no such coder
    CLfMemoryStream unused;
    EXPECT_FALSE(src.Encode(&unused));
    EXPECT_STREQ(src.GetLastError(), "Error saving TIFF file");
    src.info.codecOption = COMPRESSION_CCITTFAX4;  // Group 4 takes only 1-bit pages
    CLfMemoryStream unused2;
    EXPECT_FALSE(src.Encode(&unused2));

    // Without a stream, and without an image, Encode refuses before any writing.
    EXPECT_FALSE(src.Encode(nullptr));
    EXPECT_STREQ(src.GetLastError(), "null file handler");
    CLfImageTIF empty;
    CLfMemoryStream stream;
    EXPECT_FALSE(empty.Encode(&stream));
    EXPECT_STREQ(empty.GetLastError(), "null image!!!");

    CLfImageTIF writer;
    // The second page pointer is null. With no stream, the stream error comes first.
    CLfImage* none[] = {&src, nullptr};
    EXPECT_FALSE(writer.Encode(nullptr, none, 2));
    EXPECT_STREQ(writer.GetLastError(), "invalid file pointer");
    EXPECT_FALSE(writer.Encode(&stream, none, 0));
    EXPECT_STREQ(writer.GetLastError(), "multipage TIFF, no images!");
    // The codec is set back to one that 24-bit pages accept, so this failure can only come from
    // the null page.
    src.info.codecOption = COMPRESSION_NONE;
    EXPECT_FALSE(writer.Encode(&stream, none, 2));
    EXPECT_STREQ(writer.GetLastError(), "Bad image pointer");
}

// --- Through load, save and the format trial -----------------------------------------------

TEST(CLfImageTIF, LoadSaveAndTheTrialReachTheCodec)
{
    lftest::TempDir dir;
    CLfImage src;
    MakePalette(src, 17, 6, 8, false);
    src.info.codecOption = COMPRESSION_LZW;
    const std::string file = (dir / "saved.tif").string();
    ASSERT_TRUE(src.Save(file.c_str(), lfimg::kTypeTIF)) << src.GetLastError();

    // The file loads as TIFF when asked for TIFF, for no type, and even for BMP, because the
    // format trial finds the TIFF codec from the content.
    for (uint32_t type : {uint32_t(lfimg::kTypeTIF), uint32_t(lfimg::kTypeUnknown), uint32_t(lfimg::kTypeBMP)}) {
        SCOPED_TRACE(type);
        CLfImage loaded;
        ASSERT_TRUE(loaded.Load(file.c_str(), type)) << loaded.GetLastError();
        EXPECT_EQ(loaded.GetType(), lfimg::kTypeTIF);
        EXPECT_EQ(Rgba(loaded), Rgba(src));
    }

    // The default coders write through a file opened for writing only.
    for (uint32_t bpp : {1u, 24u}) {
        SCOPED_TRACE(bpp);
        CLfImage image;
        if (bpp == 1)
            MakePalette(image, 33, 9, 1, true);
        else
            MakeRgb(image, 33, 9);
        // Saved with the default coders (group 4 fax for 1 bit, JPEG for 24), then loaded again.
        // JPEG is allowed 8 levels.
        const std::string path = (dir / ("default" + std::to_string(bpp) + ".tif")).string();
        ASSERT_TRUE(image.Save(path.c_str(), lfimg::kTypeTIF)) << image.GetLastError();
        CLfImage back;
        ASSERT_TRUE(back.Load(path.c_str(), lfimg::kTypeTIF)) << back.GetLastError();
        EXPECT_EQ(CountDiffs(Rgba(back), Rgba(image), bpp == 1 ? 0 : 8), 0u);
    }

    // The page count comes back even when the asked page is missing.
    CLfImage page;
    // Page 4 is missing from the two-page file. The load fails but still reports 2 pages.
    page.info.frame = 4;
    EXPECT_FALSE(page.Load(CorpusTiff("multipage_2.tif").string().c_str(), lfimg::kTypeTIF));
    EXPECT_EQ(page.info.frameCount, 2);

    const std::string text = (dir / "text.tif").string();
    lftest::WriteText(text, "plain words, not an image");
    CLfImage refused;
    EXPECT_FALSE(refused.Load(text.c_str(), lfimg::kTypeTIF));
    EXPECT_STREQ(refused.GetLastError(), "Error encountered while opening TIFF file");
}

TEST(CLfImageTIF, MultipageEncodeThroughAFile)
{
    lftest::TempDir dir;
    CLfImage a, b;
    MakeRgb(a, 8, 5);
    MakePalette(b, 6, 6, 4, true);
    a.info.codecOption = b.info.codecOption = COMPRESSION_NONE;
    CLfImage* pages[] = {&a, &b};
    const std::string file = (dir / "pages.tif").string();
    // The FILE overload writes both pages to a file opened for binary writing. It is closed before
    // the pages are read back one by one.
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    CLfImage writer;
    EXPECT_TRUE(writer.Encode(out, pages, 2, lfimg::kTypeTIF)) << writer.GetLastError();
    std::fclose(out);
    for (int i = 0; i < 2; ++i) {
        CLfImage back;
        back.info.frame = i;
        ASSERT_TRUE(back.Load(file.c_str(), lfimg::kTypeTIF)) << back.GetLastError();
        EXPECT_EQ(Rgba(back), Rgba(*pages[i]));
    }
    // The cast picks the stream overload, so a null stream is refused with the same error as in
    // EncodeFailuresAreReported.
    EXPECT_FALSE(writer.Encode(static_cast<CLfStream*>(nullptr), pages, 2, lfimg::kTypeTIF));
    EXPECT_STREQ(writer.GetLastError(), "invalid file pointer");
}

}  // namespace
