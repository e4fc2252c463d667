/*
 * Tests the PCX codec at 1, 4, 8 and 24 bits, with and without alpha. Round trips build a picture,
 * encode it with EncodeTo and decode it with DecodeFrom, then compare with SamePicture. Other
 * tests parse the written header with lfpcx::ParseHeader, call the static run-length and plane
 * helpers directly, or craft headers with Header() to check the exact error strings for bad input.
 * When ImageMagick is installed, decoding corpus files and reading written files are both compared
 * against it.
 */
#include "image/codecs/CLfImagePCX.h"

#include "image/codecs/CLfImagePCX_priv.h"
#include "tests/image/CodecTestUtil.h"

#include <gtest/gtest.h>

using namespace lftest;

namespace {

// One depth to test and whether the picture carries an alpha channel; Name turns it into trace
// text such as "24+alpha".
struct Shape {
    uint32_t bpp;
    bool alpha;
};

std::string Name(const Shape& s)
{
    return std::to_string(s.bpp) + (s.alpha ? "+alpha" : "");
}

TEST(CLfImagePCX, RoundTripIsExactForEveryDepth)
{
    for (Shape s : {Shape{1, false}, Shape{4, false}, Shape{8, false}, Shape{24, false}, Shape{24, true}}) {
        // Odd widths 7 and 33 leave partial bytes in 1- and 4-bit lines and a padded byte per
        // line, while 1x1 is the smallest picture.
        for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 5}, std::pair{33, 3}, std::pair{64, 9}}) {
            SCOPED_TRACE(Name(s) + " bits " + std::to_string(w) + "x" + std::to_string(h));
            auto img = MakePicture(w, h, s.bpp, s.alpha);
            // X and Y resolutions differ so that a swap of the two on write or read is caught.
            img->SetXDPI(150);
            img->SetYDPI(72);
            Bytes file;
            ASSERT_TRUE(EncodeTo<CLfImagePCX>(*img, file));
            auto back = DecodeFrom<CLfImagePCX>(file);
            ASSERT_TRUE(back->IsValid()) << back->GetLastError();
            EXPECT_EQ(back->GetBpp(), s.bpp);
            EXPECT_EQ(back->alpha != nullptr, s.alpha);
            EXPECT_EQ(back->info.xDpi, 150);
            EXPECT_EQ(back->info.yDpi, 72);
            EXPECT_TRUE(SamePicture(*img, *back));
        }
    }
}

// Each case's bytesPerLine is the line's bytes rounded up to even. For 4-bit at width 9 there are
// four 1-bit planes, and 9 bits need 2 bytes. For 1-bit at width 17, 17 bits need 3 bytes, giving
// 4. For 8-bit and 24-bit at width 7, 7 bytes give 8. Only 24-bit pictures set paletteInfo to 1,
// and alpha adds a fourth plane.
TEST(CLfImagePCX, HeaderFieldsFollowTheDepth)
{
    struct Case {
        Shape shape;
        int width;
        int planes, bits, bytesPerLine, paletteInfo;
    } cases[] = {
        {{24, false}, 7, 3, 8, 8, 1},   // odd width: one pad byte per plane line
        {{24, true}, 8, 4, 8, 8, 1},
        {{8, false}, 7, 1, 8, 8, 0},
        {{4, false}, 9, 4, 1, 2, 0},
        {{1, false}, 17, 1, 1, 4, 0},
    };
    for (const auto& c : cases) {
        auto img = MakePicture(c.width, 3, c.shape.bpp, c.shape.alpha);
        Bytes file;
        ASSERT_TRUE(EncodeTo<CLfImagePCX>(*img, file));
        const lfpcx::Header h = lfpcx::ParseHeader(file.data());
        EXPECT_EQ(h.planes, c.planes) << Name(c.shape);
        EXPECT_EQ(h.bitsPerPixel, c.bits) << Name(c.shape);
        EXPECT_EQ(h.bytesPerLine, c.bytesPerLine) << Name(c.shape);
        EXPECT_EQ(h.paletteInfo, c.paletteInfo) << Name(c.shape);
        // xMax and yMax are inclusive, so a 3-row picture has yMax 2.
        EXPECT_EQ(h.xMax, c.width - 1);
        EXPECT_EQ(h.yMax, 2);
    }
}

