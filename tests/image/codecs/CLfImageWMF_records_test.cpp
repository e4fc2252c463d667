// The metafile player, one record family a table: small hand-made files and the
// pixels they must give.

#include "image/codecs/CLfImageWMF.h"

#include "tests/image/CodecTestUtil.h"
#include "tests/image/codecs/MetafileBuilder.h"
#include "tests/image/codecs/MetafilePixels.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace lftest;

namespace {

using lftest::operator+;

// Every test decodes through this wrapper, so the decoding entry point is named once. The tests
// check IsValid on the returned image before they read any pixel from it.
std::unique_ptr<CLfImage> Decode(const Bytes& data)
{
    return DecodeMetafile(data);
}

// Expected colours are compared as the strings Str makes, so At results and these constants must
// come from the same formatting. kDark below is a word rather than a colour string, and Check
// treats it apart.
const std::string kRed = Str(Rgb(255, 0, 0));
const std::string kBlue = Str(Rgb(0, 0, 255));
// Any dark pixel next to the point (thin lines are smoothed across two pixels).
const std::string kDark = "dark";

// The dark pixels of a picture: how many and their box (right and bottom exclusive).
struct Ink {
    // left and top start far beyond any picture size and right and bottom at -1, so the first dark
    // pixel sets all four. A picture with no ink keeps these values: count stays 0, and Width and
    // Height come out hugely negative, so any lower-bound check on them fails.
    int count = 0, left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};
// A negative r or b means the picture's right or bottom edge, and l and t default to 0, so
// InkOf(img) scans the whole picture. InkOf(img, 40, 0, 150) counts columns 40 to 149 over every
// row.
Ink InkOf(const CLfImage& img, int l = 0, int t = 0, int r = -1, int b = -1)
{
    if (r < 0)
        r = img.GetWidth();
    if (b < 0)
        b = img.GetHeight();
    Ink ink;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            if (IsDark(Px(img, x, y))) {
                // The box grows to take in each dark pixel, with right and bottom one past it. A
                // single dark pixel at (5, 7) gives the box (5, 7) to (6, 8), with Width and
                // Height both 1.
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

// Records that select a black solid brush and the null pen (EMF slots 1).
std::vector<EmfRecord> BlackFill()
{
    // The first record makes a solid brush of colour 0 in slot 1, and the second selects it. The
    // third selects the stock object that the comment above calls the null pen, so shapes are
    // filled without an outline and their pixel extents follow the rectangle alone.
    return {{39, Ints({1, 0, 0, 0})}, {37, Ints({1})}, {37, Ints({int64_t(0x80000008)})}};
}
// The left list is taken by value and the right one appended to it, so record lists compose as
// setup + shape without changing either operand.
std::vector<EmfRecord> operator+(std::vector<EmfRecord> a, const std::vector<EmfRecord>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
EmfRecord Rect(int l, int t, int r, int b)
{
    // Record 43 takes left, top, right and bottom in logical units. The tests expect right and
    // bottom to be exclusive: Rect(0, 0, 10, 10) with BlackFill leaves (5, 5) black and (15, 15)
    // white.
    return {43, Ints({l, t, r, b})};
}
// Without a mode this builds record 35 holding the six floats, which the tests expect to act as
// the whole transform. With a mode it builds record 36, the same floats followed by the mode. The
// cases below use mode 4 to set the matrix, 2 and 3 to combine it before or after the current one,
// and 1 to reset to identity.
EmfRecord XForm(float m11, float m12, float m21, float m22, float dx, float dy, int mode = -1)
{
    Bytes b = Floats({m11, m12, m21, m22, dx, dy});
    if (mode < 0)
        return {35, b};
    return {36, b + Ints({mode})};
}

// A point of the picture and the colour it must have.
struct Expect {
    // x and y are counted from the top-left pixel. colour is either an exact string from Str or
    // kDark.
    int x, y;
    std::string colour;
};
struct Case {
    std::string what;
    Bytes file;
    std::vector<Expect> points;
};
// Each case is decoded on its own, and its points are checked in order against the decoded
// picture.
void Check(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        auto img = Decode(c.file);
        // ASSERT returns from Check itself, so an invalid picture also skips every later case in
        // the same list. The message carries the decoder's last error.
        ASSERT_TRUE(img->IsValid()) << c.what << ": " << img->GetLastError();
        for (const Expect& e : c.points) {
            // For kDark the 3 x 3 block around the point must hold at least one dark pixel, since
            // smoothing can move a thin line's darkest pixel by one. Every other colour must match
            // the pixel exactly.
            if (e.colour == kDark)
                EXPECT_GT(InkOf(*img, e.x - 1, e.y - 1, e.x + 2, e.y + 2).count, 0) << c.what << " at " << e.x << "," << e.y;
            else
                EXPECT_EQ(At(*img, e.x, e.y), e.colour) << c.what << " at " << e.x << "," << e.y;
        }
    }
}

}  // namespace

// ---- text ---------------------------------------------------------------------------------

TEST(CLfImageWMFRecords, TextTakesItsFontColourAlignmentAndSpacing)
{
    // 200 x 100 pixels, logical units are pixels.
    const auto emf = [](std::vector<EmfRecord> records) { return Emf(0, 0, 200, 100, records); };
    // font(height) creates a font in slot 1 and selects it. A negative height is the character
    // height ("top-left reference"). A positive height is the cell height, which draws smaller
    // glyphs in the second case.
    const auto font = [](int height) { return std::vector<EmfRecord>{EmfFont(1, height), {37, Ints({1})}}; };
    // align(a) sets the text alignment. The cases use 24 for the baseline, 8 for the bottom, 2 for
    // the right edge, 6 for the centre and 1 to update the current position, each judged from
    // where the ink lands.
    const auto align = [](int a) { return EmfRecord{22, Ints({a})}; };
    // Each case carries its own check, called with the decoded image and the ink of the whole
    // picture. Cases that need only the box ignore the image; those that need a part of the
    // picture call InkOf again.
    struct TextCase {
        std::string what;
        Bytes file;
        std::function<void(const CLfImage&, const Ink&)> check;
    } cases[] = {
        {"top-left reference", emf(font(-40) + std::vector<EmfRecord>{EmfText(20, 20, "HH")}),
         [](const CLfImage&, const Ink& ink) {
             // At one unit a pixel, two capital H's of 40 units cover over 300 pixels. The ink may
             // start one pixel left of the reference x through smoothing, but not above the
             // reference y, since the default alignment puts the top of the cell at the point.
             EXPECT_GT(ink.count, 300);
             EXPECT_GE(ink.left, 19);
             EXPECT_GE(ink.top, 20);
             EXPECT_LE(ink.bottom, 20 + 48);
             // Capitals are shorter than the character height, so they must come out between 26
             // and 34 pixels tall.
             EXPECT_GT(ink.Height(), 25);  // capitals of a 40-unit character height
             EXPECT_LT(ink.Height(), 35);
         }},
        {"cell height: smaller glyphs", emf(font(40) + std::vector<EmfRecord>{EmfText(20, 20, "HH")}),
         [](const CLfImage&, const Ink& ink) {
             // A positive height sizes the whole cell, so the same 40 units draw capitals of 21 to
             // 27 pixels, against 26 to 34 pixels for the character height above.
             EXPECT_GT(ink.Height(), 20);
             EXPECT_LT(ink.Height(), 28);
         }},
        {"baseline", emf(font(-40) + std::vector<EmfRecord>{align(24), EmfText(20, 70, "HH")}),
         [](const CLfImage&, const Ink& ink) {
             // With baseline alignment the reference y of 70 is the baseline, so the capitals end
             // at it. A bottom from 68 to 71 allows for a pixel of smoothing.
             EXPECT_LE(ink.bottom, 71);
             EXPECT_GE(ink.bottom, 68);
         }},
        {"bottom", emf(font(-40) + std::vector<EmfRecord>{align(8), EmfText(20, 90, "Hg")}),
         [](const CLfImage&, const Ink& ink) {
             // Bottom alignment puts the cell's bottom at y 90. The descender of "g" then ends
             // within a few pixels above it, from row 84 to row 90.
             EXPECT_LE(ink.bottom, 91);
             EXPECT_GE(ink.bottom, 85);
         }},
        {"right", emf(font(-40) + std::vector<EmfRecord>{align(2), EmfText(180, 20, "HH")}),
         [](const CLfImage&, const Ink& ink) {
             // Right alignment ends the text at x 180. The last ink column may reach 180 through
             // smoothing, and must be no more than 11 pixels short of it.
             EXPECT_LE(ink.right, 181);
             EXPECT_GE(ink.right, 170);
         }},
        {"centre", emf(font(-40) + std::vector<EmfRecord>{align(6), EmfText(100, 20, "HH")}),
         [](const CLfImage&, const Ink& ink) { EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 4); }},
        {"escapement: upwards", emf({EmfFont(1, -30, 0, 900), {37, Ints({1})}, align(24), EmfText(100, 95, "HHH")}),
         [](const CLfImage&, const Ink& ink) {
             // An escapement of 900 tenths of a degree turns the line a quarter turn. Three
             // letters then stand taller than twice their width. With baseline alignment at (100,
             // 95), the ink stays above row 96 and left of column 101.
             EXPECT_GT(ink.Height(), 2 * ink.Width());
             EXPECT_LE(ink.bottom, 96);
             EXPECT_LE(ink.right, 101);  // the letters' tops face left
         }},
        {"advances from the record", emf(font(-30) + std::vector<EmfRecord>{EmfText(10, 20, "II", 0, {0, 0, -1, -1}, {150, 20})}),
         [](const CLfImage& img, const Ink&) {
             EXPECT_GT(InkOf(img, 0, 0, 40).count, 20);
             EXPECT_EQ(InkOf(img, 40, 0, 150).count, 0);
             EXPECT_GT(InkOf(img, 150, 0, 200).count, 20);
         }},
        {"width doubles the letters", emf({EmfFont(1, -30, 36), {37, Ints({1})}, EmfText(10, 20, "HHH")}),
         [](const CLfImage&, const Ink& ink) { EXPECT_GT(ink.Width(), 90); }},
        {"bold has more ink", emf({EmfFont(1, -30, 0, 0, 700), {37, Ints({1})}, EmfText(10, 20, "HHH")}),
         [](const CLfImage& img, const Ink& ink) {
             // The same string in a font given no weight is the reference. The bold picture must
             // carry more than 5/4 of its ink: above 500 pixels if the plain one has 400.
             auto plain = Decode(Emf(0, 0, 200, 100, {EmfFont(1, -30), {37, Ints({1})}, EmfText(10, 20, "HHH")}));
             EXPECT_GT(ink.count, InkOf(*plain).count * 5 / 4);
             (void)img;
         }},
        {"underline joins the letters", emf({EmfFont(1, -30, 0, 0, 400, false, true), {37, Ints({1})}, EmfText(10, 20, "I I")}),
         [](const CLfImage& img, const Ink& ink) {
             // A row below the letters is dark all along, also between them.
             bool found = false;
             // Rows from 20 below the top of the ink downward are tried until one is dark across
             // the box, less 3 pixels at each side. The space between the two I's has no glyph
             // ink, so only a line under the letters can fill such a row.
             for (int y = ink.top + 20; y < ink.bottom && !found; ++y)
                 found = InkOf(img, ink.left + 3, y, ink.right - 3, y + 1).count == ink.Width() - 6;
             EXPECT_TRUE(found);
         }},
        {"strike-out crosses the space", emf({EmfFont(1, -30, 0, 0, 400, false, false, true), {37, Ints({1})}, EmfText(10, 20, "I      I")}),
         [](const CLfImage& img, const Ink& ink) { EXPECT_GT(InkOf(img, ink.left + 12, 0, ink.right - 12).count, 10); }},
        {"update the current position",
         emf(font(-30) + std::vector<EmfRecord>{align(1), {27, Ints({10, 20})}, EmfText(0, 0, "H"), EmfText(0, 0, "H")}),
         [](const CLfImage& img, const Ink& ink) {
             // The move-to record 27 puts the current position at (10, 20), and alignment 1 makes
             // both texts ignore their own (0, 0). The first H starts near x 10 and the second
             // follows it: the ink reaches past x 45, and over 50 dark pixels lie from 22 columns
             // right of the first ink.
             EXPECT_GE(ink.left, 9);
             EXPECT_GT(ink.right, 45);  // two letters side by side
             EXPECT_GT(InkOf(img, ink.left + 22, 0, 200).count, 50);
         }},
        {"8-bit text", emf(font(-40) + std::vector<EmfRecord>{EmfText(20, 20, "HH", 0, {0, 0, -1, -1}, {}, false)}),
         [](const CLfImage&, const Ink& ink) { EXPECT_GT(ink.count, 300); }},
    };
    // SCOPED_TRACE labels every failure inside a check with the case name, since the lambdas'
    // EXPECTs carry no message of their own.
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto img = Decode(c.file);
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        // The ink of the whole picture is found once here and handed to the check.
        c.check(*img, InkOf(*img));
    }
}

