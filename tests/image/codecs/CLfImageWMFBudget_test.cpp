// The metafile reader's work allowance and the raster's long paths: drawing pages
// are drawn whole however far they outgrow the allowance they start with, long
// fills and clip paths cover exactly the pixel centres their rule holds, long
// strokes keep every join and dash where their pieces meet, whole-pixel dashes keep
// their lengths, wide dashes are charged for the pixels they cover, dashed and dotted
// pages are drawn to their end, and a flood fill fills the connected area within the
// clip, charged for every run of it.

#include "image/CLfMemoryStream.h"
#include "image/codecs/CLfImageWMF_player.h"
#include "tests/image/CodecTestUtil.h"
#include "tests/image/codecs/CadPageBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using lfwmf::Canvas;
using lfwmf::PointD;
using namespace lftest;

namespace {

const RGBQUAD kWhite{255, 255, 255, 0};

// The picture's pixels: blue, green, red bytes, rows from the top.
struct Raster {
    explicit Raster(Canvas& canvas) : width(int(canvas.Width())), height(int(canvas.Height()))
    {
        bgr.resize(size_t(width) * size_t(height) * 3);
        for (int y = 0; y < height; ++y) canvas.CopyRow(uint32_t(y), &bgr[size_t(y) * size_t(width) * 3]);
    }
    const uint8_t* At(int x, int y) const { return &bgr[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    bool Dark(int x, int y) const
    {
        const uint8_t* p = At(x, y);
        return p[0] + p[1] + p[2] < 3 * 128;
    }
    // The pixels that differ between the square of side 2 r + 1 around (ax, ay) and
    // the one around (bx, by).
    int Differ(int ax, int ay, int bx, int by, int r) const
    {
        int n = 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) n += Dark(ax + dx, ay + dy) != Dark(bx + dx, by + dy);
        return n;
    }
    int width, height;
    std::vector<uint8_t> bgr;
};

lfwmf::Pen WidePen(double width, int cap, int join)
{
    lfwmf::Pen pen;
    pen.width = width;
    pen.cap = cap;
    pen.join = join;
    pen.geometric = true;
    return pen;
}

void Path(Canvas& canvas, const std::vector<PointD>& points)
{
    canvas.NewPath();
    canvas.MoveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i) canvas.LineTo(points[i]);
}

// Winding number of the closed outline around p.
int Winding(const std::vector<PointD>& outline, PointD p)
{
    int n = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const PointD a = outline[i], b = outline[(i + 1) % outline.size()];
        const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        if (a.y <= p.y && b.y > p.y && side > 0)
            ++n;
        else if (a.y > p.y && b.y <= p.y && side < 0)
            --n;
    }
    return n;
}

}  // namespace

TEST(CLfImageWMFBudget, DrawingPagesAreDrawnWholeHoweverFarTheyOutgrowTheirFirstAllowance)
{
    // A page of 150 KB 1600 pixels wide, as either kind, starting from an allowance of a
    // small share of what it draws: its records add what they draw, and its last record,
    // a red square in a corner nothing else touches, is drawn. (The benchmark draws
    // such pages of ten megabytes from the reader's own allowance.)
    CadPage page;
    page.bytes = 150000;
    page.width = 1600;
    page.height = 1131;
    for (const bool emf : {true, false}) {
        const Bytes file = emf ? CadPageEmf(page) : CadPageWmf(page);
        ASSERT_GT(file.size(), 140000u);
        CLfImage img;
        CLfMemoryStream stream(file.data(), int64_t(file.size()));
        lfwmf::Allowance allowance;
        allowance.initial = 1000000;
        ASSERT_TRUE(lfwmf::DecodeMetafile(img, &stream, 0, 0, allowance)) << img.GetLastError();
        ASSERT_EQ(img.GetWidth(), uint32_t(page.width));
        EXPECT_FALSE(allowance.cut) << (emf ? "EMF" : "WMF");
        EXPECT_GT(allowance.drawn, 5 * allowance.initial) << (emf ? "EMF" : "WMF");
        const int x = page.MarkerX() + CadPage::kMarkerSide / 2, y = page.MarkerY() + CadPage::kMarkerSide / 2;
        EXPECT_EQ(Str(Colour(img, x, img.GetHeight() - 1 - y)), Str(Rgb(255, 0, 0))) << (emf ? "EMF" : "WMF");
    }
}

