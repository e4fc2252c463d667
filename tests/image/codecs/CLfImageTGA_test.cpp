/*
 * Tests the TGA codec on whole files. Pictures are encoded and decoded back and compared.
 * Hand-built headers and packet bytes check how each image type, depth, colour map and origin is
 * read, and broken files must be refused with a set error text. Header and With build the input
 * bytes, DecodeFrom and EncodeTo run the codec, and Colour reads rows counted from the top. The
 * ImageMagick tests are skipped when it is absent. Tga2 builds TGA 2.0 files with an extension
 * area and a footer, to check what side data is counted and what a save would lose.
 */
#include "image/codecs/CLfImageTGA.h"

#include "image/codecs/CLfImageTGA_priv.h"
#include "image/LfSaveLoss.h"
#include "tests/image/CodecTestUtil.h"

#include <gtest/gtest.h>

using namespace lftest;

namespace {

// Fills the header through the codec's own WriteHeader, so each test states only the fields it
// needs. Defaults of zero mean no colour map, no image ID and a descriptor of 0, which the origin
// test below reads as a bottom-left origin.
Bytes Header(int type, int width, int height, int depth, int descriptor = 0, int cmapType = 0, int cmapLength = 0,
             int entrySize = 0, int cmapIndex = 0, int idLength = 0)
{
    lftga::Header h;
    h.idLength = uint8_t(idLength);
    h.cmapType = uint8_t(cmapType);
    h.imageType = uint8_t(type);
    h.cmapIndex = uint16_t(cmapIndex);
    h.cmapLength = uint16_t(cmapLength);
    h.cmapEntrySize = uint8_t(entrySize);
    h.width = uint16_t(width);
    h.height = uint16_t(height);
    h.pixelDepth = uint8_t(depth);
    h.descriptor = uint8_t(descriptor);
    Bytes b(lftga::kHeaderSize);
    lftga::WriteHeader(h, b.data());
    return b;
}

// Turns a row counted from the top into the row Rgba reads, which counts from the other end. In a
// 2-high picture, yFromTop 0 becomes row 1.
uint32_t Colour(const CLfImage& img, int x, int yFromTop)
{
    return Rgba(img, x, img.GetHeight() - 1 - yFromTop);
}

TEST(CLfImageTGA, RoundTripIsExactForEveryWrittenDepth)
{
    struct Shape {
        uint32_t bpp;
        bool alpha;
        int fileDepth;
    };
    // Pairs each in-memory depth with the depth the file must use. 8-bit pictures stay 8 and carry
    // a palette of 256 three-byte entries (the 768 below). 24-bit pictures stay 24, and alpha
    // makes the file 32-bit.
    for (Shape s : {Shape{8, false, 8}, Shape{24, false, 24}, Shape{24, true, 32}}) {
        for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 5}, std::pair{33, 3}}) {
            SCOPED_TRACE(std::to_string(s.fileDepth) + " bits " + std::to_string(w) + "x" + std::to_string(h));
            auto img = MakePicture(w, h, s.bpp, s.alpha);
            Bytes file;
            ASSERT_TRUE(EncodeTo<CLfImageTGA>(*img, file));
            const lftga::Header head = lftga::ParseHeader(file.data());
            EXPECT_EQ(head.pixelDepth, s.fileDepth);
            // Header, palette and raw pixels only, with no run-length packets and no footer; for
            // example, 7 x 5 at 32 bits gives 18 + 140 = 158 bytes.
            EXPECT_EQ(file.size(), 18 + (s.bpp == 8 ? 768u : 0u) + size_t(w * h * s.fileDepth / 8));
            auto back = DecodeFrom<CLfImageTGA>(file);
            ASSERT_TRUE(back->IsValid()) << back->GetLastError();
            EXPECT_EQ(back->GetBpp(), s.bpp);
            EXPECT_TRUE(SamePicture(*img, *back));
        }
    }
}

TEST(CLfImageTGA, AlphaIsScaledByAlphaMax)
{
    auto img = MakePicture(2, 1, 24, true);
    img->AlphaSet(0, 0, 200);
    img->info.alphaMax = 128;
    Bytes file;
    ASSERT_TRUE(EncodeTo<CLfImageTGA>(*img, file));
    // Byte 21 is the fourth byte of the first pixel written, its alpha: 200 * 128 / 255 truncates
    // to 100.
    EXPECT_EQ(file[18 + 3], 200 * 128 / 255);
}

