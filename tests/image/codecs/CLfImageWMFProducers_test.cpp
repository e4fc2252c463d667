// Metafiles as drawing programs write them: each file is judged against one the
// reader already draws right (the same drawing said the plain way).

#include "image/codecs/CLfImageWMF.h"
#include "image/codecs/CLfImageWMF_player.h"

#include "tests/image/CodecTestUtil.h"
#include "tests/image/codecs/MetafileBuilder.h"
#include "tests/image/codecs/MetafilePixels.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace lftest;

namespace {

using lftest::operator+;

std::unique_ptr<CLfImage> Decode(const Bytes& data)
{
    return DecodeMetafile(data);
}

// How many pixels of two pictures of one size differ.
int Differences(const CLfImage& a, const CLfImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return -1;
    int n = 0;
    for (int y = 0; y < int(a.GetHeight()); ++y)
        for (int x = 0; x < int(a.GetWidth()); ++x)
            n += Str(Px(a, x, y)) != Str(Px(b, x, y));
    return n;
}

// Both files decode, to the same pixels.
::testing::AssertionResult SameDrawing(const Bytes& file, const Bytes& reference)
{
    auto img = Decode(file);
    auto ref = Decode(reference);
    if (!ref->IsValid())
        return ::testing::AssertionFailure() << "reference refused: " << ref->GetLastError();
    if (!img->IsValid())
        return ::testing::AssertionFailure() << "refused: " << img->GetLastError();
    const int n = Differences(*img, *ref);
    if (n != 0)
        return ::testing::AssertionFailure() << n << " pixels differ (-1: sizes)";
    return ::testing::AssertionSuccess();
}

std::vector<EmfRecord> BlackFill()
{
    return {{39, Ints({1, 0, 0, 0})}, {37, Ints({1})}, {37, Ints({int64_t(0x80000008)})}};
}
template <class Record>
std::vector<Record> operator+(std::vector<Record> a, const std::vector<Record>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// ---- the metafile header's size ------------------------------------------------------------

TEST(CLfImageWMFProducers, SizeFieldCountingThePlaceableHeaderPlaysTheRecords)
{
    // A red rectangle and a blue ellipse; the size field claims the 22-byte placeable
    // header (11 words) on top of the metafile.
    const std::vector<WmfRecord> records = {
        {0x02FC, {0, 0x00FF, 0, 0}}, {0x012D, {0}}, {0x041B, {50, 50, 10, 10}},
        {0x02FC, {0, 0, 0xFF, 0}},   {0x012D, {1}}, {0x0418, {90, 90, 40, 40}},
    };
    const Bytes right = PlaceableWmf(0, 0, 100, 100, 96, records);
    const auto withSize = [](Bytes file, int64_t extraWords) {
        const uint32_t words = lfdib::GetLE32(file.data() + 22 + 6) + uint32_t(extraWords);
        lfdib::PutLE32(file.data() + 22 + 6, words);
        return file;
    };
    EXPECT_TRUE(SameDrawing(withSize(right, 11), right));
    EXPECT_TRUE(SameDrawing(withSize(right, 0x7FFFFFF), right)) << "far past the end";
    auto img = Decode(withSize(right, 11));
    ASSERT_TRUE(img->IsValid());
    EXPECT_EQ(At(*img, 30, 30), Str(Rgb(255, 0, 0)));
    EXPECT_EQ(At(*img, 65, 65), Str(Rgb(0, 0, 255)));

    // Without its end record the file's end ends the records; cut inside a record it
    // is refused.
    const size_t header = 22 + 18, rectangleEnd = header + 14 + 8 + 14;
    const Bytes noEnd = withSize(Bytes(right.begin(), right.end() - 6), 11);
    EXPECT_TRUE(SameDrawing(noEnd, right));
    const Bytes rectangleOnly = withSize(Bytes(right.begin(), right.begin() + long(rectangleEnd)), 11);
    img = Decode(rectangleOnly);
    ASSERT_TRUE(img->IsValid()) << img->GetLastError();
    EXPECT_EQ(At(*img, 30, 30), Str(Rgb(255, 0, 0)));
    EXPECT_EQ(At(*img, 65, 65), kWhite);
    for (size_t cut : {rectangleEnd - 1, rectangleEnd + 3, right.size() - 9}) {
        img = Decode(withSize(Bytes(right.begin(), right.begin() + long(cut)), 11));
        EXPECT_FALSE(img->IsValid()) << cut;
        EXPECT_STREQ(img->GetLastError(), "WMF record overruns the file") << cut;
    }
}

// ---- run-length bitmaps ---------------------------------------------------------------------

namespace {

// An 8 x 4 picture of four colours, rows from the top:
//   R R R R G G G G / B G R W W W W W / W W W W W W W W / G G B B R R W W
constexpr int kIndex[4][8] = {{0, 0, 0, 0, 1, 1, 1, 1}, {2, 1, 0, 3, 3, 3, 3, 3},
                              {3, 3, 3, 3, 3, 3, 3, 3}, {1, 1, 2, 2, 0, 0, 3, 3}};
const std::initializer_list<int64_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

Bytes Plain(int bits)
{
    Bytes dib = DibHeader(8, 4, bits, kColours);
    for (int y = 3; y >= 0; --y) {
        Bytes row;
        for (int x = 0; x < 8; ++x) {
            if (bits == 8)
                row.push_back(uint8_t(kIndex[y][x]));
            else if (x % 2 == 0)
                row.push_back(uint8_t(kIndex[y][x] << 4 | kIndex[y][x + 1]));
        }
        row.resize((row.size() + 3) & ~size_t(3), 0);
        dib = dib + row;
    }
    return dib;
}

// The same picture coded in runs (rows from the bottom): runs, an absolute run, ends
// of rows and the end of the bitmap.
Bytes RunLength(int bits)
{
    Bytes dib = DibHeader(8, 4, bits, kColours);
    const Bytes runs = bits == 8 ? Bytes{2, 1, 2, 2, 2, 0, 2, 3, 0, 0,   // G G B B R R W W
                                         8, 3, 0, 0,                     // W x 8
                                         0, 3, 2, 1, 0, 0, 5, 3, 0, 0,   // B G R (padded), W x 5
                                         4, 0, 4, 1, 0, 1}               // R x 4, G x 4, end
                                 : Bytes{2, 0x11, 2, 0x22, 2, 0x00, 2, 0x33, 0, 0,
                                         8, 0x33, 0, 0,
                                         0, 3, 0x21, 0x00, 5, 0x33, 0, 0,
                                         4, 0x00, 4, 0x11, 0, 1};
    lfdib::PutLE32(dib.data() + 16, bits == 8 ? BI_RLE8 : BI_RLE4);
    lfdib::PutLE32(dib.data() + 20, uint32_t(runs.size()));
    return dib + runs;
}

// EMR_STRETCHDIBITS of the whole picture onto (10, 10) at 5 pixels a pixel.
Bytes EmfStretched(const Bytes& dib)
{
    return Emf(0, 0, 60, 40,
               {EmfWithDib(81, Ints({0, 0, 0, 0, 10, 10, 0, 0, 8, 4, 0, 0, 0, 0, 0, 0xCC0020, 40, 20}), 40, dib)});
}
// META_STRETCHDIB and META_DIBSTRETCHBLT, the same.
Bytes WmfStretched(const Bytes& dib, uint16_t function)
{
    std::vector<int> words = function == 0x0F43 ? std::vector<int>{0x0020, 0x00CC, 0, 4, 8, 0, 0, 20, 40, 10, 10}
                                                : std::vector<int>{0x0020, 0x00CC, 4, 8, 0, 0, 20, 40, 10, 10};
    return PlaceableWmf(0, 0, 60, 40, 96, {{function, words + Words(dib)}});
}

}  // namespace

TEST(CLfImageWMFProducers, RunLengthBitmapsDrawAsTheirPlainTwins)
{
    for (int bits : {8, 4}) {
        EXPECT_TRUE(SameDrawing(EmfStretched(RunLength(bits)), EmfStretched(Plain(bits)))) << bits << " bits, EMF";
        for (uint16_t function : {0x0F43, 0x0B41})
            EXPECT_TRUE(SameDrawing(WmfStretched(RunLength(bits), function), WmfStretched(Plain(bits), function)))
                << bits << " bits, WMF " << function;
        // And the picture is there: red at the top left, green and blue where they belong.
        auto img = Decode(EmfStretched(RunLength(bits)));
        ASSERT_TRUE(img->IsValid());
        EXPECT_EQ(At(*img, 12, 12), Str(Rgb(255, 0, 0))) << bits;
        EXPECT_EQ(At(*img, 42, 12), Str(Rgb(0, 255, 0))) << bits;
        EXPECT_EQ(At(*img, 12, 17), Str(Rgb(0, 0, 255))) << bits;
        EXPECT_EQ(At(*img, 47, 27), Str(Rgb(255, 255, 255))) << bits;
        EXPECT_EQ(At(*img, 5, 5), kWhite) << bits;
    }
}

TEST(CLfImageWMFProducers, RunLengthBitmapsThatCannotBeReadLeaveTheirArea)
{
    // Runs that name far more pixels than their bytes could stand for, and 8-bit runs
    // in a 4-bit picture: the area stays as it was, the rest draws.
    Bytes huge = RunLength(8);
    lfdib::PutLE32(huge.data() + 4, 30000);
    lfdib::PutLE32(huge.data() + 8, 30000);
    Bytes depth = RunLength(8);
    lfdib::PutLE16(depth.data() + 14, 4);
    for (const Bytes& dib : {huge, depth}) {
        const Bytes file = Emf(0, 0, 60, 40,
                               BlackFill() + std::vector<EmfRecord>{
                                                 {43, Ints({0, 0, 5, 5})},
                                                 EmfWithDib(81, Ints({0, 0, 0, 0, 10, 10, 0, 0, 8, 4, 0, 0, 0, 0, 0,
                                                                      0xCC0020, 40, 20}),
                                                            40, dib)});
        auto img = Decode(file);
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        EXPECT_EQ(At(*img, 2, 2), kBlack);
        EXPECT_EQ(At(*img, 12, 12), kWhite);
    }
}

TEST(CLfImageWMFProducers, PlainBitmapsShorterThanTheirHeaderSaysCostTheDrawingNothing)
{
    // A plain bitmap whose header names 16000 x 16000 pixels but whose record holds the
    // rows of 8 x 4: it is passed over, and the records after it still draw (its pixels,
    // charged first, would have spent the whole allowance).
    for (int bits : {8, 4}) {
        Bytes dib = Plain(bits);
        lfdib::PutLE32(dib.data() + 4, 16000);
        lfdib::PutLE32(dib.data() + 8, 16000);
        const Bytes file =
            Emf(0, 0, 60, 40,
                std::vector<EmfRecord>{EmfWithDib(
                    81, Ints({0, 0, 0, 0, 10, 10, 0, 0, 8, 4, 0, 0, 0, 0, 0, 0xCC0020, 40, 20}), 40, dib)} +
                    BlackFill() + std::vector<EmfRecord>{{43, Ints({0, 0, 5, 5})}});
        auto img = Decode(file);
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        EXPECT_EQ(At(*img, 2, 2), kBlack) << bits << " bits: the rectangle after the bitmap";
        EXPECT_EQ(At(*img, 12, 12), kWhite) << bits;
    }
}

TEST(CLfImageWMFProducers, RunLengthPatternsLargerThanAnyCanvasAreSkipped)
{
    // A pattern brush whose runs end at once (every pixel left at colour 0, black), then
    // a rectangle with it. A small pattern paints the rectangle; one of 4200 x 4200, which
    // its padding bytes would allow but no canvas this reader makes is as large as, is
    // skipped before decoding and the rectangle stays hollow.
    struct Case {
        int side;
        size_t padding;
        std::string inside;
    };
    for (const Case& c : {Case{16, 0, kBlack}, Case{4200, 18000, kWhite}}) {
        Bytes dib = DibHeader(c.side, c.side, 8, {0x000000, 0xFF0000});
        lfdib::PutLE32(dib.data() + 16, BI_RLE8);
        dib = dib + Bytes{0, 1} + Bytes(c.padding, 0);
        const Bytes file = PlaceableWmf(0, 0, 40, 40, 96,
                                        {{0x0142, std::vector<int>{3, 0} + Words(dib)},
                                         {0x012D, {0}},
                                         {0x041B, {30, 30, 10, 10}}});
        auto img = Decode(file);
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        EXPECT_EQ(At(*img, 20, 20), c.inside) << c.side;
        EXPECT_EQ(At(*img, 35, 35), kWhite) << c.side;
    }
}

TEST(CLfImageWMFProducers, BitmapDecodingIsChargedAndARefusedChargeSkipsIt)
{
    // Every kind of packed bitmap asks for its pixels before it is decoded; refused, it is
    // not decoded at all.
    for (const Bytes& dib : {RunLength(8), RunLength(4), Plain(8), Plain(4)}) {
        std::vector<uint64_t> asked;
        const auto accept = [&asked](uint64_t work) {
            asked.push_back(work);
            return true;
        };
        const lfwmf::Surface drawn = lfwmf::DibSurface(dib.data(), dib.size(), accept);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(cairo_image_surface_get_width(drawn.get()), 8);
        EXPECT_EQ(asked, std::vector<uint64_t>{32});
        const auto refuse = [](uint64_t) { return false; };
        EXPECT_FALSE(lfwmf::DibSurface(dib.data(), dib.size(), refuse));
    }
}

// ---- the picture frame ----------------------------------------------------------------------

TEST(CLfImageWMFProducers, PictureFrameIsMappedOntoThePicture)
{
    // Bounds -50..150 x 0..100 (the picture: 200 x 100); frame 0..29 mm x 0..24 mm, on
    // a reference device of 4 pixels a millimetre across and 1024 / 240 down: 116 x
    // 102.4 reference pixels onto 200 x 100. A black box of 58 x 51.2 reference pixels
    // at the frame's corner covers the picture's top-left 100 x 50.
    const std::vector<EmfRecord> box = BlackFill() + std::vector<EmfRecord>{{43, Ints({0, 0, 58, 51})}};
    auto img = Decode(EmfFramed(-50, 0, 150, 100, {0, 0, 2900, 2400}, box));
    ASSERT_TRUE(img->IsValid()) << img->GetLastError();
    EXPECT_EQ(img->GetWidth(), 200);
    EXPECT_EQ(img->GetHeight(), 100);
    // The box's right edge: 57 x 200 / 116 = 98.3 (the right pixel edge stays out).
    for (const auto& [x, y, colour] : std::vector<std::tuple<int, int, std::string>>{
             {1, 1, kBlack}, {97, 10, kBlack}, {10, 47, kBlack}, {100, 10, kWhite}, {10, 50, kWhite}, {150, 80, kWhite}})
        EXPECT_EQ(At(*img, x, y), colour) << x << "," << y;

    // An empty or inverted frame: the bounds fill the picture, the box lands 50 pixels in.
    for (std::initializer_list<int64_t> frame : {std::initializer_list<int64_t>{0, 0, 0, 2400}, {2900, 0, 0, 2400},
                                                 {0, 2400, 2900, 0}}) {
        img = Decode(EmfFramed(-50, 0, 150, 100, frame, box));
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        EXPECT_EQ(At(*img, 10, 10), kWhite);
        EXPECT_EQ(At(*img, 60, 10), kBlack);
        EXPECT_EQ(At(*img, 106, 49), kBlack);
        EXPECT_EQ(At(*img, 109, 10), kWhite);
    }
}

// ---- text -----------------------------------------------------------------------------------

namespace {

// A font in slot 1, selected: face, character set, pitch and family.
std::vector<EmfRecord> EmfFontOf(const std::string& face, int charset = 0, int pitchAndFamily = 0)
{
    return {EmfFont(1, -24, 0, 0, 400, false, false, false, face, charset, pitchAndFamily), {37, Ints({1})}};
}

// One line of text on a 240 x 64 picture (64 rows: the frame maps them exactly).
Bytes EmfLine(const std::vector<EmfRecord>& font, const EmfRecord& text)
{
    return Emf(0, 0, 240, 64, font + std::vector<EmfRecord>{text});
}

// The font fontconfig's matching gives for a face, after the system's substitutions.
using FontMatch = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
// With characters, the face that lacks the fewest of them.
FontMatch MatchedFont(const std::string& face, const std::u32string& characters = {})
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    if (!characters.empty()) {
        FcCharSet* set = FcCharSetCreate();
        for (char32_t c : characters) FcCharSetAddChar(set, FcChar32(c));
        FcPatternAddCharSet(pattern, FC_CHARSET, set);
        FcCharSetDestroy(set);
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FontMatch match(FcFontMatch(nullptr, pattern, &result), FcPatternDestroy);
    FcPatternDestroy(pattern);
    return match;
}

std::string MatchedFamily(const std::string& face, const std::u32string& characters = {})
{
    const FontMatch match = MatchedFont(face, characters);
    FcChar8* name = nullptr;
    if (match && FcPatternGetString(match.get(), FC_FAMILY, 0, &name) == FcResultMatch)
        return reinterpret_cast<const char*>(name);
    return "";
}

// Glyph numbers of code points in the installed face of a family.
std::vector<int> GlyphNumbers(const std::string& family, const std::u32string& text)
{
    std::vector<int> out;
    const FontMatch match = MatchedFont(family);
    FcChar8* file = nullptr;
    int index = 0;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        return out;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    FT_Library library;
    if (FT_Init_FreeType(&library) == 0) {
        FT_Face face;
        if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) == 0) {
            for (char32_t c : text) out.push_back(int(FT_Get_Char_Index(face, FT_ULong(c))));
            FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
    }
    return out;
}

int InkCount(const CLfImage& img)
{
    int n = 0;
    for (int y = 0; y < int(img.GetHeight()); ++y)
        for (int x = 0; x < int(img.GetWidth()); ++x) n += IsDark(Px(img, x, y));
    return n;
}
// The rightmost dark column, -1 when none.
int InkRight(const CLfImage& img)
{
    for (int x = int(img.GetWidth()) - 1; x >= 0; --x)
        for (int y = 0; y < int(img.GetHeight()); ++y)
            if (IsDark(Px(img, x, y)))
                return x;
    return -1;
}
// Pixels dark in one picture and not in the other, against the ink of the second.
double InkMismatch(const CLfImage& a, const CLfImage& b)
{
    int n = 0;
    for (int y = 0; y < int(a.GetHeight()); ++y)
        for (int x = 0; x < int(a.GetWidth()); ++x) n += IsDark(Px(a, x, y)) != IsDark(Px(b, x, y));
    return double(n) / std::max(1, InkCount(b));
}

// The same line's last letter lands in the same column after narrow and wide letters.
::testing::AssertionResult EqualAdvances(const std::vector<EmfRecord>& font)
{
    auto narrow = Decode(EmfLine(font, EmfText(10, 10, "iiiiiiiH")));
    auto wide = Decode(EmfLine(font, EmfText(10, 10, "WWWWWWWH")));
    if (!narrow->IsValid() || !wide->IsValid())
        return ::testing::AssertionFailure() << "refused";
    const int a = InkRight(*narrow), b = InkRight(*wide);
    if (a < 0 || std::abs(a - b) > 1)
        return ::testing::AssertionFailure() << "H ends at " << a << " after i, at " << b << " after W";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(CLfImageWMFProducers, FacesReachedThroughAnAliasAreTheOnesTheSystemSubstitutes)
{
    for (const std::string face : {"Times New Roman", "Arial", "Courier New", "Times", "Courier"}) {
        const std::string substitute = MatchedFamily(face);
        ASSERT_FALSE(substitute.empty()) << face;
        const EmfRecord line = EmfText(10, 10, "Quick Brown Fox 0123");
        EXPECT_TRUE(SameDrawing(EmfLine(EmfFontOf(face), line), EmfLine(EmfFontOf(substitute), line)))
            << face << " should be drawn in " << substitute;
    }
    EXPECT_TRUE(EqualAdvances(EmfFontOf("Courier New")));
}

TEST(CLfImageWMFProducers, PostScriptNamesDrawAsTheirFamilyInTheStyleTheyName)
{
    // As a PostScript converter writes them, with the font's weight and slant left plain:
    // drawn as the family named plainly with the style's weight and slant.
    struct Case {
        const char* name;
        const char* family;
        int weight;
        bool italic;
    };
    const Case cases[] = {{"Times-Roman", "Times", 400, false},
                          {"Times-BoldItalic", "Times", 700, true},
                          {"Helvetica-Oblique", "Helvetica", 400, true},
                          {"Courier-Bold", "Courier", 700, false}};
    const EmfRecord line = EmfText(10, 10, "Quick Brown Fox 0123");
    for (const Case& c : cases) {
        const std::vector<EmfRecord> named = {EmfFont(1, -24, 0, 0, 400, false, false, false, c.name), {37, Ints({1})}};
        const std::vector<EmfRecord> plain = {EmfFont(1, -24, 0, 0, c.weight, c.italic, false, false, c.family),
                                              {37, Ints({1})}};
        EXPECT_TRUE(SameDrawing(EmfLine(named, line), EmfLine(plain, line))) << c.name;
    }
}

TEST(CLfImageWMFProducers, UnknownFacesFallBackByPitchAndFamily)
{
    // FF_MODERN with fixed pitch, fixed pitch alone: monospace; FF_ROMAN: serif;
    // FF_SWISS and nothing said: sans.
    const std::string unknown = "Lanternfolio Absent Face";
    EXPECT_TRUE(EqualAdvances(EmfFontOf(unknown, 0, 0x31)));
    EXPECT_TRUE(EqualAdvances(EmfFontOf(unknown, 0, 0x01)));
    const EmfRecord line = EmfText(10, 10, "Quick Brown Fox 0123");
    for (const auto& [bits, generic] : {std::pair{0x12, "serif"}, std::pair{0x22, "sans-serif"}, std::pair{0x00, "sans-serif"}}) {
        EXPECT_TRUE(SameDrawing(EmfLine(EmfFontOf(unknown, 0, bits), line),
                                EmfLine(EmfFontOf(MatchedFamily(generic)), line)))
            << generic;
    }
}

TEST(CLfImageWMFProducers, EightBitTextIsReadInTheCodePageOfTheFontsCharacterSet)
{
    struct Case {
        std::string what;
        int charset;
        std::string bytes;
        std::u16string unicode;
        std::vector<int> byteAdvances, advances;
    } cases[] = {
        {"Russian", 204, "\xCF\xF0\xE8\xE2\xE5\xF2", u"Привет", {}, {}},
        {"Greek", 161, "\xC3\xE5\xE9\xDC", u"Γειά", {}, {}},
        {"Central European", 238, "\x8A\xE8\xF8", u"Ščř", {}, {}},
        {"Hebrew", 177, "\xF9\xEC\xE5\xED", u"שלום", {}, {}},
        {"Arabic", 178, "\xD3\xE1\xC7\xE3", u"سلام", {}, {}},
        {"Western", 0, "caf\xE9 \x80", u"café €", {}, {}},
        // Double-byte characters take the advances of both their bytes.
        {"Japanese, advances per byte", 128, "\x93\xFA\x96\x7B", u"日本", {20, 10, 30, 6}, {30, 36}},
        {"Japanese, a lead byte at the end", 128, "A\x93", u"A\uFFFD", {}, {}},
        // A combining mark stays a character of its own, with its own advance.
        {"Vietnamese", 163, "a\xEC" "b", u"a\u0301b", {14, 0, 14}, {14, 0, 14}},
    };
    for (const Case& c : cases) {
        const auto font = EmfFontOf("DejaVu Sans", c.charset);
        const Bytes reference = EmfLine(font, EmfWideText(10, 10, c.unicode, 0, c.advances));
        auto ref = Decode(reference);
        ASSERT_TRUE(ref->IsValid()) << c.what;
        EXPECT_GT(InkCount(*ref), 20) << c.what;
        EXPECT_TRUE(SameDrawing(EmfLine(font, EmfText(10, 10, c.bytes, 0, {0, 0, -1, -1}, c.byteAdvances, false)),
                                reference))
            << c.what << ", EMF";
        // The same line in a 16-bit metafile: text and extended text.
        std::vector<int> fontWords = WmfFont(-24);
        fontWords[6] = c.charset << 8;
        const int length = int(c.bytes.size());
        std::vector<int> advances;
        for (int d : c.byteAdvances) advances.push_back(d);
        const std::vector<WmfRecord> selected = {{0x02FB, fontWords}, {0x012D, {0}}};
        const Bytes textOut = PlaceableWmf(0, 0, 240, 64, 96,
                                           selected + std::vector<WmfRecord>{{0x0521, std::vector<int>{length} +
                                                                                          Words(c.bytes) +
                                                                                          std::vector<int>{10, 10}}});
        const Bytes extTextOut =
            PlaceableWmf(0, 0, 240, 64, 96,
                         selected + std::vector<WmfRecord>{
                                        {0x0A32, std::vector<int>{10, 10, length, 0} + Words(c.bytes) + advances}});
        if (c.byteAdvances.empty()) {
            EXPECT_TRUE(SameDrawing(textOut, reference)) << c.what << ", WMF text";
        }
        EXPECT_TRUE(SameDrawing(extTextOut, reference)) << c.what << ", WMF extended text";
    }
}

TEST(CLfImageWMFProducers, RightToLeftTextIsDrawnInReadingOrderWithItsLettersJoined)
{
    // The reference: the glyphs of the same words placed from left to right in the
    // order the eye sees them (Arabic in the forms that join: final, medial, initial).
    struct Case {
        std::string what;
        std::u16string logical;
        std::u32string seen;
    } cases[] = {
        {"Hebrew", u"שלום", U"םולש"},
        {"Arabic", u"بيت", U"\uFE96\uFEF4\uFE91"},
        {"Arabic, two words", u"بيت بيت", U"\uFE96\uFEF4\uFE91 \uFE96\uFEF4\uFE91"},
    };
    const auto font = EmfFontOf("DejaVu Sans");
    for (const Case& c : cases) {
        const std::vector<int> glyphs = GlyphNumbers("DejaVu Sans", c.seen);
        ASSERT_EQ(glyphs.size(), c.seen.size());
        std::u16string numbers;
        for (int g : glyphs) {
            ASSERT_GT(g, 0) << c.what << ": the face lacks a letter";
            numbers += char16_t(g);
        }
        auto img = Decode(EmfLine(font, EmfWideText(10, 10, c.logical)));
        auto ref = Decode(EmfLine(font, EmfWideText(10, 10, numbers, 0x10)));
        ASSERT_TRUE(img->IsValid() && ref->IsValid()) << c.what;
        EXPECT_GT(InkCount(*ref), 40) << c.what;
        EXPECT_LT(InkMismatch(*img, *ref), 0.05) << c.what;
    }
}

TEST(CLfImageWMFProducers, LettersTheSubstitutedFaceLacksComeFromTheFaceThatHasThem)
{
    // Hebrew and Arabic in faces whose stand-ins may lack those letters: drawn in the
    // face fontconfig prefers for the name with those letters.
    const std::pair<std::string, std::u16string> cases[] = {
        {"Arial", u"שלום"}, {"Times New Roman", u"سلام"}, {"Courier New", u"Да שלום"}};
    for (const auto& [face, text] : cases) {
        std::u32string letters;
        for (char16_t c : text)
            if (c != u' ')
                letters += char32_t(c);
        const std::string family = MatchedFamily(face, letters);
        ASSERT_FALSE(family.empty()) << face;
        const EmfRecord line = EmfWideText(10, 10, text);
        auto img = Decode(EmfLine(EmfFontOf(face), line));
        ASSERT_TRUE(img->IsValid()) << face;
        EXPECT_GT(InkCount(*img), 40) << face;
        EXPECT_TRUE(SameDrawing(EmfLine(EmfFontOf(face), line), EmfLine(EmfFontOf(family), line)))
            << face << " with its letters should be drawn in " << family;
    }
    // Glyph numbers stay those of the face of the name.
    const EmfRecord numbers = EmfWideText(10, 10, u"\x0024\x0025", 0x10);
    EXPECT_TRUE(SameDrawing(EmfLine(EmfFontOf("Arial"), numbers), EmfLine(EmfFontOf(MatchedFamily("Arial")), numbers)));
}
