// Metafile text that goes through more than the font: 8-bit text read in a code
// page, right-to-left text put in reading order and shaped, and many face names, each
// looked up through the system's font substitution.
#include "image/CLfImage.h"
#include "tests/image/codecs/MetafileBuilder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace lftest;

namespace {

void DecodeEach(benchmark::State& state, const Bytes& file)
{
    for (auto _ : state) {
        CLfImage img;
        if (!img.Decode(file.data(), int64_t(file.size()), lfimg::kTypeWMF))
            state.SkipWithError(img.GetLastError());
    }
}

// One ExtTextOutA record of 4 million bytes in the Western (range 0) or the Cyrillic
// (range 1) character set, 12 pixels high.
void BM_EmfLongEightBitText(benchmark::State& state)
{
    const bool cyrillic = state.range(0) != 0;
    std::string text(4000000, 'x');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char(cyrillic ? 0xC0 + i % 32 : 'a' + i % 26);
    DecodeEach(state, Emf(0, 0, 400, 300,
                          {EmfFont(1, -12, 0, 0, 400, false, false, false, "DejaVu Sans", cyrillic ? 204 : 0),
                           {37, Ints({1})}, EmfText(0, 150, text, 0, {0, 0, -1, -1}, {}, false)}));
}

// One ExtTextOutW record of a million letters, Latin (range 0) or Hebrew and Arabic
// words (range 1), 12 pixels high.
void BM_EmfLongRightToLeftText(benchmark::State& state)
{
    const std::u16string word = state.range(0) != 0 ? u"שלום سلام " : u"hello you ";
    std::u16string text;
    while (text.size() + word.size() <= 1000000) text += word;
    DecodeEach(state, Emf(0, 0, 400, 300, {EmfFont(1, -12), {37, Ints({1})}, EmfWideText(0, 150, text)}));
}

// range(0) lines of text, each in a face of another name that no installed face has.
void BM_EmfManyFaceNames(benchmark::State& state)
{
    std::vector<EmfRecord> records;
    for (int64_t i = 0; i < state.range(0); ++i) {
        records.push_back(EmfFont(1, -12, 0, 0, 400, false, false, false, "Absent Face " + std::to_string(i)));
        records.push_back({37, Ints({1})});
        records.push_back(EmfText(0, int(i % 300), "Lorem ipsum"));
    }
    DecodeEach(state, Emf(0, 0, 400, 300, records));
}

}  // namespace

BENCHMARK(BM_EmfLongEightBitText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_EmfLongRightToLeftText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_EmfManyFaceNames)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
