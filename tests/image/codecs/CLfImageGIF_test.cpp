/*
 * Tests the GIF codec by encoding palette and true-colour pictures with the three coder options,
 * decoding them back, and checking the bytes in between: the screen header, the control block, the
 * tile descriptors and the animation loop block. Hand-built byte streams from SmallGif, Codes and
 * GifWithTable drive the decoder through refusals, damaged LZW data, extension blocks, frames
 * outside the screen, per-frame transparency and frames kept under later ones. Descriptors walks
 * the block structure of a written file so that tests can count frames and read descriptor fields.
 * The last part checks the decoder against ImageMagick and two public conformance corpora, with
 * listed files allowed other outcomes.
 */
#include "image/codecs/CLfImageGIF.h"

#include "tests/image/CodecTestUtil.h"

#include <gtest/gtest.h>

#include "image/LfSaveLoss.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace lftest;

namespace {

// A transIndex of -1 means no transparent index; the tests below expect -1 back after a round trip
// whenever none was set.
std::unique_ptr<CLfImage> Palette(int w, int h, uint32_t bpp, int transIndex = -1)
{
    auto img = MakePicture(w, h, bpp);
    img->info.transIndex = transIndex;
    return img;
}

Bytes EncodeGif(CLfImage& img, uint32_t coder)
{
    // The coder number travels in info.codecOption. CodersDifferInSize shows 1 as the largest
    // output, 2 as the smallest and 0 in between.
    img.info.codecOption = coder;
    Bytes file;
    std::string error;
    // EXPECT_TRUE does not stop the test, so a failed encode returns whatever the stream held,
    // possibly nothing, and the caller's next check reports it.
    EXPECT_TRUE(EncodeTo<CLfImageGIF>(img, file, &error)) << error;
    return file;
}

// Offsets of the image descriptors of a file written by us (no stray 0x2C:
// walks the blocks).
std::vector<size_t> Descriptors(const Bytes& f)
{
    // The walk expects a complete file as the encoder writes it. Each block's size byte is
    // trusted, and nothing checks the offsets before f[10] and f[p + 9] are read.
    std::vector<size_t> at;
    // Thirteen bytes are the 6-byte signature and the 7-byte logical screen descriptor; f[10] is
    // the screen's packed byte.
    size_t p = 13;
    if (f[10] & 0x80)
        p += 3u * (2u << (f[10] & 7));
    // Stops at the 0x3B trailer or at the end of the data, so a file without a trailer still
    // yields its descriptors.
    while (p < f.size() && f[p] != 0x3B) {
        if (f[p] == 0x21) {
            // An extension is the 0x21 introducer plus a label byte; its sub-blocks are skipped by
            // the shared loop below.
            p += 2;
        } else {
            // Any byte other than 0x21 is taken as a 0x2C image descriptor: 1 separator, 8 bytes
            // of position and size, and the packed byte at offset 9.
            at.push_back(p);
            const uint8_t packed = f[p + 9];
            p += 10;
            if (packed & 0x80)
                p += 3u * (2u << (packed & 7));
            ++p;  // code size
        }
        // Each sub-block is a length byte plus that many bytes; the walk ends on the zero-length
        // terminator, which the next line steps over.
        while (p < f.size() && f[p] != 0)
            p += 1u + f[p];
        ++p;
    }
    return at;
}

TEST(CLfImageGIF, RoundTripIsExactForEveryDepthCoderAndTransparency)
{
    // 3 depths × 3 coders × 2 transparency choices × 4 sizes make 72 round trips. A width of 300
    // needs the high byte of the 16-bit width field, and 1x1 is the smallest frame.
    for (uint32_t bpp : {1u, 4u, 8u}) {
        for (uint32_t coder : {0u, 1u, 2u}) {
            for (int trans : {-1, 1}) {
                for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 5}, std::pair{33, 3}, std::pair{300, 40}}) {
                    SCOPED_TRACE(std::to_string(bpp) + " bits, coder " + std::to_string(coder) + ", trans " +
                                 std::to_string(trans) + ", " + std::to_string(w) + "x" + std::to_string(h));
                    auto img = Palette(w, h, bpp, trans);
                    // A delay other than 0 shows that the control block carries the delay through
                    // encode and decode.
                    img->info.frameDelay = 7;
                    const Bytes file = EncodeGif(*img, coder);
                    auto back = DecodeFrom<CLfImageGIF>(file);
                    ASSERT_TRUE(back->IsValid()) << back->GetLastError();
                    EXPECT_EQ(back->GetBpp(), bpp);
                    EXPECT_EQ(back->info.transIndex, trans);
                    EXPECT_EQ(back->info.frameDelay, 7u);
                    EXPECT_EQ(back->info.frameCount, 1);
                    EXPECT_TRUE(SamePicture(*img, *back));
                }
            }
        }
    }
}

size_t DistinctColours(const CLfImage& img)
{
    std::set<uint32_t> colours;
    // Colours are keyed on red, green and blue packed into 24 bits; the fourth byte of RGBQUAD is
    // left out, so it never makes two colours distinct.
    for (const RGBQUAD& c : Pixels(img))
        colours.insert(uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue);
    return colours.size();
}

TEST(CLfImageGIF, TrueColourRoundTripsThroughTilesOrOnePalette)
{
    for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 5}, std::pair{33, 3}, std::pair{40, 20}, std::pair{17, 31}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        auto img = MakePicture(w, h, 24);
        const Bytes file = EncodeGif(*img, 0);
        // Tiles are 17 wide and 15 tall, rounded up at the right and bottom edges. A tile of 255
        // pixels has at most 255 colours, so it always fits one 256-entry local table. For 40x20:
        // (56 / 17) * (34 / 15) = 3 * 2 = 6 tiles.
        const size_t tiles = size_t(((w + 16) / 17) * ((h + 14) / 15));
        // A picture of 256 colours or fewer is expected as a single frame; above that, as one
        // descriptor per tile.
        EXPECT_EQ(DistinctColours(*img) <= 256 ? 1u : tiles, Descriptors(file).size());
        auto back = DecodeFrom<CLfImageGIF>(file);
        ASSERT_TRUE(back->IsValid()) << back->GetLastError();
        EXPECT_TRUE(SamePicture(*img, *back));
    }
}