TEST(CLfImageTGA, EncoderRefusesLowDepths)
{
    for (uint32_t bpp : {1u, 4u}) {
        auto img = MakePicture(5, 5, bpp);
        Bytes file;
        std::string error;
        EXPECT_FALSE(EncodeTo<CLfImageTGA>(*img, file, &error));
        EXPECT_EQ(error, "Bit depth must be 8 or 24");
    }
    auto img = MakePicture(20, 20, 24);
    CLfImageTGA codec;
    codec.Ghost(img.get());
    // A 20 x 20 24-bit file needs 18 + 1200 bytes, far more than 500, so the stream's failure must
    // come back as the encoder's error text.
    ShortWriteStream stream(500);
    EXPECT_FALSE(codec.Encode(&stream));
    EXPECT_STREQ(codec.GetLastError(), "TGA write failed");
}

TEST(CLfImageTGA, PacketsRunAcrossRowEnds)
{
    // 3 x 2, 24 bits, run-length: a run of 4 (crosses the first row end),
    // then a raw packet of 2.
    const Bytes data = With(Header(10, 3, 2, 24, 0x20),
                            Bytes{0x83, 1, 2, 3, 0x01, 10, 20, 30, 40, 50, 60});
    auto img = DecodeFrom<CLfImageTGA>(data);
    ASSERT_TRUE(img->IsValid()) << img->GetLastError();
    // Pixels are stored blue, green, red, so bytes 1, 2, 3 read as 0x030201FF and bytes 10, 20, 30
    // as 0x1E140AFF.
    const uint32_t run = 0x030201FF, a = 0x1E140AFF, b = 0x3C3228FF;
    EXPECT_EQ(Colour(*img, 0, 0), run);
    EXPECT_EQ(Colour(*img, 2, 0), run);
    EXPECT_EQ(Colour(*img, 0, 1), run);
    EXPECT_EQ(Colour(*img, 1, 1), a);
    EXPECT_EQ(Colour(*img, 2, 1), b);

    // a raw packet of 5 crossing the row end of a 3-wide 8-bit grey image
    const Bytes grey = With(Header(11, 3, 2, 8, 0x20), Bytes{0x04, 1, 2, 3, 4, 5, 0x80, 6});
    img = DecodeFrom<CLfImageTGA>(grey);
    ASSERT_TRUE(img->IsValid()) << img->GetLastError();
    // GetPixelIndex rows count from the bottom. The first three values of this top-origin file
    // land in row 1; 4, 5 and the one-pixel run of 6 (0x80) land in row 0.
    EXPECT_EQ(img->GetPixelIndex(0, 1), 1);
    EXPECT_EQ(img->GetPixelIndex(2, 1), 3);
    EXPECT_EQ(img->GetPixelIndex(0, 0), 4);
    EXPECT_EQ(img->GetPixelIndex(1, 0), 5);
    EXPECT_EQ(img->GetPixelIndex(2, 0), 6);
}

TEST(CLfImageTGA, OriginBitsPlacePixelsAndAlpha)
{
    // 2 x 2, 32 bits, pixels in file order p0..p3 with alpha 10, 20, 30, 40
    Bytes px;
    for (int i = 0; i < 4; ++i) {
        for (uint8_t b : {uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(10 * (i + 1))})
            px.push_back(b);
    }
    // Bit 0x20 puts the first file row at the top and 0x10 fills rows right to left. With both
    // clear the first row is the bottom one, so p2 starts the top row; 0x10 puts p3 at the top
    // left and 0x30 puts p1 there.
    struct Case {
        int descriptor;
        int topLeft;  // file pixel shown at the top left
    } cases[] = {{0x00, 2}, {0x20, 0}, {0x10, 3}, {0x30, 1}};
    for (const auto& c : cases) {
        // The OR with 8 declares the 8 alpha bits that each 32-bit pixel carries.
        auto img = DecodeFrom<CLfImageTGA>(With(Header(2, 2, 2, 32, c.descriptor | 8), px));
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        // For example, topLeft 2 expects 0x02020200 + 30 = 0x0202021E.
        const uint32_t expect = uint32_t(c.topLeft) * 0x01010100 + uint32_t(10 * (c.topLeft + 1));
        EXPECT_EQ(Colour(*img, 0, 0), expect) << "descriptor " << c.descriptor;
    }
}

