#pragma once
// The two batch roads that write over a user's originals, run over the same files: Batch
// Resize's "Replace original" (50%, on two threads) and the text job (a red "T").

#include "batch/model/BatchResizeJob.h"
#include "batch/model/GraphicTextJob.h"
#include "tests/batch/FakeRasterizer.h"
#include "tests/batch/JobMessages.h"
#include "tests/support/TestEnv.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lftest {

// Red text of the given height in pixels, fully visible.
inline GraphicTextSettings RedText(const char* text, const char* height)
{
    GraphicTextSettings settings;
    settings.text = text;
    settings.unit = "Pixels";
    settings.heightText = height;
    settings.colour = RGB(255, 0, 0);
    settings.visibility = 100;
    return settings;
}

struct OriginalFile {
    std::string name;
    std::vector<uint8_t> bytes;
    int width = 0, height = 0;  // as the list knows it; 0: not measured
};

struct ReplaceRoadsTold {
    std::vector<std::string> resize, text;
};

// Writes each original into dir/resize and dir/text, and runs each road over its folder.
inline ReplaceRoadsTold RunReplacingRoads(const std::filesystem::path& dir, const std::vector<OriginalFile>& originals)
{
    std::vector<batch::ResizeItem> resizeItems;
    std::vector<GraphicTextJobItem> textItems;
    std::filesystem::create_directories(dir / "resize");
    std::filesystem::create_directories(dir / "text");
    for (const OriginalFile& o : originals) {
        WriteBytes(dir / "resize" / o.name, o.bytes);
        WriteBytes(dir / "text" / o.name, o.bytes);
        resizeItems.push_back({(dir / "resize" / o.name).string(), o.name, o.width, o.height, true});
        textItems.push_back({(dir / "text" / o.name).string(), true});
    }
    batch::ResizeSettings settings;
    settings.mode = batch::kResizePercentage;
    settings.percentage = 50;
    settings.replace = true;
    // Told from both of the job's threads.
    JobMessages told;
    std::atomic<bool> cancel{false};
    batch::BatchResizeJob(resizeItems, settings, told.Sink()).Run(cancel, 2, nullptr);

    GraphicTextJob job(RedText("T", "10"), TextPosition{}, 50, (dir / "text").string(), textItems, "");
    FakeRasterizer rasterizer;
    std::atomic<bool> stop{false};
    return {told.Texts(), job.Run(rasterizer, stop).messages};
}

}  // namespace lftest