TEST(CLfImageWMFBudget, LongFillsAndClipPathsCoverThePixelCentresTheirRuleHolds)
{
    // An outline of 401 points crossing itself over and over, filled and made a clip
    // by either rule: a pixel is in when its centre is.
    std::vector<PointD> outline;
    for (int i = 0; i < 401; ++i) {
        const double t = i * 2.39996;  // turns by the golden angle: crossings everywhere
        // On the renderer's grid of 1/256 pixel, as it keeps them.
        const auto grid = [](double v) { return std::round(v * 256) / 256; };
        outline.push_back({grid(45.3 + 40.1 * std::cos(t) * (0.4 + (i % 7) / 10.0)), grid(30.7 + 27.3 * std::sin(t))});
    }
    for (const bool winding : {true, false}) {
        for (const bool clip : {false, true}) {
            Canvas canvas(90, 60, kWhite, 1ull << 40);
            Path(canvas, outline);
            canvas.ClosePath();
            lfwmf::Region region;
            if (clip) {
                region = canvas.PathRegion(winding);
            } else {
                lfwmf::Brush black;
                black.colour = RGBQUAD{0, 0, 0, 0};
                canvas.Fill(black, winding, kWhite, kWhite, false);
            }
            const Raster pixels(canvas);
            int wrong = 0, inside = 0;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 90; ++x) {
                    const int n = Winding(outline, {x + 0.5, y + 0.5});
                    const bool in = winding ? n != 0 : n % 2 != 0;
                    inside += in;
                    const bool got = clip ? cairo_region_contains_point(region.get(), x, y) : pixels.Dark(x, y);
                    wrong += got != in;
                }
            EXPECT_GT(inside, 500);
            EXPECT_EQ(wrong, 0) << (winding ? "winding" : "alternate") << (clip ? " clip" : " fill");
        }
    }
}

TEST(CLfImageWMFBudget, LongStrokesKeepEveryJoinWherePiecesMeet)
{
    // Square waves of 450 vertices (several pieces) 8 pixels a step with an 8-pixel
    // pen, plain and dashed, and a zig-zag of a 10-pixel mitred pen: every corner looks
    // like the same corner near the start.
    struct Case {
        const char* name;
        int cap, join;
        std::vector<double> dashes;
        bool zigzag;
    };
    constexpr int kRound = 0, kSquare = 1, kFlat = 2, kBevel = 1, kMiter = 2;
    const Case cases[] = {
        {"flat miter", kFlat, kMiter, {}, false},      {"flat round", kFlat, kRound, {}, false},
        {"flat bevel", kFlat, kBevel, {}, false},      {"square miter", kSquare, kMiter, {}, false},
        {"round bevel", kRound, kBevel, {}, false},    {"flat miter dashed", kFlat, kMiter, {12, 4}, false},
        {"zig-zag flat miter", kFlat, kMiter, {}, true},
    };
    for (const Case& c : cases) {
        std::vector<PointD> points;
        const int count = c.zigzag ? 230 : 450;
        for (int i = 0; i < count; ++i)
            points.push_back(c.zigzag ? PointD{20.0 + 10 * i, i % 2 ? 30.0 : 60.0}
                                      : PointD{20.0 + 8 * ((i + 1) / 2), (i / 2) % 2 ? 48.0 : 40.0});
        const int period = c.zigzag ? 2 : 4;
        Canvas canvas(uint32_t(points.back().x + 40), 90, kWhite, 1ull << 40);
        Path(canvas, points);
        lfwmf::Pen pen = WidePen(c.zigzag ? 10 : 8, c.cap, c.join);
        if (!c.dashes.empty()) {
            pen.style = 7;
            pen.dashes = c.dashes;
        }
        canvas.Stroke(pen, lfwmf::Identity());
        const Raster pixels(canvas);
        int worst = 0, where = 0;
        // Corners away from both ends, against the first such corners.
        for (int i = 4; i + 6 < count; ++i) {
            const int ref = 4 + i % period;
            const int d = pixels.Differ(int(points[size_t(i)].x), int(points[size_t(i)].y), int(points[size_t(ref)].x),
                                        int(points[size_t(ref)].y), c.zigzag ? 25 : 7);
            if (d > worst)
                worst = d, where = i;
        }
        EXPECT_EQ(worst, 0) << c.name << ": the corner at vertex " << where;
    }
}

