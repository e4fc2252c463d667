#pragma once
// The metafile benchmarks' one loop: the file decoded afresh each time, its size
// reported beside the time.
#include "image/CLfImage.h"
#include "tests/image/codecs/MetafileBuilder.h"

#include <benchmark/benchmark.h>

inline void DecodeEach(benchmark::State& state, const lftest::Bytes& file)
{
    for (auto _ : state) {
        CLfImage img;
        const bool ok = img.Decode(file.data(), int64_t(file.size()), lfimg::kTypeWMF);
        if (!ok)
            state.SkipWithError(img.GetLastError());
        benchmark::DoNotOptimize(img.GetBits(0));
    }
    state.counters["MB"] = double(file.size()) / 1e6;
}
