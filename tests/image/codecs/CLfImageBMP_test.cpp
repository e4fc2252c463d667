/*
 * Tests a BMP decoder and encoder by feeding it byte streams and checking the decoded depth, size,
 * palette, pixel indices, colours, opacity and resolution against values worked out by hand.
 * FakeBmp holds header fields, and Build lays them out little-endian into a complete file, with
 * Quads and Masks supplying palette or mask bytes. DecodeBytes wraps the bytes in a memory stream
 * for CLfImageBMP::Decode. Parameterised suites cover round trips, hand-made files of each header
 * kind and compression, files that must be refused with a message, files written by ImageMagick's
 * convert, and the public bmpsuite corpus. Expected pixels are listed top row first, because row 0
 * of a decoded image is the bottom row.
 */
#include "image/codecs/CLfImageBMP.h"

#include "image/CLfMemoryStream.h"
#include "image/LfSaveLoss.h"
#include "tests/image/CodecTestUtil.h"
#include "tests/image/OverWhiteTestUtil.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using lftest::Bgr;

// ---- A hand-made BMP file, field by field ---------------------------------------------

struct FakeBmp {
    // When false, Build leaves out the 14-byte 'BM' header with its size and data offset, so the
    // bytes begin with the information header.
    bool fileHeader = true;
    // This is both the header's first field and its length. 12 writes the short form with 16-bit
    // width, height, planes and bits. Any other value writes the 40 standard bytes and the masks,
    // then pads with zeros or cuts to this length, so 20 yields a header that ends after the
    // compression field.
    uint32_t headerSize = 40;
    int32_t width = 1;
    // Negative values are stored as their two's complement; the cases use -2 for a top-down file.
    int32_t height = 1;
    uint16_t planes = 1;
    uint16_t bits = 24;
    // The cases use 0 for plain pixels, 1 for 8-bit run-length, 2 for 4-bit run-length and 3 for
    // bit fields; 4 is expected to be refused.
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    // Pels per metre; the decoder turns 2835 into 72 dpi and 0 into its 96 dpi default.
    int32_t xPels = 0;
    int32_t yPels = 0;
    // Zero lets the palette size follow from the depth; some hostile cases give counts too large
    // for the depth.
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> headerMasks;   // written at offset 40 of a long header
    std::vector<uint8_t> afterHeader;    // colour masks or palette, as stored
    std::vector<uint8_t> gap;            // bytes between palette and pixels
    std::vector<uint8_t> pixels;
    std::optional<uint32_t> offBits;     // default: where the pixels start
};

// Appends the low 16 bits, low byte first, as every BMP field is little-endian; higher bits are
// dropped, so 0x12345 is written as 0x45, 0x23.
void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    // The low half goes first, which keeps the whole 32-bit value little-endian: 40 becomes 40, 0,
    // 0, 0.
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// Lays out the file as file header, information header, bytes after the header, gap and pixel
// rows, in that order. The pixel rows are copied as given, so each test supplies its own row
// padding.
std::vector<uint8_t> Build(const FakeBmp& f)
{
    std::vector<uint8_t> info;
    Put32(info, f.headerSize);
    if (f.headerSize == 12) {
        // The core header holds width and height in 16 bits, so only values that fit in 16 bits
        // come through unchanged.
        Put16(info, uint32_t(f.width));
        Put16(info, uint32_t(f.height));
        Put16(info, f.planes);
        Put16(info, f.bits);
    } else {
        Put32(info, uint32_t(f.width));
        Put32(info, uint32_t(f.height));
        Put16(info, f.planes);
        Put16(info, f.bits);
        Put32(info, f.compression);
        Put32(info, f.sizeImage);
        Put32(info, uint32_t(f.xPels));
        Put32(info, uint32_t(f.yPels));
        Put32(info, f.colorsUsed);
        // This zero is the important-colours count, which FakeBmp cannot set; after it the
        // standard part ends at offset 40, where headerMasks follow.
        Put32(info, 0);
        for (uint32_t m : f.headerMasks)
            Put32(info, m);
        // Pads a 56, 64, 108 or 124 byte header with zeros past whatever was written, or cuts a
        // shorter one such as 20.
        info.resize(f.headerSize, 0);
    }
    // The data offset when the pixels follow everything else: with a file header, a 40-byte header
    // and no palette this is 14 + 40 = 54, the offset of a plain 24-bit file.
    const uint32_t pixelStart = (f.fileHeader ? 14 : 0) + uint32_t(info.size() + f.afterHeader.size() + f.gap.size());
    std::vector<uint8_t> out;
    if (f.fileHeader) {
        out.push_back('B');
        out.push_back('M');
        // The stored file size counts the pixels as given, even when a test has cut them short.
        Put32(out, pixelStart + uint32_t(f.pixels.size()));
        Put32(out, 0);
        // Setting offBits moves only this field, not the bytes, so a test can point the offset
        // beyond the data.
        Put32(out, f.offBits.value_or(pixelStart));
    }
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), f.afterHeader.begin(), f.afterHeader.end());
    out.insert(out.end(), f.gap.begin(), f.gap.end());
    out.insert(out.end(), f.pixels.begin(), f.pixels.end());
    return out;
}

// Lays out palette entries in file order, blue, green, red, then a fourth byte set to a non-zero
// filler so the tests can see that the decoded palette has rgbReserved 0.
std::vector<uint8_t> Quads(std::initializer_list<RGBQUAD> colors)
{
    std::vector<uint8_t> v;
    for (const RGBQUAD& c : colors) {
        v.push_back(c.rgbBlue);
        v.push_back(c.rgbGreen);
        v.push_back(c.rgbRed);
        v.push_back(0x55);  // the decoder clears the fourth byte
    }
    return v;
}

// Three 32-bit masks in red, green, blue order, the layout that follows a 40-byte header for
// compression 3.
std::vector<uint8_t> Masks(uint32_t r, uint32_t g, uint32_t b)
{
    std::vector<uint8_t> v;
    Put32(v, r);
    Put32(v, g);
    Put32(v, b);
    return v;
}

// Decodes from a memory stream over the vector's bytes and returns Decode's result; on failure the
// message stays in img.GetLastError().
bool DecodeBytes(CLfImageBMP& img, const std::vector<uint8_t>& bytes)
{
    CLfMemoryStream stream(bytes.data(), int64_t(bytes.size()));
    return img.Decode(&stream);
}