TEST(CLfImageWMFBudget, WholePixelDashesKeepTheirLengthsAtAnyPenWidth)
{
    // A flat-capped line along a row: the dashes and gaps drawn are the pattern's.
    struct Case {
        double width, on, off;
    };
    for (const Case& c : {Case{10, 10, 5}, Case{6, 6, 3}, Case{2, 2, 1}, Case{40, 4, 4}}) {
        Canvas canvas(420, 80, kWhite, 1ull << 40);
        Path(canvas, {{20, 40}, {400, 40}});
        lfwmf::Pen pen = WidePen(c.width, 2, 2);
        pen.style = 7;
        pen.dashes = {c.on, c.off};
        canvas.Stroke(pen, lfwmf::Identity());
        const Raster pixels(canvas);
        // The runs of the row through the line's middle.
        std::vector<int> runs;
        bool dark = true;
        int run = 0;
        for (int x = 20; x < 400; ++x) {
            if (pixels.Dark(x, 40) != dark) {
                runs.push_back(run);
                dark = !dark;
                run = 0;
            }
            ++run;
        }
        ASSERT_GT(runs.size(), 10u) << c.width;
        for (size_t i = 0; i < 10; ++i)
            EXPECT_EQ(runs[i], int(i % 2 ? c.off : c.on)) << "pen " << c.width << ", run " << i;
    }
}

TEST(CLfImageWMFBudget, WideDashesAreChargedForThePixelsTheyCover)
{
    // A line of 1,000 pixels, as one segment (smoothed) and as 400 (in pieces,
    // unsmoothed), dashed and solid with the same pen: the dashes cost beyond the solid
    // line at least the pixels each covers, its ends included (round and square ends
    // reach half the pen past each end of a dash; flat ends do not). A pattern of four
    // lengths holds two dashes; one of three takes turns, each length a dash one time
    // and a gap the next.
    struct Case {
        double width;
        std::vector<double> dashes;
        int cap;
    };
    constexpr int kRound = 0, kSquare = 1, kFlat = 2;
    const Case cases[] = {{40, {30, 20}, kRound},         {12, {6, 4}, kRound},  {40, {60, 60}, kSquare},
                          {40, {30, 20}, kFlat},          {4, {6, 4}, kRound},   {100, {300, 200}, kRound},
                          {40, {30, 20, 10, 20}, kRound}, {20, {25, 15, 10}, kFlat}};
    constexpr double kLength = 1000;
    for (const Case& c : cases) {
        double period = 0, on = 0;
        for (size_t i = 0; i < c.dashes.size(); ++i) {
            period += c.dashes[i];
            on += i % 2 ? 0 : c.dashes[i];
        }
        const double perPeriod = double(c.dashes.size()) / 2;
        const double dashLength = (c.dashes.size() % 2 ? period / 2 : on) / perPeriod;
        const double dashes = kLength / period * perPeriod;
        const double covered = (dashLength + (c.cap == kFlat ? 0 : c.width)) * c.width;
        std::string name = "pen " + std::to_string(int(c.width)) + ", ends " + std::to_string(c.cap) + ", dashes";
        for (double d : c.dashes) name += " " + std::to_string(int(d));
        for (const int segments : {1, 400}) {
            const auto charged = [&](bool dashed) {
                Canvas canvas(1100, 240, kWhite, 1ull << 40);
                canvas.NewPath();
                canvas.MoveTo({50, 120});
                for (int i = 1; i <= segments; ++i) canvas.LineTo({50 + kLength * i / segments, 120});
                lfwmf::Pen pen = WidePen(c.width, c.cap, 0);
                if (dashed) {
                    pen.style = 7;
                    pen.dashes = c.dashes;
                }
                const uint64_t before = canvas.WorkDrawn();
                canvas.Stroke(pen, lfwmf::Identity());
                EXPECT_TRUE(canvas.WithinBudget());
                return double(canvas.WorkDrawn() - before);
            };
            EXPECT_GE(charged(true) - charged(false), dashes * covered) << name << ", " << segments << " segments";
        }
    }
}

