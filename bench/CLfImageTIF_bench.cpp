// TIFF decode of a 12-megapixel LZW-compressed RGB page, beside libtiff's own
// RGBA reader over the same bytes and the same stream procedures: ours should
// cost no more. A small fax page whose declared sample count must not weigh; pages
// that really store many samples a pixel, read whole, beside libtiff's own reading
// of their rows and their one-sample twins; a page that declares more than it
// stores, refused, beside its twin; signed samples beside unsigned ones.
#include "image/codecs/CLfImageTIF.h"
#include "bench/BenchPictures.h"
#include "image/CLfMemoryStream.h"
#include "image/codecs/LfTiffStream.h"
#include "tests/image/codecs/FaxPageBuilder.h"
#include "tests/image/codecs/ManySamplesPageBuilder.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <functional>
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

// Decodes the file into a new picture at every iteration; a page read when it should
// be refused, or refused when it should be read, ends the run.
void DecodeEveryIteration(benchmark::State& state, const std::vector<uint8_t>& bytes, bool read = true)
{
    for (auto _ : state) {
        CLfImageTIF tif;
        CLfMemoryStream stream(bytes.data(), int64_t(bytes.size()));
        if (tif.Decode(&stream) != read) {
            state.SkipWithError(read ? tif.GetLastError() : "the page was read");
            break;
        }
        benchmark::DoNotOptimize(tif.dib);
    }
    state.counters["bytes"] = double(bytes.size());
}

// libtiff alone decoding every row of the file, as the decoder's floor.
void LibtiffScanlines(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    for (auto _ : state) {
        CLfMemoryStream stream(bytes.data(), int64_t(bytes.size()));
        const std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TiffOpenStream(&stream, "r"), &TIFFClose);
        uint32_t height = 0;
        if (!tif || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height)) {
            state.SkipWithError("libtiff cannot open the page");
            break;
        }
        std::vector<uint8_t> row(size_t(TIFFScanlineSize64(tif.get())));
        for (uint32_t y = 0; y < height; ++y)
            if (TIFFReadScanline(tif.get(), row.data(), y, 0) < 0) {
                state.SkipWithError("libtiff cannot read a row");
                return;
            }
        benchmark::DoNotOptimize(row.data());
    }
    state.counters["bytes"] = double(bytes.size());
}

// Pages made once, by their first three arguments.
using PagesMade = std::map<std::tuple<int64_t, int64_t, int64_t>, std::vector<uint8_t>>;

// The page of the first three arguments, made once, decoded at every iteration, or
// its rows read by libtiff alone when range(3) is set.
void DecodeOrReadRows(benchmark::State& state, PagesMade& pages, const std::function<std::vector<uint8_t>()>& make)
{
    std::vector<uint8_t>& bytes = pages[{state.range(0), state.range(1), state.range(2)}];
    if (bytes.empty())
        bytes = make();
    if (bytes.empty()) {
        state.SkipWithError("the page could not be made");
        return;
    }
    if (state.range(3))
        LibtiffScanlines(state, bytes);
    else
        DecodeEveryIteration(state, bytes);
}