TEST(CLfImageWMFRecords, TextColourBackgroundAndRectangle)
{
    // Colours are COLORREF values with red in the low byte, so 0x0000FF is red, 0xFF0000 blue and
    // 0x00FF00 green. Record 24 sets the text colour and 25 the background colour. Record 18 sets
    // the background mode: 2 opaque, 1 transparent, as the first two cases show.
    const std::vector<EmfRecord> red = {EmfFont(1, -40), {37, Ints({1})}, {24, Ints({0x0000FF})}};
    // These are option bits of the text record. 2 paints the record's rectangle in the background
    // colour; 4 clips the letters to that rectangle.
    const int eto_opaque = 2, eto_clipped = 4;
    // With an opaque background the cell behind the letters turns blue at (22, 22), while (10,
    // 10), outside the cell, stays white. With a transparent background the same point stays
    // white. The opaque option paints the rectangle 0..10 green even though the mode is
    // transparent.
    Check({
        {"opaque background", Emf(0, 0, 200, 100, red + std::vector<EmfRecord>{{25, Ints({0xFF0000})}, {18, Ints({2})}, EmfText(20, 20, "HH")}),
         {{22, 22, kBlue}, {10, 10, kWhite}}},
        {"transparent background", Emf(0, 0, 200, 100, red + std::vector<EmfRecord>{{25, Ints({0xFF0000})}, {18, Ints({1})}, EmfText(20, 20, "HH")}),
         {{22, 22, kWhite}}},
        {"opaque rectangle", Emf(0, 0, 200, 100, red + std::vector<EmfRecord>{{25, Ints({0x00FF00})}, {18, Ints({1})}, EmfText(20, 20, "H", eto_opaque, {0, 0, 10, 10})}),
         {{5, 5, Str(Rgb(0, 255, 0))}, {12, 12, kWhite}}},
    });
    // The letters in the text colour.
    auto img = Decode(Emf(0, 0, 200, 100, red + std::vector<EmfRecord>{EmfText(20, 20, "HH")}));
    ASSERT_TRUE(img->IsValid());
    // Exact red pixels are counted rather than dark ones, to show that the glyphs take the text
    // colour. Smoothed edge pixels are not pure red, so the bar of 200 rests on the cores of the
    // strokes.
    int redPixels = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) redPixels += At(*img, x, y) == kRed;
    EXPECT_GT(redPixels, 200);
    // Clipped to its rectangle: the second letter is cut off.
    auto clipped = Decode(Emf(0, 0, 200, 100, {EmfFont(1, -40), {37, Ints({1})}, EmfText(20, 20, "HHHH", eto_clipped, {0, 0, 45, 100})}));
    ASSERT_TRUE(clipped->IsValid());
    // The clip rectangle ends at x 45, so no ink may reach that column. The part of the text left
    // of it must still give more than 100 pixels.
    EXPECT_LE(InkOf(*clipped).right, 45);
    EXPECT_GT(InkOf(*clipped).count, 100);
}

TEST(CLfImageWMFRecords, PolyTextDrawsEachString)
{
    // The fixed part holds the bounds, graphics mode 1, x and y scales of 1 and a count of 2
    // strings. Each string entry after it is 10 values, 40 bytes.
    Bytes b = Ints({0, 0, -1, -1, 1}) + Floats({1, 1}) + Ints({2});
    // This is the offset of the characters from the record's start. It adds 8 bytes of record type
    // and size, 32 of fixed part (16 bounds, 4 mode, 8 scales, 4 count) and two 40-byte entries,
    // giving 128.
    const int64_t start = 8 + 32 + 2 * 40;
    Bytes chars;
    for (char c : std::string("HHHH")) Put16(chars, c);
    // Each entry holds x, y, a count of 2, the offset of its two UTF-16 characters (4 bytes a
    // string, so 128 and 132), options 0, the rectangle 0, 0, -1, -1 and an advances offset of 0.
    // The strings go at x 10 and x 110.
    for (int i = 0; i < 2; ++i)
        b = b + Ints({10 + 100 * i, 20, 2, start + 4 * i, 0, 0, 0, -1, -1, 0});
    b = b + chars;
    auto img = Decode(Emf(0, 0, 200, 100, {EmfFont(1, -30), {37, Ints({1})}, {97, b}}));
    ASSERT_TRUE(img->IsValid()) << img->GetLastError();
    // With the strings at x 10 and x 110, columns 60 to 104 between them must stay empty.
    EXPECT_GT(InkOf(*img, 0, 0, 60).count, 50);
    EXPECT_EQ(InkOf(*img, 60, 0, 105).count, 0);
    EXPECT_GT(InkOf(*img, 105, 0, 200).count, 50);
}

TEST(CLfImageWMFRecords, WmfTextOutAndExtTextOut)
{
    // 200 x 100 units at 96 an inch: one unit a pixel.
    const auto file = [](std::vector<WmfRecord> text) {
        // These records create a font of height -40, select it as object 0 and set the text
        // colour. Each call then appends the text records under test.
        std::vector<WmfRecord> r = {{0x02FB, WmfFont(-40)}, {0x012D, {0}}, {0x0209, {0x0000, 0x0064}}};  // dark blue
        r.insert(r.end(), text.begin(), text.end());
        return PlaceableWmf(0, 0, 200, 100, 96, r);
    };
    // TextOut takes the character count, the characters packed two to a word, then y and x, as the
    // assertions show. The ink starts no further left than column 9, and between rows 20 and 31.
    auto textOut = Decode(file({{0x0521, std::vector<int>{3} + Words(std::string("HHH")) + std::vector<int>{20, 10}}}));
    ASSERT_TRUE(textOut->IsValid()) << textOut->GetLastError();
    const Ink ink = InkOf(*textOut);
    EXPECT_GT(ink.count, 300);
    EXPECT_GE(ink.left, 9);
    EXPECT_GE(ink.top, 20);
    EXPECT_LT(ink.top, 32);
    // ExtTextOut with advances: the second letter 120 units on.
    auto ext = Decode(file({{0x0A32, std::vector<int>{20, 10, 2, 0} + Words(std::string("II")) + std::vector<int>{120, 20}}}));
    ASSERT_TRUE(ext->IsValid()) << ext->GetLastError();
    EXPECT_GT(InkOf(*ext, 0, 0, 40).count, 20);
    EXPECT_EQ(InkOf(*ext, 40, 0, 125).count, 0);
    EXPECT_GT(InkOf(*ext, 125, 0, 160).count, 20);
    // Underlined face from the font record, and the text colour.
    auto under = Decode(PlaceableWmf(0, 0, 200, 100, 96,
                                     {{0x02FB, WmfFont(-40, 0, 0, 400, true)}, {0x012D, {0}}, {0x0209, {0x00FF, 0}},
                                      {0x0521, std::vector<int>{3} + Words(std::string("I I")) + std::vector<int>{20, 10}}}));
    ASSERT_TRUE(under->IsValid());
    int redPixels = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) redPixels += At(*under, x, y) == kRed;
    EXPECT_GT(redPixels, 100);
}

// ---- mapping and transforms ---------------------------------------------------------------

TEST(CLfImageWMFRecords, WorldTransformsAndMappingModes)
{
    // 200 x 200 reference pixels onto 200 x 200; a black square of 10 x 10 logical units
    // at the origin lands where the mapping puts it. Reference device: 4 pixels a
    // millimetre across, 1024 / 240 down.
    const auto square = [](std::vector<EmfRecord> setup, EmfRecord shape = Rect(0, 0, 10, 10)) {
        // Each case fills a 10 x 10 logical square with BlackFill's brush and no pen after the
        // setup records. Modes whose units are not pixels pass their own shape. Isotropic mode,
        // with a window of 100 and a viewport of 200 by 100, keeps the smaller scale, so the
        // square stays 10 wide. Anisotropic mode stretches it to 20 wide.
        return Emf(0, 0, 200, 200, BlackFill() + setup + std::vector<EmfRecord>{shape});
    };
    // Record 17 sets the mapping mode. With the reference device's 4 pixels a millimetre across
    // and 1024 / 240 down, the low-metric square of 100 tenths of a millimetre is 40 pixels across
    // and about 42.7 down, measured from the top. Hence black at (38, 40) and white at (44, 20)
    // and (20, 46). The English and twip shapes, 0.4 inch, give about 40.6 by 43.3.
    const auto mapMode = [](int m) { return EmfRecord{17, Ints({m})}; };
    // The "scale 4 and move" square covers 20..60 across and 30..70 down. A quarter turn maps (x,
    // y) to (100 - y, x), putting the square at 90..100 across. After a set scale of 2, mode 2
    // applies the move first, 2 · (x + 10) = 20..40; mode 3 applies it after, 10..30. Record 31
    // multiplies the viewport's x by 3, making the square 30 wide; record 32 halves the window's
    // x, making it 20. Origins shift by (50, 60) and by (20, 30).
    Check({
        {"scale 4 and move", square({XForm(4, 0, 0, 4, 20, 30)}), {{40, 50, kBlack}, {5, 5, kWhite}, {62, 50, kWhite}}},
        {"turned a quarter", square({XForm(0, 1, -1, 0, 100, 0)}), {{95, 5, kBlack}, {5, 5, kWhite}}},
        {"modify: set", square({XForm(2, 0, 0, 2, 0, 0, 4)}), {{15, 15, kBlack}, {25, 15, kWhite}}},
        {"modify: before the current", square({XForm(2, 0, 0, 2, 0, 0, 4), XForm(1, 0, 0, 1, 10, 0, 2)}),
         {{30, 10, kBlack}, {15, 10, kWhite}}},
        {"modify: after the current", square({XForm(2, 0, 0, 2, 0, 0, 4), XForm(1, 0, 0, 1, 10, 0, 3)}),
         {{20, 10, kBlack}, {35, 10, kWhite}}},
        {"modify: identity", square({XForm(2, 0, 0, 2, 0, 0, 4), XForm(1, 0, 0, 1, 0, 0, 1)}),
         {{5, 5, kBlack}, {15, 15, kWhite}}},
        {"low metric: tenths of a millimetre, y up", square({mapMode(2)}, Rect(0, 0, 100, -100)),
         {{20, 20, kBlack}, {38, 40, kBlack}, {44, 20, kWhite}, {20, 46, kWhite}}},
        {"high metric", square({mapMode(3)}, Rect(0, 0, 1000, -1000)), {{38, 40, kBlack}, {44, 20, kWhite}}},
        {"low English", square({mapMode(4)}, Rect(0, 0, 40, -40)), {{38, 41, kBlack}, {44, 20, kWhite}}},
        {"high English", square({mapMode(5)}, Rect(0, 0, 400, -400)), {{38, 41, kBlack}, {44, 20, kWhite}}},
        {"twips", square({mapMode(6)}, Rect(0, 0, 576, -576)), {{38, 41, kBlack}, {44, 20, kWhite}}},
        {"isotropic keeps squares square",
         square({mapMode(7), {9, Ints({100, 100})}, {11, Ints({200, 100})}}), {{5, 5, kBlack}, {15, 5, kWhite}}},
        {"anisotropic stretches", square({mapMode(8), {9, Ints({100, 100})}, {11, Ints({200, 100})}}),
         {{15, 5, kBlack}, {25, 5, kWhite}}},
        {"viewport extent scaled", square({mapMode(8), {9, Ints({100, 100})}, {11, Ints({100, 100})}, {31, Ints({3, 1, 1, 1})}}),
         {{25, 5, kBlack}, {35, 5, kWhite}}},
        {"window extent scaled", square({mapMode(8), {9, Ints({100, 100})}, {11, Ints({100, 100})}, {32, Ints({1, 2, 1, 1})}}),
         {{15, 5, kBlack}, {25, 5, kWhite}}},
        {"viewport origin", square({{12, Ints({50, 60})}}), {{55, 65, kBlack}, {5, 5, kWhite}}},
        {"window origin", square({{10, Ints({-20, -30})}}), {{25, 35, kBlack}, {5, 5, kWhite}}},
    });
}

TEST(CLfImageWMFRecords, WmfMappingRecords)
{
    // 200 x 200 units at 96 an inch: the frame is the picture, a unit a pixel.
    const auto square = [](std::vector<WmfRecord> setup) {
        // A black solid brush and a pen of style 5, which draws nothing, are created and selected
        // as objects 0 and 1. The setup follows, then a rectangle from (0, 0) to (10, 10). WMF
        // records give the lower-right corner first and y before x.
        std::vector<WmfRecord> r = {{0x02FC, {0, 0, 0, 0}}, {0x012D, {0}}, {0x02FA, {5, 0, 0, 0, 0}}, {0x012D, {1}}};
        r.insert(r.end(), setup.begin(), setup.end());
        r.push_back({0x041B, {10, 10, 0, 0}});
        // A 200-unit frame at 96 units an inch on a 200-pixel picture makes one unit a pixel in
        // text mode.
        return PlaceableWmf(0, 0, 200, 200, 96, r);
    };
    // The viewport origin words 100, 50 put the origin at x 50, y 100, so (55, 105) is black;
    // offsetting by 10, 10 moves it to (65, 115). A window extent of 100 on the 200-pixel frame
    // doubles units, covering 0..20, while a viewport of 50 halves them to 0..5. The scaled window
    // draws the square about 40 wide and still under 15 high. In metric mode the square is about
    // 3.8 pixels, drawn upward from y 100.
    Check({
        {"text mode", square({{0x0103, {1}}}), {{5, 5, kBlack}, {15, 5, kWhite}}},
        {"viewport origin", square({{0x0103, {1}}, {0x020D, {100, 50}}}), {{55, 105, kBlack}, {5, 5, kWhite}}},
        {"viewport moved", square({{0x0103, {1}}, {0x020D, {100, 50}}, {0x0211, {10, 10}}}), {{65, 115, kBlack}}},
        {"window extent halved", square({{0x020C, {100, 100}}}), {{15, 15, kBlack}, {25, 25, kWhite}}},
        {"window scaled", square({{0x0410, {1, 1, 4, 1}}}), {{25, 5, kBlack}, {45, 5, kWhite}, {5, 15, kWhite}}},
        {"viewport extent", square({{0x020C, {100, 100}}, {0x020E, {50, 50}}}), {{3, 3, kBlack}, {8, 8, kWhite}}},
        {"metric, y up", square({{0x0103, {2}}, {0x020D, {100, 0}}}), {{1, 98, kBlack}, {1, 102, kWhite}, {6, 98, kWhite}}},
    });
}