TEST(CLfImagePCX, RunLengthWriters)
{
    std::vector<uint8_t> out;
    CLfImagePCX::RunState state;
    // 100 equal bytes split into a run of 63, written as 0xFF (0xC0|63) then 7, and a run of 37,
    // written as 0xE5 then 7.
    for (int i = 0; i < 100; ++i)
        CLfImagePCX::WriteRunByte(7, state, out);
    // A single byte at 0xC0 or above would read as a count, so it goes out as a run of one: 0xC1,
    // 0xC5.
    CLfImagePCX::WriteRunByte(0xC5, state, out);
    CLfImagePCX::WriteRunByte(3, state, out);
    // The negative value flushes the pending 3, and the expected bytes show this call also writes
    // a trailing 0.
    CLfImagePCX::WriteRunByte(-2, state, out);
    EXPECT_EQ(out, (Bytes{0xFF, 7, 0xE5, 7, 0xC1, 0xC5, 3, 0}));

    out.clear();
    Bytes line(100, 9);
    line.push_back(0xC5);
    line.push_back(1);
    // WriteRunLine codes the same sequence of runs but ends the line without the trailing 0 that
    // the negative WriteRunByte call added.
    CLfImagePCX::WriteRunLine(line.data(), int(line.size()), out);
    EXPECT_EQ(out, (Bytes{0xFF, 9, 0xE5, 9, 0xC1, 0xC5, 1}));
}

TEST(CLfImagePCX, IndexConversions)
{
    const Bytes planes{0xF0, 0xCC, 0xAA};  // three planes of one byte
    Bytes indices(8);
    // Plane k supplies bit k of each index, most significant bit first. Pixel 1 reads 1 from 0xF0,
    // 1 from 0xCC and 0 from 0xAA, giving 1+2=3.
    CLfImagePCX::PlanarToIndices(indices.data(), planes.data(), 1, 3, 1);
    EXPECT_EQ(indices, (Bytes{7, 3, 5, 1, 6, 2, 4, 0}));

    const Bytes packed{0x1B, 0xE4};
    Bytes two(8);
    // Packed pixels are read high bits first: 0x1B at 2 bits gives 0,1,2,3. At 4 bits, 0x1B and
    // 0xE4 give 1, 11, 14 and 4.
    CLfImagePCX::PackedToIndices(two.data(), packed.data(), 2, 1, 2);
    EXPECT_EQ(two, (Bytes{0, 1, 2, 3, 3, 2, 1, 0}));
    Bytes four(4);
    CLfImagePCX::PackedToIndices(four.data(), packed.data(), 2, 1, 4);
    EXPECT_EQ(four, (Bytes{1, 11, 14, 4}));

    uint8_t plane[2] = {};
    const Bytes idx{1, 0, 3, 2, 1, 1, 0, 0, 3};
    // Only bit 1 of each index is gathered: 0,0,1,1,0,0,0,0 fill the first byte as 0x30. The ninth
    // index, 3, sets the top bit of the second byte, 0x80.
    CLfImagePCX::IndicesToPlane(idx.data(), 9, plane, 1);
    EXPECT_EQ(plane[0], 0x30);
    EXPECT_EQ(plane[1], 0x80);
}

TEST(CLfImagePCX, WhiteBlackPaletteIsWrittenInverted)
{
    // The palette is set white-first, yet the written color map starts with black. The decoded
    // indices are therefore the inverse of the source's, while the colours and SamePicture still
    // match.
    auto img = MakePicture(10, 4, 1);
    img->SetPaletteColor(0, 255, 255, 255);
    img->SetPaletteColor(1, 0, 0, 0);
    Bytes file;
    ASSERT_TRUE(EncodeTo<CLfImagePCX>(*img, file));
    const lfpcx::Header h = lfpcx::ParseHeader(file.data());
    EXPECT_EQ(Bytes(h.colorMap, h.colorMap + 6), (Bytes{0, 0, 0, 255, 255, 255}));
    auto back = DecodeFrom<CLfImagePCX>(file);
    ASSERT_TRUE(back->IsValid());
    EXPECT_EQ(back->GetPixelIndex(0, 0), 1 - img->GetPixelIndex(0, 0));
    EXPECT_TRUE(SamePicture(*img, *back));
}

TEST(CLfImagePCX, FailedWritesAreReported)
{
    // Each case gets a fresh codec because GetLastError keeps the last failure. ShortWriteStream
    // accepts only limit bytes, so 0 and 100 fail while the header is written and 200 fails after
    // it.
    auto img = MakePicture(40, 40, 8);
    struct Case {
        size_t limit;
        const char* error;
    } cases[] = {{0, "cannot write PCX header"}, {100, "cannot write PCX header"}, {200, "PCX write failed"}};
    for (const auto& c : cases) {
        CLfImagePCX codec;
        codec.Ghost(img.get());
        ShortWriteStream stream(c.limit);
        EXPECT_FALSE(codec.Encode(&stream));
        EXPECT_STREQ(codec.GetLastError(), c.error);
    }
}