// Encode allocates the buffer, and this function copies it and releases it with std::free. A
// failed encode gives an empty vector, which the tests treat as failure.
std::vector<uint8_t> EncodeBytes(CLfImage& img)
{
    uint8_t* buffer = nullptr;
    int64_t size = 0;
    if (!img.Encode(buffer, size, lfimg::kTypeBMP))
        return {};
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// A test name from a case label: letters and digits kept, the rest as '_'.
std::string TestName(std::string label)
{
    // gtest accepts only letters, digits and underscores in parameter names, so "8bit-gap" becomes
    // "8bit_gap" and "g/pal1.bmp" becomes "g_pal1_bmp".
    for (char& ch : label)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return label;
}

// Indices of a palette image, top row first: what a reader of the picture sees.
std::vector<int> IndicesTopDown(const CLfImage& img)
{
    std::vector<int> out;
    // Starts at the last row because rows are kept bottom-up: for a 3 x 2 image the order is
    // (0,1), (1,1), (2,1), (0,0), (1,0), (2,0).
    for (int64_t y = img.GetHeight() - 1; y >= 0; --y)
        for (int64_t x = 0; x < img.GetWidth(); ++x)
            out.push_back(img.GetPixelIndex(x, y));
    return out;
}

// ---- Round trips --------------------------------------------------------------------

struct RoundTrip {
    // Only 1, 4, 8 and 24 are used.
    uint32_t bpp;
    int32_t width;
    // Dots per inch, set on the image before encoding and expected back after decoding.
    int32_t xDpi, yDpi;
};
// Gives gtest a readable label for a failing case, for example "8bpp w33 300x72dpi".
void PrintTo(const RoundTrip& c, std::ostream* os)
{
    *os << c.bpp << "bpp w" << c.width << " " << c.xDpi << "x" << c.yDpi << "dpi";
}

class BmpRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(BmpRoundTrip, EncodeDecodeEncodeIsByteIdentical)
{
    const RoundTrip c = GetParam();
    CLfImage img;
    // The widths make rows need padding to four bytes: 33 pixels at 1 bit take 5 bytes and are
    // stored in 8, and 3 pixels at 24 bits take 9 bytes and are stored in 12.
    ASSERT_TRUE(img.Create(c.width, 5, c.bpp, lfimg::kTypeBMP));
    // Distinct values in every palette entry mean that a palette written or read in the wrong
    // order changes the bytes.
    for (uint32_t i = 0; i < img.GetNumColors(); ++i)
        img.SetPaletteColor(uint8_t(i), uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 13));
    for (int64_t y = 0; y < 5; ++y)
        for (int64_t x = 0; x < c.width; ++x) {
            // Deep images get colours; palette images get indices taken modulo the palette size,
            // so every index is legal for the depth.
            if (c.bpp == 24)
                img.SetPixelColor(x, y, Bgr(uint8_t(x * 9 + y), uint8_t(y * 40), uint8_t(255 - x)));
            else
                img.SetPixelIndex(x, y, uint8_t((x * 5 + y * 3) % img.GetNumColors()));
        }
    img.SetXDPI(c.xDpi);
    img.SetYDPI(c.yDpi);

    const std::vector<uint8_t> first = EncodeBytes(img);
    ASSERT_FALSE(first.empty()) << img.GetLastError();
    // A saved BMP is the packed DIB behind a 14-byte file header.
    ASSERT_EQ(first.size(), 14 + img.GetSize());
    EXPECT_EQ(first[0], 'B');
    EXPECT_EQ(first[1], 'M');
    // Bytes 2 to 5 hold the size of the whole file.
    EXPECT_EQ(lfdib::GetLE32(&first[2]), first.size());
    // Bytes 10 to 13 hold the pixel offset: 14 + 40 header bytes plus four per palette entry, so
    // an 8-bit image with 256 entries gives 54 + 1024 = 1078.
    EXPECT_EQ(lfdib::GetLE32(&first[10]), 54 + 4 * img.GetNumColors());
    // Everything after the two headers, palette then pixels, must equal the image's own DIB past
    // its 40-byte header; the header fields themselves are not compared here.
    EXPECT_EQ(0, std::memcmp(first.data() + 54, img.dib + 40, img.GetSize() - 40));

    CLfImageBMP decoded;
    ASSERT_TRUE(DecodeBytes(decoded, first)) << decoded.GetLastError();
    EXPECT_EQ(decoded.GetBpp(), c.bpp);
    EXPECT_EQ(decoded.GetWidth(), c.width);
    // The resolution must survive the conversion to pels per metre and back, from 1 dpi up to
    // 2400.
    EXPECT_EQ(decoded.info.xDpi, c.xDpi);
    EXPECT_EQ(decoded.info.yDpi, c.yDpi);
    EXPECT_EQ(decoded.GetType(), lfimg::kTypeBMP);
    // Encoding the decoded image must reproduce the first file; FirstDifference gives -1 when the
    // vectors match and otherwise the first index that differs.
    const std::vector<uint8_t> second = EncodeBytes(decoded);
    EXPECT_EQ(lftest::FirstDifference(first, second), -1);
}

