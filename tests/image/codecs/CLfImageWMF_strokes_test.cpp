// Metafile strokes: pens in raster operations meet each pixel the same way every
// time, and dashes of whole pixels keep their lengths.

#include "image/codecs/CLfImageWMF.h"
#include "image/codecs/CLfImageWMF_priv.h"

#include "tests/image/CodecTestUtil.h"
#include "tests/image/PictureTestUtil.h"
#include "tests/image/codecs/MetafileBuilder.h"
#include "tests/image/codecs/MetafilePixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace lftest;

namespace {

using lftest::operator+;

std::vector<EmfRecord> operator+(std::vector<EmfRecord> a, const std::vector<EmfRecord>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A gradient over the whole 100 x 100 picture, from (0, 40, 250) at the left to
// (250, 200, 10) at the right, so every column has a colour of its own.
EmfRecord Ground()
{
    Bytes b = Ints({0, 0, -1, -1, 2, 1, 0});
    b = b + Ints({0, 0});
    for (int v : {0x0000, 0x2800, 0xFA00, 0}) Put16(b, v);
    b = b + Ints({101, 101});
    for (int v : {0xFA00, 0xC800, 0x0A00, 0}) Put16(b, v);
    return {118, b + Ints({0, 1})};
}

// Points of a polygon or polyline record (32-bit coordinates).
EmfRecord Poly(uint32_t type, const std::vector<std::pair<int, int>>& points)
{
    Bytes b = Ints({0, 0, -1, -1, int64_t(points.size())});
    for (auto [x, y] : points) b = b + Ints({x, y});
    return {type, b};
}

// EMR_EXTCREATEPEN with a solid or user style, no brush bitmap.
EmfRecord ExtPen(int slot, uint32_t style, int width, uint32_t colour, const std::vector<int>& dashes = {})
{
    Bytes b = Ints({slot, 0, 0, 0, 0, style, width, 0, colour, 0, int64_t(dashes.size())});
    for (int d : dashes) b = b + Ints({d});
    return {95, b};
}

// A closed or open ring of count points, long enough to be stroked in pieces.
EmfRecord Ring(int count, bool closed)
{
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i < count; ++i) {
        const double t = 6.283185307179586 * i / count;
        points.emplace_back(int(std::lround(50 + 38 * std::cos(t) + (i % 3))), int(std::lround(50 + 30 * std::sin(t))));
    }
    return Poly(closed ? 3 : 4, points);
}

}  // namespace

