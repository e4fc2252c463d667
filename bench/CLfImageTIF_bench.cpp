// TIFF decode of a 12-megapixel LZW-compressed RGB page, beside libtiff's own
// RGBA reader over the same bytes and the same stream procedures: ours should
// cost no more. A small fax page whose declared sample count must not weigh, and
// pages that really store 65,535 samples a pixel beside their one-sample twins.
#include "image/codecs/CLfImageTIF.h"
#include "bench/BenchPictures.h"
#include "image/CLfMemoryStream.h"
#include "image/codecs/LfTiffStream.h"
#include "tests/image/codecs/FaxPageBuilder.h"
#include "tests/image/codecs/ManySamplesPageBuilder.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

const std::vector<uint8_t>& TiffBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        CLfImage picture = lfbench::PhotoLikePicture(kWidth, kHeight, 9, 7, 16);
        picture.info.codecOption = COMPRESSION_LZW;
        return lfbench::EncodedBytes<CLfImageTIF>(picture);
    }();
    return bytes;
}

// Decodes the file into a new picture at every iteration; a failure ends the run.
void DecodeEveryIteration(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    for (auto _ : state) {
        CLfImageTIF tif;
        CLfMemoryStream stream(bytes.data(), int64_t(bytes.size()));
        if (!tif.Decode(&stream)) {
            state.SkipWithError(tif.GetLastError());
            break;
        }
        benchmark::DoNotOptimize(tif.dib);
    }
    state.counters["bytes"] = double(bytes.size());
}

}  // namespace