// Every combination of four depths, four widths and three resolution pairs: 48 cases.
std::vector<RoundTrip> RoundTripCases()
{
    std::vector<RoundTrip> cases;
    for (uint32_t bpp : {1u, 4u, 8u, 24u})
        for (int32_t width : {1, 3, 7, 33})
            for (auto dpi : {std::pair{96, 96}, std::pair{300, 72}, std::pair{1, 2400}})
                cases.push_back({bpp, width, dpi.first, dpi.second});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(DepthsWidthsDpi, BmpRoundTrip, ::testing::ValuesIn(RoundTripCases()));

// ---- Hand-made files of every header kind and compression ------------------------------

struct HandMade {
    const char* name;
    // The file as FakeBmp fields; Build turns it into bytes inside the test.
    FakeBmp file;
    uint32_t bpp;                    // depth of the decoded image
    std::vector<int> indices;        // palette images: indices, top row first
    std::vector<RGBQUAD> colors;     // otherwise: colours, top row first
    std::vector<RGBQUAD> palette;    // leading palette entries expected
};
void PrintTo(const HandMade& c, std::ostream* os)
{
    *os << c.name;
}

class BmpHandMade : public ::testing::TestWithParam<HandMade> {};

// Each case checks only what it lists: indices when given, colours when given, and the leading
// palette entries when given, each read top row first.
TEST_P(BmpHandMade, DecodesToKnownPixels)
{
    const HandMade& c = GetParam();
    CLfImageBMP img;
    ASSERT_TRUE(DecodeBytes(img, Build(c.file))) << img.GetLastError();
    EXPECT_EQ(img.GetBpp(), c.bpp);
    EXPECT_EQ(img.GetWidth(), c.file.width);
    // Height is compared with its absolute value, because a top-down file stores a negative height
    // yet decodes to positive rows.
    EXPECT_EQ(img.GetHeight(), std::abs(c.file.height));
    if (!c.indices.empty()) {
        EXPECT_EQ(IndicesTopDown(img), c.indices);
    }
    if (!c.colors.empty()) {
        size_t i = 0;
        for (int64_t y = img.GetHeight() - 1; y >= 0; --y)
            for (int64_t x = 0; x < img.GetWidth(); ++x, ++i) {
                // Stops at the first pixel beyond the expected list instead of reading past its
                // end.
                ASSERT_LT(i, c.colors.size());
                const RGBQUAD got = img.GetPixelColor(x, y);
                EXPECT_TRUE(lftest::SameColor(got, c.colors[i]))
                    << "pixel " << x << "," << y << " is " << int(got.rgbRed) << "," << int(got.rgbGreen) << ","
                    << int(got.rgbBlue);
            }
    }
    for (size_t i = 0; i < c.palette.size(); ++i) {
        const RGBQUAD e = img.GetPaletteColor(uint32_t(i));
        EXPECT_TRUE(lftest::SameColor(e, c.palette[i])) << "entry " << i;
        // The fourth palette byte must be zero whatever the file stored; Quads stores 0x55 there.
        EXPECT_EQ(e.rgbReserved, 0) << "entry " << i;
    }
}

std::vector<HandMade> HandMadeCases()
{
    const RGBQUAD red = Bgr(0, 0, 255), green = Bgr(0, 255, 0), blue = Bgr(255, 0, 0), white = Bgr(255, 255, 255),
                  black = Bgr(0, 0, 0);
    std::vector<HandMade> cases;
    {
        // 1 bit, 3 x 2: bottom row 1 0 1, top row 0 1 1.
        FakeBmp f;
        // Rows of three 1-bit pixels take one byte each, padded to four: 0xA0 is 1010 0000, giving
        // 1 0 1, and 0x60 is 0110 0000, giving 0 1 1.
        f.width = 3;
        f.height = 2;
        f.bits = 1;
        f.afterHeader = Quads({black, white});
        f.pixels = {0xA0, 0, 0, 0, 0x60, 0, 0, 0};
        cases.push_back({"1bit", f, 1, {0, 1, 1, 1, 0, 1}, {}, {black, white}});
    }
    {
        FakeBmp f;
        f.width = 3;
        f.height = 2;
        f.bits = 4;
        f.colorsUsed = 3;
        f.afterHeader = Quads({red, green, blue});
        // High nibble first: the bottom row 0x01 0x20 gives 0 1 2 and the top row 0x22 0x10 gives
        // 2 2 1, each row padded to four bytes.
        f.pixels = {0x01, 0x20, 0, 0, 0x22, 0x10, 0, 0};
        cases.push_back({"4bit", f, 4, {2, 2, 1, 0, 1, 2}, {}, {red, green, blue}});
    }
    {
        // Three colours used: the palette read still takes 256 entries, and the
        // pixels come from the data offset, past a gap.
        FakeBmp f;
        f.width = 3;
        f.height = 2;
        f.bits = 8;
        f.colorsUsed = 3;
        f.afterHeader = Quads({red, green, blue});
        // The 1100 filler bytes cover the 253 entries read past the three given ones (1012 bytes)
        // with room to spare, so entry 3 comes out as grey 0x77 and only the data offset can lead
        // to the pixels.
        f.gap = std::vector<uint8_t>(1100, 0x77);
        // Rows of width 3 are padded to 4 bytes: bottom 0 1 2, top 2 2 1.
        f.pixels = {0, 1, 2, 0, 2, 2, 1, 0};
        cases.push_back({"8bit-gap", f, 8, {2, 2, 1, 0, 1, 2}, {}, {red, green, blue, Bgr(0x77, 0x77, 0x77)}});
    }
    {
        FakeBmp f;
        f.fileHeader = false;  // a bare information header: pixels right after the palette
        f.width = 2;
        f.height = 1;
        f.bits = 8;
        // With no file header there is no data offset, so the pixels come right after 256
        // four-byte entries, 1024 bytes; only entry 9 is green.
        f.afterHeader = std::vector<uint8_t>(1024, 0);
        std::memcpy(f.afterHeader.data() + 4 * 9, Quads({green}).data(), 4);
        // Index 9, then 0, then two pad bytes.
        f.pixels = {9, 0, 0, 0};
        cases.push_back({"8bit-bare", f, 8, {9, 0}, {}, {}});
    }
    // Two rows of two blue-green-red pixels, each row padded with two bytes: blue and green in the
    // bottom row, red and white in the top. The second row's pad bytes are 255 and 0 and must be
    // ignored.
    const std::vector<uint8_t> rgb24 = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 0};
    {
        FakeBmp f;
        f.width = 2;
        f.height = 2;
        f.pixels = rgb24;
        cases.push_back({"24bit", f, 24, {}, {Bgr(0, 0, 255), white, blue, green}, {}});
    }
    {
        FakeBmp f;
        f.width = 2;
        f.height = -2;  // top-down: the same bytes give the rows the other way round
        f.pixels = rgb24;
        cases.push_back({"24bit-topdown", f, 24, {}, {blue, green, Bgr(0, 0, 255), white}, {}});
    }
    {
        FakeBmp f;
        f.width = 2;
        f.height = 1;
        f.bits = 16;  // 5-5-5 without masks
        // 0x7FFF stored little-endian sets all three 5-bit fields to 31, which a left shift by 3
        // turns into 248; 0x001F is blue alone. The low bits stay zero, so 31 gives 248, not 255.
        f.pixels = {0xFF, 0x7F, 0x1F, 0x00};
        cases.push_back({"16bit-555", f, 24, {}, {Bgr(248, 248, 248), Bgr(248, 0, 0)}, {}});
    }
    {
        FakeBmp f;
        f.width = 3;
        f.height = 1;
        f.bits = 16;
        f.compression = 3;
        f.afterHeader = Masks(0xF800, 0x07E0, 0x001F);
        // 0xFFFF gives 248, 252, 248 because green has six bits (63 << 2 = 252); 0xF800 is red
        // alone and 0x07E0 green alone; two pad bytes end the row.
        f.pixels = {0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07, 0, 0};
        cases.push_back({"16bit-565", f, 24, {}, {Bgr(248, 252, 248), Bgr(0, 0, 248), Bgr(0, 252, 0)}, {}});
    }
    {
        FakeBmp f;
        f.width = 2;
        f.height = 1;
        f.bits = 32;  // fourth bytes dropped
        f.pixels = {10, 20, 30, 99, 40, 50, 60, 255};
        cases.push_back({"32bit", f, 24, {}, {Bgr(10, 20, 30), Bgr(40, 50, 60)}, {}});
    }
    {
        FakeBmp f;
        f.width = 2;
        f.height = 1;
        f.bits = 32;  // masks in an unusual order must be honoured
        f.compression = 3;
        // Red is the lowest byte and blue the third, so stored bytes 10, 20, 30 read as red 10,
        // green 20, blue 30, the reverse of the usual order.
        f.afterHeader = Masks(0x000000FF, 0x0000FF00, 0x00FF0000);
        f.pixels = {10, 20, 30, 0, 40, 50, 60, 0};
        cases.push_back({"32bit-masks", f, 24, {}, {Bgr(30, 20, 10), Bgr(60, 50, 40)}, {}});
    }
    {
        FakeBmp f;
        f.headerSize = 12;  // OS/2 core header with 3-byte palette entries
        f.width = 3;
        f.height = 1;
        f.bits = 8;
        // Three-byte entries with no fourth byte: blue, green, red. The data offset leaves room
        // for these three entries only.
        f.afterHeader = {255, 0, 0, 0, 255, 0, 0, 0, 255};
        // Indices 2, 1, 0 pick red, green and blue from left to right, followed by one pad byte.
        f.pixels = {2, 1, 0, 0};
        cases.push_back({"os2-core", f, 8, {2, 1, 0}, {}, {blue, green, red}});
    }
    {
        FakeBmp f;
        f.headerSize = 64;  // OS/2 2.x: the first 40 bytes as a Windows header
        f.width = 2;
        f.height = 2;
        f.pixels = rgb24;
        cases.push_back({"os2-64", f, 24, {}, {Bgr(0, 0, 255), white, blue, green}, {}});
    }
    {
        FakeBmp f;
        f.headerSize = 108;  // a version-4 header of a palette image
        f.width = 3;
        f.height = 1;
        f.bits = 8;
        f.colorsUsed = 2;
        // The two entries follow the 108-byte header directly, and the pixels follow them.
        f.afterHeader = Quads({red, green});
        f.pixels = {1, 0, 1, 0};
        cases.push_back({"v4-8bit", f, 8, {1, 0, 1}, {}, {red, green}});
    }
    {
        FakeBmp f;
        f.headerSize = 124;  // version 5: the colour masks sit inside the header
        f.width = 2;
        f.height = 1;
        f.bits = 16;
        f.compression = 3;
        // The masks go at offset 40 inside the header, so only the pixels follow it; 0xF800 is red
        // and 0x001F blue.
        f.headerMasks = {0xF800, 0x07E0, 0x001F};
        f.pixels = {0x00, 0xF8, 0x1F, 0x00};
        cases.push_back({"v5-565", f, 24, {}, {Bgr(0, 0, 248), Bgr(248, 0, 0)}, {}});
    }
    {
        // 8-bit run-length data: a run, an odd literal with its pad byte, a line end,
        // a delta, a run, the end of the bitmap. Skipped pixels stay index 0.
        FakeBmp f;
        f.width = 5;
        f.height = 3;
        f.bits = 8;
        f.compression = 1;
        // The palette is 256 zero entries; only the indices matter in this case.
        f.afterHeader = std::vector<uint8_t>(1024, 0);
        // 2,1 paints index 1 twice in the bottom row; 0,3,4,5,6,0 is a literal of three, padded to
        // an even length, ending that row with 4 5 6; 0,0 moves to the middle row; 0,2,1,1 moves
        // right 1 and up 1 to x 1 of the top row; 3,9 paints three 9s; 0,1 ends the bitmap.
        f.pixels = {2, 1, 0, 3, 4, 5, 6, 0, 0, 0, 0, 2, 1, 1, 3, 9, 0, 1};
        cases.push_back({"rle8", f, 8, {0, 9, 9, 9, 0, 0, 0, 0, 0, 0, 1, 1, 4, 5, 6}, {}, {}});
    }
    {
        // 4-bit run-length data: alternating nibbles; literals of 3 (2 bytes, no pad),
        // 5 (3 bytes and a pad) and 4 pixels (2 bytes, no pad), the last one past the
        // row's end, where it is dropped.
        FakeBmp f;
        f.width = 8;
        f.height = 2;
        f.bits = 4;
        f.compression = 2;
        // 16 entries, the whole palette of a 4-bit image.
        f.afterHeader = std::vector<uint8_t>(64, 0);
        // 5,0x12 paints 1 2 1 2 1; 0,3,0x34,0x50 adds 3 4 5 and completes the bottom row; 0,0
        // moves up; 0,5 gives 6 to 10 from 0x67 0x89 0xA0 and a pad 0; 0,4,0xBC,0xDE gives 11 12
        // 13 at x 5 to 7 and drops 14; 0,1 ends the bitmap.
        f.pixels = {5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 5, 0x67, 0x89, 0xA0, 0, 0, 4, 0xBC, 0xDE, 0, 1};
        cases.push_back({"rle4", f, 4, {6, 7, 8, 9, 10, 11, 12, 13, 1, 2, 1, 2, 1, 3, 4, 5}, {}, {}});
    }
    {
        // Runs never wrap into the next row, and data that stops without an end code
        // keeps what was decoded.
        FakeBmp f;
        f.width = 4;
        f.height = 2;
        f.bits = 8;
        f.compression = 1;
        f.afterHeader = std::vector<uint8_t>(1024, 0);
        // 255,7 asks for 255 pixels of index 7 but fills only the four in the bottom row; 0,0
        // moves up; 2,3 paints two 3s; the data then stops with no 0,1 code.
        f.pixels = {255, 7, 0, 0, 2, 3};
        cases.push_back({"rle8-clipped", f, 8, {3, 3, 0, 0, 7, 7, 7, 7}, {}, {}});
    }
    {
        FakeBmp f;
        f.width = 3;
        f.height = 1;
        f.bits = 2;  // not a Windows depth: a blank 4-bit image
        f.afterHeader = Quads({red, green, blue, white});
        // None of these bytes reach the decoded image: all three indices stay 0, and the palette
        // is not checked.
        f.pixels = {0xE4, 0, 0, 0};
        cases.push_back({"2bit", f, 4, {0, 0, 0}, {}, {}});
    }
    return cases;
}