TEST(CLfImageWMFBudget, RoundEndedDashesThatMeetKeepTheirPlaces)
{
    // A 40-pixel pen with round ends along a line of 1,000 pixels, as one segment
    // (smoothed) and as 400 (in pieces, each going on at its place in the pattern),
    // dashed so that the ends reach across the gaps: 18 pixels off the line's axis each
    // dash's middle is inked, each gap's middle not (the two ends leave a notch there,
    // 17.3 pixels deep), dash after dash, whichever of them a pattern of three lengths
    // makes a dash.
    struct Case {
        std::vector<double> dashes;
        std::vector<double> dashAt, gapAt;  // middles within one period
        double period;
    };
    const Case cases[] = {{{30, 20}, {15}, {40}, 50},
                          {{30, 20, 10, 20}, {15, 55}, {40, 70}, 80},
                          {{30, 20, 20}, {15, 60, 110}, {40, 85, 130}, 140}};
    constexpr double kLeft = 50, kLength = 1000, kAxis = 120;
    for (const Case& c : cases) {
        for (const int segments : {1, 400}) {
            Canvas canvas(1100, 240, kWhite, 1ull << 40);
            canvas.NewPath();
            canvas.MoveTo({kLeft, kAxis});
            for (int i = 1; i <= segments; ++i) canvas.LineTo({kLeft + kLength * i / segments, kAxis});
            lfwmf::Pen pen = WidePen(40, 0, 0);
            pen.style = 7;
            pen.dashes = c.dashes;
            canvas.Stroke(pen, lfwmf::Identity());
            const Raster r(canvas);
            int checked = 0;
            for (double start = kLeft; start + c.period <= kLeft + kLength; start += c.period) {
                for (const double at : c.dashAt)
                    for (const int dy : {-19, 18}) {
                        EXPECT_TRUE(r.Dark(int(start + at), int(kAxis) + dy))
                            << c.dashes.size() << " lengths, " << segments << " segments, dash at " << start + at;
                        ++checked;
                    }
                for (const double at : c.gapAt)
                    for (const int dy : {-19, 18})
                        EXPECT_FALSE(r.Dark(int(start + at), int(kAxis) + dy))
                            << c.dashes.size() << " lengths, " << segments << " segments, gap at " << start + at;
            }
            EXPECT_GT(checked, 20);
        }
    }
}

namespace {

// A page of dashed or dotted lines beside its solid twin, from the reader's own
// allowance: each is drawn to its end (the red square of its last records is there)
// with its ink laid, at least inkShare of its twin's dark pixels, not skipped.
void ExpectDrawnWhole(const char* name, const Bytes& dashed, const Bytes& twin, double inkShare)
{
    constexpr int kSide = 4000;
    uint64_t ink[2] = {};
    for (int k = 0; k < 2; ++k) {
        const Bytes& file = k ? twin : dashed;
        CLfImage img;
        CLfMemoryStream stream(file.data(), int64_t(file.size()));
        lfwmf::Allowance allowance;
        ASSERT_TRUE(lfwmf::DecodeMetafile(img, &stream, 0, 0, allowance)) << name << ": " << img.GetLastError();
        ASSERT_EQ(img.GetWidth(), uint32_t(kSide));
        EXPECT_FALSE(allowance.cut) << name << (k ? ", solid" : "");
        EXPECT_FALSE(img.info.drawingCut) << name << (k ? ", solid" : "");
        EXPECT_EQ(Str(Colour(img, 20, kSide - 1 - 20)), Str(Rgb(255, 0, 0))) << name << (k ? ", solid" : "");
        // Every other pixel of every other row.
        for (int y = 0; y < kSide; y += 2) {
            const uint8_t* row = img.GetBits(uint32_t(y));
            for (int x = 0; x < kSide; x += 2) ink[k] += row[3 * x] + row[3 * x + 1] + row[3 * x + 2] < 384;
        }
    }
    EXPECT_GE(double(ink[0]), inkShare * double(ink[1])) << name << ": " << ink[0] << " of " << ink[1];
}

}  // namespace

TEST(CLfImageWMFBudget, DashedPolylinesAreDrawnToTheirLastRecord)
{
    const std::vector<int> solid;
    ExpectDrawnWhole("a polyline, 12-pixel pen dashed 6/4", ScatteredPolylinesEmf(4000, 1, 200, 12, {6, 4}, true),
                     ScatteredPolylinesEmf(4000, 1, 200, 12, solid, true), 0.5);
    ExpectDrawnWhole("2,000 roads, 4-pixel pen dashed 12/6", RoadMapEmf(4000, 2000, 25, 4, {12, 6}, true),
                     RoadMapEmf(4000, 2000, 25, 4, solid, true), 0.5);
}

TEST(CLfImageWMFBudget, DottedAndDashedLinePagesAreDrawnToTheirLastRecord)
{
    // Plain pens of the stock styles, each line a record of its own.
    ExpectDrawnWhole("3,000 dotted lines 3 pixels wide", StyledLinesEmf(4000, 3000, 300, 2, 3, true),
                     StyledLinesEmf(4000, 3000, 300, 0, 3, true), 0.4);
    ExpectDrawnWhole("10,000 dashed lines 3 pixels wide", StyledLinesEmf(4000, 10000, 300, 1, 3, true),
                     StyledLinesEmf(4000, 10000, 300, 0, 3, true), 0.5);
}

