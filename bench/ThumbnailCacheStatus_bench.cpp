// A folder of 2,000 pictures shown once (every thumbnail decoded, the cache written at
// the close), then shown again after each kind of status change that leaves the
// pictures' content alone: access times set (touch -a), the mode set again (chmod), a
// hard link of every picture made and then removed (cp -al backups). Each visit lists
// the folder, runs the thumbnail pass with the pool and writes the cache at its close,
// as the manager does. The program ends with one line per visit:
//   <visit>: N pictures, D decoded, X ms
// and fails when a status change made it decode a picture.
#include "bench/BenchPictures.h"
#include "bench/BenchScratch.h"
#include "manager/model/CFolderItem.h"
#include "manager/model/CImageThread.h"
#include "manager/model/CQuorixState.h"
#include "manager/model/FolderScan.h"
#include "manager/model/ThumbnailCache.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 2000;

struct Scratch {
    std::string path;
    std::string images;
};

Scratch& Folder()
{
    static lfbench::ScratchFolder folderOfOurOwn("cache-status-bench");
    static Scratch scratch = [] {
        Scratch s;
        s.path = folderOfOurOwn.Path();
        s.images = s.path + "/images";
        fs::create_directory(s.images);
        // Photograph-like JPEGs of 640 x 480, each a little different, written an hour ago.
        const time_t past = std::time(nullptr) - 3600;
        for (int i = 0; i < kPictures; ++i) {
            CLfImage picture = lfbench::PhotoLikePicture(640, 480, 3 + i % 7, 2 + i % 5, 5 + i % 11);
            char name[64];
            std::snprintf(name, sizeof name, "/photo%04d.jpg", i);
            const std::string path = s.images + name;
            picture.Save(path.c_str(), lfimg::kTypeJPG);
            const timespec times[2] = {{past, 0}, {past, 0}};
            utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
        return s;
    }();
    return scratch;
}

CQuorixState& State()
{
    static CQuorixState state(Folder().path + "/settings.ini");
    return state;
}

struct Visit {
    int decoded = 0;
    int fromCache = 0;
    double ms = 0;
};

// Lists the folder, makes its thumbnails and writes the cache, as one showing and close.
Visit ShowFolder()
{
    const Scratch& s = Folder();
    const auto start = std::chrono::steady_clock::now();
    ThumbnailCache cache(s.path + "/Lanternfolio");
    cache.ReadCacheIndex();
    CFolderItem folder(s.images, s.images, 0);
    folderscan::ScanFolder(s.images, folder);
    CImageThread pass(State(), folder, CImageThread::Settings{cache.GetCacheDirName(s.images), "", 0}, {});
    pass.InitInstance();
    cache.WriteAtClose({&folder}, {});
    Visit v;
    v.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    v.decoded = pass.DecodeCount();
    v.fromCache = pass.CacheHitCount();
    return v;
}

void EachPicture(const std::function<void(const std::string&)>& change)
{
    for (const auto& entry : fs::directory_iterator(Folder().images))
        change(entry.path().string());
}

const std::string& BackupFolder()
{
    static const std::string path = [] {
        const std::string p = Folder().path + "/backup";
        fs::create_directory(p);
        return p;
    }();
    return path;
}

struct StatusChange {
    const char* name;
    std::function<void(const std::string&)> change;
};

const std::vector<StatusChange>& Changes()
{
    static const std::vector<StatusChange> changes = {
        {"touch -a",
         [](const std::string& path) {
             const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
             utimensat(AT_FDCWD, path.c_str(), times, 0);
         }},
        {"chmod to the same mode",
         [](const std::string& path) {
             struct stat st {};
             if (stat(path.c_str(), &st) == 0)
                 chmod(path.c_str(), st.st_mode & 07777);
         }},
        {"hard links made",
         [](const std::string& path) {
             link(path.c_str(), (BackupFolder() + "/" + fs::path(path).filename().string()).c_str());
         }},
        {"hard links removed",
         [](const std::string& path) {
             unlink((BackupFolder() + "/" + fs::path(path).filename().string()).c_str());
         }},
    };
    return changes;
}

// The first showing decodes every picture; the cache is then written.
void BM_FirstVisit(benchmark::State& state)
{
    Visit v;
    for (auto _ : state)
        v = ShowFolder();
    state.counters["decoded"] = v.decoded;
}
BENCHMARK(BM_FirstVisit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A showing with nothing changed since the last close.
void BM_CachedVisit(benchmark::State& state)
{
    Visit v;
    for (auto _ : state)
        v = ShowFolder();
    state.counters["decoded"] = v.decoded;
}
BENCHMARK(BM_CachedVisit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A showing after every picture's status moved (argument: which change), and the one
// after that, when the .dat files have taken the new status.
void BM_VisitAfterStatusChange(benchmark::State& state)
{
    const StatusChange& c = Changes()[size_t(state.range(0))];
    state.SetLabel(c.name);
    Visit v;
    for (auto _ : state) {
        state.PauseTiming();
        EachPicture(c.change);
        state.ResumeTiming();
        v = ShowFolder();
    }
    state.counters["decoded"] = v.decoded;
    if (v.decoded != 0)
        state.SkipWithError("a status change alone made the visit decode pictures");
}
BENCHMARK(BM_VisitAfterStatusChange)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The road once more, each visit reported as a user meets it.
    int failures = 0;
    auto report = [&](const char* what, const Visit& v, bool mustBeCached) {
        std::printf("%s: %d pictures, %d decoded, %.0f ms\n", what, v.decoded + v.fromCache, v.decoded, v.ms);
        failures += mustBeCached && v.decoded != 0;
    };
    report("cached", ShowFolder(), true);
    for (const StatusChange& c : Changes()) {
        EachPicture(c.change);
        report(c.name, ShowFolder(), true);
        report("  and the next", ShowFolder(), true);
    }
    return failures == 0 ? 0 : 1;
}