// ---- clipping -----------------------------------------------------------------------------

TEST(CLfImageWMFRecords, ClippingRecords)
{
    // A black rectangle over the whole 100 x 100 picture after the clip is set.
    const auto clip = [](std::vector<EmfRecord> setup) {
        // The rectangle runs from -10 to 110 and overfills the 100 x 100 picture, so any white
        // pixel inside it comes from the clip alone.
        return Emf(0, 0, 100, 100, BlackFill() + setup + std::vector<EmfRecord>{Rect(-10, -10, 110, 110)});
    };
    // Region data is a 32-byte header (size 32, type 1, rectangle count, their byte size, bounds
    // 0..100), then one 16-byte rectangle per entry. Record 75 puts the data size and the combine
    // mode ahead of it. The cases use 1 for and, 2 or, 3 xor, 4 difference and 5 to replace the
    // clip.
    const auto region = [](int mode, std::vector<std::array<int, 4>> rects) {
        Bytes data = Ints({32, 1, int64_t(rects.size()), int64_t(rects.size() * 16), 0, 0, 100, 100});
        for (const auto& r : rects) data = data + Ints({r[0], r[1], r[2], r[3]});
        return EmfRecord{75, Ints({int64_t(data.size()), mode}) + data};
    };
    // Record 30 intersects the clip with 20..40 each way. Record 29 excludes the same box, and
    // record 26 offsets the clip by (30, 0), to 50..70.
    const EmfRecord intersect{30, Ints({20, 20, 40, 40})};
    // In "region xor", 20..40 xor 30..60 leaves (25, 25) and (50, 50) black and their overlap (35,
    // 35) white. A data size of 0 with mode 5 removes the clip entirely. The path clip is an
    // ellipse in 20..80, so (23, 23) and (5, 50) stay white. Save (33) and restore (34, -1) bring
    // back the clip as it was at the save: none in the first case, and the intersect in the
    // second, undoing the exclude.
    Check({
        {"intersect", clip({intersect}), {{30, 30, kBlack}, {10, 10, kWhite}, {45, 30, kWhite}}},
        {"exclude", clip({{29, Ints({20, 20, 40, 40})}}), {{30, 30, kWhite}, {10, 10, kBlack}, {45, 30, kBlack}}},
        {"offset", clip({intersect, {26, Ints({30, 0})}}), {{60, 30, kBlack}, {30, 30, kWhite}}},
        {"region data", clip({region(5, {{0, 0, 10, 10}, {50, 50, 60, 60}})}),
         {{5, 5, kBlack}, {55, 55, kBlack}, {30, 30, kWhite}}},
        {"region or", clip({intersect, region(2, {{50, 50, 60, 60}})}), {{30, 30, kBlack}, {55, 55, kBlack}, {45, 45, kWhite}}},
        {"region and", clip({intersect, region(1, {{30, 30, 60, 60}})}), {{35, 35, kBlack}, {25, 25, kWhite}}},
        {"region xor", clip({intersect, region(3, {{30, 30, 60, 60}})}), {{25, 25, kBlack}, {35, 35, kWhite}, {50, 50, kBlack}}},
        {"region difference", clip({intersect, region(4, {{30, 30, 60, 60}})}), {{25, 25, kBlack}, {35, 35, kWhite}}},
        {"no region: clip removed", clip({intersect, {75, Ints({0, 5})}}), {{90, 90, kBlack}}},
        {"path", clip({{59, {}}, {42, Ints({20, 20, 80, 80})}, {60, {}}, {67, Ints({5})}}),
         {{50, 50, kBlack}, {23, 23, kWhite}, {5, 50, kWhite}}},
        {"save and restore keep the clip", clip({{33, {}}, intersect, {34, Ints({-1})}}), {{90, 90, kBlack}}},
        {"restore brings the saved clip back", clip({intersect, {33, {}}, {29, Ints({20, 20, 40, 40})}, {34, Ints({-1})}}),
         {{30, 30, kBlack}, {90, 90, kWhite}}},
    });
    // Metafiles of 16 bits: clip rectangles and region objects.
    const auto wmf = [](std::vector<WmfRecord> setup) {
        // This is the WMF counterpart: brush and pen as above, the setup, then a rectangle whose
        // words 110, 110, -10, -10 reach past every edge of the picture.
        std::vector<WmfRecord> r = {{0x02FC, {0, 0, 0, 0}}, {0x012D, {0}}, {0x02FA, {5, 0, 0, 0, 0}}, {0x012D, {1}}};
        r.insert(r.end(), setup.begin(), setup.end());
        r.push_back({0x041B, {110, 110, -10, -10}});
        return PlaceableWmf(0, 0, 100, 100, 96, r);
    };
    // A region of one scan (20..40 high) with two runs: 10..20 and 50..60.
    const std::vector<int> regionObject = {0, 6, 0, 0, 0, 1, 0, 10, 20, 60, 40, 4, 20, 40, 10, 20, 50, 60, 4};
    // WMF clip rectangles are given bottom, right, top, left, so 40, 40, 20, 20 is 20..40. The
    // offset words 0, 30 are y then x, moving the clip 30 to the right. The region object becomes
    // object 2, after the brush and the pen, and selecting it leaves black only in its runs 10..20
    // and 50..60 on rows 20..40.
    Check({
        {"wmf intersect", wmf({{0x0416, {40, 40, 20, 20}}}), {{30, 30, kBlack}, {10, 10, kWhite}}},
        {"wmf exclude", wmf({{0x0415, {40, 40, 20, 20}}}), {{30, 30, kWhite}, {10, 10, kBlack}}},
        {"wmf offset", wmf({{0x0416, {40, 40, 20, 20}}, {0x0220, {0, 30}}}), {{60, 30, kBlack}, {30, 30, kWhite}}},
        {"wmf region", wmf({{0x06FF, regionObject}, {0x012C, {2}}}),
         {{15, 30, kBlack}, {55, 30, kBlack}, {30, 30, kWhite}, {15, 50, kWhite}}},
    });
}

// ---- paths and curves ---------------------------------------------------------------------

TEST(CLfImageWMFRecords, PathsAndBezierCurves)
{
    // A red brush and a black pen of 3 units.
    const std::vector<EmfRecord> tools = {{39, Ints({1, 0, 0x0000FF, 0})}, {37, Ints({1})}, {38, Ints({2, 0, 3, 0, 0})}, {37, Ints({2})}};
    // A closed figure: a box (20,20)-(80,80) whose top is a Bézier bulging up to y = 5.
    Bytes bezierTo = Ints({0, 0, 0, 0, 3}) + Ints({40, 0, 60, 0, 80, 20});
    // The path opens with record 59 and moves to (20, 20). It takes the Bézier to (80, 20), lines
    // to (80, 80) and (20, 80), closes the figure (61) and ends (60). With controls at y 0, the
    // curve's middle is (20 + 3 · 0 + 3 · 0 + 20) / 8 = 5, so (50, 8) lies inside the figure and
    // (50, 2) outside.
    const std::vector<EmfRecord> figure = {{59, {}}, {27, Ints({20, 20})}, {5, bezierTo}, {54, Ints({80, 80})}, {54, Ints({20, 80})}, {61, {}}, {60, {}}};
    const auto path = [&](std::vector<EmfRecord> end) { return Emf(0, 0, 100, 100, tools + figure + end); };
    // Fill (62) paints the inside red and puts no outline at (20, 50). Stroke (64) draws only the
    // 3-unit black pen on the edges, and 63 does both. Abort (68) discards the path, so the later
    // fill finds none and the picture stays white.
    Check({
        {"fill path", path({{62, Ints({0, 0, 0, 0})}}), {{50, 50, kRed}, {50, 8, kRed}, {50, 2, kWhite}, {20, 50, kRed}}},
        {"stroke path", path({{64, Ints({0, 0, 0, 0})}}), {{50, 50, kWhite}, {20, 50, kBlack}, {50, 80, kBlack}}},
        {"stroke and fill", path({{63, Ints({0, 0, 0, 0})}}), {{50, 50, kRed}, {20, 50, kBlack}}},
        {"abort path", path({{68, {}}, {62, Ints({0, 0, 0, 0})}}), {{50, 50, kWhite}, {20, 50, kWhite}}},
    });
    // A 32-bit Bézier is a curve: it passes y = 12.5 in the middle, nowhere near its
    // control points' line at y = 0.
    const auto curve = [&](uint32_t type, bool wide) {
        // Four points run from (10, 50) through the controls (10, 0) and (90, 0) to (90, 50),
        // after the bounds and a count of 4. At the middle, y = (50 + 0 + 0 + 50) / 8 = 12.5. So
        // row 12 or 13 at x 50 must be dark, while row 1, near the control line, and row 30, below
        // the curve, stay white.
        Bytes b = Ints({0, 0, 0, 0, 4});
        for (int v : {10, 50, 10, 0, 90, 0, 90, 50}) {
            // wide writes 32-bit coordinates for records 2 and 5; otherwise 16-bit ones for
            // records 85 and 88.
            if (wide)
                Put32(b, v);
            else
                Put16(b, v);
        }
        return Emf(0, 0, 100, 100, tools + std::vector<EmfRecord>{{type, b}});
    };
    const auto curveTo = [&](uint32_t type, bool wide) {
        // The To form starts at the current position, which the move-to sets to (10, 50). So only
        // three points follow, and they give the same curve.
        Bytes b = Ints({0, 0, 0, 0, 3});
        for (int v : {10, 0, 90, 0, 90, 50}) {
            if (wide)
                Put32(b, v);
            else
                Put16(b, v);
        }
        return Emf(0, 0, 100, 100, tools + std::vector<EmfRecord>{{27, Ints({10, 50})}, {type, b}});
    };
    // The four records must draw the same curve, which proves both point widths and both starting
    // forms are read alike.
    for (const Bytes& file : {curve(2, true), curve(85, false), curveTo(5, true), curveTo(88, false)}) {
        auto img = Decode(file);
        ASSERT_TRUE(img->IsValid());
        // The curve crosses x 50 between rows 12 and 13, so the check allows either row.
        EXPECT_TRUE(IsDark(Px(*img, 50, 12)) || IsDark(Px(*img, 50, 13)));
        EXPECT_EQ(At(*img, 50, 1), kWhite);
        EXPECT_EQ(At(*img, 50, 30), kWhite);
    }
    // Angle arc: a line from the position to the circle, then a quarter turn upwards.
    Bytes angle = Ints({50, 50, 30}) + Floats({0, 90});
    // Arc-to: a line from the position to the arc's start, then the arc.
    Check({
        {"angle arc", Emf(0, 0, 100, 100, tools + std::vector<EmfRecord>{{27, Ints({50, 50})}, {41, angle}}),
         {{65, 50, kBlack}, {71, 29, kBlack}, {29, 71, kWhite}, {29, 29, kWhite}}},
        {"arc to", Emf(0, 0, 100, 100, tools + std::vector<EmfRecord>{{27, Ints({0, 0})}, {55, Ints({20, 20, 80, 80, 80, 50, 50, 20})}, {54, Ints({100, 0})}}),
         {{40, 25, kDark}, {71, 29, kDark}, {75, 10, kDark}, {29, 71, kWhite}}},
    });
}

// ---- shapes -------------------------------------------------------------------------------

