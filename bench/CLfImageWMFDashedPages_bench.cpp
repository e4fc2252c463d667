// Pages of dashed and dotted lines beside their solid twins and the 1 MB drawing page
// (goal: each drawn to its last record, within 6x of the drawing page). whole: 1 when
// the red square of the page's last records is there, 0 when the drawing was cut
// before it.
#include "bench/MetafileDecodeBench.h"
#include "tests/image/codecs/CadPageBuilder.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace lftest;

namespace {

// range(0): 0 the 1 MB drawing page (4000 pixels wide); 1 40 polylines of 200 points
// with a 40-pixel pen dashed 30/20, 2 their solid twin; 3 one such polyline with a
// 12-pixel pen dashed 6/4, 4 its solid twin; 5 a map of 2,000 roads of 25 points
// with a 4-pixel pen dashed 12/6, 6 its solid twin; 7 2,000 dotted lines 2 pixels
// wide, 8 3,000 dotted 3 pixels wide, 9 their solid twin; 10 4,000 dashed lines 2
// pixels wide, 11 10,000 dashed 3 pixels wide, 12 their solid twin. All round-ended,
// over 4000 x 4000 pixels.
Bytes Page(int kind)
{
    constexpr int kSide = 4000;
    const std::vector<int> none;
    switch (kind) {
    case 0: {
        CadPage page;
        return CadPageEmf(page);
    }
    case 1: return ScatteredPolylinesEmf(kSide, 40, 200, 40, {30, 20}, true);
    case 2: return ScatteredPolylinesEmf(kSide, 40, 200, 40, none, true);
    case 3: return ScatteredPolylinesEmf(kSide, 1, 200, 12, {6, 4}, true);
    case 4: return ScatteredPolylinesEmf(kSide, 1, 200, 12, none, true);
    case 5: return RoadMapEmf(kSide, 2000, 25, 4, {12, 6}, true);
    case 6: return RoadMapEmf(kSide, 2000, 25, 4, none, true);
    case 7: return StyledLinesEmf(kSide, 2000, 300, 2, 2, true);
    case 8: return StyledLinesEmf(kSide, 3000, 300, 2, 3, true);
    case 9: return StyledLinesEmf(kSide, 3000, 300, 0, 3, true);
    case 10: return StyledLinesEmf(kSide, 4000, 300, 1, 2, true);
    case 11: return StyledLinesEmf(kSide, 10000, 300, 1, 3, true);
    default: return StyledLinesEmf(kSide, 10000, 300, 0, 3, true);
    }
}

void BM_DashedPage(benchmark::State& state)
{
    const Bytes file = Page(int(state.range(0)));
    DecodeEach(state, file);
    CLfImage img;
    bool whole = false;
    if (img.Decode(file.data(), int64_t(file.size()), lfimg::kTypeWMF)) {
        // The marker's pixel, or the drawing page's own (bottom right).
        const int64_t x = state.range(0) == 0 ? CadPage().MarkerX() + 20 : 20;
        const int64_t y = state.range(0) == 0 ? CadPage().MarkerY() + 20 : 20;
        const RGBQUAD c = img.GetPixelColor(x, int64_t(img.GetHeight()) - 1 - y);
        whole = c.rgbRed == 255 && c.rgbGreen == 0 && c.rgbBlue == 0;
    }
    state.counters["whole"] = whole ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_DashedPage)->DenseRange(0, 12)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