static void BM_TiffLzwDecode12MP(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = TiffBytes();
    for (auto _ : state) {
        CLfImageTIF tif;
        CLfMemoryStream stream(bytes.data(), int64_t(bytes.size()));
        if (!tif.Decode(&stream))
            state.SkipWithError(tif.GetLastError());
        benchmark::DoNotOptimize(tif.dib);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_TiffLzwDecode12MP)->Unit(benchmark::kMillisecond);

// libtiff alone: TIFFReadRGBAImage of the same page into a raster of its own
// (each decode makes a new picture, as ours does).
static void BM_TiffLzwDecode12MP_LibtiffRgba(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = TiffBytes();
    for (auto _ : state) {
        std::unique_ptr<uint32_t[]> raster(new uint32_t[size_t(kWidth) * kHeight]);
        CLfMemoryStream stream(bytes.data(), int64_t(bytes.size()));
        TIFF* tif = TiffOpenStream(&stream, "r");
        if (!tif || !TIFFReadRGBAImage(tif, kWidth, kHeight, raster.get(), 1)) {
            state.SkipWithError("libtiff failed");
            if (tif)
                TIFFClose(tif);
            break;
        }
        benchmark::DoNotOptimize(raster.get());
        TIFFClose(tif);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_TiffLzwDecode12MP_LibtiffRgba)->Unit(benchmark::kMillisecond);

// The same with one raster for every decode: libtiff's decoding work alone,
// without the cost of fresh memory that every new picture has.
static void BM_TiffLzwDecode12MP_LibtiffRgbaReusedRaster(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = TiffBytes();
    std::vector<uint32_t> raster(size_t(kWidth) * kHeight);
    for (auto _ : state) {
        CLfMemoryStream stream(bytes.data(), int64_t(bytes.size()));
        TIFF* tif = TiffOpenStream(&stream, "r");
        if (!tif || !TIFFReadRGBAImage(tif, kWidth, kHeight, raster.data(), 1)) {
            state.SkipWithError("libtiff failed");
            if (tif)
                TIFFClose(tif);
            break;
        }
        benchmark::DoNotOptimize(raster.data());
        TIFFClose(tif);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_TiffLzwDecode12MP_LibtiffRgbaReusedRaster)->Unit(benchmark::kMillisecond);

// A 423-byte-class fax page of 4000 x 250 that declares 65,535 (or 1,281) samples
// per pixel, beside its twin declaring 2: the fax coder holds one sample whatever
// the page declares, so the decode should cost about the same (goal: within 10x).
static void BM_TiffFaxDeclaredSamples(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = lftest::FaxPageDeclaring(uint16_t(state.range(0)), 7);
    DecodeEveryIteration(state, bytes);
}
BENCHMARK(BM_TiffFaxDeclaredSamples)->Arg(2)->Arg(1281)->Arg(65535)->Unit(benchmark::kMillisecond);

// The same bilevel page in another compression (range(0)), in strips or in 256 x 256
// tiles (range(2)), declaring range(1) samples, with an ExtraSamples entry of range(3)
// values (-1: none): the twin declaring 1 decodes, the others are refused on their
// sample count (or, with an honest entry of 65,534, on the bytes a strip or tile
// needs against what the file stores) before any buffer is sized for it (goal: no
// dearer than the twin, and within 10x). Fax pages decode as the one sample they hold.
static void BM_TiffDeclaredSamplesTwins(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = lftest::FaxPageDeclaring(uint16_t(state.range(1)), 7, uint16_t(state.range(0)),
                                                                uint32_t(state.range(2)), int32_t(state.range(3)));
    if (bytes.empty()) {
        state.SkipWithError("the page could not be made");
        return;
    }
    for (auto _ : state) {
        CLfImageTIF tif;
        CLfMemoryStream stream(bytes.data(), int64_t(bytes.size()));
        benchmark::DoNotOptimize(tif.Decode(&stream));
        benchmark::DoNotOptimize(tif.dib);
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_TiffDeclaredSamplesTwins)
    ->ArgsProduct({{COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS}, {1, 3, 65535}, {0, 256}, {-1}})
    ->ArgsProduct({{COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS, COMPRESSION_CCITTFAX4},
                   {65535}, {0, 256}, {0, 1, 65534}})
    ->Args({COMPRESSION_CCITTFAX4, 1, 256, -1})
    ->Args({COMPRESSION_CCITTFAX4, 65535, 256, -1})
    ->Args({COMPRESSION_CCITTFAX3, 1, 256, -1})
    ->Args({COMPRESSION_CCITTFAX3, 65535, 256, -1})
    ->Unit(benchmark::kMillisecond);

// A grey page of 320 pixels a row that really stores range(1) samples a pixel (the
// others declared as extra samples) in strips of 3 rows, each at its coder's best
// ratio (range(0): deflate at 1,000:1, PackBits at 64:1), range(2) rows high: about
// 4.4 MB of file either way, 4.5 GB (deflate) or 290 MB (PackBits) of samples of
// which the picture shows one in 65,535. Beside it its twin of one sample a pixel.
// Goal: within 2 s and one row of memory (21 MB), however much the file holds; the
// work beyond the picture is bounded, so the page is cut, not read whole. (Fresh
// memory is slow to touch on some virtual machines: 63 MB took a second on one.)
static void BM_TiffManySamplesPage(benchmark::State& state)
{
    static std::map<std::tuple<int64_t, int64_t, int64_t>, std::vector<uint8_t>> files;
    std::vector<uint8_t>& bytes = files[{state.range(0), state.range(1), state.range(2)}];
    if (bytes.empty())
        bytes = lftest::ManySamplesPage(uint16_t(state.range(0)), 320, uint32_t(state.range(2)), uint16_t(state.range(1)), 3);
    if (bytes.empty()) {
        state.SkipWithError("the page could not be made");
        return;
    }
    DecodeEveryIteration(state, bytes);
}
BENCHMARK(BM_TiffManySamplesPage)
    ->Args({COMPRESSION_ADOBE_DEFLATE, 65535, 216})
    ->Args({COMPRESSION_ADOBE_DEFLATE, 1, 216})
    ->Args({COMPRESSION_PACKBITS, 65535, 15})
    ->Args({COMPRESSION_PACKBITS, 1, 15})
    ->Unit(benchmark::kMillisecond);