TEST(CLfImageWMFStrokes, ExclusiveOrDrawnTwiceLeavesThePictureAsItWas)
{
    const std::vector<std::pair<std::string, EmfRecord>> shapes = {
        {"ellipse", {42, Ints({13, 17, 71, 58})}},
        {"triangle", Poly(3, {{20, 15}, {85, 40}, {30, 88}})},
        {"rectangle", {43, Ints({11, 12, 77, 63})}},
        {"rounded rectangle", {44, Ints({14, 9, 80, 70, 25, 18})}},
        {"pie", {47, Ints({10, 10, 90, 80, 90, 20, 10, 70})}},
        {"chord", {46, Ints({10, 10, 90, 80, 90, 20, 10, 70})}},
        {"arc", {45, Ints({10, 10, 90, 80, 90, 20, 10, 70})}},
        {"open zig-zag", Poly(4, {{5, 5}, {60, 30}, {15, 50}, {93, 91}, {40, 95}})},
        {"bezier", Poly(2, {{5, 90}, {30, -20}, {70, 120}, {95, 10}})},
        {"ring of 400 points", Ring(400, true)},
    };
    const std::vector<std::pair<std::string, std::vector<EmfRecord>>> pens = {
        {"3 px pen", {{38, Ints({3, 0, 3, 0, 0x33CC66})}, {37, Ints({3})}}},
        {"1 px pen", {{38, Ints({3, 0, 1, 0, 0x33CC66})}, {37, Ints({3})}}},
        {"8 px flat-ended pen", {ExtPen(3, 0x00010200, 8, 0x33CC66), {37, Ints({3})}}},
        {"5 px dashed pen", {ExtPen(3, 0x00010007, 5, 0x33CC66, {9, 4}), {37, Ints({3})}}},
    };
    // Hollow and solid brushes: the fill takes the operation as well.
    const std::vector<std::pair<std::string, std::vector<EmfRecord>>> brushes = {
        {"hollow", {{37, Ints({int64_t(0x80000005)})}}},
        {"solid", {{39, Ints({1, 0, 0x8040C0, 0})}, {37, Ints({1})}}},
    };
    // Logical units of a pixel and of other sizes: the pen's shape then follows a scale.
    const std::vector<std::pair<std::string, float>> scales = {{"pixels", 1.0f}, {"scaled 0.7", 0.7f},
                                                               {"scaled 1.3", 1.3f}, {"scaled 0.9999", 0.9999f}};
    const auto plain = DecodeMetafile(Emf(0, 0, 100, 100, {Ground()}));
    ASSERT_TRUE(plain->IsValid()) << plain->GetLastError();
    for (const auto& [scaleName, scale] : scales)
        for (const auto& [shapeName, shape] : shapes)
            for (const auto& [penName, pen] : pens)
                for (const auto& [brushName, brush] : brushes) {
                    const std::vector<EmfRecord> records =
                        std::vector<EmfRecord>{Ground(), {20, Ints({7})}, {35, Floats({scale, 0, 0, scale, 0, 0})}} +
                        pen + brush + std::vector<EmfRecord>{shape, shape};
                    const auto twice = DecodeMetafile(Emf(0, 0, 100, 100, records));
                    ASSERT_TRUE(twice->IsValid()) << twice->GetLastError();
                    EXPECT_TRUE(SamePicture(*twice, *plain))
                        << shapeName << ", " << penName << ", " << brushName << " brush, " << scaleName;
                }
}

namespace {

// The runs of dark pixels and of others along row (or column) at, from first to last
// (inclusive): their lengths, a dark one first.
std::vector<int> Runs(const CLfImage& img, bool vertical, int at, int first, int last)
{
    std::vector<int> runs;
    bool dark = true;
    int length = 0;
    for (int i = first; i <= last; ++i) {
        const bool here = IsDark(vertical ? Px(img, at, i) : Px(img, i, at));
        if (here != dark) {
            runs.push_back(length);
            dark = here;
            length = 0;
        }
        ++length;
    }
    runs.push_back(length);
    return runs;
}

std::string Text(const std::vector<int>& v)
{
    std::string out;
    for (int n : v) out += std::to_string(n) + " ";
    return out;
}

}  // namespace

TEST(CLfImageWMFStrokes, OnePixelDashesOfWholePixelsKeepTheirLengthsAlongTheLine)
{
    // A one-pixel pen with a user style along a line of 200 pixels. The picture frame
    // (0.01 mm, 25 a pixel) is rounded as writers round it, a hair off a pixel a unit.
    struct Case {
        std::string what;
        std::vector<int> dashes;
        int frameRight;  // 5000: a unit a pixel
        bool vertical;
        bool long_;  // a polyline of a point a pixel, long enough to be stroked in pieces
    };
    const std::vector<Case> cases = {
        {"(1, 1)", {1, 1}, 5000, false, false},
        {"(1, 1), frame a hair wide", {1, 1}, 5001, false, false},
        {"(1, 1), frame a hair narrow", {1, 1}, 4999, false, false},
        {"(1, 1), frame 0.6% wide", {1, 1}, 5030, false, false},
        {"(1, 1) down", {1, 1}, 5001, true, false},
        {"(2, 1)", {2, 1}, 4999, false, false},
        {"(3, 2, 1, 2)", {3, 2, 1, 2}, 5001, false, false},
        {"(1, 1) along a polyline", {1, 1}, 5001, false, true},
        {"(2, 3) along a polyline, down", {2, 3}, 4999, true, true},
    };
    for (const Case& c : cases) {
        std::vector<EmfRecord> records = {ExtPen(1, 0x7, 1, 0, c.dashes), {37, Ints({1})}};
        const auto point = [&](int along) { return c.vertical ? std::pair{100, along} : std::pair{along, 100}; };
        if (c.long_) {
            std::vector<std::pair<int, int>> points;
            for (int i = 0; i <= 200; ++i) points.push_back(point(i));
            records.push_back(Poly(4, points));
        } else {
            const auto [x0, y0] = point(0);
            const auto [x1, y1] = point(200);
            records.push_back({27, Ints({x0, y0})});
            records.push_back({54, Ints({x1, y1})});
        }
        const auto img = DecodeMetafile(EmfFramed(0, 0, 200, 200, {0, 0, c.frameRight, c.frameRight * 240 / 256}, records));
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        ASSERT_EQ(img->GetWidth(), 200) << c.what;
        const int across = int(std::lround(100.0 * 5000 / c.frameRight));
        std::vector<int> runs = Runs(*img, c.vertical, across, 0, 190);
        runs.pop_back();  // cut where the look ends
        std::vector<int> expected;
        for (size_t i = 0; expected.size() < runs.size(); ++i) expected.push_back(c.dashes[i % c.dashes.size()]);
        EXPECT_EQ(Text(runs), Text(expected)) << c.what;
    }
}