TEST(CLfImageWMFRecords, ArcsPiesChordsRegionsAndPixels)
{
    // A red brush in slot 1 and a black pen one unit wide in slot 2 are created, and both are
    // selected.
    const std::vector<EmfRecord> tools = {{39, Ints({1, 0, 0x0000FF, 0})}, {37, Ints({1})}, {38, Ints({2, 0, 1, 0, 0})}, {37, Ints({2})}};
    // The quarter from the right-hand point up to the top (counter-clockwise).
    const Bytes quarter = Ints({10, 10, 91, 91, 90, 50, 50, 10});
    const auto emf = [&](std::vector<EmfRecord> r) { return Emf(0, 0, 100, 100, tools + r); };
    // Pie (47) fills the wedge, making (60, 40) red and (40, 60) white. Chord (46) fills only past
    // the line from (90, 50) to (50, 10), where x - y exceeds 40: (75, 25) has 50 and is red, (60,
    // 40) has 20 and stays white. Record 57 with 2 reverses the direction, so the pie takes the
    // other three quarters. Record 15 sets one green pixel.
    Check({
        {"arc", emf({{45, quarter}}), {{78, 22, kDark}, {78, 78, kWhite}, {60, 40, kWhite}}},
        {"pie", emf({{47, quarter}}), {{60, 40, kRed}, {40, 60, kWhite}, {78, 22, kDark}}},
        {"chord", emf({{46, quarter}}), {{75, 25, kRed}, {60, 40, kWhite}}},
        {"pie clockwise: the long way", emf({{57, Ints({2})}, {47, quarter}}), {{40, 60, kRed}, {60, 40, kWhite}}},
        {"set pixel", emf({{15, Ints({5, 6, 0x00FF00})}}), {{5, 6, Str(Rgb(0, 255, 0))}, {6, 6, kWhite}}},
    });
    // Regions: a 40 x 40 square filled, framed, painted and inverted.
    const auto regionData = [] {
        // The region data is a header of size 32, type 1, one rectangle of 16 bytes and bounds
        // 10..50, then that rectangle. 32 + 16 = 48 is the size the region records below give.
        return Ints({32, 1, 1, 16, 10, 10, 50, 50}) + Ints({10, 10, 50, 50});
    };
    // A blue brush goes in slot 3 without being selected. Fill and frame name it by its slot,
    // while paint uses the selected red brush.
    const EmfRecord blueBrush{39, Ints({3, 0, 0xFF0000, 0})};
    // Frame (72) paints a border 3 by 3 thick along the region's inner edge, so (11, 30) and (48,
    // 30) turn blue and the middle stays white. Invert (73) turns the white ground black.
    Check({
        {"fill region", emf({blueBrush, {71, Ints({10, 10, 50, 50, 48, 3}) + regionData()}}), {{30, 30, kBlue}, {55, 30, kWhite}}},
        {"frame region", emf({blueBrush, {72, Ints({10, 10, 50, 50, 48, 3, 3, 3}) + regionData()}}),
         {{11, 30, kBlue}, {48, 30, kBlue}, {30, 30, kWhite}, {55, 30, kWhite}}},
        {"paint region", emf({{74, Ints({10, 10, 50, 50, 48}) + regionData()}}), {{30, 30, kRed}, {55, 30, kWhite}}},
        {"invert region", emf({{73, Ints({10, 10, 50, 50, 48}) + regionData()}}), {{30, 30, kBlack}, {55, 30, kWhite}}},
    });
    // The same shapes from 16-bit records, and a pattern blit.
    const auto wmf = [](std::vector<WmfRecord> r) {
        // The WMF set is a solid red brush (colour words 0x00FF, 0) and a black pen one unit wide,
        // selected as objects 0 and 1.
        std::vector<WmfRecord> all = {{0x02FC, {0, 0x00FF, 0, 0}}, {0x012D, {0}}, {0x02FA, {0, 1, 0, 0, 0}}, {0x012D, {1}}};
        all.insert(all.end(), r.begin(), r.end());
        return PlaceableWmf(0, 0, 100, 100, 96, all);
    };
    // This is the EMF quarter in WMF order: end point y, x, start point y, x, then bottom, right,
    // top, left.
    const std::vector<int> wquarter = {10, 50, 50, 90, 91, 91, 10, 10};
    // The pattern blit's operation words make 0xF00021, the "pattern" code of the table below. It
    // paints a 20 x 20 block at (10, 10) with the red brush. The pixel record takes its colour
    // words, then y 7 and x 3.
    Check({
        {"wmf arc", wmf({{0x0817, wquarter}}), {{78, 22, kDark}, {78, 78, kWhite}}},
        {"wmf pie", wmf({{0x081A, wquarter}}), {{60, 40, kRed}, {40, 60, kWhite}}},
        {"wmf chord", wmf({{0x0830, wquarter}}), {{75, 25, kRed}, {60, 40, kWhite}}},
        {"wmf pattern blit", wmf({{0x061D, {0x0021, 0x00F0, 20, 20, 10, 10}}}), {{15, 15, kRed}, {35, 15, kWhite}}},
        {"wmf pixel", wmf({{0x041F, {0xFF00, 0, 7, 3}}}), {{3, 7, Str(Rgb(0, 255, 0))}}},
    });
}

// ---- bitmaps ------------------------------------------------------------------------------

