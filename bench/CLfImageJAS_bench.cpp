// JPEG-2000 decode of a 0.47-megapixel grey picture written in 4 x 4 tiles, beside
// its twin written in one tile: the tiled one should cost at most some tens of
// milliseconds more. Beside them the library's own decode of the tiled codestream
// in one call (what every tile's set-up costs), and two codestreams of a few
// hundred bytes whose grids declare tens of thousands of tiles.
#include "image/codecs/CLfImageJAS.h"
#include "image/CLfMemoryStream.h"
#include "tests/image/codecs/TiledCodestreamBuilder.h"

#include <benchmark/benchmark.h>
#include <openjpeg.h>

#include <vector>

namespace {

constexpr uint32_t kWidth = 800;
constexpr uint32_t kHeight = 588;

using Bytes = std::vector<uint8_t>;

// Smooth shading with a little noise.
Bytes GreyCodestream(uint32_t w, uint32_t h, uint32_t tile)
{
    return lftest::TiledGreyCodestream(w, h, tile, [seed = 12345u](uint32_t x, uint32_t y) mutable {
        seed = seed * 1103515245u + 12345u;
        return uint8_t(x / 5 + y / 3 + ((seed >> 16) & 15));
    });
}

const Bytes& OneTile()
{
    static const Bytes bytes = GreyCodestream(kWidth, kHeight, 0);
    return bytes;
}

const Bytes& SmallTiles()
{
    static const Bytes bytes = GreyCodestream(kWidth, kHeight, 4);
    return bytes;
}

// One 4 x 4 tile of data in a grid declared width x 8 in 4 x 4 tiles.
Bytes StretchedGrid(uint32_t width)
{
    Bytes bytes = GreyCodestream(4, 4, 0);
    for (int i = 0; i < 4 && bytes.size() > 16; ++i) {
        bytes[size_t(8 + i)] = uint8_t(width >> (24 - 8 * i));  // picture width
        bytes[size_t(12 + i)] = uint8_t(8u >> (24 - 8 * i));    // height
    }
    return bytes;
}

void DecodeLoop(benchmark::State& state, const Bytes& bytes, uint64_t pixels)
{
    if (bytes.empty()) {
        state.SkipWithError("no codestream");
        return;
    }
    for (auto _ : state) {
        CLfImageJAS codec;
        CLfMemoryStream stream(bytes.data(), int64_t(bytes.size()));
        if (!codec.Decode(&stream, 0))
            state.SkipWithError(codec.GetLastError());
        benchmark::DoNotOptimize(codec.dib);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * pixels));
    state.counters["bytes"] = double(bytes.size());
}

}  // namespace

static void BM_Jpeg2000Grey047MP_OneTile(benchmark::State& state)
{
    DecodeLoop(state, OneTile(), uint64_t(kWidth) * kHeight);
}
BENCHMARK(BM_Jpeg2000Grey047MP_OneTile)->Unit(benchmark::kMillisecond);

static void BM_Jpeg2000Grey047MP_Tiles4x4(benchmark::State& state)
{
    DecodeLoop(state, SmallTiles(), uint64_t(kWidth) * kHeight);
}
BENCHMARK(BM_Jpeg2000Grey047MP_Tiles4x4)->Unit(benchmark::kMillisecond);

// The library alone over the tiled codestream in one call: header and decode.
static void BM_Jpeg2000Grey047MP_Tiles4x4_OneLibraryCall(benchmark::State& state)
{
    const Bytes& bytes = SmallTiles();
    for (auto _ : state) {
        CLfMemoryStream memory(bytes.data(), int64_t(bytes.size()));
        opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        opj_stream_set_user_data(stream, &memory, nullptr);
        opj_stream_set_user_data_length(stream, bytes.size());
        opj_stream_set_read_function(stream, [](void* buffer, OPJ_SIZE_T count, void* user) -> OPJ_SIZE_T {
            const size_t got = static_cast<CLfMemoryStream*>(user)->Read(buffer, 1, count);
            return got == 0 ? OPJ_SIZE_T(-1) : got;
        });
        opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        opj_image_t* image = nullptr;
        const bool ok = opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &image) &&
                        opj_decode(codec, stream, image) && opj_end_decompress(codec, stream);
        if (!ok)
            state.SkipWithError("the library failed");
        benchmark::DoNotOptimize(image);
        opj_image_destroy(image);
        opj_destroy_codec(codec);
        opj_stream_destroy(stream);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kWidth * kHeight));
}
BENCHMARK(BM_Jpeg2000Grey047MP_Tiles4x4_OneLibraryCall)->Unit(benchmark::kMillisecond);

// A codestream of some two hundred bytes declaring 58,368 x 8 in 29,184 tiles,
// and one declaring 131,068 x 8 in 65,534.
static void BM_Jpeg2000StretchedGrid(benchmark::State& state)
{
    const uint32_t width = uint32_t(state.range(0));
    DecodeLoop(state, StretchedGrid(width), uint64_t(width) * 8);
}
BENCHMARK(BM_Jpeg2000StretchedGrid)->Arg(58368)->Arg(131068)->Unit(benchmark::kMillisecond);