TEST(CLfImageWMFBudget, AWideDashedPageBeyondTheAllowanceDrawsItsFirstStrokesAndIsCut)
{
    // 40 polylines of 200 points over the whole picture with a 40-pixel pen dashed 30/20
    // take many times the allowance, as their solid twin does: the first of them are
    // drawn (a polyline lays over a million pixels of ink), not refused for what the
    // rest would cost, and the cut is recorded on the picture.
    const Bytes file = ScatteredPolylinesEmf(4000, 40, 200, 40, {30, 20}, true);
    CLfImage img;
    CLfMemoryStream stream(file.data(), int64_t(file.size()));
    lfwmf::Allowance allowance;
    ASSERT_TRUE(lfwmf::DecodeMetafile(img, &stream, 0, 0, allowance)) << img.GetLastError();
    EXPECT_TRUE(allowance.cut);
    EXPECT_TRUE(img.info.drawingCut);
    uint64_t ink = 0;
    for (int y = 0; y < 4000; ++y) {
        const uint8_t* row = img.GetBits(uint32_t(y));
        for (int x = 0; x < 4000; ++x) ink += row[3 * x] + row[3 * x + 1] + row[3 * x + 2] < 384;
    }
    EXPECT_GT(ink, 1000000u);
}

TEST(CLfImageWMFBudget, FloodFillFillsTheConnectedAreaWithinTheClip)
{
    // White teeth joined by the top row (odd columns black below it) left of a black
    // wall, white beyond the wall; filled red from the top-left corner within the clip
    // of the top 30 rows: the teeth's pixels in the clip, nothing else.
    Canvas canvas(64, 40, kWhite, 1ull << 40);
    canvas.NewPath();
    for (int x = 1; x < 48; x += 2) {
        canvas.MoveTo({double(x), 1});
        canvas.LineTo({x + 1.0, 1});
        canvas.LineTo({x + 1.0, 40});
        canvas.LineTo({double(x), 40});
        canvas.ClosePath();
    }
    canvas.MoveTo({48, 0});
    canvas.LineTo({49, 0});
    canvas.LineTo({49, 40});
    canvas.LineTo({48, 40});
    canvas.ClosePath();
    lfwmf::Brush black, red;
    black.colour = RGBQUAD{0, 0, 0, 0};
    red.colour = RGBQUAD{0, 0, 255, 0};
    canvas.Fill(black, true, kWhite, kWhite, false);
    canvas.NewPath();
    const cairo_rectangle_int_t top{0, 0, 64, 30};
    lfwmf::Region clip(cairo_region_create_rectangle(&top));
    canvas.SetClip(clip.get());
    canvas.FloodFill(0, 0, kWhite, true, red, kWhite, kWhite, false);
    const Raster pixels(canvas);
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool black = (x < 48 && x % 2 == 1 && y >= 1) || x == 48;
            const bool filled = !black && x < 48 && y < 30;
            const uint8_t* p = pixels.At(x, y);
            const std::string want = black ? "0,0,0" : filled ? "0,0,255" : "255,255,255";
            wrong += want != std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
        }
    EXPECT_EQ(wrong, 0);
}

namespace {

// A comb on a side x side canvas: black teeth stripe pixels wide and as far apart from
// the second row down (none for stripe 0), the white between them joined by the top
// row; flood-filled red from the top-left corner. Gives the work the drawing and the
// fill were charged and the runs of red the fill left.
struct CombFill {
    uint64_t drawing = 0, fill = 0, runs = 0;
    bool anyRed = false;
};
CombFill FillComb(int side, int stripe, uint64_t budget)
{
    Canvas canvas(static_cast<uint32_t>(side), static_cast<uint32_t>(side), kWhite, budget);
    lfwmf::Brush black, red;
    black.colour = RGBQUAD{0, 0, 0, 0};
    red.colour = RGBQUAD{0, 0, 255, 0};
    canvas.NewPath();
    for (int x = stripe; stripe > 0 && x < side; x += 2 * stripe) {
        canvas.MoveTo({double(x), 1});
        canvas.LineTo({double(x + stripe), 1});
        canvas.LineTo({double(x + stripe), double(side)});
        canvas.LineTo({double(x), double(side)});
        canvas.ClosePath();
    }
    canvas.Fill(black, true, kWhite, kWhite, false);
    canvas.NewPath();
    CombFill result;
    result.drawing = budget - canvas.WorkLeft();
    canvas.FloodFill(0, 0, kWhite, true, red, kWhite, kWhite, false);
    result.fill = budget - result.drawing - canvas.WorkLeft();
    const Raster pixels(canvas);
    const auto isRed = [&](int x, int y) { return pixels.At(x, y)[2] == 255 && pixels.At(x, y)[0] == 0; };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            result.anyRed = result.anyRed || isRed(x, y);
            result.runs += isRed(x, y) && (x == 0 || !isRed(x - 1, y));
        }
    return result;
}

}  // namespace