// A grey page of `bands` samples a pixel of `bits` (8 or 16), the first grey and the
// others unspecified extras (as GIS tools write multi-band rasters), in strips of 16
// rows of `compression`, with different content in every band; its samples signed
// when sampleFormat says so.
std::vector<uint8_t> BandedPage(uint32_t width, uint32_t height, uint16_t bands, uint16_t bits, uint16_t compression,
                                uint16_t sampleFormat = SAMPLEFORMAT_UINT,
                                const std::function<void(TIFF*)>& coderTags = {})
{
    return lftest::TiffBytesWrittenBy([&](TIFF* tif) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, bands);
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, sampleFormat);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16u);
        if (coderTags)
            coderTags(tif);
        if (bands > 1) {
            const std::vector<uint16_t> extra(bands - 1u, EXTRASAMPLE_UNSPECIFIED);
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(bands - 1), extra.data());
        }
        std::vector<uint8_t> row(size_t(width) * bands * (bits / 8));
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x)
                for (uint32_t b = 0; b < bands; ++b) {
                    const uint32_t v = ((x * (b + 1) + y * 3 + b * 17) % 251 + ((x / 64 + y / 64) & 1) * 4) * 257 + (x & 0xFF);
                    const size_t at = (size_t(x) * bands + b) * (bits / 8);
                    if (bits == 8) {
                        row[at] = uint8_t(v >> 8);
                    } else {
                        const auto v16 = uint16_t(v);
                        std::memcpy(&row[at], &v16, 2);
                    }
                }
            if (TIFFWriteScanline(tif, row.data(), y, 0) < 0)
                return false;
        }
        return true;
    });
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
// ratio (range(0): deflate at 1,000:1, PackBits at 64:1), range(2) rows high: 1.5 MB
// of file and 1.5 GB of samples in deflate (within the ceiling of work), 4.4 MB and
// 290 MB in PackBits, of which the picture shows one in 65,535. Beside it its twin of one sample a pixel,
// and libtiff alone reading its rows (range(3) set). The page is valid and read
// whole: goal, within 10% of libtiff's own reading and one row of memory (21 MB).
// (Fresh memory is slow to touch on some virtual machines: 63 MB took a second on
// one.)
static void BM_TiffManySamplesPage(benchmark::State& state)
{
    static PagesMade pages;
    DecodeOrReadRows(state, pages, [&] {
        return lftest::ManySamplesPage(uint16_t(state.range(0)), 320, uint32_t(state.range(2)), uint16_t(state.range(1)), 3);
    });
}
BENCHMARK(BM_TiffManySamplesPage)
    ->Args({COMPRESSION_ADOBE_DEFLATE, 65535, 72, 0})
    ->Args({COMPRESSION_ADOBE_DEFLATE, 65535, 72, 1})
    ->Args({COMPRESSION_ADOBE_DEFLATE, 1, 72, 0})
    ->Args({COMPRESSION_PACKBITS, 65535, 15, 0})
    ->Args({COMPRESSION_PACKBITS, 65535, 15, 1})
    ->Args({COMPRESSION_PACKBITS, 1, 15, 0})
    ->Unit(benchmark::kMillisecond);