TEST(CLfImageTGA, SixteenBitPixelsWidenWithLowBitsZero)
{
    // Pixels are little-endian 5-5-5 words. 0xFFFF has all three fields at 31, and 0x7C1F has red
    // and blue at 31 and green at 0.
    const Bytes data = With(Header(2, 2, 1, 16), Bytes{0xFF, 0xFF, 0x1F, 0x7C});
    auto img = DecodeFrom<CLfImageTGA>(data);
    ASSERT_TRUE(img->IsValid());
    EXPECT_EQ(img->GetBpp(), 24u);
    // Each field of 31 widens to 31 << 3 = 0xF8 with the low three bits zero. The pixel reads
    // opaque, even though 0xFFFF has its top bit set.
    EXPECT_EQ(Colour(*img, 0, 0), 0xF8F8F8FFu);
    EXPECT_EQ(Colour(*img, 1, 0), 0xF800F8FFu) << "red and blue, no green";
}

TEST(CLfImageTGA, ColourMapStartsAtItsFirstEntry)
{
    // two 32-bit entries placed at 5 and 6, pixels 5 and 6
    const Bytes data = With(Header(1, 2, 1, 8, 0, 1, 2, 32, 5), Bytes{1, 2, 3, 0, 4, 5, 6, 0, 5, 6});
    auto img = DecodeFrom<CLfImageTGA>(data);
    ASSERT_TRUE(img->IsValid()) << img->GetLastError();
    // The map entries' fourth bytes are 0, yet the pixels read opaque.
    EXPECT_EQ(Colour(*img, 0, 0), 0x030201FFu);
    EXPECT_EQ(Colour(*img, 1, 0), 0x060504FFu);
}