TEST(CLfImageWMFBudget, FloodFillsAreChargedForEveryRunTheyFind)
{
    // The same box filled as one area, as teeth of eight pixels and as teeth of one: each
    // run found costs the same work beyond what reading the box costs, so a comb of
    // one-pixel teeth costs several times a plain fill.
    const uint64_t kPlenty = uint64_t(1) << 40;
    const CombFill plain = FillComb(256, 0, kPlenty), wide = FillComb(256, 8, kPlenty),
                   fine = FillComb(256, 1, kPlenty);
    ASSERT_TRUE(plain.anyRed && wide.anyRed && fine.anyRed);
    ASSERT_EQ(plain.runs, 256u);
    ASSERT_GT(fine.runs, 100 * plain.runs);
    EXPECT_GT(fine.fill, 2 * plain.fill);
    const double perRunWide = double(wide.fill - plain.fill) / double(wide.runs - plain.runs);
    const double perRunFine = double(fine.fill - plain.fill) / double(fine.runs - plain.runs);
    EXPECT_GE(perRunFine, 1.0);
    EXPECT_NEAR(perRunWide, perRunFine, perRunFine / 10);
}

TEST(CLfImageWMFBudget, AFloodFillWhoseRunsOutrunTheBudgetStopsAndPaintsNothing)
{
    // Enough budget to draw the comb and to begin its fill, half what the fill costs:
    // the fill stops while it searches, paints nothing and nothing more is drawn.
    const CombFill whole = FillComb(256, 1, uint64_t(1) << 40);
    const uint64_t budget = whole.drawing + whole.fill / 2;
    const CombFill cut = FillComb(256, 1, budget);
    EXPECT_EQ(cut.drawing, whole.drawing);
    EXPECT_EQ(cut.fill, budget - whole.drawing);
    EXPECT_FALSE(cut.anyRed);
}

TEST(CLfImageWMFBudget, WhatAFileMaySpendGrowsWithWhatItDrawsNotWithItsBytes)
{
    // Starting from a small allowance: 40 flood fills over a 200 x 200 comb of one-pixel
    // stripes outrun it, and the square drawn after them is cut; two megabytes of
    // records that draw nothing (comments, background colours, positions, one
    // background colour record of two megabytes), which would buy a hundred times the
    // allowance if bytes bought work, or that draw one pixel each buy the same file
    // nothing more, while 200 KB of polylines, which draw for their bytes, buy it the
    // fills. A few fills leave room for the square.
    constexpr uint64_t kInitial = 2000000;
    struct Case {
        int fills;
        size_t padTo;
        CombPadding padding;
        bool squareDrawn;
    };
    const Case cases[] = {
        {4, 0, CombPadding::Comments, true},
        {4, 2000000, CombPadding::Comments, true},
        {4, 2000000, CombPadding::BackColours, true},
        {40, 0, CombPadding::Comments, false},
        {40, 2000000, CombPadding::Comments, false},
        {40, 2000000, CombPadding::BackColours, false},
        {40, 2000000, CombPadding::Moves, false},
        {40, 2000000, CombPadding::OneBackColour, false},
        {40, 2000000, CombPadding::Pixels, false},
        {40, 200000, CombPadding::Lines, true},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.fills) + " fills, padded to " + std::to_string(c.padTo) +
                                 " bytes by kind " + std::to_string(int(c.padding));
        const Bytes file = CombFillsEmf(200, 1, c.fills, true, c.padTo, c.padding);
        ASSERT_GE(file.size() + 4096, c.padTo);
        CLfImage img;
        CLfMemoryStream stream(file.data(), int64_t(file.size()));
        lfwmf::Allowance allowance;
        allowance.initial = kInitial;
        ASSERT_TRUE(lfwmf::DecodeMetafile(img, &stream, 0, 0, allowance)) << img.GetLastError();
        ASSERT_EQ(img.GetWidth(), 200u);
        EXPECT_EQ(allowance.cut, !c.squareDrawn) << name;
        EXPECT_EQ(Str(Colour(img, 25, img.GetHeight() - 1 - 125)) == Str(Rgb(0, 0, 255)), c.squareDrawn)
            << name << ": " << Str(Colour(img, 25, img.GetHeight() - 1 - 125));
        // A file cut bought no more than a trifle beyond what it started with; the lines'
        // file spent several times that.
        if (!c.squareDrawn) {
            EXPECT_LT(allowance.drawn, kInitial + kInitial / 10) << name;
        } else if (c.padding == CombPadding::Lines) {
            EXPECT_GT(allowance.drawn, 2 * kInitial) << name;
        }
    }
}