TEST(CLfImageWMFStrokes, WidePensDrawPatternsFinerThanAPixelAsTheGreyTheyShow)
{
    // A pen 6 pixels wide along y 50 from x 10 to 90; a logical unit is a twentieth
    // of a pixel, so dashes of 1 and gaps of 2 units repeat every 0.15 pixels.
    // Drawn twice; long: as a polyline of 400 segments, stroked in pieces.
    const auto line = [](uint32_t style, const std::vector<int>& dashes, int rop2 = 13, bool long_ = false) {
        std::vector<EmfRecord> records = {Ground(), {20, Ints({rop2})}, {35, Floats({0.05f, 0, 0, 0.05f, 0, 0})},
                                          ExtPen(1, style, 120, 0, dashes), {37, Ints({1})}};
        std::vector<std::pair<int, int>> points;
        for (int x = 200; x <= 1800; x += long_ ? 4 : 1600) points.emplace_back(x, 1000);
        records.push_back(Poly(4, points));
        records.push_back(Poly(4, points));
        return DecodeMetafile(Emf(0, 0, 100, 100, records));
    };
    const auto plain = DecodeMetafile(Emf(0, 0, 100, 100, {Ground()}));
    ASSERT_TRUE(plain->IsValid());
    // Flat ends: a third of the line is covered, the same third at every pixel.
    for (const bool long_ : {false, true}) {
        const auto flat = line(0x00010207, {1, 2}, 13, long_);
        ASSERT_TRUE(flat->IsValid()) << flat->GetLastError();
        for (int x = 15; x < 85; ++x)
            for (int y = 48; y <= 51; ++y) {
                const RGBQUAD was = Px(*plain, x, y), is = Px(*flat, x, y);
                // Drawn twice: two thirds of two thirds of the ground left.
                for (const auto& [before, after] : {std::pair{was.rgbRed, is.rgbRed}, std::pair{was.rgbBlue, is.rgbBlue}})
                    ASSERT_NEAR(after, before * 4 / 9.0, 2) << x << "," << y << (long_ ? ", in pieces" : "");
            }
    }
    // Round ends close every gap: black.
    const auto round = line(0x00010007, {1, 2});
    EXPECT_EQ(At(*round, 50, 50), kBlack);
    // Exclusive-or twice gives the picture back: the operation meets whole pixels.
    const auto twice = line(0x00010207, {1, 2}, 7);
    EXPECT_TRUE(SamePicture(*twice, *plain));
    // Dashes and gaps of two whole pixels keep their lengths on the wide pen.
    const auto whole = line(0x00010207, {40, 40});
    std::string pattern;
    for (int x = 10; x < 90; ++x) pattern += IsDark(Px(*whole, x, 50)) ? '#' : '.';
    std::string expected;
    while (expected.size() < pattern.size()) expected += "##..";
    EXPECT_EQ(pattern, expected);
}
