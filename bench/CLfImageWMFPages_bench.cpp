// Metafiles as drawing programs write them, read from the folder LF_METAFILE_PAGES
// names (every .emf and .wmf in it, one benchmark each): the time an ordinary page
// takes, to set beside an older reader built from the same file. Without the folder
// nothing runs.
#include "image/CLfImage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void DecodePage(benchmark::State& state, const std::vector<uint8_t>& file)
{
    for (auto _ : state) {
        CLfImage img;
        if (!img.Decode(file.data(), int64_t(file.size()), lfimg::kTypeWMF))
            state.SkipWithError(img.GetLastError());
        benchmark::DoNotOptimize(img.GetBits(0));
    }
    state.counters["KB"] = double(file.size()) / 1e3;
}

// One benchmark a page, registered before the benchmark library's main runs.
const bool kRegistered = [] {
    namespace fs = std::filesystem;
    std::vector<fs::path> pages;
    const char* folder = std::getenv("LF_METAFILE_PAGES");
    std::error_code error;
    for (fs::directory_iterator it(folder ? folder : "", error), end; !error && it != end; it.increment(error)) {
        const std::string ext = it->path().extension().string();
        if (ext == ".emf" || ext == ".wmf")
            pages.push_back(it->path());
    }
    std::sort(pages.begin(), pages.end());
    for (const fs::path& page : pages) {
        std::ifstream in(page, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::RegisterBenchmark(page.filename().string().c_str(),
                                     [bytes](benchmark::State& state) { DecodePage(state, bytes); })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