namespace {

// The drawing work a metafile was charged, from an allowance nothing reaches.
uint64_t WorkDrawn(const Bytes& file)
{
    CLfImage img;
    CLfMemoryStream stream(file.data(), int64_t(file.size()));
    lfwmf::Allowance allowance;
    allowance.initial = uint64_t(1) << 50;
    EXPECT_TRUE(lfwmf::DecodeMetafile(img, &stream, 0, 0, allowance)) << img.GetLastError();
    return allowance.drawn;
}

// What one record of a file of them costs: the file of two against the file of one.
template <class Make>
uint64_t EachCosts(Make make)
{
    return WorkDrawn(make(2)) - WorkDrawn(make(1));
}

}  // namespace

TEST(CLfImageWMFBudget, RasterOperationsAreChargedForEveryLayerOverThePixelsTheyTouch)
{
    // Blits over the whole of a 100 x 100 picture: each pixel is met once by the
    // operation, and once more in every layer drawn for it besides: the tile of a
    // pattern brush read (EMF blits and WMF pattern blits alike), a one-pixel bitmap
    // stretched over it. Clipped to a quarter of the picture, a blit is charged a quarter.
    constexpr int kSide = 100;
    constexpr uint64_t kPixels = kSide * kSide;
    const uint64_t solid = EachCosts([](int n) { return PatternBlitsEmf(kSide, n, 0); });
    const uint64_t tiled = EachCosts([](int n) { return PatternBlitsEmf(kSide, n, 8); });
    const uint64_t solidWmf = EachCosts([](int n) { return PatternBlitsWmf(kSide, n, 0); });
    const uint64_t tiledWmf = EachCosts([](int n) { return PatternBlitsWmf(kSide, n, 8); });
    const uint64_t stretched = EachCosts([](int n) { return StretchedPixelsEmf(kSide, n); });
    const uint64_t quarter = EachCosts([](int n) { return PatternBlitsEmf(kSide, n, 8, 0x005A0049, kSide / 4); });
    EXPECT_GE(solid, kPixels);
    EXPECT_GE(tiled, solid + kPixels);
    EXPECT_GE(tiledWmf, solidWmf + kPixels);
    EXPECT_EQ(solidWmf, solid);
    EXPECT_EQ(tiledWmf, tiled);
    EXPECT_GE(stretched, solid + kPixels);
    EXPECT_NEAR(double(quarter), double(tiled) / 4, double(tiled) / 100);
}

TEST(CLfImageWMFBudget, FillsInOtherRasterOperationsAreChargedForTheLayersTheyDraw)
{
    // Rectangles filling the whole of a 100 x 100 picture (without a pen), as rectangles
    // and as polygons of 400 corners, in copy mode and in exclusive-or: exclusive-or
    // meets every pixel of the box once more than copy does, and a rectangle's outline,
    // drawn into a layer first, is charged for drawing and copying out that layer too.
    constexpr int kSide = 100;
    constexpr uint64_t kPixels = kSide * kSide;
    Bytes corners = Ints({0, 0, kSide, kSide, 400});
    for (int i = 0; i < 400; ++i) {
        const int edge = i / 100, at = i % 100;
        Put16(corners, edge == 0 ? at : edge == 1 ? kSide : edge == 2 ? kSide - at : 0);
        Put16(corners, edge == 0 ? 0 : edge == 1 ? at : edge == 2 ? kSide : kSide - at);
    }
    const auto fills = [&](int n, int rop2, bool polygon) {
        std::vector<EmfRecord> records = {{39, Ints({1, 0, 0x00FF00, 0})}, {37, Ints({1})},
                                          {37, Ints({int64_t(0x80000008)})}, {20, Ints({rop2})}};
        for (int i = 0; i < n; ++i)
            records.push_back(polygon ? EmfRecord{86, corners} : EmfRecord{43, Ints({0, 0, kSide, kSide})});
        return Emf(0, 0, kSide, kSide, records);
    };
    constexpr int kCopy = 13, kXor = 7;
    const uint64_t copy = EachCosts([&](int n) { return fills(n, kCopy, false); });
    const uint64_t exclusive = EachCosts([&](int n) { return fills(n, kXor, false); });
    const uint64_t copyRows = EachCosts([&](int n) { return fills(n, kCopy, true); });
    const uint64_t exclusiveRows = EachCosts([&](int n) { return fills(n, kXor, true); });
    EXPECT_GE(copy, kPixels);
    EXPECT_GE(exclusive, copy + 5 * kPixels);
    EXPECT_GE(exclusiveRows, copyRows + 3 * kPixels);
}