// A palette picture raised to 24 bits (as the editor raises one it opens), its clear
// entry now a plane of clear pixels: written as one frame with its colours again, the
// clear pixels as its transparent index, and the save judgement sees it kept.
TEST(CLfImageGIF, TrueColourThatFitsAPaletteIsOneFrameWithIt)
{
    auto palette = Palette(61, 45, 8, 7);
    // The copy keeps the palette picture's indices, so the alpha plane can be set from them before
    // the depth is raised.
    CLfImage raised(*palette);
    ASSERT_TRUE(raised.AlphaCreate());
    for (int y = 0; y < raised.GetHeight(); ++y)
        for (int x = 0; x < raised.GetWidth(); ++x)
            raised.AlphaSet(x, y, raised.GetPixelIndex(x, y) == 7 ? 0 : 255);
    // With the index cleared, the alpha plane is the only record of the clear pixels once the
    // picture is at 24 bits.
    raised.info.transIndex = -1;
    ASSERT_TRUE(raised.IncreaseBpp(24));
    ASSERT_EQ(raised.GetBpp(), 24u);
    // Both checks come before encoding: the picture must count as writing transparency, and the
    // save judgement must report nothing lost against the palette file it came from.
    EXPECT_TRUE(lfimg::WritesTransparency(raised, lfimg::kTypeGIF));
    EXPECT_TRUE(lfimg::WhatASaveWouldLose(lfimg::FileHolding::Of(*palette), raised, lfimg::kTypeGIF).empty());

    const Bytes file = EncodeGif(raised, 2);
    ASSERT_EQ(Descriptors(file).size(), 1u);
    // 0x80 is the global-table flag and a size field of 7 gives 2 << 7 = 256 entries.
    EXPECT_EQ(file[10] & 0x87, 0x87) << "one global table of 256 entries";
    auto back = DecodeFrom<CLfImageGIF>(file);
    ASSERT_TRUE(back->IsValid()) << back->GetLastError();
    EXPECT_EQ(back->GetBpp(), 8u);
    // The transparent index is compared as found in the file, not as 7: any index works, provided
    // exactly the clear pixels carry it.
    ASSERT_GE(back->info.transIndex, 0);
    for (int y = 0; y < back->GetHeight(); ++y)
        for (int x = 0; x < back->GetWidth(); ++x) {
            const bool clear = palette->GetPixelIndex(x, y) == 7;
            ASSERT_EQ(back->GetPixelIndex(x, y) == back->info.transIndex, clear) << x << "," << y;
            if (!clear) {
                ASSERT_TRUE(SameColor(Colour(*back, x, y), Colour(*palette, x, y))) << x << "," << y;
            }
        }
}

TEST(CLfImageGIF, TrueColourTableSizeTransparencyAndPartialCover)
{
    // Three colours, a colour key: two bits of table, the keyed pixels clear.
    CLfImage keyed(5, 2, 24);
    // The key colour counts as the third colour, so the encoder needs a table of 4 entries; that
    // is the size field of 1 checked below.
    const RGBQUAD red = Rgb(200, 0, 0), blue = Rgb(0, 0, 200), key = Rgb(1, 2, 3);
    for (int x = 0; x < 5; ++x) {
        keyed.SetPixelColor(x, 0, x % 2 ? red : blue);
        keyed.SetPixelColor(x, 1, x == 2 ? key : red);
    }
    // At 24 bits a transparent index of 0 together with transColor marks every pixel of that
    // colour as clear.
    keyed.info.transIndex = 0;
    keyed.info.transColor = key;
    Bytes file = EncodeGif(keyed, 0);
    EXPECT_EQ(Descriptors(file).size(), 1u);
    // 0x81 is the global-table flag with a size field of 1, so 2 << 1 = 4 entries.
    EXPECT_EQ(file[10] & 0x87, 0x81) << "a table of four entries";
    auto back = DecodeFrom<CLfImageGIF>(file);
    ASSERT_TRUE(back->IsValid()) << back->GetLastError();
    EXPECT_EQ(back->GetPixelIndex(2, 1), back->info.transIndex);
    EXPECT_TRUE(SameColor(Colour(*back, 1, 0), red));
    EXPECT_TRUE(SameColor(Colour(*back, 0, 0), blue));

    // Partly covered pixels cannot be written: laid onto white, still one frame.
    CLfImage soft(4, 1, 24);
    // The pixels are left at their initial black; only alpha varies, as 0, 128, 255 and 255.
    soft.AlphaCreate();
    for (int x = 0; x < 4; ++x)
        soft.AlphaSet(x, 0, uint8_t(x == 0 ? 0 : x == 1 ? 128 : 255));
    // Alpha 128 can be neither a clear pixel nor an opaque one, so the picture is not taken as
    // writing transparency and the file gets no transparent index.
    EXPECT_FALSE(lfimg::WritesTransparency(soft, lfimg::kTypeGIF));
    file = EncodeGif(soft, 0);
    EXPECT_EQ(Descriptors(file).size(), 1u);
    back = DecodeFrom<CLfImageGIF>(file);
    ASSERT_TRUE(back->IsValid()) << back->GetLastError();
    EXPECT_EQ(back->info.transIndex, -1);
    EXPECT_EQ(Strs(Pixels(*back)), Strs({Rgb(255, 255, 255), Rgb(127, 127, 127), Rgb(0, 0, 0), Rgb(0, 0, 0)}));

    // 257 colours: tiles with tables of their own, as before.
    CLfImage many(257, 1, 24);
    for (int x = 0; x < 257; ++x)
        many.SetPixelColor(x, 0, Rgb(uint8_t(x), uint8_t(x >> 8), 9));
    EXPECT_GT(Descriptors(EncodeGif(many, 0)).size(), 1u);
}

TEST(CLfImageGIF, TilesOfFortyByTwenty)
{
    auto img = MakePicture(40, 20, 24);
    const Bytes file = EncodeGif(*img, 0);
    // The high bit of the packed byte is clear, so no global table precedes the tiles.
    EXPECT_EQ(file[10], 0x11) << "no global table";
    const auto at = Descriptors(file);
    ASSERT_EQ(at.size(), 6u);
    // Tiles are expected row by row from the top left: 40 = 17 + 17 + 6 across and 20 = 15 + 5
    // down.
    const int expect[6][4] = {{0, 0, 17, 15}, {17, 0, 17, 15}, {34, 0, 6, 15}, {0, 15, 17, 5}, {17, 15, 17, 5}, {34, 15, 6, 5}};
    for (size_t i = 0; i < 6; ++i) {
        // d starts after the 0x2C separator; left, top, width and height follow as 16-bit
        // little-endian values, then the packed byte.
        const uint8_t* d = &file[at[i] + 1];
        EXPECT_EQ(d[0] | (d[1] << 8), expect[i][0]);
        EXPECT_EQ(d[2] | (d[3] << 8), expect[i][1]);
        EXPECT_EQ(d[4] | (d[5] << 8), expect[i][2]);
        EXPECT_EQ(d[6] | (d[7] << 8), expect[i][3]);
        EXPECT_EQ(d[8], 0x87) << "256-entry local table";
    }
}

TEST(CLfImageGIF, ScreenHeaderAndControlBlock)
{
    struct Case {
        uint32_t bpp;
        uint8_t packed;
        int codeSize;
    } cases[] = {{1, 0x80, 2}, {4, 0xE3, 4}, {8, 0xE7, 8}};
    for (const auto& c : cases) {
        for (int trans : {-1, 5}) {
            auto img = Palette(3, 2, c.bpp, trans);
            img->info.frameDelay = 0x1234;
            const Bytes f = EncodeGif(*img, 2);
            EXPECT_EQ(std::string(f.begin(), f.begin() + 6), "GIF89a");
            EXPECT_EQ(f[10], c.packed);
            // The control block is expected right after the 13-byte header and a global table of 3
            // bytes per palette entry.
            const size_t gce = 13 + 3 * img->GetNumColors();
            // Checking the size first keeps the indexed reads below inside the file.
            ASSERT_GT(f.size(), gce + 18);
            EXPECT_EQ(Bytes(f.begin() + long(gce), f.begin() + long(gce) + 8),
                      (Bytes{0x21, 0xF9, 4, uint8_t(trans < 0 ? 0 : 1), 0x34, 0x12, uint8_t(trans < 0 ? 0xFF : 5), 0}));
            // The code size follows the 8-byte control block and the 10-byte descriptor, since
            // these files have no local table.
            EXPECT_EQ(f[gce + 8 + 10], c.codeSize) << "code size after the descriptor";
        }
    }
}