// Colour maps of 15 and 16-bit entries, grey with alpha in 16 bits, and
// colour-mapped or grey files whose pixels are colours.
TEST(CLfImageTGA, MapEntriesAndPixelsOfEveryDepthDecode)
{
    // As worked examples, 0x7C1F gives red and blue of F8 and 0x03E0 gives green only.
    // Grey-and-alpha pairs read grey first, so 100, 255 becomes 0x646464FF. The 16-bit
    // colour-mapped file reads 0x7FFF as a colour rather than as an index into its one-entry map.
    struct Case {
        const char* what;
        Bytes data;
        uint32_t bpp;
        uint32_t first, second;  // RGBA of the two pixels
    } cases[] = {
        {"16-bit map entries", With(Header(1, 2, 1, 8, 0, 1, 2, 16), Bytes{0x1F, 0x7C, 0xE0, 0x03, 0, 1}), 8,
         0xF800F8FFu, 0x00F800FFu},
        {"15-bit map entries", With(Header(1, 2, 1, 8, 0, 1, 2, 15, 3), Bytes{0xFF, 0x7F, 0x00, 0x7C, 3, 4}), 8,
         0xF8F8F8FFu, 0xF80000FFu},
        {"run-length with a 16-bit map", With(Header(9, 2, 1, 8, 0, 1, 1, 16), Bytes{0x1F, 0x00, 0x81, 0}), 8,
         0x0000F8FFu, 0x0000F8FFu},
        {"grey and alpha", With(Header(3, 2, 1, 16), Bytes{100, 255, 50, 0}), 8, 0x646464FFu, 0x32323200u},
        {"run-length grey and alpha", With(Header(11, 2, 1, 16), Bytes{0x81, 7, 128}), 8, 0x07070780u,
         0x07070780u},
        {"colour-mapped 16-bit colours", With(Header(1, 2, 1, 16, 0, 1, 1, 24), Bytes{9, 9, 9, 0xFF, 0x7F, 0x1F, 0}),
         24, 0xF8F8F8FFu, 0x0000F8FFu},
        {"grey 24-bit colours", With(Header(3, 2, 1, 24), Bytes{1, 2, 3, 4, 5, 6}), 24, 0x030201FFu, 0x060504FFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto img = DecodeFrom<CLfImageTGA>(c.data);
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        // Bit depth follows what the pixels hold: indices and grey give 8, and colour pixels give
        // 24 whatever the image type says.
        EXPECT_EQ(img->GetBpp(), c.bpp);
        EXPECT_EQ(Colour(*img, 0, 0), c.first);
        EXPECT_EQ(Colour(*img, 1, 0), c.second);
    }
}

TEST(CLfImageTGA, HostileFilesAreRefused)
{
    // Filler pixel data, far short of the 65535 x 65535 x 4 bytes the huge-size case declares.
    const Bytes some(64, 1);
    struct Case {
        const char* what;
        Bytes data;
        const char* error;
    } cases[] = {
        {"empty", {}, "Not a TGA"},
        {"short header", Bytes(10, 0), "Not a TGA"},
        {"type 4", With(Header(4, 2, 2, 8), some), "Unknown TGA image type"},
        {"width 0", With(Header(2, 0, 2, 24), some), "bad TGA header"},
        {"depth 12", With(Header(2, 2, 2, 12), some), "bad TGA header"},
        {"257 entries", With(Header(1, 2, 2, 8, 0, 1, 257, 24), some), "bad TGA header"},
        {"8-bit true colour", With(Header(2, 2, 2, 8), some), "bad TGA header"},
        {"mapped without map", With(Header(1, 2, 2, 8), some), "TGA colour-mapped image without a colour map"},
        {"8-bit colour map", With(Header(1, 2, 2, 8, 0, 1, 16, 8), some), "TGA colour map entries of 8 bits are not supported"},
        {"map past entry 255", With(Header(1, 2, 2, 8, 0, 1, 16, 24, 250), some), "TGA colour map of 16 entries from entry 250 passes entry 255"},
        {"id field past the end", Header(2, 2, 2, 24, 0, 0, 0, 0, 0, 200), "corrupted TGA"},
        {"pixels cut", With(Header(2, 4, 4, 24), Bytes(40, 0)), "corrupted TGA"},
        {"packets cut", With(Header(10, 300, 2, 24), Bytes{0xFF, 1, 2, 3, 0xFF, 1, 2, 3, 0x7F, 1}), "corrupted TGA"},
        {"huge size", With(Header(2, 0xFFFF, 0xFFFF, 32), some), "corrupted TGA"},
    };
    // Some limits traced: entry 250 plus 16 entries reaches entry 265. A 4 x 4 24-bit image needs
    // 48 pixel bytes but gets 40. The 600 pixels of 300 x 2 get two runs of 128, then a raw packet
    // of 128 that needs 384 bytes and finds 1.
    for (const auto& c : cases)
        ExpectRefused<CLfImageTGA>(c.data, c.error, c.what);
}

TEST(CLfImageTGA, CorpusFilesMatchImageMagick)
{
    // Skips rather than fails, so these comparisons run only where ImageMagick is installed.
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    struct Case {
        const char* name;
        uint32_t bpp;
        bool alpha;
    } cases[] = {{"grey_raw.tga", 8, false}, {"pal_rle.tga", 8, false}, {"rgb_netpbm_raw.tga", 24, false},
                 {"rgb_raw.tga", 24, false}, {"rgb_rle.tga", 24, false}, {"rgba_rle.tga", 24, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = Corpus(std::string("generated/tga/") + c.name);
        auto img = DecodeFile<CLfImageTGA>(file);
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        EXPECT_EQ(img->GetBpp(), c.bpp);
        EXPECT_EQ(img->alpha != nullptr, c.alpha);
        EXPECT_TRUE(MatchesMagick(*img, MagickRgba(file)));
        // every truncation of the file is refused
        const Bytes whole = lftest::ReadBytes(file);
        // A cut at 5 ends inside the header and a cut at 18 just after it; the other two cuts end
        // later in the file.
        for (size_t cut : {size_t(5), size_t(18), whole.size() / 2, whole.size() - 1})
            ExpectCutRefused<CLfImageTGA>(whole, cut);
    }
}

TEST(CLfImageTGA, ImageMagickReadsOurFiles)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    lftest::TempDir dir;
    struct Shape {
        uint32_t bpp;
        bool alpha;
    };
    for (Shape s : {Shape{8, false}, Shape{24, false}, Shape{24, true}}) {
        auto img = MakePicture(33, 3, s.bpp, s.alpha);
        Bytes file;
        ASSERT_TRUE(EncodeTo<CLfImageTGA>(*img, file));
        const auto path = dir / "out.tga";
        lftest::WriteBytes(path, file);
        // ImageMagick must see a TGA of the written size, and its pixels must match the picture
        // that was encoded.
        EXPECT_EQ(MagickIdentify(path), "TGA 33x3\n");
        EXPECT_TRUE(MatchesMagick(*img, MagickRgba(path)));
    }
}

}  // namespace

