// Metafiles whose work grows with the file (drawing pages of 1 to 10 MB, which are
// drawn whole) beside single records whose work could grow faster: self-crossing
// fills and clip paths of many points, and flood fills over striped pictures.
#include "bench/MetafileDecodeBench.h"
#include "image/CLfImage.h"
#include "image/codecs/CLfImageWMF_priv.h"
#include "tests/image/codecs/CadPageBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

using namespace lftest;

namespace {

// A drawing page of range(0) MB, EMF (range(1) 1) or WMF (0), range(2) pixels wide.
void BM_CadPage(benchmark::State& state)
{
    CadPage page;
    page.bytes = size_t(state.range(0)) * 1000000;
    page.width = int(state.range(2));
    page.height = page.width * 707 / 1000;
    DecodeEach(state, state.range(1) ? CadPageEmf(page) : CadPageWmf(page));
}

// The points of a zig-zag over a w x h box that crosses itself at every pass.
Bytes ZigZag(int count, int w, int h)
{
    Bytes points = Ints({0, 0, 0, 0, count});
    for (int i = 0; i < count; ++i) {
        Put16(points, (i * 3) % w);
        Put16(points, i % 2 ? h - 1 : 0);
    }
    return points;
}

// One Polygon16 of range(0) points, brush only, over 200 x 100 pixels.
void BM_ZigZagPolygon(benchmark::State& state)
{
    DecodeEach(state, Emf(0, 0, 200, 100,
                          {{39, Ints({1, 0, 0x00FF00, 0})}, {37, Ints({1})}, {37, Ints({int64_t(0x80000008)})},
                           {86, ZigZag(int(state.range(0)), 200, 100)}}));
}

// The zig-zag of 200,000 points as a path, filled and stroked, over 200 x 100 pixels.
void BM_ZigZagStrokeAndFillPath(benchmark::State& state)
{
    DecodeEach(state, Emf(0, 0, 200, 100,
                          {{39, Ints({1, 0, 0x00FF00, 0})}, {37, Ints({1})}, {59, {}},
                           {87, ZigZag(200000, 200, 100)}, {60, {}}, {63, Ints({0, 0, 0, 0})}}));
}

// 78 WMF polygons of 32,000 points (9.75 MB) zig-zagging over 4000 x 4000 pixels.
void BM_WmfZigZagPolygons(benchmark::State& state)
{
    std::vector<WmfRecord> records = {{0x02FC, {0, 0xFF00, 0x0000, 0}}, {0x012D, {0}}};
    for (int n = 0; n < 78; ++n) {
        std::vector<int> words = {32000};
        for (int i = 0; i < 32000; ++i) {
            words.push_back((i * 7 + n) % 4000);
            words.push_back(i % 2 ? 3999 : 0);
        }
        records.push_back({0x0324, words});
    }
    DecodeEach(state, PlaceableWmf(0, 0, 4000, 4000, 96, records));
}

// 30 clip paths of 20,000 points zig-zagging over 4000 x 4000 pixels, each made the
// clip of a filled rectangle.
void BM_EmfZigZagClipPaths(benchmark::State& state)
{
    std::vector<EmfRecord> records = {{39, Ints({1, 0, 0x00FF00, 0})}, {37, Ints({1})}};
    for (int n = 0; n < 30; ++n) {
        records.push_back({59, {}});
        records.push_back({86, ZigZag(20000, 4000, 4000)});
        records.push_back({60, {}});
        records.push_back({67, Ints({5})});
        records.push_back({43, Ints({0, 0, 4000, 4000})});
    }
    DecodeEach(state, Emf(0, 0, 4000, 4000, records));
}

// A clip path of 4,000 slanted one-pixel stripes (one EMR_POLYPOLYGON16, 80 KB) over
// side x side pixels, made the clip of a filled rectangle range(1) times: side / 2
// rectangles a row.
void BM_EmfSlantedStripeClip(benchmark::State& state)
{
    const int side = int(state.range(0));
    Bytes polygons = Ints({0, 0, side, side, side, 4 * side});
    for (int x = -side; x < side; x += 2)
        polygons = polygons + Ints({4});
    for (int x = -side; x < side; x += 2) {
        for (const auto& [px, py] : {std::pair{x, 0}, {x + 1, 0}, {x + 1 + side, side}, {x + side, side}}) {
            Put16(polygons, px);
            Put16(polygons, py);
        }
    }
    std::vector<EmfRecord> records = {{39, Ints({1, 0, 0x0000FF, 0})}, {37, Ints({1})}, {19, Ints({2})}};
    for (int n = 0; n < state.range(1); ++n) {
        records.push_back({59, {}});
        records.push_back({91, polygons});
        records.push_back({60, {}});
        records.push_back({67, Ints({5})});
        records.push_back({43, Ints({0, 0, side, side})});
    }
    DecodeEach(state, Emf(0, 0, side, side, records));
}

// A 4000 x 4000 picture of one-pixel stripes joined by a line every eighth row (a
// pattern brush), flood-filled from a corner: millions of spans.
void BM_EmfFloodFillStripes(benchmark::State& state)
{
    const Bytes tile = Dib1(8, 8, [](int x, int y) { return y == 0 || x % 2 == 0; });
    Bytes brush = Ints({1, 0, 0, 0, 0, 0});  // slot, usage, offBmi, cbBmi, offBits, cbBits
    const Bytes patternBrush = EmfWithDib(94, brush, 8, tile).params;
    DecodeEach(state, Emf(0, 0, 4000, 4000,
                          {{94, patternBrush}, {37, Ints({1})}, {37, Ints({int64_t(0x80000008)})},
                           {43, Ints({0, 0, 4001, 4001})}, {39, Ints({2, 0, 0x0000FF, 0})}, {37, Ints({2})},
                           {53, Ints({0, 0, 0xFFFFFF, 1})}}));
}

// range(2) surface flood fills over a 4000 x 4000 comb: stripes range(0) pixels wide
// and as far apart (a pattern brush), joined by their top rows; the fills turn it red
// and white again in turn, each finding every stripe's run of every row. range(1): the
// file padded to that many megabytes (0: not padded) with records that draw nothing,
// range(3) of CombPadding (comments, background colours, moves, one background colour
// record), which buy it no more work than the comb alone (goal: within 1.5x of it).
void BM_EmfFloodFillComb(benchmark::State& state)
{
    DecodeEach(state, CombFillsEmf(4000, int(state.range(0)), int(state.range(2)), false,
                                   size_t(state.range(1)) * 1000000, CombPadding(state.range(3))));
}

// range(0) pattern blits (EMR_BITBLT with PATINVERT and no source) of a solid brush,
// each over the whole of a 4000 x 4000 picture: 55 KB of records that each touch 16
// million pixels (goal: within 6x a 1 MB drawing page).
void BM_EmfPatternBlits(benchmark::State& state)
{
    std::vector<EmfRecord> records = {{39, Ints({1, 0, 0x00FF00, 0})}, {37, Ints({1})}};
    const Bytes blit = Ints({0, 0, 4000, 4000, 0, 0, 4000, 4000, 0x005A0049, 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0,
                             0, 0, 0, 0, 0, 0, 0});
    for (int n = 0; n < state.range(0); ++n) records.push_back({76, blit});
    DecodeEach(state, Emf(0, 0, 4000, 4000, records));
}

// Records each of which paints the whole 4000 x 4000 picture, 400 of them, beside the
// 1 MB drawing page (goal: each within 6x of it): range(0) 0, pattern-inverting EMF blits
// of a 64 x 64 DIB pattern brush (55 KB); 1, the same as WMF pattern blits; 2, stretch
// blits of a one-pixel bitmap; 3, rectangles filled in exclusive-or; 4, the same as
// polygons of 400 corners (filled by rows); 5, pairs of shaded triangles.
void BM_EmfWholePicturePainting(benchmark::State& state)
{
    constexpr int kSide = 4000, kCount = 400;
    std::vector<EmfRecord> records = {{39, Ints({1, 0, 0x00FF00, 0})}, {37, Ints({1})},
                                      {37, Ints({int64_t(0x80000008)})}, {20, Ints({7})}};
    switch (state.range(0)) {
    case 0: DecodeEach(state, PatternBlitsEmf(kSide, kCount, 64)); return;
    case 1: DecodeEach(state, PatternBlitsWmf(kSide, kCount, 64)); return;
    case 2: DecodeEach(state, StretchedPixelsEmf(kSide, kCount)); return;
    case 3: records.insert(records.end(), kCount, {43, Ints({0, 0, kSide, kSide})}); break;
    case 4: {
        Bytes corners = Ints({0, 0, kSide, kSide, 400});
        for (int i = 0; i < 400; ++i) {
            const int edge = i / 100, at = i % 100 * kSide / 100;
            Put16(corners, edge == 0 ? at : edge == 1 ? kSide : edge == 2 ? kSide - at : 0);
            Put16(corners, edge == 0 ? 0 : edge == 1 ? at : edge == 2 ? kSide : kSide - at);
        }
        records.insert(records.end(), kCount, {86, corners});
        break;
    }
    default:
        records.insert(records.end(), kCount,
                       GradientFill({{0, 0, 0xFF00, 0, 0}, {kSide, 0, 0, 0xFF00, 0}, {kSide, kSide, 0, 0, 0xFF00},
                                     {0, kSide, 0xFF00, 0xFF00, 0}},
                                    {{0, 1, 2}, {0, 2, 3}}, 2));
        break;
    }
    DecodeEach(state, Emf(0, 0, kSide, kSide, records));
}

// 400 flood fills over the 4000 x 4000 comb of one-pixel stripes with pattern brushes
// of 64 x 64 tiles (goal: within 6x of the 1 MB drawing page).
void BM_EmfPatternFloodFillComb(benchmark::State& state)
{
    DecodeEach(state, CombFillsEmf(4000, 1, 400, false, 0, CombPadding::Comments, 64));
}

// range(1) polylines of 200 points scattered over 4000 x 4000 pixels (40: 33 KB), with
// a geometric pen of round ends range(0): 0 40 pixels wide dashed 30/20, 1 the same
// solid, 2 one pixel wide dashed 30/20, 3 12 pixels wide dashed 6/4 (goal: each within
// 6x of the 1 MB drawing page).
void BM_EmfDashedPolylines(benchmark::State& state)
{
    const int kind = int(state.range(0));
    DecodeEach(state, ScatteredPolylinesEmf(4000, int(state.range(1)), 200, kind == 2 ? 1 : kind == 3 ? 12 : 40,
                                            kind == 1   ? std::vector<int>{}
                                            : kind == 3 ? std::vector<int>{6, 4}
                                                        : std::vector<int>{30, 20}));
}

// Times op, one canvas operation, as the iteration's time, and adds its seconds and the
// work it was charged.
template <class Op>
void TimeWork(benchmark::State& state, const lfwmf::Canvas& canvas, Op op, double& seconds, double& work)
{
    const uint64_t before = canvas.WorkLeft();
    const auto start = std::chrono::steady_clock::now();
    op();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    seconds += took.count();
    work += double(before - canvas.WorkLeft());
}

// Millions of work units a run, and the time of one.
void WorkCounters(benchmark::State& state, double seconds, double work)
{
    state.counters["Mwork"] = work / double(state.iterations()) / 1e6;
    state.counters["ns/work"] = work > 0 ? seconds * 1e9 / work : 0;
}

// One flood fill of a 4000 x 4000 canvas of black stripes range(0) pixels wide and as
// far apart (0: none), the white between them joined by the top row, with a solid
// brush (range(1) 0) or a 64 x 64 pattern brush (1). ns/work: the
// time of one unit of the work the budget counts for the fill, which should be about
// that of the other painting (2 s for the 250 million of a small file).
void BM_CanvasFloodFill(benchmark::State& state)
{
    const int side = 4000, stripe = int(state.range(0));
    const RGBQUAD white{255, 255, 255, 0};
    lfwmf::Brush black, red;
    black.colour = RGBQUAD{0, 0, 0, 0};
    red.colour = RGBQUAD{0, 0, 255, 0};
    if (state.range(1)) {
        // A pattern brush of 64 x 64 red pixels.
        CLfImage tile;
        tile.Create(64, 64, 24, 0);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) tile.SetPixelColor(x, y, red.colour);
        red.style = lfwmf::Brush::Pattern;
        red.pattern = lfwmf::SurfaceOf(tile);
    }
    double seconds = 0, work = 0;
    uint64_t filled = 0;
    for (auto _ : state) {
        lfwmf::Canvas canvas(side, side, white, uint64_t(1) << 50);
        canvas.NewPath();
        for (int x = stripe; stripe > 0 && x < side; x += 2 * stripe) {
            canvas.MoveTo({double(x), 1});
            canvas.LineTo({double(x + stripe), 1});
            canvas.LineTo({double(x + stripe), side});
            canvas.LineTo({double(x), side});
            canvas.ClosePath();
        }
        canvas.Fill(black, true, white, white, false);
        canvas.NewPath();
        TimeWork(state, canvas, [&] { canvas.FloodFill(0, 0, white, true, red, white, white, false); }, seconds, work);
        // The pixels filled, a check that the fill went everywhere it should.
        std::vector<uint8_t> row(size_t(side) * 3);
        filled = 0;
        for (int y = 0; y < side; ++y) {
            canvas.CopyRow(uint32_t(y), row.data());
            for (int x = 0; x < side; ++x) filled += row[size_t(x) * 3 + 2] == 255 && row[size_t(x) * 3] == 0;
        }
    }
    state.counters["Mpx"] = double(filled) / 1e6;
    WorkCounters(state, seconds, work);
}