TEST(CLfImageWMFRecords, BitmapsAndRasterOperations)
{
    // 2 x 2: blue, white on top; red, green below.
    const Bytes quad = Dib24(2, 2, [](int x, int y) {
        return y == 0 ? (x == 0 ? Rgb(0, 0, 255) : Rgb(255, 255, 255)) : (x == 0 ? Rgb(255, 0, 0) : Rgb(0, 255, 0));
    });
    // The fields are the bounds, the destination's x, y, width and height, the raster operation,
    // the source's x and y, an identity source transform and six zero values. EmfWithDib then adds
    // the bitmap.
    const auto bitBlt = [&](int x, int y, int w, int h, int64_t rop, const Bytes& dib) {
        Bytes fixed = Ints({0, 0, -1, -1, x, y, w, h, rop, 0, 0}) + Floats({1, 0, 0, 1, 0, 0}) + Ints({0, 0, 0, 0, 0, 0});
        return EmfWithDib(76, fixed, 76, dib);
    };
    // This is bitBlt with the source's width and height appended, so a bitmap of sw x sh is
    // stretched over w x h. Here 2 x 2 over 40 x 40 gives blocks of 20 x 20.
    const auto stretchBlt = [&](int x, int y, int w, int h, int64_t rop, const Bytes& dib, int sw, int sh) {
        Bytes fixed = Ints({0, 0, -1, -1, x, y, w, h, rop, 0, 0}) + Floats({1, 0, 0, 1, 0, 0}) +
                      Ints({0, 0, 0, 0, 0, 0, sw, sh});
        return EmfWithDib(77, fixed, 76, dib);
    };
    // The fields are the bounds, the destination 50, 60, the source origin 0, 0 and size 2 x 2,
    // four zeros where the bitmap's offsets go, usage, first scan 0 and two scans. No destination
    // size is given, so the bitmap lands at its own size.
    const auto setDIBits = [&](int x, int y, const Bytes& dib) {
        Bytes fixed = Ints({0, 0, -1, -1, x, y, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 2});
        return EmfWithDib(80, fixed, 40, dib);
    };
    // The turned case maps (x, y) to (100 - y, x). The blue quarter, at 0..20 both ways, lands at
    // 80..100 across and 0..20 down, around (90, 10). The red quarter, from rows 20..40, lands at
    // 60..80 across, around (70, 10), and white appears at (90, 30).
    Check({
        {"bit blit", Emf(0, 0, 100, 100, {bitBlt(10, 10, 2, 2, 0xCC0020, quad)}),
         {{10, 10, kBlue}, {11, 10, kWhite}, {10, 11, kRed}, {11, 11, Str(Rgb(0, 255, 0))}, {12, 12, kWhite}}},
        {"stretch blit", Emf(0, 0, 100, 100, {stretchBlt(0, 0, 40, 40, 0xCC0020, quad, 2, 2)}),
         {{10, 10, kBlue}, {30, 10, kWhite}, {10, 30, kRed}, {30, 30, Str(Rgb(0, 255, 0))}, {45, 45, kWhite}}},
        {"set bits at their size", Emf(0, 0, 100, 100, {setDIBits(50, 60, quad)}),
         {{50, 60, kBlue}, {50, 61, kRed}, {51, 61, Str(Rgb(0, 255, 0))}}},
        {"stretched and turned by the world transform",
         Emf(0, 0, 100, 100, {XForm(0, 1, -1, 0, 100, 0), stretchBlt(0, 0, 40, 40, 0xCC0020, quad, 2, 2)}),
         {{90, 10, kBlue}, {70, 10, kRed}, {90, 30, kWhite}}},
    });
    // Raster operations of a one-pixel source (100, 150, 200) stretched over a
    // destination painted (60, 120, 240) first; the brush is (10, 20, 30).
    const Bytes one = Dib24(1, 1, [](int, int) { return Rgb(100, 150, 200); });
    // 0xF0783C is red 0x3C = 60, green 0x78 = 120 and blue 0xF0 = 240. Painted under a null pen,
    // it covers the whole picture. Brush 0x1E140A, (10, 20, 30), is then selected as the pattern
    // for the operations.
    const std::vector<EmfRecord> ground = {{39, Ints({1, 0, 0xF0783C, 0})}, {37, Ints({1})}, {37, Ints({int64_t(0x80000008)})},
                                           Rect(0, 0, 100, 100), {39, Ints({2, 0, 0x1E140A, 0})}, {37, Ints({2})}};
    struct Rop {
        const char* name;
        int64_t code;
        RGBQUAD expected;
    } rops[] = {
        {"copy", 0xCC0020, Rgb(100, 150, 200)},
        {"or", 0xEE0086, Rgb(100 | 60, 150 | 120, 200 | 240)},
        {"and", 0x8800C6, Rgb(100 & 60, 150 & 120, 200 & 240)},
        {"xor", 0x660046, Rgb(100 ^ 60, 150 ^ 120, 200 ^ 240)},
        {"pattern", 0xF00021, Rgb(10, 20, 30)},
        {"pattern inverting the destination", 0x5A0049, Rgb(10 ^ 60, 20 ^ 120, 30 ^ 240)},
        {"pattern or inverted source or destination", 0xFB0A09, Rgb(60 | 10 | (255 - 100), 120 | 20 | (255 - 150), 240 | 30 | (255 - 200))},
        {"black", 0x000042, Rgb(0, 0, 0)},
        {"white", 0xFF0062, Rgb(255, 255, 255)},
        {"invert the destination", 0x550009, Rgb(255 - 60, 255 - 120, 255 - 240)},
        {"inverted source", 0x330008, Rgb(255 - 100, 255 - 150, 255 - 200)},
    };
    // The blit covers 20..50, so (30, 30) shows the operation's result and (60, 30) must keep the
    // ground. For xor: 100 ^ 60 = 88, 150 ^ 120 = 238 and 200 ^ 240 = 56.
    for (const Rop& r : rops) {
        auto img = Decode(Emf(0, 0, 100, 100, ground + std::vector<EmfRecord>{stretchBlt(20, 20, 30, 30, r.code, one, 1, 1)}));
        ASSERT_TRUE(img->IsValid()) << r.name;
        EXPECT_EQ(At(*img, 30, 30), Str(r.expected)) << r.name;
        EXPECT_EQ(At(*img, 60, 30), Str(Rgb(60, 120, 240))) << r.name;
    }
    // Mask blit: where the mask is white the source, where black the destination.
    const Bytes pair = Dib24(2, 1, [](int x, int) { return x == 0 ? Rgb(255, 0, 0) : Rgb(0, 0, 255); });
    // Column 0 is the mask's set bit. The expected colours show that this bit passes the source,
    // red at (10, 10), and the clear bit keeps the ground at (11, 10).
    const Bytes mask = Dib1(2, 1, [](int x, int) { return x == 0; });
    // The fixed part (with the mask's fields), the source picture, the mask.
    Bytes fixed = Ints({0, 0, -1, -1, 10, 10, 2, 1, 0xAACC0020, 0, 0}) + Floats({1, 0, 0, 1, 0, 0}) +
                  Ints({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Offsets count from the record's start, so the 8-byte header comes before the fixed part. The
    // source bitmap follows the fixed part, and the mask follows the source.
    const int64_t sourceAt = 8 + int64_t(fixed.size()), maskAt = sourceAt + int64_t(pair.size());
    // The fields are the source header at sourceAt (40 bytes) and its bits after it, then three
    // zeros. Then come the mask's 48-byte header (40 plus two 4-byte palette entries of a one-bit
    // bitmap) and its bits.
    const Bytes fields = Ints({sourceAt, 40, sourceAt + 40, int64_t(pair.size() - 40), 0, 0, 0, maskAt, 48, maskAt + 48,
                               int64_t(mask.size() - 48)});
    // The fixed part is 120 bytes: 11 values, 6 floats and 13 values. The 44 bytes of fields go in
    // at byte 76 and fill its last 11 values.
    std::copy(fields.begin(), fields.end(), fixed.begin() + 76);
    const EmfRecord maskBlt{78, fixed + pair + mask};
    Check({{"mask blit", Emf(0, 0, 100, 100, ground + std::vector<EmfRecord>{maskBlt}),
            {{10, 10, kRed}, {11, 10, Str(Rgb(60, 120, 240))}}}});

    // 16-bit records: old one-bit bitmaps take the text and background colours.
    std::vector<int> bitmap16 = {0, 16, 2, 2, 0x0101};  // type, width 16, height 2, 2 bytes a row, one plane of 1 bit
    bitmap16 = bitmap16 + std::vector<int>{0x00F0, 0x000F};  // rows: 1111 0000 ..., 0000 1111 ... (bytes F0 00 / 0F 00)
    const std::vector<WmfRecord> colours = {{0x0209, {0x00FF, 0}}, {0x0201, {0x0000, 0x00FF}}};  // text red, background blue
    std::vector<WmfRecord> oldBlt = colours;
    // Old BitBlt takes the operation words, source y and x of 0, height 2, width 16, and
    // destination y and x of 10. Set bits come out blue and clear bits red. The first row's F0
    // gives blue at 10..13 and red from 14; the second row's 0F does the reverse; and the zero
    // second byte gives red at 22.
    oldBlt.push_back({0x0922, std::vector<int>{0x0020, 0x00CC, 0, 0, 2, 16, 10, 10} + bitmap16});
    std::vector<WmfRecord> oldStretch = colours;
    // Source height 2, width 16 and origin 0, 0 are stretched to 20 high and 32 wide at (40, 40),
    // making each bit a 2 x 10 block. (49, 41) reads bit 4 of the first row, which is clear, so
    // red; (49, 51) reads bit 4 of the second row, which is set, so blue.
    oldStretch.push_back({0x0B23, std::vector<int>{0x0020, 0x00CC, 2, 16, 0, 0, 20, 32, 40, 40} + bitmap16});
    // With operation 0x000042 no bitmap is read. The words give a 10 x 10 block at (5, 5), which
    // is painted black.
    Check({
        {"old bitmap copied", PlaceableWmf(0, 0, 100, 100, 96, oldBlt),
         {{10, 10, kBlue}, {14, 10, kRed}, {10, 11, kRed}, {14, 11, kBlue}, {22, 10, kRed}}},
        {"old bitmap stretched", PlaceableWmf(0, 0, 100, 100, 96, oldStretch),
         {{41, 41, kBlue}, {49, 41, kRed}, {41, 51, kRed}, {49, 51, kBlue}}},
        {"blackness without a bitmap", PlaceableWmf(0, 0, 100, 100, 96, {{0x0940, {0x0042, 0x0000, 0, 0, 0, 10, 10, 5, 5}}}),
         {{7, 7, kBlack}, {20, 20, kWhite}}},
    });
}

// ---- brushes and pens ---------------------------------------------------------------------

TEST(CLfImageWMFRecords, HatchesPatternsAndPenStyles)
{
    // Hatches of red lines every 8 pixels from the picture's corner.
    const auto hatched = [](int hatch, bool opaque) {
        // The brush is hatched (style 2) in red with the given hatch, under a null pen, a blue
        // background and the chosen background mode. The rectangle is wider than the 64-pixel
        // picture. Horizontal lines fall on rows 0, 8, 16 and so on, so (20, 16) is red and (20,
        // 19) white. The opaque mode paints those gaps blue.
        return Emf(0, 0, 64, 64, {{39, Ints({1, 2, 0x0000FF, hatch})}, {37, Ints({1})}, {37, Ints({int64_t(0x80000008)})},
                                  {25, Ints({0xFF0000})}, {18, Ints({opaque ? 2 : 1})}, Rect(0, 0, 65, 65)});
    };
    Check({
        {"horizontal", hatched(0, false), {{20, 16, kRed}, {21, 16, kRed}, {20, 19, kWhite}}},
        {"vertical", hatched(1, false), {{16, 21, kRed}, {19, 21, kWhite}}},
        {"downward diagonal", hatched(2, false), {{17, 17, kRed}, {18, 17, kWhite}}},
        {"upward diagonal", hatched(3, false), {{16, 23, kRed}, {17, 17, kWhite}}},
        {"cross", hatched(4, false), {{16, 19, kRed}, {19, 16, kRed}, {19, 19, kWhite}}},
        {"diagonal cross", hatched(5, false), {{17, 17, kRed}, {16, 23, kRed}, {16, 19, kWhite}}},
        {"opaque gaps", hatched(0, true), {{20, 16, kRed}, {20, 19, kBlue}}},
    });
    // A 2 x 2 picture as brush repeats over the shape.
    const Bytes tile = Dib24(2, 2, [](int x, int y) { return (x + y) % 2 ? Rgb(255, 0, 0) : Rgb(0, 0, 255); });
    // A picture brush is made in slot 1 from the 2 x 2 tile. With the tile anchored at the
    // picture's corner, (10, 10) has an even x + y and is blue, while (11, 10) is odd and red.
    EmfRecord pattern = EmfWithDib(94, Ints({1, 0, 0, 0, 0, 0}), 8, tile);
    // The WMF form creates the brush from the tile's bytes as words and selects it as object 0. A
    // null pen follows, then a rectangle from 0 to 41.
    std::vector<WmfRecord> wmfPattern = {{0x0142, std::vector<int>{3, 0} + Words(tile)}, {0x012D, {0}}, {0x02FA, {5, 0, 0, 0, 0}},
                                         {0x012D, {1}}, {0x041B, {41, 41, 0, 0}}};
    Check({
        {"picture brush", Emf(0, 0, 64, 64, {pattern, {37, Ints({1})}, {37, Ints({int64_t(0x80000008)})}, Rect(0, 0, 41, 41)}),
         {{10, 10, kBlue}, {11, 10, kRed}, {11, 11, kBlue}, {30, 31, kRed}}},
        {"wmf picture brush", PlaceableWmf(0, 0, 64, 64, 96, wmfPattern), {{10, 10, kBlue}, {11, 10, kRed}, {30, 31, kRed}}},
    });

    // Pens along y = 50 from x = 0 to 99.
    const auto line = [](std::vector<EmfRecord> pen) {
        // Each pen is selected as object 1 and draws from (0, 50) to (99, 50).
        return Emf(0, 0, 100, 100, pen + std::vector<EmfRecord>{{37, Ints({1})}, {27, Ints({0, 50})}, {54, Ints({99, 50})}});
    };
    // The pen goes in slot 1 with the style, the width, a 0 and colour 0. The raster operation
    // test below puts its pen colour in the same last place.
    const auto pen = [](int style, int width) { return std::vector<EmfRecord>{{38, Ints({1, style, width, 0, 0})}}; };
    // For the width case, the transform multiplies y by 4 and adds -150, so y 50 stays at 4 · 50 -
    // 150 = 50. The 5-unit pen becomes 20 pixels tall: dark from 41 to 59, white at 37 and 63.
    Check({
        {"solid", line(pen(0, 0)), {{5, 50, kBlack}, {20, 50, kBlack}, {5, 49, kWhite}}},
        {"dash: 18 on, 6 off", line(pen(1, 0)), {{5, 50, kBlack}, {20, 50, kWhite}, {30, 50, kBlack}}},
        {"dot: 3 on, 3 off", line(pen(2, 0)), {{1, 50, kBlack}, {4, 50, kWhite}, {7, 50, kBlack}}},
        {"null", line(pen(5, 0)), {{5, 50, kWhite}, {20, 50, kWhite}}},
        {"width in logical units", line(std::vector<EmfRecord>{XForm(1, 0, 0, 4, 0, -150)} + pen(0, 5)),
         {{50, 50, kBlack}, {50, 41, kBlack}, {50, 59, kBlack}, {50, 37, kWhite}, {50, 63, kWhite}}},
    });
    // Geometric pens of 20 pixels from (30, 50) to (70, 50): the caps.
    const auto capped = [](int endCap) {
        // The extended pen goes in slot 1: four zeros, the geometric bit 0x10000 with the end cap,
        // width 20, and four more values. Flat ends stop at 30 and 70. Square ends reach 10 past
        // them, covering the corner (22, 42). Round ends reach 20 on the middle row but leave (21,
        // 41), 12.7 from (30, 50), outside.
        Bytes b = Ints({1, 0, 0, 0, 0, 0x10000 | endCap, 20, 0, 0, 0, 0});
        return Emf(0, 0, 100, 100, {{95, b}, {37, Ints({1})}, {27, Ints({30, 50})}, {54, Ints({70, 50})}});
    };
    Check({
        {"flat cap", capped(0x200), {{50, 50, kBlack}, {31, 50, kBlack}, {27, 50, kWhite}, {73, 50, kWhite}}},
        {"square cap", capped(0x100), {{27, 50, kBlack}, {73, 50, kBlack}, {22, 42, kBlack}, {17, 50, kWhite}}},
        {"round cap", capped(0), {{27, 50, kBlack}, {21, 41, kWhite}, {17, 50, kWhite}}},
    });
    // Inside frame: a 10-unit pen stays within the rectangle's box.
    const auto framed = [](int style) {
        // With style 6 the 10-unit pen stays in 20..30 on the left side, so 17 is white. With
        // style 0 it is centred on the outline at 15..25, so 17 is dark and 28 white.
        return Emf(0, 0, 100, 100, {{38, Ints({1, style, 10, 0, 0})}, {37, Ints({1})}, Rect(20, 20, 80, 80)});
    };
    Check({
        {"inside frame", framed(6), {{17, 50, kWhite}, {22, 50, kBlack}, {28, 50, kBlack}, {50, 50, kWhite}}},
        {"centred on the outline", framed(0), {{17, 50, kBlack}, {28, 50, kWhite}}},
    });
    // Thin lines leave no gaps: a dark pixel in every column of a shallow diagonal.
    auto diagonal = Decode(Emf(0, 0, 100, 100, {{27, Ints({0, 0})}, {54, Ints({99, 37})}}));
    ASSERT_TRUE(diagonal->IsValid());
    for (int x = 1; x < 99; ++x) {
        int darkest = 255;
        for (int y = 0; y < 100; ++y) darkest = std::min<int>(darkest, Px(*diagonal, x, y).rgbRed);
        EXPECT_LT(darkest, 160) << x;
    }
}

// ---- a file written by another program ----------------------------------------------------

// Written by a PostScript-to-metafile converter from a page with a red box, a blue
// disc, a black curve and the word "Hi" in a sans face at 24 points.
TEST(CLfImageWMFRecords, ConvertedDrawingLooksRight)
{
    // Reading in binary keeps the bytes as stored. A missing file fails with its own message
    // rather than as a bad picture.
    std::ifstream in(std::string(LF_TEST_DATA_DIR) + "/image/metafile/converted_clip.emf", std::ios::binary);
    ASSERT_TRUE(in) << "fixture missing";
    const Bytes file((std::istreambuf_iterator<char>(in)), {});
    auto img = Decode(file);
    ASSERT_TRUE(img->IsValid()) << img->GetLastError();
    // The size and the sampled points belong to this fixture: red inside the box, blue inside the
    // disc, white between them.
    EXPECT_EQ(img->GetWidth(), 180);
    EXPECT_EQ(img->GetHeight(), 74);
    EXPECT_EQ(At(*img, 70, 30), kRed);
    EXPECT_EQ(At(*img, 141, 33), kBlue);
    EXPECT_EQ(At(*img, 100, 40), kWhite);
    // The word: dark letters on the red box, between its reference point and the baseline.
    const Ink word = InkOf(*img, 5, 30, 80, 72);
    EXPECT_GT(word.count, 40);
    EXPECT_GE(word.left, 10);
    EXPECT_LE(word.bottom, 59);
    EXPECT_GT(word.Height(), 12);
    // The curve along the top.
    EXPECT_GT(InkOf(*img, 0, 0, 180, 8).count, 100);
}

// ---- gradients, blends and fills ----------------------------------------------------------

namespace {

// The colour at (x, top-down y) is within tolerance of the one expected, channel by channel.
::testing::AssertionResult Near(const CLfImage& img, int x, int y, RGBQUAD expected, int tolerance = 1)
{
    // Each channel is compared against the tolerance on its own. Blends round, so 1 is the
    // default; corners and far ends of gradients take larger tolerances.
    const RGBQUAD c = Px(img, x, y);
    if (std::abs(c.rgbRed - expected.rgbRed) <= tolerance && std::abs(c.rgbGreen - expected.rgbGreen) <= tolerance &&
        std::abs(c.rgbBlue - expected.rgbBlue) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << x << "," << y << ": " << Str(c) << " instead of " << Str(expected);
}

}  // namespace

TEST(CLfImageWMFRecords, GradientFills)
{
    const auto emf = [](std::vector<EmfRecord> r) { return Emf(0, 0, 200, 200, r); };
    // Horizontal: black at x 10 to red at x 110 (the right edge excluded).
    {
        // Vertices are x, y and 16-bit red, green and blue, so 0xFF00 carries 255 in its high
        // byte. Mode 0 runs the colour left to right over 10..110 wide and 10..30 high. At x 60,
        // halfway, red is about 255 · 50 / 100 ≈ 128; at 109 it is about 252. The right column and
        // bottom row are excluded.
        auto img = Decode(emf({GradientFill({{10, 10, 0, 0, 0}, {110, 30, 0xFF00, 0, 0}}, {{0, 1}}, 0)}));
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        EXPECT_TRUE(Near(*img, 10, 20, Rgb(0, 0, 0)));
        EXPECT_TRUE(Near(*img, 60, 20, Rgb(128, 0, 0)));
        EXPECT_TRUE(Near(*img, 109, 20, Rgb(252, 0, 0), 2));
        EXPECT_TRUE(Near(*img, 60, 10, Rgb(128, 0, 0)));
        EXPECT_TRUE(Near(*img, 60, 29, Rgb(128, 0, 0)));
        for (auto [x, y] : {std::pair{9, 20}, std::pair{110, 20}, std::pair{60, 9}, std::pair{60, 30}})
            EXPECT_EQ(At(*img, x, y), kWhite) << x << "," << y;
    }
    // Vertical, vertices given bottom-right first: the colour follows the vertices.
    {
        // Mode 1 runs top to bottom. The vertices come bottom-right (50, 150) blue first and
        // top-left (10, 50) green second. The top row is green, y 100 is half of each, y 149 is
        // nearly blue, and y 150 lies outside.
        auto img = Decode(emf({GradientFill({{50, 150, 0, 0, 0xFF00}, {10, 50, 0, 0xFF00, 0}}, {{0, 1}}, 1)}));
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        EXPECT_TRUE(Near(*img, 30, 50, Rgb(0, 255, 0)));
        EXPECT_TRUE(Near(*img, 30, 100, Rgb(0, 128, 128)));
        EXPECT_TRUE(Near(*img, 30, 149, Rgb(0, 3, 252), 2));
        EXPECT_EQ(At(*img, 30, 150), kWhite);
    }
    // Triangles: each corner its colour, the middle the three mixed, outside untouched;
    // channels keep their high byte, and a rectangle list may hold several.
    {
        // Mode 2 fills a triangle with red, green and blue corners. (73, 73) is near the centroid
        // (73.3, 73.3), so each channel takes a third, 85. (100, 21) lies halfway along the top
        // edge, so red and green are near 128 each. (150, 150) lies past the long edge.
        auto img = Decode(emf({GradientFill({{20, 20, 0xFF00, 0, 0}, {180, 20, 0, 0xFF00, 0}, {20, 180, 0, 0, 0xFF00}},
                                            {{0, 1, 2}}, 2)}));
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        EXPECT_TRUE(Near(*img, 21, 21, Rgb(255, 0, 0), 5));
        EXPECT_TRUE(Near(*img, 176, 21, Rgb(0, 255, 0), 8));
        EXPECT_TRUE(Near(*img, 21, 176, Rgb(0, 0, 255), 8));
        EXPECT_TRUE(Near(*img, 73, 73, Rgb(85, 85, 85), 3));
        EXPECT_TRUE(Near(*img, 100, 21, Rgb(128, 127, 0), 3));
        EXPECT_EQ(At(*img, 150, 150), kWhite);
    }
    {
        // The record holds two rectangles. The first is grey from 0x80FF in each channel: the high
        // byte 0x80 = 128 is kept and the low 0xFF dropped, so (5, 5) is exactly 128. The second
        // rectangle is black.
        auto img = Decode(emf({GradientFill({{0, 0, 0x80FF, 0x80FF, 0x80FF}, {10, 10, 0x80FF, 0x80FF, 0x80FF},
                                             {20, 0, 0, 0, 0}, {30, 10, 0, 0, 0}},
                                            {{0, 1}, {2, 3}}, 0)}));
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        EXPECT_EQ(At(*img, 5, 5), Str(Rgb(128, 128, 128)));
        EXPECT_EQ(At(*img, 25, 5), kBlack);
    }
    // Four bytes a vertex between vertices and items, as some writers leave them.
    {
        EmfRecord padded = GradientFill({{0, 0, 0, 0, 0}, {10, 10, 0, 0, 0}}, {{0, 1}}, 0);
        // 28 bytes of bounds, counts and mode come before the two 16-byte vertices. Inserting 8
        // zero bytes after them gives each vertex a 4-byte pad.
        padded.params.insert(padded.params.begin() + 28 + 2 * 16, 8, uint8_t(0));
        auto img = Decode(emf({padded}));
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        EXPECT_EQ(At(*img, 5, 5), kBlack);
        EXPECT_EQ(At(*img, 15, 15), kWhite);
    }
    // Hostile: an item naming a vertex past the list is left out, the others drawn; counts past
    // the record fail with a message.
    {
        // Item (0, 7) names a vertex past the two given, so it is left out. Item (0, 1) still
        // paints 0..10 black.
        auto img = Decode(emf({GradientFill({{0, 0, 0, 0, 0}, {10, 10, 0, 0, 0}}, {{0, 7}, {0, 1}}, 0)}));
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        EXPECT_EQ(At(*img, 5, 5), kBlack);
        EXPECT_EQ(At(*img, 15, 15), kWhite);
        EmfRecord many = GradientFill({{0, 0, 0, 0, 0}, {10, 10, 0, 0, 0}}, {{0, 1}}, 0);
        // Byte 16, after the bounds, holds the vertex count. 0x10000000 vertices cannot fit in the
        // record, so decoding fails with the message checked next.
        std::copy_n(Ints({0x10000000}).begin(), 4, many.params.begin() + 16);
        auto bad = Decode(emf({many}));
        EXPECT_FALSE(bad->IsValid());
        EXPECT_STREQ(bad->GetLastError(), "EMF record holds fewer points than it names");
        // Mode 2 reads each item as three vertex numbers, so the item written with two leaves the
        // triangle short of the bytes it needs.
        EmfRecord items = GradientFill({{0, 0, 0, 0, 0}, {10, 10, 0, 0, 0}}, {{0, 1}}, 2);
        auto shortTriangles = Decode(emf({items}));  // a triangle needs twelve bytes, the record has eight
        EXPECT_FALSE(shortTriangles->IsValid());
    }
}

TEST(CLfImageWMFRecords, AlphaTransparentAndParallelogramBlits)
{
    // Ground (60, 120, 240) over the whole picture.
    const std::vector<EmfRecord> ground = {{39, Ints({1, 0, 0xF0783C, 0})}, {37, Ints({1})},
                                           {37, Ints({int64_t(0x80000008)})}, Rect(0, 0, 101, 101)};
    // The layout matches stretchBlt, with the record type passed in. For 114 the operation slot
    // carries the value blend() makes; for 116 it carries the colour to leave out.
    const auto scaledBlit = [](uint32_t type, int x, int y, int w, int h, int64_t rop, const Bytes& dib, int sw, int sh) {
        Bytes fixed = Ints({0, 0, -1, -1, x, y, w, h, rop, 0, 0}) + Floats({1, 0, 0, 1, 0, 0}) +
                      Ints({0, 0, 0, 0, 0, 0, sw, sh});
        return EmfWithDib(type, fixed, 76, dib);
    };
    // Constant alpha goes in bits 16..23 and the per-pixel flag in bit 24.
    const auto blend = [](int constant, bool perPixel) { return int64_t(constant) << 16 | int64_t(perPixel) << 24; };
    const auto with = [&](const EmfRecord& r) { return Emf(0, 0, 100, 100, ground + std::vector<EmfRecord>{r}); };
    const Bytes one = Dib24(1, 1, [](int, int) { return Rgb(100, 150, 200); });
    // A 32-bit picture, bottom-up: half-covering red (premultiplied), then nothing.
    Bytes argb = DibHeader(2, 1, 32, {});
    // One bottom-up row holds two pixels, each as blue, green, red and alpha bytes. The first is
    // red 128 with alpha 128; the second is all zero.
    for (int v : {0, 0, 128, 128, 0, 0, 0, 0}) argb.push_back(uint8_t(v));
    const Bytes pair = Dib24(2, 1, [](int x, int) { return x == 0 ? Rgb(255, 0, 0) : Rgb(0, 255, 0); });
    struct BlendCase {
        const char* what;
        EmfRecord record;
        std::vector<std::pair<std::pair<int, int>, RGBQUAD>> points;
    } cases[] = {
        {"constant alpha", scaledBlit(114, 20, 20, 30, 30, blend(128, false), one, 1, 1),
         {{{30, 30}, Rgb(80, 135, 220)}, {{60, 30}, Rgb(60, 120, 240)}}},
        {"opaque constant alpha copies", scaledBlit(114, 20, 20, 30, 30, blend(255, false), one, 1, 1),
         {{{30, 30}, Rgb(100, 150, 200)}}},
        {"zero constant alpha leaves all", scaledBlit(114, 20, 20, 30, 30, blend(0, false), one, 1, 1),
         {{{30, 30}, Rgb(60, 120, 240)}}},
        {"per-pixel alpha, premultiplied", scaledBlit(114, 10, 10, 20, 10, blend(255, true), argb, 2, 1),
         {{{15, 15}, Rgb(158, 60, 120)}, {{25, 15}, Rgb(60, 120, 240)}}},
        {"per-pixel and constant alpha", scaledBlit(114, 10, 10, 20, 10, blend(128, true), argb, 2, 1),
         {{{15, 15}, Rgb(109, 90, 180)}, {{25, 15}, Rgb(60, 120, 240)}}},
        {"without the alpha flag the fourth byte is not read", scaledBlit(114, 10, 10, 20, 10, blend(255, false), argb, 2, 1),
         {{{15, 15}, Rgb(128, 0, 0)}, {{25, 15}, Rgb(0, 0, 0)}}},
        {"transparent colour left out", scaledBlit(116, 10, 10, 40, 10, 0x00FF00, pair, 2, 1),
         {{{15, 15}, Rgb(255, 0, 0)}, {{35, 15}, Rgb(60, 120, 240)}}},
        {"other colours than the transparent one stay", scaledBlit(116, 10, 10, 40, 10, 0xFF0000, pair, 2, 1),
         {{{15, 15}, Rgb(255, 0, 0)}, {{35, 15}, Rgb(0, 255, 0)}}},
    };
    // Constant alpha 128 gives 100 · 128/255 + 60 · 127/255 ≈ 80 in red, and likewise 135 and 220.
    // Premultiplied per-pixel alpha adds the source to the ground scaled by 127/255: 128 + 30 =
    // 158, then 60 and 120. With constant 128 as well, the source shrinks to about 64 and its
    // alpha likewise, so red is 64 + 60 · 191/255 ≈ 109.
    for (const BlendCase& c : cases) {
        auto img = Decode(with(c.record));
        ASSERT_TRUE(img->IsValid()) << c.what << ": " << img->GetLastError();
        for (const auto& [at, colour] : c.points) EXPECT_TRUE(Near(*img, at.first, at.second, colour)) << c.what;
    }
    // Clipped, and the clip still holds for what follows.
    auto clipped = Decode(Emf(0, 0, 100, 100, ground + std::vector<EmfRecord>{{30, Ints({0, 0, 40, 40})},
                                                                              scaledBlit(114, 20, 20, 60, 60, blend(255, false), one, 1, 1),
                                                                              {37, Ints({int64_t(0x80000004)})},
                                                                              Rect(0, 0, 25, 25), Rect(50, 50, 101, 101)}));
    ASSERT_TRUE(clipped->IsValid());
    // The clip 0..40 stops the blit over 20..80 at 40, leaving the ground at (45, 45). The stock
    // brush selected next paints black at (10, 10). The rectangle from 50 lies outside the clip,
    // so (60, 60) keeps the ground.
    EXPECT_TRUE(Near(*clipped, 10, 10, Rgb(0, 0, 0)));
    EXPECT_TRUE(Near(*clipped, 30, 30, Rgb(100, 150, 200)));
    EXPECT_TRUE(Near(*clipped, 45, 45, Rgb(60, 120, 240)));
    EXPECT_TRUE(Near(*clipped, 60, 60, Rgb(60, 120, 240)));

    // Parallelograms: the source's top-left, top-right and bottom-left corners go to
    // the three points; 2 x 2 blue, white over red, green.
    const Bytes quad = Dib24(2, 2, [](int x, int y) {
        return y == 0 ? (x == 0 ? Rgb(0, 0, 255) : Rgb(255, 255, 255)) : (x == 0 ? Rgb(255, 0, 0) : Rgb(0, 255, 0));
    });
    // Only the mask's top-left pixel is set.
    const Bytes topLeft = Dib1(2, 2, [](int x, int y) { return x == 0 && y == 0; });
    // The fixed part holds the bounds, three destination points, source origin 0, 0, size 2 x 2,
    // the source transform and thirteen values. That makes 132 bytes: the mask's x origin at byte
    // 104, the source's four offset fields at 88..103, and a mask's four fields at 116..131.
    const auto plg = [&](std::array<int, 6> corners, const Bytes* mask, int maskX = 0) {
        Bytes fixed = Ints({0, 0, -1, -1, corners[0], corners[1], corners[2], corners[3], corners[4], corners[5], 0, 0, 2,
                            2}) +
                      Floats({1, 0, 0, 1, 0, 0}) + Ints({0, 0, 0, 0, 0, 0, maskX, 0, 0, 0, 0, 0, 0});
        // Offsets count from the record's start, past its 8-byte header. The mask's bytes follow
        // the source's.
        const int64_t sourceAt = 8 + int64_t(fixed.size()), maskAt = sourceAt + int64_t(quad.size());
        Bytes fields = Ints({sourceAt, 40, sourceAt + 40, int64_t(quad.size() - 40)});
        std::copy(fields.begin(), fields.end(), fixed.begin() + 88);
        Bytes record = fixed + quad;
        if (mask) {
            fields = Ints({maskAt, 48, maskAt + 48, int64_t(mask->size() - 48)});
            std::copy(fields.begin(), fields.end(), record.begin() + 116);
            record = record + *mask;
        }
        return EmfRecord{79, record};
    };
    const RGBQUAD groundColour = Rgb(60, 120, 240);
    struct PlgCase {
        const char* what;
        EmfRecord record;
        std::vector<std::pair<std::pair<int, int>, RGBQUAD>> points;
    } plgs[] = {
        {"mirrored", plg({50, 10, 10, 10, 50, 50}, nullptr),
         {{{45, 15}, Rgb(0, 0, 255)}, {{15, 15}, Rgb(255, 255, 255)}, {{45, 45}, Rgb(255, 0, 0)}, {{15, 45}, Rgb(0, 255, 0)},
          {{55, 30}, groundColour}}},
        {"turned a quarter", plg({50, 10, 50, 50, 10, 10}, nullptr),
         {{{45, 15}, Rgb(0, 0, 255)}, {{45, 45}, Rgb(255, 255, 255)}, {{15, 15}, Rgb(255, 0, 0)}}},
        {"sheared", plg({10, 10, 50, 10, 30, 50}, nullptr),
         {{{12, 12}, Rgb(0, 0, 255)}, {{12, 45}, groundColour}, {{45, 45}, Rgb(255, 0, 0)}, {{55, 45}, Rgb(0, 255, 0)},
          {{60, 15}, groundColour}}},
        {"masked", plg({10, 10, 50, 10, 10, 50}, &topLeft),
         {{{15, 15}, Rgb(0, 0, 255)}, {{45, 15}, groundColour}, {{15, 45}, groundColour}, {{45, 45}, groundColour}}},
        {"mask from its own corner", plg({10, 10, 50, 10, 10, 50}, &topLeft, 1),
         {{{15, 15}, groundColour}, {{45, 15}, groundColour}}},
        {"corners on one line draw nothing", plg({10, 10, 50, 50, 30, 30}, nullptr),
         {{{30, 30}, groundColour}, {{12, 12}, groundColour}}},
    };
    // In the mirrored case the top-left corner goes to (50, 10) and the top-right to (10, 10), so
    // blue shows at (45, 15). The shear's corners (10, 10), (50, 10) and (30, 50) make the fourth
    // (70, 50). The left edge at row 45 is at x 27.5, so (12, 45) keeps the ground. With the mask
    // read from its second column, the top-left pixel meets a clear bit. Corners on one line span
    // no area.
    for (const PlgCase& c : plgs) {
        auto img = Decode(with(c.record));
        ASSERT_TRUE(img->IsValid()) << c.what << ": " << img->GetLastError();
        for (const auto& [at, colour] : c.points) EXPECT_TRUE(Near(*img, at.first, at.second, colour)) << c.what;
    }
}

// ---- text as glyph numbers and small text -------------------------------------------------

namespace {

// The glyph numbers of the characters in the installed face of that family, read
// with FreeType; empty when the family is not installed.
std::vector<int> GlyphNumbers(const std::string& family, const std::string& text)
{
    std::vector<int> out;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern)
        return out;
    // Both substitution steps run before FcFontMatch, as fontconfig expects, so the match follows
    // the system's configuration.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    FcChar8* found = nullptr;
    int index = 0;
    // The matched family is compared with the one asked for, so a substitute face yields an empty
    // list rather than the numbers of another face.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
        family == reinterpret_cast<const char*>(found)) {
        // The index picks the face within a collection file and stays 0 when the pattern has none.
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FT_Library library;
        if (FT_Init_FreeType(&library) == 0) {
            FT_Face face;
            if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) == 0) {
                // Each char is taken as its byte value, so only single-byte text maps to the right
                // glyphs.
                for (char c : text) out.push_back(int(FT_Get_Char_Index(face, FT_ULong(uint8_t(c)))));
                FT_Done_Face(face);
            }
            FT_Done_FreeType(library);
        }
    }
    // The match is destroyed on every path; the file and family strings point into it, so they are
    // not used after this.
    if (match)
        FcPatternDestroy(match);
    return out;
}