TEST(CLfImageGIF, CodersDifferInSize)
{
    auto img = Palette(120, 80, 8);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            img->SetPixelIndex(x, y, uint8_t(x / 10 + y / 20));
    const size_t plain = EncodeGif(*img, 1).size();
    const size_t lzw = EncodeGif(*img, 2).size();
    const size_t rle = EncodeGif(*img, 0).size();
    // The plain coder is expected to take more than one byte per pixel; the other two must come in
    // under a fifth and a half of it.
    EXPECT_GT(plain, size_t(120 * 80));
    EXPECT_LT(lzw, plain / 5);
    EXPECT_LT(rle, plain / 2);
}

TEST(CLfImageGIF, EncoderFailures)
{
    CLfImage empty;
    Bytes file;
    std::string error;
    EXPECT_FALSE(EncodeTo<CLfImageGIF>(empty, file, &error));
    // An image holding no picture is refused before anything is written, with this exact message.
    EXPECT_EQ(error, "null image!!!");

    for (uint32_t bpp : {8u, 24u}) {
        auto img = MakePicture(60, 60, bpp);
        // The stream accepts limit bytes and then fails: at once, inside the header, and part way
        // into the data. All three must give the same write error at 8 and at 24 bits.
        for (size_t limit : {size_t(0), size_t(10), size_t(900)}) {
            CLfImageGIF codec;
            codec.Ghost(img.get());
            ShortWriteStream stream(limit);
            EXPECT_FALSE(codec.Encode(&stream)) << bpp << " bits, " << limit;
            EXPECT_STREQ(codec.GetLastError(), "Write Error in GIF file");
        }
    }
}

TEST(CLfImageGIF, SingleImageIsWrittenAtTheOrigin)
{
    auto img = Palette(5, 4, 8);
    // The offsets are set so that the test can show a single image ignores them.
    img->info.xOffset = 3;
    img->info.yOffset = 2;
    const Bytes f = EncodeGif(*img, 2);
    const auto at = Descriptors(f);
    ASSERT_EQ(at.size(), 1u);
    // The low bytes of left and top are OR-ed; both must be zero. The high bytes are not read.
    EXPECT_EQ(f[at[0] + 1] | f[at[0] + 3], 0);
    EXPECT_TRUE(SamePicture(*img, *DecodeFrom<CLfImageGIF>(f)));
}

TEST(CLfImageGIF, AnimatedFileKeepsEveryFrame)
{
    std::vector<std::unique_ptr<CLfImage>> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(Palette(9, 6, 8));
        // Each frame differs from the others by one pixel of index 200 and by its delay of 10, 20
        // or 30, so decoding the wrong frame shows.
        frames.back()->SetPixelIndex(i, 0, 200);
        frames.back()->info.frameDelay = uint32_t(10 * (i + 1));
    }
    CLfImage* list[3] = {frames[0].get(), frames[1].get(), frames[2].get()};
    // The writer runs with its last argument false and then true; both files must hold the same
    // frames.
    for (bool local : {false, true}) {
        CLfImageGIF writer;
        CLfMemoryStream stream;
        ASSERT_TRUE(writer.Encode(&stream, list, 3, local)) << writer.GetLastError();
        const Bytes f(stream.GetBuffer(), stream.GetBuffer() + stream.Size());
        const std::string text(f.begin(), f.end());
        // The loop block is the NETSCAPE2.0 application block followed by a 3-byte sub-block
        // starting with 1.
        EXPECT_NE(text.find("NETSCAPE2.0\x03\x01"), std::string::npos);
        for (int i = 0; i < 3; ++i) {
            auto back = DecodeFrom<CLfImageGIF>(f, i);
            ASSERT_TRUE(back->IsValid()) << back->GetLastError();
            EXPECT_EQ(back->info.frameCount, 3);
            EXPECT_EQ(back->info.frameDelay, uint32_t(10 * (i + 1)));
            EXPECT_TRUE(SamePicture(*frames[size_t(i)], *back)) << "frame " << i;
        }
        // Asking for the frame after the last one fails, but the decode still fills in how many
        // frames the file has.
        auto beyond = DecodeFrom<CLfImageGIF>(f, 3);
        EXPECT_FALSE(beyond->IsValid());
        EXPECT_EQ(beyond->info.frameCount, 3) << "the count comes back with the failure";
    }
}

TEST(CLfImageGIF, AnimatedWriterRefusals)
{
    auto a = Palette(4, 4, 8);
    auto big = Palette(8, 8, 8);
    auto rgb = MakePicture(4, 4, 24);
    CLfImage* withNull[2] = {a.get(), nullptr};
    CLfImage* withRgb[2] = {a.get(), rgb.get()};
    CLfImage* tooBig[2] = {a.get(), big.get()};
    CLfImage* one[1] = {a.get()};
    struct Case {
        const char* what;
        bool stream;
        CLfImage** images;
        int count;
        const char* error;
    } cases[] = {
        {"no stream", false, one, 1, "invalid file pointer"},
        {"no images", true, nullptr, 1, "multipage GIF, no images!"},
        {"count 0", true, one, 0, "multipage GIF, no images!"},
        {"null later image", true, withNull, 2, "Bad image pointer"},
        {"true-colour frame", true, withRgb, 2, "multipage GIF frame 1 is not a palette image"},
        {"frame larger than the first", true, tooBig, 2, "multipage GIF frame 1 lies outside the first frame"},
    };
    for (const auto& c : cases) {
        CLfImageGIF writer;
        CLfMemoryStream stream;
        // Each case fails one check with the others passing, so each message pins the check that
        // is met first for that input.
        EXPECT_FALSE(writer.Encode(c.stream ? &stream : nullptr, c.images, c.count)) << c.what;
        EXPECT_STREQ(writer.GetLastError(), c.error) << c.what;
    }
}

TEST(CLfImageGIF, LoadSaveAndTrialReachTheCodec)
{
    lftest::TempDir dir;
    const std::string path = (dir / "a.gif").string();
    auto img = Palette(11, 7, 8, 2);
    ASSERT_TRUE(img->Save(path.c_str(), lfimg::kTypeGIF)) << img->GetLastError();
    // The same file is read with its own type, with an unknown type and with the wrong BMP type;
    // each read must come back typed as GIF with the same picture.
    for (uint32_t type : {uint32_t(lfimg::kTypeGIF), uint32_t(lfimg::kTypeUnknown), uint32_t(lfimg::kTypeBMP)}) {
        CLfImage back(path.c_str(), type);
        ASSERT_TRUE(back.IsValid()) << type << ": " << back.GetLastError();
        EXPECT_EQ(back.GetType(), uint32_t(lfimg::kTypeGIF));
        EXPECT_TRUE(SamePicture(*img, back));
    }

    auto second = Palette(11, 7, 8);
    CLfImage* list[2] = {img.get(), second.get()};
    CLfMemoryStream stream;
    // The multi-frame writer is reached through CLfImage with a type, not through CLfImageGIF
    // directly.
    ASSERT_TRUE(img->Encode(&stream, list, 2, lfimg::kTypeGIF)) << img->GetLastError();
    CLfImage frame;
    // info.frame chooses which frame Decode reads; frame 1 is the second picture of the list.
    frame.info.frame = 1;
    ASSERT_TRUE(frame.Decode(stream.GetBuffer(), stream.Size(), lfimg::kTypeGIF)) << frame.GetLastError();
    EXPECT_TRUE(SamePicture(*second, frame));
    CLfImage missing;
    missing.info.frame = 5;
    EXPECT_FALSE(missing.Decode(stream.GetBuffer(), stream.Size(), lfimg::kTypeGIF));
    EXPECT_EQ(missing.info.frameCount, 2);
    EXPECT_STREQ(missing.GetLastError(), "GIF frame 5 not found: the file has 2");
}