// A header for a hostile file; data follows it.
Bytes Header(int xMin, int xMax, int bits, int planes, int bytesPerLine, int yMax = 0)
{
    // Manufacturer 10, version 5 and run-length encoding 1 make a header the decoder accepts, and
    // each case breaks one field. Fields not set here keep lfpcx::Header's defaults.
    lfpcx::Header h;
    h.manufacturer = 10;
    h.version = 5;
    h.encoding = 1;
    h.bitsPerPixel = uint8_t(bits);
    h.xMin = uint16_t(xMin);
    h.xMax = uint16_t(xMax);
    h.yMax = uint16_t(yMax);
    h.planes = uint8_t(planes);
    h.bytesPerLine = uint16_t(bytesPerLine);
    Bytes b(lfpcx::kHeaderSize);
    lfpcx::WriteHeader(h, b.data());
    return b;
}

TEST(CLfImagePCX, HostileFilesAreRefused)
{
    const Bytes someData(4000, 0x11);
    Bytes notPcx = Header(0, 7, 8, 1, 8);
    notPcx[0] = 11;
    Bytes rle2 = Header(0, 7, 8, 1, 8);
    rle2[2] = 2;
    // One 8-pixel line of literal 1s, then 13 where the palette marker 12 belongs, then 768
    // palette bytes.
    Bytes noSignature = With(Header(0, 7, 8, 1, 8), Bytes(8, 1));
    noSignature.push_back(13);
    noSignature.resize(noSignature.size() + 768);
    // "Run past the image" has one 24-byte row (3 planes of 8), but 5+63 bytes are asked for. The
    // huge case is refused by the memory limit before any data is read, while the 1000x1000 case
    // needs far more than 4000 bytes and reads short.
    struct Case {
        const char* what;
        Bytes data;
        const char* error;
    } cases[] = {
        {"empty", {}, "Can't read PCX image"},
        {"short header", Bytes(100, 10), "Can't read PCX image"},
        {"manufacturer 11", notPcx, "Error: Not a PCX file"},
        {"encoding 2", rle2, "PCX file has unknown encoding scheme"},
        {"Xmin > Xmax", With(Header(9, 2, 8, 1, 8), someData), "PCX image spans no pixels: Xmin 9, Xmax 2, Ymin 0, Ymax 0"},
        {"BytesPerLine 0", With(Header(0, 7, 8, 1, 0), someData), "PCX BytesPerLine 0 does not fit 8 pixels of 8 bits"},
        {"BytesPerLine 1", With(Header(0, 7, 8, 1, 1), someData), "PCX BytesPerLine 1 does not fit 8 pixels of 8 bits"},
        {"BytesPerLine 1000", With(Header(0, 7, 8, 1, 1000), someData), "PCX BytesPerLine 1000 does not fit 8 pixels of 8 bits"},
        {"5 planes", With(Header(0, 7, 8, 5, 8), someData), "Can't handle image with more than 4 planes"},
        {"0 planes", With(Header(0, 7, 8, 0, 8), someData), "PCX header gives 0 colour planes"},
        {"3 bits", With(Header(0, 7, 3, 1, 3), someData), "PCX header gives 3 bits per pixel"},
        {"2 planes of 8 bits", With(Header(0, 7, 8, 2, 8), someData), "Can't handle more than 1 bit per pixel"},
        {"run past the image", With(Header(0, 7, 8, 3, 8), Bytes{0xC5, 1, 0xFF, 2, 0xC0 | 60, 3}), "repeat count spans end of image"},
        {"data ends", With(Header(0, 7, 8, 3, 8), Bytes{0xC5, 1, 0xFF}), "corrupted PCX"},
        {"huge size, little data", With(Header(0, 0xFFFE, 8, 3, 0xFFFF, 0xFFFF), someData), "LFIMAGE_MAX_MEMORY exceeded"},
        {"large size, little data", With(Header(0, 999, 8, 1, 1000, 999), someData), "corrupted PCX"},
        {"palette without 12", noSignature, "bad color map signature"},
        {"palette cut", With(With(Header(0, 7, 8, 1, 8), Bytes(8, 1)), Bytes{12, 1, 2, 3}), "corrupted PCX"},
    };
    for (const auto& c : cases)
        ExpectRefused<CLfImagePCX>(c.data, c.error, c.what);
}