// Cases are named by their labels, so a failure reports, for example, "rle4" or "8bit_gap".
INSTANTIATE_TEST_SUITE_P(Kinds, BmpHandMade, ::testing::ValuesIn(HandMadeCases()),
                         [](const auto& info) { return TestName(info.param.name); });

// ---- Opacity of bit-field pixels ----------------------------------------------------------

// Where the header declares an alpha mask for bit-field pixels, their opacity becomes the
// image's alpha plane, stretched to 0..255; a plain 32-bit file, a fourth byte no mask
// names, a plane of nothing but clear or nothing but opaque pixels, or a mask that runs
// into a colour stays opaque.
TEST(CLfImageBMP, OpacityIsReadWhereTheHeaderDeclaresAnAlphaMask)
{
    // Masks for red, green, blue and alpha in the common layout, written inside the header at
    // offset 40; a 56-byte header holds exactly these four.
    const std::vector<uint32_t> argb = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    // 3 x 2 pixels, blue green red and a fourth byte each: bottom row, then top row.
    const std::vector<uint8_t> opacities = {0, 128, 255, 64, 255, 1};
    std::vector<uint8_t> pixels;
    for (size_t i = 0; i < opacities.size(); ++i)
        pixels.insert(pixels.end(), {uint8_t(10 * i), uint8_t(20 + i), uint8_t(200 - i), opacities[i]});
    // Builds a 3 x 2, 32-bit file with its masks inside the header; a 40-byte header with no masks
    // is the standard one.
    auto file = [&](uint32_t headerSize, uint32_t compression, std::vector<uint32_t> masks,
                    std::vector<uint8_t> data) {
        FakeBmp f;
        f.headerSize = headerSize;
        f.width = 3;
        f.height = 2;
        f.bits = 32;
        f.compression = compression;
        f.headerMasks = std::move(masks);
        f.pixels = std::move(data);
        return f;
    };
    // Copies the pixels with every fourth byte set to one value, for the all-clear and all-opaque
    // cases.
    auto withFourth = [&](uint8_t fourth) {
        std::vector<uint8_t> v = pixels;
        for (size_t i = 3; i < v.size(); i += 4)
            v[i] = fourth;
        return v;
    };
    // Read top-down, the same bytes put the first stored row at the top, so the expected alpha is
    // the opacities in stored order.
    FakeBmp topDown = file(124, 3, argb, pixels);
    topDown.height = -2;
    // 16 bits, 1-5-5-5 with the top bit as opacity: clear red, opaque green.
    FakeBmp argb1555 = file(124, 3, {0x7C00, 0x03E0, 0x001F, 0x8000}, {0x00, 0x7C, 0xE0, 0x83});
    // Bytes 0x00, 0x7C make 0x7C00, red with the top bit clear; bytes 0xE0, 0x83 make 0x83E0,
    // green with the top bit set. Two 2-byte pixels fill a 4-byte row.
    argb1555.bits = 16;
    argb1555.width = 2;
    argb1555.height = 1;
    // A 40-byte header gives three masks after it: no alpha mask is declared.
    FakeBmp shortHeader = file(40, 3, {}, pixels);
    shortHeader.afterHeader = Masks(0x00FF0000, 0x0000FF00, 0x000000FF);

    // For bottom-up files the expected plane is opacities 3 to 5 followed by 0 to 2, 64 255 1 0
    // 128 255, because the first stored row is the bottom one.
    struct Case {
        const char* what;
        FakeBmp file;
        std::vector<uint8_t> alpha;  // top row first; empty: no plane
    } cases[] = {
        {"124-byte header", file(124, 3, argb, pixels), {64, 255, 1, 0, 128, 255}},
        {"108-byte header", file(108, 3, argb, pixels), {64, 255, 1, 0, 128, 255}},
        {"56-byte header", file(56, 3, argb, pixels), {64, 255, 1, 0, 128, 255}},
        {"top-down rows", topDown, {0, 128, 255, 64, 255, 1}},
        {"a 1-bit mask of 16-bit pixels", argb1555, {0, 255}},
        {"fourth byte with no mask", file(124, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}, pixels), {}},
        {"plain pixels whose header names a mask", file(124, 0, argb, pixels), {}},
        {"plain pixels, 40-byte header", file(40, 0, {}, pixels), {}},
        {"bit fields after a 40-byte header", shortHeader, {}},
        {"every pixel clear", file(124, 3, argb, withFourth(0)), {}},
        {"every pixel opaque", file(124, 3, argb, withFourth(255)), {}},
        {"mask overlapping red", file(124, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF800000}, pixels), {}},
    };
    // Every case must still decode to 24 bits, and none may report that transparency was dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLfImageBMP img;
        ASSERT_TRUE(DecodeBytes(img, Build(c.file))) << img.GetLastError();
        EXPECT_EQ(img.GetBpp(), 24u);
        EXPECT_FALSE(img.info.transparencyDropped);
        // No plane means the image's alpha pointer stays null.
        if (c.alpha.empty()) {
            EXPECT_EQ(img.alpha, nullptr);
            continue;
        }
        ASSERT_NE(img.alpha, nullptr);
        std::vector<uint8_t> got;
        // AlphaGet uses the same coordinates as colours, so this loop also reads the top row
        // first.
        for (int64_t y = img.GetHeight() - 1; y >= 0; --y)
            for (int64_t x = 0; x < img.GetWidth(); ++x)
                got.push_back(img.AlphaGet(x, y));
        EXPECT_EQ(got, c.alpha);
    }
    // The colour under each pixel stays as stored, whatever its opacity.
    CLfImageBMP img;
    // Colour(img, 0, 0) is the bottom-left pixel, pixel 0: stored fully clear, yet expected as
    // blue 0, green 20, red 200. (2, 1) is pixel 5: 50, 25, 195.
    ASSERT_TRUE(DecodeBytes(img, Build(file(124, 3, argb, pixels))));
    EXPECT_EQ(lftest::Str(lftest::Colour(img, 0, 0)), lftest::Str(Bgr(0, 20, 200)));
    EXPECT_EQ(lftest::Str(lftest::Colour(img, 2, 1)), lftest::Str(Bgr(50, 25, 195)));
}