TEST(CLfImageWMFBudget, ShadedTrianglesAreChargedForShadingAndPaintingTheirBox)
{
    // Two shaded triangles filling a 100 x 100 picture: each pixel of each triangle's
    // box has its colour worked out, then is painted.
    const auto triangles = [](int n) {
        const std::vector<EmfRecord> records(
            size_t(n), GradientFill({{0, 0, 0xFF00, 0, 0}, {100, 0, 0, 0xFF00, 0}, {100, 100, 0, 0, 0xFF00},
                                     {0, 100, 0xFF00, 0xFF00, 0}},
                                    {{0, 1, 2}, {0, 2, 3}}, 2));
        return Emf(0, 0, 100, 100, records);
    };
    EXPECT_GE(EachCosts(triangles), 2 * 2 * 100 * 100u);
}

TEST(CLfImageWMFBudget, FloodFillsWithTiledBrushesAreChargedForTheTileOverWhatTheyPaint)
{
    // The fill of a 200 x 200 comb by a brush of 16 x 16 tiles reads the tile over the
    // box it paints, the whole picture: it costs that much more than the fill by a brush
    // of one colour.
    const uint64_t solid = EachCosts([](int n) { return CombFillsEmf(200, 1, n); });
    const uint64_t tiled = EachCosts([](int n) { return CombFillsEmf(200, 1, n, false, 0, CombPadding::Comments, 16); });
    EXPECT_GE(tiled, solid + 200 * 200);
}

TEST(CLfImageWMFBudget, ClipsOfTooManyRectanglesCutTheDrawingBeforeTheirMemoryIsTaken)
{
    // Slanted one-pixel stripes two pixels apart over side x side pixels, as one path:
    // their clip region holds side / 2 rectangles a row.
    const auto stripes = [](Canvas& canvas, int side) {
        canvas.NewPath();
        for (int x = -side; x < side; x += 2) {
            canvas.MoveTo({double(x), 0});
            canvas.LineTo({double(x + 1), 0});
            canvas.LineTo({double(x + 1 + side), double(side)});
            canvas.LineTo({double(x + side), double(side)});
            canvas.ClosePath();
        }
    };
    lfwmf::Brush black;
    black.colour = RGBQUAD{0, 0, 0, 0};
    const auto fillAll = [&black](Canvas& canvas) {
        canvas.NewPath();
        canvas.MoveTo({0, 0});
        canvas.LineTo({double(canvas.Width()), 0});
        canvas.LineTo({double(canvas.Width()), double(canvas.Height())});
        canvas.LineTo({0, double(canvas.Height())});
        canvas.ClosePath();
        canvas.Fill(black, true, kWhite, kWhite, false);
    };
    {
        // 200 x 200: 20,000 rectangles, made and put in force within the budget.
        Canvas canvas(200, 200, kWhite, 1ull << 40);
        stripes(canvas, 200);
        const lfwmf::Region region = canvas.PathRegion(true);
        EXPECT_EQ(cairo_region_num_rectangles(region.get()), 100 * 200);
        canvas.SetClip(region.get());
        fillAll(canvas);
        EXPECT_TRUE(canvas.WithinBudget());
        const Raster pixels(canvas);
        EXPECT_TRUE(pixels.Dark(100, 100) != pixels.Dark(101, 100)) << "the stripes clip the fill";
    }
    for (const uint64_t budget : {uint64_t(500000), uint64_t(2000000)}) {
        // The same with a budget that pays for making the region (50 a rectangle) but
        // not for putting it in force, or not even for making it: the drawing is cut
        // and the fill after it leaves the picture as it was.
        Canvas canvas(200, 200, kWhite, budget + 1);
        stripes(canvas, 200);
        const lfwmf::Region region = canvas.PathRegion(true);
        canvas.SetClip(region.get());
        fillAll(canvas);
        EXPECT_FALSE(canvas.WithinBudget()) << budget;
        const Raster pixels(canvas);
        EXPECT_FALSE(pixels.Dark(100, 100) || pixels.Dark(101, 100)) << budget;
    }
    {
        // 3000 x 3000: 4.5 million rectangles, past what a clip may hold whatever the
        // budget: none is made.
        Canvas canvas(3000, 3000, kWhite, 1ull << 50);
        stripes(canvas, 3000);
        const lfwmf::Region region = canvas.PathRegion(true);
        EXPECT_TRUE(!region || cairo_region_num_rectangles(region.get()) == 0);
        EXPECT_FALSE(canvas.WithinBudget());
    }
}