// ---------------------------------------------------------------- hostile

// A 4 x 2 GIF with a 4-entry global table; `data` is everything after the
// image descriptor (code size, sub-blocks, terminator).
Bytes SmallGif(const Bytes& data, int left = 0, int top = 0, int w = 4, int h = 2, bool trailer = true)
{
    // 4x2 screen, little-endian. Packed 0x81 declares a global table of 4 entries, followed by
    // background index 0 and aspect 0.
    Bytes f{'G', 'I', 'F', '8', '9', 'a', 4, 0, 2, 0, 0x81, 0, 0};
    // The table holds black, red, green and blue, 12 bytes, so header and table end at offset 25.
    // Tests insert extension blocks at that offset, before the descriptor.
    f.insert(f.end(), {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    // Position and size take only the low byte of each 16-bit field, and a packed byte of 0 gives
    // no local table and no interlace.
    f.insert(f.end(), {0x2C, uint8_t(left), 0, uint8_t(top), 0, uint8_t(w), 0, uint8_t(h), 0, 0});
    f.insert(f.end(), data.begin(), data.end());
    if (trailer)
        f.push_back(0x3B);
    return f;
}

// Codes of 3 bits (code size 2), least significant first.
Bytes Codes(std::initializer_list<int> codes)
{
    Bytes out;
    uint32_t acc = 0;
    int bits = 0;
    for (int c : codes) {
        // Each code takes 3 bits above those already held; whole bytes leave from the low end,
        // least significant first. For {4, 1, 5}: 4 + (1 << 3) + (5 << 6) = 332, giving bytes 0x4C
        // then 0x01.
        acc |= uint32_t(c) << bits;
        bits += 3;
        while (bits >= 8) {
            out.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits)
        out.push_back(uint8_t(acc));
    // The result is the code size byte 2, one sub-block and its terminator. The length is cast to
    // 8 bits, so the codes must fit in 255 bytes.
    Bytes block{2, uint8_t(out.size())};
    block.insert(block.end(), out.begin(), out.end());
    block.push_back(0);
    return block;
}

TEST(CLfImageGIF, HostileFilesAreRefused)
{
    // Clear (4), the pixels 1 2 3 0 1 2 3 0 of the 4x2 frame, then end (5).
    const Bytes good = SmallGif(Codes({4, 1, 2, 3, 0, 1, 2, 3, 0, 5}));
    ASSERT_TRUE(DecodeFrom<CLfImageGIF>(good)->IsValid());
    Bytes noFrames = SmallGif({}, 0, 0, 4, 2, false);
    // Keeping the header and table (25 bytes) and adding the trailer leaves a well-formed file
    // with no image in it.
    noFrames.resize(25);
    noFrames.push_back(0x3B);
    struct Case {
        const char* what;
        Bytes data;
        int frame;
        const char* error;
    } cases[] = {
        {"empty", {}, 0, "Not a GIF"},
        {"not GIF8", Bytes{'G', 'I', 'F', '7', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, 0, "Not a GIF"},
        {"table cut", Bytes(good.begin(), good.begin() + 16), 0, "GIF colour table is cut short"},
        {"no frames", noFrames, 0, "GIF frame 0 not found: the file has 0"},
        {"frame beyond the last", good, 1, "GIF frame 1 not found: the file has 1"},
        {"negative frame", good, -1, "GIF frame -1 not found: the file has 1"},
        // Descriptors outside the screen are passed over: no frame is left.
        {"frame outside the screen", SmallGif(Codes({4, 1, 5}), 2, 0), 0, "GIF ends before frame 0"},
        {"frame taller than the screen", SmallGif(Codes({4, 1, 5}), 0, 0, 4, 3), 0, "GIF ends before frame 0"},
        {"frame of width 0", SmallGif(Codes({4, 1, 5}), 0, 0, 0, 2), 0, "GIF ends before frame 0"},
        {"descriptor cut", Bytes(good.begin(), good.begin() + 30), 0, "GIF ends before frame 0"},
    };
    for (const auto& c : cases)
        ExpectRefused<CLfImageGIF>(c.data, c.error, c.what, c.frame);
}

// Damaged image data never fails the decode: the rows decoded before the
// damage stay, the others show the background, and the message says what
// was wrong.
TEST(CLfImageGIF, DamagedDataKeepsTheRowsDecodedSoFar)
{
    struct Case {
        const char* what;
        Bytes data;
        // The top row of a 2-row picture is y = 1 here, because rows are stored bottom up; y = 0
        // is the bottom row, which no case reaches.
        int goodPixels;  // pixels of the top row decoded before the damage
        const char* message;
    } cases[] = {
        {"the first code names its own slot", Codes({4, 6, 6, 5}), 0, "GIF frame 0 names a code beyond its table"},
        {"code beyond the table", Codes({4, 1, 7, 5}), 1, "GIF frame 0 names a code beyond its table"},
        {"code size 12", Bytes{12, 2, 0xFF, 0xFF, 0}, 0, "GIF frame 0 has a code size outside 2 to 11"},
        {"data cut after two codes", Bytes{2, 2, uint8_t(4 | (1 << 3) | (2 << 6)), 0}, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a trailer, the file ends at the image data, so a cut in the data is the end of
        // the file.
        auto img = DecodeFrom<CLfImageGIF>(SmallGif(c.data, 0, 0, 4, 2, false));
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        EXPECT_EQ(img->GetWidth(), 4);
        EXPECT_STREQ(img->GetLastError(), c.message);
        // Pixels decoded before the damage are the first literals, 1 and 2; the rest of the top
        // row and the whole bottom row must read index 0.
        const uint8_t expect[2] = {1, 2};
        for (int x = 0; x < c.goodPixels; ++x)
            EXPECT_EQ(img->GetPixelIndex(x, 1), expect[x]) << "pixel " << x;
        for (int x = c.goodPixels; x < 4; ++x)
            EXPECT_EQ(img->GetPixelIndex(x, 1), 0) << "background at " << x;
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(img->GetPixelIndex(x, 0), 0) << "background below at " << x;
    }
}

// A descriptor outside the screen takes no frame number; a frame asked for
// beyond the frames reached gives the last one decoded.
TEST(CLfImageGIF, FramesOutsideTheScreenArePassedOver)
{
    // Left 2 plus width 4 passes the screen width of 4, so this descriptor is passed over.
    Bytes f = SmallGif(Codes({4, 1, 5}), 2, 0, 4, 2, false);  // outside: 2 + 4 > 4
    f.insert(f.end(), {0, 0x2C, 0, 0, 0, 0, 4, 0, 2, 0, 0});
    // The second frame fills the screen with index 2; index 2 at the top-left pixel shows which
    // frame came out.
    const Bytes inside = Codes({4, 2, 2, 2, 2, 2, 2, 2, 2, 5});
    f.insert(f.end(), inside.begin(), inside.end());
    f.push_back(0x3B);
    // Frame 0 and frame 1 both must give the frame inside the screen, with a count of 2.
    for (int frame : {0, 1}) {
        SCOPED_TRACE(frame);
        auto img = DecodeFrom<CLfImageGIF>(f, frame);
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        EXPECT_EQ(img->info.frameCount, 2) << "every descriptor counts";
        EXPECT_EQ(img->GetPixelIndex(0, 1), 2) << "the frame inside the screen";
    }
}

// Extensions before the image: an empty comment (its first sub-block is the
// terminator) must not swallow the image; the loop count comes from any
// application block with data of three bytes or more.
TEST(CLfImageGIF, ExtensionBlocksEndWhereTheySay)
{
    // Any 11-byte identifier is used, so the loop count cannot depend on the block being named
    // NETSCAPE.
    const Bytes id{'A', 'N', 'Y', 'A', 'P', 'P', 'L', 'I', 'C', 'A', 'T'};
    struct Case {
        const char* what;
        Bytes block;
        const char* comment;
        int loops;
    } cases[] = {
        {"empty comment", {0x21, 0xFE, 0}, "", 0},
        {"comment of two sub-blocks, the first kept", {0x21, 0xFE, 2, 'h', 'i', 1, '!', 0}, "hi", 0},
        {"comment then an empty one", {0x21, 0xFE, 1, 'a', 0, 0x21, 0xFE, 0}, "", 0},
        {"loop block of any name", With(With({0x21, 0xFF, 11}, id), {3, 1, 7, 0, 0}), "", 7},
        {"empty application block", With(With({0x21, 0xFF, 11}, id), {0}), "", 0},
        {"unknown extension", {0x21, 0x01, 2, 9, 9, 0}, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes f = SmallGif(Codes({4, 1, 2, 5}));
        // Offset 25 is after the global table and before the image descriptor.
        f.insert(f.begin() + 25, c.block.begin(), c.block.end());
        auto img = DecodeFrom<CLfImageGIF>(f);
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        // Index 2 at the second pixel of the top row shows that the image data was still found
        // after the block.
        EXPECT_EQ(img->GetPixelIndex(1, 1), 2) << "the image after the block";
        EXPECT_STREQ(img->GetComment(), c.comment);
        EXPECT_EQ(img->GetLoops(), c.loops);
    }
}

TEST(CLfImageGIF, EveryTruncationIsRefusedOrShowsBackground)
{
    auto img = Palette(30, 20, 8);
    const Bytes whole = EncodeGif(*img, 2);
    // Every seventh prefix of the file is decoded, from empty upwards; each must either be refused
    // with a message or decode with the rows rule below.
    for (size_t cut = 0; cut < whole.size(); cut += 7) {
        auto part = DecodeFrom<CLfImageGIF>(Bytes(whole.begin(), whole.begin() + long(cut)));
        if (!part->IsValid()) {
            EXPECT_NE(std::string(part->GetLastError()), "") << "cut at " << cut;
            continue;
        }
        // the rows the data reached are right, the others are index 0 (background)
        int rowsRight = 0;
        // Rows are counted from the top (y = 19) down while they equal the original; the first row
        // that differs ends the count.
        for (int y = 19; y >= 0; --y) {
            bool same = true;
            for (int x = 0; x < 30; ++x)
                same = same && part->GetPixelIndex(x, y) == img->GetPixelIndex(x, y);
            if (!same)
                break;
            ++rowsRight;
        }
        // The row where the data ran out may be partly right, so checking starts one row below it;
        // every row under that must be background 0.
        for (int y = 19 - rowsRight - 1; y >= 0; --y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(part->GetPixelIndex(x, y), 0) << "cut at " << cut << ", row " << y;
    }
}

TEST(CLfImageGIF, ShortDataLeavesTransparentRows)
{
    // 4 x 2 with transparent index 2: two pixels of data, then the end code
    Bytes gce{0x21, 0xF9, 4, 1, 0, 0, 2, 0};
    // Codes 1 and 3 fill two pixels, then the end code comes.
    Bytes f = SmallGif(Codes({4, 1, 3, 5}));
    f.insert(f.begin() + 25, gce.begin(), gce.end());
    auto img = DecodeFrom<CLfImageGIF>(f);
    ASSERT_TRUE(img->IsValid()) << img->GetLastError();
    EXPECT_EQ(img->info.transIndex, 2);
    EXPECT_EQ(img->GetPixelIndex(0, 1), 1);
    EXPECT_EQ(img->GetPixelIndex(1, 1), 3);
    for (int x = 2; x < 4; ++x)
        EXPECT_EQ(img->GetPixelIndex(x, 1), 2) << "the rest of the row is transparent";
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(img->GetPixelIndex(x, 0), 2) << "the unwritten row is transparent";
}

// A one-frame GIF of w x h: a global table, a control block making index trans
// transparent, and the pixels (top row first) coded at minCode bits a literal, with a
// clear code often enough that the table never grows.
Bytes GifWithTable(int w, int h, const std::vector<RGBQUAD>& table, int trans, const std::vector<int>& pixels,
                   int minCode)
{
    // bits is the least width, at least 1, with 2^bits entries covering the table: 2 entries give
    // 1, 4 give 2, 16 give 4. A table whose size is not a power of two would be written shorter
    // than the header declares.
    int bits = 1;
    while ((1u << bits) < table.size())
        ++bits;
    Bytes f{'G', 'I', 'F', '8', '9', 'a', uint8_t(w), 0, uint8_t(h), 0, uint8_t(0x80 | (bits - 1)), 0, 0};
    for (const RGBQUAD& c : table)
        f.insert(f.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
    // The control block always sets the transparency flag, with trans as the index.
    f.insert(f.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(trans), 0});
    f.insert(f.end(), {0x2C, 0, 0, 0, 0, uint8_t(w), 0, uint8_t(h), 0, 0});
    // Codes are minCode + 1 bits wide; the clear code is 1 << minCode, and end is the code after
    // it.
    const int clear = 1 << minCode;
    // After a clear, the next free code is clear + 2, and each literal after the first adds one.
    // Sending clear again every clear - 2 literals keeps the largest entry at 2 * clear - 1, so
    // the width never grows. For minCode 2 that means clear, two literals, clear, and so on.
    const size_t run = size_t(clear - 2);
    std::vector<int> codes;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % run == 0)
            codes.push_back(clear);
        codes.push_back(pixels[i]);
    }
    codes.push_back(clear + 1);
    Bytes data;
    uint32_t acc = 0;
    int held = 0;
    for (int c : codes) {
        acc |= uint32_t(c) << held;
        held += minCode + 1;
        for (; held >= 8; held -= 8, acc >>= 8)
            data.push_back(uint8_t(acc));
    }
    if (held)
        data.push_back(uint8_t(acc));
    f.push_back(uint8_t(minCode));
    // The packed codes are split into sub-blocks of at most 255 bytes.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        f.push_back(uint8_t(n));
        f.insert(f.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    f.push_back(0);
    f.push_back(0x3B);
    return f;
}

// A file may use index n with an n-entry colour table, since a literal code holds any
// index below 2 to the minimum code size: as its transparent index that index stays
// clear, in a picture deep enough to hold it. An index no literal of the frame can
// carry makes nothing clear.
TEST(CLfImageGIF, TransparentIndexAtTheTableSizeStaysClear)
{
    struct Case {
        const char* what;
        uint32_t entries;
        int minCode;
        int trans;
        bool kept;
        uint32_t bpp;
    } cases[] = {
        {"2 entries, index 2", 2, 2, 2, true, 4},
        {"16 entries, index 16", 16, 5, 16, true, 8},
        {"4 entries, index 4, 8-bit literals", 4, 8, 4, true, 4},
        {"2 entries, index 7 beyond every literal", 2, 2, 7, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RGBQUAD> table;
        for (uint32_t i = 0; i < c.entries; ++i)
            table.push_back(lftest::Rgb(uint8_t(40 + 13 * i), uint8_t(200 - 9 * i), uint8_t(7 * i)));
        // 6 x 3: a diagonal band of clear pixels across the table's colours.
        const int w = 6, h = 3;
        std::vector<int> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(c.kept && (x + y) % 3 == 0 ? c.trans : int((x + 2 * y) % c.entries));
        auto img = DecodeFrom<CLfImageGIF>(GifWithTable(w, h, table, c.trans, pixels, c.minCode));
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        EXPECT_EQ(img->GetBpp(), c.bpp);
        EXPECT_EQ(img->info.transIndex, c.kept ? c.trans : -1);
        EXPECT_EQ(lfimg::HasTransparency(*img), c.kept);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int p = pixels[size_t(y * w + x)];
                // Pixels are listed top row first, but the picture stores rows bottom up, so
                // source row y is row h - 1 - y.
                const int64_t row = h - 1 - y;
                EXPECT_EQ(img->IsTransparent(x, row), p == c.trans) << x << "," << y;
                if (p != c.trans) {
                    EXPECT_EQ(lftest::Str(lftest::Colour(*img, x, int32_t(row))), lftest::Str(table[size_t(p)]))
                        << x << "," << y;
                }
            }
        }
    }
}

// Files made like the resize grip (2 entries, index 2) and the smiley (16 entries,
// index 16) that ship with a web publishing system read as Pillow reads them, and keep
// their clear pixels when saved as GIF or PNG, with nothing to ask; ImageMagick reads the
// GIF written the same way.
TEST(CLfImageGIF, TableSizedTransparentIndexReadsAndSavesAsPillowShowsIt)
{
    for (const char* name : {"grip-2", "face-16"}) {
        SCOPED_TRACE(name);
        const std::string stem = std::string("gif/") + name;
        // The PNG is the expected RGBA picture as Pillow reads the GIF.
        const CLfImage pillow(lftest::OwnData(stem + "-pillow-rgba.png").c_str(), lfimg::kTypePNG);
        ASSERT_TRUE(pillow.IsValid());
        const CLfImage gif(lftest::OwnData(stem + ".gif").c_str(), lfimg::kTypeGIF);
        ASSERT_TRUE(gif.IsValid()) << gif.GetLastError();
        EXPECT_TRUE(lftest::SamePicture(gif, pillow));

        const lfimg::FileHolding held = lfimg::FileHolding::Of(gif);
        lftest::TempDir dir;
        for (uint32_t type : {lfimg::kTypeGIF, lfimg::kTypePNG}) {
            // For each target type, the save judgement must report nothing lost before the copy is
            // saved, reloaded and compared with the Pillow picture.
            EXPECT_TRUE(lfimg::WhatASaveWouldLose(held, gif, type).empty()) << type;
            CLfImage copy(gif);
            const std::string path = (dir / (std::string(name) + (type == lfimg::kTypeGIF ? ".gif" : ".png"))).string();
            ASSERT_TRUE(copy.Save(path.c_str(), type)) << copy.GetLastError();
            const CLfImage back(path.c_str(), type);
            EXPECT_TRUE(lftest::SamePicture(back, pillow)) << path;
            // The ImageMagick comparison runs only when it is installed; the rest of the test does
            // not need it.
            if (HaveImageMagick()) {
                EXPECT_TRUE(MatchesMagick(pillow, MagickRgba(path))) << path;
            }
        }
    }
}

TEST(CLfImageGIF, CompositionGoesOnPastATileWhoseDataEndsEarly)
{
    // Three tiles of one green (more colours than one palette holds, so that they are
    // written as tiles); the middle one loses its data and shows its background, the
    // last one is drawn all the same.
    CLfImage img(51, 15, 24, lfimg::kTypeBMP);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 51; ++x)
            img.SetPixelColor(x, y, RGBQUAD{uint8_t(x), 200, uint8_t(16 * y), 0});
    const Bytes whole = EncodeGif(img, 0);
    const auto at = Descriptors(whole);
    ASSERT_EQ(at.size(), 3u);
    // The file is kept up to the second tile's descriptor (10 bytes), its 256-entry local table
    // (768 bytes) and its code size byte.
    Bytes f(whole.begin(), whole.begin() + long(at[1] + 10 + 768 + 1));  // descriptor, table, code size
    f.push_back(0);                                                       // no data at all
    // The 8 bytes before the third descriptor are that tile's control block, as
    // ScreenHeaderAndControlBlock lays it out.
    f.insert(f.end(), whole.begin() + long(at[2] - 8), whole.end());      // control block, last tile
    auto back = DecodeFrom<CLfImageGIF>(f);
    ASSERT_TRUE(back->IsValid()) << back->GetLastError();
    ASSERT_EQ(back->GetWidth(), 51);
    for (int y = 0; y < 15; ++y) {
        // Columns 5, 25 and 45 lie in the first, second and third tiles, which cover x 0–16, 17–33
        // and 34–50.
        EXPECT_EQ(back->GetPixelColor(5, y).rgbGreen, 200) << "first tile, row " << y;
        EXPECT_EQ(back->GetPixelColor(25, y).rgbGreen, 0) << "the empty tile shows its background, row " << y;
        EXPECT_EQ(back->GetPixelColor(45, y).rgbGreen, 200) << "the tile after the empty one, row " << y;
    }
}

// Each frame's transparency and delay are those of its own control block: a
// frame without one, or with the transparency bit clear, has no transparent
// index, whatever the blocks of other frames say (the counting pass reads them
// all before the first frame is decoded).
TEST(CLfImageGIF, EachFrameHasItsOwnTransparency)
{
    // Two 4 x 2 frames of indices 1 2 3 0 / 1 2 3 0 on a 4-entry table (a clear
    // code before each pixel keeps the codes at 3 bits).
    const Bytes data = Codes({4, 1, 4, 2, 4, 3, 4, 0, 4, 1, 4, 2, 4, 3, 4, 0, 5});
    const Bytes none;
    auto control = [](int flags, int delay, int index) {
        // Flags bit 0 sets transparency; only the low byte of the delay is written.
        return Bytes{0x21, 0xF9, 4, uint8_t(flags), uint8_t(delay), 0, uint8_t(index), 0};
    };
    struct Case {
        const char* what;
        Bytes first, second;  // control blocks before each frame
        int trans[2];
        uint32_t delay[2];
    } cases[] = {
        {"only the second frame has a block", none, control(1, 50, 2), {-1, 2}, {0, 50}},
        {"only the first frame has a block", control(1, 30, 2), none, {2, -1}, {30, 0}},
        {"the second block has no transparency", control(1, 30, 3), control(0, 40, 2), {3, -1}, {30, 40}},
        {"both blocks have their own index", control(1, 10, 1), control(1, 20, 3), {1, 3}, {10, 20}},
        {"neither frame has a block", none, none, {-1, -1}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes f = SmallGif({}, 0, 0, 4, 2, false);
        // Only the header and table are kept from SmallGif; the two frames are then appended by
        // hand.
        f.resize(25);  // header and table
        for (const Bytes* block : {&c.first, &c.second}) {
            f.insert(f.end(), block->begin(), block->end());
            f.insert(f.end(), {0x2C, 0, 0, 0, 0, 4, 0, 2, 0, 0});
            f.insert(f.end(), data.begin(), data.end());
        }
        f.push_back(0x3B);
        for (int frame : {0, 1}) {
            auto img = DecodeFrom<CLfImageGIF>(f, frame);
            ASSERT_TRUE(img->IsValid()) << img->GetLastError();
            EXPECT_EQ(img->info.transIndex, c.trans[frame]) << "frame " << frame;
            EXPECT_EQ(img->info.frameDelay, c.delay[frame]) << "frame " << frame;
            // The pixels of the index another frame makes transparent stay opaque.
            for (int x = 0; x < 4; ++x) {
                // Each frame's top row is 1 2 3 0; a pixel must be transparent only when its index
                // is the one its own frame's block names.
                const int expect = (x + 1) % 4;
                EXPECT_EQ(img->GetPixelIndex(x, 1), expect) << "frame " << frame << ", pixel " << x;
                EXPECT_EQ(img->IsTransparent(x, 1), expect == c.trans[frame]) << "frame " << frame << ", pixel " << x;
            }
        }
    }
}

TEST(CLfImageGIF, KeptFramesAreDrawnOverThePreviousOne)
{
    // frame 0: 6 x 4 of index 1; frames 1 and 2: 2 x 2 of index 2 with
    // transparent index 0 in their top-left pixel, at (1, 1) and (4, 2).
    auto base = Palette(6, 4, 8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            base->SetPixelIndex(x, y, 1);
    std::vector<std::unique_ptr<CLfImage>> frames;
    for (auto [x, y] : {std::pair{1, 1}, std::pair{4, 2}}) {
        frames.push_back(Palette(2, 2, 8, 0));
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                frames.back()->SetPixelIndex(i, j, 2);
        // Row 1 is the top of a 2-row picture, so the clear pixel is the top-left one.
        frames.back()->SetPixelIndex(0, 1, 0);
        frames.back()->info.xOffset = x;
        frames.back()->info.yOffset = y;
    }
    CLfImage* list[3] = {base.get(), frames[0].get(), frames[1].get()};
    CLfImageGIF writer;
    // Disposal 1 asks for each frame to stay under the next one rather than be cleared.
    writer.SetDisposal(1);
    CLfMemoryStream stream;
    ASSERT_TRUE(writer.Encode(&stream, list, 3));
    const Bytes f(stream.GetBuffer(), stream.GetBuffer() + stream.Size());
    auto img = DecodeFrom<CLfImageGIF>(f, 2);
    ASSERT_TRUE(img->IsValid()) << img->GetLastError();
    ASSERT_EQ(img->GetWidth(), 6);
    // Frame 1 at (1, 1) leaves (1, 1) at 1 through its clear corner and sets (2, 1), (1, 2) and
    // (2, 2) to 2. Frame 2 at (4, 2) keeps (4, 2) and sets (5, 2), (4, 3) and (5, 3). y offsets
    // count from the top, hence the 3 - r below.
    const char* expect[4] = {"111111", "112111", "122112", "111122"};  // rows from the top
    for (int r = 0; r < 4; ++r)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(img->GetPixelIndex(x, 3 - r), expect[r][x] - '0') << "row " << r << " column " << x;
}

TEST(CLfImageGIF, ImageMagickReadsOurFiles)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    lftest::TempDir dir;
    const auto path = dir / "out.gif";
    for (uint32_t coder : {0u, 1u, 2u}) {
        for (uint32_t bpp : {1u, 4u, 8u}) {
            // Transparency is set only at 8 bits, so the 1- and 4-bit files are checked without
            // it.
            auto img = Palette(33, 7, bpp, bpp == 8 ? 4 : -1);
            lftest::WriteBytes(path, EncodeGif(*img, coder));
            EXPECT_EQ(MagickIdentify(path), "GIF 33x7\n") << "coder " << coder << ", " << bpp << " bits";
            EXPECT_TRUE(MatchesMagick(*img, MagickRgba(path))) << "coder " << coder << ", " << bpp << " bits";
        }
    }
    auto rgb = MakePicture(40, 20, 24);
    lftest::WriteBytes(path, EncodeGif(*rgb, 0));
    // A tiled file is compared after coalescing the frames and deleting all but the last, the
    // picture with every tile drawn.
    EXPECT_TRUE(MatchesMagick(*rgb, MagickPixels(path.string(), "-coalesce -delete 0--2", "rgba")));
    // A true-colour picture of few colours: one frame, read as it is.
    auto few = MakePicture(12, 10, 24);
    ASSERT_LE(DistinctColours(*few), 256u);
    lftest::WriteBytes(path, EncodeGif(*few, 2));
    EXPECT_EQ(MagickIdentify(path), "GIF 12x10\n");
    EXPECT_TRUE(MatchesMagick(*few, MagickRgba(path)));

    std::vector<std::unique_ptr<CLfImage>> frames;
    CLfImage* list[3];
    for (int i = 0; i < 3; ++i) {
        frames.push_back(Palette(9, 6, 8));
        list[i] = frames.back().get();
    }
    CLfImageGIF writer;
    CLfMemoryStream stream;
    ASSERT_TRUE(writer.Encode(&stream, list, 3));
    lftest::WriteBytes(path, Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.Size()));
    EXPECT_EQ(MagickIdentify(path), "GIF 9x6\nGIF 9x6\nGIF 9x6\n");
    // The encoder's loop block must read as 0 iterations, which ImageMagick reports for endless
    // repetition.
    EXPECT_NE(RunCommand("identify -verbose '" + path.string() + "[0]'").find("Iterations: 0"), std::string::npos)
        << "the loop block asks for endless repetition";
}

TEST(CLfImageGIF, GeneratedFilesMatchImageMagick)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    for (const char* name : {"static.gif", "transparent.gif", "interlaced.gif", "anim3_loop.gif", "anim3_4colours.gif"}) {
        SCOPED_TRACE(name);
        const auto file = Corpus(std::string("generated/gif/") + name);
        auto img = DecodeFile<CLfImageGIF>(file);
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        EXPECT_TRUE(MatchesMagick(*img, MagickRgba(file.string() + "[0]")));
    }
}

// ------------------------------------------------- public conformance suites

std::map<std::string, std::string> ReadConf(const std::filesystem::path& file, const std::string& section)
{
    // Reads a sectioned file: blank lines and lines starting with '#' are skipped, '[name]' begins
    // a section, and only 'key = value' lines, with exactly one space either side, count within
    // the section asked for. A repeated key keeps its last value, and a file that cannot be opened
    // gives an empty map.
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // A header without ']' gives find a result of npos, so the section name becomes the
            // rest of the line.
            current = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t eq = line.find(" = ");
        if (current == section && eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return values;
}

}  // namespace

namespace {

std::filesystem::path Suite(const std::string& leaf)
{
    return Corpus("gif-pygif/test-suite/" + leaf);
}

// Outcome of decoding frame `frame` of a suite file against its expected picture.
std::string SuiteOutcome(const std::string& name, int frame)
{
    // The config section names the input file, the comma-separated list of sections describing
    // each frame, and the screen width and height.
    const auto config = ReadConf(Suite(name + ".conf"), "config");
    auto img = DecodeFile<CLfImageGIF>(Suite(config.at("input")), frame);
    if (!img->IsValid())
        return std::string("refused: ") + img->GetLastError();
    std::vector<std::string> frames;
    std::stringstream list(config.at("frames"));
    for (std::string f; std::getline(list, f, ',');)
        frames.push_back(f);
    // A frame past the list, including any frame of an empty list, has nothing to compare against.
    if (size_t(frame) >= frames.size())
        return "decoded, no expectation";
    const auto expect = ReadConf(Suite(name + ".conf"), frames[size_t(frame)]);
    if (!expect.count("pixels"))
        return "decoded, expectation is a png";
    const Bytes rgba = lftest::ReadBytes(Suite(expect.at("pixels")));
    // The decoded frame must have the size of the whole logical screen from the config, not of the
    // image inside it.
    if (img->GetWidth() != std::stoi(config.at("width")) || img->GetHeight() != std::stoi(config.at("height")))
        return "decoded, frame size " + std::to_string(img->GetWidth()) + "x" + std::to_string(img->GetHeight());
    const auto same = MatchesMagick(*img, rgba);
    // The result converts to bool and carries a message explaining a mismatch.
    return same ? "same" : std::string("differs: ") + same.message();
}

// Files whose expected frames follow rules this decoder does not apply: images
// without a control block of their own shown together, the background and
// restore disposals, frames composed onto the logical screen.
const char* const kOtherFrameModel[] = {
    "image-inside-bg", "images-combine", "images-overlap", "missing-pixels", "invalid-colors", "plain-text",
    "dispose-none", "dispose-restore-background", "dispose-restore-previous", "animation-multi-image",
    "animation-multi-image-explicit-zero-delay",
};
// Files this decoder refuses: no frame, or only empty frames and frames outside
// the screen.
const char* const kRefused[] = {
    "no-data", "zero-width", "zero-height", "zero-size", "image-zero-width", "image-zero-height", "image-zero-size",
    "image-overlap-bg", "image-outside-bg", "max-size",
};
// Damaged image data: decoded with the rows before the damage.
const char* const kDamaged[] = {"invalid-code", "overflow-codes", "overflow-codes-max"};

bool Listed(const char* const* list, size_t n, const std::string& name)
{
    // Linear search; each const char* is compared against the std::string by value.
    return std::find(list, list + n, name) != list + n;
}

TEST(CLfImageGIF, ConformanceSuiteDecodesExactly)
{
    std::ifstream tests(Suite("TESTS"));
    int checked = 0;
    for (std::string name; std::getline(tests, name);) {
        // Names in TESTS without a .conf file are skipped.
        if (!std::filesystem::exists(Suite(name + ".conf")))
            continue;
        const auto config = ReadConf(Suite(name + ".conf"), "config");
        const std::string& list = config.at("frames");
        // The number of frames is the number of commas plus one; an empty list still tries frame
        // 0.
        const int frames = list.empty() ? 1 : int(std::count(list.begin(), list.end(), ',')) + 1;
        for (int f = 0; f < frames; ++f) {
            const std::string outcome = SuiteOutcome(name, f);
            if (Listed(kRefused, std::size(kRefused), name)) {
                // rfind with position 0 only matches at the start, so this is a prefix test.
                EXPECT_EQ(outcome.rfind("refused: ", 0), 0u) << name << ": " << outcome;
            } else if (Listed(kDamaged, std::size(kDamaged), name)) {
                EXPECT_EQ(outcome.rfind("decoded", 0), 0u) << name << ": " << outcome;
            } else if (Listed(kOtherFrameModel, std::size(kOtherFrameModel), name)) {
                // Here the outcome must not start with "refused"; any decode is accepted, as the
                // expected frames follow another model.
                EXPECT_EQ(outcome.rfind("refused", 0), std::string::npos) << name << " frame " << f << ": " << outcome;
            } else {
                EXPECT_EQ(outcome, "same") << name << " frame " << f;
                ++checked;
            }
        }
    }
    // A floor on exact matches, so a missing corpus or a file list that is wrongly skipped fails
    // the test rather than passing with nothing checked.
    EXPECT_GT(checked, 70);
}

// Frames of the second suite against its composed frames. Frames that keep
// the previous picture come out composed; after the restoring disposals this
// decoder gives the frame by itself, so only frame 0 is compared there.
TEST(CLfImageGIF, AnimationSuiteMatchesItsFrames)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string kept[] = {"animated_loop", "animated_loop_interlaced", "animated_loop_variable_delay",
                                "animated_noloop", "animated_transparent_frame_norestore_loop"};
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Corpus("gif-peterdn/gifs"))) {
        if (entry.path().extension() != ".gif")
            continue;
        const std::string stem = entry.path().stem().string();
        SCOPED_TRACE(stem);
        // Only the listed animations are compared on every frame; all others stop after frame 0.
        const bool allFrames = std::find(std::begin(kept), std::end(kept), stem) != std::end(kept);
        for (int f = 0;; ++f) {
            auto png = Corpus("gif-peterdn/gifs/frames/" + stem + "-" + std::to_string(f) + ".png");
            if (f == 0 && !std::filesystem::exists(png))
                png = Corpus("gif-peterdn/gifs/frames/" + stem + ".png");
            if (!std::filesystem::exists(png) || (f > 0 && !allFrames))
                break;
            auto img = DecodeFile<CLfImageGIF>(entry.path(), f);
            ASSERT_TRUE(img->IsValid()) << img->GetLastError();
            if (stem.find("out_of_bounds") != std::string::npos) {
                // The frames outside the screen are passed over; the first one
                // inside comes out by itself, not on the screen as drawn here.
                EXPECT_EQ(img->GetWidth(), 30);
                EXPECT_EQ(img->GetHeight(), 30);
                break;
            }
            EXPECT_TRUE(MatchesMagick(*img, MagickRgba(png))) << "frame " << f;
            ++compared;
        }
    }
    // The total pins how many frames were compared, so a corpus file that is gone or a frame that
    // stops early is reported.
    EXPECT_EQ(compared, 5 * 4 + 2 + 5);
}

}  // namespace