// A w x h picture of many colours, as the canvas takes pictures.
lfwmf::Surface Picture(int w, int h)
{
    CLfImage image;
    image.Create(uint32_t(w), uint32_t(h), 24, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.SetPixelColor(x, y, RGBQUAD{uint8_t(x * 37), uint8_t(y * 11), uint8_t(x ^ y), 0});
    return lfwmf::SurfaceOf(image);
}

// One raster operation over the whole of a 4000 x 4000 canvas, range(0): 0 pattern
// inverting with a solid brush, 1 with a 64 x 64 pattern brush, 2 a one-pixel picture
// stretched over it, 3 a 64 x 64 picture stretched over it, 4 a 64 x 64 picture
// turned a little (world transform) over it, 5 a 4000 x 4000 picture copied with a
// mask. ns/work as for BM_CanvasFloodFill.
void BM_CanvasRasterOp(benchmark::State& state)
{
    const int side = 4000;
    const RGBQUAD white{255, 255, 255, 0};
    lfwmf::Brush brush;
    brush.colour = RGBQUAD{0, 255, 0, 0};
    lfwmf::Surface source, mask;
    double sw = side, sh = side;
    uint32_t rop = 0x005A0049;
    lfwmf::Affine toDevice = lfwmf::Identity();
    switch (state.range(0)) {
    case 1:
        brush.style = lfwmf::Brush::Pattern;
        brush.pattern = Picture(64, 64);
        break;
    case 2:
        source = Picture(1, 1);
        sw = sh = 1;
        rop = 0x00CC0020;
        cairo_matrix_init_scale(&toDevice, side, side);
        break;
    case 3:
    case 4:
        source = Picture(64, 64);
        sw = sh = 64;
        rop = 0x00CC0020;
        cairo_matrix_init_scale(&toDevice, side / 64.0, side / 64.0);
        if (state.range(0) == 4) {
            lfwmf::Affine turn;
            cairo_matrix_init_rotate(&turn, 0.01);
            toDevice = lfwmf::Then(toDevice, turn);
        }
        break;
    case 5:
        source = Picture(side, side);
        mask = Picture(side, side);
        rop = 0xAACC0020;
        break;
    default: break;
    }
    double seconds = 0, work = 0;
    for (auto _ : state) {
        lfwmf::Canvas canvas(side, side, white, uint64_t(1) << 50);
        TimeWork(
            state, canvas,
            [&] { canvas.RasterOp(source.get(), 0, 0, sw, sh, toDevice, rop, &brush, white, white, mask.get()); },
            seconds, work);
    }
    WorkCounters(state, seconds, work);
}

// Other painting over the whole of a 4000 x 4000 canvas, range(0): 0 a 64 x 64 picture
// laid through its alpha, 1 the same smoothed, 2 a 4000 x 4000 picture shrunk smoothed
// to 400 x 400 by a blit, 3 a 64 x 64 picture stretched smoothed by a blit, 4 two
// shaded triangles, 5 a linear gradient. ns/work as for BM_CanvasFloodFill.
void BM_CanvasPaint(benchmark::State& state)
{
    const int side = 4000;
    const RGBQUAD white{255, 255, 255, 0};
    const int kind = int(state.range(0));
    const lfwmf::Surface source = kind == 2 ? Picture(side, side) : kind < 4 ? Picture(64, 64) : nullptr;
    lfwmf::Affine toDevice;
    if (kind == 2)
        cairo_matrix_init_scale(&toDevice, 0.1, 0.1);
    else
        cairo_matrix_init_scale(&toDevice, side / 64.0, side / 64.0);
    const double sw = kind == 2 ? side : 64;
    using OwnedPattern = std::unique_ptr<cairo_pattern_t, lfwmf::CairoFree>;
    OwnedPattern gradient(cairo_pattern_create_linear(0, 0, side, side));
    cairo_pattern_add_color_stop_rgb(gradient.get(), 0, 1, 0, 0);
    cairo_pattern_add_color_stop_rgb(gradient.get(), 1, 0, 0, 1);
    lfwmf::Brush none;
    double seconds = 0, work = 0;
    for (auto _ : state) {
        lfwmf::Canvas canvas(side, side, white, uint64_t(1) << 50);
        TimeWork(
            state, canvas,
            [&] {
                switch (kind) {
                case 0:
                case 1: canvas.Composite(source.get(), 0, 0, sw, sw, toDevice, 0.5, kind == 1); break;
                case 2:
                case 3:
                    canvas.RasterOp(source.get(), 0, 0, sw, sw, toDevice, 0x00CC0020, &none, white, white, nullptr,
                                    true);
                    break;
                case 4: {
                    const lfwmf::PointD a[3] = {{0, 0}, {double(side), 0}, {0, double(side)}};
                    const lfwmf::PointD b[3] = {{double(side), 0}, {double(side), double(side)}, {0, double(side)}};
                    const double colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
                    canvas.ShadedTriangle(a, colours);
                    canvas.ShadedTriangle(b, colours);
                    break;
                }
                default:
                    canvas.NewPath();
                    canvas.MoveTo({0, 0});
                    canvas.LineTo({double(side), 0});
                    canvas.LineTo({double(side), double(side)});
                    canvas.LineTo({0, double(side)});
                    canvas.ClosePath();
                    canvas.FillPattern(gradient.get());
                    break;
                }
            },
            seconds, work);
    }
    WorkCounters(state, seconds, work);
}

// One fill of the whole of a 4000 x 4000 canvas, range(0): 0 a solid brush, 1 a 64 x 64
// pattern brush, 2 a hatched brush with its gaps left; range(1): the binary raster
// operation (13 copy, 7 exclusive-or); range(2): the outline's corners (4: a
// rectangle, smoothed; 400: a long path, scanned by rows). ns/work as for
// BM_CanvasFloodFill.
void BM_CanvasFill(benchmark::State& state)
{
    const int side = 4000;
    const RGBQUAD white{255, 255, 255, 0};
    lfwmf::Brush brush;
    brush.colour = RGBQUAD{0, 128, 255, 0};
    if (state.range(0) == 1) {
        brush.style = lfwmf::Brush::Pattern;
        brush.pattern = Picture(64, 64);
    } else if (state.range(0) == 2) {
        brush.style = lfwmf::Brush::Hatched;
        brush.hatch = 5;
    }
    const int corners = int(state.range(2));
    double seconds = 0, work = 0;
    for (auto _ : state) {
        lfwmf::Canvas canvas(side, side, white, uint64_t(1) << 50);
        canvas.NewPath();
        // Around the picture's edge, corners evenly along it.
        for (int i = 0; i < corners; ++i) {
            const int along = i * 4 * side / corners, edge = along / side, at = along % side;
            const lfwmf::PointD p = edge == 0   ? lfwmf::PointD{double(at), 0}
                                    : edge == 1 ? lfwmf::PointD{double(side), double(at)}
                                    : edge == 2 ? lfwmf::PointD{double(side - at), double(side)}
                                                : lfwmf::PointD{0, double(side - at)};
            i == 0 ? canvas.MoveTo(p) : canvas.LineTo(p);
        }
        canvas.ClosePath();
        TimeWork(state, canvas, [&] { canvas.Fill(brush, true, white, white, false, int(state.range(1))); }, seconds,
                 work);
    }
    WorkCounters(state, seconds, work);
}

// One polyline stroked over a 4000 x 4000 canvas, range(0): 0 200 points scattered
// over the picture, 1 a walk of 200 steps up to 60 pixels, 2 2,000 points scattered
// (stroked in pieces, unsmoothed); a pen range(1) pixels wide with round (range(3) 0),
// square (1) or flat ends (2), solid (range(2) 0) or dashed range(2) pixels on and two
// thirds of that off. ns/work as for BM_CanvasFloodFill.
void BM_CanvasStroke(benchmark::State& state)
{
    const int side = 4000;
    const RGBQUAD white{255, 255, 255, 0};
    std::vector<lfwmf::PointD> points;
    Scatter s;
    lfwmf::PointD at{2000, 2000};
    for (int i = 0; i < (state.range(0) == 2 ? 2000 : 200); ++i) {
        if (state.range(0) == 1) {
            at = {std::clamp(at.x + s.Next(121) - 60, 0.0, double(side)),
                  std::clamp(at.y + s.Next(121) - 60, 0.0, double(side))};
            points.push_back(at);
        } else {
            points.push_back({double(s.Next(side)), double(s.Next(side))});
        }
    }
    lfwmf::Pen pen;
    pen.geometric = true;
    pen.width = double(state.range(1));
    pen.cap = int(state.range(3));
    if (state.range(2) > 0) {
        pen.style = 7;
        pen.dashes = {double(state.range(2)), double(state.range(2)) * 2 / 3};
    }
    double seconds = 0, work = 0;
    for (auto _ : state) {
        lfwmf::Canvas canvas(side, side, white, uint64_t(1) << 50);
        canvas.NewPath();
        canvas.MoveTo(points[0]);
        for (size_t i = 1; i < points.size(); ++i) canvas.LineTo(points[i]);
        TimeWork(state, canvas, [&] { canvas.Stroke(pen, lfwmf::Identity(), false); }, seconds, work);
    }
    WorkCounters(state, seconds, work);
}

// The path of BM_CanvasDashCost, range(0): 0 a polyline of 200 points scattered over
// the picture (one stroke, smoothed), 1 one of 2,000 (stroked in pieces, unsmoothed),
// 2 a road of 25 steps up to 40 pixels, 3 100 lines up to 300 pixels long, each a
// stroke of its own.
std::vector<std::vector<lfwmf::PointD>> DashCostPaths(int kind, int side)
{
    Scatter s;
    std::vector<std::vector<lfwmf::PointD>> paths;
    const auto next = [&](int range) { return double(s.Next(range)); };
    if (kind == 3) {
        for (int n = 0; n < 100; ++n) {
            const lfwmf::PointD a{next(side), next(side)};
            paths.push_back({a,
                             {std::clamp(a.x + next(601) - 300, 0.0, double(side)),
                              std::clamp(a.y + next(601) - 300, 0.0, double(side))}});
        }
        return paths;
    }
    paths.emplace_back();
    lfwmf::PointD at{next(side), next(side)};
    for (int i = 0; i < (kind == 1 ? 2000 : kind == 2 ? 25 : 200); ++i) {
        if (kind == 2)
            at = {std::clamp(at.x + next(81) - 40, 0.0, double(side)),
                  std::clamp(at.y + next(81) - 40, 0.0, double(side))};
        else
            at = {next(side), next(side)};
        paths.back().push_back(at);
    }
    return paths;
}

// What a dashed or dotted stroke costs beside its solid twin, to weigh its dashes by:
// the paths of DashCostPaths (range(0)), a pen range(1) pixels wide, styled range(2)
// (1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot; 10, 11, 12: user dashes 6/4, 12/6
// and 30/20), with round (range(3) 0), square (1) or flat ends (2). The time is the
// dashed strokes'; xTime and xWork: their time and work over the solid ones', which
// the work charged should follow (ns/work the time of a unit of it, as elsewhere).
void BM_CanvasDashCost(benchmark::State& state)
{
    const int side = 4000;
    const RGBQUAD white{255, 255, 255, 0};
    const auto paths = DashCostPaths(int(state.range(0)), side);
    lfwmf::Pen dashed;
    dashed.geometric = true;
    dashed.width = double(state.range(1));
    dashed.cap = int(state.range(3));
    const int style = int(state.range(2));
    static const std::vector<double> kUser[] = {{6, 4}, {12, 6}, {30, 20}};
    dashed.style = style >= 10 ? 7 : style;
    if (style >= 10)
        dashed.dashes = kUser[style - 10];
    lfwmf::Pen solid = dashed;
    solid.style = 0;
    solid.dashes.clear();
    double seconds[2] = {}, work[2] = {};
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            lfwmf::Canvas canvas(side, side, white, uint64_t(1) << 50);
            const uint64_t before = canvas.WorkLeft();
            std::chrono::duration<double> took{};
            for (const auto& path : paths) {
                canvas.NewPath();
                canvas.MoveTo(path[0]);
                for (size_t i = 1; i < path.size(); ++i) canvas.LineTo(path[i]);
                const auto start = std::chrono::steady_clock::now();
                canvas.Stroke(k ? dashed : solid, lfwmf::Identity(), false);
                took += std::chrono::steady_clock::now() - start;
            }
            seconds[k] += took.count();
            work[k] += double(before - canvas.WorkLeft());
            if (k == 1)
                state.SetIterationTime(took.count());
        }
    }
    WorkCounters(state, seconds[1], work[1]);
    state.counters["xTime"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
    state.counters["xWork"] = work[0] > 0 ? work[1] / work[0] : 0;
}

}  // namespace