namespace {

// A 2 x 1 true-colour TGA 2.0 file: pixels, an extension area with the given author,
// comments, job and program (and a postage stamp when asked), and the footer pointing
// to it at extensionAt (the area's real place when negative).
Bytes Tga2(const std::string& author, const std::string& comments, const std::string& job,
           const std::string& software, bool stamp = false, int64_t extensionAt = -1)
{
    // Six pixel bytes, 0, 40, ..., 200. Pixel 1 (120, 160, 200 as blue, green, red) reads as
    // 0xC8A078FF in the test below.
    Bytes file = Header(2, 2, 1, 24);
    for (int i = 0; i < 6; ++i) file.push_back(uint8_t(40 * i));
    const size_t area = file.size();
    // The area's first two bytes hold its own size; every other byte starts at zero.
    Bytes ext(lftga::kExtensionSize, 0);
    lfdib::PutLE16(ext.data(), lftga::kExtensionSize);
    // Copies at most length - 1 characters, so each field keeps a zero in its last byte.
    const auto put = [&ext](lftga::ExtensionField field, const std::string& text) {
        std::copy_n(text.begin(), std::min<size_t>(text.size(), size_t(field.length - 1)), ext.begin() + field.offset);
    };
    put(lftga::kAuthorName, author);
    put(lftga::kAuthorComments, comments);
    put(lftga::kJobName, job);
    put(lftga::kSoftwareId, software);
    file.insert(file.end(), ext.begin(), ext.end());
    if (stamp) {
        // Points the area's stamp offset at the bytes appended next: width 1, height 1 and one
        // 24-bit pixel.
        lfdib::PutLE32(file.data() + area + lftga::kPostageStampOffset, uint32_t(file.size()));
        for (uint8_t b : {1, 1, 9, 9, 9})  // a 1 x 1 stamp
            file.push_back(b);
    }
    Bytes footer(lftga::kFooterSize, 0);
    // The footer's first four bytes give the extension offset. The next four stay zero, and the
    // signature starts at byte 8.
    lfdib::PutLE32(footer.data(), uint32_t(extensionAt < 0 ? int64_t(area) : extensionAt));
    std::copy_n(lftga::kFooterSignature, sizeof lftga::kFooterSignature, footer.begin() + 8);
    file.insert(file.end(), footer.begin(), footer.end());
    return file;
}

}  // namespace

// A TGA 2.0 file's extension area holds the file's own texts (author, comments, job,
// program) and may hold a thumbnail; the writer writes none of them, so a save over the
// file names each. A footer pointing outside the file counts nothing and costs nothing.
TEST(CLfImageTGA, TheExtensionAreaIsRecordedItemByItem)
{
    struct Case {
        const char* name;
        Bytes file;
        uint32_t texts, images;
        std::vector<std::string> losses;
    };
    // Fields that are blank or hold only spaces count as no text. A footer offset past the end,
    // inside the header, or one where the area would overlap the footer is ignored, and the pixels
    // still read.
    const Case cases[] = {
        {"author, comments, job, program", Tga2("Ana Lanterna", "harbour at dusk", "book 3", "Painter 2"), 4, 0,
         {"its text fields would not be written"}},
        {"blank fields", Tga2("   ", "", "", ""), 0, 0, {}},
        {"author and a postage stamp", Tga2("Ana", "", "", "", true), 1, 1,
         {"its text fields and embedded images would not be written"}},
        {"an area past the end", Tga2("Ana", "", "", "", false, 1 << 30), 0, 0, {}},
        {"an area inside the header", Tga2("Ana", "", "", "", false, 4), 0, 0, {}},
        {"an area running into the footer", Tga2("Ana", "", "", "", false, 30), 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = DecodeFrom<CLfImageTGA>(c.file);
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        EXPECT_EQ(Rgba(*img, 1, 0), 0xC8A078FFu) << "the pixels read as before";
        EXPECT_EQ(img->info.fileSideData.Of(lfimg::kSideText), c.texts);
        EXPECT_EQ(img->info.fileSideData.Of(lfimg::kSideImages), c.images);
        EXPECT_EQ(lfimg::WhatASaveWouldLose(lfimg::FileHolding::Of(*img), *img, lfimg::kTypeTGA), c.losses);
    }
    // The image ID is one more text, counted with the area's.
    Bytes withId = Tga2("Ana", "", "", "");
    // Byte 0 is the ID length. The three ID bytes inserted after the header move the area from 24
    // to 27, so the footer's offset is rewritten to 18 + 3 + 6.
    withId[0] = 3;
    withId.insert(withId.begin() + lftga::kHeaderSize, {'I', 'D', '!'});
    lfdib::PutLE32(withId.data() + withId.size() - lftga::kFooterSize, lftga::kHeaderSize + 3 + 6);
    auto img = DecodeFrom<CLfImageTGA>(withId);
    ASSERT_TRUE(img->IsValid()) << img->GetLastError();
    // The author "Ana" and the ID make two texts.
    EXPECT_EQ(img->info.fileSideData.Of(lfimg::kSideText), 2u);
}