// Many-band rasters as GIS tools write them, deflate strips of 16 rows with content
// in every band: 3,500 x 3,500 of 32 bands of 8 bits (392 MB of samples) and 5,000 x
// 5,000 of 8 bands of 16 bits (400 MB), range(0) x range(0) pixels, range(1) bands
// of range(2) bits. Beside each its twin of one band and libtiff alone reading its
// rows (range(3) set). Read whole; goal: within 10% of libtiff's own reading.
static void BM_TiffManyBandPage(benchmark::State& state)
{
    static PagesMade pages;
    DecodeOrReadRows(state, pages, [&] {
        return BandedPage(uint32_t(state.range(0)), uint32_t(state.range(0)), uint16_t(state.range(1)),
                          uint16_t(state.range(2)), COMPRESSION_ADOBE_DEFLATE);
    });
}
BENCHMARK(BM_TiffManyBandPage)
    ->Args({3500, 32, 8, 0})
    ->Args({3500, 32, 8, 1})
    ->Args({3500, 1, 8, 0})
    ->Args({5000, 8, 16, 0})
    ->Args({5000, 8, 16, 1})
    ->Args({5000, 1, 16, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The 3,000 x 3,000 raster of 32 bands of 8 bits (288 MB of samples, 1.6:1 in LERC)
// in coders of no known ratio (range(0)): LERC alone or with deflate (1) or ZSTD (2)
// after it (range(1)), PixarLog, beside its deflate twin. A few megabytes past the
// picture's allowance and within the ceiling of work: read whole.
static void BM_TiffManyBandPageWithoutAKnownRatio(benchmark::State& state)
{
    static PagesMade pages;
    std::vector<uint8_t>& bytes = pages[{state.range(0), state.range(1), 0}];
    if (bytes.empty())
        bytes = BandedPage(3000, 3000, 32, 8, uint16_t(state.range(0)), SAMPLEFORMAT_UINT, [&state](TIFF* tif) {
            if (state.range(1) >= 0)
                TIFFSetField(tif, TIFFTAG_LERC_ADD_COMPRESSION, int(state.range(1)));
        });
    if (bytes.empty()) {
        state.SkipWithError("the page could not be made");
        return;
    }
    DecodeEveryIteration(state, bytes);
}
BENCHMARK(BM_TiffManyBandPageWithoutAKnownRatio)
    ->Args({COMPRESSION_ADOBE_DEFLATE, -1})
    ->Args({COMPRESSION_LERC, -1})
    ->Args({COMPRESSION_LERC, LERC_ADD_COMPRESSION_DEFLATE})
    ->Args({COMPRESSION_LERC, LERC_ADD_COMPRESSION_ZSTD})
    ->Args({COMPRESSION_PIXARLOG, -1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Honest pages of 256 pixels a row of range(2) samples (a grey and zeros), a strip a
// row, in range(0) (LZMA at its fastest preset, ZSTD, deflate at its best ratio),
// range(1) rows high: with 65,535 samples, 400 rows of LZMA are 1.3 MB of file and
// 6.7 GB of samples, 1,600 rows 4.4 MB and 27 GB, 2,000 rows of ZSTD 3.4 MB and 34 GB,
// 300 rows of deflate 5.3 MB and 5 GB, each within its coder's ratio of the file. Refused on the ceiling of work before any buffer; beside each its twin
// of one sample, read. Goal: the refusal within the twin's time + 100 ms.
static void BM_TiffPastTheCeilingOfWork(benchmark::State& state)
{
    static PagesMade pages;
    std::vector<uint8_t>& bytes = pages[{state.range(0), state.range(1), state.range(2)}];
    if (bytes.empty())
        bytes = lftest::ManySamplesPage(uint16_t(state.range(0)), 256, uint32_t(state.range(1)),
                                        uint16_t(state.range(2)), 1, 0, [&state](TIFF* tif) {
                                            if (state.range(0) == COMPRESSION_LZMA)
                                                TIFFSetField(tif, TIFFTAG_LZMAPRESET, 0);
                                        });
    if (bytes.empty()) {
        state.SkipWithError("the page could not be made");
        return;
    }
    DecodeEveryIteration(state, bytes, state.range(2) == 1);
}
BENCHMARK(BM_TiffPastTheCeilingOfWork)
    ->ArgsProduct({{COMPRESSION_LZMA}, {400, 1600}, {1, 65535}})
    ->ArgsProduct({{COMPRESSION_ZSTD}, {2000}, {1, 65535}})
    ->ArgsProduct({{COMPRESSION_ADOBE_DEFLATE}, {300}, {1, 65535}})
    ->Unit(benchmark::kMillisecond);

// A page of 64 x 4,096 whose strips all point at one stored row of range(0) samples
// (deflate): with 65,535 samples it decodes to 17 GB from 168 KB and is refused,
// before any buffer, on what the file stores; with 1 it is its twin, read whole.
// Goal: the refusal within the twin's time + 100 ms.
static void BM_TiffSharedStripsPage(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = lftest::SharedStripsPage(COMPRESSION_ADOBE_DEFLATE, 64, 4096, uint16_t(state.range(0)));
    DecodeEveryIteration(state, bytes, state.range(0) == 1);
}
BENCHMARK(BM_TiffSharedStripsPage)->Arg(1)->Arg(65535)->Unit(benchmark::kMillisecond);

// A 4000 x 3000 grey page of 16-bit samples, uncompressed, signed (range(0) set) and
// unsigned: goal, the signed page within 10% of its unsigned twin.
static void BM_TiffSignedGrey16(benchmark::State& state)
{
    static std::map<int64_t, std::vector<uint8_t>> files;
    std::vector<uint8_t>& bytes = files[state.range(0)];
    if (bytes.empty())
        bytes = BandedPage(kWidth, kHeight, 1, 16, COMPRESSION_NONE,
                           state.range(0) ? SAMPLEFORMAT_INT : SAMPLEFORMAT_UINT);
    DecodeEveryIteration(state, bytes);
}
BENCHMARK(BM_TiffSignedGrey16)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