BENCHMARK(BM_CadPage)
    ->Args({1, 1, 4000})
    ->Args({1, 0, 4000})
    ->Args({10, 1, 4000})
    ->Args({10, 0, 4000})
    ->Args({10, 1, 2480})
    ->Args({10, 0, 2480})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ZigZagPolygon)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ZigZagStrokeAndFillPath)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_WmfZigZagPolygons)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_EmfZigZagClipPaths)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_EmfSlantedStripeClip)
    ->Args({1440, 1})
    ->Args({1440, 3})
    ->Args({4000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_EmfFloodFillStripes)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_EmfFloodFillComb)
    ->Args({1, 0, 40, 0})
    ->Args({8, 0, 40, 0})
    ->Args({1, 10, 40, 0})
    ->Args({1, 0, 400, 0})
    ->Args({1, 10, 400, 0})
    ->Args({1, 10, 400, 1})
    ->Args({1, 10, 400, 2})
    ->Args({1, 10, 400, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_EmfPatternBlits)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_EmfWholePicturePainting)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_EmfPatternFloodFillComb)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_EmfDashedPolylines)
    ->ArgsProduct({{0, 1, 2, 3}, {40, 400}})
    ->Args({0, 4000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CanvasRasterOp)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_CanvasPaint)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_CanvasFill)
    ->ArgsProduct({{0, 1, 2}, {13, 7}, {4, 400}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_CanvasStroke)
    ->ArgsProduct({{0, 2}, {4, 12, 40}, {0, 6, 30}, {0}})
    ->Args({0, 40, 30, 2})
    ->Args({0, 100, 300, 0})
    ->Args({1, 40, 30, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_CanvasFloodFill)->ArgsProduct({{0, 1, 8}, {0, 1}})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_CanvasDashCost)
    ->ArgsProduct({{0, 1, 2, 3}, {2, 3, 4, 12, 40}, {1, 2, 10, 11, 12}, {0, 1, 2}})
    ->ArgsProduct({{0, 3}, {3, 12}, {3, 4}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