// EMR_EXTTEXTOUTW whose 16-bit values are glyph numbers (ETO_GLYPH_INDEX).
EmfRecord EmfGlyphs(int x, int y, const std::vector<int>& numbers, int options = 0x10)
{
    // The glyph numbers are written as 16-bit values, then padded with zeros to a 4-byte boundary.
    Bytes chars;
    for (int n : numbers) Put16(chars, n);
    while (chars.size() % 4) chars.push_back(0);
    // The fixed part is the bounds, graphics mode 1 and scales 1, 1, 28 bytes in all. Then the
    // text entry holds x, y, the count, the characters' offset 8 + 28 + 40 = 76 from the record's
    // start, the options, a rectangle of 0, 0, -1, -1 and an advances offset of 0.
    return {84, Ints({0, 0, -1, -1, 1}) + Floats({1, 1}) +
                    Ints({x, y, int64_t(numbers.size()), 8 + 28 + 40, options, 0, 0, -1, -1, 0}) + chars};
}

// EMR_SMALLTEXTOUT: 0x100 leaves out the rectangle, 0x200 takes 8-bit characters.
EmfRecord SmallText(int x, int y, const std::vector<int>& chars, int options, std::array<int, 4> rect = {0, 0, 0, 0})
{
    // The fields are x, y, count, options, graphics mode 1 and the scales.
    Bytes b = Ints({x, y, int64_t(chars.size()), options, 1}) + Floats({1, 1});
    // The rectangle is written only when bit 0x100 is clear, so its presence moves the characters'
    // offset by 16 bytes.
    if (!(options & 0x100))
        b = b + Ints({rect[0], rect[1], rect[2], rect[3]});
    // Bit 0x200 stores one byte a character, otherwise two. Either way the record is padded to
    // four bytes.
    for (int c : chars) (options & 0x200) ? b.push_back(uint8_t(c)) : Put16(b, c);
    while (b.size() % 4) b.push_back(0);
    return {108, b};
}

