// Batch jobs that write PNGs over their originals (Batch Resize's "Replace original", the
// text job) write back every chunk a PNG held, as a save after an edit may (those safe to
// copy, tIME with the time of the write), or leave the file as it was and name by type
// what they would drop.
#include "batch/model/BatchResizeJob.h"
#include "batch/model/GraphicTextJob.h"

#include "tests/batch/ReplaceRoads.h"
#include "image/CLfImage.h"
#include "tests/image/ExifFields.h"
#include "tests/image/PngChecks.h"
#include "tests/image/PngFiles.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

using namespace batch;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A 64 x 48 RGB picture with these chunks before its image data and these after.
Bytes Picture(const std::vector<lftest::ChunkSpec>& before, const std::vector<lftest::ChunkSpec>& after = {})
{
    std::vector<Bytes> rows;
    for (uint8_t y = 0; y < 48; ++y) {
        Bytes row;
        for (uint8_t x = 0; x < 64; ++x)
            row.insert(row.end(), {uint8_t(4 * x), uint8_t(5 * y), uint8_t(x ^ y)});
        rows.push_back(row);
    }
    Bytes file = lftest::MakePng(64, 48, 8, 2, rows, before);
    file.resize(file.size() - 12);
    for (const lftest::ChunkSpec& c : after)
        lftest::PutChunk(file, c.type, c.data);
    lftest::PutChunk(file, "IEND", {});
    return file;
}

const lftest::ChunkSpec kSettings{"prVt", Text("grid=8;snap=on")};
const lftest::ChunkSpec kOffset{"oFFs", {0, 0, 0, 10, 0, 0, 0, 20, 0}};
const lftest::ChunkSpec kTime{"tIME", {0x07, 0xE3, 6, 1, 12, 34, 56}};
const lftest::ChunkSpec kLayers{"mkBS", Text("layer stack")};
const lftest::ChunkSpec kView{"prVW", Text("view 1")};

struct Original {
    const char* name;
    Bytes png;
    const char* loss;  // what both roads name, or null: replaced
};

std::vector<Original> Originals()
{
    const Bytes body = lftest::MakeDamagedCameraExif(false, 1).Segment();
    return {
        {"drawing.png", Picture({kSettings, kLayers, kOffset}, {kTime, kView}),
         "its chunks mkBS, prVW would not be written"},
        {"safe-to-copy.png", Picture({kSettings, kOffset}, {kTime}), nullptr},
        {"damaged-camera.png", Picture({{"eXIf", Bytes(body.begin() + 6, body.end())}}),
         "its EXIF camera data would not be written"},
    };
}

// A replaced original holds its chunks safe to copy as they were and a tIME of the write;
// one left alone is byte for byte as it was and was told with its reason.
void ExpectReplacedWholeOrTold(const fs::path& path, const Original& o, const std::vector<std::string>& told)
{
    SCOPED_TRACE(path.string());
    const Bytes now = lftest::ReadBytes(path);
    if (o.loss) {
        EXPECT_TRUE(now == o.png) << "left as it was";
        const std::string message = "' " + path.string() + " '\n was not replaced: " + o.loss + ".";
        EXPECT_NE(std::find(told.begin(), told.end(), message), told.end()) << testing::PrintToString(told);
        return;
    }
    lftest::ExpectWellFormedPng(now);
    std::vector<std::string> chunks;
    for (const lftest::PngChunk& chunk : lftest::PngChunkList(now))
        if (chunk.type == "prVt" || chunk.type == "oFFs")
            chunks.push_back(chunk.type + ":" + std::string(chunk.data.begin(), chunk.data.end()));
        else if (chunk.type == "tIME")
            chunks.push_back(chunk.data == kTime.data ? "tIME as read" : "tIME");
    EXPECT_EQ(chunks, (std::vector<std::string>{"prVt:grid=8;snap=on",
                                                "oFFs:" + std::string(kOffset.data.begin(), kOffset.data.end()),
                                                "tIME"}));
}

}  // namespace

// Over the originals, Batch Resize's "Replace original" and the text job write back every
// chunk a PNG held that may follow a change of its pixels, or leave the file as it was and
// say which chunks, by type, they would drop.
TEST(BatchPngChunks, OriginalsAreReplacedOnlyWithEveryChunkTheyHeld)
{
    const std::vector<Original> originals = Originals();
    lftest::TempDir dir;
    std::vector<lftest::OriginalFile> files;
    for (const Original& o : originals)
        files.push_back({o.name, o.png});
    const lftest::ReplaceRoadsTold told = lftest::RunReplacingRoads(dir.path(), files);

    for (const Original& o : originals) {
        ExpectReplacedWholeOrTold(dir / "resize" / o.name, o, told.resize);
        ExpectReplacedWholeOrTold(dir / "text" / o.name, o, told.text);
    }
    EXPECT_EQ(CLfImage((dir / "resize" / "safe-to-copy.png").c_str(), lfimg::kTypePNG).GetWidth(), 32);
}

// Over the originals both roads keep a PNG's background as it named it, and leave out,
// without refusing the file, what describes the samples or the coding of the original
// once it is no longer true: sBIT 5,6,5 after new sample values, an iDOT. An sBIT of all
// 8 bits, as icons carry, stays true and goes back.
TEST(BatchPngChunks, BackgroundsGoBackAndStaleSampleChunksDoNotBlock)
{
    const lftest::ChunkSpec idot{"iDOT", {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0x28, 0, 0, 0, 24, 0, 0,
                                          0, 24, 0, 0, 0x20, 0}};
    struct Case {
        const char* name;
        Bytes png;
        Bytes sbit;  // the sBIT written; empty: none
    };
    const Case cases[] = {
        {"icon.png", Picture({{"sBIT", {8, 8, 8}}, {"bKGD", {0, 255, 0, 0, 0, 0}}}), {8, 8, 8}},
        {"narrow.png", Picture({{"sBIT", {5, 6, 5}}, {"bKGD", {0, 255, 0, 0, 0, 0}}, idot}), {}},
    };
    lftest::TempDir dir;
    std::vector<lftest::OriginalFile> files;
    for (const Case& c : cases)
        files.push_back({c.name, c.png});
    const lftest::ReplaceRoadsTold told = lftest::RunReplacingRoads(dir.path(), files);
    for (const Case& c : cases)
        for (const char* road : {"resize", "text"}) {
            SCOPED_TRACE(std::string(road) + "/" + c.name);
            const Bytes now = lftest::ReadBytes(dir / road / c.name);
            EXPECT_NE(now, c.png) << "replaced";
            lftest::ExpectWellFormedPng(now);
            Bytes background, sbit;
            bool idotWritten = false;
            for (const lftest::PngChunk& chunk : lftest::PngChunkList(now)) {
                if (chunk.type == "bKGD")
                    background = chunk.data;
                else if (chunk.type == "sBIT")
                    sbit = chunk.data;
                idotWritten = idotWritten || chunk.type == "iDOT";
            }
            EXPECT_EQ(background, (Bytes{0, 255, 0, 0, 0, 0}));
            EXPECT_EQ(sbit, c.sbit);
            EXPECT_FALSE(idotWritten);
        }
    EXPECT_TRUE(told.resize.empty()) << testing::PrintToString(told.resize);
    EXPECT_TRUE(told.text.empty()) << testing::PrintToString(told.text);
}
