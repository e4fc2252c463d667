// PNG decode and encode of a 4-megapixel picture, each beside libpng's own loop on
// the same bytes: the codec layer should cost nothing measurable over libpng.
#include "image/codecs/CLfImagePNG.h"
#include "bench/BenchPictures.h"
#include "image/CLfMemoryStream.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 2304;
constexpr int kHeight = 1728;

const CLfImage& Picture()
{
    static CLfImage img = lfbench::PhotoLikePicture(kWidth, kHeight, 9, 7, 16);
    return img;
}

const std::vector<uint8_t>& PngBytes()
{
    static std::vector<uint8_t> bytes = lfbench::EncodedBytes<CLfImagePNG>(Picture());
    return bytes;
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t n)
{
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (r->size - r->pos < n) png_error(png, "short");
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
}

void Discard(png_structp png, png_bytep, size_t n)
{
    *static_cast<size_t*>(png_get_io_ptr(png)) += n;
}

void NoFlush(png_structp) {}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    Put32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A 1x1 grey file with count copies of a chunk before its image data.
std::vector<uint8_t> OnePixelPngWith(const char* type, const std::vector<uint8_t>& data, int64_t count)
{
    std::vector<uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(file, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0});
    for (int64_t i = 0; i < count; ++i) PutChunk(file, type, data);
    const uint8_t row[] = {0, 7};
    uLongf idatSize = compressBound(sizeof row);
    std::vector<uint8_t> idat(idatSize);
    compress(idat.data(), &idatSize, row, sizeof row);
    idat.resize(idatSize);
    PutChunk(file, "IDAT", idat);
    PutChunk(file, "IEND", {});
    return file;
}

// The compressed stream of size bytes of c, packed as tightly as zlib packs.
std::vector<uint8_t> Packed(size_t size, uint8_t c)
{
    const std::vector<uint8_t> text(size, c);
    uLongf packedSize = compressBound(uLong(text.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, text.data(), uLong(text.size()), 9);
    packed.resize(packedSize);
    return packed;
}

}  // namespace