// Each char becomes its byte value, which equals the character code for the ASCII text used here.
std::vector<int> Codes(const std::string& text)
{
    return std::vector<int>(text.begin(), text.end());
}

}  // namespace

TEST(CLfImageWMFRecords, GlyphNumbersAndSmallText)
{
    // Each picture opens with a font of character height 40 in the named face, selected, then the
    // records under test.
    const auto emf = [](std::vector<EmfRecord> r, const std::string& face = "DejaVu Sans") {
        return Emf(0, 0, 200, 100, std::vector<EmfRecord>{EmfFont(1, -40, 0, 0, 400, false, false, false, face),
                                                          {37, Ints({1})}} + r);
    };
    const std::vector<int> numbers = GlyphNumbers("DejaVu Sans", "Hig");
    // Without DejaVu Sans the list is empty and the test stops here, since every comparison below
    // needs its glyph numbers.
    ASSERT_EQ(numbers.size(), 3u) << "the tests' fonts are installed";
    // The plain text record is the reference picture for the variants below.
    auto characters = Decode(emf({EmfText(20, 20, "Hig")}));
    ASSERT_TRUE(characters->IsValid());
    ASSERT_GT(InkOf(*characters).count, 300);
    struct Same {
        const char* what;
        EmfRecord record;
    } same[] = {
        {"glyph numbers of the face", EmfGlyphs(20, 20, numbers)},
        {"small text, 16-bit, no rectangle", SmallText(20, 20, Codes("Hig"), 0x100)},
        {"small text, 8-bit, no rectangle", SmallText(20, 20, Codes("Hig"), 0x300)},
        {"small text, rectangle not used", SmallText(20, 20, Codes("Hig"), 0, {0, 0, 5, 5})},
        {"small text of glyph numbers", SmallText(20, 20, numbers, 0x110)},
    };
    // Each variant must give exactly the same pixels as the reference, not just similar ink: the
    // same glyphs in the same places.
    for (const Same& c : same) {
        auto img = Decode(emf({c.record}));
        ASSERT_TRUE(img->IsValid()) << c.what << ": " << img->GetLastError();
        EXPECT_TRUE(SamePicture(*img, *characters)) << c.what;
    }

    // Clipped to its rectangle, and the rectangle painted in the background colour.
    auto clipped = Decode(emf({SmallText(20, 20, Codes("Hig"), 0x4, {20, 20, 45, 90})}));
    ASSERT_TRUE(clipped->IsValid());
    const Ink inside = InkOf(*clipped);
    EXPECT_GT(inside.count, 50);
    EXPECT_GE(inside.left, 20);
    EXPECT_LE(inside.right, 45);
    EXPECT_LT(inside.count, InkOf(*characters).count / 2);
    // With a red background colour and option 2, the rectangle 100..150 by 10..40 is painted red
    // even far from the letters. (160, 35), past it, stays white.
    auto opaque = Decode(emf({{25, Ints({0x0000FF})}, SmallText(20, 20, Codes("Hig"), 0x2, {100, 10, 150, 40})}));
    ASSERT_TRUE(opaque->IsValid());
    EXPECT_EQ(At(*opaque, 140, 35), kRed);
    EXPECT_EQ(At(*opaque, 160, 35), kWhite);

    // A face that is not installed: the substitute face's glyphs of those numbers.
    auto missing = Decode(emf({EmfGlyphs(20, 20, numbers)}, "Lanternfolio Absent Face"));
    ASSERT_TRUE(missing->IsValid());
    EXPECT_GT(InkOf(*missing).count, 100);
    EXPECT_LE(InkOf(*missing).bottom, 80);

    // Numbers past the face's glyphs draw its empty-glyph box and break nothing after.
    auto past = Decode(emf({EmfGlyphs(20, 20, {65535, 65534}), EmfText(20, 20, "Hig")}));
    ASSERT_TRUE(past->IsValid());
    // The text drawn after the out-of-range numbers, over the same place, must still appear, so
    // the ink can only grow beyond the reference's.
    EXPECT_GE(InkOf(*past).count, InkOf(*characters).count);

    // The 16-bit ExtTextOut: byte glyph numbers (these are below 256) as they stand.
    const auto wmf = [](const std::vector<int>& bytes, int options) {
        std::string text(bytes.begin(), bytes.end());
        return PlaceableWmf(0, 0, 200, 100, 96,
                            {{0x02FB, WmfFont(-40)}, {0x012D, {0}}, {0x0A32, std::vector<int>{20, 20, 3, options} + Words(text)}});
    };
    // The numbers pass through a std::string of chars, so any above 255 would lose bits. The test
    // stops if one does not fit.
    ASSERT_TRUE(std::all_of(numbers.begin(), numbers.end(), [](int n) { return n < 256; }));
    auto wmfCharacters = Decode(wmf(Codes("Hig"), 0));
    auto wmfGlyphs = Decode(wmf(numbers, 0x10));
    ASSERT_TRUE(wmfCharacters->IsValid() && wmfGlyphs->IsValid());
    EXPECT_GT(InkOf(*wmfCharacters).count, 300);
    // ExtTextOut option 0x10 reads the bytes as glyph numbers, and the picture must equal the one
    // drawn from character codes.
    EXPECT_TRUE(SamePicture(*wmfGlyphs, *wmfCharacters));

    // Hostile: more characters than the record holds.
    EmfRecord longer = SmallText(20, 20, Codes("Hig"), 0x100);
    // Byte 8 of the parameters, after x and y, is the character count. 1000 characters of 2 bytes
    // each reach past the record's end.
    std::copy_n(Ints({1000}).begin(), 4, longer.params.begin() + 8);
    auto bad = Decode(emf({longer}));
    EXPECT_FALSE(bad->IsValid());
    EXPECT_STREQ(bad->GetLastError(), "EMF record too short");
}

// ---- flood fills, raster operations of pens and brushes, widened paths, brush origin -----