// A sprite as ImageMagick writes a PNG with alpha (a 124-byte header, and the same pixels
// behind a 108-byte one) reads as Pillow reads it: every opacity and every visible colour
// the same, and over white within rounding of Pillow's composite. A BMP save cannot hold
// the clear pixels, so it is asked about and writes the sprite over white; a PNG keeps it.
TEST(CLfImageBMP, AlphaSpriteReadsAsPillowShowsIt)
{
    // Reference pictures decoded by Pillow: one with its alpha, and one composited over white.
    const CLfImage pillowRgba(lftest::OwnData("bmp/sprite-pillow-rgba.png").c_str(), lfimg::kTypePNG);
    const CLfImage pillowWhite(lftest::OwnData("bmp/sprite-pillow-white.png").c_str(), lfimg::kTypePNG);
    ASSERT_TRUE(pillowRgba.IsValid() && pillowWhite.IsValid());
    for (const char* name : {"bmp/sprite-v5.bmp", "bmp/sprite-v4.bmp"}) {
        SCOPED_TRACE(name);
        const CLfImage sprite(lftest::OwnData(name).c_str(), lfimg::kTypeBMP);
        ASSERT_TRUE(sprite.IsValid()) << sprite.GetLastError();
        // Both files carry alpha, so decoding must build a plane.
        ASSERT_NE(sprite.alpha, nullptr);
        EXPECT_TRUE(lftest::SamePicture(sprite, pillowRgba));
        // The sprite composited over white may differ from Pillow's composite by at most 1 per
        // channel, and no pixel may be counted as far off.
        const lftest::WhiteDifference shown = lftest::CompareOverWhite(sprite, pillowWhite);
        EXPECT_LE(shown.worst, 1) << shown;
        EXPECT_EQ(shown.farPixels, 0) << shown;

        // FileHolding::Of records what the loaded sprite holds, so WhatASaveWouldLose can list
        // what a save would drop: transparency for BMP, nothing for PNG.
        const lfimg::FileHolding held = lfimg::FileHolding::Of(sprite);
        EXPECT_EQ(lfimg::WhatASaveWouldLose(held, sprite, lfimg::kTypeBMP),
                  std::vector<std::string>{"its transparency would be lost"});
        EXPECT_TRUE(lfimg::WhatASaveWouldLose(held, sprite, lfimg::kTypePNG).empty());

        // The saves work on a copy; the BMP written from it decodes with no alpha plane and within
        // 1 of Pillow's white composite.
        CLfImage copy(sprite);
        CLfImageBMP asBmp;
        ASSERT_TRUE(DecodeBytes(asBmp, EncodeBytes(copy)));
        EXPECT_EQ(asBmp.alpha, nullptr);
        const lftest::WhiteDifference written = lftest::CompareOverWhite(asBmp, pillowWhite);
        EXPECT_LE(written.worst, 1) << written;

        // The PNG is written to a temporary directory and must read back equal to Pillow's RGBA
        // picture, alpha included.
        lftest::TempDir dir;
        const std::string png = (dir / "sprite.png").string();
        ASSERT_TRUE(copy.Save(png.c_str(), lfimg::kTypePNG)) << copy.GetLastError();
        const CLfImage asPng(png.c_str(), lfimg::kTypePNG);
        EXPECT_TRUE(lftest::SamePicture(asPng, pillowRgba));
    }
}

TEST(CLfImageBMP, ResolutionFromPelsPerMetreAndNoneKeeps96)
{
    FakeBmp f;
    f.pixels = {1, 2, 3, 0};
    // 2835 pels per metre times 0.0254 metres per inch is 72.01, and 11811 gives 299.999, so the
    // 300 expected shows the value is rounded, not truncated.
    f.xPels = 2835;
    f.yPels = 11811;
    CLfImageBMP img;
    ASSERT_TRUE(DecodeBytes(img, Build(f)));
    EXPECT_EQ(img.info.xDpi, 72);
    EXPECT_EQ(img.info.yDpi, 300);
    // The header keeps the file's own value.
    EXPECT_EQ(img.header.biXPelsPerMeter, 2835);

    // With no resolution the decoder reports 96 dpi and puts 3780 in the header, which is 96 /
    // 0.0254 = 3779.5 rounded.
    f.xPels = 0;
    f.yPels = 0;
    CLfImageBMP none;
    ASSERT_TRUE(DecodeBytes(none, Build(f)));
    EXPECT_EQ(none.info.xDpi, 96);
    EXPECT_EQ(none.info.yDpi, 96);
    EXPECT_EQ(none.header.biXPelsPerMeter, 3780);
}

TEST(CLfImageBMP, StreamStartingMidwayUsesItsOwnStart)
{
    FakeBmp f;
    f.width = 2;
    f.pixels = {1, 2, 3, 4, 5, 6, 0, 0};
    // Seven filler bytes come first and the stream is positioned after them, so the decoder must
    // measure the data offset from where it began reading, not from byte 0.
    std::vector<uint8_t> bytes(7, 0xEE);
    const std::vector<uint8_t> bmp = Build(f);
    bytes.insert(bytes.end(), bmp.begin(), bmp.end());
    CLfMemoryStream stream(bytes.data(), int64_t(bytes.size()));
    ASSERT_TRUE(stream.Seek(7, CLfStream::kSeekSet));
    CLfImageBMP img;
    ASSERT_TRUE(img.Decode(&stream)) << img.GetLastError();
    // Pixel 1 is bytes 4, 5, 6 in blue, green, red order; measuring from byte 0 would land seven
    // bytes away.
    EXPECT_TRUE(lftest::SameColor(img.GetPixelColor(1, 0), Bgr(4, 5, 6)));
}

TEST(CLfImageBMP, EscapeCancelsTheDecode)
{
    FakeBmp f;
    f.pixels = {1, 2, 3, 0};
    CLfImageBMP img;
    // Setting escape before the decode makes it stop with the message "Cancelled".
    img.info.escape = 1;
    EXPECT_FALSE(DecodeBytes(img, Build(f)));
    EXPECT_STREQ(img.GetLastError(), "Cancelled");
}

// ---- Hostile files --------------------------------------------------------------------

struct Hostile {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;  // a part of the expected message
};
void PrintTo(const Hostile& c, std::ostream* os)
{
    *os << c.name;
}

class BmpHostile : public ::testing::TestWithParam<Hostile> {};

TEST_P(BmpHostile, FailsWithAMessage)
{
    const Hostile& c = GetParam();
    CLfImageBMP img;
    EXPECT_FALSE(DecodeBytes(img, c.bytes));
    // strstr checks only that the expected text appears somewhere in the message.
    EXPECT_NE(std::strstr(img.GetLastError(), c.error), nullptr) << "message: " << img.GetLastError();
}