static void BM_PngDecode4MP(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = PngBytes();
    for (auto _ : state) {
        CLfImagePNG png;
        CLfMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
        if (!png.Decode(&stream)) state.SkipWithError(png.GetLastError());
        benchmark::DoNotOptimize(png.dib);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PngDecode4MP)->Unit(benchmark::kMillisecond);

// libpng alone: same bytes, same transformation, rows into one buffer.
static void BM_PngDecode4MP_LibpngOnly(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = PngBytes();
    std::vector<uint8_t> row(kWidth * 3);
    for (auto _ : state) {
        Reader reader{bytes.data(), bytes.size(), 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_read_fn(png, &reader, ReadFromMemory);
        png_read_info(png, info);
        png_set_bgr(png);
        png_read_update_info(png, info);
        for (int y = 0; y < kHeight; ++y) png_read_row(png, row.data(), nullptr);
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PngDecode4MP_LibpngOnly)->Unit(benchmark::kMillisecond);

static void BM_PngEncode4MP(benchmark::State& state)
{
    CLfImagePNG png;
    png.Ghost(&Picture());
    for (auto _ : state) {
        CLfMemoryStream stream;
        if (!png.Encode(&stream)) state.SkipWithError(png.GetLastError());
        benchmark::DoNotOptimize(stream.Size());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PngEncode4MP)->Unit(benchmark::kMillisecond);

// libpng alone: the same rows (already RGB) written to a counting sink.
static void BM_PngEncode4MP_LibpngOnly(benchmark::State& state)
{
    const CLfImage& img = Picture();
    std::vector<uint8_t> row(kWidth * 3);
    for (auto _ : state) {
        size_t written = 0;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_write_fn(png, &written, Discard, NoFlush);
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = kHeight - 1; y >= 0; --y) {
            std::memcpy(row.data(), img.GetBits(static_cast<uint32_t>(y)), row.size());
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(written);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PngEncode4MP_LibpngOnly)->Unit(benchmark::kMillisecond);

// A 41-byte file (signature, header, and a chunk that declares range(1) bytes and
// ends there): type range(0) (0 tEXt, 1 zTXt, 2 iTXt), declaring 2,147,483,647
// beside its twin declaring 16. Both are refused; the long one must cost no more
// (libpng would allocate what the chunk declares).
static void BM_PngDeclaredChunkLength(benchmark::State& state)
{
    const char* types[] = {"tEXt", "zTXt", "iTXt"};
    const char* type = types[state.range(0)];
    std::vector<uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto put32 = [&file](uint32_t v) {
        file.insert(file.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    };
    const uint8_t header[] = {'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0};
    put32(13);
    file.insert(file.end(), header, header + sizeof header);
    put32(uint32_t(crc32(0, header, sizeof header)));
    put32(uint32_t(state.range(1)));
    file.insert(file.end(), type, type + 4);
    for (auto _ : state) {
        CLfImagePNG png;
        CLfMemoryStream stream(file.data(), int64_t(file.size()));
        benchmark::DoNotOptimize(png.Decode(&stream));
    }
    state.counters["bytes"] = double(file.size());
}
BENCHMARK(BM_PngDeclaredChunkLength)->ArgsProduct({{0, 1, 2}, {16, 2147483647}})->Unit(benchmark::kMicrosecond);

// A 1x1 picture with range(0) zTXt chunks, each inflating to range(1) KiB (0 chunks:
// the plain twin). The texts a picture keeps are bounded (1 MiB, 256 of them), so the
// decode should cost about its twin whatever the chunks inflate to (goal: within
// 50 ms of the twin, under 50 MB).
static void BM_PngCompressedTexts(benchmark::State& state)
{
    std::vector<uint8_t> ztxt{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    const std::vector<uint8_t> packed = Packed(size_t(state.range(1)) * 1024, 'A');
    ztxt.insert(ztxt.end(), packed.begin(), packed.end());
    const std::vector<uint8_t> file = OnePixelPngWith("zTXt", ztxt, state.range(0));
    for (auto _ : state) {
        CLfImagePNG png;
        CLfMemoryStream stream(file.data(), int64_t(file.size()));
        if (!png.Decode(&stream)) state.SkipWithError(png.GetLastError());
        benchmark::DoNotOptimize(png.dib);
    }
    state.counters["KB"] = double(file.size()) / 1e3;
}
BENCHMARK(BM_PngCompressedTexts)
    ->Args({0, 0})
    ->Args({20, 7680})
    ->Args({120, 7168})
    ->Args({1000, 7680})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A save of a 1x1 picture read from a file of 40 compressed iTXt chunks of 16 KB, each
// inflating to 16 MiB: range(0) 1 keys them as XMP packets, 0 as "Comment" (the twin).
// Only the first XMP text is the packet a save brings in line, so the save should cost
// about its twin (goal: within 0.5 s of it).
static void BM_PngSaveManyPackedTexts(benchmark::State& state)
{
    const std::string key = state.range(0) != 0 ? "XML:com.adobe.xmp" : "Comment";
    std::vector<uint8_t> itxt(key.begin(), key.end());
    itxt.insert(itxt.end(), {0, 1, 0, 0, 0});  // compressed, no language, no translation
    const std::vector<uint8_t> packed = Packed(size_t{16} << 20, ' ');
    itxt.insert(itxt.end(), packed.begin(), packed.end());
    const std::vector<uint8_t> file = OnePixelPngWith("iTXt", itxt, 40);
    CLfImagePNG read;
    CLfMemoryStream in(file.data(), int64_t(file.size()));
    if (!read.Decode(&in)) {
        state.SkipWithError(read.GetLastError());
        return;
    }
    for (auto _ : state) {
        // What a save does: judge what it keeps, then write.
        benchmark::DoNotOptimize(CLfImagePNG::SideDataWritten(read));
        CLfImagePNG png;
        png.Ghost(&read);
        CLfMemoryStream stream;
        if (!png.Encode(&stream)) state.SkipWithError(png.GetLastError());
        benchmark::DoNotOptimize(stream.Size());
    }
    state.counters["KB"] = double(file.size()) / 1e3;
}
BENCHMARK(BM_PngSaveManyPackedTexts)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