TEST(CLfImageWMFRecords, FloodFills)
{
    // A black frame on pixels 10..49 (hollow brush, one-pixel pen), then a red brush.
    const std::vector<EmfRecord> frame = {{37, Ints({int64_t(0x80000005)})}, Rect(10, 10, 50, 50),
                                          {39, Ints({1, 0, 0x0000FF, 0})}, {37, Ints({1})}};
    // A hollow brush and the default pen draw the frame; a red brush is then selected for the
    // fills.
    const auto emf = [&](std::vector<EmfRecord> r) { return Emf(0, 0, 100, 100, frame + r); };
    // Record 53 takes x, y, a colour and a mode. Mode 0 fills up to the border colour; mode 1
    // fills the area of the given colour.
    const auto flood = [](int x, int y, int64_t colour, int mode) { return EmfRecord{53, Ints({x, y, colour, mode})}; };
    // WMF: a null brush, the frame, a red brush.
    const auto wmf = [](std::vector<WmfRecord> r) {
        std::vector<WmfRecord> all = {{0x02FC, {1, 0, 0, 0}}, {0x012D, {0}}, {0x041B, {50, 50, 10, 10}},
                                      {0x02FC, {0, 0x00FF, 0, 0}}, {0x012D, {1}}};
        all.insert(all.end(), r.begin(), r.end());
        // WMF FloodFill takes its colour words, then y and x. ExtFloodFill puts the mode before
        // them: 1 with the words 0xFFFF, 0x00FF (white) fills the surface around (60, 60).
        return PlaceableWmf(0, 0, 100, 100, 96, all);
    };
    // A border fill from (30, 30) stops at the black frame, so 11..48 turns red while 10 and 49
    // stay black. A surface fill from (60, 60) takes the white outside the frame but not inside
    // it. A start on the border colour, or off the surface colour, fills nothing. Under the clip
    // 0..20, only the inside up to 19 turns red.
    Check({
        {"border: inside the frame", emf({flood(30, 30, 0x000000, 0)}),
         {{30, 30, kRed}, {11, 11, kRed}, {48, 48, kRed}, {10, 30, kBlack}, {49, 49, kBlack}, {60, 60, kWhite}, {5, 5, kWhite}}},
        {"surface: the white around the frame", emf({flood(60, 60, 0xFFFFFF, 1)}),
         {{60, 60, kRed}, {0, 0, kRed}, {99, 99, kRed}, {9, 30, kRed}, {10, 30, kBlack}, {30, 30, kWhite}}},
        {"border: starting on the border colour fills nothing", emf({flood(10, 30, 0x000000, 0)}),
         {{30, 30, kWhite}, {60, 60, kWhite}, {10, 30, kBlack}}},
        {"surface: starting on another colour fills nothing", emf({flood(30, 30, 0x0000FF, 1)}),
         {{30, 30, kWhite}}},
        {"clipped: only inside the clip", emf({{30, Ints({0, 0, 20, 20})}, flood(15, 15, 0x000000, 0)}),
         {{15, 15, kRed}, {19, 19, kRed}, {30, 30, kWhite}}},
        {"clipped: a start outside the clip fills nothing", emf({{30, Ints({0, 0, 20, 20})}, flood(30, 30, 0x000000, 0)}),
         {{30, 30, kWhite}, {15, 15, kWhite}}},
        {"border: inside an ellipse's outline",
         Emf(0, 0, 100, 100, {{37, Ints({int64_t(0x80000005)})}, {42, Ints({10, 10, 70, 70})}, {39, Ints({1, 0, 0x0000FF, 0})},
                              {37, Ints({1})}, flood(40, 40, 0x000000, 0)}),
         {{40, 40, kRed}, {15, 40, kRed}, {13, 13, kWhite}, {80, 80, kWhite}, {40, 80, kWhite}}},
        {"wmf flood fill", wmf({{0x0419, {0, 0, 30, 30}}}), {{30, 30, kRed}, {60, 60, kWhite}, {10, 30, kBlack}}},
        {"wmf extended, surface", wmf({{0x0548, {1, 0xFFFF, 0x00FF, 60, 60}}}), {{60, 60, kRed}, {30, 30, kWhite}}},
        {"wmf extended, border", wmf({{0x0548, {0, 0, 0, 30, 30}}}), {{30, 30, kRed}, {60, 60, kWhite}}},
    });
}

TEST(CLfImageWMFRecords, BinaryRasterOperationsOfPensAndBrushes)
{
    // Destination (60, 120, 240), a brush of (10, 20, 30) over 20..59.
    const int d[3] = {60, 120, 240}, pen[3] = {10, 20, 30};
    const std::vector<EmfRecord> ground = {{39, Ints({1, 0, 0xF0783C, 0})}, {37, Ints({1})}, {37, Ints({int64_t(0x80000008)})},
                                           Rect(0, 0, 101, 101), {39, Ints({2, 0, 0x1E140A, 0})}, {37, Ints({2})}};
    // The list is indexed by the binary raster operation minus one, so operation 1 is black and 16
    // white. p is the brush or pen colour and q the destination. uint8_t cuts each result to a
    // byte, so ~p for p = 10 gives 245.
    const std::function<int(int, int)> ops[16] = {
        [](int, int) { return 0; },                  // black
        [](int p, int q) { return ~(p | q); },      // not merge pen
        [](int p, int q) { return ~p & q; },        // mask not pen
        [](int p, int) { return ~p; },               // not copy pen
        [](int p, int q) { return p & ~q; },        // mask pen not
        [](int, int q) { return ~q; },               // not
        [](int p, int q) { return p ^ q; },         // xor pen
        [](int p, int q) { return ~(p & q); },      // not mask pen
        [](int p, int q) { return p & q; },         // mask pen
        [](int p, int q) { return ~(p ^ q); },      // not xor pen
        [](int, int q) { return q; },                // nop
        [](int p, int q) { return ~p | q; },        // merge not pen
        [](int p, int) { return p; },                // copy pen
        [](int p, int q) { return p | ~q; },        // merge pen not
        [](int p, int q) { return p | q; },         // merge pen
        [](int, int) { return 255; },                // white
    };
    // Each of the 16 operations is checked for a brush fill over 20..60 and for a pen line along y
    // 80. For operation 7 (xor): 10 ^ 60 = 54, 20 ^ 120 = 108 and 30 ^ 240 = 238.
    for (int op = 1; op <= 16; ++op) {
        const auto expected = [&](const int* source) {
            const auto f = ops[op - 1];
            return Rgb(uint8_t(f(source[0], d[0])), uint8_t(f(source[1], d[1])), uint8_t(f(source[2], d[2])));
        };
        // Record 20 sets the operation before the rectangle. The null pen, still selected from the
        // ground, keeps an outline from touching the pixels.
        auto img = Decode(Emf(0, 0, 100, 100, ground + std::vector<EmfRecord>{{20, Ints({op})}, Rect(20, 20, 60, 60)}));
        ASSERT_TRUE(img->IsValid()) << op;
        EXPECT_EQ(At(*img, 40, 40), Str(expected(pen))) << "brush, operation " << op;
        // (80, 80) lies outside the rectangle, so the ground there must be untouched.
        EXPECT_EQ(At(*img, 80, 80), Str(Rgb(60, 120, 240))) << "brush, operation " << op;
        // A one-pixel pen of (10, 20, 30) along y 80.
        auto line = Decode(Emf(0, 0, 100, 100, ground + std::vector<EmfRecord>{{38, Ints({3, 0, 0, 0, 0x1E140A})},
                                                                           {37, Ints({3})}, {20, Ints({op})},
                                                                           {27, Ints({10, 80})}, {54, Ints({90, 80})}}));
        ASSERT_TRUE(line->IsValid()) << op;
        // The pen in slot 3 has width 0 and colour (10, 20, 30). Its line must combine with the
        // ground exactly as the brush does, and y 85 stays ground.
        EXPECT_EQ(At(*line, 50, 80), Str(expected(pen))) << "pen, operation " << op;
        EXPECT_EQ(At(*line, 50, 85), Str(Rgb(60, 120, 240))) << "pen, operation " << op;
    }
    // The same ellipse and wide line twice in exclusive-or give the picture back.
    const std::vector<EmfRecord> twice = {{20, Ints({7})}, {38, Ints({3, 0, 7, 0, 0x00FF00})}, {37, Ints({3})},
                                          {42, Ints({13, 17, 71, 58})}, {42, Ints({13, 17, 71, 58})},
                                          {27, Ints({5, 90})}, {54, Ints({93, 66})}, {27, Ints({5, 90})}, {54, Ints({93, 66})}};
    // The ellipse and the 7-wide green line are each drawn twice with operation 7. Since a ^ b ^ b
    // = a, the picture must equal the bare ground pixel for pixel.
    auto undone = Decode(Emf(0, 0, 100, 100, ground + twice));
    auto plain = Decode(Emf(0, 0, 100, 100, ground));
    ASSERT_TRUE(undone->IsValid() && plain->IsValid());
    EXPECT_TRUE(SamePicture(*undone, *plain));
    // A saved context brings the operation back; the 16-bit record sets it too.
    Check({
        {"restored", Emf(0, 0, 100, 100, ground + std::vector<EmfRecord>{{33, {}}, {20, Ints({6})}, {34, Ints({-1})},
                                                                         Rect(20, 20, 60, 60)}),
         {{40, 40, Str(Rgb(10, 20, 30))}}},
        {"wmf xor", PlaceableWmf(0, 0, 100, 100, 96, {{0x02FC, {0, 0x783C, 0x00F0, 0}}, {0x012D, {0}}, {0x041B, {101, 101, 0, 0}},
                                                      {0x02FC, {0, 0x140A, 0x001E, 0}}, {0x012D, {1}}, {0x0104, {7}},
                                                      {0x041B, {60, 60, 20, 20}}}),
         {{40, 40, Str(Rgb(10 ^ 60, 20 ^ 120, 30 ^ 240))}, {80, 80, Str(Rgb(60, 120, 240))}}},
    });
}

TEST(CLfImageWMFRecords, WidenedPathsAndBrushOrigin)
{
    // A pen 10 wide (round ends) and a red brush; the path is one line at y 50.
    const std::vector<EmfRecord> tools = {{38, Ints({2, 0, 10, 0, 0})}, {37, Ints({2})}, {39, Ints({1, 0, 0x0000FF, 0})},
                                          {37, Ints({1})}};
    // The path opens, moves to (20, 50), draws a line to (80, 50) and closes: an open path with no
    // area of its own.
    const std::vector<EmfRecord> line = {{59, {}}, {27, Ints({20, 50})}, {54, Ints({80, 50})}, {60, {}}};
    const auto emf = [&](std::vector<EmfRecord> r) { return Emf(0, 0, 100, 100, tools + r); };
    // Widening (66) turns the line into the outline of the 10-wide pen's stroke: 45..55 around the
    // line, with round ends out to 15 and 85. (17, 50) and (83, 50) therefore fill red, while (50,
    // 42) and (12, 50) stay white. Stroking the widened path with the one-pixel stock pen draws
    // just that outline. Widening with a one-pixel pen leaves the rectangle fillable.
    Check({
        {"widened and filled", emf(line + std::vector<EmfRecord>{{66, {}}, {62, Ints({0, 0, -1, -1})}}),
         {{50, 50, kRed}, {50, 46, kRed}, {50, 53, kRed}, {17, 50, kRed}, {83, 50, kRed}, {50, 42, kWhite}, {50, 58, kWhite},
          {12, 50, kWhite}}},
        {"a line alone fills nothing", emf(line + std::vector<EmfRecord>{{62, Ints({0, 0, -1, -1})}}),
         {{50, 50, kWhite}}},
        {"widened and stroked: the outline", emf(line + std::vector<EmfRecord>{{66, {}}, {37, Ints({int64_t(0x80000007)})},
                                                                                {64, Ints({0, 0, -1, -1})}}),
         {{50, 50, kWhite}, {50, 45, kDark}, {50, 55, kDark}, {15, 50, kDark}, {50, 40, kWhite}}},
        {"a one-pixel pen leaves the path", emf({{37, Ints({int64_t(0x80000007)})}, {59, {}}, Rect(20, 20, 60, 60), {60, {}},
                                                 {66, {}}, {62, Ints({0, 0, -1, -1})}}),
         {{40, 40, kRed}}},
    });
    // Vertical red hatch lines every 8 pixels, moved by the brush origin.
    const auto hatched = [](std::vector<EmfRecord> before) {
        // The given records come first, then a vertical red hatch brush under a null pen in
        // transparent mode, over a rectangle past the 64-pixel picture.
        std::vector<EmfRecord> r = before;
        for (const EmfRecord& e : std::vector<EmfRecord>{{39, Ints({1, 2, 0x0000FF, 1})}, {37, Ints({1})},
                                                         {37, Ints({int64_t(0x80000008)})}, {18, Ints({1})},
                                                         Rect(0, 0, 65, 65)})
            r.push_back(e);
        return Emf(0, 0, 64, 64, r);
    };
    const Bytes tile = Dib24(2, 2, [](int x, int y) { return (x + y) % 2 ? Rgb(255, 0, 0) : Rgb(0, 0, 255); });
    const auto pattern = [&](std::vector<EmfRecord> before) {
        // The given records come first, then the tile brush in slot 1, a null pen and the same
        // rectangle.
        return Emf(0, 0, 64, 64, before + std::vector<EmfRecord>{EmfWithDib(94, Ints({1, 0, 0, 0, 0, 0}), 8, tile),
                                                                 {37, Ints({1})}, {37, Ints({int64_t(0x80000008)})},
                                                                 Rect(0, 0, 65, 65)});
    };
    // A brush origin of (3, 0) moves the vertical lines from x 16 to x 19. Setting it between a
    // save and a restore leaves them at 16. For the picture brush, an origin of (1, 0) shifts the
    // tile one pixel, swapping blue and red at (10, 10) and (11, 10).
    Check({
        {"hatch from the corner", hatched({}), {{16, 20, kRed}, {19, 20, kWhite}}},
        {"hatch from the origin", hatched({{13, Ints({3, 0})}}), {{19, 20, kRed}, {16, 20, kWhite}}},
        {"origin restored with the context", hatched({{33, {}}, {13, Ints({3, 0})}, {34, Ints({-1})}}),
         {{16, 20, kRed}, {19, 20, kWhite}}},
        {"picture brush from the origin", pattern({{13, Ints({1, 0})}}), {{10, 10, kRed}, {11, 10, kBlue}}},
        {"picture brush from the corner", pattern({}), {{10, 10, kBlue}, {11, 10, kRed}}},
    });
}