// The 256-colour palette is the file's last 769 bytes: a file with bytes between
// its image data and the palette marker (as some games' files have) takes its
// colours from there; one whose palette follows the data but is itself followed
// by a few stray bytes still takes it from after the data.
TEST(CLfImagePCX, EightBitPaletteIsReadFromTheEndOfTheFile)
{
    // 8 x 2 pixels: indices 0..7 on the top row, 200 on the bottom one.
    const Bytes data{0, 1, 2, 3, 4, 5, 6, 7, 0xC8, 200};
    // Palette entry i is (i, 255-i, i/2), so index 5 is (5,250,2) and index 200 is (200,55,100).
    Bytes palette{lfpcx::kPaletteSignature};
    for (int i = 0; i < 256; ++i)
        palette.insert(palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"palette after the data", With(With(Header(0, 7, 8, 1, 8, 1), data), palette)},
        {"two bytes before the palette", With(With(With(Header(0, 7, 8, 1, 8, 1), data), Bytes{0, 0}), palette)},
        {"a marker among the gap's bytes", With(With(With(Header(0, 7, 8, 1, 8, 1), data), Bytes{12, 12, 0}), palette)},
        {"stray bytes after the palette", With(With(With(Header(0, 7, 8, 1, 8, 1), data), palette), Bytes{0, 0})},
    };
    // The gap bytes, including stray 12s, are never taken as the marker. The palette is the 769
    // bytes at the file's end, except when trailing bytes follow a palette that sits right after
    // the data. Row y=1 is the first row coded, index 5 on the top row, and y=0 holds the run 0xC8
    // 200, eight pixels of 200.
    for (const auto& c : cases) {
        auto img = DecodeFrom<CLfImagePCX>(c.file);
        ASSERT_TRUE(img->IsValid()) << c.what << ": " << img->GetLastError();
        ASSERT_EQ(img->GetBpp(), 8u);
        const RGBQUAD top = img->GetPixelColor(5, 1), bottom = img->GetPixelColor(3, 0);
        EXPECT_EQ(top.rgbRed, 5) << c.what;
        EXPECT_EQ(top.rgbGreen, 250) << c.what;
        EXPECT_EQ(top.rgbBlue, 2) << c.what;
        EXPECT_EQ(bottom.rgbRed, 200) << c.what;
        EXPECT_EQ(bottom.rgbGreen, 55) << c.what;
        EXPECT_EQ(bottom.rgbBlue, 100) << c.what;
    }
}

TEST(CLfImagePCX, CorpusFilesMatchImageMagick)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    struct Case {
        const char* name;
        uint32_t bpp;
    } cases[] = {{"F_1bit_97x61.pcx", 24}, {"grad_24bit_131x67.pcx", 24}, {"grad_4plane_131x67.pcx", 4},
                 {"grad_8bit_131x67.pcx", 8}, {"grad_im_131x67.pcx", 24}};
    // Besides matching ImageMagick, every file must be refused when cut at its start, around 127
    // and 128 bytes, at its half and one byte short of its end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = Corpus(std::string("generated/pcx/") + c.name);
        auto img = DecodeFile<CLfImagePCX>(file);
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        EXPECT_EQ(img->GetBpp(), c.bpp);
        EXPECT_TRUE(MatchesMagick(*img, MagickRgba(file)));
        const Bytes whole = lftest::ReadBytes(file);
        for (size_t cut : {size_t(0), size_t(127), size_t(128), whole.size() / 2, whole.size() - 1})
            ExpectCutRefused<CLfImagePCX>(whole, cut);
    }
    auto bad = DecodeFile<CLfImagePCX>(Corpus("generated/pcx/bad_truncated.pcx"));
    EXPECT_FALSE(bad->IsValid());
    EXPECT_STREQ(bad->GetLastError(), "corrupted PCX");
}

TEST(CLfImagePCX, ImageMagickReadsOurFiles)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    lftest::TempDir dir;
    for (Shape s : {Shape{1, false}, Shape{4, false}, Shape{8, false}, Shape{24, false}, Shape{24, true}}) {
        SCOPED_TRACE(Name(s));
        // Width 33 gives odd line lengths at every depth, and the identify line must report 33x3.
        auto img = MakePicture(33, 3, s.bpp, s.alpha);
        Bytes file;
        ASSERT_TRUE(EncodeTo<CLfImagePCX>(*img, file));
        const auto path = dir / "out.pcx";
        lftest::WriteBytes(path, file);
        EXPECT_EQ(MagickIdentify(path), "PCX 33x3\n");
        // ImageMagick takes a set bit of a 1-bit file for black; ours is white.
        if (s.bpp != 1) {
            EXPECT_TRUE(MatchesMagick(*img, MagickRgba(path), s.alpha));
        }
    }
}

}  // namespace
