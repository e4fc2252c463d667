// What honouring a camera's orientation costs: a phone's photo stored sideways with
// Orientation 6 beside the same photo stored upright (Orientation 1), both with the
// same small EXIF block.
//   BM_EditorOpen24MP/1 and /6      the editor opening a 24-megapixel photo (the
//                                   document's open road, as the editor-open benchmark)
//   BM_ThumbnailPass12MP/1 and /6   a cold thumbnail pass (every picture decoded at
//                                   reduced scale and fitted) over 8 12-megapixel photos
// Goals: tagged at most 1.15x untagged for the editor, 1.1x for the thumbnails.
#include "bench/BenchPictures.h"
#include "bench/BenchSilentPrompts.h"
#include "bench/BenchScratch.h"
#include "editor/model/CPixoroDocModel.h"
#include "editor/model/CPixoroState.h"
#include "image/LfCodecTable.h"
#include "image/codecs/CLfImageJPG.h"
#include "manager/model/CImageThread.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// An APP1 segment whose EXIF block holds the one Orientation tag.
std::vector<uint8_t> OrientationSegment(uint16_t orientation)
{
    std::vector<uint8_t> segment = {0xFF, 0xE1, 0, 0,                        // marker, length
                                    'E', 'x', 'i', 'f', 0, 0,                // header
                                    'I', 'I', 42, 0, 8, 0, 0, 0,             // TIFF header
                                    1, 0,                                    // one entry
                                    0x12, 0x01, 3, 0, 1, 0, 0, 0, uint8_t(orientation), 0, 0, 0,
                                    0, 0, 0, 0};                             // no next directory
    segment[3] = uint8_t(segment.size() - 2);
    return segment;
}

// A photo of width x height stored rows carrying the orientation, written once.
std::string PhotoFile(const std::string& name, int width, int height, uint16_t orientation, int variant)
{
    static lfbench::ScratchFolder folder("oriented-jpeg-bench");
    const std::string path = folder.Path() + "/" + name;
    std::vector<uint8_t> bytes = lfbench::EncodedBytes<CLfImageJPG>(
        lfbench::PhotoLikePicture(width, height, 16 + variant % 5, 12 + variant % 3, 28 + variant));
    const std::vector<uint8_t> segment = OrientationSegment(orientation);
    bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());  // right after SOI
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

}  // namespace

static void BM_EditorOpen24MP(benchmark::State& state)
{
    const auto orientation = uint16_t(state.range(0));
    static std::map<int, std::string> files;
    if (!files.count(orientation))
        files[orientation] = PhotoFile("photo24mp_" + std::to_string(orientation) + ".jpg", 6000, 4000, orientation, 0);
    CPixoroState appState("/dev/null");
    lfbench::SilentPrompts prompts;
    for (auto _ : state) {
        CPixoroDocModel doc(appState, prompts);
        if (!doc.OpenDocument(files[orientation])) {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(doc.GetImage()->info.bits);
    }
    state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
BENCHMARK(BM_EditorOpen24MP)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_ThumbnailPass12MP(benchmark::State& state)
{
    constexpr int kPhotos = 8;
    const auto orientation = uint16_t(state.range(0));
    static std::map<int, std::vector<std::string>> folders;
    if (!folders.count(orientation))
        for (int i = 0; i < kPhotos; ++i)
            folders[orientation].push_back(PhotoFile(
                "photo" + std::to_string(i) + "_" + std::to_string(orientation) + ".jpg", 4000, 3000, orientation, i));
    for (auto _ : state) {
        for (const std::string& path : folders[orientation]) {
            const CImageThread::Made made = CImageThread::MakeThumbnail(path, "photo.jpg", lfimg::kTypeJPG, "");
            if (!made.thumbnails.fitted) {
                state.SkipWithError("no thumbnail");
                return;
            }
            benchmark::DoNotOptimize(made.thumbnails.fitted.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPhotos);
}
BENCHMARK(BM_ThumbnailPass12MP)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();