std::vector<Hostile> HostileCases()
{
    // Each case alters one thing in a valid 4 x 4, 24-bit file whose 12-byte rows need no padding,
    // 48 pixel bytes in all.
    auto make = [](auto edit) {
        FakeBmp f;
        f.width = 4;
        f.height = 4;
        f.pixels = std::vector<uint8_t>(48, 0x11);
        edit(f);
        return Build(f);
    };
    std::vector<Hostile> cases;
    // Five bytes cannot hold even the 14-byte file header.
    cases.push_back({"tiny", {'B', 'M', 1, 2, 3}, "Not a BMP"});
    // Build cuts the information header to 20 bytes, so it ends after the compression field.
    cases.push_back({"header20", make([](FakeBmp& f) { f.headerSize = 20; }), "Error reading BMP info"});
    // The file header points to 54 and announces a 40-byte header, but only one byte of that
    // header follows.
    cases.push_back({"truncatedHeader", std::vector<uint8_t>{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 4},
                     "Error reading BMP info"});
    {
        // A header length of 0x7FFFFFFF in a 200-byte file must be reported as unreadable.
        std::vector<uint8_t> huge = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
        huge.resize(200, 1);
        cases.push_back({"headerLength2G", huge, "Error reading BMP info"});
    }
    cases.push_back({"negativeWidth", make([](FakeBmp& f) { f.width = -4; }), "width"});
    cases.push_back({"zeroHeight", make([](FakeBmp& f) { f.height = 0; }), "height"});
    cases.push_back({"bitCount30000", make([](FakeBmp& f) { f.bits = 30000; }), "bits per pixel"});
    cases.push_back({"bitCount64", make([](FakeBmp& f) { f.bits = 64; }), "bits per pixel"});
    // Changes the base file's depth, compression and palette count; a count of 0 keeps the palette
    // implied by the depth.
    auto depth = [&](uint16_t bits, uint32_t compression, uint32_t colors = 0) {
        return make([=](FakeBmp& f) {
            f.bits = bits;
            f.compression = compression;
            f.colorsUsed = colors;
        });
    };
    // Compression 1 is 8-bit run-length and 2 is 4-bit run-length; each is accepted only at its
    // own depth, and run-length data at 16 or 24 bits is reported as unknown.
    cases.push_back({"rle8On4bit", depth(4, 1), "8-bit run-length data in a 4-bit BMP"});
    cases.push_back({"rle8On1bit", depth(1, 1), "8-bit run-length data in a 1-bit BMP"});
    cases.push_back({"rle4On8bit", depth(8, 2), "4-bit run-length data in a 8-bit BMP"});
    cases.push_back({"compression4On8bit", depth(8, 4), "compression type not supported"});
    cases.push_back({"rle24", depth(24, 1), "unknown compression"});
    cases.push_back({"rle16", depth(16, 2), "unknown compression"});
    // 300 entries are more than the 256 an 8-bit image can index; the message repeats the count
    // and the depth.
    cases.push_back({"paletteTooLarge", depth(8, 0, 300), "palette of 300 entries for 8 bits"});
    cases.push_back({"paletteHuge", depth(1, 0, 305402420), "palette of 305402420 entries for 1 bits"});
    {
        FakeBmp f;
        f.bits = 8;
        f.colorsUsed = 200;
        f.afterHeader = std::vector<uint8_t>(40, 0);  // 10 of 200 entries, then the end
        cases.push_back({"paletteTruncated", Build(f), "palette is truncated"});
    }
    // 30 of the 48 pixel bytes: two full rows and half of the third.
    cases.push_back({"pixelsTruncated", make([](FakeBmp& f) { f.pixels.resize(30); }), "truncated"});
    // Only the offset field moves; the pixels stay where they were.
    cases.push_back({"dataOffsetBeyondEnd", make([](FakeBmp& f) { f.offBits = 100000; }), "lies beyond the file"});
    cases.push_back({"masksZero", make([](FakeBmp& f) {
                         f.bits = 16;
                         f.compression = 3;
                         // A zero red mask is refused.
                         f.afterHeader = Masks(0, 0x03E0, 0x001F);
                     }),
                     "colour masks"});
    cases.push_back({"masksOverlap", make([](FakeBmp& f) {
                         f.bits = 32;
                         f.compression = 3;
                         // 0xFF00 and 0x0FF0 share the bits 0x0F00.
                         f.afterHeader = Masks(0xFF00, 0x0FF0, 0x00FF);
                     }),
                     "colour masks"});
    {
        FakeBmp f;
        f.bits = 16;
        f.compression = 3;
        f.afterHeader = {0x00, 0xF8, 0, 0, 0xE0};  // masks cut short
        cases.push_back({"masksTruncated", Build(f), "colour masks are truncated"});
    }
    cases.push_back({"tooLarge", make([](FakeBmp& f) {
                         // 3,000,000 x 2,000,000 is six million million pixels; the memory message
                         // is expected rather than a truncation error, even though only 48 pixel
                         // bytes follow.
                         f.width = 3000000;
                         f.height = 2000000;
                     }),
                     lfimg::kMaxMemoryError});
    // 70 million 24-bit pixels fit under the ceiling, but not one 32-bit file row of them.
    cases.push_back({"rowBeyondCeiling", make([](FakeBmp& f) {
                         // A 32-bit row of 70,000,000 pixels is 280,000,000 bytes, against
                         // 210,000,000 for the same pixels in a 24-bit image.
                         f.width = 70000000;
                         f.height = 1;
                         f.bits = 32;
                     }),
                     lfimg::kMaxMemoryError});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, BmpHostile, ::testing::ValuesIn(HostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CLfImageBMP, OverrunningRunLengthDataStaysInsideTheImage)
{
    // Runs, deltas and literals that reach far beyond the edges of a 3 x 2 image.
    for (uint16_t bits : {uint16_t(4), uint16_t(8)}) {
        // In 8-bit data the value is a single index; in 4-bit data 0x11 and 0x33 are pairs of
        // equal nibbles, so the indices are 1 and 3.
        const int run = bits == 8 ? 0x11 : 1;      // a run of value 0x11
        const int literal = bits == 8 ? 0x33 : 3;  // literal bytes 0x33
        // 255,0x11 fills the bottom row and runs past it; 0,2,255,255 is a delta of 255 right and
        // 255 up, far outside the image; 2,0x22 must then paint nothing; 0,1 ends the bitmap.
        std::vector<uint8_t> deltaBeyond = {255, 0x11, 0, 2, 255, 255, 2, 0x22, 0, 1};
        // 0,0 moves to the top row, then 0,255 starts a literal of 255 pixels that must stop at
        // the row's third pixel.
        std::vector<uint8_t> longLiteral = {0, 0, 0, 255};
        // For 8 bits, 255 bytes plus a pad make 256; for 4 bits, 255 nibbles fill 128 bytes,
        // already an even count.
        const size_t literalBytes = bits == 8 ? 256 : 128;  // with the pad byte
        longLiteral.insert(longLiteral.end(), literalBytes, 0x33);
        longLiteral.insert(longLiteral.end(), {0, 1});
        const std::pair<std::vector<uint8_t>, std::vector<int>> cases[] = {
            {deltaBeyond, {0, 0, 0, run, run, run}},
            {longLiteral, {literal, literal, literal, 0, 0, 0}},
        };
        for (const auto& [data, expected] : cases) {
            FakeBmp f;
            f.width = 3;
            f.height = 2;
            f.bits = bits;
            f.compression = bits == 8 ? 1 : 2;
            // 4 << 8 is 1024 bytes, 256 entries, for 8 bits; 4 << 4 is 64 bytes, 16 entries, for 4
            // bits.
            f.afterHeader = std::vector<uint8_t>(4u << bits, 0);
            f.pixels = data;
            CLfImageBMP img;
            ASSERT_TRUE(DecodeBytes(img, Build(f))) << img.GetLastError();
            EXPECT_EQ(IndicesTopDown(img), expected) << bits << " bits";
        }
    }
}

TEST(CLfImageBMP, FailedDecodeReportsAndKeepsNothing)
{
    CLfImageBMP img;
    // A null stream fails before anything is read.
    EXPECT_FALSE(img.Decode(nullptr));
    EXPECT_FALSE(img.IsValid());
    EXPECT_STREQ(img.GetLastError(), "null file handler");

    // A 16 x 16 file cut in its pixels: the half-read picture is dropped.
    CLfImage picture(16, 16, 24);
    uint8_t* buffer = nullptr;
    int64_t size = 0;
    ASSERT_TRUE(picture.Encode(buffer, size, lfimg::kTypeBMP));
    // A 16 x 16, 24-bit file has 16 rows of 48 bytes; dropping its last 100 bytes cuts into the
    // pixels, and the codec must end with width 0 and no valid image.
    CLfMemoryStream cut(buffer, size - 100);
    CLfImageBMP codec;
    EXPECT_FALSE(codec.Decode(&cut));
    EXPECT_STREQ(codec.GetLastError(), "BMP pixel data is truncated");
    EXPECT_FALSE(codec.IsValid());
    EXPECT_EQ(codec.GetWidth(), 0);
    // Encode's buffer is released with std::free, as in EncodeBytes.
    std::free(buffer);
}

// The data offset is checked against the file's size, not by a seek (which
// succeeds past the end of a memory or file stream).
TEST(CLfImageBMP, DataOffsetPastTheEndIsRefused)
{
    CLfImage picture(4, 4, 24);
    uint8_t* buffer = nullptr;
    int64_t size = 0;
    ASSERT_TRUE(picture.Encode(buffer, size, lfimg::kTypeBMP));
    lftest::Bytes file(buffer, buffer + size);
    std::free(buffer);
    // An offset equal to the file's size is refused too, since no pixel byte would remain at it;
    // 0x7FFFFFFF checks a far offset.
    for (uint32_t offset : {uint32_t(file.size()), uint32_t(file.size() + 1), 0x7FFFFFFFu}) {
        lftest::Bytes bad = file;
        // Bytes 10 to 13 of the file header hold the data offset, little-endian.
        for (int i = 0; i < 4; ++i)
            bad[size_t(10 + i)] = uint8_t(offset >> (8 * i));
        auto img = lftest::DecodeFrom<CLfImageBMP>(bad);
        EXPECT_FALSE(img->IsValid()) << offset;
        EXPECT_EQ(std::string(img->GetLastError()), "BMP data offset " + std::to_string(offset) + " lies beyond the file");
    }
}

// ---- Encoding failures ------------------------------------------------------------------

TEST(CLfImageBMP, ShortWriteFailsTheEncode)
{
    CLfImage img(20, 20, 24);
    // A 20 x 20, 24-bit file is 54 header bytes plus 20 rows of 60, 1254 bytes in all, so each
    // room runs out before the file is complete: at the start, inside the headers, right after
    // them, or inside the pixels.
    for (size_t room : {size_t(0), size_t(20), size_t(54), size_t(500)}) {
        lftest::ShortStream stream(room);
        EXPECT_FALSE(img.Encode(&stream, lfimg::kTypeBMP)) << room;
        EXPECT_NE(std::strstr(img.GetLastError(), "BMP write failed"), nullptr) << img.GetLastError();
    }
}

TEST(CLfImageBMP, EncodeRefusesNullStreamAndEmptyImage)
{
    // A default-constructed image has nothing to encode.
    CLfImage empty;
    CLfMemoryStream stream;
    EXPECT_FALSE(empty.Encode(&stream, lfimg::kTypeBMP));
    EXPECT_STREQ(empty.GetLastError(), "null image!!!");
    CLfImage img(2, 2, 8);
    // The cast selects the stream overload of Encode rather than the buffer one.
    EXPECT_FALSE(img.Encode(static_cast<CLfStream*>(nullptr), lfimg::kTypeBMP));
    EXPECT_STREQ(img.GetLastError(), "null file handler");
}

// ---- Files written by ImageMagick ------------------------------------------------------

struct MagickCase {
    const char* name;
    const char* options;  // convert options before the output
    const char* format;   // output prefix
    uint32_t bpp;         // depth of the decoded image
};
void PrintTo(const MagickCase& c, std::ostream* os)
{
    *os << c.name;
}

class BmpFromMagick : public ::testing::TestWithParam<MagickCase> {};

// Needs ImageMagick's convert command; each case writes one file with the case's options and
// format, then compares the decoded pixels with ImageMagick's own reading of the same file.
TEST_P(BmpFromMagick, DecodesToThePixelsMagickDumps)
{
    const MagickCase& c = GetParam();
    lftest::TempDir dir;
    const std::string file = (dir / "m.bmp").string();
    // A picture with many colours: red across, green down, blue in a pattern.
    const std::string make = std::string("convert -size 33x7 xc: -channel R -fx 'i/w' -channel G -fx 'j/h' ") +
                             "-channel B -fx '((i*j)%7)/7' +channel " + c.options + " " + c.format + ":'" + file +
                             "' 2>&1";
    bool ok = false;
    const std::string out = lftest::RunCommand(make, &ok);
    ASSERT_TRUE(ok) << "convert failed: " << out;
    int w = 0, h = 0;
    // MagickRgb gives the reference bytes and the size ImageMagick reads from the file.
    const std::vector<uint8_t> expected = lftest::MagickRgb(file, &w, &h);
    ASSERT_FALSE(expected.empty());

    CLfImageBMP img;
    ASSERT_TRUE(DecodeBytes(img, lftest::ReadBytes(file))) << img.GetLastError();
    EXPECT_EQ(img.GetWidth(), w);
    EXPECT_EQ(img.GetHeight(), h);
    EXPECT_EQ(img.GetBpp(), c.bpp);
    EXPECT_EQ(lftest::FirstDifference(lftest::ImageRgb(img), expected), -1);
}

// BMP3, BMP and BMP2 are ImageMagick's names for the 40-byte header, the 124-byte header and the
// OS/2 core header; the half-transparent case is expected to decode to 24 bits.
INSTANTIATE_TEST_SUITE_P(
    Writers, BmpFromMagick,
    ::testing::Values(MagickCase{"rgb24", "-depth 8", "BMP3", 24}, MagickCase{"pal8", "-colors 200 -type Palette", "BMP3", 8},
                      MagickCase{"pal4", "-colors 12 -type Palette", "BMP3", 4},
                      MagickCase{"mono", "-monochrome", "BMP3", 1},
                      MagickCase{"rle8", "-colors 100 -type Palette -compress RLE", "BMP3", 8},
                      MagickCase{"v5rgb24", "-depth 8", "BMP", 24},
                      MagickCase{"v5bitfields32", "-alpha set -channel A -fx 0.5 +channel", "BMP", 24},
                      MagickCase{"os2core24", "", "BMP2", 24}, MagickCase{"os2core8", "-colors 50", "BMP2", 8}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The public BMP suite ----------------------------------------------------------------

std::string Suite(const std::string& leaf)
{
    // Files come from the bmpsuite folder of the test corpus.
    return lftest::Corpus("bmpsuite/" + leaf).string();
}

// Compares a decoded image with its reference picture; 16-bit files keep only the
// top bits of each channel (5 or 6), which is what the reference is compared on.
void ExpectMatchesReference(const std::string& bmp, const std::string& ref, int redBits = 8, int greenBits = 8,
                            int blueBits = 8)
{
    CLfImage img;
    const std::vector<uint8_t> bytes = lftest::ReadBytes(Suite(bmp));
    ASSERT_TRUE(img.Decode(bytes.data(), int64_t(bytes.size()), lfimg::kTypeBMP)) << bmp << ": " << img.GetLastError();
    int w = 0, h = 0;
    std::vector<uint8_t> expected = lftest::MagickRgb(Suite(ref), &w, &h);
    ASSERT_FALSE(expected.empty()) << ref;
    ASSERT_EQ(img.GetWidth(), w) << bmp;
    ASSERT_EQ(img.GetHeight(), h) << bmp;
    // The bits to keep for R, G and B in turn, since the bytes come in RGB triples; 5 bits gives
    // 0xFF << 3, cut to 0xF8 by the uint8_t cast, so 0xB7 becomes 0xB0. The decoded bytes are not
    // masked, so the decoder must leave their low bits zero.
    const int keep[3] = {redBits, greenBits, blueBits};
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = uint8_t(expected[i] & (0xFF << (8 - keep[i % 3])));
    const int64_t diff = lftest::FirstDifference(lftest::ImageRgb(img), expected);
    // diff counts bytes, so dividing by 3 gives the pixel.
    EXPECT_EQ(diff, -1) << bmp << " differs at pixel " << diff / 3;
}

struct SuiteCase {
    const char* bmp;
    const char* ref;
    // Bits kept for the red, green and blue channels.
    int r, g, b;
};
void PrintTo(const SuiteCase& c, std::ostream* os)
{
    *os << c.bmp;
}

class BmpSuite : public ::testing::TestWithParam<SuiteCase> {};

TEST_P(BmpSuite, MatchesReference)
{
    const SuiteCase& c = GetParam();
    ExpectMatchesReference(c.bmp, c.ref, c.r, c.g, c.b);
}

// Several files share one reference, such as pal1 and pal1wb or the many pal8 variants, so files
// with different headers must decode to the same picture.
INSTANTIATE_TEST_SUITE_P(
    Good, BmpSuite,
    ::testing::Values(
        SuiteCase{"g/pal1.bmp", "refs/pal1.png", 8, 8, 8}, SuiteCase{"g/pal1wb.bmp", "refs/pal1.png", 8, 8, 8},
        SuiteCase{"g/pal1bg.bmp", "refs/pal1bg.png", 8, 8, 8}, SuiteCase{"g/pal4.bmp", "refs/pal4.png", 8, 8, 8},
        SuiteCase{"g/pal4gs.bmp", "refs/pal4gs.png", 8, 8, 8}, SuiteCase{"g/pal4rle.bmp", "refs/pal4.png", 8, 8, 8},
        SuiteCase{"g/pal8.bmp", "refs/pal8.png", 8, 8, 8}, SuiteCase{"g/pal8-0.bmp", "refs/pal8.png", 8, 8, 8},
        SuiteCase{"g/pal8gs.bmp", "refs/pal8gs.png", 8, 8, 8}, SuiteCase{"g/pal8rle.bmp", "refs/pal8.png", 8, 8, 8},
        SuiteCase{"g/pal8w126.bmp", "refs/pal8w126.png", 8, 8, 8},
        SuiteCase{"g/pal8w125.bmp", "refs/pal8w125.png", 8, 8, 8},
        SuiteCase{"g/pal8w124.bmp", "refs/pal8w124.png", 8, 8, 8},
        SuiteCase{"g/pal8topdown.bmp", "refs/pal8.png", 8, 8, 8}, SuiteCase{"g/pal8os2.bmp", "refs/pal8.png", 8, 8, 8},
        SuiteCase{"g/pal8v4.bmp", "refs/pal8.png", 8, 8, 8}, SuiteCase{"g/pal8v5.bmp", "refs/pal8.png", 8, 8, 8},
        SuiteCase{"g/rgb16.bmp", "refs/rgb16.png", 5, 5, 5}, SuiteCase{"g/rgb16bfdef.bmp", "refs/rgb16.png", 5, 5, 5},
        SuiteCase{"g/rgb16-565.bmp", "refs/rgb16-565.png", 5, 6, 5},
        SuiteCase{"g/rgb16-565pal.bmp", "refs/rgb16-565.png", 5, 6, 5},
        SuiteCase{"g/rgb24.bmp", "refs/rgb24.png", 8, 8, 8}, SuiteCase{"g/rgb24pal.bmp", "refs/rgb24.png", 8, 8, 8},
        SuiteCase{"g/rgb32.bmp", "refs/rgb24.png", 8, 8, 8}, SuiteCase{"g/rgb32bfdef.bmp", "refs/rgb24.png", 8, 8, 8},
        SuiteCase{"g/rgb32bf.bmp", "refs/rgb24.png", 8, 8, 8},
        // Questionable files this decoder reads exactly; undefined run-length pixels
        // are palette index 0 here, which one reference picture shows.
        SuiteCase{"q/pal8offs.bmp", "refs/pal8.png", 8, 8, 8}, SuiteCase{"q/pal8os2sp.bmp", "refs/pal8.png", 8, 8, 8},
        SuiteCase{"q/pal8os2-sz.bmp", "refs/pal8.png", 8, 8, 8},
        SuiteCase{"q/pal8os2-hs.bmp", "refs/pal8.png", 8, 8, 8},
        SuiteCase{"q/pal8os2v2.bmp", "refs/pal8.png", 8, 8, 8},
        SuiteCase{"q/pal8os2v2-sz.bmp", "refs/pal8.png", 8, 8, 8},
        SuiteCase{"q/pal8os2v2-40sz.bmp", "refs/pal8.png", 8, 8, 8},
        SuiteCase{"q/pal8rletrns.bmp", "refs/pal8rletrns-0.png", 8, 8, 8},
        SuiteCase{"q/pal4rletrns.bmp", "refs/pal4rletrns-0.png", 8, 8, 8},
        SuiteCase{"q/pal8rlecut.bmp", "refs/pal8rlecut-0.png", 8, 8, 8},
        SuiteCase{"q/pal4rlecut.bmp", "refs/pal4rlecut-0.png", 8, 8, 8},
        SuiteCase{"q/rgb24largepal.bmp", "refs/rgb24.png", 8, 8, 8},
        SuiteCase{"q/rgb24prof.bmp", "refs/rgb24.png", 8, 8, 8},
        SuiteCase{"q/rgb24lprof.bmp", "refs/rgb24.png", 8, 8, 8},
        SuiteCase{"q/rgb32fakealpha.bmp", "refs/rgb24.png", 8, 8, 8},
        SuiteCase{"q/rgb32h52.bmp", "refs/rgb24.png", 8, 8, 8},
        SuiteCase{"q/rgb32-xbgr.bmp", "refs/rgb24.png", 8, 8, 8}),
    [](const auto& info) { return TestName(info.param.bmp); });

TEST(CLfImageBMP, NonSquareFileKeepsItsPixelsAndResolution)
{
    CLfImage img;
    // The file is 127 x 32 and its horizontal resolution is twice its vertical one, which must
    // survive decoding.
    ASSERT_TRUE(img.Load(Suite("g/pal8nonsquare.bmp").c_str(), lfimg::kTypeBMP)) << img.GetLastError();
    EXPECT_EQ(img.GetWidth(), 127);
    EXPECT_EQ(img.GetHeight(), 32);
    EXPECT_EQ(img.info.xDpi, 2 * img.info.yDpi);
}

// Every file of the suite either decodes to an image of its stated size or fails with
// a message; the sanitizers watch for everything else.
TEST(CLfImageBMP, EverySuiteFileDecodesOrFailsCleanly)
{
    int files = 0;
    // In the g, q, b and x folders, a success needs a width and pixel bits, and a failure needs a
    // message.
    for (const char* folder : {"g", "q", "b", "x"}) {
        for (const auto& entry : std::filesystem::directory_iterator(Suite(folder))) {
            if (entry.path().extension() != ".bmp")
                continue;
            ++files;
            const std::vector<uint8_t> bytes = lftest::ReadBytes(entry.path());
            CLfImageBMP img;
            if (DecodeBytes(img, bytes)) {
                EXPECT_GT(img.GetWidth(), 0) << entry.path();
                EXPECT_NE(img.info.bits, nullptr) << entry.path();
            } else {
                EXPECT_STRNE(img.GetLastError(), "") << entry.path();
            }
        }
    }
    // More than 80 files must be found, so a missing corpus fails instead of passing with no
    // checks.
    EXPECT_GT(files, 80);
}

struct BadCase {
    const char* file;
    const char* error;
};
void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.file;
}

class BmpSuiteBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(BmpSuiteBad, IsRefused)
{
    CLfImageBMP img;
    EXPECT_FALSE(DecodeBytes(img, lftest::ReadBytes(Suite(GetParam().file))));
    EXPECT_NE(std::strstr(img.GetLastError(), GetParam().error), nullptr) << img.GetLastError();
}

// q/rgba64.bmp and q/rgb24jpeg.bmp are questionable files that this decoder refuses by their bit
// count.
INSTANTIATE_TEST_SUITE_P(
    Bad, BmpSuiteBad,
    ::testing::Values(BadCase{"b/badbitcount.bmp", "bits per pixel"}, BadCase{"b/badwidth.bmp", "width"},
                      BadCase{"b/badpalettesize.bmp", "palette of"}, BadCase{"b/reallybig.bmp", lfimg::kMaxMemoryError},
                      BadCase{"b/shortfile.bmp", "truncated"}, BadCase{"b/rgb16-880.bmp", "colour masks"},
                      BadCase{"q/rgba64.bmp", "bits per pixel"}, BadCase{"q/rgb24jpeg.bmp", "bits per pixel"}),
    [](const auto& info) { return TestName(info.param.file); });

}  // namespace
